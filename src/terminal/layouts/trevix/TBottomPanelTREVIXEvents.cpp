// The TREVIX player screen's behaviour: the button handler with its gates (locks, open pop-ups, the
// jackpot show) and its id table, the insert-credit hint; the round handlers (bets open and closed,
// the winning number, the wins), lock and unlock, the denomination message, the stake change, the
// screen saver, the view switch; the tasks (START's blink, the last-win picture's end, the logo)
// and the credit poll around the settlement.
#include "layouts/trevix/TBottomPanelTREVIX.h"
#include "layouts/trevix/TrevixFrameRules.h"

#include "db/TDBApplication.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/locks/TLocks.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "lang/TLangMessages.h"
#include "layouts/trevix/TStatisticsFrame_TREVIX.h"
#include "layouts/trevix/TrevixRules.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/board/TBoardGraphics.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TJackpotHistoryPanel.h"
#include "screen/panels/TLastGamesPanel.h"
#include "screen/panels/TRNGMenuPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleNumberBar2.h"

#include <guichan/actionevent.hpp>

#include <iterator>

namespace {

// Turns presses and game messages into calls on the game client and changes of the screen. A press
// passes the gates in action, is matched by its id in Dispatch, and may end in the insert-credit
// hint if Dispatch returns true. The round handlers move START, the chip in hand, the last-win
// picture and the meters between open bets, the winning number and the settlement, partly through
// one-time tasks. The chip index, the wide-bet radios and the client's chip value and lateral
// width describe the same choice, so handlers that change one side bring the other along. Pointers
// to modules and widgets are tested before use, since parts may be absent.
int64_t TrevixValueOf(void* value) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(value)); }

// Looks the bets module up by name at each call; null when there is no application, no such module
// or one of another type.
TBets* TrevixBets()
{
    return gApplication != nullptr ? dynamic_cast<TBets*>(gApplication->FindModule("Bets1")) : nullptr;
}

// Counts characters rather than bytes in UTF-8 text by skipping continuation bytes, whose top two
// bits are 10. An "é" is the bytes C3 A9: C3 masks to C0 and counts, A9 masks to 80 and does not,
// so the result is 1.
size_t Characters(const std::string& text)
{
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

// Takes null entries, so callers can list widgets without asking which of them were made.
void SetVisibleAll(std::initializer_list<gcn::Widget*> widgets, bool visible)
{
    for (gcn::Widget* widget : widgets)
        if (widget != nullptr)
            widget->setVisible(visible);
}

} // namespace

// ---- state the handlers read ------------------------------------------------------------------------------

MasterLinkClient* TBottomPanelTREVIX::CurrentLink()
{
    // Finds the link of the wheel now chosen, or null without the module or a link. The pointer is
    // borrowed: callers here ask for it anew each time and pass it straight on instead of keeping
    // it.
    auto* wheels =
        gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
    const MasterLinkPtr link = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
    return link.get();
}

// The one rule for changing the denomination, made of the setting and the credit now bet; the
// press handler asks it before it changes anything.
bool TBottomPanelTREVIX::CanChangeDenomination() const
{
    return trevix::DenominationActive(mAllowDenominationSelect, BetCredit());
}

// Gathers the facts for the cash-out rule. It is false when the button is switched off, without a
// game client, or when the balance manager is not the standalone one. PayPressed relies on this:
// after a true answer it uses the client and that manager without testing them again.
bool TBottomPanelTREVIX::CashOutAllowed() const
{
    if (mPayoutButtonDisabled == 1 || mpGameClient == nullptr)
        return false;
    auto* ledger = dynamic_cast<TStandaloneBalanceManager*>(mpGameClient->GetBalanceManager());
    if (ledger == nullptr)
        return false;
    trevix::CashOutFacts facts;
    facts.cashoutAmount = ledger->GetCashoutAmount(true);
    // A lock that leaves the cash-out possible (a money-in device's fault) does not count.
    const int lockLevel = mpGameClient->GetLocks().GetLockLevel();
    // The rule is told level 0 when the ledger accepts cash-out under the present lock; any other
    // lock passes with its real level.
    facts.lockLevel = ledger->LocksAllowCashOut(lockLevel) ? 0 : lockLevel;
    facts.betCredit = mpGameClient->GetBetCredit();
    facts.wonCredit = mpGameClient->GetWonCredit();
    facts.payoutAllowed = ledger->CanPayOut();
    facts.buttonSetting = mPayoutButtonDisabled;
    return trevix::CashOutActive(facts);
}

// Makes the credit and bet meters jump to new amounts for a short time instead of counting up to
// them. The win meter joins only when asked, its place in the list being null otherwise.
void TBottomPanelTREVIX::InstantWindow(uint32_t ms, bool withWin)
{
    for (TStyleOdoValueLabel* meter : {plCreditMeter, plBetMeter, withWin ? plWinMeter : nullptr})
        if (meter != nullptr)
            meter->SuppressCountingFor(ms, ms);
}

