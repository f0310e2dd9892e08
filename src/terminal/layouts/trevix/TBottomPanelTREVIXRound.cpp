// The TREVIX player screen's round widgets and the end of its construction: START with its blink
// task, last game, mute and credit visibility, the time bar cut from the skins, the status line,
// the meter block with the credits toggle laid over it, show wins, the small status texts, the bar
// of the last numbers, the statistics window and its invisible button over the hot and cold
// numbers, the stacking order, the message box, the lock overlay, the starting chip and the
// captions.
#include "layouts/trevix/TBottomPanelTREVIX.h"
#include "layouts/common/SkinCut.h"

#include "db/TDBApplication.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/TImage.h"
#include "layouts/trevix/TStatisticsFrame_TREVIX.h"
#include "layouts/trevix/TrevixCaptions.h"
#include "layouts/trevix/TrevixRules.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/widgets/TStyleNumberBar2.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

#include <cstdlib>

namespace {

// Creates the widgets for the round's controls, meters, status texts and number history, then
// closes the panel's construction. The Make methods place widgets at fixed coordinates; unique_ptr
// members hold what this class owns, while plain pointers such as mpStartButton and mpMessageBox
// give other code a second way to the same objects. Labels that go on the panel's parent are also
// collected in one list, so that they can be hidden and restored together. FinishConstruction has
// to run after the widgets exist, because it settles their stacking by raising them one after
// another. Settings are read through one helper that falls back to a built-in default.
constexpr int kRoundMask = 15 | (4 << 4);   // read cache, global, group, station; write group
const gcn::Color kRoundWhite(255, 255, 255, 255);
const gcn::Color kMeterGrey(0xD2, 0xD2, 0xD2, 255);
const gcn::Color kRoundTextGrey(0xDC, 0xDC, 0xDC, 255);
const gcn::Color kNumberGrey(0xAC, 0xAC, 0xAC, 255);

// Asks the application for the setting, passing the default and its descriptions along. The
// default text is parsed in two places: as the fallback for AsInt, and as the result when there is
// no application or no parameter. A default of "1" therefore gives 1 in both cases, and a default
// that is not a number would give 0.
int64_t RoundParam(const char* key, const char* def, const char* caption, const char* description)
{
    wsfwk_sdl2::TAppParam* p =
        gApplication != nullptr ? gApplication->GetOrSet(key, def, caption, description, kRoundMask, true) : nullptr;
    return p != nullptr ? p->AsInt(std::atol(def)) : std::atol(def);
}

// Sets both press offsets to zero so that a press does not move the caption. The pointer is used
// without a check, so call it only with a button that has just been made.
void ShiftlessCaption(TStyleButton2* button)
{
    button->mPressShiftX = 0;
    button->mPressShiftY = 0;
}

} // namespace

// Makes the label through AddLabel and also enters it in mOnParent, the list ParkParentLabels
// walks. A label put on the parent with a plain AddLabel would stay visible over an open window.
// The list holds bare pointers, so its labels must live as long as it is used.
TStyleLabel* TBottomPanelTREVIX::ParentLabel(gcn::Container* parent, const std::string& text, int x, int y, int w,
                                             int h, const gcn::Color& colour, gcn::Font* font)
{
    TStyleLabel* label = AddLabel(parent, text, x, y, w, h, colour, font);
    mOnParent.push_back(label);
    return label;
}

// Hides the listed labels with park true and restores them with park false. Saved states are
// matched to labels by position, so the order of mOnParent must not change in between. A
// visibility set by other code while the labels are parked is lost on return, because the saved
// state overwrites it.
void TBottomPanelTREVIX::ParkParentLabels(bool park)
{
    // The labels on the panel's parent lie over the panel and so over the windows in it: the live
    // "TERMINAL 1" and the meters' captions showed through a past round's picture, the statistics
    // and the jackpot history. They are put away while such a window is up and come back as they
    // were.
    if (park == mParentLabelsParked)
        return;
    // The flag and the test before it keep a second park from running. That run would save the
    // already hidden labels as invisible, and the restore would then leave them hidden.
    mParentLabelsParked = park;
    if (park) {
        mParkedVisible.clear();
        for (gcn::Widget* label : mOnParent) {
            mParkedVisible.push_back(label->isVisible());
            label->setVisible(false);
        }
        return;
    }
    // Both sizes are checked because a label may join the list while the others are parked. It has
    // no saved state and is left as it is.
    for (size_t i = 0; i < mOnParent.size() && i < mParkedVisible.size(); ++i)
        mOnParent[i]->setVisible(mParkedVisible[i]);
}

