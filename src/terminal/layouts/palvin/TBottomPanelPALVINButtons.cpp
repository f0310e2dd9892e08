// The PALVIN player screen's buttons: the guards every press passes, the insert-credit hint, the id
// table (chips, keyboard keys, wide and special bets, lock, language, repeat, clear, memory,
// maximum, neighbours, view switch, statistics, start, help, denomination, pay, credit toggle) and
// the start blink.
#include "layouts/palvin/TBottomPanelPALVIN.h"

#include "app/TSystemGUI.h"
#include "db/TDBApplication.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleRadioButton.h"
#include "lang/TLangMessages.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/panel/TStatisticsFrame.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"

#include <guichan/actionevent.hpp>

namespace {

// Looks the module up on each call and gives null when the application, the module or a link is
// absent, or the module is of another type. The start press and the start blink hand the result
// straight to the wheel host functions.
MasterLinkClient* PvCurrentLink()
{
    auto* wheels =
        gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
    const MasterLinkPtr link = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
    return link.get();
}

// Null without an application or a module of the right type; ChipPressed then treats a repeated
// press as a plain chip selection.
TBets* PvBets() { return gApplication != nullptr ? dynamic_cast<TBets*>(gApplication->FindModule("Bets1")) : nullptr; }

} // namespace

// ---- state the buttons read -----------------------------------------------------------------------------

bool TBottomPanelPALVIN::CanCashOut() const
{
    // FrameButtons lights the pay button by this answer and PayPressed asks it again at the press.
    // Every condition must hold: credit left, a lock level the balance manager accepts, no bet on
    // the table, a manager ready to pay, and a pay button mode other than 1. Without a game client
    // the answer is no.
    TBalanceManager* balance = mpGameClient != nullptr ? mpGameClient->GetBalanceManager() : nullptr;
    return balance != nullptr && AvailableCredits() > 0 && balance->LocksAllowCashOut(LockLevel()) && BetCredit() == 0 &&
           balance->CanPayOut() && mPayoutButtonMode != 1;
}

bool TBottomPanelPALVIN::CanChangeDenomination() const
{
    // Any non-zero setting allows the change, but only while no bet is on the table. The value 2
    // also turns the pay button into a denomination switch, see PayPressed.
    return mAllowDenominationSelectWhilePlaying != 0 && BetCredit() <= 0;
}

// The start button's active state doubles as the round's start permission: OnBetsOpen sets it,
// OnBetsClosed and a successful start take it away.
bool TBottomPanelPALVIN::CanStart() const { return mpBtnStart != nullptr && mpBtnStart->IsActive() && Credits() != 0; }

// The number travels inside the pointer itself, so nothing is allocated and a receiver must cast
// it back, never dereference it.
void TBottomPanelPALVIN::Post(const char* name, intptr_t value)
{
    if (mpApp != nullptr)
        mpApp->PostAction(name, reinterpret_cast<void*>(value), wsfwk_sdl2::AHT_ANY);
}

// ---- the handler ----------------------------------------------------------------------------------------

