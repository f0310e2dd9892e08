// The TREVIX player screen's behaviour on the game core and the test database (no window): the
// button handler's gates (locks, open pop-ups, the jackpot show) and the insert-credit hint; the
// eraser chip's clear sequence; the repeat and neighbours guards on the manual clock; START; the
// cash-out switch; the round handlers; lock and unlock; the view switch; START's blink; a destroyed
// panel that nothing reaches any more.
#include "TrevixScreen.h"

#include "fwk/locks/TLocks.h"
#include "game/bets/TBetStake.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "layouts/trevix/TStatisticsFrame_TREVIX.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/board/TBoardGraphics.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TJackpotHistoryPanel.h"

namespace trevixtest {
namespace {

// Tests that need a parameter in place set it before calling Build, because Build loads the
// station and makes the panel in one go.
class TrevixBehaviour : public TrevixScreen {
protected:
    // The station must load before the panel is made, since the panel's board module cannot load
    // without a game core. Passing 0 leaves bets open with no credit, the state that the
    // insert-credit hint and the START test need.
    void Build(int64_t credits = 1000)
    {
        LoadStation();
        MakePanel();
        Playing(credits);
    }
    // Gives an empty string both when there is no message box and when it is hidden, so text left
    // in a hidden box never counts as shown.
    std::string MiddleLine() const
    {
        TMessageBox* box = panel->GetMessageBox();
        return box != nullptr && box->isVisible() ? box->GetCellText(0, 2) : std::string();
    }
    // Button ids count from 1 and GetChip counts from 0, so the eraser is chip 0 here and
    // "btnChip1" in a press.
    TStyleRadioButton* Eraser() const { return panel->GetChip(0); }
};

// Every row presses one button in one state and checks three results: the chip value at the
// client, the panel's chip index and the hint.
TEST_F(TrevixBehaviour, APressPassesTheGatesInOrder)
{
    enum class Gate { None, Locked, Payout, Statistics, JackpotShow };
    struct Row {
        Gate gate;
        const char* id;
        bool placed;      // chip 3 taken
        bool hint;        // "--- INSERT CREDIT ---"
    } rows[] = {
        {Gate::None, "btnChip3", true, true},         {Gate::None, "noSuchButton", false, true},
        {Gate::Locked, "btnChip3", false, false},     {Gate::Locked, "btnLock", false, false},
        {Gate::Payout, "btnChip3", false, false},     {Gate::Statistics, "btnChip3", false, false},
        {Gate::JackpotShow, "btnChip3", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.id) + " gate " + std::to_string(static_cast<int>(row.gate)));
        // The framework sets the fixture up only once per test, so each row tears it down and sets
        // it up again by hand. Otherwise a lock or an open window from one row would still stand
        // in the next.
        TearDown();
        SetUp();
        Build(0);   // bets open, no credit: the hint's case
        panel->SetPanelVisible(true);
        switch (row.gate) {
        case Gate::None: break;
        case Gate::Locked: client->GetLocks().Lock(1); break;
        case Gate::Payout: panel->GetPayout()->SetVisible(true); break;
        case Gate::Statistics: panel->GetStatistics()->setVisible(true); break;
        // The show is either a picture or a video, depending on what the panel has, so the row
        // makes visible whichever one exists.
        case Gate::JackpotShow:
            if (panel->GetJackpotWinPicture() != nullptr)
                panel->GetJackpotWinPicture()->setVisible(true);
            else
                panel->GetJackpotVideo()->setVisible(true);
            break;
        }
        // Read before the press, so that a row with placed set proves a change to chip 3 and not a
        // chip that was already in hand.
        const int64_t before = client->GetChipValue();
        Press(row.id);
        EXPECT_EQ(client->GetChipValue() == Chip(2) && before != Chip(2), row.placed);
        EXPECT_EQ(panel->GetChipIndex() == 2, row.placed);
        // The unknown id takes no chip but still brings the hint, so the hint hangs on the gates
        // and the missing credit and not on which button was pressed. Behind a closed gate neither
        // may happen.
        EXPECT_EQ(MiddleLine() == "--- INSERT CREDIT ---", row.hint) << MiddleLine();
    }
}

// An open window takes the presses of other buttons, but its own button must still reach the
// panel, or the player could not close it with that button.
TEST_F(TrevixBehaviour, TheStatisticsButtonStillClosesAnOpenWindow)
{
    Build();
    TStatisticsFrame_TREVIX* window = panel->GetStatistics();
    // Runs the deferred draw work and the window's own logic twice, moving the clock 250 ms each
    // time, 500 ms in all. IsShown is read only after this, as the window does not change over
    // within the press.
    auto fade = [&] {
        for (int i = 0; i < 2; ++i) {
            app->ExecuteDeferredDrawMethods(nullptr);
            window->drawLogic(nullptr);
            clock.Advance(250);
        }
    };
    // Makes START active, which the last part of the test relies on.
    panel->OnBetsOpen();
    Press("btnStatistics");
    fade();
    ASSERT_TRUE(window->IsShown());
    Press("btnStatistics");
    fade();
    EXPECT_FALSE(window->IsShown()) << "the button itself is not handed to the window";
    Press("btnStatistics");
    fade();
    ASSERT_TRUE(window->IsShown());
    // A press without credit logs nothing about GAME_START either, so credit is set to leave the
    // open window as the only reason for the silence.
    ledger->SetCredits(credit::CreditArray::Of(1000, 0, 0));
    stationtest::CapturedLog log;
    Press("btnStart");   // the window's, not START's
    // START also stays active when the link refuses the signal, so this check alone does not show
    // who got the press. The log check after it does: a press that reached START would have logged
    // either the sent or the not-sent line.
    EXPECT_TRUE(panel->GetStart()->IsActive());
    for (const auto& [level, text] : log.Lines())
        EXPECT_EQ(text.find("GAME_START"), std::string::npos) << text;
}

// Three presses of the same button do three things: take the eraser, clear the cursor's cell, then
// clear the whole table or be refused. The caption tells the player which step was reached.
TEST_F(TrevixBehaviour, TheEraserClearsTheCellThenEverythingAndSaysSo)
{
    // Without a master clearing everything is refused outside betting's phases (the client's
    // "DISABLE_CLEAR_ALL_AFTER_BLOW"); with it off the clear goes through.
    struct Row {
        const char* refuseAfterBlow;
        bool betsLeft;          // a bet elsewhere stays after the cell's clear
        const char* second;     // the caption after the second press
        // With bets of 5 on 17 and on 20, the cell's clear leaves 5. A refused third press keeps
        // that 5; an allowed one leaves 0. With no second bet nothing is left to refuse, so the
        // caption is "Delete" even with the parameter at "1".
        int64_t leftOnTable;
    } rows[] = {{"0", true, "Delete", 0}, {"1", true, "Denied", 5}, {"1", false, "Delete", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.refuseAfterBlow) + (row.betsLeft ? " bets left" : " none left"));
        TearDown();
        SetUp();
        // Set after SetUp and before Build, so that the value is there when the station loads.
        app->SetParam("DISABLE_CLEAR_ALL_AFTER_BLOW", row.refuseAfterBlow);
        Build();
        BetOn(17, 5);
        if (row.betsLeft)
            BetOn(20, 5);
        // The second press clears the cell under the cursor, so the cursor has to stand on the bet
        // at 17 and not on the one at 20.
        CursorOn(17);
        // The check after the first press reads a chip value of 0 as the eraser being in hand,
        // which only works if that chip is worth 0 in the stake.
        ASSERT_EQ(Chip(0), 0) << "the demo stake's eraser has no value";
        Press("btnChip1");
        EXPECT_EQ(client->GetChipValue(), 0) << "the first press takes the eraser";
        EXPECT_TRUE(Eraser()->isSelected());
        Press("btnChip1");
        EXPECT_EQ(Eraser()->getCaption(), "Clear All");
        // The panel gives the caption on its own as well as through the button, and the two must
        // agree.
        EXPECT_EQ(panel->GetChip1Caption(), "Clear All");
        EXPECT_EQ(client->GetBetCredit(), row.betsLeft ? 5 : 0);
        Press("btnChip1");
        EXPECT_EQ(Eraser()->getCaption(), row.second);
        EXPECT_EQ(Eraser()->getFont(), panel->GetFont(TBottomPanelTREVIX::App11)) << "the small font";
        EXPECT_EQ(client->GetBetCredit(), row.leftOnTable);
    }
}

