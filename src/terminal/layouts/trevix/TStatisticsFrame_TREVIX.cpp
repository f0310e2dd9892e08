/*
 * Builds the statistics window and keeps what its widgets draw with. The constructor picks the
 * background, creates the bars, blocks, labels and closing bands at fixed pixel places, and ends
 * by filling them through ReloadAllData. The private helpers open fonts and load pictures into
 * mFonts and mPictures, and the widgets receive only raw pointers to them. Both lists must
 * therefore outlive the bars and blocks, which is why the destructor takes things down in a set
 * order.
 */
#include "layouts/trevix/TStatisticsFrame_TREVIX.h"

#include "app/ParamMasks.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TAppParam.h"
#include "game/client/TRaravizeClient.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/TImage.h"
#include "screen/widgets/TStyleCircleBar.h"
#include "screen/widgets/TStyleNumberBar.h"
#include "screen/widgets/TStyleNumberBlock.h"

#include <guichan/exception.hpp>


namespace {

const gcn::Color kTxStatsWhite(255, 255, 255);
// Slightly dimmer than pure white: the digits of the newest-number bar and of the three blocks use
// it, while the share labels use kTxStatsWhite.
const gcn::Color kTxStatsNumbers(242, 242, 242);
const gcn::Color kTxStatsGold(0xCD, 0xA5, 0x00);
const gcn::Color kTxStatsHotRed(185, 0, 16);
const gcn::Color kTxStatsColdBlue(0, 174, 239);

// The bands' edges: the content lies between x 121 and 1162 and between y 80 and 960.
constexpr int kTxBandLeft = 121;
// 1162 - 121 = 1041 is also the width of the history title and of the info label. Both are written
// there as plain numbers, so moving a side edge means changing them too.
constexpr int kTxBandRight = 1162;
constexpr int kTxBandTop = 80;
constexpr int kTxBandBottom = 960;

// A missing application object, an unknown parameter and a null value all count as a single-zero
// wheel; only a non-zero number gives true.
bool TxDoubleZero()
{
    wsfwk_sdl2::TAppParam* param =
        gApplication != nullptr ? gApplication->GetParam("IS_DOUBLE_ZERO", station::kReadAll) : nullptr;
    return param != nullptr && !param->IsNull() && param->AsInt(0) != 0;
}

} // namespace

