/*
 * Builds a window of number statistics in its constructor: a background picture, a circle bar, a
 * history block, a hot and a cold block, an info line and a close button without pictures. Two
 * settings steer it, the screen width for positions, sizes and columns, and the double zero flag
 * for the background and the circle bar. The drawing parts hold plain pointers to fonts and
 * pictures, which Font and Picture obtain and record in two lists. The destructor therefore takes
 * the parts down first and gives the pictures back afterwards.
 */
#include "layouts/common/TNumberStatisticsFrame.h"

#include "app/ParamMasks.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/TImage.h"
#include "screen/widgets/TStyleCircleBar.h"
#include "screen/widgets/TStyleNumberBlock.h"

#include <guichan/exception.hpp>

#include <algorithm>

namespace {

const gcn::Color kNumStatsWhite(255, 255, 255, 255);

// Read anew at each step, as the window's settings may be written between two windows.
int NumStatsParam(const char* key)
{
    // Without an application or without the parameter the answer is 0, which selects the single
    // zero pictures and the positions for widths other than 1024.
    wsfwk_sdl2::TAppParam* param = gApplication != nullptr ? gApplication->GetParam(key, station::kReadAll) : nullptr;
    return param != nullptr ? static_cast<int>(param->AsInt(0)) : 0;
}

// Only a width of exactly 1024 counts as narrow; 1280 or 800 both take the other set of positions.
bool NumStatsNarrow() { return NumStatsParam("ScreenW") == 1024; }

} // namespace

TNumberStatisticsFrame::TNumberStatisticsFrame(gcn::Container* parent, const std::string& imageDir, int x, int y,
                                               int width, int height, int resultCount, const StatisticsLook& look)
    : TStatisticsFrame(parent, imageDir, x, y, width, height, resultCount)
{
    // The window picture, read from the image folder past the cache: the window is made once.
    const std::string picture = NumStatsParam("IS_DOUBLE_ZERO") != 0 ? "00_StatisticsWindow.png" : "StatisticsWindow.png";
    mWindowPicture = picture;
    try {
        SetBackgroundImage(gcn::TImage::load(GetResourcePath() + picture, true, 1));
    } catch (const gcn::Exception& e) {
        // The window still opens, on the player screen behind it.
        Logf(LOG_ERROR, 0, "Statistics window: %s", e.getMessage().c_str());
    }

    {
        const SDL_Rect at = NumStatsNarrow() ? look.circleAt1024 : kCircleOtherWidths;
        mpCircleBar = std::make_unique<TStyleCircleBar>(this, at.x, at.y, at.w, at.h,
                                                        NumStatsParam("IS_DOUBLE_ZERO") != 0 ? 1 : 0,
                                                        dynamic_cast<gcn::SDLTrueTypeFont*>(mpFont));
        // The full scale of the bar is the number of results the window covers, so the counts are
        // measured against that total.
        mpCircleBar->SetMaximum(GetResultCount());
    }

    {
        const bool narrow = NumStatsNarrow();
        // The choice is recorded before the font is opened, so GetHistoryFont reports what was
        // asked for, whatever the opening gave.
        mHistoryFont = {look.historyFontFile, narrow ? 22 : 27};
        const SDL_Rect at = narrow ? SDL_Rect{37, 36, 181, 490} : SDL_Rect{57, 40, 127, 592};
        mpHistoryBlock = std::make_unique<TStyleNumberBlock>(this, at.x, at.y, at.w, at.h, narrow ? 5 : 4,
                                                             Font(mHistoryFont.file, mHistoryFont.size));
        TStyleNumberBlock& history = *mpHistoryBlock;
        history.SetImageBlack(Picture("BlkNum.png"));
        history.SetImageRed(Picture("RedNum.png"));
        history.SetImageGreen(Picture("GrnNum.png"));
        history.SetImageBlackLarge(Picture("BlkNumL.png"));
        history.SetImageRedLarge(Picture("RedNumL.png"));
        history.SetImageGreenLarge(Picture("GrnNumL.png"));
        history.mCount = 76;
        // The tiles stand apart in their rows and columns (overlapping, the rows read as one), and
        // the rows begin below the large newest one, whatever the pictures' sizes.
        history.mColumnGap = kHistoryGap;
        // With a large tile 60 high and a small one 40 high the gap is 60 - 40 + 2 = 22. If both
        // pictures are missing the heights are 0 and the sum is 2, so the minimum of 10 applies.
        history.mGapAfterFirst = std::max(10, HeightOf("BlkNumL.png") - HeightOf("BlkNum.png") + kHistoryGap);
        history.mTextOffsetX = 0;
        history.mTextOffsetY = 0;
        history.SetColumnMode(true);
        history.mTextColour = kNumStatsWhite;
    }

    // Has to be set before the two HotColdBlock calls below, which load their default picture by
    // this name.
    mHotColdDefault = look.hotColdDefaultImage;
    {
        const bool narrow = NumStatsNarrow();
        mpHot = HotColdBlock(narrow ? SDL_Rect{788, 5, 198, 128} : SDL_Rect{910, 112, 240, 44}, narrow ? 5 : 1,
                             "HotNum.png", narrow);
    }
    {
        const bool narrow = NumStatsNarrow();
        mpCold = HotColdBlock(narrow ? SDL_Rect{788, 409, 198, 128} : SDL_Rect{910, 165, 240, 44}, narrow ? 5 : 1,
                              "ColdNum.png", narrow);
    }
    // The inherited plain pointers refer to the same blocks; ownership stays with mpHot and
    // mpCold.
    mpHotBlock = mpHot.get();
    mpColdBlock = mpCold.get();

    // The line saying how many results the figures cover, in the room above the circle between the
    // history and the hot numbers (at the window's corner it was cut to 200 pixels, over the screen's
    // winning number).
    if (mpInfoLabel != nullptr) {
        // At 1024 the line runs from 230 to 780, between the history's right edge at 37 + 181 =
        // 218 and the hot block at 788. Otherwise it runs from 200 to 880, between 184 and 910,
        // and ends at 103, above the circle at 130.
        const SDL_Rect at = NumStatsNarrow() ? SDL_Rect{230, 10, 550, 23} : SDL_Rect{200, 80, 680, 23};
        mpInfoLabel->setPosition(at.x, at.y);
        mpInfoLabel->setWidth(at.w);
        mpInfoLabel->setAlignment(gcn::Graphics::CENTER);
    }

    // The panel recognises a press by this id, so the name must match the one in its action
    // handling.
    mpCloseArea = AddButton("btnCloseStatistics", "", kCloseArea.x, kCloseArea.y, kCloseArea.w, kCloseArea.h, nullptr,
                            "", kNumStatsWhite);
    mpCloseArea->SetImageHighlight(nullptr);
    mpCloseArea->SetImagePressed(nullptr);
    mpCloseArea->SetImageNormal(nullptr);
    mpCloseArea->SetImageDisabled(nullptr);
}