// Rows count 0 to 5 in the order of kRows in MakeMeters: credit, bet, win, max win, last bet, last
// win. Other rows give null, and so does a valid row before its caption is made.
TStyleLabel* TBottomPanelTREVIX::GetMeterCaption(int row) const
{
    return row >= 0 && row < 6 ? mMeterCaptions[static_cast<size_t>(row)] : nullptr;
}

// Uses the same row order as GetMeterCaption, so one row number gives a caption and its value.
// Rows 0 to 2 are counting meters and rows 3 to 5 are plain labels, all returned as the common
// label type.
TStyleLabel* TBottomPanelTREVIX::GetMeterValue(int row) const
{
    switch (row) {
    case 0: return plCreditMeter;
    case 1: return plBetMeter;
    case 2: return plWinMeter;
    case 3: return plMaxWin;
    case 4: return plLastBet;
    case 5: return plLastWin;
    default: return nullptr;
    }
}

// Only the first three rows have a counting meter. Row 4, for example, gives null here although
// GetMeterValue returns its label.
TStyleOdoValueLabel* TBottomPanelTREVIX::GetMeter(int row) const
{
    return row >= 0 && row < 3 ? mMeters[static_cast<size_t>(row)].get() : nullptr;
}

void TBottomPanelTREVIX::MakeStartButtons()
{
    // Shared recipe for this method's buttons; each one is also entered in mMade.
    auto button = [this](const char* id, const std::string& caption, int x, int y, int w, int h, Font font) {
        TStyleButton2* b = AddScreenButton(id, caption, x, y, w, h, "", GetFont(font), 0, 0, kRoundWhite, 1);
        mMade.push_back(b);
        return b;
    };
    btnStart = button("btnStart", MyUtils::ToUpper(Message(628, "START")), 1182, 322, 89, 34, Bold15);
    if (mpApp != nullptr) {
        auto task = std::make_unique<wsfwk_sdl2::TtthMemberLarge<TBottomPanelTREVIX>>(
            this, &TBottomPanelTREVIX::BtnStartBlink, 500, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER, nullptr,
            "TBottomPanelTREVIX::BtnStartBlink, 500");
        // AddTask receives a bare pointer while the unique_ptr still holds the task. Ownership is
        // given up only when a task comes back; on null the unique_ptr deletes it at the end of
        // the block.
        mpBlinkTask = mpApp->AddTask(task.get(), 0);
        if (mpBlinkTask != nullptr)
            task.release();   // the task manager's from here on
    }
    if (mpApp != nullptr)
        mpApp->AddTask(new wsfwk_sdl2::TtthMember<TBottomPanelTREVIX>(this, &TBottomPanelTREVIX::LogPlayerAmounts, 500,
                                                                       wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                                                                       "TBottomPanelTREVIX::LogPlayerAmounts, 500"),
                       0);
    // The highlighted look borrows the pressed picture, so no separate picture is needed.
    btnStart->SetImageHighlight(btnStart->GetImagePressed());
    btnStart->SetActive(false);
    btnStart->setVisible(true);
    // The button starts inactive, so the disabled caption colour is set to the normal one to keep
    // the text from looking dimmed.
    btnStart->SetCaptionDisabledColour(btnStart->GetCaptionColour());
    ShiftlessCaption(btnStart);
    mpStartButton = btnStart;

    btnLastGame = button("btnLastGame", MyUtils::ToUpper(Message(1741, "Last Game")), 11, 322, 89, 34, Bold12);
    btnLastGame->SetActive(false);
    btnLastGame->setVisible(true);
    btnLastGame->SetCaptionDisabledColour(btnLastGame->GetCaptionColour());
    ShiftlessCaption(btnLastGame);
    mpLastGameButton = btnLastGame;

    btnMute = button("btnMute", "", 11, 221, 89, 34, Bold14);
    btnMute->SetViewTag(1);   // the base reads it as sound on
    btnMute->SetActive(true);
    btnMute->setVisible(true);
    btnMute->SetCaptionDisabledColour(btnMute->GetCaptionColour());
    ShiftlessCaption(btnMute);
    mpMuteButton = btnMute;

    btnCreditsVisibility = button("btnCreditsVisibility", "", 1182, 221, 89, 34, Bold12);
    btnCreditsVisibility->SetActive(true);
    btnCreditsVisibility->setVisible(true);
    btnCreditsVisibility->SetCaptionDisabledColour(btnCreditsVisibility->GetCaptionColour());
    ShiftlessCaption(btnCreditsVisibility);
    mpCreditsVisibilityButton = btnCreditsVisibility;

    // The betting time: the normal skin's cover over the hover skin, the visible part growing from
    // the right.
    mpTimeBar = std::make_unique<TStyleTimeBar>();
    mpTimeBar->setSize(1079, 34);
    mpTimeBar->SetPercent(0, false);
    // The cut has the same place and size as the bar itself, so its pictures line up with the skin
    // around them. The bar fills the gap between the two lower buttons: last game ends at 11 + 89
    // = 100, the bar runs from 102 to 102 + 1079 = 1181, and START begins at 1182.
    const SDL_Rect bar{102, 322, 1079, 34};
    // The two cut pictures belong to this panel. The bar is given bare pointers to them, so they
    // must not be released while the bar can still draw.
    mpTimeBarBack.reset(layoutskin::CutSkin(ISkinSource::View::Board, ISkinSource::Look::Hover, bar, 1));
    mpTimeBarCover.reset(layoutskin::CutSkin(ISkinSource::View::Board, ISkinSource::Look::Normal, bar, 1));
    mpTimeBar->SetBackgroundImage(mpTimeBarBack.get());
    mpTimeBar->SetCoverImage(mpTimeBarCover.get());
    mpTimeBar->SetFillFromRight();
    add(mpTimeBar.get(), 102, 322);

    // The line spans the space between the two upper side buttons: mute ends at 11 + 89 = 100, and
    // 100 + 1082 = 1182 is where the credit visibility button starts.
    plStatus = AddLabel(this, "", 100, 223, 1082, 26, kRoundWhite, GetFont(GameMessage));
    plStatus->setAlignment(gcn::Graphics::CENTER);
}

