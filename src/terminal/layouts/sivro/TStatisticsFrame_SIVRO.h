#pragma once
// The SIVRO layout's statistics window, over the middle of the player screen: the history of the
// newest results in columns (the newest large, the others overlapping), the ten hot and the ten
// cold numbers and the circle of how often each pocket came among the last results. The window's
// captions are part of its background picture (one for each wheel); it makes no labels or buttons
// of its own, and everything it does is its base's: showing, hiding, filling and the close on any
// press.
//
// The places follow the screen width: a 1024-wide screen has the smaller window, any other width
// the 1280 one.
//
// Threads: built, shown and drawn on the draw thread (shown and hidden also from the main loop's
// GUI logic, which takes turns with it).
#include "screen/panel/TStatisticsFrame.h"

#include <memory>
#include <string>
#include <vector>

namespace gcn {
class Image;
class SDLTrueTypeFont;
} // namespace gcn

class TStatisticsFrame_SIVRO : public TStatisticsFrame {
public:
    static constexpr int kHistoryEntries = 73;
    static constexpr int kHotColdEntries = 10;

    TStatisticsFrame_SIVRO(gcn::Container* parent, const std::string& imageDir, int x, int y, int width, int height,
                           int resultCount);
    ~TStatisticsFrame_SIVRO() override;

    // The background file of the window's wheel (a failed load is logged).
    const std::string& GetBackgroundFile() const { return mBackgroundFile; }

private:
    // A cached picture of the resource folder, held until the window goes.
    gcn::Image* Picture(const std::string& name);
    gcn::SDLTrueTypeFont* NewFont(int pointSize);
    std::unique_ptr<TStyleNumberBlock> HotColdBlock(int x, int y, int w, const char* picture);

    std::string mBackgroundFile;
    std::vector<std::unique_ptr<gcn::SDLTrueTypeFont>> mFonts;
    std::vector<gcn::Image*> mPictures;   // one cache reference each
    std::unique_ptr<TStyleNumberBlock> mpHot;
    std::unique_ptr<TStyleNumberBlock> mpCold;
};
