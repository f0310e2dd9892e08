/*
 * Lays out the roulette statistics window in one of two forms, normal or kiosk, and leaves showing
 * it and loading the results to the base class. The constructor picks the form once, builds its
 * widgets and then asks for the results, so the number blocks exist before data is requested. Both
 * forms draw on the same helpers for fonts, pictures, headings and the hot and cold blocks. Fonts
 * are kept in a map and pictures in a list owned by the window, while the widgets get plain
 * pointers to them. The kiosk form has no title, share labels, wheel or side zones, so code that
 * touches those members must allow for their absence.
 */
#include "layouts/korva/TStatisticsFrame_KORVA.h"

#include "app/ParamMasks.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TAppParam.h"
#include "game/client/TRaravizeClient.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/TImage.h"
#include "screen/widgets/TStyleCircleBar.h"
#include "screen/widgets/TStyleNumberBlock.h"

#include <guichan/exception.hpp>


namespace {

// White is the general text colour and the heading shadow; gold, red and blue set apart the plain,
// hot and cold headings.
const gcn::Color kStatsWhite(255, 255, 255);
const gcn::Color kStatsGold(205, 165, 0);
const gcn::Color kStatsHotRed(193, 39, 45);
const gcn::Color kStatsColdBlue(41, 171, 226);

// The close zones of the normal layout: the window's side margins.
constexpr int kStatsZoneWidth = 360;

// The fallback covers four cases: no application, no such parameter, a null one and an empty one.
// A parameter set to "0" is none of these and is read as 0, even if the fallback is something
// else.
int StatsParamInt(const char* key, int fallback)
{
    wsfwk_sdl2::TAppParam* param = gApplication != nullptr ? gApplication->GetParam(key, station::kReadAll) : nullptr;
    if (param == nullptr || param->IsNull() || param->AsString().empty())
        return fallback;
    return static_cast<int>(param->AsInt(fallback));
}

TRaravizeClient* StatsClient()
{
    // Null when there is no game client module or it is of another type, so callers must check.
    return dynamic_cast<TRaravizeClient*>(TPanelBase::GetModule(&TPanelBase::Shared::gameClient));
}

} // namespace

TStatisticsFrame_KORVA::TStatisticsFrame_KORVA(gcn::Container* parent, const std::string& imageDir, int x, int y,
                                               int width, int height, int resultCount)
    : TStatisticsFrame(parent, imageDir, x, y, width, height, resultCount)
{
    TRaravizeClient* client = StatsClient();
    // A client, when present, decides alone; KIOSK_MODE is read just when there is none, and a
    // missing parameter then means the normal layout.
    mKiosk = client != nullptr ? client->IsKioskMode() : StatsParamInt("KIOSK_MODE", 0) != 0;
    if (mKiosk)
        BuildKiosk(x, width);
    else
        BuildNormal(x, y, width, height);
    // Has to come after the build step, which creates the blocks and labels.
    ReloadAllData();
}

TStatisticsFrame_KORVA::~TStatisticsFrame_KORVA()
{
    // The blocks go before the pictures they draw.
    mpHot.reset();
    mpCold.reset();
    mpHistoryBlock.reset();
    for (gcn::Image* picture : mPictures)
        stylecomp::ReleaseImage(picture);
}

gcn::SDLTrueTypeFont* TStatisticsFrame_KORVA::Font(const std::string& file, int pointSize)
{
    // The lookup inserts an empty entry for a new file and size. If opening fails the entry stays
    // empty, so the next request tries again and the caller gets null. The map keeps ownership;
    // callers must not delete the font.
    auto& font = mFonts[{file, pointSize}];
    if (!font)
        font = stylecomp::OpenFont(file, pointSize);
    return font.get();
}

// Each successful call adds an entry to mPictures, even for a name already loaded, and the
// destructor releases once per entry. The normal layout fills three number blocks with three
// pictures each, so it adds nine entries for them, and one more for the wheel. A failed load gives
// null and adds nothing.
gcn::Image* TStatisticsFrame_KORVA::Picture(const std::string& name)
{
    gcn::Image* picture = gcn::TImage::LoadCached(name, true, 1);
    if (picture != nullptr)
        mPictures.push_back(picture);
    return picture;
}

void TStatisticsFrame_KORVA::SetBackground(const std::string& file)
{
    // Read afresh from the image folder, not kept in the cache: the window is made once.
    try {
        // Built from the resource path, not from the constructor's imageDir. A failed load throws
        // before SetBackgroundImage is reached, so the window is still built, without this
        // picture.
        SetBackgroundImage(gcn::TImage::load(GetResourcePath() + file, true, 1));
    } catch (const gcn::Exception& e) {
        Logf(LOG_ERROR, 0, "Statistics window: the background %s%s did not load (%s)", GetResourcePath().c_str(),
             file.c_str(), e.getMessage().c_str());
    }
}