// Builds the six caption and value pairs from one table, then publishes them under their own
// names. The captions are added to this panel and the values to the credit panel inside it, so the
// two use different origins.
void TBottomPanelTREVIX::MakeMeters()
{
    mpCreditPanel = std::make_unique<TPanelBase>(this, 808, 10, 382, 172);
    mpCreditPanel->SetVisible(true);
    mpCreditsPanel = mpCreditPanel.get();
    // The table gives value positions in this panel's coordinates, and the credit panel's origin
    // is subtracted to place them inside it. With the origin at 808, 10, the credit value at 1020,
    // 34 goes to 212, 24.
    const int px = mpCreditPanel->getX(), py = mpCreditPanel->getY();

    struct Row {
        int captionX, captionY;
        int32_t message;
        const char* text;
        int valueX, valueY, valueW;
    };
    // The order is binding: the first three rows become counting meters, and GetMeterCaption,
    // GetMeterValue and the assignments after the loop address rows by index.
    static const Row kRows[6] = {
        {1013, 10, 1011, "Credit", 1020, 34, 170},   {1013, 71, 1013, "BET", 1020, 95, 170},
        {1012, 133, 1012, "WIN", 1020, 157, 170},    {808, 10, 1016, "MAX WIN", 815, 34, 177},
        {808, 71, 1014, "LAST BET", 815, 95, 177},   {808, 133, 1010, "LAST WIN", 815, 157, 177},
    };
    std::array<TStyleLabel*, 6> values{};
    for (size_t i = 0; i < 6; ++i) {
        const Row& row = kRows[i];
        TStyleLabel* caption = AddLabel(this, "", row.captionX, row.captionY, 177, 25, kMeterGrey, nullptr);
        caption->SetText(MyUtils::ToLower(Message(row.message, row.text)), 0);
        caption->setAlignment(gcn::Graphics::LEFT);
        caption->setVisible(true);
        mMeterCaptions[i] = caption;
        if (i < 3) {
            auto meter = std::make_unique<TStyleOdoValueLabel>("", row.valueX - px, row.valueY - py, row.valueW, 25,
                                                               kMeterGrey);
            mpCreditPanel->add(meter.get(), row.valueX - px, row.valueY - py);
            meter->setAlignment(gcn::Graphics::LEFT);
            // One step per tick towards the new value, no jumps.
            meter->SetAnimation(1, 0, false, false);
            // Money to the cent: with the counter's one decimal a credit of 100.04 read 100.00.
            meter->SetDecimals(2);
            // Ties the meter to the caption of its own row, which is why the caption is made
            // first.
            meter->mpLinkedLabel = caption;
            meter->setVisible(true);
            values[i] = meter.get();
            // The bare pointer is stored in values before this move, since the local meter is
            // empty afterwards.
            mMeters[i] = std::move(meter);
        } else {
            TStyleLabel* value = AddLabel(mpCreditPanel.get(), "", row.valueX - px, row.valueY - py, row.valueW, 25,
                                          kMeterGrey, nullptr);
            value->setAlignment(gcn::Graphics::LEFT);
            value->setVisible(true);
            values[i] = value;
        }
    }
    plCreditMeter = mMeters[0].get();
    plBetMeter = mMeters[1].get();
    plWinMeter = mMeters[2].get();
    plMaxWin = values[3];
    plLastBet = values[4];
    plLastWin = values[5];
    // Captions and plain values were made with a null font, so fonts are given here in one pass:
    // the larger set for the three counting rows and App14 for the rest.
    for (size_t i = 0; i < 6; ++i) {
        mMeterCaptions[i]->setFont(GetFont(i < 3 ? Bold20 : App14));
        values[i]->setFont(GetFont(i < 3 ? Balance : App14));
    }

    // The credits toggle covers the block: a touch on the meters switches credits and money.
    if (mpCreditDisplayToggle != nullptr) {
        // The touch area reaches from 817 to 1192 across and from 9 to 185 down.
        mpCreditDisplayToggle->setPosition(817, 9);
        mpCreditDisplayToggle->setSize(375, 176);
    }
    int64_t chips[kChips];
    for (int i = 0; i < kChips; ++i)
        chips[i] = ChipValue(i);
    // All chip values are gathered first and handed over as one array of kChips entries.
    SetChipButtonValues(chips);
    // The toggle existed before the credit panel and the captions, and widgets added later lie
    // above earlier ones. Without raising it, they could take the touches meant for it.
    if (mpCreditDisplayToggle != nullptr)
        mpCreditDisplayToggle->requestMoveToTop();

    // The translated text is split so that its second part can go to the button as a separate
    // line; mTwoLines below belongs to this.
    const auto wins = trevix::SplitCaption(MyUtils::ToUpper(Message(699, "Show Wins")));
    btnShowPossibleWins =
        AddScreenButton("btnShowPossibleWins", wins.first, 1192, 57, 79, 70, wins.second, GetFont(Bold15), 0, 0, kRoundWhite, 1);
    btnShowPossibleWins->mTwoLines = true;
    btnShowPossibleWins->setVisible(true);
    btnShowPossibleWins->SetActive(true);
    ShiftlessCaption(btnShowPossibleWins);
    mMade.push_back(btnShowPossibleWins);
}

