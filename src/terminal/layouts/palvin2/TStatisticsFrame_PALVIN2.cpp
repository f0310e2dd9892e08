/*
 * Lays out the statistics window in one of two fixed compositions and hands its number blocks and
 * labels to the base class, which shows them. The constructor settles the kiosk flag, builds that
 * composition and then loads the first results, an order that matters because the load needs the
 * blocks in place. Widgets of the composition not built stay null, so code that touches them has
 * to check, as `Show` does with the title. Fonts and pictures are collected in `mFonts` and
 * `mPictures` while building and live as long as the window.
 */
#include "layouts/palvin2/TStatisticsFrame_PALVIN2.h"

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
#include "screen/widgets/TStyleNumberBlock.h"

#include <guichan/exception.hpp>


namespace {

const gcn::Color kP2StatsWhite(255, 255, 255);
const gcn::Color kP2StatsGold(205, 165, 0);
const gcn::Color kP2StatsHotRed(193, 39, 45);
const gcn::Color kP2StatsColdBlue(41, 171, 226);

// Gives the fallback when there is no application, no such parameter, or its value is null or
// empty text. The fallback is also passed to `AsInt` for the remaining cases.
int P2StatsParamInt(const char* key, int fallback)
{
    wsfwk_sdl2::TAppParam* param = gApplication != nullptr ? gApplication->GetParam(key, station::kReadAll) : nullptr;
    if (param == nullptr || param->IsNull() || param->AsString().empty())
        return fallback;
    return static_cast<int>(param->AsInt(fallback));
}

// Null when the module is absent or is not a `TRaravizeClient`.
TRaravizeClient* P2StatsClient()
{
    return dynamic_cast<TRaravizeClient*>(TPanelBase::GetModule(&TPanelBase::Shared::gameClient));
}

} // namespace

TStatisticsFrame_PALVIN2::TStatisticsFrame_PALVIN2(gcn::Container* parent, const std::string& imageDir, int x, int y,
                                                   int width, int height, int resultCount)
    : TStatisticsFrame(parent, imageDir, x, y, width, height, resultCount)
{
    TRaravizeClient* client = P2StatsClient();
    // The client's answer wins; the parameter is read just when there is no client, and any value
    // but 0 then means kiosk.
    mKiosk = client != nullptr ? client->IsKioskMode() : P2StatsParamInt("KIOSK_MODE", 0) != 0;
    if (mKiosk)
        BuildKiosk(x, width);
    else
        BuildNormal(height);
    ReloadAllData();
}

TStatisticsFrame_PALVIN2::~TStatisticsFrame_PALVIN2()
{
    // The blocks go before the pictures they draw.
    mpHot.reset();
    mpCold.reset();
    // This block is held by the base class, whose destructor runs after this body. Left to it, the
    // block would outlive the pictures released below.
    mpHistoryBlock.reset();
    for (gcn::Image* picture : mPictures)
        stylecomp::ReleaseImage(picture);
}

// Opens each pair of file and size once and keeps it. The returned pointer stays valid while the
// map grows, since the map holds the font by pointer. A pair that gave no font leaves an empty
// entry and is tried again on the next request, so callers must be ready for null.
gcn::SDLTrueTypeFont* TStatisticsFrame_PALVIN2::Font(const std::string& file, int pointSize)
{
    auto& font = mFonts[{file, pointSize}];
    if (!font)
        font = stylecomp::OpenFont(file, pointSize);
    return font.get();
}

// Each successful call adds one entry, even for a name already loaded, and the destructor releases
// once per entry. Outside kiosk mode "BlkNumL_empty.png" is asked for by the history, hot and cold
// blocks, so it is listed three times and released three times.
gcn::Image* TStatisticsFrame_PALVIN2::Picture(const std::string& name)
{
    gcn::Image* picture = gcn::TImage::LoadCached(name, true, 1);
    if (picture != nullptr)
        mPictures.push_back(picture);
    return picture;
}

// A load that throws is logged and the window is built on without this background.
void TStatisticsFrame_PALVIN2::SetBackground(const std::string& file)
{
    // Read afresh from the image folder, not kept in the cache: the window is made once.
    try {
        SetBackgroundImage(gcn::TImage::load(GetResourcePath() + file, true, 1));
    } catch (const gcn::Exception& e) {
        Logf(LOG_ERROR, 0, "Statistics window: the background %s%s did not load (%s)", GetResourcePath().c_str(),
             file.c_str(), e.getMessage().c_str());
    }
}