TEST_F(TrevixBehaviour, ALongClearAllTextTakesTheSmallFont)
{
    Build();
    // Replaced after Build, so the text has to be fetched at the press and not kept from
    // construction.
    texts->texts[1718] = "Borrar todas";   // 12 characters
    BetOn(17, 5);
    BetOn(20, 5);
    CursorOn(17);
    Press("btnChip1");
    // The font before the change must differ from the small one, or the last check would pass
    // without any switch having happened.
    gcn::Font* before = Eraser()->getFont();
    ASSERT_NE(before, panel->GetFont(TBottomPanelTREVIX::App11));
    Press("btnChip1");
    EXPECT_EQ(Eraser()->getCaption(), "Borrar todas");
    EXPECT_EQ(Eraser()->getFont(), panel->GetFont(TBottomPanelTREVIX::App11));
}

// The first press only takes the chip. A press of the chip already in hand places one chip's value
// on the cell under the cursor.
TEST_F(TrevixBehaviour, ASecondPressOfTheChipInHandBetsOnTheCursorsCell)
{
    Build();
    Press("btnChip3");
    EXPECT_EQ(client->GetChipValue(), Chip(2));
    EXPECT_EQ(client->GetBetCredit(), 0);
    client->SetCursor(-1, -1);
    Press("btnChip3");
    EXPECT_EQ(client->GetBetCredit(), 0) << "off the board only the chip is taken again";
    CursorOn(8);
    Press("btnChip3");
    EXPECT_EQ(client->GetBetCredit(), Chip(2));
}

