// The MARLET panel's per-frame logic (status, time bars, master state, game id, meter list, the value
// of one credit, the lock and pay buttons, the chip the client plays) and the win-number history
// read into the bar. The frame reads memory, cached parameters and the master link's getters only.
#include "layouts/marlet/TBottomPanelMARLET.h"

#include "db/TDBManager.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "game/automaton/TGameSA.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "screen/panel/TStatisticsFrame.h"
#include "screen/widgets/TStyleNumberBar.h"

#include <mutex>

// The link of the current wheel, or null when the application, the wheel module or the link is
// absent. It is looked up on each call, so a change of wheel takes effect at the next frame or
// start press.
MasterLinkClient* TBottomPanelMARLET::CurrentLink()
{
    auto* wheels = gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
    const MasterLinkPtr link = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
    return link.get();
}

TGameSA* TBottomPanelMARLET::Automaton()
{
    return gApplication != nullptr ? dynamic_cast<TGameSA*>(gApplication->FindModule("GameSA1")) : nullptr;
}

void TBottomPanelMARLET::SetTextIfChanged(TStyleLabel* label, const std::string& text)
{
    // The frame logic calls this for several labels every frame. Comparing first limits SetText to
    // real changes, and a null label is accepted.
    if (label != nullptr && label->getCaption() != text)
        label->SetText(text, 0);
}

std::string TBottomPanelMARLET::MeterText(int64_t credits) const
{
    // Without a game client the amount cannot be converted and is shown unconverted.
    if (mShowInCredits)
        return MyUtils::IntToStr(mpGameClient != nullptr ? mpGameClient->ToVirtualCredits(credits) : credits);
    return MoneyText(credits);
}