TStyleLabel* TStatisticsFrame_PALVIN2::Heading(const std::string& text, int x, int y, int w, int h,
                                               const gcn::Color& colour, int align)
{
    TStyleLabel* label = AddLabel(this, text, x, y, w, h, colour, Font("AppFontBold.ttf", 28));
    label->setAlignment(static_cast<gcn::Graphics::Alignment>(align));
    label->SetShadow(true, 1, kP2StatsWhite);
    return label;
}

// With `large`, the same three pictures serve both sizes, so no further cache references are taken
// and none need releasing.
void TStatisticsFrame_PALVIN2::SetNumberPictures(TStyleNumberBlock& block, const char* black, const char* red,
                                                 const char* green, bool large)
{
    gcn::Image* b = Picture(black);
    gcn::Image* r = Picture(red);
    gcn::Image* g = Picture(green);
    block.SetImageBlack(b);
    block.SetImageRed(r);
    block.SetImageGreen(g);
    if (!large)
        return;
    block.SetImageBlackLarge(b);
    block.SetImageRedLarge(r);
    block.SetImageGreenLarge(g);
}

// Hot and cold share these settings and differ in place and font file between the compositions.
// The caller owns the block and must also pass its plain pointer to the base, as both build
// methods do.
std::unique_ptr<TStyleNumberBlock> TStatisticsFrame_PALVIN2::HotColdBlock(int x, int y, int w, int h,
                                                                          const char* fontFile)
{
    auto block = std::make_unique<TStyleNumberBlock>(this, x, y, w, h, 1, Font(fontFile, 27));
    SetNumberPictures(*block, "BlkNumL_empty.png", "RedNumL_empty.png", "GrnNumL_empty.png", true);
    block->mCount = 8;
    block->mColumnGap = 4;
    block->mGapAfterFirst = 4;
    block->mTextColour = kP2StatsWhite;
    block->SetColumnMode(false);
    block->mTextOffsetX = 0;
    block->mTextOffsetY = 0;
    return block;
}

TStyleButton2* TStatisticsFrame_PALVIN2::InactivePicture(const char* id, int x, int y, int w, int h,
                                                         const char* picture)
{
    TStyleButton2* button = AddButton(id, "", x, y, w, h, nullptr, "", kP2StatsWhite);
    // One picture is set for all four states, so the button looks the same when inactive. The four
    // uses rest on the single reference kept in `mPictures`.
    if (gcn::Image* image = Picture(picture)) {
        button->SetImageNormal(image);
        button->SetImageHighlight(image);
        button->SetImagePressed(image);
        button->SetImageDisabled(image);
    }
    button->SetActive(false);
    return button;
}

