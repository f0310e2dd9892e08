// The QUENDO panel's buttons, per-frame logic and captions, as far as the screen's construction
// needs them: the chips select their chip (the first value chip also by the constructor's made-up
// press), start, statistics, credits, volume and the credit toggle reach their base operations;
// each frame the status text, the time bar, the meters and the game id follow the round.
#include "layouts/quendo/TBottomPanelQUENDO.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/Utf8.h"
#include "game/automaton/TGameSA.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "jackpot/TJackpotClient.h"
#include "screen/panels/TJackpotFrame.h"
#include "gui/comp/TStyleLabel.h"
#include "lang/TLangMessages.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/board/TBoardGraphics.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TLastGamesPanel.h"
#include "screen/panels/TJackpotHistoryPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "fwk/platform/TimeSource.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleStateButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/comp/TStyleRadioButton.h"
#include "layouts/quendo/QuendoRules.h"
#include "layouts/quendo/TStatisticsFrame_QUENDO.h"
#include "screen/panels/TRNGMenuPanel.h"
#include "screen/panels/TVideoControl2.h"
#include "screen/panels/TVideoPanel.h"
#include "app/TSystemGUI.h"
#include "fwk/locks/TLocks.h"

#include <SDL_rect.h>

#include <guichan/actionevent.hpp>

#include <cmath>

namespace {

// Walks from the application to the wheel manager to its current link, and gives null when any of
// the three is absent. The raw pointer owns nothing, so fetch it anew where it is needed instead
// of keeping it. Callers hand it to the whclient_ functions without a null check of their own.
MasterLinkClient* QuendoLink()
{
    auto* wheels =
        gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
    const MasterLinkPtr link = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
    return link.get();
}

// Looked up by module name at the time of the call. Null without an application or without that
// module, so callers test it before use.
TBets* BetsModule()
{
    return gApplication != nullptr ? dynamic_cast<TBets*>(gApplication->FindModule("Bets1")) : nullptr;
}

// The panel calls this every frame for several labels, so an unchanged text is left alone and only
// a real change reaches SetText. A null label is skipped, which lets a layout leave a label out.
void TextIfChanged(TStyleGlyphLabel* label, const std::string& text)
{
    if (label != nullptr && label->GetText() != text)
        label->SetText(text, 0);
}

} // namespace

// Suppresses counting on odometers 0 (credit) and 1 (bet) for ms milliseconds after a press that
// changes the amounts. Odometer 2, the win, is left out; the credit toggle treats that one itself.
void TBottomPanelQUENDO::JumpMeters(uint32_t ms)
{
    for (TStyleOdoValueGlyphLabel* odo : {mOdometers[0], mOdometers[1]})
        if (odo != nullptr)
            odo->SuppressCountingFor(ms, ms);
}

// Collects the lock, bet, win and ledger facts and leaves the decision to the rule in
// quendo::CashOutAllowed. Both logic(), for the look of btnPay, and Dispatch(), for the press, ask
// here, so the two cannot disagree. Without a client or a standalone ledger the fields not filled
// keep the defaults of CashOutFacts.
bool TBottomPanelQUENDO::CashOutAllowed() const
{
    quendo::CashOutFacts facts;
    // Despite its name this member is a mode. In the btnPay branch of Dispatch(), 1 refuses
    // without a log line, 2 pays straight from the ledger, and other values open the payout
    // pop-up.
    facts.mode = mPayoutButtonDisabled;
    if (mpGameClient != nullptr) {
        facts.lockLevel = mpGameClient->GetLocks().GetLockLevel();
        facts.betCredit = mpGameClient->GetBetCredit();
        facts.wonCredit = mpGameClient->GetWonCredit();
        if (auto* ledger = dynamic_cast<TStandaloneBalanceManager*>(mpGameClient->GetBalanceManager())) {
            facts.cashOut = ledger->GetCashoutAmount(true);
            facts.payoutPossible = ledger->CanPayOut();
            // A lock that leaves the cash-out possible (a money-in device's fault) does not count.
            if (ledger->LocksAllowCashOut(facts.lockLevel))
                facts.lockLevel = 0;
        }
    }
    return quendo::CashOutAllowed(facts);
}

