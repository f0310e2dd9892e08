// The MARLET panel's button and key vocabulary, the insert-credit hint and the round events (the
// running light, the start button's caption, the lock fades).
#include "layouts/marlet/TBottomPanelMARLET.h"

#include "app/TSystemGUI.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/CreditArray.h"
#include "game/credit/TBalanceManager.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/master/MasterLink.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "lang/TLangMessages.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleLights.h"
#include "screen/widgets/TStyleNumberBar.h"

#include <guichan/actionevent.hpp>

// ---- state the handlers read ------------------------------------------------------------------------------

int64_t TBottomPanelMARLET::ChipValue(int index) const
{
    // With no stake or an index outside 0 to kChips - 1 the result is 0, so the frame loop and
    // Dispatch can ask for a slot without testing the range. Dispatch tests CurrentStake() itself
    // first, because a 0 returned here would otherwise go to the client as a chip value.
    TBetStake* stake = CurrentStake();
    if (stake == nullptr || index < 0 || index >= kChips)
        return 0;
    return static_cast<int64_t>(stake->chipValues[static_cast<size_t>(index)]);
}

bool TBottomPanelMARLET::CanPlayerPayout() const
{
    // The payout panel pays the player's whole credit, which counts the bets on the table: never
    // while bets lie there.
    if (AvailableCredits() <= 0 || BetCredit() != 0 || !mpPayout)
        return false;
    // The operator's switch refuses even when credit, bets and lock would allow the payout. It is
    // tested before the balance manager is looked up.
    if (mPayoutSwitchedOff)
        return false;
    // Without a game client, or with another kind of balance manager, ledger is null and only a
    // lock level of 0 lets the player cash out.
    auto* ledger = mpGameClient != nullptr ? dynamic_cast<TStandaloneBalanceManager*>(mpGameClient->GetBalanceManager())
                                           : nullptr;
    if (ledger == nullptr)
        return LockLevel() == 0;
    // A standalone ledger may permit cash-out at a lock level above 0, but its own payout switch
    // must also be on.
    return ledger->LocksAllowCashOut(LockLevel()) && ledger->IsPayoutEnabled();
}

// ---- the guards and the vocabulary -----------------------------------------------------------------------

void TBottomPanelMARLET::action(const gcn::ActionEvent& event)
{
    // This guard stays first: a press it takes neither raises the insert-credit hint nor reaches
    // Dispatch.
    if (PressTakenByLockOrPopUp(event, mpPayout.get(), mpCreditSelect.get()))
        return;
    // The hint does not consume the press. With no credit the player sees the message and the
    // button's own action still runs.
    ShowInsertCredit();
    // The credit-display toggle belongs to the base class. Dispatch has no branch for it.
    if (event.getId() == "btnCreditDisplayToggle") {
        TBottomPanel::action(event);
        return;
    }
    Dispatch(event.getId());
}

void TBottomPanelMARLET::ShowInsertCredit()
{
    // Bets on the table count as money here, so a player who has staked everything is not asked to
    // insert credit.
    if (AvailableCredits() > 0 || BetCredit() > 0)
        return;
    TRaravizeClient* client = RaravizeClient();
    if (client == nullptr || !client->CanPlaceBets())
        return;
    const std::string text = Message(201, "--- INSERT CREDIT ---");
    if (mpGui != nullptr)
        mpGui->ShowPopupMessage("", text, "", 3500, -1, 206, -1);
    if (mpMessageBox != nullptr)
        mpMessageBox->ShowMessage("", text, "", 3500);
}