// Texts made through ParentLabel sit on the parent and are hidden by ParkParentLabels. The game
// number and the malfunction note are added to this panel instead and are not in that list.
void TBottomPanelTREVIX::MakeStatusTexts(gcn::Container* parent)
{
    plMasterStatus = ParentLabel(parent, Message(767, "No master!"), 130, 749, 120, 20, kMeterGrey, nullptr);
    plMasterStatus->setAlignment(gcn::Graphics::CENTER);
    plMasterStatus->setVisible(false);
    plTerminal = ParentLabel(parent, MyUtils::ToUpper(Message(790, "Terminal")), 1195, 134, 74, 18, kRoundWhite,
                             GetFont(Bold12));
    plTerminal->setAlignment(gcn::Graphics::CENTER);
    // Stays 0 when the application is not a TDBApplication, and the label then shows "0".
    int station = 0;
    if (auto* db = dynamic_cast<TDBApplication*>(gApplication))
        station = db->GetOwnInstance().TYPE_NUMBER;
    plTerminalNumber =
        ParentLabel(parent, std::to_string(station), 1195, 135, 74, 43, kNumberGrey, GetFont(Bold15));
    plTerminalNumber->setAlignment(gcn::Graphics::CENTER);

    // Read once, while the screen is built. Any value other than 0 shows the game number.
    mShowGameId = RoundParam("SHOW_GAME_ID_ON_PLAYER_SCREEN", "1", "Show Game Id", "Show game id on the player screen?");
    plGameId = AddLabel(this, Message(768, "Game") + ": 0", 105, 236, 153, 13, kRoundTextGrey, GetFont(App11));
    plGameId->setAlignment(gcn::Graphics::LEFT);
    plGameId->setVisible(mShowGameId != 0);
    // 765 has one default text across the panel.
    plMalfunction = AddLabel(this, Message(765, "Malfunction voids all plays and pays"), 790, 188, 400, 13, kRoundTextGrey,
                             GetFont(App11));
    plMalfunction->setAlignment(gcn::Graphics::CENTER);

    // The three device texts share one line at y 757 and differ only in text, x and width.
    auto device = [&](const char* text, int x, int w) {
        TStyleLabel* label = ParentLabel(parent, text, x, 757, w, 12, kMeterGrey, GetFont(App11));
        label->setAlignment(gcn::Graphics::LEFT);
        return label;
    };
    plBillStatus = device("Bill: Not ready", 530, 120);
    plTicketStatus = device("Ticket: Not ready", 650, 150);
    plCoinStatus = device("Coins: Not ready", 770, 150);
}