// Passes a press through a fixed order of stages: locks and pop-ups, the open statistics, the
// board's erase mode, then Dispatch(). The first stage that takes the press ends it, so a press
// made while locked or under a pop-up leaves the erase mode as it was.
void TBottomPanelQUENDO::action(const gcn::ActionEvent& event)
{
    const std::string& id = event.getId();
    // 1. to 3. Any lock: no press does anything; the pop-ups take the presses while they are open.
    if (PressTakenByLockOrPopUp(event, mpPayout.get(), mpDenominationSelect.get()))
        return;
    // The open statistics take every press except their own button, which has to reach Dispatch()
    // to close them again.
    if (mpStatistics && mpStatistics->isVisible() && id != "btnStatistics") {
        mpStatistics->action(event);
        return;
    }
    // 4. The eraser chip alone puts the board in erase mode.
    if (mpBoard && mpBoard->GetBoard() != nullptr)
        mpBoard->GetBoard()->SetEraseMode(id == "btnChip1" ? 1 : 0);
    if (!Dispatch(event))
        return;   // the row ends there
    ShowInsertCredit();
}

// Runs the operation that belongs to the button's id. The result does not say whether the id was
// known: true lets action() go on to ShowInsertCredit(), false ends the press without it.
bool TBottomPanelQUENDO::Dispatch(const gcn::ActionEvent& event)
{
    const std::string& id = event.getId();
    TRaravizeClient* client = RaravizeClient();
    const TBetStake* stake = CurrentStake();
    // The value of chip i in the current stake, or 0 when there is no stake. There is no range
    // check; the chip branch below passes 1 to 5.
    auto chipValue = [&](int i) -> int64_t {
        return stake != nullptr ? static_cast<int64_t>(stake->chipValues[static_cast<size_t>(i)]) : 0;
    };
    // The number travels in the pointer argument itself and nothing is allocated, so a receiver
    // must turn it back into an integer and must not dereference it.
    auto post = [this](const char* name, intptr_t value) {
        if (mpApp != nullptr)
            mpApp->PostAction(name, reinterpret_cast<void*>(value), wsfwk_sdl2::AHT_ANY);
    };
    const bool track = mpBoard && mpBoard->GetBoard() != nullptr && mpBoard->GetBoard()->IsTrackMode();
    const int cheval = mTrackGamesCheval != 0 ? 1 : 0;
    const uint32_t now = MyUtils::GetTicks();

    if (id == "btnChip") {
        // Steps to the next chip and wraps from the last one to index 0, the eraser chip.
        const int next = (GetSelectedChip() + 1) % kChips;
        SelectChip(next);
        if (pBtnChip[static_cast<size_t>(next)] != nullptr)
            pBtnChip[static_cast<size_t>(next)]->SetSelected(true);
        return true;
    }
    // Accepts exactly btnChip2 to btnChip6: the size test drops the plain btnChip, and btnChip1
    // has its own branch below. The digit is one above the index, so "btnChip4" gives '4' - '1' =
    // 3.
    if (id.size() == 8 && id.rfind("btnChip", 0) == 0 && id[7] >= '2' && id[7] <= '6') {
        const int index = id[7] - '1';
        // The chip already in hand places a bet on the cursor's cell; another one is taken up.
        if (client != nullptr && client->GetChipValue() == chipValue(index) && GetSelectedChip() == index &&
            BetsModule() != nullptr && BetsModule()->CheckSpot(client->GetCursorX(), client->GetCursorY()) == 0)
            client->PlaceBet(client->GetCursorX(), client->GetCursorY());
        else
            SelectChip(index);
        if (pBtnChip[static_cast<size_t>(index)] != nullptr && !pBtnChip[static_cast<size_t>(index)]->isSelected())
            pBtnChip[static_cast<size_t>(index)]->SetSelected(true);
        return true;
    }
    if (id == "btnChip1") {
        EraserPressed(event);
        return true;
    }
    // Everything in this block needs a client. Without one, these ids match nothing further down
    // and end at the final return true.
    if (client != nullptr) {
        if (id == "btnZerroGame") {
            track ? client->ZeroGameTrack(cheval) : client->ZeroGame();
            return true;
        }
        if (id == "btnBigSeries") {
            if (track)
                IsDoubleZero() ? client->Series58Track(cheval) : client->BigSeriesTrack(cheval);
            else
                client->BigSeries();
            return true;
        }
        if (id == "btnOrphans") {
            track ? client->OrphansTrack(cheval) : client->Orphans();
            return true;
        }
        if (id == "btnOrphans1") {
            // Unlike btnOrphans, this uses the track variant in either view and passes 0 whatever
            // mTrackGamesCheval holds.
            client->OrphansTrack(0);
            return true;
        }
        if (id == "btnSeries58") {
            if (track)
                IsDoubleZero() ? client->BigSeriesTrack(cheval) : client->Series58Track(cheval);
            else
                client->Series58();
            return true;
        }
        if (id == "btnMax") {
            client->MaxBet(false);
            return true;
        }
        if (id == "btnFinali") {
            client->Finals();
            return true;
        }
        if (id == "btnSnake") {
            client->Snake();
            return true;
        }
        if (id == "btnNeighb1") {
            client->Neighbours(static_cast<int>(mLateralBetMaxWidth), 4);
            return true;
        }
        if (id == "btnNeighb") {
            // A dropped press does not move the stored time. With presses at 1000, 1060 and 1110
            // ms, the second is dropped and the third counts, being 110 ms after the first. Zero
            // means that no press has been taken yet.
            if (mNeighbourPressTime != 0 && now - mNeighbourPressTime < 100)
                return false;
            mNeighbourPressTime = now;
            client->Neighbours(2, 2);
            return true;
        }
        if (id == "btnRepeat" || id == "btnDoubleUp") {
            // Presses that follow too quickly (a bounce, a double touch) are not a second repeat.
            if (mRepeatPressTime != 0 && now - mRepeatPressTime < 200)
                return true;
            // Repeat and double share this one time, so they also block each other: after a repeat
            // at 5000 ms, a double at 5150 is dropped and one at 5200 goes through.
            mRepeatPressTime = now;
            id == "btnRepeat" ? client->RepeatOrDouble() : client->RepeatOrDoubleAll();
            JumpMeters(100);
            return true;
        }
        if (id == "btnUndo") {
            client->UndoBet();
            JumpMeters(50);
            return true;
        }
        if (id == "btnClear") {
            // The same argument the eraser chip passes while its caption reads "Clear All".
            client->ClearBets(true);
            JumpMeters(50);
            return true;
        }
        if (id == "btnBet") {
            client->PlaceBet(client->GetCursorX(), client->GetCursorY());
            return true;
        }
        if (id == "historyButton") {
            auto* number = dynamic_cast<TStyleButton2*>(event.getSource());
            // mUserState holds the number given to RepeatGame. A source of another type, or a
            // state of 0 or below, repeats nothing and ends the press.
            if (number == nullptr || number->mUserState <= 0)
                return false;
            client->RepeatGame(number->mUserState);
            JumpMeters(50);
            return true;
        }
    }
    if (id == "btnLock") {
        if (btnLock != nullptr && btnLock->IsActive())
            ToggleLock();
        return true;
    }
    if (id == "btnLang") {
        if (TLangMessages* lang = stylecomp::FindLangMessages())
            lang->SwitchToNextLanguage();
        return true;
    }
    if (id == "btnTrack") {
        // The view does not change while the win animation runs. The lateral width is reset to 0
        // before the toggle is posted.
        if (mpBoard && mpBoard->GetBoard() != nullptr && !mpBoard->GetBoard()->IsWinAnimationRunning()) {
            if (client != nullptr)
                client->SetLateralWidth(0);
            post("ToggleTrackMode", 3);
        }
        return true;
    }
    if (id == "btnStatistics") {
        if (!mpStatistics)
            return true;
        // The number history is refreshed before the visibility is tested, so the panel opens with
        // current numbers.
        RefreshWinNumberHistory(false, true);
        mpStatistics->requestMoveToTop();
        if (mpStatistics->isVisible())
            mpStatistics->Hide();
        else
            mpStatistics->Show();
        return false;
    }
    if (id == "btnCloseStatistics") {
        if (!mpStatistics)
            return true;
        mpStatistics->requestMoveToBottom();
        mpStatistics->Hide();
        return false;
    }
    if (id == "btnStart") {
        if (btnStart == nullptr || !btnStart->IsActive())
            return true;
        TBalanceManager* balance = mpGameClient != nullptr ? mpGameClient->GetBalanceManager() : nullptr;
        // With no credit, no start signal is sent and the button stays as it is.
        if (balance != nullptr && balance->GetCredits().Sum() != 0) {
            // A start the link did not queue leaves START to be pressed again.
            const int code = whclient_GameStart(QuendoLink());
            if (code == 0) {
                Logf(LOG_SILENT, 0, "GAME_START signal sent to wheelhost.");
                btnStart->SetActive(false);
            } else {
                Logf(LOG_WARN, 0, "GAME_START signal NOT sent to wheelhost (code %d).", code);
            }
        }
        return false;
    }
    if (id == "btnHelp") {
        post("ShowHelp", 0);
        return true;
    }
    if (id == "btnDenomi") {
        if (mpDenominationSelect && btnDenomi != nullptr && btnDenomi->IsActive())
            mpDenominationSelect->SelectNext();
        return true;
    }
    // Order matters here: the rule is asked first, then the mode chooses between a direct payout
    // and the pop-up.
    if (id == "btnPay") {
        // One rule for the button's look and every press, the player keyboard's included.
        if (!CashOutAllowed()) {
            if (mPayoutButtonDisabled != 1)
                Logf(LOG_INFO, 0, "Player pressed PayOut button: no cash-out possible now");
            // Mode 1 gives false, so a refused press ends silently. In the other modes a refusal
            // returns true and action() goes on to ShowInsertCredit().
            return mPayoutButtonDisabled != 1;
        }
        Logf(LOG_PLAIN, 0, "Player pressed PayOut button.");
        auto* ledger = mpGameClient != nullptr ? dynamic_cast<TStandaloneBalanceManager*>(mpGameClient->GetBalanceManager())
                                               : nullptr;
        if (mPayoutButtonDisabled == 2) {
            // Mode 2 hands the whole cash-out amount to the ledger at once, with no pop-up in
            // between.
            if (ledger != nullptr)
                ledger->StartPayout(ledger->GetCashoutAmount(true));
        } else {
            post("CashOutButtonPressed", 0);
            if (mpPayout) {
                // Attendant mode is switched off before showing, so a player's press opens the
                // pop-up in its player form whatever mode it had last.
                mpPayout->SetAttendantMode(false);
                mpPayout->Show();
            }
        }
        return true;
    }
    if (id == "btnShowPossibleWins") {
        post("TogglePossibleWinsOnNumbers", 3000);
        return true;
    }
    if (id == "btnCreditDisplayToggle") {
        // The base class handles the toggle first; the caption below reads mShowInCredits and has
        // to see the state after the press.
        TBottomPanel::action(event);
        if (mMeterCaptions[0] != nullptr)
            mMeterCaptions[0]->SetText(mShowInCredits ? MyUtils::ToUpper(Message(1011, "Credit")) : GetCurrency(), 0);
        // The meters change their unit here, between credits and cents. Counting is suppressed so
        // that they do not run from a figure in one unit to a figure in the other. The win meter
        // needs its own call, as JumpMeters() leaves it out.
        JumpMeters(100);
        if (mOdometers[2] != nullptr)
            mOdometers[2]->SuppressCountingFor(100, 100);
        ShowCreditsPanel();
        return true;
    }
    if (id == "btnLastGame") {
        if (mpLastGamesPanel != nullptr && btnLastGame != nullptr && btnLastGame->IsActive()) {
            mpLastGamesPanel->requestMoveToTop();
            mpLastGamesPanel->Show();
        }
        return false;
    }
    if (id == "btnJackpotHistory") {
        OpenJackpotHistory({PotCyphersGold, PotCyphersSilver});
        return false;
    }
    if (id == "btnMute") {
        // The button has taken its next state already: each state its volume on every channel.
        if (btnMute != nullptr && mpApp != nullptr)
            mpApp->SetVolume(VolumeOfState(btnMute->GetState()), -1);
        return true;
    }
    if (id == "btnCreditsVisibility") {
        ToggleCreditsPanel();
        return true;
    }
    if (id == "btnSetRNG") {
        // Visibility is the permission here: logic() shows this button only while the wheel may be
        // changed.
        if (mpRNGMenu && btnSetRNG != nullptr && btnSetRNG->isVisible()) {
            mpRNGMenu->Show();
            return false;
        }
        return true;
    }
    // Unknown ids end here too, as do the betting ids when there is no client.
    return true;
}