// Runs the action for one button id. Each matching branch returns, so their order matters only for
// ids that could match twice, and an unknown id falls through with no effect. Branches that need
// the client sit under a null test; without a client their ids also reach the end and do nothing,
// while language, lock, start, help and pay still work.
void TBottomPanelMARLET::Dispatch(const std::string& id)
{
    TRaravizeClient* client = RaravizeClient();
    if (id == "btnChip") {
        // The bare id steps to the next chip and wraps: with six chips, index 5 gives (5 + 1) % 6
        // = 0. The index moves even without a client; only sending the value needs one.
        mSelectedChip = (mSelectedChip + 1) % kChips;
        if (client != nullptr && CurrentStake() != nullptr)
            client->SetChipValue(ChipValue(mSelectedChip));
        return;
    }
    // The length and digit tests keep the index within 0 to 5: "btnChip3" gives '3' - '1' = 2.
    if (id.size() == 8 && id.compare(0, 7, "btnChip") == 0 && id[7] >= '1' && id[7] <= '6') {
        mSelectedChip = id[7] - '1';
        if (client == nullptr || CurrentStake() == nullptr)
            return;
        // The comparison below is by value, not by index. If two chips carry the same value,
        // pressing the second while the first is in play also counts as a repeated press and
        // places a bet. Without the bets module, or when CheckSpot does not return 0, the press
        // only sets the chip value.
        const int64_t value = ChipValue(mSelectedChip);
        auto* bets = dynamic_cast<TBets*>(GetModule(&Shared::bets));
        // A second press on the chosen chip bets it at the cursor.
        if (client->GetChipValue() == value && bets != nullptr &&
            bets->CheckSpot(client->GetCursorX(), client->GetCursorY()) == 0)
            client->PlaceBet(client->GetCursorX(), client->GetCursorY());
        else
            client->SetChipValue(value);
        return;
    }
    if (client != nullptr) {
        if (id == "btnZerroGame") {
            client->ZeroGame();
            return;
        }
        if (id == "btnBigSeries" || id == "btnBigSeries1") {
            client->BigSeries();
            return;
        }
        if (id == "btnOrphans" || id == "btnOrphans1") {
            client->Orphans();
            return;
        }
        if (id == "btnSeries58") {
            client->Series58();
            return;
        }
    }
    if (id == "btnLock") {
        // The frame logic sets this active state from credit and bets, so a lock press is refused
        // when the player has neither.
        if (mpBtnLock == nullptr || !mpBtnLock->IsActive())
            return;
        if (mLockSwitchedOff) {
            Logf(LOG_INFO, 0, "Player screen: lock refused (LOCK_BUTTON_DISABLED)");
            return;
        }
        ToggleLock();
        return;
    }
    if (id == "btnLang") {
        // The language must change first: the captions and messages fetched below are then read in
        // the new language.
        auto* lang = dynamic_cast<TLangMessages*>(mpLangMessages);
        if (lang != nullptr)
            lang->SwitchToNextLanguage();
        if (mpBtnLang != nullptr && lang != nullptr)
            mpBtnLang->SetCaption(lang->GetLanguageCaption(-1), 0);
        // Only caption rows 1 to 3 are rewritten. Row 0 depends on the credit display and is
        // refreshed by logic, as are the status, game number and credit value texts.
        if (mpMeters) {
            mpMeters->SetCellText(0, 1, Message(1013, "Bet"), 0);
            mpMeters->SetCellText(0, 2, Message(1014, "Last bet"), 0);
            mpMeters->SetCellText(0, 3, Message(1010, "Last win"), 0);
        }
        // The notice's byte length can cross kNoticeBytes in another language, so its place has to
        // be chosen again.
        PlaceMalfunctionNotice();
        if (mpBoardNumberLabel != nullptr)
            mpBoardNumberLabel->SetText(BoardNumberText(), 0);
        return;
    }
    if (client != nullptr) {
        if (id == "btnRepeat") {
            client->RepeatOrDoubleAll();
            return;
        }
        if (id == "btnClear") {
            client->ClearBets(true);
            return;
        }
        if (id == "btnMem") {
            // Result 1 means the bets were stored and 2 that they were recalled. Other results
            // show no message.
            const int result = client->BetsMemory();
            if (mpMessageBox != nullptr && result == 1)
                mpMessageBox->ShowMessage("", Message(210, "SAVED TO MEMORY"), "", 2500);
            else if (mpMessageBox != nullptr && result == 2)
                mpMessageBox->ShowMessage("", Message(211, "LOADED FROM MEMORY"), "", 2500);
            return;
        }
        // The client checks the cell itself: the maximum bet takes what the cursor cell allows.
        if (id == "btnMax") {
            client->MaxBet(false);
            return;
        }
        if (id == "btnNeighb") {
            client->Neighbours(1, 2);
            return;
        }
        if (id == "btnNeighb1") {
            client->Neighbours(2, 2);
            return;
        }
    }
    if (id == "btnStart") {
        StartPressed();
        return;
    }
    if (id == "btnHelp") {
        if (mpApp != nullptr)
            mpApp->PostAction("ShowHelp", nullptr, wsfwk_sdl2::AHT_ANY);
        return;
    }
    if (id == "btnPay")
        PayPressed();
}

