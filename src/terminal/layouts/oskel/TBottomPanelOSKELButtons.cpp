// The OSKEL panel's button and key vocabulary: the guards, the insert-credit hint and every id the
// key deck and the few on-screen buttons send.
#include "layouts/oskel/TBottomPanelOSKEL.h"

#include "app/TSystemGUI.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "game/bets/BetTypes.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/CreditArray.h"
#include "game/credit/TBalanceManager.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/master/MasterLink.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleLabel.h"
#include "lang/TLangMessages.h"
#include "layouts/oskel/OskelRules.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"

#include <guichan/actionevent.hpp>

#include <cstdio>

// ---- state the handlers read ----------------------------------------------------------------------------

int64_t TBottomPanelOSKEL::ChipValue(int index) const
{
    // A missing stake or an index outside 0 to kChips - 1 reads as 0, so callers need no range
    // check of their own. OnBetsClosed relies on that 0 to notice a selected chip without a value.
    TBetStake* stake = CurrentStake();
    if (stake == nullptr || index < 0 || index >= kChips)
        return 0;
    return static_cast<int64_t>(stake->chipValues[static_cast<size_t>(index)]);
}

// Decides whether the maximum and neighbour bets may run. The bet table is asked for the type
// under the client's cursor, and with the client or the table missing the answer is false, so
// those bets are refused.
bool TBottomPanelOSKEL::CursorOnStraightUp() const
{
    TRaravizeClient* client = RaravizeClient();
    auto* bets = dynamic_cast<TBets*>(GetModule(&Shared::bets));
    return client != nullptr && bets != nullptr &&
           bets->GetBetType(client->GetCursorX(), client->GetCursorY()) == BT_STRAIGHT_UP;
}

// ---- the guards -------------------------------------------------------------------------------------------

void TBottomPanelOSKEL::action(const gcn::ActionEvent& event)
{
    // The order of the guards matters: a press taken by the lock or by an open pop-up must end
    // here, before the hint and before anything in Dispatch can act on it.
    if (PressTakenByLockOrPopUp(event, mpPayout.get(), mpCreditSelect.get()))
        return;
    // Presses are dropped while the jackpot film is visible, the same condition on which
    // IsAfterGameDone answers false.
    if (mpJackpotFilm && mpJackpotFilm->isVisible())
        return;
    // The hint does not consume the press: the id still goes on to the base class or to Dispatch,
    // so keys such as language and help work without credit.
    ShowInsertCredit();
    // Dispatch has no branch for this id; without this hand-over to the base class the press would
    // be ignored.
    if (event.getId() == "btnCreditDisplayToggle") {
        TBottomPanel::action(event);
        return;
    }
    Dispatch(event.getId());
}

void TBottomPanelOSKEL::ShowInsertCredit()
{
    // Money on the table counts as well: with credit 0 and a bet of 50 the player has simply bet
    // everything and sees no hint.
    if (AvailableCredits() > 0 || BetCredit() > 0)
        return;
    TRaravizeClient* client = RaravizeClient();
    // Outside the betting time the hint is held back, since a bet could not be placed anyway.
    if (client == nullptr || !client->CanPlaceBets())
        return;
    const std::string text = Message(201, "--- INSERT CREDIT ---");
    if (mpGui != nullptr)
        mpGui->ShowPopupMessage("", text, "", 3500, -1, 206, -1);
    if (mpMessageBox != nullptr)
        mpMessageBox->ShowMessage("", text, "", 3500);
}

// ---- the vocabulary ------------------------------------------------------------------------------------------

void TBottomPanelOSKEL::TakeChip(int index)
{
    // The index is stored even when there is no stake or client yet, because logic() reads it on
    // each full pass to show the chip value. The label is also written here so that the choice
    // shows without waiting for that pass.
    mSelectedChip = index;
    const int64_t value = ChipValue(index);
    if (mpChipValueLabel != nullptr)
        mpChipValueLabel->SetText(MyUtils::IntToStr(value), 0);
    // Without a stake the value above is only the 0 that ChipValue falls back to, and it must not
    // reach the client as a chip value.
    if (TRaravizeClient* client = RaravizeClient(); client != nullptr && CurrentStake() != nullptr)
        client->SetChipValue(value);
}