// Both buttons ignore a press that follows an accepted one too soon. The time counts from the last
// accepted press, so an ignored press does not prolong the wait.
TEST_F(TrevixBehaviour, RepeatAndNeighboursIgnoreTheQuickSecondPress)
{
    Build();
    BetOn(17, 1);
    // Repeat doubles the table here: 1, 2, then not within 200 ms, then 4.
    struct Step {
        const char* id;
        // Added to the clock before the press. The second press comes 199 ms after the first and
        // is ignored. The third comes 2 ms later, 201 ms after the first, and doubles 2 to 4; had
        // the ignored press restarted the wait, only 2 ms would have passed.
        uint32_t after;
        int64_t bet;
    } steps[] = {{"btnRepeat", 0, 2}, {"btnRepeat", 199, 2}, {"btnRepeat", 2, 4}};
    for (const Step& step : steps) {
        clock.Advance(step.after);
        Press(step.id);
        EXPECT_EQ(client->GetBetCredit(), step.bet) << step.id << " +" << step.after;
    }
    // Neighbours: accepted, ignored at 100 ms, accepted after.
    CursorOn(0);
    const int64_t start = client->GetBetCredit();
    // No time has passed since the accepted repeat, yet this press must work, so the two buttons
    // do not share one guard.
    Press("btnNeighb");
    const int64_t once = client->GetBetCredit();
    EXPECT_GT(once, start);
    clock.Advance(100);
    Press("btnNeighb");
    EXPECT_EQ(client->GetBetCredit(), once);
    // Brings the time since the accepted press to 101 ms: exactly 100 is still too early, one more
    // is enough.
    clock.Advance(1);
    Press("btnNeighb");
    EXPECT_GT(client->GetBetCredit(), once);
}

