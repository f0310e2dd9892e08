#pragma once
// The KORVA layout's statistics window: a pop-up over the whole bottom panel with the current
// wheel's last results (history block), its eight hot and eight cold numbers with how often each
// came ("5x") and, outside kiosk mode, the wheel picture with the histogram of the numbers and the
// shares of red, green, black, odd, zero and even. In kiosk mode the history holds up to 500
// results in ten columns, each with its game id, scrolled by the swipe buttons.
//
// The layout is chosen once, by the game client's kiosk flag, when the window is made; the data is
// filled once at construction (ReloadAllData) and afterwards kept by the base and the bottom panel.
// The fonts are made once per file and size and freed with the window.
//
// Threads: built, reloaded and shown on the draw thread (shown and hidden also from the main
// loop's GUI logic, which takes turns with it). ReloadAllData waits for its database read within
// the database manager's caller wait.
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

class TStatisticsFrame_KORVA : public TStatisticsFrame {
public:
    // The layout's places are fixed for a 1920 x 1080 window; x and y place it in its parent.
    TStatisticsFrame_KORVA(gcn::Container* parent, const std::string& imageDir, int x, int y, int width, int height,
                           int resultCount);
    ~TStatisticsFrame_KORVA() override;

    // The title (outside kiosk mode) in the current language, then the base's show.
    int Show() override;

    // The history, hot and cold blocks from one read of the current wheel's last results (the game
    // client's lists are refilled with it). A read that fails or times out leaves the blocks and
    // the lists as they were.
    void ReloadAllData();

    bool IsKioskLayout() const { return mKiosk; }
    TStyleLabel* GetTitle() const { return mpTitle; }
    TStyleButton2* GetExitButton() const { return mpExitButtons[0]; }
    // The swipe buttons of the kiosk layout (null outside it).
    TStyleButton2* GetSwipeUpButton() const { return mpSwipeUp; }
    TStyleButton2* GetSwipeDownButton() const { return mpSwipeDown; }
    // The close zones of the normal layout (null in kiosk mode).
    TStyleButton2* GetCloseZone(int side) const { return mpCloseZones[side == 0 ? 0 : 1]; }
    TStyleButton2* GetWheelPicture() const { return mpWheelPicture; }
    // How many font objects the window made (one per file and size).
    size_t GetFontCount() const { return mFonts.size(); }
    // The share name and value labels, red, green, black, odd, zero, even (null in kiosk mode).
    std::vector<TStyleLabel*> GetShareLabels() const;
    std::vector<TStyleLabel*> GetCaptionLabels() const;

private:
    void BuildNormal(int x, int y, int width, int height);
    void BuildKiosk(int x, int width);
    // The window's font of the file and size, made at its first use; null when it does not open.
    gcn::SDLTrueTypeFont* Font(const std::string& file, int pointSize);
    // A cached picture of the resource folder, held until the window goes.
    gcn::Image* Picture(const std::string& name);
    // The heading look: "AppFontBold.ttf" 28 with a white shadow.
    TStyleLabel* Heading(const std::string& text, int x, int y, int w, int h, const gcn::Color& colour, int align);
    // The empty-number pictures as the block's small and large pictures.
    void SetEmptyNumberPictures(TStyleNumberBlock& block);
    // The hot and cold blocks' look (the same in both layouts).
    std::unique_ptr<TStyleNumberBlock> HotColdBlock(int x, int y, int w, int h);
    void SetBackground(const std::string& file);

    bool mKiosk = false;
    TStyleLabel* mpTitle = nullptr;   // the panel's
    TStyleButton2* mpWheelPicture = nullptr;
    TStyleButton2* mpSwipeUp = nullptr;
    TStyleButton2* mpSwipeDown = nullptr;
    TStyleButton2* mpCloseZones[2] = {};
    std::map<std::pair<std::string, int>, std::unique_ptr<gcn::SDLTrueTypeFont>> mFonts;
    std::vector<gcn::Image*> mPictures;   // one cache reference each
    std::unique_ptr<TStyleNumberBlock> mpHot;
    std::unique_ptr<TStyleNumberBlock> mpCold;
};