// The height is used for the history block alone: at 1024 it is 904 high, running from y 80 to
// 984. The other places are fixed numbers.
void TStatisticsFrame_PALVIN2::BuildNormal(int height)
{
    SetBackground("StatisticsWindow.png");
    mpInfoLabel->setPosition(360, 660);
    mpInfoLabel->setWidth(560);
    mpInfoLabel->setAlignment(gcn::Graphics::CENTER);

    // The wheel picture under the ring, of the wheel the station plays.
    const bool doubleZero = P2StatsParamInt("IS_DOUBLE_ZERO", 0) != 0;
    mpWheelPicture = InactivePicture("btnRepeat", 362, 84, 557, 557,
                                     doubleZero ? "/00_StatisticsWheel.png" : "/StatisticsWheel.png");
    // The ring must get the same double-zero choice as the wheel picture, or its segments would
    // not match the pockets beneath. It is inset by 100 pixels and shares the picture's centre to
    // within half a pixel: 462 + 178 = 640 against 362 + 278.5 = 640.5.
    mpCircleBar = std::make_unique<TStyleCircleBar>(this, 462, 184, 356, 356, doubleZero ? 1 : 0,
                                                    dynamic_cast<gcn::SDLTrueTypeFont*>(mpFont));
    mpCircleBar->SetMaximum(GetResultCount());

    mpHistoryCaption = Heading(MyUtils::ToUpper(Message(1549, "History")), 71, 35, 218, 45, kP2StatsGold,
                               gcn::Graphics::CENTER);
    mpHistoryBlock = std::make_unique<TStyleNumberBlock>(this, 71, 80, 218, height - 120, 4, Font("AppFont.ttf", 27));
    SetNumberPictures(*mpHistoryBlock, "BlkNumL_empty.png", "RedNumL_empty.png", "GrnNumL_empty.png", true);
    mpHistoryBlock->mCount = 61;
    mpHistoryBlock->mColumnGap = 2;
    mpHistoryBlock->mGapAfterFirst = 10;
    mpHistoryBlock->mTextOffsetX = 0;
    mpHistoryBlock->mTextOffsetY = 0;
    mpHistoryBlock->mTextColour = kP2StatsWhite;
    // The histories use column mode, while the hot and cold blocks switch it off.
    mpHistoryBlock->SetColumnMode(true);

    mpHotCaption = Heading(MyUtils::ToUpper(Message(1729, "Hot Numbers")), 415, 695, 450, 54, kP2StatsHotRed,
                           gcn::Graphics::LEFT);
    mpHot = HotColdBlock(415, 740, 450, 54, "AppFont.ttf");
    mpColdCaption = Heading(MyUtils::ToUpper(Message(1730, "Cold Numbers")), 415, 820, 450, 54, kP2StatsColdBlue,
                            gcn::Graphics::RIGHT);
    mpCold = HotColdBlock(415, 865, 450, 54, "AppFont.ttf");
    // Plain pointers for the base; ownership stays in `mpHot` and `mpCold`. If either block is
    // ever replaced, its pointer here must be set again.
    mpHotBlock = mpHot.get();
    mpColdBlock = mpCold.get();

    mpTitle = Heading(MyUtils::ToUpper(Message(1556, "Statistics")), 975, 110, 253, 54, kP2StatsGold,
                      gcn::Graphics::CENTER);

    struct Row {
        TStyleLabel** name;
        TStyleLabel** value;
        int32_t id;
        const char* text;
    };
    // The rows hold the addresses of the label members, so the loop below fills the members
    // themselves. A new share needs a row here and both its labels in `GetShareLabels`.
    const Row rows[] = {{&mpRedCaption, &mpRedShare, 1550, "Red"},     {&mpGreenCaption, &mpGreenShare, 1551, "Green"},
                        {&mpBlackCaption, &mpBlackShare, 1552, "Black"}, {&mpOddCaption, &mpOddShare, 1553, "Odd"},
                        {&mpZeroCaption, &mpZeroShare, 1554, "Zero"},   {&mpEvenCaption, &mpEvenShare, 1555, "Even"}};
    // All twelve labels share one font.
    gcn::SDLTrueTypeFont* font = Font("AppFontBold.ttf", 20);
    // Rows are 50 apart, from Red at 225 to Even at 475. The name column ends at x 1090, exactly
    // where the value column begins, and each value shows "00,00%" until real shares are written.
    int rowY = 225;
    for (const Row& row : rows) {
        *row.name = AddLabel(this, MyUtils::ToUpper(Message(row.id, row.text)) + ":", 990, rowY, 100, 23,
                             kP2StatsWhite, font);
        (*row.name)->setAlignment(gcn::Graphics::RIGHT);
        *row.value = AddLabel(this, "00,00%", 1090, rowY, 100, 23, kP2StatsWhite, font);
        (*row.value)->setAlignment(gcn::Graphics::RIGHT);
        rowY += 50;
    }

    // Only the caption is drawn over the background.
    TStyleButton2* exit = AddButton("btnCloseStatistics", Message(608, "Exit"), 975, 775, 250, 75, nullptr, "",
                                    kP2StatsWhite);
    exit->setFrameSize(0);
    if (gcn::SDLTrueTypeFont* bold = Font("AppFontBold.ttf", 28))
        exit->setFont(bold);
    mpExitButtons[0] = exit;
}