// Works in two steps. A press while another chip is in hand only takes up the first chip; a press
// with it already in hand acts. If the chip's value is 0 and bets are open, it clears bets;
// otherwise PlaceBet is called for the cursor's cell.
void TBottomPanelQUENDO::EraserPressed(const gcn::ActionEvent& event)
{
    TRaravizeClient* client = RaravizeClient();
    const TBetStake* stake = CurrentStake();
    const int64_t eraserValue = stake != nullptr ? static_cast<int64_t>(stake->chipValues[0]) : 0;
    if (client == nullptr)
        return;
    // The client's value and the selected button are both tested, since either may have changed
    // without the other. A mismatch is put right by selecting chip 0 and nothing is cleared on
    // this press.
    if (client->GetChipValue() != eraserValue || GetSelectedChip() != 0) {
        SelectChip(0);
        if (pBtnChip[0] != nullptr && !pBtnChip[0]->isSelected())
            pBtnChip[0]->SetSelected(true);
        return;
    }
    if (client->GetChipValue() == 0 && client->CanPlaceBets()) {
        const std::string clearAll = Message(1718, "Clear All");
        // The caption is state, not decoration: the text now on the button decides the argument of
        // ClearBets, and the result then chooses the next caption. The comparison uses the current
        // language, so the caption and the message must come from the same source, message 1718.
        const int result = client->ClearBets(pBtnChip[0] != nullptr && pBtnChip[0]->getCaption() == clearAll);
        const quendo::EraserCaption caption = quendo::EraserCaptionFor(result, mpGameClient->GetBetCredit());
        std::string text = Message(caption.message, caption.text);
        // Only the "Clear All" text is remembered; the other captions are passing ones.
        if (caption.message == 1718)
            mEraserCaption = text;
        if (pBtnChip[0] != nullptr) {
            // The length is in bytes, so accented letters may count as two. "Clear All" has 9 and
            // keeps its font; a translation of 11 bytes gets mpFontApp11.
            if (caption.message != 1718 || text.size() > 10)
                pBtnChip[0]->setFont(mpFontApp11.get());
            pBtnChip[0]->SetCaption(text);
        }
        // Runs the whole press path again as if btnChip2 had been pressed. That turns erase mode
        // off and, as chip 0 is still selected, takes up the second chip instead of placing a bet.
        if (caption.pressSecondChip)
            action(gcn::ActionEvent(event.getSource(), "btnChip2"));
        return;
    }
    client->PlaceBet(client->GetCursorX(), client->GetCursorY());
}