void TBottomPanelTREVIX::MakeNumberBar()
{
    // The bar is owned here and also reachable through mpNumberBar, which is set once its pictures
    // are in place.
    mpNumberBarOwned = std::make_unique<TStyleNumberBar2>(28, 4, 4, 41, 50, 0, 0, false, kRoundWhite, this, 12, 263, 1260,
                                                          50, GetFont(App28));
    TStyleNumberBar2& bar = *mpNumberBarOwned;
    // Each look comes in three colours and two sizes, so full, empty and down together make 18
    // pictures. A new look needs all six of its files.
    bar.SetImageBlack(Picture("BlkNum_full.png"));
    bar.SetImageRed(Picture("RedNum_full.png"));
    bar.SetImageGreen(Picture("GrnNum_full.png"));
    bar.SetImageBlackLarge(Picture("BlkNumL_full.png"));
    bar.SetImageRedLarge(Picture("RedNumL_full.png"));
    bar.SetImageGreenLarge(Picture("GrnNumL_full.png"));
    // The numbers the player won nothing with, and the pressed look.
    bar.SetImageZeroBlack(Picture("BlkNum_empty.png"));
    bar.SetImageZeroRed(Picture("RedNum_empty.png"));
    bar.SetImageZeroGreen(Picture("GrnNum_empty.png"));
    bar.SetImageZeroBlackLarge(Picture("BlkNumL_empty.png"));
    bar.SetImageZeroRedLarge(Picture("RedNumL_empty.png"));
    bar.SetImageZeroGreenLarge(Picture("GrnNumL_empty.png"));
    bar.SetImagePressedBlack(Picture("BlkNum_down.png"));
    bar.SetImagePressedRed(Picture("RedNum_down.png"));
    bar.SetImagePressedGreen(Picture("GrnNum_down.png"));
    bar.SetImagePressedBlackLarge(Picture("BlkNumL_down.png"));
    bar.SetImagePressedRedLarge(Picture("RedNumL_down.png"));
    bar.SetImagePressedGreenLarge(Picture("GrnNumL_down.png"));
    bar.SetImageDefault(nullptr);
    bar.SetVertical(false);
    mpNumberBar = mpNumberBarOwned.get();

    // The window takes the panel's size at this moment, so the panel must already have its final
    // width and height.
    mpStatistics = std::make_unique<TStatisticsFrame_TREVIX>(this, MyUtils::GetResourcePath(), 0, 0, getWidth(),
                                                             getHeight(), 200);
    mpStatisticsFrame = mpStatistics.get();
    btnStatistics = AddScreenButton("btnStatistics", "", 90, 0, 372, 69, "", GetFont(App14), 0, 0, kRoundWhite, 1);
    // With all four pictures removed the button draws none, yet it stays in place to receive
    // touches.
    btnStatistics->SetImageHighlight(nullptr);
    btnStatistics->SetImagePressed(nullptr);
    btnStatistics->SetImageNormal(nullptr);
    btnStatistics->SetImageDisabled(nullptr);
    btnStatistics->mClickSound = "menu_select.wav";
    mMade.push_back(btnStatistics);
}