// Has a member function run once after ms milliseconds. Without an application no task is made and
// the method never runs, so nothing may depend on it for more than the display.
void TBottomPanelTREVIX::AddOnceTask(void (TBottomPanelTREVIX::*method)(), uint32_t ms, const char* label)
{
    if (mpApp != nullptr)
        mpApp->AddTask(new wsfwk_sdl2::TtthMember<TBottomPanelTREVIX>(this, method, ms,
                                                                       wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, label),
                       0);
}

// Expects the place in the row, not the width: the "+6" radio is index 4. It changes only the
// radio, so callers set the client's lateral width themselves.
void TBottomPanelTREVIX::SelectWideBet(int index)
{
    if (TStyleRadioButton* radio = GetWideBet(index))
        radio->SetSelected(true);
}

// ---- the button handler -----------------------------------------------------------------------------------

void TBottomPanelTREVIX::action(const gcn::ActionEvent& event)
{
    // The gates come in a fixed order: lock and pop-ups first, then the open statistics window,
    // then the jackpot show. Erase mode is touched only after all three, so a swallowed press
    // leaves it as it was.
    const std::string id = event.getId();
    // While the station is locked no press does anything, the lock button's included; the open
    // pop-ups take the presses.
    if (PressTakenByLockOrPopUp(event, mpPayout.get(), mpCreditSelect.get()))
        return;
    // An open statistics window gets all presses but that of its own button, which must reach
    // Dispatch to close the window again.
    if (mpStatistics && mpStatistics->isVisible() && id != "btnStatistics") {
        mpStatistics->action(event);
        return;
    }
    // Nothing while the jackpot win is shown.
    if ((mpJackpotFilm && mpJackpotFilm->isVisible()) || (mpJackpotWinPicture && mpJackpotWinPicture->isVisible()))
        return;
    // Each press that gets this far sets erase mode anew: on for the eraser, off for any other
    // button.
    if (mpBoard && mpBoard->GetBoard() != nullptr)
        mpBoard->GetBoard()->SetEraseMode(id == "btnChip1" ? 1 : 0);
    // The result does not say whether the id was known, but whether the insert-credit hint may
    // follow.
    if (Dispatch(event))
        ShowInsertCredit();
}

// Handles the chips beside the eraser. A chip newly touched is taken in hand; touching the one
// already in hand puts a bet on the cursor's cell.
void TBottomPanelTREVIX::ChipPressed(int index)
{
    // A slot without a chip (value 0 beside the eraser) holds nothing to bet or erase with: the
    // chip in hand stays, the eraser's erase mode too.
    if (ChipValue(index) == 0) {
        // The handler has just switched erase mode off because the id was not the eraser's. With
        // the eraser still in hand it is switched on again here.
        if (mChipIndex == 0 && mpBoard && mpBoard->GetBoard() != nullptr)
            mpBoard->GetBoard()->SetEraseMode(1);
        return;
    }
    // The comparison is by value, not by slot, and CheckSpot must return 0 for the cursor's cell.
    // If either fails, or the client or the bets module is absent, the press only selects the
    // chip.
    TRaravizeClient* client = RaravizeClient();
    mChipIndex = index;
    TBets* bets = TrevixBets();
    // The chip already in hand bets on the cursor's cell; another one is taken up.
    if (client != nullptr && client->GetChipValue() == ChipValue(index) && bets != nullptr &&
        bets->CheckSpot(client->GetCursorX(), client->GetCursorY()) == 0) {
        mSelectedChip = index;
        client->PlaceBet(client->GetCursorX(), client->GetCursorY());
    } else {
        SelectChip(index);
    }
    // Needed because the chips do not select themselves on a press; the test avoids selecting a
    // radio that is already on.
    if (TStyleRadioButton* chip = GetChip(index); chip != nullptr && !chip->isSelected())
        chip->SetSelected(true);
}