// State 2 is 50, state 3 is 10, and every other value, state 1 included, is full volume.
int TBottomPanelQUENDO::VolumeOfState(int state) { return state == 2 ? 50 : state == 3 ? 10 : 100; }

void TBottomPanelQUENDO::ResetMuteButton()
{
    if (btnMute == nullptr)
        return;
    // The full-volume state, and the full volume with it: the button never shows a volume the
    // channels do not have.
    btnMute->SetState(1);
    if (mpApp != nullptr)
        mpApp->SetVolume(VolumeOfState(1), -1);
}

// Brings the panel in line with the round once per frame. Device work comes first and the base
// class last, after the buttons, meters and captions have been set. While hidden or without a
// client, only the base part runs.
void TBottomPanelQUENDO::logic()
{
    if (!isVisible() || mpGameClient == nullptr) {
        TBottomPanel::logic();
        return;
    }
    TRaravizeClient* client = RaravizeClient();
    FrameDevices();
    MasterLinkClient* link = QuendoLink();
    const int16_t phase = whclient_GetPhase(link);
    auto* automaton = gApplication != nullptr ? dynamic_cast<TGameSA*>(gApplication->FindModule("GameSA1")) : nullptr;
    // A phase without a text of its own leaves the line as it is.
    if (automaton != nullptr && phase > 0)
        TextIfChanged(pMainText, MyUtils::ToUpper(automaton->GetStatusText(phase)));
    if (mpTimeBar) {
        // While bets are open the bar follows the link's percentage. Afterwards it is set to 0
        // once, and the test for a nonzero value keeps later frames from setting it again.
        if (client != nullptr && client->CanPlaceBets())
            mpTimeBar->SetPercent(whclient_GetTimeBarPercent(link), true);
        else if (mpTimeBar->GetCurrentPercent() != 0.0)
            mpTimeBar->SetPercent(0, false);
    }
    const int lockLevel = mpGameClient->GetLocks().GetLockLevel();
    const int64_t bet = mpGameClient->GetBetCredit();
    if (btnSetRNG != nullptr) {
        auto* wheels =
            gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
        // The wheel may be changed only with no lock, no bet on the table and at least two wheels
        // to choose from.
        const bool offered = lockLevel == 0 && bet == 0 && wheels != nullptr && wheels->GetRNGCount() >= 2;
        if (btnSetRNG->isVisible() != offered)
            btnSetRNG->setVisible(offered);
    }
    // The ball is launched: the logo's moment.
    if (phase == 22 && mLastPhaseCode != 22)
        ShowLogo();
    // Stored after the comparison above, so the logo shows on entering the phase and not on every
    // frame of it: for 21, 22, 22 it is called at the first 22 only.
    mLastPhaseCode = phase;
    // A zoomed wheel video covers the wheel choice's place.
    if (btnSetRNG != nullptr && btnSetRNG->isVisible() && mpWheelVideo && mpWheelVideo->isVisible())
        if (const TVideoControl2* control = mpWheelVideo->GetVideoControl()) {
            const SDL_Rect now = control->GetRect();
            const SDL_Rect home = control->GetHomeRect();
            if (!SDL_RectEquals(&now, &home))
                btnSetRNG->setVisible(false);
        }
    const bool connected = whclient_IsConnected(link);
    if (plMasterStatus != nullptr) {
        const std::string text = connected ? Message(766, "Master visible") : Message(767, "No master!");
        if (plMasterStatus->getCaption() != text)
            plMasterStatus->setCaption(text);
    }
    if (automaton != nullptr)
        TextIfChanged(plRegistrationInfo,
                      MyUtils::ToUpper(Message(768, "Game") + ": ") + std::to_string(automaton->GetGameId()));
    // Repeated on every frame without a connection, so the message is renewed until the link is
    // back.
    if (!connected && mpMessageBox != nullptr)
        mpMessageBox->ShowMessage("CRITICAL ERROR:", "Communication error with central computer.", "Please wait...", 500);
    if (mpBoard && mpBoard->GetBoard() != nullptr && mpBoard->GetBoard()->IsEraseMode())
        JumpMeters(50);

    TBalanceManager* balance = mpGameClient->GetBalanceManager();
    const int64_t credit = balance != nullptr ? balance->GetCredits().Sum() : 0;
    const int64_t available = balance != nullptr ? balance->GetAvailableCredits().Sum() : 0;
    // Logged only when one of the two amounts differs from the last logged pair, not on every
    // frame.
    if (credit != mLoggedCredit || bet != mLoggedBet) {
        // The amounts as the meters will show them, for whoever reads the log.
        mLoggedCredit = credit;
        mLoggedBet = bet;
        Logf(LOG_INFO, 0, "Player screen: credit %s, bet %s", AmountText(credit).c_str(), AmountText(bet).c_str());
    }
    if (IsBlinkDue()) {
        // Only a nonzero bet is kept, so the bet meter holds the last stake once the bets are
        // gone: after 40 and then 0 it still shows 40.
        if (bet != 0)
            mLastBetCredit = bet;
        // The meters: credits, or cents of money, as the credit toggle shows them.
        const int8_t divisor = mShowInCredits ? 1 : 100;
        auto shown = [this](int64_t credits) -> int64_t {
            if (mShowInCredits)
                return mpGameClient->ToVirtualCredits(credits);
            return std::llround(mpGameClient->CreditsToMoney(credits) * 100.0);
        };
        if (mOdometers[0] != nullptr)
            mOdometers[0]->SetValue(shown(credit), divisor, true);
        if (mOdometers[1] != nullptr)
            mOdometers[1]->SetValue(shown(mLastBetCredit), divisor, true);
        if (mOdometers[2] != nullptr)
            mOdometers[2]->SetValue(shown(mLastWinCredit), divisor, true);
        if (client != nullptr) {
            auto text = [this](int64_t credits) {
                return mShowInCredits ? std::to_string(mpGameClient->ToVirtualCredits(credits)) : MoneyText(credits);
            };
            // The indexes match mMeterCaptions as SetCaptions() fills them: 3 is the maximum win,
            // 4 the last bet, 5 the last win. Change both places together.
            TextIfChanged(mMeterValues[4], text(client->GetLastGameBet()));
            TextIfChanged(mMeterValues[5], text(client->GetLastWin()));
            TextIfChanged(mMeterValues[3], text(client->GetMaxPossibleWin()));
        }
    }
    // Touches a button only when its state really changes, and skips one the layout does not have.
    auto active = [](TStyleButton2* b, bool on) {
        if (b != nullptr && b->IsActive() != on)
            b->SetActive(on);
    };
    active(btnDenomi, mAllowDenominationSelect != 0 && bet == 0);
    // Up to two buttons carry the same id, so each is looked up by its position. SetCaptions()
    // does the same for its captions.
    for (int nth = 0; nth < 2; ++nth)
        active(FindButton("btnRepeat", nth), available != 0);
    active(btnLock, (available >= 1 || bet >= 1) && mLockButtonDisabled == 0 && lockLevel == 0);
    active(btnPay, CashOutAllowed());
    active(btnNeighb, true);
    if (btnCountersIllumination != nullptr)
        active(btnCountersIllumination,
               (mpGui != nullptr && mpGui->IsMenuOpen()) || mpGameClient->GetLocks().IsLocked(6));
    if (client != nullptr) {
        // Each view's switch only where the stake allows the other view.
        const int views = client->GetViewCompatibility();
        active(mTrackTwins[3], (views & 1) != 0);
        active(btnTrack, (views & 2) != 0);
    }
    if (btnStart != nullptr && client != nullptr)
        btnStart->SetSelected(!client->IsPlayboardLocked());
    // The chip in the client's hand is the selected chip button.
    if (const TBetStake* stake = CurrentStake(); stake != nullptr && client != nullptr)
        for (int i = 0; i < kChips; ++i)
            if (TStyleRadioButton* chip = pBtnChip[static_cast<size_t>(i)];
                chip != nullptr && static_cast<int64_t>(stake->chipValues[static_cast<size_t>(i)]) == client->GetChipValue() &&
                !chip->isSelected())
                chip->SetSelected(true);
    FrameJackpot(phase);
    TBottomPanel::logic();
}