// Compares the id with one group after another and returns at the first match. Groups that need
// the client are skipped when it is missing, so their ids then run through to the end and do
// nothing, as does an unknown id.
void TBottomPanelOSKEL::Dispatch(const std::string& id)
{
    TRaravizeClient* client = RaravizeClient();
    // The number travels inside the pointer itself, so nothing is allocated and a receiver must
    // neither follow nor free it.
    auto post = [this](const char* name, intptr_t value) {
        if (mpApp != nullptr)
            mpApp->PostAction(name, reinterpret_cast<void*>(value), wsfwk_sdl2::AHT_ANY);
    };

    // The id without a digit steps to another chip. The rule gets a copy of all chip values along
    // with the current index, so it can choose without access to the panel.
    if (id == "btnChip") {
        int64_t values[kChips] = {};
        for (int i = 0; i < kChips; ++i)
            values[i] = ChipValue(i);
        TakeChip(oskel::NextChipIndex(values, mSelectedChip));
        return;
    }
    // A digit picks the chip directly: "btnChip1" gives index 0 and "btnChip6" gives index 5. The
    // length test comes first, so that id[7] exists and a longer id such as "btnChip12" does not
    // match.
    if (id.size() == 8 && id.compare(0, 7, "btnChip") == 0 && id[7] >= '1' && id[7] <= '6') {
        TakeChip(id[7] - '1');
        return;
    }
    // The width is looked up rather than parsed from the id. Widths 3 and 5 have no entry, so
    // "btnWideBet3" matches nothing and is ignored.
    static const std::pair<const char*, int> kWide[] = {
        {"btnWideBet0", 0}, {"btnWideBet1", 1}, {"btnWideBet2", 2}, {"btnWideBet4", 4}, {"btnWideBet6", 6}};
    for (const auto& [name, width] : kWide)
        if (id == name) {
            // This layout has no wide-bet radio buttons to follow the choice.
            if (client != nullptr)
                client->SetLateralWidth(width);
            return;
        }
    if (client != nullptr) {
        if (id == "btnZerroGame") {
            client->ZeroGame();
            return;
        }
        // Both ids place the same bet; only the printed line tells which key was used.
        if (id == "btnBigSeries" || id == "btnBigSeries1") {
            client->BigSeries();
            std::printf("%s\n", id == "btnBigSeries" ? "OSKEL: BIG_SERIES" : "OSKEL: BIG_SERIES1");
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
        // Money on the table alone is enough to allow a lock; the press is ignored only when both
        // credit and bet are 0 or less.
        if (AvailableCredits() <= 0 && BetCredit() <= 0)
            return;
        if (mLockSwitchedOff) {
            Logf(LOG_INFO, 0, "Player screen: lock refused (LOCK_BUTTON_DISABLED)");
            return;
        }
        ToggleLock();
        return;
    }
    if (id == "btnLang") {
        if (auto* lang = dynamic_cast<TLangMessages*>(mpLangMessages))
            lang->SwitchToNextLanguage();
        // These two labels are not among those logic() rewrites, so they need their text fetched
        // again here after the language changes. The status and the game id follow on the next
        // pass by themselves.
        if (mpMalfunctionLabel != nullptr)
            mpMalfunctionLabel->SetText(Message(765, "Malfunction voids all plays and pays"), 0);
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
        if (id == "btnBet") {
            client->PlaceBet(client->GetCursorX(), client->GetCursorY());
            return;
        }
        if (id == "btnMem") {
            // The one key both saves and loads; the client's result tells which happened. 1 means
            // saved and 2 means loaded, while other results show no message.
            const int result = client->BetsMemory();
            if (mpMessageBox != nullptr && result == 1)
                mpMessageBox->ShowMessage("", Message(210, "SAVED TO MEMORY"), "", 2500);
            else if (mpMessageBox != nullptr && result == 2)
                mpMessageBox->ShowMessage("", Message(211, "LOADED FROM MEMORY"), "", 2500);
            return;
        }
        // The maximum and neighbour bets work around a single number only.
        if (id == "btnMax" || id == "btnNeighb1" || id == "btnNeighb") {
            // The press ends here when the cursor is elsewhere, instead of falling through to the
            // branches below.
            if (!CursorOnStraightUp())
                return;
            if (id == "btnMax")
                client->MaxBet(false);
            else if (id == "btnNeighb1")
                client->Neighbours(static_cast<int>(mLateralBetMaxWidth), 4);
            else
                client->Neighbours(2, 2);
            return;
        }
        if (id == "btnTrack") {
            // The board has no racetrack view to switch to: only the lateral width goes back.
            client->SetLateralWidth(0);
            return;
        }
    }
    if (id == "btnStart") {
        StartPressed();
        return;
    }
    if (id == "btnHelp") {
        post("ShowHelp", 0);
        return;
    }
    if (id == "btnDenomi") {
        // Bets on the table block the change, the same condition under which logic() shows the
        // denomination button as inactive.
        if (BetCredit() > 0) {
            Logf(LOG_INFO, 0, "Player screen: denomination not changed while bets lie on the table");
            return;
        }
        if (mpCreditSelect)
            mpCreditSelect->SelectNext();
        return;
    }
    if (id == "btnPay")
        PayPressed();
}

// Asks the wheel host to start a game. Nothing is sent without a balance manager or without
// positive credit, and a signal that fails is logged but not repeated, so the player has to press
// again.
void TBottomPanelOSKEL::StartPressed()
{
    TBalanceManager* balance = mpGameClient != nullptr ? mpGameClient->GetBalanceManager() : nullptr;
    if (balance == nullptr || !balance->GetCredits().IsPositive(true))
        return;
    // 0 is the success code; other codes are only written to the log.
    const int code = whclient_GameStart(CurrentLink());
    if (code == 0)
        Logf(LOG_SILENT, 0, "GAME_START signal sent to wheelhost.");
    else
        Logf(LOG_SILENT, 0, "GAME_START signal NOT sent to wheelhost (code %d).", code);
}

void TBottomPanelOSKEL::PayPressed()
{
    // The payout panel pays the player's whole credit, which counts the bets on the table: never
    // while bets lie there, nor under a lock.
    if (AvailableCredits() <= 0 || LockLevel() != 0 || BetCredit() != 0) {
        // All three values go into the log so the reason can be read from it: credit 500, bet 100,
        // lock 0 was refused because of the bet.
        Logf(LOG_INFO, 0, "Player screen: cash-out refused (credit %lld, bet %lld, lock %d)",
             static_cast<long long>(AvailableCredits()), static_cast<long long>(BetCredit()), LockLevel());
        return;
    }
    // With the setting at 2 this key changes the denomination instead. It returns before the
    // payout checks, so no cash-out can start from the key in that mode.
    if (mAllowDenominationSelectWhilePlaying == 2) {
        if (mpCreditSelect)
            mpCreditSelect->SelectNext();
        return;
    }
    if (mPayoutSwitchedOff) {
        Logf(LOG_INFO, 0, "Player screen: cash-out refused (PAYOUT_BUTTON_DISABLED)");
        return;
    }
    // Only a standalone balance manager can veto the payout here. For another kind the cast gives
    // null and that question is skipped, while the payout panel itself is still required.
    auto* ledger = mpGameClient != nullptr ? dynamic_cast<TStandaloneBalanceManager*>(mpGameClient->GetBalanceManager())
                                           : nullptr;
    if (!mpPayout || (ledger != nullptr && !ledger->IsPayoutEnabled())) {
        Logf(LOG_INFO, 0, "Player screen: cash-out refused (no payout possible now)");
        return;
    }
    Logf(LOG_INFO, 0, "Player screen: CASH OUT pressed");
    if (mpApp != nullptr)
        mpApp->PostAction("CashOutButtonPressed", nullptr, wsfwk_sdl2::AHT_ANY);
    // The mode is set before the panel is shown, so a player's cash-out does not open in an
    // attendant mode left over from earlier use.
    mpPayout->SetAttendantMode(false);
    mpPayout->Show();
}