void TBottomPanelPALVIN::action(const gcn::ActionEvent& event)
{
    // A panel without its widgets (no parent, a refused board) takes no press.
    if (mpBtnStart == nullptr)
        return;
    // The lock and the two pop-ups come first, so a press they take neither raises the
    // insert-credit hint nor reaches the id table.
    if (PressTakenByLockOrPopUp(event, mpPayout.get(), mpCreditSelect.get()))
        return;
    const std::string& id = event.getId();
    // An open statistics window gets each press in place of the screen. Its own toggle id is let
    // through, so the button that opened the window also closes it below.
    if (mpStatistics && mpStatistics->isVisible() && id != "btnStatistics") {
        mpStatistics->action(event);
        return;
    }
    // A running jackpot film swallows the press.
    if (mpJackpotFilm && mpJackpotFilm->isVisible())
        return;
    // Only a hint: the press goes on to its branch whether or not the message came up.
    ShowInsertCredit();

    TRaravizeClient* client = RaravizeClient();
    TBetStake* stake = CurrentStake();
    if (id == "btnChip") {
        // The key without a number steps to the next chip and wraps from the last one to index 0.
        // The step is recorded even without a client or stake.
        mSelectedChip = (mSelectedChip + 1) % kChips;
        if (client != nullptr && stake != nullptr)
            client->SetChipValue(static_cast<int64_t>(stake->chipValues[static_cast<size_t>(mSelectedChip)]));
        return;
    }
    // Exactly eight characters with a last digit from 1 to 6; the digit is one above the index, so
    // "btnChip3" selects chip 2.
    if (id.size() == 8 && id.rfind("btnChip", 0) == 0 && id[7] >= '1' && id[7] <= '6') {
        ChipPressed(id[7] - '1');
        return;
    }
    // The second number is the lateral width, while the position in the table picks the radio
    // button. They part after the third entry: "btnWideBet4" is index 3 with width 4.
    // OnTableTrackToggle holds the same widths in the same order, so a change here must be made
    // there too.
    static const std::pair<const char*, int> kWide[kWideBets] = {
        {"btnWideBet0", 0}, {"btnWideBet1", 1}, {"btnWideBet2", 2}, {"btnWideBet4", 4}, {"btnWideBet6", 6}};
    for (int i = 0; i < kWideBets; ++i)
        if (id == kWide[i].first) {
            SelectWideBet(i, kWide[i].second);
            return;
        }
    if (client != nullptr) {
        using Op = int (TRaravizeClient::*)();
        // Two widgets may share one bet: the ids ending in 1 call the same client method as those
        // without it.
        static const std::pair<const char*, Op> kPlain[] = {
            {"btnZerroGame", &TRaravizeClient::ZeroGame}, {"btnBigSeries", &TRaravizeClient::BigSeries},
            {"btnBigSeries1", &TRaravizeClient::BigSeries}, {"btnOrphans", &TRaravizeClient::Orphans},
            {"btnOrphans1", &TRaravizeClient::Orphans},   {"btnSeries58", &TRaravizeClient::Series58}};
        for (const auto& [name, op] : kPlain)
            if (id == name) {
                (client->*op)();
                return;
            }
    }
    if (id == "btnLock") {
        if (mpBtnLock != nullptr && mpBtnLock->IsActive())
            ToggleLock();
        return;
    }
    if (id == "btnLang") {
        SwitchLanguage();
        return;
    }
    // Without a client these ids match nothing further down, so the press ends without effect.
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
            // Only the answers 1 and 2 are reported to the player, as saved and as loaded; any
            // other answer stays silent.
            const int answer = client->BetsMemory();
            if ((answer == 1 || answer == 2) && mpMessageBox != nullptr)
                mpMessageBox->ShowMessage("",
                                          answer == 1 ? Message(210, "SAVED TO MEMORY")
                                                      : Message(211, "LOADED FROM MEMORY"),
                                          "", 2500);
            return;
        }
        if (id == "btnMax") {
            client->MaxBet(false);
            return;
        }
        if (id == "btnNeighb") {
            client->Neighbours(static_cast<int>(mLateralBetMaxWidth), 4);
            return;
        }
        if (id == "btnNeighb1") {
            client->Neighbours(2, 2);
            return;
        }
    }
    if (id == "btnTrack") {
        // The width goes back to 0, together with its radio button, before the view switch is
        // posted.
        SelectWideBet(0, 0);
        Post("ToggleTrackMode", 3);
        return;
    }
    if (id == "btnStatistics" || id == "btnCloseStatistics") {
        if (mpStatistics)
            mpStatistics->Toggle();
        return;
    }
    if (id == "btnStart") {
        StartPressed();
        return;
    }
    if (id == "btnHelp") {
        Post("ShowHelp", 0);
        return;
    }
    if (id == "btnDenomi") {
        if (mpCreditSelect && CanChangeDenomination())
            mpCreditSelect->SelectNext();
        return;
    }
    if (id == "btnPay") {
        PayPressed();
        return;
    }
    // The one id this method passes on to the base class; other unknown ids are dropped.
    if (id == "btnCreditDisplayToggle")
        TBottomPanel::action(event);
}

void TBottomPanelPALVIN::ChipPressed(int index)
{
    // Recorded before the checks, so the choice outlives a missing client or stake:
    // OnBetsStakeChange later takes the chip value from this index.
    mSelectedChip = index;
    TRaravizeClient* client = RaravizeClient();
    TBetStake* stake = CurrentStake();
    if (client == nullptr || stake == nullptr)
        return;
    const int64_t value = static_cast<int64_t>(stake->chipValues[static_cast<size_t>(index)]);
    TBets* bets = PvBets();
    // A second press on the chip in use places it on the cursor's spot.
    if (client->GetChipValue() == value && bets != nullptr &&
        bets->CheckSpot(client->GetCursorX(), client->GetCursorY()) == 0) {
        // Reached only when the client already holds this value and CheckSpot answers 0 for the
        // cursor. With another answer the press falls through and sets the same value again.
        client->PlaceBet(client->GetCursorX(), client->GetCursorY());
        return;
    }
    client->SetChipValue(value);
    Logf(LOG_INFO, 0, "Player screen: chip %d selected (%lld)", index, static_cast<long long>(value));
}

void TBottomPanelPALVIN::SelectWideBet(int index, int width)
{
    // The index is the radio button's position and must lie within mpWideBetButtons; the width
    // goes to the client as it is. The selected radio also serves as memory: OnTableTrackToggle
    // reads the width back from it.
    if (TRaravizeClient* client = RaravizeClient())
        client->SetLateralWidth(width);
    if (TStyleRadioButton* radio = mpWideBetButtons[static_cast<size_t>(index)])
        radio->setSelected(true);
}

void TBottomPanelPALVIN::StartPressed()
{
    // Checked here for every widget of the id: the lights' own button sits over the start button.
    if (!CanStart())
        return;
    // Zero means the signal went out. After any other code the button stays active, so the player
    // can press again.
    const int queued = whclient_GameStart(PvCurrentLink());
    if (queued != 0) {
        Logf(LOG_SILENT, 0, "GAME_START signal NOT sent to wheelhost (code %d).", queued);
        return;
    }
    Logf(LOG_SILENT, 0, "GAME_START signal sent to wheelhost.");
    // Blocks a second start in the same round, since CanStart reads this state; OnBetsOpen makes
    // the button active again.
    mpBtnStart->SetActive(false);
}