// START may turn inactive only once the signal is really queued. If it did so after a failure, the
// player could not try again.
TEST_F(TrevixBehaviour, StartStaysWhenNoCreditOrWhenTheLinkDidNotQueueIt)
{
    Build(0);
    stationtest::CapturedLog log;
    panel->OnBetsOpen();
    ASSERT_TRUE(panel->GetStart()->IsActive());
    EXPECT_EQ(panel->GetStart()->GetCaption(), "START");
    Press("btnStart");
    EXPECT_TRUE(panel->GetStart()->IsActive()) << "no credit";
    for (const auto& [level, text] : log.Lines())
        EXPECT_EQ(text.find("GAME_START"), std::string::npos) << "nothing said without credit: " << text;
    // Credit, but the test's wheel has no master listening: the link answers an error code.
    ledger->SetCredits(credit::CreditArray::Of(1000, 0, 0));
    // The same log goes on from the first press, which was just shown to have written no
    // GAME_START line, so what is found below comes from this press.
    Press("btnStart");
    EXPECT_TRUE(panel->GetStart()->IsActive()) << "the player may press again";
    bool warned = false, claimed = false;
    for (const auto& [level, text] : log.Lines()) {
        // Searched only up to "(code", because the error code after it is not part of what the
        // test fixes.
        warned = warned || text.find("GAME_START signal NOT sent to wheelhost (code") != std::string::npos;
        claimed = claimed || text == "GAME_START signal sent to wheelhost.";
    }
    EXPECT_TRUE(warned);
    EXPECT_FALSE(claimed);
}

TEST_F(TrevixBehaviour, CashOutSwitchedOffDoesNothingAndSaysNothing)
{
    // The value "1" switches the button off; "0" and "2" both leave it on, with and without a
    // confirmation.
    app->SetParam("PAYOUT_BUTTON_DISABLED", "1");
    Build();
    // Captured only after Build, so the lines examined are those of the press.
    stationtest::CapturedLog log;
    Press("btnPay");
    for (const auto& [level, text] : log.Lines())
        EXPECT_EQ(text.find("PayOut"), std::string::npos) << text;
    EXPECT_FALSE(panel->GetPayout()->isVisible());
}

TEST_F(TrevixBehaviour, TheJackpotBoxOpensTheHistoryWhenNoPotRolls)
{
    // The base makes the history panel for the TREVIX layout variant.
    struct Variant {
        // LayoutVariant outlives the test, so its old value is kept and the destructor puts it
        // back, even when a failed ASSERT leaves the test early.
        int32_t saved = LayoutVariant;
        Variant() { LayoutVariant = 1; }
        ~Variant() { LayoutVariant = saved; }
    } variant;
    Build();
    TJackpotHistoryPanel* history = panel->GetJackpotHistoryPanel();
    ASSERT_NE(history, nullptr);
    ASSERT_FALSE(history->isVisible());
    Press("btnJackpotHistory");
    EXPECT_TRUE(history->isVisible());
    EXPECT_EQ(MiddleLine(), "") << "no insert-credit hint after it";
}

