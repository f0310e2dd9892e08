// The QUENDO panel's chips with their glow, the main buttons with the time bar and the status
// text, and the meter block (its split layout when the jackpot display is off).
#include "layouts/quendo/TBottomPanelQUENDO.h"
#include "layouts/common/SkinCut.h"

#include "fwk/base/TLogManager.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/platform/TCanvas.h"
#include <SDL.h>
#include "game/bets/TBetStake.h"
#include "game/client/TRaravizeClient.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/ISkinSource.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/comp/TStyleStateButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TImage.h"
#include "lang/TLangMessages.h"
#include "layouts/quendo/QuendoRules.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/CaptionImageCache.h"

namespace {

const gcn::Color kQuendoWhite(255, 255, 255, 255);


} // namespace

// Cuts a rectangle out of the board's skin: look 0 takes the normal skin, any other value the
// hover skin. The caller becomes the owner of the picture, as MakeMainButtons does by putting it
// into mpTimeBarBackground and mpTimeBarCover.
gcn::Image* TBottomPanelQUENDO::CutScreenSkin(int look, int x, int y, int w, int h)
{
    return layoutskin::CutSkin(ISkinSource::View::Board, look == 0 ? ISkinSource::Look::Normal : ISkinSource::Look::Hover,
                               SDL_Rect{x, y, w, h}, 1);
}

// Makes the row of chip buttons from a table, with captions from the current stake, then selects
// chip 1 and tells the game client its value. Index 0 is the small chip on the left, which has
// neither a second caption line nor a glow; the larger ones follow to its right.
void TBottomPanelQUENDO::MakeChips()
{
    // Only the first row has no glow. The loop must go on skipping index 0 when it builds the
    // sprite's path, since adding a null pointer to a std::string is undefined.
    struct ChipRow {
        int x, y, size;
        const char* normal;
        const char* pressed;
        const char* glow;
    };
    static const ChipRow kChipRows[kChips] = {
        {639, 965, 90, "Chips/chipX_D.png", "Chips/chipX_N.png", nullptr},
        {723, 940, 145, "Chips/chip1_D.png", "Chips/chip1_N.png", "Chips/Animation/Chip01"},
        {833, 940, 145, "Chips/chip2_D.png", "Chips/chip2_N.png", "Chips/Animation/Chip02"},
        {943, 940, 145, "Chips/chip3_D.png", "Chips/chip3_N.png", "Chips/Animation/Chip03"},
        {1053, 940, 145, "Chips/chip4_D.png", "Chips/chip4_N.png", "Chips/Animation/Chip04"},
        {1163, 940, 145, "Chips/chip5_D.png", "Chips/chip5_N.png", "Chips/Animation/Chip05"},
    };
    const TBetStake* stake = CurrentStake();
    SDL_Renderer* renderer = GetGuiRenderer();
    for (int n = 0; n < kChips; ++n) {
        const ChipRow& row = kChipRows[n];
        // Without a stake each chip gets the value 0; SetChipButtonValues is given the real values
        // at the end of MakeMeters.
        const int64_t value = stake != nullptr ? static_cast<int64_t>(stake->chipValues[static_cast<size_t>(n)]) : 0;
        ButtonImageSet images;
        images.normal = Picture(row.normal);
        images.pressed = Picture(row.pressed);
        // The component names count from one while the arrays and the pictures count from zero:
        // index 3 is "btnChip4" and shows chip3_D.png.
        TStyleRadioButton* chip =
            AddGlyphRadioButtonAt("btnChip" + std::to_string(n + 1), quendo::ChipCaption(value, n), "grpCHIPS", row.x,
                                  row.y, row.size, row.size, &images, "/Fonts/Swiss45px_ChipsBig", 0, 0);
        // kMaxChip is a marker and not an amount. Such a chip gets "bet" as its second line, and
        // the caption is moved by -2 to go with it.
        if (value == quendo::kMaxChip) {
            chip->mCaptionLine2 = "bet";
            chip->mCaptionOffsetY = -2;
        }
        chip->mSelectOnPress = false;
        if (n == 0)
            chip->mTwoLines = false;
        else if (renderer != nullptr) {
            // The glow covers exactly the chip's rectangle. mOwned keeps it alive, while the chip
            // and mChipGlow only borrow it, so both pointers are taken before the move. Without a
            // renderer the chips simply have no glow.
            auto glow = std::make_unique<TStyleSprite>(this, renderer, row.x, row.y, row.size, row.size,
                                                       MyUtils::GetResourcePath() + row.glow, 1,
                                                       "pBtnChip[" + std::to_string(n) + "]::GlowAnimation");
            chip->SetSprite(glow.get());
            mChipGlow[static_cast<size_t>(n)] = glow.get();
            mOwned.push_back(std::move(glow));
        }
        pBtnChip[static_cast<size_t>(n)] = chip;
        mpChipButtons[n] = chip;
    }
    // The stored index, the button's selected state and the client's chip value have to agree from
    // the start, so all three are set to chip 1 here. The client gets 0 when there is no stake.
    mSelectedChip = 1;
    pBtnChip[1]->SetSelected(true);
    if (TRaravizeClient* client = RaravizeClient(); client != nullptr)
        client->SetChipValue(stake != nullptr ? static_cast<int64_t>(stake->chipValues[1]) : 0);
}