TStyleLabel* TStatisticsFrame_KORVA::Heading(const std::string& text, int x, int y, int w, int h,
                                             const gcn::Color& colour, int align)
{
    TStyleLabel* label = AddLabel(this, text, x, y, w, h, colour, Font("AppFontBold.ttf", 28));
    // The alignment arrives as a plain int and must be one of the gcn::Graphics alignment values,
    // since the cast checks nothing.
    label->setAlignment(static_cast<gcn::Graphics::Alignment>(align));
    label->SetShadow(true, 1, kStatsWhite);
    return label;
}

void TStatisticsFrame_KORVA::SetEmptyNumberPictures(TStyleNumberBlock& block)
{
    gcn::Image* black = Picture("BlkNumL_empty.png");
    gcn::Image* red = Picture("RedNumL_empty.png");
    gcn::Image* green = Picture("GrnNumL_empty.png");
    block.SetImageBlack(black);
    block.SetImageRed(red);
    block.SetImageGreen(green);
    // The large variants share the normal pictures, so a number drawn large gets no picture of its
    // own.
    block.SetImageBlackLarge(black);
    block.SetImageRedLarge(red);
    block.SetImageGreenLarge(green);
}

// Shared by both layouts, which differ just in position and height (53 normal, 42 kiosk). The
// caller owns the block and must drop it before the pictures are released.
std::unique_ptr<TStyleNumberBlock> TStatisticsFrame_KORVA::HotColdBlock(int x, int y, int w, int h)
{
    auto block = std::make_unique<TStyleNumberBlock>(this, x, y, w, h, 1, Font("BalanceFont.ttf", 27));
    SetEmptyNumberPictures(*block);
    block->mGapAfterFirst = 4;
    block->mColumnGap = 4;
    block->mCount = 8;
    block->mTextColour = kStatsWhite;
    block->SetColumnMode(false);
    block->mTextOffsetX = 0;
    block->mTextOffsetY = 0;
    return block;
}

