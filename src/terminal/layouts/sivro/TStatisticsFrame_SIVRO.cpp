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

struct SivroStatsPlaces {
    int circleX, circleY, circleSize;
    int historyX, historyY, historyW, historyH, historyPerRow;
    int hotColdX, hotY, coldY, hotColdW;
};
constexpr SivroStatsPlaces kSmall{291, 97, 303, 41, 26, 97, 445, 3, 660, 75, 122, 212};
constexpr SivroStatsPlaces kLarge{391, 130, 400, 57, 40, 127, 592, 4, 910, 112, 165, 240};
constexpr int kHotColdHeight = 44;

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
    mpHistoryBlock->mGapAfterFirst = 13;
    mpHistoryBlock->mColumnGap = -15;   // the tiles overlap
    mpHistoryBlock->mTextOffsetY = 2;
    mpHistoryBlock->SetColumnMode(true);
    mpHistoryBlock->mCount = kHistoryEntries;
    mpHistoryBlock->mTextColour = kSivroStatsText;

    mpHot = HotColdBlock(at.hotColdX, at.hotY, at.hotColdW, "HotNum.png");
    mpCold = HotColdBlock(at.hotColdX, at.coldY, at.hotColdW, "ColdNum.png");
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
    auto block = std::make_unique<TStyleNumberBlock>(this, x, y, w, kHotColdHeight, 1, NewFont(27));
    gcn::Image* tile = Picture(picture);
    block->SetImageBlack(tile);
    block->SetImageRed(tile);
    block->SetImageGreen(tile);
    block->SetImageDefault(Picture("EmptyNum.bmp"));
    block->mGapAfterFirst = 1;
    block->mColumnGap = 2;
    block->mCount = kHotColdEntries;
    block->mTextColour = kSivroStatsText;
    block->SetColumnMode(false);
    block->mTextOffsetY = 2;
    return block;
}