// Sets the two jackpot counters before drawing. Index 0 is the gold pot and index 1 the silver,
// the same numbers the jackpot client uses for its levels.
void TBottomPanelQUENDO::drawLogic(gcn::Graphics* graphics)
{
    if (!isVisible())
        return;
    if (PotCyphersGold != nullptr || PotCyphersSilver != nullptr) {
        auto* jackpot =
            gApplication != nullptr ? dynamic_cast<TJackpotClient*>(gApplication->FindModule("JackpotClient1")) : nullptr;
        // A pot fraction of 0 or below would divide by nothing: it counts as one to one.
        int64_t numerator = mJackpotNumerator, denominator = mJackpotDenominator;
        if (numerator <= 0 || denominator <= 0) {
            if (!mLoggedBadFraction)
                Logf(LOG_WARN, 0, "QUENDO: the pot fraction %lld/%lld counts as 1/1", static_cast<long long>(numerator),
                     static_cast<long long>(denominator));
            mLoggedBadFraction = true;
            numerator = denominator = 1;
        }
        const std::array<TStyleCyphers2*, 2> pots = {PotCyphersGold, PotCyphersSilver};
        for (size_t level = 0; level < pots.size(); ++level) {
            TStyleCyphers2* pot = pots[level];
            if (pot == nullptr || jackpot == nullptr || mpGameClient == nullptr)
                continue;
            // The second argument is the worth of one credit in cents: a credit of 0.05 gives 5.
            const int64_t target = quendo::PotTarget(jackpot->GetLevelPot(static_cast<int>(level)),
                                                     std::llround(mpGameClient->CreditsToMoney(1) * 100.0), numerator,
                                                     denominator);
            // Never rolling down: a lower pot (a won jackpot) shows at once.
            if (pot->GetValue() < 1 || target < pot->GetValue())
                pot->SetValue(target, true);
            else if (target != pot->GetValue())
                pot->RollToValue(target);
        }
    }
    TBottomPanel::drawLogic(graphics);
}