// Walks one round in order: bets open, the old amounts go, bets close, the winning number arrives.
// Each part starts from the state the one before it left.
TEST_F(TrevixBehaviour, TheRoundHandlersFollowTheRound)
{
    Build();
    Seed({5});
    TStyleImageList* picture = panel->GetLastWin();
    ASSERT_NE(picture, nullptr);
    // PostAction only queues the action; the panel's handler runs in RunQueues.
    app->PostAction("SAOpenBetsEnter", nullptr, wsfwk_sdl2::AHT_ANY);
    RunQueues();
    EXPECT_TRUE(panel->GetStart()->IsActive());
    // The eraser in hand when bets close: chip 2 is taken for the next round.
    Press("btnChip1");
    ASSERT_EQ(panel->GetChipIndex(), 0);
    // The clock has not moved since bets opened, so the 3001 ms that follow end just past the 3 s.
    panel->ShowAmounts(10, 20);
    clock.Advance(3001);
    RunQueues();
    EXPECT_EQ(panel->GetLastWinCredit(), 0) << "the last round's amounts go 3 s after bets open";
    EXPECT_EQ(picture->GetIndex(), -1);
    panel->GetStatistics()->setVisible(true);   // an open window does not swallow the chip change
    app->PostAction("SACloseBetsEnter", nullptr, wsfwk_sdl2::AHT_ANY);
    RunQueues();
    EXPECT_FALSE(panel->GetStart()->IsActive());
    // Index 1 is chip 2. The eraser must not stay in hand once bets are closed.
    EXPECT_EQ(panel->GetChipIndex(), 1);
    EXPECT_EQ(client->GetChipValue(), Chip(1));
    EXPECT_TRUE(panel->GetChip(1)->isSelected());
    EXPECT_TRUE(panel->GetStatistics()->isVisible());
    panel->GetStatistics()->setVisible(false);

    // The winning number: 37 is 00's picture; 38 and -1 change nothing.
    for (const auto& [number, shown] : {std::pair{37, 37}, std::pair{38, 37}, std::pair{-1, 37}, std::pair{12, 12}}) {
        // The number travels in the pointer value itself and nothing is dereferenced. Each
        // expected picture builds on the one before: 37 shows 37, then 38 and -1 leave it, then 12
        // replaces it, so the order of the pairs matters.
        panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(static_cast<intptr_t>(number)));
        EXPECT_EQ(picture->GetIndex(), shown) << number;
    }
    // The newest number stands first. With 12 directly before 37, the refused 38 and -1 have left
    // no entry in between.
    EXPECT_EQ(panel->GetNumberBar()->GetEntry(0).number, 12);
    EXPECT_EQ(panel->GetNumberBar()->GetEntry(1).number, 37);
}

// Lock 1 is the general lock and lock 3 stands for the others. Both disable the panel and the
// board, but only lock 1 also hides the six meter values and the time bar.
TEST_F(TrevixBehaviour, OnlyTheGeneralLockHidesTheAmounts)
{
    for (const uint32_t lock : {1u, 3u}) {
        SCOPED_TRACE(lock);
        TearDown();
        SetUp();
        Build();
        client->GetLocks().Lock(lock);
        // The handler gets no lock number, so the lock has to be set at the client before the
        // call. The way back keeps the same order: unlock first, then the handler.
        panel->OnClientLock();
        EXPECT_FALSE(panel->isEnabled());
        EXPECT_FALSE(panel->GetBoardPanel()->isEnabled());
        for (int row = 0; row < 6; ++row)
            EXPECT_EQ(panel->GetMeterValue(row)->isVisible(), lock != 1) << row;
        EXPECT_EQ(panel->GetTimeBar()->isVisible(), lock != 1);
        client->GetLocks().Unlock(lock);
        panel->OnClientUnlock();
        EXPECT_TRUE(panel->isEnabled());
        EXPECT_TRUE(panel->GetBoardPanel()->isEnabled());
        EXPECT_FALSE(panel->GetVideo()->isEnabled()) << "a video that failed to load stays off";
        for (int row = 0; row < 6; ++row)
            EXPECT_TRUE(panel->GetMeterValue(row)->isVisible()) << row;
        EXPECT_TRUE(panel->GetTimeBar()->isVisible());
    }
}