// Leaves the title, wheel, ring and share labels unset. With a width of 1280 the history is 1140
// wide, which keeps a margin of 70 on both sides.
void TStatisticsFrame_PALVIN2::BuildKiosk(int x, int width)
{
    SetBackground("StatisticsWindow2.png");
    mpInfoLabel->setPosition(x, 5);
    mpInfoLabel->setWidth(width);
    mpInfoLabel->setAlignment(gcn::Graphics::CENTER);

    mpHotCaption = Heading(MyUtils::ToUpper(Message(1729, "Hot Numbers")), 70, 30, 450, 54, kP2StatsHotRed,
                           gcn::Graphics::LEFT);
    mpHot = HotColdBlock(70, 84, 450, 42, "BalanceFont.ttf");
    mpColdCaption = Heading(MyUtils::ToUpper(Message(1730, "Cold Numbers")), 755, 30, 450, 54, kP2StatsColdBlue,
                            gcn::Graphics::RIGHT);
    mpCold = HotColdBlock(755, 84, 450, 42, "BalanceFont.ttf");
    mpHotBlock = mpHot.get();
    mpColdBlock = mpCold.get();

    // Every result with its game id under it, ten to a row, scrolled by touch.
    mpHistoryBlock = std::make_unique<TStyleNumberBlock>(this, 70, 240, width - 140, 625, 10,
                                                         Font("BalanceFont.ttf", 27));
    // Small pictures only, from a different set than the other blocks use.
    SetNumberPictures(*mpHistoryBlock, "BlkNum_empty.png", "RedNum_empty.png", "GrnNum_empty.png", false);
    mpHistoryBlock->mCount = TStyleNumberBlock::kPlaces;
    mpHistoryBlock->mColumnGap = 10;
    mpHistoryBlock->mRowGap = 20;
    mpHistoryBlock->mTextOffsetX = 0;
    mpHistoryBlock->mTextOffsetY = 0;
    mpHistoryBlock->mTextColour = kP2StatsWhite;
    mpHistoryBlock->SetColumnMode(true);
    mpHistoryBlock->mShowText = 1;
    // The game id has its own offset and a smaller 14 point font, separate from the number's
    // offset of 0 set above.
    mpHistoryBlock->mText2OffsetX = 27;
    mpHistoryBlock->mText2OffsetY = 50;
    mpHistoryBlock->SetTextFont(Font("BalanceFont.ttf", 14));
    mpHistoryBlock->setFocusable(true);

    // The fades over the history's edges, added after it so that they are drawn over it.
    mpFades[0] = InactivePicture("", 55, 175, 1170, 80, "/StatisticsWindow_fadeTop.png");
    // The history runs from y 240 to 865. The top fade ends at 255 and so covers its first 15
    // pixels; this one starts at 846 and covers its last 19. Moving the history means moving both
    // fades.
    mpFades[1] = InactivePicture("", 55, 846, 1170, 80, "/StatisticsWindow_fadeBottom.png");

    // Added after the fades for the same reason they follow the history: the heading, from y 181
    // to 226, lies inside the top fade's 175 to 255 and would be covered by it.
    mpHistoryCaption = Heading(MyUtils::ToUpper(Message(1549, "History")), 70, 181, width - 140, 45, kP2StatsGold,
                               gcn::Graphics::CENTER);

    // "Close" until the first show writes message 608 over it.
    TStyleButton2* exit = AddButton("btnCloseStatistics", "Close", 394, 940, 492, 74, nullptr, "", kP2StatsWhite);
    // If the font cannot be had, the button keeps the one it was made with.
    if (gcn::SDLTrueTypeFont* bold = Font("AppFontBold.ttf", 22))
        exit->setFont(bold);
    mpExitButtons[0] = exit;
}

// The title is written again on each show, so a language changed while the window was hidden is
// picked up. In kiosk mode there is no title and just the base's show runs.
int TStatisticsFrame_PALVIN2::Show()
{
    if (mpTitle != nullptr)
        mpTitle->SetText(MyUtils::ToUpper(Message(1556, "Statistics")), 0);
    return TStatisticsFrame::Show();
}

// Depends on `mKiosk` and on the blocks being built, so the constructor calls it last.
void TStatisticsFrame_PALVIN2::ReloadAllData()
{
    ReloadResults(mKiosk ? kKioskHistory : kPanelHistory, true, false);
}

// The six names come first and the six values follow in the same order, so the value for name i is
// at i + 6: red is 0 and 6, even is 5 and 11. In kiosk mode the list still has twelve entries, all
// null.
std::vector<TStyleLabel*> TStatisticsFrame_PALVIN2::GetShareLabels() const
{
    return {mpRedCaption, mpGreenCaption, mpBlackCaption, mpOddCaption, mpZeroCaption, mpEvenCaption,
            mpRedShare,   mpGreenShare,   mpBlackShare,   mpOddShare,   mpZeroShare,   mpEvenShare};
}

// These three headings exist in both compositions. The title is left out, being present in just
// one of them and refreshed by `Show`.
std::vector<TStyleLabel*> TStatisticsFrame_PALVIN2::GetCaptionLabels() const
{
    return {mpHistoryCaption, mpHotCaption, mpColdCaption};
}