void TStatisticsFrame_KORVA::BuildNormal(int x, int y, int width, int height)
{
    SetBackground("StatisticsWindow.png");
    // Spans 680 to 1240, so the centred text has its middle at 960, in line with the wheel and the
    // hot and cold blocks.
    mpInfoLabel->setPosition(680, 688);
    mpInfoLabel->setWidth(560);
    mpInfoLabel->setAlignment(gcn::Graphics::CENTER);

    // The wheel picture under the histogram: a button that takes no touch.
    const bool doubleZero = StatsParamInt("IS_DOUBLE_ZERO", 0) != 0;
    mpWheelPicture = AddButton("btnRepeat", "", 682, 112, 557, 557, nullptr, "", kStatsWhite);
    if (gcn::Image* wheel = Picture(doubleZero ? "00_StatisticsWheel.png" : "StatisticsWheel.png")) {
        // All four states get the same picture, so the wheel looks the same once the button is
        // made inactive below.
        mpWheelPicture->SetImagePressed(wheel);
        mpWheelPicture->SetImageHighlight(wheel);
        mpWheelPicture->SetImageNormal(wheel);
        mpWheelPicture->SetImageDisabled(wheel);
    }
    mpWheelPicture->SetActive(false);

    // Shares its centre with the wheel: 782 + 178 = 960 across and 212 + 178 = 390 down, against
    // 682 + 278.5 and 112 + 278.5 for the picture. Move one and the other must follow. The double
    // zero flag goes to both, so bars and wheel picture use the same setting.
    mpCircleBar = std::make_unique<TStyleCircleBar>(this, 782, 212, 356, 356, doubleZero ? 1 : 0,
                                                    dynamic_cast<gcn::SDLTrueTypeFont*>(mpFont));
    // The scale follows the number of results, so a bar is measured against the whole count.
    mpCircleBar->SetMaximum(GetResultCount());

    mpHistoryCaption = Heading(MyUtils::ToUpper(Message(1549, "History")), 391, 63, 218, 45, kStatsGold,
                               gcn::Graphics::CENTER);
    mpHistoryBlock = std::make_unique<TStyleNumberBlock>(this, 391, 108, 218, height - 160, 4,
                                                         Font("BalanceFont.ttf", 27));
    // The block starts at 108, just where its heading ends (63 + 45), and is 160 shorter than the
    // window: a height of 1080 gives 920, ending at 1028.
    SetEmptyNumberPictures(*mpHistoryBlock);
    mpHistoryBlock->mGapAfterFirst = 10;
    mpHistoryBlock->mColumnGap = 2;
    mpHistoryBlock->mTextOffsetX = 0;
    mpHistoryBlock->mTextOffsetY = 0;
    mpHistoryBlock->SetColumnMode(true);
    mpHistoryBlock->mCount = 61;
    mpHistoryBlock->mTextColour = kStatsWhite;

    mpHotCaption = Heading(MyUtils::ToUpper(Message(1729, "Hot Numbers")), 735, 723, 450, 54, kStatsHotRed,
                           gcn::Graphics::LEFT);
    mpHot = HotColdBlock(735, 768, 450, 53);
    mpColdCaption = Heading(MyUtils::ToUpper(Message(1730, "Cold Numbers")), 735, 848, 450, 54, kStatsColdBlue,
                            gcn::Graphics::RIGHT);
    mpCold = HotColdBlock(735, 893, 450, 53);
    // Plain pointers to the blocks that mpHot and mpCold own; they must be set again if either
    // block is ever replaced.
    mpHotBlock = mpHot.get();
    mpColdBlock = mpCold.get();

    mpTitle = Heading(MyUtils::ToUpper(Message(1556, "Statistics")), 1295, 138, 253, 54, kStatsGold,
                      gcn::Graphics::CENTER);

    // Holds the addresses of the member pointers, not their values, so that the loop below can
    // fill in the members themselves.
    struct Row {
        TStyleLabel** name;
        TStyleLabel** value;
        int32_t id;
        const char* text;
    };
    const Row rows[] = {{&mpRedCaption, &mpRedShare, 1550, "Red"},     {&mpGreenCaption, &mpGreenShare, 1551, "Green"},
                        {&mpBlackCaption, &mpBlackShare, 1552, "Black"}, {&mpOddCaption, &mpOddShare, 1553, "Odd"},
                        {&mpZeroCaption, &mpZeroShare, 1554, "Zero"},   {&mpEvenCaption, &mpEvenShare, 1555, "Even"}};
    gcn::SDLTrueTypeFont* nameFont = Font("AppFontBold.ttf", 20);
    gcn::SDLTrueTypeFont* valueFont = Font("BalanceFont.ttf", 20);
    // Six rows, 50 apart, run from 253 to 503. Each name is right-aligned and ends at 1410, where
    // the box of its value begins.
    int rowY = 253;
    for (const Row& row : rows) {
        *row.name = AddLabel(this, MyUtils::ToUpper(Message(row.id, row.text)) + ":", 1310, rowY, 100, 23, kStatsWhite,
                             nameFont);
        (*row.name)->setAlignment(gcn::Graphics::RIGHT);
        *row.value = AddLabel(this, "00,00%", 1410, rowY, 100, 23, kStatsWhite, valueFont);
        (*row.value)->setAlignment(gcn::Graphics::RIGHT);
        rowY += 50;
    }

    TStyleButton2* exit = AddButton("btnCloseStatistics", Message(608, "Exit"), 1295, 803, 250, 75, nullptr, "",
                                    kStatsWhite);
    exit->setFrameSize(0);
    if (gcn::SDLTrueTypeFont* font = Font("AppFontBold.ttf", 28))
        exit->setFont(font);
    mpExitButtons[0] = exit;

    // Touching the side margins closes the window.
    mpCloseZones[0] = AddButton("btnCloseStatistics", "", x, y, kStatsZoneWidth, height, nullptr, "", kStatsWhite);
    // With x 0 and a width of 1920 the zones cover 0 to 360 and 1560 to 1920; the Exit button ends
    // at 1545, clear of the right one. They carry the same id as Exit, so a handler that goes by
    // the id treats all three alike.
    mpCloseZones[1] =
        AddButton("btnCloseStatistics", "", width - kStatsZoneWidth, y, kStatsZoneWidth, height, nullptr, "", kStatsWhite);
}