// A switch comes as two actions, the toggle when the fade starts and the finish when it ends, and
// buttons may change at either one.
TEST_F(TrevixBehaviour, TheViewSwitchShowsEachViewsButtons)
{
    Build();
    // The view is passed in the pointer value: 1 is the board, 2 the racetrack.
    auto value = [](int v) { return reinterpret_cast<void*>(static_cast<intptr_t>(v)); };
    // Some ids exist twice, so nth picks the button: for "btnTrack" and "btnRepeat" 0 is the board
    // view's and 1 the racetrack's.
    auto shown = [&](const char* id, int nth = 0) { return panel->FindWidget(id, nth)->isVisible(); };
    // To the racetrack with "+2" chosen: its width is taken.
    Press("btnWideBet2");
    panel->OnTableTrackToggle("OnTableTrackToggle", value(2));
    EXPECT_EQ(client->GetLateralWidth(), 2);
    EXPECT_TRUE(shown("btnTrack", 1));
    EXPECT_TRUE(shown("btnZeroGameTrack"));
    EXPECT_TRUE(shown("btnWideBet4"));
    // The leaving buttons below the board go at once, while those placed on the board panel, such
    // as "btnTrack", stay until the finish. On the way back "btnWideBet2" and "btnZeroGameTrack"
    // show the same difference.
    EXPECT_FALSE(shown("btnZerroGame"));
    EXPECT_FALSE(shown("btnMax"));
    EXPECT_TRUE(shown("btnTrack", 0)) << "until the fade ends";
    panel->OnTableTrackFinish("OnTableTrackFinish", value(2));
    EXPECT_FALSE(shown("btnTrack", 0));
    EXPECT_FALSE(shown("btnRepeat", 0));
    EXPECT_TRUE(shown("btnOrphans")) << "in both views";
    // Back to the board: width 0, its buttons back, the racetrack's gone at the end of the fade.
    panel->OnTableTrackToggle("OnTableTrackToggle", value(1));
    EXPECT_EQ(client->GetLateralWidth(), 0);
    EXPECT_TRUE(shown("btnZerroGame"));
    EXPECT_TRUE(shown("btnTrack", 0));
    EXPECT_FALSE(shown("btnWideBet2"));
    EXPECT_TRUE(shown("btnZeroGameTrack"));
    panel->OnTableTrackFinish("OnTableTrackFinish", value(1));
    EXPECT_FALSE(shown("btnZeroGameTrack"));
    EXPECT_FALSE(shown("btnTrack", 1));
    EXPECT_TRUE(shown("btnNeighb"));
}

TEST_F(TrevixBehaviour, StartBlinksOnlyWhileAGameCanStart)
{
    Build(0);
    TStyleButton2* start = panel->GetStart();
    wsfwk_sdl2::TTimedTaskHandler* task = panel->GetBlinkTask();
    // Without this the checks below would pass simply because no blink task was there to run.
    ASSERT_NE(task, nullptr);
    // The test's wheel has no master state: item 18 reads as none, so no blink with or without credit.
    for (const int64_t credits : {0, 1000}) {
        ledger->SetCredits(credit::CreditArray::Of(credits, 0, 0));
        // Looks at several runs, as a blink alternates and a single look could fall on its normal
        // half.
        for (int run = 0; run < 4; ++run) {
            clock.Advance(500);
            RunQueues();
            EXPECT_FALSE(start->mLookInactive) << credits << " run " << run;
        }
    }
}

TEST_F(TrevixBehaviour, ADestroyedPanelIsReachedByNothing)
{
    Build();
    panel->OnBetsOpen();   // two one-shot tasks pending
    // Fetched while the panel still exists, since it cannot be asked after the reset.
    wsfwk_sdl2::TAppModule* board = panel->BoardModule();
    panel.reset();
    // The panel's end does not free the board module. The test deletes it only if it is not the
    // one the application holds as "BoardGraphics1", which is left to the application.
    if (board != nullptr && app->FindModule("BoardGraphics1") != board)
        delete board;
    for (const char* name : {"SAOpenBetsEnter", "SACloseBetsEnter", "SACalculateWinsCreate", "SACalculateWinsExecute",
                             "SAWaitGUIDoneExit", "OnClientLock", "OnClientUnlock", "OnTableTrackToggle",
                             "OnTableTrackFinish", "OnScreenSaverShow", "OnBetsStakeChange", "OnPremioSelect_X",
                             "OnClearFichasToMoneyGamble", "OnSetVirtualCreditCoefficient", "LanguageChanged"})
        app->PostAction(name, nullptr, wsfwk_sdl2::AHT_ANY);
    // Forty steps of 500 ms make 20 s, far beyond the 3 s after which the amounts of the last
    // round are cleared, so a task left behind would have come due.
    for (int i = 0; i < 40; ++i) {
        clock.Advance(500);
        RunQueues();
    }
    // There is no value left to compare: the test passes by getting here without a crash.
    SUCCEED() << "nothing ran on the gone panel";
}

} // namespace
} // namespace trevixtest
