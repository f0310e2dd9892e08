// The TREVIX player screen's per-frame step on the main thread: the round's status line and time
// bar, START's look, the wheel choice, the logo at each change to phase 22, the master and game
// labels, the device lines, the meters when they are due, the control buttons' states and the chip
// shown chosen. It reads memory, cached parameters and the master link's cached copy only; a text,
// state or visibility is handed to its widget only when it differs from the one shown.
#include "layouts/trevix/TBottomPanelTREVIX.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TextUtils.h"
#include "game/automaton/TGameSA.h"
#include "game/bets/TBetStake.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "layouts/trevix/TStatisticsFrame_TREVIX.h"
#include "layouts/trevix/TrevixFrameRules.h"
#include "screen/board/TBoardGraphics.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TJackpotHistoryPanel.h"
#include "screen/panels/TLastGamesPanel.h"
#include "screen/panels/TVideoControl2.h"
#include "screen/panels/TVideoPanel.h"

#include <array>
#include <cstdint>

namespace {

TRNGManager* TxWheels()
{
    return gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
}

TGameSA* TxAutomaton()
{
    return gApplication != nullptr ? dynamic_cast<TGameSA*>(gApplication->FindModule("GameSA1")) : nullptr;
}

} // namespace

void TBottomPanelTREVIX::SetTextIfChanged(TStyleLabel* label, const std::string& text)
{
    if (label != nullptr && label->getCaption() != text)
        label->SetText(text, 0);
}

void TBottomPanelTREVIX::SetActiveIfChanged(TStyleButton2* button, bool active)
{
    if (button != nullptr && button->IsActive() != active)
        button->SetActive(active);
}

void TBottomPanelTREVIX::SetVisibleIfChanged(gcn::Widget* widget, bool visible)
{
    if (widget != nullptr && widget->isVisible() != visible)
        widget->setVisible(visible);
}

int TBottomPanelTREVIX::LockLevelNow() const
{
    return mpGameClient != nullptr ? mpGameClient->GetLocks().GetLockLevel() : 0;
}

TMoneyAcceptor* TBottomPanelTREVIX::MoneyAcceptor() const
{
    return mpApp != nullptr ? dynamic_cast<TMoneyAcceptor*>(mpApp->FindModule(TMoneyAcceptor::ModuleName)) : nullptr;
}

int64_t TBottomPanelTREVIX::MeterAmount(int64_t credits) const
{
    if (mpGameClient == nullptr)
        return 0;
    return mShowInCredits ? mpGameClient->ToVirtualCredits(credits)
                          : trevix::MoneyCents(mpGameClient->CreditsToMoney(credits));
}

std::string TBottomPanelTREVIX::LabelAmount(int64_t credits) const
{
    if (mpGameClient == nullptr)
        return std::string();
    return mShowInCredits ? MyUtils::IntToStr(mpGameClient->ToVirtualCredits(credits)) : MoneyText(credits);
}

void TBottomPanelTREVIX::logic()
{
    // Hidden here or above: nothing of the round, not even the children's steps.
    if (!stylecomp::IsVisibleInAll(this))
        return;
    // The windows that cover the panel: the last games viewer, the statistics window and the
    // jackpot history.
    bool covered = false;
    for (gcn::Widget* window : {static_cast<gcn::Widget*>(GetLastGamesPanel()), static_cast<gcn::Widget*>(mpStatistics.get()),
                                static_cast<gcn::Widget*>(GetJackpotHistoryPanel())})
        covered = covered || (window != nullptr && stylecomp::IsVisibleInAll(window));
    ParkParentLabels(covered);
    // A panel whose construction stopped early shows nothing of the round.
    if (mpBoard && mpGameClient != nullptr) {
        MasterLinkClient* link = CurrentLink();
        const int phase = whclient_GetPhase(link);
        FrameStatus(phase);
        FrameWheelChoice(phase);
        if (trevix::LogoDue(phase, mLastPhaseCode))
            ShowLogo();
        mLastPhaseCode = phase;
        SetTextIfChanged(plMasterStatus, whclient_IsConnected(link) ? Message(766, "Master visible")
                                                                          : Message(767, "No master!"));
        if (TGameSA* automaton = TxAutomaton())
            SetTextIfChanged(plGameId, Message(768, "Game") + ": " + MyUtils::IntToStr(automaton->GetGameId()));
        FrameDevices();
        // While erasing, every change of the credit and bet meters shows at once.
        if (TBoardGraphics* board = mpBoard->GetBoard(); board != nullptr && board->IsEraseMode())
            InstantWindow(50, false);
        if (IsBlinkDue())
            FrameMeters();
        FrameButtons();
        FrameChips();
    }
    TBottomPanel::logic();
}