void TBottomPanelQUENDO::draw(gcn::Graphics* graphics)
{
    if (plDenomi != nullptr) {
        // The jackpot frame and the last games panel lie over the denomination label, so it is
        // hidden while either is open.
        const bool covered = (mpJackpotFrameOwned && mpJackpotFrameOwned->isVisible()) ||
                             (mpLastGamesPanel != nullptr && mpLastGamesPanel->isVisible());
        // Equal values mean the label is out of step: visible though covered, or hidden though
        // free. Only then is it switched.
        if (plDenomi->isVisible() == covered)
            plDenomi->setVisible(!covered);
        const bool enabled = btnDenomi != nullptr && btnDenomi->IsActive();
        if (plDenomi->isEnabled() != enabled)
            plDenomi->setEnabled(enabled);
    }
    TBottomPanel::draw(graphics);
}

// Writes every caption in the current language, so it has to run again after a change of language
// or of the values shown in the texts. The language is -1 when no message module is found.
void TBottomPanelQUENDO::SetCaptions()
{
    TLangMessages* lang = stylecomp::FindLangMessages();
    const int language = lang != nullptr ? lang->GetCurrentLanguage() : -1;
    if (btnLang != nullptr) {
        btnLang->mLanguage = language;
        btnLang->SetCaption(Message(3, "SELECT LANGUAGE"), 0);
    }
    TextIfChanged(mMeterCaptions[0], mShowInCredits ? MyUtils::ToUpper(Message(1011, "Credit")) : GetCurrency());
    const std::array<std::pair<int32_t, const char*>, 5> meters = {
        std::pair<int32_t, const char*>{1013, "BET"}, {1012, "WIN"}, {1016, "MAX WIN"}, {1014, "LAST BET"},
        {1010, "LAST WIN"}};
    for (size_t i = 0; i < meters.size(); ++i)
        TextIfChanged(mMeterCaptions[i + 1], MyUtils::ToUpper(Message(meters[i].first, meters[i].second)));
    TextIfChanged(plDenomi, quendo::DenominationText(MoneyOfStake(1), GetCurrency()));
    WriteLimitTexts();

    // The caption-image buttons: the message in the button's case, cut before its first blank.
    auto image = [&](TStyleButton2* button, int32_t message, const char* text, bool upper) {
        if (button == nullptr)
            return;
        button->mLanguage = language;
        button->SetCaptionImage(quendo::FirstWord(Message(message, text), upper), message);
    };
    image(btnShowPossibleWins, 699, "Show Wins", true);
    image(btnLock, 676, "Lock", false);
    image(btnHelp, 677, "Help", false);
    image(btnLastGame, 1741, "Last Game", true);
    if (btnCreditsVisibility != nullptr) {
        // The whole text, the default for an empty message.
        std::string whole = MyUtils::ToUpper(Message(1742, "Show Credits"));
        btnCreditsVisibility->mLanguage = language;
        btnCreditsVisibility->SetCaptionImage(whole.empty() ? "SHOW CREDITS" : whole, 1742);
    }
    if (btnMute != nullptr) {
        const std::string whole = MyUtils::ToUpper(Message(1743, "Volume"));
        btnMute->SetCaption(whole.empty() ? "VOLUME" : whole, 1743);
    }
    image(btnPay, 717, "Cash Out", true);
    image(btnDenomi, 797, "Denomination", false);
    image(btnStart, 628, "START", true);
    for (int nth = 0; nth < 2; ++nth) {
        image(FindButton("btnRepeat", nth), 696, "Repeat Add", false);
        image(FindButton("btnUndo", nth), 695, "Delete", false);
        image(FindButton("btnDoubleUp", nth), 1717, "Double", true);
    }
    image(btnTrack, 697, "Track view", false);
    image(mTrackTwins[3], 698, "Table View", false);
    // Which bets exist depends on the wheel having a double zero. Only the finals and snake
    // buttons use capitals; the ids are wrapped in std::string so that their text is compared.
    for (const quendo::SpecialBet& bet : quendo::SpecialBets(IsDoubleZero()))
        image(FindButton(bet.id), bet.message, bet.text, std::string(bet.id) == "btnFinali" || std::string(bet.id) == "btnSnake");
    TextIfChanged(plJackpotLable, MyUtils::ToUpper(Message(944, "Jackpot")));
    TextIfChanged(plMalfunctionLabel, MyUtils::ToUpper(Message(765, "Malfunction voids all plays and pays")));
    if (mpStatistics)
        mpStatistics->UpdateTexts();
}