// Handles slot 0 in steps. If another value is in hand, the press only takes up the eraser. Once
// it is in hand, a press clears bets, first the cursor's cell and then all of them. If the slot
// holds a real chip value, or bets cannot be placed now, the press goes to PlaceBet instead.
void TBottomPanelTREVIX::EraserPressed()
{
    TRaravizeClient* client = RaravizeClient();
    mChipIndex = 0;
    if (client == nullptr)
        return;
    if (client->GetChipValue() != ChipValue(0)) {
        SelectChip(0);
        if (TStyleRadioButton* chip = GetChip(0); chip != nullptr && !chip->isSelected())
            chip->SetSelected(true);
        return;
    }
    mSelectedChip = 0;
    if (client->GetChipValue() != 0 || !client->CanPlaceBets()) {
        client->PlaceBet(client->GetCursorX(), client->GetCursorY());
        return;
    }
    // The first press clears the cursor's cell and offers "Clear All"; the next clears every bet.
    TStyleRadioButton* eraser = GetChip(0);
    // The eraser's caption is the memory between two presses. The comparison uses the text in the
    // current language, so the caption must be written from the same message, 1718, or the second
    // press clears one cell again.
    const bool all = eraser != nullptr && eraser->getCaption() == Message(1718, "Clear All");
    const int result = client->ClearBets(all);
    const trevix::EraserCaption caption = trevix::EraserCaptionFor(result, BetCredit());
    const std::string text = Message(caption.message, caption.text);
    // Only the "Clear All" text is kept in mChip1Caption; the other captions are not.
    if (caption.message == 1718)
        mChip1Caption = text;
    if (eraser != nullptr) {
        // The limit counts characters, so accented letters are not counted double. The English
        // "Clear All" has 9 and keeps its font unless the caption rule asks for the small one.
        if (caption.smallFont || Characters(text) > 10)
            eraser->setFont(GetFont(App11));
        eraser->SetCaption(text);
    }
}

// Sends the start signal to the wheel, but only for a player who has credits. Dispatch has already
// made sure that the button exists and is active.
void TBottomPanelTREVIX::StartPressed()
{
    TBalanceManager* balance = mpGameClient != nullptr ? mpGameClient->GetBalanceManager() : nullptr;
    if (balance == nullptr || balance->GetCredits().Sum() == 0)
        return;
    // Only a start the link queued ends START's part in the round; otherwise the player may retry.
    const int code = whclient_GameStart(CurrentLink());
    if (code != 0) {
        Logf(LOG_WARN, 0, "GAME_START signal NOT sent to wheelhost (code %d).", code);
        return;
    }
    Logf(LOG_SILENT, 0, "GAME_START signal sent to wheelhost.");
    // The inactive button keeps its name: a blank dark button told the player nothing.
    btnStart->SetActive(false);
}

// Handles the cash-out press by the three-way setting. False, for a button switched off, means
// that no insert-credit hint follows; a refused press returns true, so a player without credits
// can still get the hint.
bool TBottomPanelTREVIX::PayPressed()
{
    if (mPayoutButtonDisabled == 1)
        return false;
    // The rule of the button's look holds for every press, the player keyboard's included.
    if (!CashOutAllowed()) {
        Logf(LOG_INFO, 0, "Player pressed PayOut button: no cash-out possible now");
        return true;
    }
    Logf(LOG_PLAIN, 0, "Player pressed PayOut button.");
    auto* ledger = dynamic_cast<TStandaloneBalanceManager*>(mpGameClient->GetBalanceManager());
    // Setting 2 pays the whole cash-out amount at once, without the panel; otherwise the press is
    // announced and the panel opens for confirmation.
    if (mPayoutButtonDisabled == 2) {
        ledger->StartPayout(ledger->GetCashoutAmount(true));
        return true;
    }
    if (mpApp != nullptr)
        mpApp->PostAction("CashOutButtonPressed", nullptr, wsfwk_sdl2::AHT_ANY);
    if (mpPayout) {
        // Attendant mode is taken off before the panel shows, so that a player's press never opens
        // it in that mode.
        mpPayout->SetAttendantMode(false);
        mpPayout->Show();
    }
    return true;
}

// Switches the meters between credits and money. The base handler runs first, and the caption is
// then chosen from mShowInCredits as that call left it.
void TBottomPanelTREVIX::CreditTogglePressed(const gcn::ActionEvent& event)
{
    TBottomPanel::action(event);
    if (TStyleLabel* caption = mMeterCaptions[0])
        caption->SetText(mShowInCredits ? MyUtils::ToLower(Message(1011, "Credit")) : GetCurrency(), 0);
    // The same amounts now read as other numbers, so all three meters jump for 100 ms instead of
    // counting from one unit to the other.
    InstantWindow(100, true);
    ShowCreditsPanel();
}