void TStatisticsFrame_KORVA::BuildKiosk(int x, int width)
{
    SetBackground("StatisticsWindow2.png");
    // Unlike the fixed place in the normal layout, the label spans the full window width at the
    // top.
    mpInfoLabel->setPosition(x, 5);
    mpInfoLabel->setWidth(width);
    mpInfoLabel->setAlignment(gcn::Graphics::CENTER);

    mpHotCaption = Heading(MyUtils::ToUpper(Message(1729, "Hot Numbers")), 100, 40, 450, 54, kStatsHotRed,
                           gcn::Graphics::LEFT);
    mpHot = HotColdBlock(100, 94, 450, 42);
    // Mirrors the hot side: at a width of 1920 it runs from 1370 to 1820, leaving the same margin
    // of 100 on the right. The formula assumes a window wide enough for both blocks, at least
    // 1100.
    mpColdCaption = Heading(MyUtils::ToUpper(Message(1730, "Cold Numbers")), width - 550, 40, 450, 54,
                            kStatsColdBlue, gcn::Graphics::RIGHT);
    mpCold = HotColdBlock(width - 550, 94, 450, 42);
    mpHotBlock = mpHot.get();
    mpColdBlock = mpCold.get();

    // Every result with its game id beside it, ten to a row.
    mpHistoryBlock = std::make_unique<TStyleNumberBlock>(this, 100, 250, width - 200, 675, 10,
                                                         Font("BalanceFont.ttf", 27));
    mpHistoryBlock->SetImageBlack(Picture("BlkNum_data.png"));
    mpHistoryBlock->SetImageRed(Picture("RedNum_data.png"));
    mpHistoryBlock->SetImageGreen(Picture("GrnNum_data.png"));
    mpHistoryBlock->mColumnGap = 10;
    mpHistoryBlock->mRowGap = 2;
    // The negative offset moves the number to the left, while the second text is moved 159 to the
    // right to make room for both.
    mpHistoryBlock->mTextOffsetX = -54;
    mpHistoryBlock->mTextOffsetY = 0;
    mpHistoryBlock->SetColumnMode(true);
    // Asks for as many entries as the block class has places, where the normal layout stops at 61.
    mpHistoryBlock->mCount = TStyleNumberBlock::kPlaces;
    mpHistoryBlock->mTextColour = kStatsWhite;
    mpHistoryBlock->mShowText = 1;
    mpHistoryBlock->mText2OffsetX = 159;
    mpHistoryBlock->mText2OffsetY = 15;
    mpHistoryBlock->SetTextFont(Font("BalanceFont.ttf", 22));
    mpHistoryBlock->setFocusable(true);

    // Makes a strip that is both a touch area and a fade picture. The picture is set for all four
    // states, so a touch does not change the look; if it fails to load, the button still works
    // without it.
    auto swipe = [&](const char* id, int y, const char* picture) {
        TStyleButton2* button = AddButton(id, "", 92, y, 1735, 80, nullptr, "", kStatsWhite);
        if (gcn::Image* fade = Picture(picture)) {
            button->SetImageDisabled(fade);
            button->SetImagePressed(fade);
            button->SetImageHighlight(fade);
            button->SetImageNormal(fade);
        }
        button->SetActive(true);
        return button;
    };
    // The strips overlap the history block, which spans 250 to 925: the upper one covers 185 to
    // 265 and the lower one 905 to 985, so the fades lie across its first and last rows.
    mpSwipeUp = swipe("btnSwipeUp", 185, "StatisticsWindow_fadeTop.png");
    mpSwipeDown = swipe("btnSwipeDown", 905, "StatisticsWindow_fadeBottom.png");

    mpHistoryCaption = Heading(MyUtils::ToUpper(Message(1549, "History")), 100, 130, width - 200, 45, kStatsGold,
                               gcn::Graphics::CENTER);

    // Centred on 960 (714 + 246). Its caption is a fixed text, not taken from the message table as
    // in the normal layout.
    TStyleButton2* exit = AddButton("btnCloseStatistics", "Close", 714, 999, 492, 74, nullptr, "", kStatsWhite);
    if (gcn::SDLTrueTypeFont* font = Font("AppFontBold.ttf", 22))
        exit->setFont(font);
    mpExitButtons[0] = exit;
}

int TStatisticsFrame_KORVA::Show()
{
    // The title is looked up again at each showing, so it follows a language changed since the
    // window was built. The kiosk layout makes no title, hence the check.
    if (mpTitle != nullptr)
        mpTitle->SetText(MyUtils::ToUpper(Message(1556, "Statistics")), 0);
    return TStatisticsFrame::Show();
}

void TStatisticsFrame_KORVA::ReloadAllData()
{
    // Asks for kHistoryCount results, whichever layout was built.
    ReloadResults(kHistoryCount, false, true);
}

std::vector<TStyleLabel*> TStatisticsFrame_KORVA::GetShareLabels() const
{
    // Six captions first, then their six values in the same order, so entry i belongs with entry i
    // + 6: "Red" at 0 has its share at 6. BuildKiosk creates none of them, so callers must not
    // count on a label behind each entry.
    return {mpRedCaption, mpGreenCaption, mpBlackCaption, mpOddCaption, mpZeroCaption, mpEvenCaption,
            mpRedShare,   mpGreenShare,   mpBlackShare,   mpOddShare,   mpZeroShare,   mpEvenShare};
}

std::vector<TStyleLabel*> TStatisticsFrame_KORVA::GetCaptionLabels() const
{
    // These three are made by both layouts, so the list holds for either. The title is left out
    // because Show refreshes it.
    return {mpHistoryCaption, mpHotCaption, mpColdCaption};
}