void TBottomPanelTREVIX::FrameStatus(int phase)
{
    // A phase without a text of its own (none yet, no master) asks no message: the text of message
    // 0, the paused game's, must not be stored empty by the status line.
    if (TGameSA* automaton = TxAutomaton())
        SetTextIfChanged(plStatus, phase > 0 ? automaton->GetStatusText(phase) : std::string());
    TRaravizeClient* client = RaravizeClient();
    const bool canBet = client != nullptr && client->CanPlaceBets();
    if (mpTimeBar != nullptr) {
        if (canBet) {
            mpTimeBar->SetPercent(whclient_GetTimeBarPercent(CurrentLink()), true);
        } else if (mpTimeBar->GetTargetPercent() != 0 || mpTimeBar->GetCurrentPercent() != 0.0) {
            mpTimeBar->SetPercent(0, false);
        }
    }
    if (btnStart != nullptr && client != nullptr) {
        const bool selected = !client->IsPlayboardLocked();
        if (btnStart->IsSelected() != selected)
            btnStart->SetSelected(selected);
    }
}

void TBottomPanelTREVIX::FrameWheelChoice(int phase)
{
    if (btnSetRNG == nullptr)
        return;
    trevix::WheelChoiceFacts facts;
    facts.lockLevel = LockLevelNow();
    facts.betCredit = BetCredit();
    facts.phase = phase;
    TRNGManager* wheels = TxWheels();
    facts.wheels = wheels != nullptr ? wheels->GetRNGCount() : 0;
    // A zoomed video covers the wheel choice.
    if (mpVideo && mpVideo->isVisible())
        if (TVideoControl2* control = mpVideo->GetVideoControl()) {
            const SDL_Rect now = control->GetRect();
            const SDL_Rect home = control->GetHomeRect();
            facts.videoShown = true;
            facts.videoZoomed =
                trevix::IsAwayFromHome({now.x, now.y, now.w, now.h}, {home.x, home.y, home.w, home.h});
        }
    SetVisibleIfChanged(btnSetRNG, trevix::WheelChoiceShown(facts));
}

void TBottomPanelTREVIX::FrameDevices()
{
    // Kept up to date for the service views, never shown on this screen.
    if (TMoneyAcceptor* acceptor = MoneyAcceptor()) {
        SetTextIfChanged(plBillStatus, "Bill: " + acceptor->GetStatusText());
        SetTextIfChanged(plTicketStatus, "Ticket: " + acceptor->GetPrinterStatusText());
        SetTextIfChanged(plCoinStatus, "Coin: " + acceptor->GetCoinStatusText());
    }
    for (TStyleLabel* line : {plBillStatus, plTicketStatus, plCoinStatus})
        SetVisibleIfChanged(line, false);
}

void TBottomPanelTREVIX::FrameMeters()
{
    const int64_t bet = BetCredit();
    // The bet meter keeps the last bet once the table is cleared.
    if (bet != 0)
        mLastBetCredit = bet;
    const int8_t divisor = mShowInCredits ? 1 : 100;
    if (plCreditMeter != nullptr)
        plCreditMeter->SetValue(MeterAmount(AvailableCredits()), divisor, true);
    if (plBetMeter != nullptr)
        plBetMeter->SetValue(MeterAmount(mLastBetCredit), divisor, true);
    if (plWinMeter != nullptr)
        plWinMeter->SetValue(MeterAmount(mLastWinCredit), divisor, true);
    if (TRaravizeClient* client = RaravizeClient()) {
        SetTextIfChanged(plLastBet, LabelAmount(client->GetLastGameBet()));
        SetTextIfChanged(plLastWin, LabelAmount(client->GetLastWin()));
        SetTextIfChanged(plMaxWin, LabelAmount(client->GetMaxPossibleWin()));
    }
}

void TBottomPanelTREVIX::FrameButtons()
{
    const int64_t bet = BetCredit();
    const int64_t available = AvailableCredits();
    const int lockLevel = LockLevelNow();
    SetActiveIfChanged(btnDenomi, CanChangeDenomination());
    SetActiveIfChanged(btnRepeatTrack, available != 0);
    SetActiveIfChanged(btnRepeat, available != 0);

    trevix::LockFacts lock;
    lock.availableCredit = available;
    lock.betCredit = bet;
    lock.buttonDisabled = mLockButtonDisabled;
    lock.lockLevel = lockLevel;
    SetActiveIfChanged(btnLock, trevix::LockActive(lock));
    SetVisibleIfChanged(btnLock, trevix::LockVisible(lock));

    SetActiveIfChanged(btnPay, CashOutAllowed());
    if (TRaravizeClient* client = RaravizeClient()) {
        const trevix::ViewButtons view = trevix::ViewButtonsActive(client->GetViewCompatibility());
        SetActiveIfChanged(btnTrackTrack, view.toTable);
        SetActiveIfChanged(btnTrack, view.toRacetrack);
    }
    SetActiveIfChanged(btnNeighb, true);
}

void TBottomPanelTREVIX::FrameChips()
{
    TRaravizeClient* client = RaravizeClient();
    if (client == nullptr || CurrentStake() == nullptr)
        return;
    std::array<int64_t, kChips> values{};
    for (int i = 0; i < kChips; ++i)
        values[static_cast<size_t>(i)] = pBtnChip[static_cast<size_t>(i)] != nullptr ? ChipValue(i) : INT64_MIN;
    const int chosen = trevix::ChosenChip(values, client->GetChipValue(), mChipIndex);
    if (chosen < 0)
        return;
    TStyleRadioButton* radio = pBtnChip[static_cast<size_t>(chosen)];
    if (!radio->isSelected())
        radio->setSelected(true);
}