// Compares the id with each known one in turn and acts on the match. The result is true where the
// insert-credit hint may follow, which is usual for betting buttons, and false for those that open
// a window or start the game. The buttons that need the game client stand inside tests for it;
// without a client their ids fall through to the end.
bool TBottomPanelTREVIX::Dispatch(const gcn::ActionEvent& event)
{
    const std::string& id = event.getId();
    TRaravizeClient* client = RaravizeClient();
    auto post = [this](const char* name, intptr_t value) {
        if (mpApp != nullptr)
            mpApp->PostAction(name, reinterpret_cast<void*>(value), wsfwk_sdl2::AHT_ANY);
    };

    // Steps to the next slot and wraps to 0 after the last, so the eraser is part of the cycle.
    if (id == "btnChip") {
        mChipIndex = (mChipIndex + 1) % kChips;
        SelectChip(mChipIndex);
        return true;
    }
    if (id == "btnChip1") {
        EraserPressed();
        return true;
    }
    // Accepts "btnChip2" to "btnChip6" and turns the digit into the slot: '2' - '1' is 1. The
    // eraser's "btnChip1" has been dealt with above.
    if (id.size() == 8 && id.compare(0, 7, "btnChip") == 0 && id[7] >= '2' && id[7] <= '6') {
        ChipPressed(id[7] - '1');
        return true;
    }
    static const struct {
        const char* id;
        int width;
    } kWide[] = {{"btnWideBet0", 0}, {"btnWideBet1", 1}, {"btnWideBet2", 2}, {"btnWideBet4", 4}, {"btnWideBet6", 6}};
    // The row's number selects the radio and its width goes to the client: "btnWideBet4" sends 4
    // but selects index 3.
    for (size_t i = 0; i < std::size(kWide); ++i)
        if (id == kWide[i].id) {
            if (client != nullptr)
                client->SetLateralWidth(kWide[i].width);
            SelectWideBet(static_cast<int>(i));
            return true;
        }
    if (id == "btnBetMode") {
        if (mpApp != nullptr)
            mpApp->PlaySound("radiobtn_press.wav", -1);
        if (btnBetMode != nullptr) {
            // The radio's state is read as the new mode: selected is drag and drop, as in
            // MakeBetMode.
            const bool dragDrop = btnBetMode->isSelected();
            post(dragDrop ? "SetBetModeDragDrop" : "SetBetModePaint", 0);
            btnBetMode->SetCaption(
                MyUtils::ToLower(dragDrop ? Message(1706, "Drag&Drop") : Message(1707, "Paint")));
        }
        return true;
    }
    if (client != nullptr) {
        if (id == "btnZerroGame") {
            client->ZeroGame();
            return true;
        }
        if (id == "btnBigSeries" || id == "btnBigSeries1") {
            client->BigSeries();
            return true;
        }
        if (id == "btnOrphans") {
            client->Orphans();
            return true;
        }
        if (id == "btnOrphans1") {
            client->OrphansTrack(0);
            return true;
        }
        if (id == "btnSeries58") {
            client->Series58();
            return true;
        }
    }
    if (id == "btnLock") {
        // A press on an inactive lock button is taken but does nothing.
        if (btnLock != nullptr && btnLock->IsActive())
            ToggleLock();
        return true;
    }
    if (id == "btnLang") {
        if (TLangMessages* lang = stylecomp::FindLangMessages())
            lang->SwitchToNextLanguage();
        return true;
    }
    if (client != nullptr) {
        if (id == "btnRepeat") {
            // A bounce or a double touch is not a second repeat.
            if (MyUtils::TimeElapsed(mLastRepeatTick, 200, true)) {
                // The bet and credit meters change together after a repeat, so both jump; the win
                // meter is left to count.
                client->RepeatOrDoubleAll();
                InstantWindow(100, false);
            }
            return true;
        }
        if (id == "btnUndo") {
            client->UndoBet();
            InstantWindow(50, false);
            return true;
        }
        if (id == "btnClear") {
            client->ClearBets(true);
            InstantWindow(50, false);
            return true;
        }
        if (id == "btnBet") {
            client->PlaceBet(client->GetCursorX(), client->GetCursorY());
            return true;
        }
        // Only results 1 and 2 have a message; any other result passes without one.
        if (id == "btnMem") {
            const int result = client->BetsMemory();
            if (mpMessageBox != nullptr && (result == 1 || result == 2))
                mpMessageBox->ShowMessage("",
                                          result == 1 ? Message(210, "SAVED TO MEMORY") : Message(211, "LOADED FROM MEMORY"),
                                          "", 2500);
            return true;
        }
        if (id == "btnMax") {
            client->MaxBet(false);
            return true;
        }
        if (id == "btnNeighb1") {
            client->Neighbours(static_cast<int>(mLateralBetMaxWidth), 4);
            return true;
        }
        if (id == "btnNeighb") {
            // A second press within 100 ms is dropped, and false keeps it from bringing up the
            // hint.
            if (!MyUtils::TimeElapsed(mLastNeighbTick, 100, true))
                return false;
            client->Neighbours(2, 2);
            return true;
        }
    }
    // Serves both twins of the view button. The switch is refused while the win animation runs;
    // otherwise the width returns to 0 on the client and on the radios together before the toggle
    // is posted.
    if (id == "btnTrack") {
        if (mpBoard && mpBoard->GetBoard() != nullptr && !mpBoard->GetBoard()->IsWinAnimationRunning()) {
            if (client != nullptr)
                client->SetLateralWidth(0);
            SelectWideBet(0);
            post("ToggleTrackMode", 3);
        }
        return true;
    }
    if (id == "btnStatistics") {
        if (mpStatistics) {
            // The history is refreshed before the toggle, so the window opens with current
            // numbers.
            RefreshWinNumberHistory(false, true);
            mpStatistics->requestMoveToTop();
            mpStatistics->Toggle();
        }
        return false;
    }
    if (id == "btnCloseStatistics") {
        if (mpStatistics) {
            mpStatistics->requestMoveToBottom();
            mpStatistics->Toggle();
        }
        return false;
    }
    if (id == "btnStart") {
        // A START that is already used or not yet open swallows the press, and no signal is sent
        // twice.
        if (btnStart == nullptr || !btnStart->IsActive())
            return true;
        StartPressed();
        return false;
    }
    if (id == "btnHelp") {
        post("ShowHelp", 0);
        return true;
    }
    if (id == "btnDenomi") {
        // The rule of the button's look holds for every press, key and made-up ones included.
        if (mpCreditSelect && CanChangeDenomination())
            mpCreditSelect->SelectNext();
        return true;
    }
    if (id == "btnPay")
        return PayPressed();
    if (id == "btnShowPossibleWins") {
        post("TogglePossibleWinsOnNumbers", 3000);
        return true;
    }
    if (id == "btnCreditDisplayToggle") {
        CreditTogglePressed(event);
        return true;
    }
    if (id == "historyButton") {
        auto* number = dynamic_cast<TStyleButton2*>(event.getSource());
        // The bar keeps the round's id in the button's user value; 0 or less: no round.
        if (number == nullptr || number->mUserState <= 0 || client == nullptr)
            return false;
        // Repeats the bets of the round whose number was touched; the bar has stored that round's
        // id in the button.
        client->RepeatGame(static_cast<int64_t>(number->mUserState));
        InstantWindow(50, false);
        return true;
    }
    if (id == "btnLastGame") {
        if (TLastGamesPanel* viewer = GetLastGamesPanel()) {
            // The station stays 0 when the application is not a database application, and the cast
            // also gives null when there is none.
            int station = 0;
            if (auto* db = dynamic_cast<TDBApplication*>(gApplication))
                station = db->GetOwnInstance().TYPE_NUMBER;
            viewer->SetStation(station, gApplication != nullptr ? gApplication->GetAppId() : std::string());
            viewer->requestMoveToTop();
            viewer->Show();
        }
        return false;
    }
    if (id == "btnJackpotHistory") {
        // A rolling pot only finishes its count; the next press opens the history.
        OpenJackpotHistory({PotCyphersGold, PotCyphersSilver});
        return false;
    }
    if (id == "btnMute") {
        ToggleMute();
        return true;
    }
    if (id == "btnCreditsVisibility") {
        ToggleCreditsPanel();
        return true;
    }
    if (id == "btnSetRNG") {
        // A hidden button does nothing, even if a press with its id arrives from elsewhere.
        if (btnSetRNG == nullptr || !btnSetRNG->isVisible())
            return true;
        if (mpRNGMenu)
            mpRNGMenu->Show();
        return false;
    }
    // Ids that nothing above handles end here, and the hint may still follow them.
    return true;
}

