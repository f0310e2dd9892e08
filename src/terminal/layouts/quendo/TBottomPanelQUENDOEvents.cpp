// The QUENDO panel's round and client events: bets open and closed, the winning number and the
// wins, the credit poll around the settlement, lock and unlock, the denomination message, a stake
// change, the view switch, the screen saver, a wheel change and the insert-credit hint.
#include "layouts/quendo/TBottomPanelQUENDO.h"

#include "app/ParamMasks.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/TimeSource.h"
#include "game/bets/TBetStake.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/comp/TStyleTimeBar.h"
#include "layouts/quendo/QuendoRules.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/widgets/TStyleLights2.h"
#include "screen/widgets/TStyleNumberBar2.h"

#include <guichan/actionevent.hpp>

namespace {

// Client events carry small integers in the pointer itself, not behind it, so the value must not
// be dereferenced. Going through intptr_t keeps the sign: a -1 packed by the sender comes out as
// -1, which OnWinNumber then rejects.
int64_t QuendoValueOf(void* value) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(value)); }

} // namespace

// Schedules one of this panel's methods to run after the given milliseconds. The task holds a
// plain pointer to the panel, so the panel has to outlive it or take it away. Without an
// application nothing is scheduled and the method does not run at all.
void TBottomPanelQUENDO::AddOnceTask(void (TBottomPanelQUENDO::*method)(), uint32_t ms, const char* label)
{
    if (mpApp != nullptr)
        mpApp->AddTask(new wsfwk_sdl2::TtthMember<TBottomPanelQUENDO>(this, method, ms,
                                                                       wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, label),
                       0);
}

// Shared by the opening of bets, the win calculation and a wheel change, so that no jackpot
// animation runs on into the next stage. Sprites that were not created are skipped.
void TBottomPanelQUENDO::HideJackpotAnimations()
{
    for (TStyleSprite* sprite : {plJackpotBetAnimationGold, plJackpotGameAnimationGold, plJackpotBetAnimationSilver,
                                 plJackpotGameAnimationSilver})
        if (sprite != nullptr) {
            sprite->setVisible(false);
            sprite->Hide();
        }
}

// Starts a betting round: clears the lit number, notes the time, re-reads the announcement
// setting, enables Start and schedules the two delayed steps. The last round's amounts thus stay
// readable for the first three seconds.
void TBottomPanelQUENDO::OnBetsOpen()
{
    // Covers 0 to 37, the same range OnWinNumber accepts, so whichever number it lit is put out
    // here.
    if (mpMiniTrackLights)
        for (int n = 0; n <= 37; ++n)
            mpMiniTrackLights->SetLightState(n, 0);
    // A time other than 0 marks betting as open; OnBetsClosed and OnWinsCalculated both set it
    // back to 0.
    mBetsOpenTime = MyUtils::GetTicks();
    if (mpApp != nullptr) {
        // Read anew each round, so a changed setting takes effect at the next opening. A parameter
        // that is not found counts as off.
        wsfwk_sdl2::TAppParam* announce = mpApp->GetParam("AUDIO_ANNOUNCE_ON_TERMINAL", station::kReadAll);
        mAnnounceOnTerminal = announce != nullptr && announce->AsInt(0) != 0;
    }
    // A bar with fewer than five numbers, as after a start, is filled from the history; a fuller
    // one is left as it is.
    if (mpNumberBarOwned && mpNumberBarOwned->GetCount() < 5)
        RefreshWinNumberHistory(true, true);
    HideJackpotAnimations();
    if (btnStart != nullptr)
        btnStart->SetActive(mStartButtonDisabled == 0);
    AddOnceTask(&TBottomPanelQUENDO::ClearDisplayedValues, 3000, "TBottomPanelQUENDO::OnClearBetValueToDisplay, 3000");
    AddOnceTask(&TBottomPanelQUENDO::OnHideLastWinNumberInfo, 3000,
                "TBottomPanelQUENDO::OnHideLastWinNumberInfo, 3000");
}

void TBottomPanelQUENDO::ClearDisplayedValues() { OnClearBetValueToDisplay(); }

// The base clears its display first, then the kept win is dropped. The kept bet stays, unlike in
// OnBetsGivenBack, which clears both.
void TBottomPanelQUENDO::OnClearBetValueToDisplay()
{
    TBottomPanel::OnClearBetValueToDisplay();
    mLastWinCredit = 0;
}

void TBottomPanelQUENDO::OnBetsGivenBack()
{
    // The bet and win meters keep the last round's; a round whose bets went back had neither.
    TBottomPanel::OnBetsGivenBack();
    mLastBetCredit = 0;
    mLastWinCredit = 0;
}

// Runs three seconds after bets open, and what it does is send the game start; removing it as a
// mere display step would lose that.
void TBottomPanelQUENDO::OnHideLastWinNumberInfo() { SendGameStart(); }