// Closing step of construction. It expects the buttons, the video and the last-win pictures to
// have been made already, although most are checked for null before use.
void TBottomPanelTREVIX::FinishConstruction(gcn::Container* parent, int /*width*/, int /*height*/)
{
    RefreshWinNumberHistory(true, true);

    // What must stay on top. A video that did not load leaves the picture list over its place.
    if (mpVideo && mpVideo->IsLoadFailed()) {
        // The order matters: the video is raised first and the last-win pictures after it, so the
        // pictures end up above the video that failed.
        mpVideo->requestMoveToTop();
        if (mpLastWin)
            mpLastWin->requestMoveToTop();
    }
    if (mpLogo)
        mpLogo->requestMoveToTop();
    // Raised after the video and the logo, so that the wheel choice button, which lies over the
    // video area, is not covered by either.
    if (btnSetRNG != nullptr)
        btnSetRNG->requestMoveToTop();
    // Each raise goes above the one before, so these four buttons finish over everything raised
    // earlier, with START topmost.
    for (TStyleButton2* b : {btnMute, btnLastGame, btnCreditsVisibility, btnStart})
        if (b != nullptr)
            b->requestMoveToTop();
    setOpaque(false);
    mLockPending = false;

    mpMessageBoxOwned =
        std::make_unique<TMessageBox>(parent, 278, 815, 724, 98, 1, 5, nullptr, GetFont(MsgBox), 0, 5);
    // Without a panel image the message box keeps the background it was built with.
    if (gcn::TImage* background = GetMsgPanelImage())
        mpMessageBoxOwned->SetBackgroundImage(background);
    mpMessageBox = mpMessageBoxOwned.get();

    // The lateral key's width: held to what the key may take.
    bool clamped = false;
    // The stored text stays as it is; only the value held in mLateralBetMaxWidth is limited. The
    // original number is kept in a variable so that the warning can name both.
    const int64_t stored = RoundParam("LATERAL_BET_MAX_WIDTH", "4", "LateralBetMaxWidth",
                                      "What is the maximum width allowed when pressing the Lateral key. Max = 10!");
    mLateralBetMaxWidth = trevix::LateralWidth(stored, &clamped);
    if (clamped)
        Logf(LOG_WARN, 0, "LATERAL_BET_MAX_WIDTH %lld is outside 0..10: %lld is used", static_cast<long long>(stored),
             static_cast<long long>(mLateralBetMaxWidth));

    using Panel = TBottomPanelTREVIX;
    if (mpApp != nullptr) {
        // Both actions lead to the same handler, ClearShownAmounts, and are registered for
        // AHT_MAIN.
        mpApp->AddActionListener("OnPremioSelect_", new wsfwk_sdl2::TahMember<Panel>(this, &Panel::ClearShownAmounts),
                                 wsfwk_sdl2::AHT_MAIN);
        mpApp->AddActionListener("OnClearFichasToMoneyGamble",
                                 new wsfwk_sdl2::TahMember<Panel>(this, &Panel::ClearShownAmounts), wsfwk_sdl2::AHT_MAIN);
    }

    // Built without a parent and hidden at once, so it cannot show before its picture and position
    // are set. It is added to the panel's parent, not to this panel, and lies over the panel's own
    // widgets.
    mpLockOverlayOwned = std::make_unique<TStyleContainer>(nullptr, 0, 0, 400, 300, nullptr);
    mpLockOverlayOwned->setVisible(false);
    if (gcn::TImage* lock = Picture("ClientLock.png"))
        mpLockOverlayOwned->SetBackgroundImage(lock);
    // The overlay must not take the keyboard focus when it is shown.
    mpLockOverlayOwned->setFocusable(false);
    parent->add(mpLockOverlayOwned.get(), 419, 396);
    mpLockOverlay = mpLockOverlayOwned.get();

    // The starting chip, as a press of chip 2 would arrive.
    action(gcn::ActionEvent(nullptr, "btnChip2"));
    // Runs last, when the widgets of this file exist. Some of them, such as btnMute and
    // btnCreditsVisibility, were made with empty captions.
    SetCaptions();
}