void TBottomPanelTREVIX::ShowInsertCredit()
{
    TRaravizeClient* client = RaravizeClient();
    if (mpMessageBox == nullptr || client == nullptr)
        return;
    // The hint needs all three: no credits left, nothing bet and bets open. A player who has
    // staked the last credit is therefore not asked for more.
    if (AvailableCredits() <= 0 && BetCredit() <= 0 && client->CanPlaceBets())
        mpMessageBox->ShowMessage("", Message(201, "--- INSERT CREDIT ---"), "", 3500);
}

// ---- the round ------------------------------------------------------------------------------------------

void TBottomPanelTREVIX::OnBetsOpen()
{
    // A short history (a new wheel, a fresh station) is read again with the pictures and the video.
    if (mpNumberBarOwned && mpNumberBarOwned->HasFewNumbers() && mpApp != nullptr)
        mpApp->DeferToDraw([this] { OnRNGChange(); }, false);
    // Takes the last round's number off the button and puts back the font and picture state for
    // the next one.
    if (btnLuckyNumber != nullptr) {
        btnLuckyNumber->setFont(GetFont(App46));
        btnLuckyNumber->SetCaption("", 0);
        btnLuckyNumber->SetImageDisabled(nullptr);
    }
    SetVisibleAll({btnSelectorGold, btnSelectorSilver}, false);
    // START becomes active again for the new round, after OnBetsClosed or a sent start signal had
    // made it inactive.
    if (btnStart != nullptr) {
        btnStart->SetActive(true);
        btnStart->SetCaption(MyUtils::ToUpper(Message(628, "START")), 0);
    }
    // The last round's amounts and its winning picture stay readable for three seconds into the
    // new round before the two tasks remove them.
    AddOnceTask(&TBottomPanelTREVIX::ClearShownAmounts, 3000,
                "TBottomPanelTREVIX::OnClearBetValueToDisplay, 3000");
    AddOnceTask(&TBottomPanelTREVIX::OnHideLastWinNumberInfo, 3000,
                "TBottomPanelTREVIX::OnHideLastWinNumberInfo, 3000");
}