void TBottomPanelQUENDO::OnBetsClosed()
{
    mBetsOpenTime = 0;
    if (btnStart != nullptr)
        btnStart->SetActive(false);
    // Bets close with the eraser in hand: the first value chip is taken for the next round.
    const TBetStake* stake = CurrentStake();
    // Slot 0 is the eraser only when its value is 0. With chip values 0, 1, 5 and slot 0 selected,
    // btnChip2 is pressed; with 1, 5, 10 slot 0 is an ordinary chip and the choice is kept.
    if (GetSelectedChip() == 0 && stake != nullptr && stake->chipValues[0] == 0)
        action(gcn::ActionEvent(nullptr, "btnChip2"));
    TBottomPanel::OnBetsClosed();
}

// Takes the number from the event and drops values outside 0 to 37 before they reach the history
// or the lights. The light set to state 2 stays on until the next OnBetsOpen, and the video zoom
// is posted even when there are no lights.
void TBottomPanelQUENDO::OnWinNumber(const std::string& name, void* value)
{
    const int64_t number = QuendoValueOf(value);
    if (number < 0 || number > 37)
        return;
    AddWinNumber(name, static_cast<int32_t>(number));
    if (mpMiniTrackLights)
        mpMiniTrackLights->SetLightState(static_cast<int>(number), 2);
    if (mpApp != nullptr)
        mpApp->PostAction("VideoZoomIn", nullptr, wsfwk_sdl2::AHT_ANY);
}

void TBottomPanelQUENDO::OnWinsCalculated(const std::string& /*name*/, void* /*value*/)
{
    HideJackpotAnimations();
    mBetsOpenTime = 0;
    // Kept until the display is cleared or the bets are given back; without a client the win
    // counts as 0.
    mLastWinCredit = mpGameClient != nullptr ? mpGameClient->GetWonCredit() : 0;
}

void TBottomPanelQUENDO::OnChipSelected(int index)
{
    const TBetStake* stake = CurrentStake();
    // The index is checked before it is used on chipValues; a chip outside the range, or a missing
    // stake, is simply not logged.
    if (stake != nullptr && index >= 0 && index < kChips)
        Logf(LOG_INFO, 0, "Player screen: chip %d selected (%lld)", index,
             static_cast<long long>(stake->chipValues[static_cast<size_t>(index)]));
}

// Pauses the credit poll around the settlement, but only when there is a bet to settle.
// OnCreditPollOn enables it without that condition, because the bet may already be back to 0 by
// then and the poll would otherwise stay off.
void TBottomPanelQUENDO::OnCreditPollOff()
{
    if (mpGameClient != nullptr && mpGameClient->GetBetCredit() != 0)
        mpGameClient->DisableCreditPoll();
    if (mOdometers[2] != nullptr)
        mOdometers[2]->AllowCountingFor(2500, 0);
}

void TBottomPanelQUENDO::OnCreditPollOn()
{
    if (mpGameClient != nullptr)
        mpGameClient->EnableCreditPoll();
    if (mOdometers[0] != nullptr)
        mOdometers[0]->AllowCountingFor(2500, 0);
}

// One list for both locking and unlocking, so that whatever the lock hides is shown again. Entries
// may be null, and both callers check for that.
std::vector<gcn::Widget*> TBottomPanelQUENDO::LockHiddenWidgets() const
{
    return {mOdometers[0], mOdometers[2], mOdometers[1], mMeterValues[4], mMeterValues[5], mMeterValues[3],
            mpTimeBar.get()};
}

// Each lock disables the panel, the board and the wheel video after the base has done its part;
// hiding the amounts depends on the kind of lock.
void TBottomPanelQUENDO::OnClientLock()
{
    TBottomPanel::OnClientLock();
    setEnabled(false);
    if (mpBoard)
        mpBoard->setEnabled(false);
    if (mpWheelVideo)
        mpWheelVideo->setEnabled(false);
    // Only the general lock hides the amounts.
    if (mpGameClient != nullptr && mpGameClient->GetLocks().IsLocked(1))
        for (gcn::Widget* widget : LockHiddenWidgets())
            if (widget != nullptr)
                widget->setVisible(false);
}

void TBottomPanelQUENDO::OnClientUnlock()
{
    TBottomPanel::OnClientUnlock();
    setEnabled(true);
    if (mpBoard)
        mpBoard->setEnabled(true);
    // A video that failed to load stays disabled after the unlock.
    if (mpWheelVideo && !mpWheelVideo->IsLoadFailed())
        mpWheelVideo->setEnabled(true);
    // Shown after any unlock, since nothing records whether the lock had hidden them. A widget of
    // this list that was hidden for another reason becomes visible here too.
    for (gcn::Widget* widget : LockHiddenWidgets())
        if (widget != nullptr)
            widget->setVisible(true);
}

// Rewrites both limit labels from the current stake. It has to run whenever the stake or the worth
// of a credit changes, as the texts hold money, not credits. Without a stake the old texts remain.
void TBottomPanelQUENDO::WriteLimitTexts()
{
    const TBetStake* stake = CurrentStake();
    if (stake == nullptr)
        return;
    if (plMinBet != nullptr)
        plMinBet->SetText(MinBetText(stake), 0);
    if (plMaxBet != nullptr)
        plMaxBet->SetText(quendo::LimitText(Message(1527, "Max Bet"), MoneyOfStake(stake->GetLimit(1)), GetCurrency()),
                          0);
}