TNumberStatisticsFrame::~TNumberStatisticsFrame()
{
    // The blocks go before the pictures and fonts they draw with.
    mpHot.reset();
    mpCold.reset();
    mpHistoryBlock.reset();
    mpCircleBar.reset();
    // Each entry stands for one reference, so a picture listed twice is released twice. That is
    // the case for BlkNum.png and BlkNumL.png, which HeightOf requests again after the history
    // block has them.
    for (gcn::Image* picture : mPictures)
        stylecomp::ReleaseImage(picture);
}

gcn::SDLTrueTypeFont* TNumberStatisticsFrame::Font(const std::string& file, int size)
{
    // The list owns the font and the caller gets a plain pointer. That pointer survives later
    // growth of the list, because only the owning pointers move, not the fonts.
    mFonts.push_back(stylecomp::OpenFont(file, size));
    return mFonts.back().get();
}

int TNumberStatisticsFrame::HeightOf(const std::string& name)
{
    // Goes through Picture, so measuring takes a cache reference of its own, given back in the
    // destructor like the others.
    const gcn::Image* picture = Picture(name);
    return picture != nullptr ? picture->getHeight() : 0;
}

gcn::Image* TNumberStatisticsFrame::Picture(const std::string& name)
{
    // Each call that finds the picture adds one reference to the list. A missing picture gives
    // null and leaves no entry, so the destructor has nothing to release for it.
    gcn::Image* picture = gcn::TImage::LoadCached(name, true, 1);
    if (picture != nullptr)
        mPictures.push_back(picture);
    return picture;
}

std::unique_ptr<TStyleNumberBlock> TNumberStatisticsFrame::HotColdBlock(const SDL_Rect& area, int columns,
                                                                        const char* image, bool narrow)
{
    // Both calls pass the same width choice, so the second one writes the same values again, and
    // one record describes the two blocks.
    mHotColdFont = narrow ? FontUse{"AppFontNoBld.ttf", 22} : FontUse{"AppFont.ttf", 27};
    auto block = std::make_unique<TStyleNumberBlock>(this, area.x, area.y, area.w, area.h, columns,
                                                     Font(mHotColdFont.file, mHotColdFont.size));
    gcn::Image* picture = Picture(image);
    // One picture serves all three colours, so an entry's tile does not depend on its number's
    // colour. It was requested once and counts as one reference.
    block->SetImageBlack(picture);
    block->SetImageRed(picture);
    block->SetImageGreen(picture);
    block->SetImageBlackLarge(nullptr);
    block->SetImageRedLarge(nullptr);
    block->SetImageGreenLarge(nullptr);
    block->SetImageDefault(Picture(mHotColdDefault));
    block->mCount = 11;
    block->mGapAfterFirst = 1;
    block->mColumnGap = 2;
    block->mTextOffsetX = 0;
    block->mTextOffsetY = 0;
    block->SetColumnMode(true);
    block->mTextColour = kNumStatsWhite;
    return block;
}