void TBottomPanelTREVIX::OnBetsGivenBack()
{
    // The bet and win meters keep the last round's; a round whose bets went back had neither.
    TBottomPanel::OnBetsGivenBack();
    // The base clears its own values first; these two copies belong to this panel and must go with
    // them.
    mLastBetCredit = 0;
    mLastWinCredit = 0;
}

// Runs as the delayed task from OnBetsOpen and clears the base's amounts and this panel's copies
// together, so that they do not disagree.
void TBottomPanelTREVIX::ClearShownAmounts()
{
    TBottomPanel::OnClearBetValueToDisplay();
    mLastBetCredit = 0;
    mLastWinCredit = 0;
}

// Undoes what OnWinNumber did: -1 shows no picture, and the video zooms out again.
void TBottomPanelTREVIX::OnHideLastWinNumberInfo()
{
    if (mpLastWin)
        mpLastWin->ShowImage(-1);
    if (mpApp != nullptr)
        mpApp->PostAction("VideoZoomOut", nullptr, wsfwk_sdl2::AHT_ANY);
}

void TBottomPanelTREVIX::OnBetsClosed()
{
    if (mpLastWin)
        mpLastWin->ShowImage(-1);
    if (btnStart != nullptr)
        btnStart->SetActive(false);   // named while inactive, as after a start
    // The eraser never stays in hand into the next round. Chip 2 is taken directly: an open
    // statistics window or pop-up must neither close nor swallow the change.
    if (mChipIndex == 0 && ChipValue(0) == 0) {
        // Only a slot 0 of value 0 counts as an eraser; a real chip in that slot stays in hand.
        // The index is set before SelectChip, and the radio after it.
        mChipIndex = 1;
        SelectChip(1);
        if (TStyleRadioButton* chip = GetChip(1))
            chip->SetSelected(true);
    }
    TBottomPanel::OnBetsClosed();
}

// The number travels inside the pointer itself, not behind it, so a null value means number 0 and
// is accepted. Values from 0 to 37 pass; -1 or 38 is ignored and leaves history, picture and video
// untouched.
void TBottomPanelTREVIX::OnWinNumber(const std::string& name, void* value)
{
    const int64_t number = TrevixValueOf(value);
    if (number < 0 || number > 37)
        return;
    AddWinNumber(name, static_cast<int32_t>(number));
    if (mpLastWin)
        mpLastWin->ShowImage(static_cast<int32_t>(number));
    if (mpApp != nullptr)
        mpApp->PostAction("VideoZoomIn", nullptr, wsfwk_sdl2::AHT_ANY);
}

// Keeps the win now, because OnCreditPollOn sets this copy back to 0 after the settlement.
void TBottomPanelTREVIX::OnWinsCalculated(const std::string& /*name*/, void* /*value*/)
{
    mLastWinCredit = mpGameClient != nullptr ? mpGameClient->GetWonCredit() : 0;
}

// Stops the credit poll before the settlement, but only for a player with a bet in the round.
void TBottomPanelTREVIX::OnCreditPollOff()
{
    if (mpGameClient != nullptr && mpGameClient->GetBetCredit() != 0)
        mpGameClient->DisableCreditPoll();
    // A rise of the win meter counts for at most 2.5 s, a fall shows at once.
    if (plWinMeter != nullptr)
        plWinMeter->AllowCountingFor(2500, 0);
}

// Starts the poll again without asking about a bet. The meters then move against each other: the
// credit meter may count its rise for 2.5 s, while the win meter counts its fall over the same
// time.
void TBottomPanelTREVIX::OnCreditPollOn()
{
    if (mpGameClient != nullptr)
        mpGameClient->EnableCreditPoll();
    mLastWinCredit = 0;
    if (plCreditMeter != nullptr)
        plCreditMeter->AllowCountingFor(2500, 0);
    if (plWinMeter != nullptr)
        plWinMeter->AllowCountingFor(0, 2500);
}

// Makes START blink by dimming it on the even runs of the task: run 4 looks inactive, run 5
// normal. The look is first set back to normal, so the button does not stay dimmed once the
// credits are gone or the link's state drops below 1.
void TBottomPanelTREVIX::BtnStartBlink(wsfwk_sdl2::TTimedTaskHandler* task, void* /*data*/)
{
    if (btnStart == nullptr)
        return;
    btnStart->mLookInactive = false;
    const bool credit = BetCredit() > 0 || AvailableCredits() > 0;
    if (credit && whclient_GetStateItem18(CurrentLink()) >= 1)
        btnStart->mLookInactive = task != nullptr && task->GetRunCount() % 2 == 0;
}

