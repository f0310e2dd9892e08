#include "layouts/sivro/TStatisticsFrame_SIVRO.h"

#include "app/ParamMasks.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/gcn/TImage.h"
#include "screen/widgets/TStyleCircleBar.h"
#include "screen/widgets/TStyleNumberBlock.h"

#include <guichan/exception.hpp>

namespace {

const gcn::Color kSivroStatsText(255, 255, 173, 255);

int64_t SivroStatsParam(const char* key, int64_t fallback)
{
    wsfwk_sdl2::TAppParam* param = gApplication != nullptr ? gApplication->GetParam(key, station::kReadAll) : nullptr;
    return param != nullptr ? param->AsInt(static_cast<long>(fallback)) : fallback;
}

// Where the window's parts stand, by the screen's width. The history's tiles stand apart in their
// grid (as wide as its columns, a gap between the rows), its height whole rows; the hot and the
// cold numbers in two rows of five each, under their titles, inside the window; the line saying how
// many results the figures cover under the circle.
struct SivroStatsPlaces {
    int circleX, circleY, circleSize;
    int historyX, historyY, historyW, historyH, historyPerRow;
    int hotColdX, hotY, coldY, hotColdW;
    int infoX, infoY, infoW;
};
constexpr int kTileGap = 4;           // between the history's rows
constexpr int kGapAfterNewest = 20;   // the large newest tile's room above the first row
constexpr int kHotColdGap = 6;        // between the hot or cold tiles, across and down
constexpr int kHotColdPerRow = 5;
constexpr int kHotColdHeight = 2 * 44 + kHotColdGap;
constexpr int kTitleHeight = 30;
// 42-pixel tiles: 11 rows below the newest, 8 on the small screen.
constexpr SivroStatsPlaces kSmall{291, 97, 303, 24, 20, 150, kGapAfterNewest + 8 * 46 + 42, 3, 640, 75, 235, 250,
                                  200, 560, 500};
constexpr SivroStatsPlaces kLarge{391, 130, 400, 40, 40, 200, kGapAfterNewest + 11 * 46 + 42, 4, 900, 112, 282, 250,
                                  250, 612, 685};

} // namespace

TStatisticsFrame_SIVRO::TStatisticsFrame_SIVRO(gcn::Container* parent, const std::string& imageDir, int x, int y,
                                               int width, int height, int resultCount)
    : TStatisticsFrame(parent, imageDir, x, y, width, height, resultCount)
{
    const SivroStatsPlaces& at = SivroStatsParam("ScreenW", 1280) == 1024 ? kSmall : kLarge;
    const bool doubleZero = SivroStatsParam("IS_DOUBLE_ZERO", 0) != 0;

    mpCircleBar = std::make_unique<TStyleCircleBar>(this, at.circleX, at.circleY, at.circleSize, at.circleSize,
                                                    doubleZero ? 1 : 0, dynamic_cast<gcn::SDLTrueTypeFont*>(mpFont));
    mpCircleBar->SetMaximum(resultCount);
    // The circle counts the single-zero pockets on either wheel: a 00 stays out of it (the history
    // keeps it).
    mpCircleBar->SetPocketCount(37);

    // Read afresh from the image folder, not kept in the cache: the window is made once.
    const std::string background = doubleZero ? "00_StatisticsWindow.png" : "StatisticsWindow.png";
    mBackgroundFile = background;
    try {
        SetBackgroundImage(gcn::TImage::load(imageDir + background, true, 1));
    } catch (const gcn::Exception& e) {
        Logf(LOG_ERROR, 0, "Statistics window: the background %s%s did not load (%s)", imageDir.c_str(),
             background.c_str(), e.getMessage().c_str());
    }

    mpHistoryBlock = std::make_unique<TStyleNumberBlock>(this, at.historyX, at.historyY, at.historyW, at.historyH,
                                                         at.historyPerRow, NewFont(27));
    mpHistoryBlock->SetImageBlack(Picture("BlkNum.png"));
    mpHistoryBlock->SetImageRed(Picture("RedNum.png"));
    mpHistoryBlock->SetImageGreen(Picture("GrnNum.png"));
    mpHistoryBlock->SetImageBlackLarge(Picture("BlkNumL.png"));
    mpHistoryBlock->SetImageRedLarge(Picture("RedNumL.png"));
    mpHistoryBlock->SetImageGreenLarge(Picture("GrnNumL.png"));
    mpHistoryBlock->mGapAfterFirst = kGapAfterNewest;
    mpHistoryBlock->mColumnGap = kTileGap;
    mpHistoryBlock->mRowGap = kTileGap;
    mpHistoryBlock->mTextOffsetY = 2;
    mpHistoryBlock->SetColumnMode(true);
    mpHistoryBlock->mCount = kHistoryEntries;
    mpHistoryBlock->mTextColour = kSivroStatsText;

    // The titles the window opens with (its artwork writes none).
    mpHotCaption = AddLabel("", at.hotColdX, at.hotY, at.hotColdW, kTitleHeight, kSivroStatsText);
    mpColdCaption = AddLabel("", at.hotColdX, at.coldY, at.hotColdW, kTitleHeight, kSivroStatsText);
    mpHot = HotColdBlock(at.hotColdX, at.hotY + kTitleHeight + 4, at.hotColdW, "HotNum.png");
    mpCold = HotColdBlock(at.hotColdX, at.coldY + kTitleHeight + 4, at.hotColdW, "ColdNum.png");
    if (mpInfoLabel != nullptr) {
        mpInfoLabel->setPosition(at.infoX, at.infoY);
        mpInfoLabel->setWidth(at.infoW);
        mpInfoLabel->setAlignment(gcn::Graphics::CENTER);
        mpInfoLabel->SetColor(kSivroStatsText);
    }
    mpHotBlock = mpHot.get();
    mpColdBlock = mpCold.get();
}

TStatisticsFrame_SIVRO::~TStatisticsFrame_SIVRO()
{
    // The blocks go before the pictures and fonts they draw with.
    mpHotBlock = nullptr;
    mpColdBlock = nullptr;
    mpHot.reset();
    mpCold.reset();
    mpHistoryBlock.reset();
    for (gcn::Image* picture : mPictures)
        stylecomp::ReleaseImage(picture);
}

gcn::Image* TStatisticsFrame_SIVRO::Picture(const std::string& name)
{
    gcn::Image* picture = gcn::TImage::LoadCached(name, true, 1);
    if (picture != nullptr)
        mPictures.push_back(picture);
    return picture;
}

gcn::SDLTrueTypeFont* TStatisticsFrame_SIVRO::NewFont(int pointSize)
{
    mFonts.push_back(stylecomp::OpenFont("AppFont.ttf", pointSize));
    return mFonts.back().get();
}

std::unique_ptr<TStyleNumberBlock> TStatisticsFrame_SIVRO::HotColdBlock(int x, int y, int w, const char* picture)
{
    // Two rows of five: the block wraps after count / columns tiles.
    auto block = std::make_unique<TStyleNumberBlock>(this, x, y, w, kHotColdHeight, kHotColdEntries / kHotColdPerRow,
                                                     NewFont(27));
    gcn::Image* tile = Picture(picture);
    block->SetImageBlack(tile);
    block->SetImageRed(tile);
    block->SetImageGreen(tile);
    block->SetImageDefault(Picture("EmptyNum.bmp"));
    block->mGapAfterFirst = 1;
    block->mColumnGap = kHotColdGap;
    block->mCount = kHotColdEntries;
    block->mTextColour = kSivroStatsText;
    block->SetColumnMode(false);
    block->mTextOffsetY = 2;
    return block;
}