// Places the buttons at fixed positions, then the time bar and the line for the status text. Start
// and Last Game begin visible but inactive, so they are drawn without taking touches until they
// are activated elsewhere.
void TBottomPanelQUENDO::MakeMainButtons()
{
    if (mpApp != nullptr)
        mpApp->PostAction("SetBetModePaint", nullptr, wsfwk_sdl2::AHT_ANY);   // QUENDO always paints bets

    auto shiftless = [](TStyleButton2* b) {
        b->mPressShiftX = 0;
        b->mPressShiftY = 0;
    };
    btnStart = AddTextImageButton("btnStart", MyUtils::ToUpper(Message(628, "START")), 1643, 255, 115, 34, 628);
    // Highlighted and pressed share one picture, so the button looks the same in both states.
    btnStart->SetImageHighlight(btnStart->GetImagePressed());
    btnStart->SetActive(false);
    btnStart->setVisible(true);
    // The caption keeps its normal colour while the button is inactive. Without this the inactive
    // button, which is what is shown at first, would use its separate disabled colour.
    btnStart->SetCaptionDisabledColour(btnStart->GetCaptionColour());
    shiftless(btnStart);
    mpStartButton = btnStart;

    btnLang = AddScreenButton("btnLang", "", 93, 154, 111, 34, "", nullptr, 0, 0, kQuendoWhite, 1);
    // Without the language module the button keeps the mLanguage it was made with, and only its
    // caption is set.
    if (TLangMessages* lang = stylecomp::FindLangMessages())
        btnLang->mLanguage = lang->GetCurrentLanguage();
    btnLang->SetCaption(Message(3, "SELECT LANGUAGE"), 0);
    shiftless(btnLang);

    btnHelp = AddTextImageButton("btnHelp", quendo::FirstWord(Message(677, "Help"), false), 326, 154, 111, 42, 677);
    btnHelp->mClickSound = "menu_select.wav";
    btnHelp->mTwoLines = false;
    shiftless(btnHelp);
    mpHelpButton = btnHelp;

    btnLastGame =
        AddTextImageButton("btnLastGame", MyUtils::ToUpper(Message(1741, "Last Game")), 560, 154, 111, 42, 1741);
    btnLastGame->SetActive(false);
    btnLastGame->setVisible(true);
    btnLastGame->SetCaptionDisabledColour(btnLastGame->GetCaptionColour());
    shiftless(btnLastGame);
    mpLastGameButton = btnLastGame;

    btnMute = AddStateButton("btnMute", "Volume", 209, 154, 111, 42, 1743);
    btnMute->setEnabled(true);
    btnMute->setVisible(true);
    mpMuteButton = btnMute;

    btnCreditsVisibility = AddTextImageButton("btnCreditsVisibility", "Show Credits", 1598, 154, 111, 42, 1742);
    btnCreditsVisibility->SetActive(true);
    btnCreditsVisibility->setVisible(true);
    btnCreditsVisibility->SetCaptionDisabledColour(btnCreditsVisibility->GetCaptionColour());
    shiftless(btnCreditsVisibility);
    mpCreditsVisibilityButton = btnCreditsVisibility;

    // Only a lamp of the button panel: never drawn, never pressed.
    btnCountersIllumination =
        AddScreenButton("btnCountersIllumination", "", 0, 0, 0, 0, "", nullptr, 0, 0, kQuendoWhite, 1);
    btnCountersIllumination->mKeyIndex = 280;
    btnCountersIllumination->SetActive(false);
    btnCountersIllumination->setVisible(false);
    // btnMute, which comes from AddStateButton, is not put into mButtons by this loop, so a change
    // applied by walking that list does not reach it from here.
    for (TStyleButton2* b : {btnStart, btnLang, btnHelp, btnLastGame, btnCreditsVisibility, btnCountersIllumination})
        mButtons.push_back(b);

    // The betting time along the board's top edge: the normal skin under the hover skin's cover.
    mpTimeBar = std::make_unique<TStyleTimeBar>();
    // The size 1469 by 15 and the position 167, 265 appear in the bar's size, in both cuts and in
    // the add call. They must change together, or the cut pictures no longer line up with the
    // board behind the bar.
    mpTimeBar->setSize(1469, 15);
    mpTimeBar->SetPercent(0, false);
    // The two members own the pictures and the bar only gets plain pointers, so neither may be
    // reset while the bar still draws with them.
    mpTimeBarBackground.reset(CutScreenSkin(0, 167, 265, 1469, 15));
    mpTimeBarCover.reset(CutScreenSkin(1, 167, 265, 1469, 15));
    mpTimeBar->SetBackgroundImage(mpTimeBarBackground.get());
    mpTimeBar->SetCoverImage(mpTimeBarCover.get());
    mpTimeBar->SetFillFromRight();
    add(mpTimeBar.get(), 167, 265);

    pMainText = GlyphLabel(this, 167, 200, 1585, 50, "", "/Fonts/HelveticaBold40px_InfoText", "pMainText");
    pMainText->SetAlignment(4);
}