// Without a stake the text shows the money for 0 credits and leaves out the part about higher
// minimums.
std::string TBottomPanelQUENDO::MinBetText(const TBetStake* stake) const
{
    return quendo::LimitText(Message(1526, "Min Bet"), MoneyOfStake(stake != nullptr ? stake->GetMinimal(1) : 0),
                             GetCurrency()) +
           (stake != nullptr ? HigherMinimumsText(*stake) : std::string());
}

void TBottomPanelQUENDO::OnMessage(const std::string& name, void* value)
{
    // The coefficient event is handled entirely here and does not reach the base; every other
    // message is passed on unchanged.
    if (name != "OnSetVirtualCreditCoefficient") {
        TBottomPanel::OnMessage(name, value);
        return;
    }
    // The worth of one credit feeds both the message and the label. If it reads 0.05 and the
    // currency is EUR, the box shows "1 Credit = 0.05 EUR" for two seconds.
    const std::string money = MoneyOfStake(1);
    if (mpMessageBox != nullptr)
        mpMessageBox->ShowMessage("", "1 " + Message(709, "Credit") + " = " + money + " " + GetCurrency(), "", 2000);
    if (plDenomi != nullptr)
        plDenomi->SetText(quendo::DenominationText(money, GetCurrency()), 0);
    WriteLimitTexts();
}

void TBottomPanelQUENDO::OnBetsStakeChange(const std::string& /*name*/, void* value)
{
    const auto* stake = static_cast<const TBetStake*>(value);
    const TBetStake* current = CurrentStake();
    // The client's chip value comes from the current stake, while the buttons below follow the
    // stake sent with the event. The selected index is used unchecked, so GetSelectedChip must
    // stay within chipValues.
    if (TRaravizeClient* client = RaravizeClient(); client != nullptr && current != nullptr)
        client->SetChipValue(static_cast<int64_t>(current->chipValues[static_cast<size_t>(GetSelectedChip())]));
    WriteLimitTexts();
    // An event without a stake falls back to the current one; if that is missing too, the buttons
    // keep their values.
    if (stake == nullptr)
        stake = current;
    if (stake == nullptr)
        return;
    int64_t values[kChips] = {};
    for (int i = 0; i < kChips; ++i)
        values[i] = static_cast<int64_t>(stake->chipValues[static_cast<size_t>(i)]);
    SetChipButtonValues(values);
}

// While the view is changing, both the four buttons and their twins are visible.
// OnTableTrackFinish then hides the set that the new view does not use.
void TBottomPanelQUENDO::OnTableTrackToggle(const std::string& /*name*/, void* /*value*/)
{
    for (TStyleButton2* b : {btnRepeat, btnUndo, btnDoubleUp, btnTrack})
        if (b != nullptr)
            b->setVisible(true);
    for (TStyleButton2* b : mTrackTwins)
        if (b != nullptr)
            b->setVisible(true);
}

void TBottomPanelQUENDO::OnTableTrackFinish(const std::string& /*name*/, void* value)
{
    // View 1 hides the twins and view 2 hides the four main buttons; any other value leaves both
    // sets showing.
    const int64_t view = QuendoValueOf(value);
    if (view == 1) {
        for (TStyleButton2* b : mTrackTwins)
            if (b != nullptr)
                b->setVisible(false);
    } else if (view == 2) {
        for (TStyleButton2* b : {btnRepeat, btnUndo, btnDoubleUp, btnTrack})
            if (b != nullptr)
                b->setVisible(false);
    }
}

// Goes back to the state construction left: lateral width 0 and a value chip in hand. It also asks
// for track mode 2, with the number packed into the pointer the way QuendoValueOf reads it.
void TBottomPanelQUENDO::OnScreenSaverShow()
{
    TRaravizeClient* client = RaravizeClient();
    if (client != nullptr)
        client->SetLateralWidth(0);
    if (mpApp != nullptr)
        mpApp->PostAction("ToggleTrackMode", reinterpret_cast<void*>(static_cast<intptr_t>(2)), wsfwk_sdl2::AHT_ANY);
    SelectChip(1);
    if (pBtnChip[1] != nullptr)
        pBtnChip[1]->SetSelected(true);
}

void TBottomPanelQUENDO::OnRNGChange() { HideJackpotAnimations(); }

void TBottomPanelQUENDO::ShowInsertCredit()
{
    TRaravizeClient* client = RaravizeClient();
    if (mpMessageBox == nullptr || mpGameClient == nullptr || client == nullptr)
        return;
    TBalanceManager* balance = mpGameClient->GetBalanceManager();
    // A missing balance manager counts as no credit, so the hint can still appear.
    const int64_t available = balance != nullptr ? balance->GetAvailableCredits().Sum() : 0;
    // All three conditions must hold. A player with 0 credits left but 20 on the table gets no
    // hint, and neither does anyone while the client takes no bets.
    if (available < 1 && mpGameClient->GetBetCredit() == 0 && client->CanPlaceBets())
        mpMessageBox->ShowMessage("", Message(201, "--- INSERT CREDIT ---"), "", 3500);
}