TStatisticsFrame_TREVIX::TStatisticsFrame_TREVIX(gcn::Container* parent, const std::string& imageDir, int x, int y,
                                                 int width, int height, int resultCount)
    : TStatisticsFrame(parent, imageDir, x, y, width, height, resultCount)
{
    // The background of the wheel the station plays, read afresh (the window is made once).
    const bool doubleZero = TxDoubleZero();
    mBackgroundName = doubleZero ? "00_StatisticsWindow.png" : "StatisticsWindow.png";
    // A picture that fails to load is only logged. The window is still built in full, and
    // mBackgroundName keeps the chosen name even then.
    try {
        SetBackgroundImage(gcn::TImage::load(imageDir + mBackgroundName, true, 1));
    } catch (const gcn::Exception& e) {
        Logf(LOG_ERROR, 0, "Statistics window: the background %s%s did not load (%s)", imageDir.c_str(),
             mBackgroundName.c_str(), e.getMessage().c_str());
    }
    mpInfoLabel->setPosition(121, 930);
    mpInfoLabel->setWidth(1041);
    mpInfoLabel->setAlignment(gcn::Graphics::CENTER);

    // The newest result alone, in the large pictures.
    mpLastNumbersBar = std::make_unique<TStyleNumberBar>(this, 157, 133, 112, 112, Font("AppFont.ttf", 72));
    mpLastNumbersBar->SetCapacity(1);
    mpLastNumbersBar->SetGap(4);
    mpLastNumbersBar->SetGapAfterNewest(4);
    mpLastNumbersBar->SetTextColour(kTxStatsNumbers);
    mpLastNumbersBar->SetImageBlackLarge(Picture("statisticNumBlkLast.png"));
    mpLastNumbersBar->SetImageRedLarge(Picture("statisticNumRedLast.png"));
    mpLastNumbersBar->SetImageGreenLarge(Picture("statisticNumGrnLast.png"));
    // The six number pictures the three blocks share.
    gcn::Image* black = Picture("statisticNumBlk.png");
    gcn::Image* red = Picture("statisticNumRed.png");
    gcn::Image* green = Picture("statisticNumGrn.png");

    // The cast gives null when the base's font is of another class, so the bar can be handed no
    // font.
    mpCircleBar = std::make_unique<TStyleCircleBar>(this, 451, 422, 384, 384, TxDoubleZero() ? 1 : 0,
                                                    dynamic_cast<gcn::SDLTrueTypeFont*>(mpFont));
    mpCircleBar->SetMaximum(GetResultCount());

    mpHistoryCaption = Title(MyUtils::ToUpper(Message(1549, "History")), 121, 72, 1041, 45, kTxStatsGold, 36);
    // The first gap of 4 equals the column gap that Block sets, so the newest history number
    // stands no further apart than the rest.
    mpHistoryBlock = Block(282, 135, 846, 109, kHistoryLines, kHistoryPlaces, 4);
    mpHistoryBlock->SetImageBlack(black);
    mpHistoryBlock->SetImageRed(red);
    mpHistoryBlock->SetImageGreen(green);

    mpHotCaption = Title(MyUtils::ToUpper(Message(1729, "Hot Numbers")), 151, 245, 383, 54, kTxStatsHotRed, 28);
    mpHot = Block(160, 304, 368, 34, 1, kHotColdPlaces, 5);
    mpHot->SetImageBlack(black);
    mpHot->SetImageRed(red);
    mpHot->SetImageGreen(green);
    // The hottest number in the same pictures, set 5 pixels apart from the others.
    mpHot->SetImageBlackLarge(black);
    mpHot->SetImageRedLarge(red);
    mpHot->SetImageGreenLarge(green);
    // A borrowed pointer for the base; ownership stays with mpHot, as it does with mpCold below.
    mpHotBlock = mpHot.get();

    mpColdCaption = Title(MyUtils::ToUpper(Message(1730, "Cold Numbers")), 749, 245, 383, 54, kTxStatsColdBlue, 28);
    // Laid out like the hot block, with the same first gap of 5, but no large pictures are set
    // here.
    mpCold = Block(757, 304, 368, 34, 1, kHotColdPlaces, 5);
    mpCold->SetImageBlack(black);
    mpCold->SetImageRed(red);
    mpCold->SetImageGreen(green);
    mpColdBlock = mpCold.get();

    // The twelve share labels on one font: names on the left of their values, red, green and black
    // on the left of the window, odd, zero and even on the right.
    gcn::SDLTrueTypeFont* shared = Font("AppFontBold.ttf", 24);
    // Holds the addresses of the member pointers, so that one loop can create the labels and store
    // each in its own field.
    struct Row {
        TStyleLabel** name;
        TStyleLabel** value;
        int32_t id;
        const char* text;
        int x, y;
    };
    // The order matters: the loops below take rows 0 to 2 as the left group and rows 3 to 5 as the
    // right one.
    const Row rows[] = {
        {&mpRedCaption, &mpRedShare, 1550, "Red", 141, 750},     {&mpGreenCaption, &mpGreenShare, 1551, "Green", 141, 800},
        {&mpBlackCaption, &mpBlackShare, 1552, "Black", 141, 850}, {&mpOddCaption, &mpOddShare, 1553, "Odd", 935, 750},
        {&mpZeroCaption, &mpZeroShare, 1554, "Zero", 935, 800},  {&mpEvenCaption, &mpEvenShare, 1555, "Even", 935, 850},
    };
    // In the order the window lays them out: each group's names, then its values.
    for (int group = 0; group < 2; ++group) {
        for (int k = 3 * group; k < 3 * group + 3; ++k) {
            *rows[k].name = AddLabel(this, MyUtils::ToUpper(Message(rows[k].id, rows[k].text)) + ":", rows[k].x,
                                     rows[k].y, 100, 23, kTxStatsWhite, shared);
            (*rows[k].name)->setAlignment(gcn::Graphics::RIGHT);
        }
        // The value starts 104 pixels right of its name, which is 100 wide, leaving a gap of 4. On
        // the left that is 141 + 104 = 245, on the right 935 + 104 = 1039.
        for (int k = 3 * group; k < 3 * group + 3; ++k) {
            *rows[k].value = AddLabel(this, "00,00%", rows[k].x + 104, rows[k].y, 100, 23, kTxStatsWhite, shared);
            (*rows[k].value)->setAlignment(gcn::Graphics::RIGHT);
        }
    }

    // No Exit button: invisible bands around the content close the window.
    const int w = getWidth(), h = getHeight();
    struct Band {
        int x, y, w, h;
    };
    // For a 1280 x 1024 window this gives 1280 x 80 at the top, 1280 x 64 at the bottom, 121 x 880
    // on the left and 118 x 880 on the right. The side bands fill only the height between the
    // other two, so no bands overlap.
    const Band bands[4] = {{0, 0, w, kTxBandTop},
                               {0, kTxBandBottom, w, h - kTxBandBottom},
                               {0, kTxBandTop, kTxBandLeft, kTxBandBottom - kTxBandTop},
                               {kTxBandRight, kTxBandTop, w - kTxBandRight, kTxBandBottom - kTxBandTop}};
    for (int i = 0; i < 4; ++i) {
        // All four share one name, so a handler that goes by the name treats a press on any of
        // them alike.
        TStyleButton2* band = AddButton("btnCloseStatistics", "", bands[i].x, bands[i].y, bands[i].w, bands[i].h,
                                        &GetBigButtonImages(), "", kTxStatsWhite);
        // AddButton was given the big button pictures; clearing them and the frame is what makes
        // the band invisible.
        band->setFrameSize(0);
        band->SetImageNormal(nullptr);
        band->SetImagePressed(nullptr);
        band->SetImageDisabled(nullptr);
        band->SetImageHighlight(nullptr);
        band->mClickSound = "menu_back.wav";
        mBands[static_cast<size_t>(i)] = band;
    }
    // Comes last because the blocks and bars it fills must already exist.
    ReloadAllData();
}

