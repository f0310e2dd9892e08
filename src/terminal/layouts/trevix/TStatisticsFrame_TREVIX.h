#pragma once
// The TREVIX layout's statistics window, a pop-up over the whole 1280 x 1024 screen: the newest
// result large at the top left, the history of the last 69 results in three lines beside it, the
// hot and the cold numbers (ten each), the ring of the colour shares and the shares of red, green,
// black, odd, zero and even. It has no Exit button: four invisible bands around the content close
// it ("btnCloseStatistics", with the menu's back sound).
//
// Everything but the widgets is the base's: the base reads the last 200 results and the shares each
// time the window opens (on the draw thread, within the database manager's caller wait; a failed
// read keeps what is shown). Until the layout's own bottom panel keeps the blocks current, the
// window fills them once when it is made (ReloadAllData).
//
// Threads: built, shown and drawn on the draw thread (shown and hidden also from the main loop's
// GUI logic, which takes turns with it).
#include "screen/panel/TStatisticsFrame.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace gcn {
class Image;
class SDLTrueTypeFont;
} // namespace gcn

class TStatisticsFrame_TREVIX : public TStatisticsFrame {
public:
    // The history block's size: 69 results in 3 lines of 23.
    static constexpr int kHistoryPlaces = 69;
    static constexpr int kHistoryLines = 3;
    // The hot and the cold block: 10 numbers on one line.
    static constexpr int kHotColdPlaces = 10;

    // The places are fixed for a 1280 x 1024 window; x and y place it in its parent.
    TStatisticsFrame_TREVIX(gcn::Container* parent, const std::string& imageDir, int x, int y, int width, int height,
                            int resultCount);
    ~TStatisticsFrame_TREVIX() override;

    // The history, hot and cold blocks and the newest number from one read of the current wheel's
    // last results. A read that fails or times out leaves them as they were.
    void ReloadAllData();

    // The background picture's file name chosen by "IS_DOUBLE_ZERO".
    const std::string& GetBackgroundName() const { return mBackgroundName; }
    // The four close bands: top, bottom, left, right.
    const std::array<TStyleButton2*, 4>& GetCloseBands() const { return mBands; }
    // Red, green, black, odd, zero, even: the names, then the values.
    std::vector<TStyleLabel*> GetShareLabels() const;
    // History, hot, cold.
    std::vector<TStyleLabel*> GetCaptionLabels() const;

private:
    gcn::SDLTrueTypeFont* Font(const std::string& file, int pointSize);
    gcn::Image* Picture(const std::string& name);
    TStyleLabel* Title(const std::string& text, int x, int y, int w, int h, const gcn::Color& colour, int pointSize);
    std::unique_ptr<TStyleNumberBlock> Block(int x, int y, int w, int h, int lines, int places, int firstGap);

    std::string mBackgroundName;
    std::array<TStyleButton2*, 4> mBands{};
    // One font object per use, as each widget group has its own; freed with the window.
    std::vector<std::unique_ptr<gcn::SDLTrueTypeFont>> mFonts;
    std::vector<gcn::Image*> mPictures;   // one cache reference each
    std::unique_ptr<TStyleNumberBlock> mpHot;
    std::unique_ptr<TStyleNumberBlock> mpCold;
};