// Brings the widgets in line with the current state once per frame. Most values are compared
// before they are written, so a frame without changes sets little. Round events need not update
// what is polled here.
void TBottomPanelMARLET::logic()
{
    if (!isVisible())
        return;
    // The game message label serves as the sign that the panel was built with a parent. Without it
    // only the children get their turn.
    if (mpGameMessageLabel == nullptr) {
        logicChildren();
        return;
    }
    // Asked for every frame, so that a widget raised meanwhile does not stay above the lock
    // overlay.
    if (mpLockOverlay != nullptr && mpLockOverlay->isVisible())
        mpLockOverlay->requestMoveToTop();
    MasterLinkClient* link = CurrentLink();
    TGameSA* automaton = Automaton();
    if (automaton != nullptr) {
        const int16_t phase = whclient_GetPhase(link);
        // A phase of 0 or below clears the message line, so the text of an earlier phase does not
        // linger.
        SetTextIfChanged(mpGameMessageLabel, phase > 0 ? automaton->GetStatusText(phase) : std::string());
        mpGameMessageLabel->setVisible(!automaton->IsPreparingClient());
    }
    const int16_t percent = whclient_GetTimeBarPercent(link);
    // The comparison uses the bar's target, so SetPercent is called only when the master's
    // percentage differs from what the bar was last told.
    for (TStyleTimeBar* bar : {mpTimeBarLeft.get(), mpTimeBarRight.get()})
        if (bar != nullptr && bar->GetTargetPercent() != percent)
            bar->SetPercent(percent, false);
    SetTextIfChanged(mpNetworkErrorLabel, whclient_IsConnected(link) ? Message(766, "Master visible")
                                                                     : Message(767, "No master!"));
    if (automaton != nullptr)
        SetTextIfChanged(mpGameIdLabel, Message(768, "Game") + ": " + MyUtils::IntToStr(automaton->GetGameId()));

    // What the player sees of the money, logged when it changes.
    if (AvailableCredits() != mLoggedCredit || BetCredit() != mLoggedBet) {
        mLoggedCredit = AvailableCredits();
        mLoggedBet = BetCredit();
        Logf(LOG_INFO, 0, "Player screen: credit %s %s, bet %s %s", MoneyText(mLoggedCredit).c_str(),
             GetCurrency().c_str(), MoneyText(mLoggedBet).c_str(), GetCurrency().c_str());
    }
    if (mpMeters) {
        // The same compare-before-write as for the labels, applied to the cells of the meter list.
        auto cell = [this](int column, int row, const std::string& text, int textId) {
            if (mpMeters->GetCellText(column, row) != text)
                mpMeters->SetCellText(column, row, text, textId);
        };
        // Row 0 changes its caption with the display toggle: the credit word for credits, the
        // balance word with the currency for money. Polling it here also picks up a new language.
        if (mShowInCredits)
            cell(0, 0, Message(1011, "Credit"), 0);
        else
            cell(0, 0, Message(1015, "Balance") + " " + GetCurrency(), 0);
        cell(1, 0, MeterText(AvailableCredits()), 0);
        cell(1, 1, MeterText(BetCredit()), 0);
        if (TRaravizeClient* client = RaravizeClient()) {
            // In credits a negative amount is shown as 0, so -5 virtual credits read "0". In money
            // the amount is passed on with its sign.
            auto last = [this](int64_t credits) {
                if (!mShowInCredits)
                    return MoneyText(credits);
                const int64_t virtualCredits = mpGameClient->ToVirtualCredits(credits);
                return MyUtils::IntToStr(virtualCredits > 0 ? virtualCredits : 0);
            };
            cell(1, 2, last(client->GetLastGameBet()), 0);
            cell(1, 3, last(client->GetLastWin()), 0);
        }
    }
    if (mpGameClient != nullptr)
        SetTextIfChanged(mpCreditValue, "1 " + Message(709, "Credit") + " = " +
                                            MoneyText(mpGameClient->FromVirtualCredits(1)) + " " + GetCurrency());
    if (mpBtnLock != nullptr) {
        // Bets count too, so a player whose whole credit lies on the table can still lock the
        // terminal.
        const bool active = AvailableCredits() > 0 || BetCredit() > 0;
        if (mpBtnLock->IsActive() != active)
            mpBtnLock->SetActive(active);
    }
    if (mpBtnPay != nullptr) {
        // The same rule PayPressed applies, so the button's look and the answer to a press agree.
        const bool active = CanPlayerPayout();
        if (mpBtnPay->IsActive() != active)
            mpBtnPay->SetActive(active);
    }
    // The highlighted chip follows the value held by the client, not mSelectedChip, so a value set
    // elsewhere also shows.
    if (TRaravizeClient* client = RaravizeClient(); client != nullptr && CurrentStake() != nullptr) {
        // Several chips of one value: the last of them is shown selected.
        int shown = -1;
        // With chip values 1, 5, 5 and a client value of 5, shown ends at 2. With no match it
        // stays -1 and the selection is left alone.
        for (int i = 0; i < kChips; ++i)
            if (ChipValue(i) == client->GetChipValue() && mpChips[static_cast<size_t>(i)] != nullptr)
                shown = i;
        if (shown >= 0 && !mpChips[static_cast<size_t>(shown)]->isSelected())
            mpChips[static_cast<size_t>(shown)]->setSelected(true);
    }
    // The children run last and so work with the values set above in the same frame.
    logicChildren();
}

void TBottomPanelMARLET::RefreshWinNumberHistory(bool /*reload*/, bool /*reloadHotCold*/)
{
    auto* db = mpApp != nullptr ? dynamic_cast<TDBManager*>(mpApp->FindModule("DBManager1")) : nullptr;
    TRaravizeClient* client = RaravizeClient();
    auto* wheels = mpApp != nullptr ? dynamic_cast<TRNGManager*>(mpApp->FindModule("RNGManager1")) : nullptr;
    const RNGDataPtr wheel = wheels != nullptr ? wheels->GetCurrentInstance() : nullptr;
    // All four are tested before anything is touched, so a missing one leaves the bar's present
    // numbers in place.
    if (db == nullptr || client == nullptr || !wheel || !mpBar)
        return;
    // The wheel reaches the procedure as a bound value; the wait is the database layer's bound.
    ReloadWinNumberHistory(*db, *client, wheel->GetId(), kBarCount);
    // The numbers are copied under the history's mutex and pushed after it is released, so the
    // lock is not held while the bar is rebuilt.
    std::vector<int32_t> numbers;
    {
        TRaravizeClient::WinNumberHistory& history = client->GetWinNumberHistory();
        std::lock_guard<std::mutex> lock(history.mutex);
        numbers.assign(history.numbers.begin(), history.numbers.end());
    }
    // In place of what the bar held: a refresh never shows a result twice.
    mpBar->Clear();
    // Pushed in the history's stored order. OnWinNumber and AddWinNumber later add to the same bar
    // with the same call.
    for (int32_t number : numbers)
        mpBar->PushNumber(number, 0);
}