TStatisticsFrame_TREVIX::~TStatisticsFrame_TREVIX()
{
    // The blocks and the bar go before the pictures they draw.
    mpHot.reset();
    mpCold.reset();
    // This block and the newest-number bar are inherited members. Left to the base, they would be
    // destroyed only after mFonts, and so would outlive the fonts they were given.
    mpHistoryBlock.reset();
    mpLastNumbersBar.reset();
    for (gcn::Image* picture : mPictures)
        stylecomp::ReleaseImage(picture);
}

// Each call opens another font, even for a file and size used before. The returned pointer stays
// valid as mFonts grows, because only the owning pointers move, not the fonts.
gcn::SDLTrueTypeFont* TStatisticsFrame_TREVIX::Font(const std::string& file, int pointSize)
{
    mFonts.push_back(stylecomp::OpenFont(file, pointSize));
    return mFonts.back().get();
}

// A picture that did not load is returned as null and not recorded, so the destructor releases
// only what was obtained. Asking twice for one name records it twice, and it is then released
// twice.
gcn::Image* TStatisticsFrame_TREVIX::Picture(const std::string& name)
{
    gcn::Image* picture = gcn::TImage::LoadCached(name, true, 1);
    if (picture != nullptr)
        mPictures.push_back(picture);
    return picture;
}

TStyleLabel* TStatisticsFrame_TREVIX::Title(const std::string& text, int x, int y, int w, int h,
                                            const gcn::Color& colour, int pointSize)
{
    TStyleLabel* label = AddLabel(this, text, x, y, w, h, colour, Font("AppFontBold.ttf", pointSize));
    label->setAlignment(gcn::Graphics::CENTER);
    label->SetShadow(true, 1, kTxStatsWhite);
    return label;
}

// The caller owns the block and must still set its pictures. The places count for the whole block,
// not per line: the history passes 69 for 3 lines.
std::unique_ptr<TStyleNumberBlock> TStatisticsFrame_TREVIX::Block(int x, int y, int w, int h, int lines, int places,
                                                                 int firstGap)
{
    auto block = std::make_unique<TStyleNumberBlock>(this, x, y, w, h, lines, Font("AppFont.ttf", 24));
    block->mCount = places;
    block->mColumnGap = 4;
    block->mGapAfterFirst = firstGap;
    block->mTextColour = kTxStatsNumbers;
    block->SetColumnMode(false);
    return block;
}

void TStatisticsFrame_TREVIX::ReloadAllData()
{
    ReloadResults(kHistoryCount, false, false);
}

// A name and its value lie six entries apart: black is at index 2 and its share at index 8.
std::vector<TStyleLabel*> TStatisticsFrame_TREVIX::GetShareLabels() const
{
    return {mpRedCaption, mpGreenCaption, mpBlackCaption, mpOddCaption, mpZeroCaption, mpEvenCaption,
            mpRedShare,   mpGreenShare,   mpBlackShare,   mpOddShare,   mpZeroShare,   mpEvenShare};
}

std::vector<TStyleLabel*> TStatisticsFrame_TREVIX::GetCaptionLabels() const
{
    return {mpHistoryCaption, mpHotCaption, mpColdCaption};
}
