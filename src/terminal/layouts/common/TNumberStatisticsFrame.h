#pragma once
// The statistics window of the 1024 x 768 layouts (PALVIN's, and OSKEL's class of it): the window
// picture, the circle bar of how often each number came over the last results, the history block
// (the newest result large, 76 drawn), the eleven hot and the eleven cold numbers, and an invisible
// close area. One composition, chosen by "ScreenW" (1024 or any other width) and "IS_DOUBLE_ZERO";
// what tells the layouts apart is data (StatisticsLook). Filling, opening and closing are the base's.
//
// Threads: built, shown and drawn on the draw thread (shown and hidden also from the main loop's
// GUI logic, which takes turns with it).
#include "screen/panel/TStatisticsFrame.h"

#include <SDL_rect.h>

#include <memory>
#include <string>
#include <vector>

namespace gcn {
class Image;
class SDLTrueTypeFont;
} // namespace gcn

class TNumberStatisticsFrame : public TStatisticsFrame {
public:
    // What a layout's window has of its own.
    struct StatisticsLook {
        SDL_Rect circleAt1024;            // the circle bar on a 1024-pixel screen
        const char* historyFontFile;      // the history block's font (22 points at 1024, else 27)
        const char* hotColdDefaultImage;  // the hot and cold blocks' picture of an uncoloured entry
    };
    // The circle bar on any other screen width.
    static constexpr SDL_Rect kCircleOtherWidths{391, 130, 400, 400};
    // The close area, in window coordinates.
    static constexpr SDL_Rect kCloseArea{813, 248, 154, 75};
    // Between the history's tiles, across and down.
    static constexpr int kHistoryGap = 2;

    ~TNumberStatisticsFrame() override;

    // The window picture's file name, by the wheel.
    const std::string& GetWindowPicture() const { return mWindowPicture; }
    TStyleButton2* GetCloseArea() const { return mpCloseArea; }
    // The font file and point size each block was made with.
    struct FontUse {
        std::string file;
        int size = 0;
    };
    const FontUse& GetHistoryFont() const { return mHistoryFont; }
    const FontUse& GetHotColdFont() const { return mHotColdFont; }
    const std::string& GetHotColdDefaultImage() const { return mHotColdDefault; }

protected:
    TNumberStatisticsFrame(gcn::Container* parent, const std::string& imageDir, int x, int y, int width, int height,
                           int resultCount, const StatisticsLook& look);

private:
    gcn::SDLTrueTypeFont* Font(const std::string& file, int size);
    gcn::Image* Picture(const std::string& name);
    // The height of a picture of the image folder; 0 without it.
    int HeightOf(const std::string& name);
    std::unique_ptr<TStyleNumberBlock> HotColdBlock(const SDL_Rect& area, int columns, const char* image, bool narrow);

    std::string mWindowPicture;
    FontUse mHistoryFont;
    FontUse mHotColdFont;
    std::string mHotColdDefault;
    TStyleButton2* mpCloseArea = nullptr;   // the panel's
    std::vector<std::unique_ptr<gcn::SDLTrueTypeFont>> mFonts;
    std::vector<gcn::Image*> mPictures;   // one cache reference each
    std::unique_ptr<TStyleNumberBlock> mpHot;
    std::unique_ptr<TStyleNumberBlock> mpCold;
};