// Logs only when one of the two amounts has changed since the last line, so frequent calls do not
// fill the log.
void TBottomPanelTREVIX::LogPlayerAmounts()
{
    const int64_t available = AvailableCredits();
    const int64_t bet = BetCredit();
    if (available == mLoggedCredit && bet == mLoggedBet)
        return;
    mLoggedCredit = available;
    mLoggedBet = bet;
    Logf(LOG_INFO, 0, "Player screen: credit %s %s, bet %s %s", MoneyText(available).c_str(), GetCurrency().c_str(),
         MoneyText(bet).c_str(), GetCurrency().c_str());
}

void TBottomPanelTREVIX::OnChipSelected(int index)
{
    Logf(LOG_INFO, 0, "Player screen: chip %d selected (%lld)", index, static_cast<long long>(ChipValue(index)));
}

// Shows the logo for at least ten seconds. The test for a logo already shown also keeps a second
// hide task from being added.
void TBottomPanelTREVIX::ShowLogo()
{
    if (!mpLogo || mpLogo->IsShown())
        return;
    mpLogo->SetShown(true);
    AddOnceTask(&TBottomPanelTREVIX::HideLogo, 10000, "TBottomPanelTREVIX::HideLogo, 10000");
}

void TBottomPanelTREVIX::HideLogo()
{
    // While the link's value is above 100 the logo stays and the task is set again for ten more
    // seconds: 101 waits, 100 hides it.
    if (whclient_GetStateItem1(CurrentLink()) > 100) {
        AddOnceTask(&TBottomPanelTREVIX::HideLogo, 10000, "TBottomPanelTREVIX::HideLogo, 10000");
        return;
    }
    if (mpLogo && mpLogo->IsShown())
        mpLogo->SetShown(false);
}

// ---- locks --------------------------------------------------------------------------------------------------

void TBottomPanelTREVIX::OnClientLock()
{
    // The base acts first. If the lock still permits cash-out, the panel is left enabled and the
    // method ends there, so board, video and meters stay as they are.
    TBottomPanel::OnClientLock();
    if (LockKeepsCashOut()) {
        // CASH OUT stays in reach; bets are refused by the lock itself.
        setEnabled(true);
        return;
    }
    setEnabled(false);
    if (mpBoard)
        mpBoard->setEnabled(false);
    if (mpVideo)
        mpVideo->setEnabled(false);
    // Only the general lock hides the amounts and the time.
    if (mpGameClient != nullptr && mpGameClient->GetLocks().IsLocked(1))
        SetVisibleAll({plCreditMeter, plWinMeter, plBetMeter, plLastBet, plLastWin, plMaxWin, mpTimeBar.get()}, false);
}

// Reverses OnClientLock whichever of its paths was taken: enabling or showing what was never
// switched off changes nothing.
void TBottomPanelTREVIX::OnClientUnlock()
{
    TBottomPanel::OnClientUnlock();
    setEnabled(true);
    if (mpBoard)
        mpBoard->setEnabled(true);
    // A video whose last load failed stays off.
    if (mpVideo && !mpVideo->IsLoadFailed())
        mpVideo->setEnabled(true);
    SetVisibleAll({plCreditMeter, plWinMeter, plBetMeter, plLastBet, plLastWin, plMaxWin, mpTimeBar.get()}, true);
}

// ---- messages, stake, screen saver ---------------------------------------------------------------------------

void TBottomPanelTREVIX::WriteLimitTexts()
{
    // Writes both limit lines from one reading of the stake, for the denomination message as well
    // as for a stake change.
    TBetStake* stake = CurrentStake();
    if (plMinBet != nullptr)
        plMinBet->SetText(MinBetLine(stake), 0);
    if (plMaxBet != nullptr)
        plMaxBet->SetText(MaxBetLine(stake), 0);
}

void TBottomPanelTREVIX::OnMessage(const std::string& name, void* value)
{
    // Only the denomination message is handled here, and the base does not get to see it; all
    // others go to the base unchanged.
    if (name != "OnSetVirtualCreditCoefficient") {
        TBottomPanel::OnMessage(name, value);
        return;
    }
    const std::string one = StakeMoneyText(1);
    const std::string credit = Message(709, "Credit");
    // The message box shows the text in its own case, while the label below gets it in lower case,
    // as it was built.
    if (mpMessageBox != nullptr)
        mpMessageBox->ShowMessage("", "1 " + credit + " = " + one + " " + GetCurrency(), "", 2000);
    if (plCreditValue != nullptr)
        plCreditValue->SetText(MyUtils::ToLower("1 " + credit + " = " + one) + " " + GetCurrency(), 0);
    if (btnDenomi != nullptr)
        btnDenomi->SetCaption(DenominationText(), 0);
    WriteLimitTexts();
}