// Fills mMeterCaptions and mMeterValues in one fixed order: 0 to 2 are credit, bet and win with
// odometers, 3 to 5 are max win, last bet and last win with plain labels. The split layout then
// moves entries by these indices. MakeJackpot must have run before, because its setting chooses
// the layout.
void TBottomPanelQUENDO::MakeMeters()
{
    mpCounterBackground = std::make_unique<TStyleContainer>(this, 1225, 16, 629, 128, nullptr);
    mpCounterBackground->setVisible(true);
    if (gcn::TImage* picture = Picture("CounterNormal.png"))
        mpCounterBackground->SetBackgroundImage(picture);
    // Has the same rectangle as the background. The values are made with this panel as their
    // parent, the captions with the QUENDO panel itself, so the two kinds do not share a
    // container.
    mpCreditPanel = std::make_unique<TPanelBase>(this, 1225, 16, 629, 128);
    mpCreditPanel->SetVisible(true);
    mpCreditsPanel = mpCreditPanel.get();

    const std::string textFont = "/Fonts/HelveticaBold20px_CreditsText";
    const std::string numberFont = "/Fonts/HelveticaBold26px_CreditsNumber";
    SDL_Renderer* renderer = GetGuiRenderer();
    // "text" is the fallback wording handed over with the message number; "caption" and "value"
    // are the component names. countDown goes on to the odometer's animation and is set for the
    // credit alone.
    struct OdoRow {
        int y;
        int32_t message;
        const char* text;
        const char* caption;
        const char* value;
        bool countDown;
    };
    // The bet odometer's drawn name is its own: names of drawn components are unique.
    static const OdoRow kOdoRows[3] = {
        {23, 1011, "Credit", "plCurrentCreditCaption", "polCurrentCreditValue", true},
        {62, 1013, "BET", "plCurrentBetCaption", "polCurrentBetValue", false},
        {101, 1012, "WIN", "plCurrentWinCaption", "polCurrentWinValue", false},
    };
    // The rows are 39 pixels apart and 37 high: the first ends at 23 + 37 = 60 and the next begins
    // at 62.
    for (size_t i = 0; i < 3; ++i) {
        const OdoRow& row = kOdoRows[i];
        TStyleGlyphLabel* caption = GlyphLabel(this, 1241, row.y, 100, 37, "", textFont, row.caption);
        caption->SetAlignment(3);
        caption->SetText(MyUtils::ToUpper(Message(row.message, row.text)), 0);
        mMeterCaptions[i] = caption;
        auto odo = std::make_unique<TStyleOdoValueGlyphLabel>(mpCreditPanel.get(), renderer, "", 1341, row.y, 176, 37,
                                                              numberFont, row.value);
        odo->SetAnimation(1, 0, false, row.countDown);
        odo->SetAlignment(5);
        // The odometer is reachable through mOdometers and, as a general meter value, through
        // mMeterValues. Both borrow from mOwned, so they are set before the move.
        mOdometers[i] = odo.get();
        mMeterValues[i] = odo.get();
        mOwned.push_back(std::move(odo));
    }
    // captionW differs by row because max win has the wider caption. It ends at 1553 + 120 = 1673,
    // which leaves 13 pixels before the values at 1686.
    struct PlainRow {
        int y, h;
        int32_t message;
        const char* text;
        const char* caption;
        const char* value;
        int captionW;
    };
    static const PlainRow kPlainRows[3] = {
        {20, 55, 1016, "MAX WIN", "plMaxWinCaption", "plMaxWinValue", 120},
        {85, 27, 1014, "LAST BET", "plLastBetCaption", "plLastBetValue", 100},
        {114, 27, 1010, "LAST WIN", "plLastWinCaption", "plLastWinValue", 100},
    };
    for (size_t i = 0; i < 3; ++i) {
        const PlainRow& row = kPlainRows[i];
        TStyleGlyphLabel* caption = GlyphLabel(this, 1553, row.y, row.captionW, row.h,
                                               MyUtils::ToUpper(Message(row.message, row.text)), textFont, row.caption);
        caption->SetAlignment(3);
        caption->setVisible(true);
        caption->SetFitToSize(true);
        TStyleGlyphLabel* value = GlyphLabel(mpCreditPanel.get(), 1686, row.y, 153, row.h, "", numberFont, row.value);
        value->SetAlignment(5);
        value->setVisible(true);
        // The offset of 3 puts these rows behind the odometers: last bet, i = 1, lands at index 4.
        // SplitMeterPlaces addresses the labels by the same numbers.
        mMeterCaptions[i + 3] = caption;
        mMeterValues[i + 3] = value;
    }

    // The toggle is not created here, only laid exactly over the credit panel if it already
    // exists.
    if (mpCreditDisplayToggle != nullptr) {
        mpCreditDisplayToggle->setX(mpCreditPanel->getX());
        mpCreditDisplayToggle->setY(mpCreditPanel->getY());
        mpCreditDisplayToggle->setWidth(mpCreditPanel->getWidth());
        mpCreditDisplayToggle->setHeight(mpCreditPanel->getHeight());
    }

    // Dropped first, so that building the meters again with the jackpot display on does not leave
    // an earlier left panel behind.
    mpCounterLeftPanel.reset();
    if (mJackpotEnable == 0) {
        // No jackpot display: max win, last bet and last win take the left block.
        mpCounterLeftPanel = std::make_unique<TPanelBase>(this, 77, 16, 616, 128);
        mpCounterLeftPanel->SetVisible(true);
        if (gcn::TImage* picture = Picture("CounterLeft.png"))
            mpCounterLeftPanel->SetBackgroundImage(picture);
        // The panel is made after the labels that are about to move onto it, so it has to go to
        // the bottom or its picture would cover them.
        mpCounterLeftPanel->requestMoveToBottom();
        // A place names a row, tells whether its value or its caption is meant, and gives the new
        // x. The y is not touched, so each label stays at the height it was made with.
        for (const quendo::MeterPlace& place : quendo::SplitMeterPlaces()) {
            TStyleGlyphLabel* label =
                place.value ? mMeterValues[static_cast<size_t>(place.row)] : mMeterCaptions[static_cast<size_t>(place.row)];
            if (label == nullptr)
                continue;
            // The widget and the drawn label move together.
            label->setX(place.x);
            label->SetX(place.x);
            // A width of 0 means that the label keeps the one it has.
            if (place.width > 0) {
                label->setWidth(place.width);
                label->SetWidth(place.width);
            }
        }
        // If this picture cannot be had, the background set at the top of the method stays.
        if (gcn::TImage* picture = Picture("CounterRight.png"))
            mpCounterBackground->SetBackgroundImage(picture);
    }

    // Starts as zeros, so a missing stake sets the chips to 0 and leaves no undefined values in
    // the array.
    int64_t values[kChips] = {};
    if (const TBetStake* stake = CurrentStake())
        for (int i = 0; i < kChips; ++i)
            values[i] = static_cast<int64_t>(stake->chipValues[static_cast<size_t>(i)]);
    SetChipButtonValues(values);
    // Done last, because the meters made above would otherwise lie over the toggle.
    if (mpCreditDisplayToggle != nullptr)
        mpCreditDisplayToggle->requestMoveToTop();
}
