#pragma once
// The PALVIN2 layout's statistics window, a pop-up over the whole 1280 x 1024 screen: outside
// kiosk mode the wheel picture with the ring of how often each pocket came, the history of the
// newest 61 results, the hot and the cold numbers and the shares of red, green, black, odd, zero
// and even; in kiosk mode a long history of up to 500 results in rows of ten, each with its game
// id, scrolled by touch, between two fades, and the hot and cold numbers. The composition is
// chosen once, by the game client's kiosk flag, when the window is made.
//
// The base reads the last 200 results and the shares each time the window opens (on the draw
// thread, within the database manager's caller wait; a failed read keeps what is shown). Until
// the layout's own bottom panel keeps the blocks current, the window fills them once when it is
// made (ReloadAllData).
//
// Threads: built, shown and drawn on the draw thread (shown and hidden also from the main loop's
// GUI logic, which takes turns with it).
#include "screen/panel/TStatisticsFrame.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gcn {
class Image;
class SDLTrueTypeFont;
} // namespace gcn

class TStatisticsFrame_PALVIN2 : public TStatisticsFrame {
public:
    // How many results the history holds after a reload by the panel: 50, 500 in kiosk mode.
    static constexpr int kPanelHistory = 50;
    static constexpr int kKioskHistory = 500;

    // The places are fixed for a 1280 x 1024 window; x and y place it in its parent.
    TStatisticsFrame_PALVIN2(gcn::Container* parent, const std::string& imageDir, int x, int y, int width, int height,
                             int resultCount);
    ~TStatisticsFrame_PALVIN2() override;

    // The title (outside kiosk mode) in the current language, then the base's show.
    int Show() override;

    // The history (each result with its game id), hot and cold blocks from one read of the current
    // wheel's last results. A read that fails or times out leaves the blocks as they were.
    void ReloadAllData();

    bool IsKioskLayout() const { return mKiosk; }
    TStyleLabel* GetTitle() const { return mpTitle; }
    TStyleButton2* GetExitButton() const { return mpExitButtons[0]; }
    TStyleButton2* GetWheelPicture() const { return mpWheelPicture; }
    // The kiosk history's top and bottom fades (null outside kiosk mode).
    TStyleButton2* GetFade(int bottom) const { return mpFades[bottom == 0 ? 0 : 1]; }
    // The share name and value labels, red, green, black, odd, zero, even (null in kiosk mode).
    std::vector<TStyleLabel*> GetShareLabels() const;
    std::vector<TStyleLabel*> GetCaptionLabels() const;

private:
    void BuildNormal(int height);
    void BuildKiosk(int x, int width);
    gcn::SDLTrueTypeFont* Font(const std::string& file, int pointSize);
    gcn::Image* Picture(const std::string& name);
    TStyleLabel* Heading(const std::string& text, int x, int y, int w, int h, const gcn::Color& colour, int align);
    // The three pictures (black, red, green) as the block's small and, with large, large pictures.
    void SetNumberPictures(TStyleNumberBlock& block, const char* black, const char* red, const char* green, bool large);
    std::unique_ptr<TStyleNumberBlock> HotColdBlock(int x, int y, int w, int h, const char* fontFile);
    // A picture over the window that takes no touch (a press arrives as "buttonDISABLED").
    TStyleButton2* InactivePicture(const char* id, int x, int y, int w, int h, const char* picture);
    void SetBackground(const std::string& file);

    bool mKiosk = false;
    TStyleLabel* mpTitle = nullptr;   // the panel's
    TStyleButton2* mpWheelPicture = nullptr;
    TStyleButton2* mpFades[2] = {};
    std::map<std::pair<std::string, int>, std::unique_ptr<gcn::SDLTrueTypeFont>> mFonts;
    std::vector<gcn::Image*> mPictures;   // one cache reference each
    std::unique_ptr<TStyleNumberBlock> mpHot;
    std::unique_ptr<TStyleNumberBlock> mpCold;
};