void TBottomPanelMARLET::StartPressed()
{
    // The active state is tested here as well as on the button, so a press between the closing of
    // bets and the next opening sends nothing.
    if (mpBtnStart == nullptr || !mpBtnStart->IsActive() || Credits() == 0)
        return;
    const int code = whclient_GameStart(CurrentLink());
    if (code != 0) {
        // Not queued: the player may press again.
        Logf(LOG_SILENT, 0, "GAME_START signal NOT sent to wheelhost (code %d).", code);
        return;
    }
    Logf(LOG_SILENT, 0, "GAME_START signal sent to wheelhost.");
    // Switched off only after a successful send, which stops a second press from sending another
    // start. OnBetsOpen switches it on again.
    mpBtnStart->SetActive(false);
}

void TBottomPanelMARLET::PayPressed()
{
    // With the value 2 the pay button steps through the denominations and never opens the payout
    // panel. Bets on the table block the step.
    if (mAllowDenominationSelectWhilePlaying == 2) {
        if (BetCredit() > 0) {
            Logf(LOG_INFO, 0, "Player screen: denomination not changed while bets lie on the table");
            return;
        }
        if (mpCreditSelect)
            mpCreditSelect->SelectNext();
        return;
    }
    // The rule is evaluated afresh at the press, since the button's drawn state dates from the
    // last frame. Passing it also proves mpPayout non-null, which the calls below rely on.
    if (!CanPlayerPayout()) {
        Logf(LOG_INFO, 0, "Player screen: cash-out refused (credit %lld, bet %lld, lock %d)",
             static_cast<long long>(AvailableCredits()), static_cast<long long>(BetCredit()), LockLevel());
        return;
    }
    Logf(LOG_INFO, 0, "Player screen: CASH OUT pressed");
    if (mpApp != nullptr)
        mpApp->PostAction("CashOutButtonPressed", nullptr, wsfwk_sdl2::AHT_ANY);
    mpPayout->SetAttendantMode(false);
    mpPayout->Show();
}

// ---- round events ---------------------------------------------------------------------------------------------

void TBottomPanelMARLET::OnBetsOpen()
{
    if (mpLights) {
        mpLights->mRunning = false;
        // -1 stands for no result and removes the previous round's number. OnWinNumber sets the
        // next one.
        mpLights->mTargetNumber = -1;
    }
    if (mpBtnStart != nullptr) {
        mpBtnStart->SetActive(true);
        // The last number stays on the button until bets open again, then gives way to an empty
        // caption.
        mpBtnStart->SetCaption("", 0);
    }
}

void TBottomPanelMARLET::OnBetsClosed()
{
    // The running flag stays set when the result arrives: OnWinNumber only adds the target, and
    // OnBetsOpen clears both.
    if (mpLights)
        mpLights->mRunning = true;
    if (mpBtnStart != nullptr)
        mpBtnStart->SetActive(false);
    TBottomPanel::OnBetsClosed();
}

void TBottomPanelMARLET::OnWinNumber(const std::string& /*name*/, void* value)
{
    // The number travels in the pointer's own bits. The pointer is never dereferenced.
    const auto number = static_cast<int64_t>(reinterpret_cast<intptr_t>(value));
    if (number < 0 || number > 37)
        return;
    if (mpBar)
        mpBar->PushNumber(static_cast<int>(number), 0);
    if (mpLights)
        mpLights->mTargetNumber = static_cast<int>(number);
    // 37 is the code for the double zero and reads "00"; a result of 0 reads "0".
    if (mpBtnStart != nullptr)
        mpBtnStart->SetCaption(number == 37 ? std::string("00") : MyUtils::IntToStrBase(number, 10), 0);
}

// Adds to the bar alone, unlike OnWinNumber: the lights' target and the start button's caption
// stay as they are.
void TBottomPanelMARLET::AddWinNumber(const std::string& /*name*/, int32_t number)
{
    if (number >= 0 && number <= 37 && mpBar)
        mpBar->PushNumber(number, 0);
}

void TBottomPanelMARLET::OnClientLock()
{
    TBottomPanel::OnClientLock();
    if (LockKeepsCashOut()) {
        // CASH OUT stays in reach; bets are refused by the lock itself.
        SetVisible(true);
        return;
    }
    // A lock that rules out cash-out fades the meter list and hides the whole panel. While it is
    // hidden, logic returns at once and nothing on it is refreshed.
    if (mpMeters)
        mpMeters->FadeOut();
    Hide();
}

void TBottomPanelMARLET::OnClientUnlock()
{
    TBottomPanel::OnClientUnlock();
    // Runs after either kind of lock, including the one that left the panel visible.
    SetVisible(true);
    if (mpMeters)
        mpMeters->FadeIn();
}