// Brings the screen in line with a new stake: the client's chip value, the limit lines, the
// denomination button and the captions of the chips.
void TBottomPanelTREVIX::OnBetsStakeChange(const std::string& /*name*/, void* value)
{
    // The slot in hand stays the same but may be worth something else now, so the client is given
    // its value again.
    if (TRaravizeClient* client = RaravizeClient())
        client->SetChipValue(ChipValue(mChipIndex));
    WriteLimitTexts();
    TBetStake* current = CurrentStake();
    if (btnDenomi != nullptr) {
        const int64_t minimum = current != nullptr ? static_cast<int64_t>(current->GetMinimal(1)) : 0;
        btnDenomi->SetCaption(MyUtils::ToLower(StakeMoneyText(minimum)) + " " + GetCurrency(), 0);
    }
    // The chip values come from the stake sent with the message, or from the current one if none
    // was sent. Without either, the chips keep their captions.
    const auto* stake = static_cast<const TBetStake*>(value);
    if (stake == nullptr)
        stake = current;
    if (stake == nullptr)
        return;
    int64_t values[kChips];
    for (int i = 0; i < kChips; ++i)
        values[i] = static_cast<int64_t>(stake->chipValues[static_cast<size_t>(i)]);
    SetChipButtonValues(values);
}

// Puts the screen back to its starting choices: lateral width 0 with the "+0" radio, and the first
// chip beside the eraser in hand.
void TBottomPanelTREVIX::OnScreenSaverShow()
{
    if (TRaravizeClient* client = RaravizeClient())
        client->SetLateralWidth(0);
    SelectWideBet(0);
    if (mpApp != nullptr)
        mpApp->PostAction("ToggleTrackMode", reinterpret_cast<void*>(static_cast<intptr_t>(2)), wsfwk_sdl2::AHT_ANY);
    mChipIndex = 1;
    SelectChip(1);
    if (TStyleRadioButton* chip = GetChip(1))
        chip->SetSelected(true);
}

// ---- the view switch ------------------------------------------------------------------------------------------

void TBottomPanelTREVIX::OnTableTrackToggle(const std::string& /*name*/, void* value)
{
    // Runs when the view switch begins; view 1 is the table, view 2 the racetrack. The repeat and
    // view buttons of both views are visible while it runs, and OnTableTrackFinish then hides
    // those of the view that was left.
    const int64_t view = TrevixValueOf(value);
    SetVisibleAll({btnTrack, btnRepeat, btnTrackTrack, btnRepeatTrack}, true);
    std::initializer_list<gcn::Widget*> board = {btnZerroGame, btnBigSeries, btnOrphans1, btnSeries58, btnMax};
    TRaravizeClient* client = RaravizeClient();
    // Back on the table the client's width becomes 0, but the radios keep their selection and are
    // only hidden.
    if (view == 1) {
        SetVisibleAll(board, true);
        if (client != nullptr)
            client->SetLateralWidth(0);
        for (TStyleRadioButton* wide : btnWideBet)
            if (wide != nullptr)
                wide->setVisible(false);
    } else if (view == 2) {
        // The board's buttons go before the radios come, because both sets use the same row of
        // places.
        SetVisibleAll(board, false);
        SetVisibleAll({btnZeroGameTrack, btnBigSeriesTrack, btnSeries58Track, btnOrphansTrackPlain,
                       btnOrphansTrackCheval},
                      true);
        for (TStyleRadioButton* wide : btnWideBet)
            if (wide != nullptr)
                wide->setVisible(true);
        // The racetrack takes the width its selected radio shows.
        static const int kWidths[5] = {0, 1, 2, 4, 6};
        // Looks for the selected radio and sends its width, so index 3 gives 4. The search stops
        // at the first, as a radio group has one selection.
        for (size_t i = 0; i < btnWideBet.size(); ++i)
            if (btnWideBet[i] != nullptr && btnWideBet[i]->isSelected()) {
                if (client != nullptr)
                    client->SetLateralWidth(kWidths[i]);
                break;
            }
    }
}

// Ends the switch by hiding the widgets of the view that was left, which had stayed visible until
// now. A value other than 1 or 2 changes nothing.
void TBottomPanelTREVIX::OnTableTrackFinish(const std::string& /*name*/, void* value)
{
    const int64_t view = TrevixValueOf(value);
    if (view == 1) {
        SetVisibleAll({btnTrackTrack, btnRepeatTrack, btnZeroGameTrack, btnBigSeriesTrack, btnSeries58Track,
                       btnOrphansTrackPlain, btnOrphansTrackCheval},
                      false);
        for (TStyleRadioButton* wide : btnWideBet)
            if (wide != nullptr)
                wide->setVisible(false);
    } else if (view == 2) {
        SetVisibleAll({btnTrack, btnRepeat, btnZerroGame, btnBigSeries, btnOrphans1, btnSeries58, btnMax}, false);
    }
}