void TBottomPanelPALVIN::PayPressed()
{
    // This setting is tested before any cash-out rule, so with the value 2 the press never pays
    // out, even when the denomination may not change.
    if (mAllowDenominationSelectWhilePlaying == 2) {
        if (mpCreditSelect && CanChangeDenomination())
            mpCreditSelect->SelectNext();
        return;
    }
    // The screen's button and the player keyboard's key are held to the same rule.
    if (!CanCashOut()) {
        Logf(LOG_INFO, 0, "Player screen: cash-out refused (available %lld, bet %lld, lock %d, pay button mode %lld)",
             static_cast<long long>(AvailableCredits()), static_cast<long long>(BetCredit()), LockLevel(),
             static_cast<long long>(mPayoutButtonMode));
        return;
    }
    // In mode 2 the standalone balance manager pays its own cash-out amount directly and no payout
    // panel opens. With another kind of balance manager the press is logged and nothing is paid.
    if (mPayoutButtonMode == 2) {
        auto* ledger = mpGameClient != nullptr
                           ? dynamic_cast<TStandaloneBalanceManager*>(mpGameClient->GetBalanceManager())
                           : nullptr;
        Logf(LOG_INFO, 0, "Player screen: CASH OUT pressed");
        if (ledger != nullptr)
            ledger->StartPayout(ledger->GetCashoutAmount(false));
        return;
    }
    Logf(LOG_INFO, 0, "Player screen: CASH OUT pressed");
    // In the remaining modes the cash-out is announced as an action and the payout panel opens
    // with attendant mode off, whatever mode it was left in.
    Post("CashOutButtonPressed", 0);
    if (mpPayout) {
        mpPayout->SetAttendantMode(false);
        mpPayout->Show();
    }
}

void TBottomPanelPALVIN::SwitchLanguage()
{
    // Rewrites the captions that are not fetched again each frame by FrameStatus. Every widget is
    // tested, as a layout may lack some of them.
    TLangMessages* lang = stylecomp::FindLangMessages();
    if (lang != nullptr)
        lang->SwitchToNextLanguage();
    if (mpBtnLang != nullptr) {
        // Asked after the switch, so the button carries the language that the next press would
        // bring.
        if (lang != nullptr)
            mpBtnLang->mLanguage = lang->GetNextLanguageId();
        mpBtnLang->SetCaption("SELECT LANGUAGE", 3);
    }
    if (mpMetersList) {
        mpMetersList->SetCellText(0, 2, Message(1013, "Bet"), 1013);
        mpMetersList->SetCellText(0, 4, Message(1010, "Last Win"), 1010);
    }
    if (mpMalfunctionLabel != nullptr)
        mpMalfunctionLabel->SetText(Message(765, "Malfunction voids all plays and pays"), 0);
    if (mpBoardNumberLabel != nullptr) {
        int station = 0;
        // Without a database application the board number reads 0.
        if (auto* db = dynamic_cast<TDBApplication*>(gApplication))
            station = db->GetOwnInstance().TYPE_NUMBER;
        mpBoardNumberLabel->SetText(Message(715, "Playboard") + ": " + MyUtils::IntToStrBase(station, 10), 0);
    }
    if (mpBtnHelp != nullptr)
        mpBtnHelp->SetCaption("Help", 677);
    if (mpBtnLock != nullptr)
        mpBtnLock->SetCaption("Lock", 676);
}

void TBottomPanelPALVIN::ShowInsertCredit()
{
    // A bet on the table counts as credit: a player who has staked everything is not asked for
    // more.
    if (AvailableCredits() > 0 || BetCredit() > 0)
        return;
    TRaravizeClient* client = RaravizeClient();
    // Outside the betting time the hint would be of no use, so it is left out.
    if (client == nullptr || !client->CanPlaceBets())
        return;
    const std::string text = Message(201, "--- INSERT CREDIT ---");
    if (mpGui != nullptr)
        mpGui->ShowPopupMessage("", text, "", 3500, -1, 206, -1);
    if (mpMessageBox != nullptr)
        mpMessageBox->ShowMessage("", text, "", 3500);
}

void TBottomPanelPALVIN::BtnStartBlink(wsfwk_sdl2::TTimedTaskHandler* task, void* /*data*/)
{
    if (mpBtnStart == nullptr)
        return;
    // The normal look is restored first on every run, so the button cannot stay dimmed when the
    // credit runs out or the wheel host's state changes between two runs.
    mpBtnStart->mLookInactive = false;
    const bool credit = BetCredit() > 0 || AvailableCredits() > 0;
    // Even run counts dim the button and odd ones light it: run 4 dims, run 5 lights. Only the
    // look changes; SetActive is not called.
    if (credit && whclient_GetStateItem18(PvCurrentLink()) >= 1)
        mpBtnStart->mLookInactive = task != nullptr && task->GetRunCount() % 2 == 0;
}
