// The PALVIN bottom panel at work on the game core and the test database: the guards every press
// passes, the chip rule and the keyboard's chip key, wide bets and the view switch, the pay button
// by its settings, the round's events (start, lights, win picture, eraser), and the per-frame
// meters, button states and chip radio, on the manual clock.
#include "PalvinStation.h"

#include "fwk/base/TextUtils.h"
#include "fwk/locks/TLocks.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleRadioButton.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/panel/TStatisticsFrame.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleLights.h"
#include "support/fwk/CapturedLog.h"
#include "support/game/GameTestApp.h"
#include "support/gui/StackOrder.h"

#include <guichan/basiccontainer.hpp>
#include <guichan/widgets/container.hpp>

namespace palvintest {
namespace {

using guitest::Children;
using guitest::StackIndex;

// Frame runs the panel's own logic once and moves neither the clock nor the queues, so tests with
// timers call those themselves. Cell reads the one column of the meters, where captions and values
// alternate: 0 and 1 credit, 2 and 3 bet, 4 the win's caption.
class PalvinPlay : public PalvinScreen {
protected:
    void Frame() { panel->logic(); }
    std::string Cell(int row) const { return panel->GetMetersList()->GetCellText(0, row); }
};

// A row opens one thing that must swallow the press, and the first row opens nothing, to show that
// the same press does work otherwise. Without that row the test would pass on a panel that ignores
// all presses.
TEST_F(PalvinPlay, EachGuardTakesThePressBeforeTheButtons)
{
    struct Row {
        const char* name;
        std::function<void()> arrange;
        const char* id;
        bool chipChanges;
    } rows[] = {
        {"nothing open", [] {}, "btnChip4", true},
        {"a lock", [this] {
             // Adding a lock only describes it; the Lock call with the same number 77 puts it in
             // force. The lambdas catch the fixture and not its objects, so they reach the panel
             // and client rebuilt for their row.
             client->GetLocks().AddLock(5, 77, TLocks::ADD_REPLACE, "Test lock", 0, "Stopped.");
             client->GetLocks().Lock(77);
         }, "btnChip4", false},
        {"the payout panel", [this] { panel->GetPayout()->setVisible(true); }, "btnChip4", false},
        {"the chooser", [this] { panel->GetCreditSelect()->setVisible(true); }, "btnChip4", false},
        {"the statistics window", [this] { panel->GetStatistics()->setVisible(true); }, "btnChip4",
         false},
        {"the jackpot video", [this] { panel->GetJackpotVideo()->setVisible(true); }, "btnChip4",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        MakePanel();
        Playing(1000);
        row.arrange();
        Press(row.id);
        // btnChip4 is index 3, since the ids count from 1 and the indexes from 0. A blocked press
        // must leave both the panel's choice and the client's value at the second chip; a guard
        // placed after either change would show here.
        EXPECT_EQ(panel->GetSelectedChip(), row.chipChanges ? 3 : 1);
        EXPECT_EQ(client->GetChipValue(), Chip(row.chipChanges ? 3 : 1));
    }
}

// The statistics button has to get past the guard that its own window sets up, or the window could
// not be closed with it. Another button closes the window too, but its press is used up by that:
// after btnChip5 the chip is still index 1.
TEST_F(PalvinPlay, TheStatisticsButtonPassesTheOpenWindowsGuardAndClosesIt)
{
    LoadStation();
    MakePanel();
    TStatisticsFrame* frame = panel->GetStatistics();
    Press("btnStatistics");
    EXPECT_TRUE(frame->IsShown());
    Press("btnStatistics");
    EXPECT_FALSE(frame->IsShown());
    Press("btnStatistics");
    Press("btnChip5");   // to the window, which closes on any other button
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(panel->GetSelectedChip(), 1);
}

// Two reasons can hide the meters, the window and a lock, and the end of one must not undo the
// other. The window is followed from frame to frame, so a Frame comes after each change to it.
TEST_F(PalvinPlay, TheMetersGiveWayToTheStatisticsWindowAndComeBackUnlessLocked)
{
    // The meters lie on the screen over the panel: left up, their bet and win rows stood over the
    // window's caption and its hot numbers.
    LoadStation();
    MakePanel();
    Playing(1000);
    TStatisticsFrame* frame = panel->GetStatistics();
    const gcn::Widget* meters = panel->GetMetersList();
    Frame();
    EXPECT_TRUE(meters->isVisible());
    Press("btnStatistics");
    Frame();
    EXPECT_FALSE(meters->isVisible()) << "under the open window";
    frame->setVisible(false);   // the window's fade at its end
    Frame();
    EXPECT_TRUE(meters->isVisible()) << "back with the window gone";

    // The window is opened and closed again while the lock holds. A frame that simply showed the
    // meters once the window was gone would bring them back over the locked screen. The unlock
    // shows them at once, without waiting for a frame.
    client->GetLocks().AddLock(5, 77, TLocks::ADD_REPLACE, "Test lock", 0, "Stopped.");
    client->GetLocks().Lock(77);
    panel->OnClientLock();
    frame->setVisible(true);
    Frame();
    frame->setVisible(false);
    Frame();
    EXPECT_FALSE(meters->isVisible()) << "the lock still hides them";
    panel->OnClientUnlock();
    EXPECT_TRUE(meters->isVisible());
}

TEST_F(PalvinPlay, ASecondPressOfTheChipInUseBetsAtTheCursor)
{
    LoadStation();
    MakePanel();
    Playing(1000);
    int x = 0, y = 0;
    // GetNumberSpot answers 0 when it has found the number and filled in x and y. The assertion
    // matters because with x and y left at 0 the bets below would be looked for at a wrong place.
    ASSERT_EQ(bets->GetNumberSpot(17, &x, &y), 0);
    client->SetCursor(x, y);
    Press("btnChip4");
    EXPECT_EQ(client->GetChipValue(), Chip(3)) << "the first press selects";
    EXPECT_EQ(client->GetBetAt(x, y), 0);
    Press("btnChip4");
    EXPECT_EQ(client->GetBetAt(x, y), Chip(3)) << "the second bets at the cursor";
    // The cursor at -1, -1 means there is none. The stake on number 17 must stay at one chip's
    // value; had this third press bet again at the old place, it would have doubled.
    client->SetCursor(-1, -1);
    Press("btnChip4");
    EXPECT_EQ(client->GetBetAt(x, y), Chip(3)) << "without a cursor it only selects";
    EXPECT_EQ(client->GetChipValue(), Chip(3));

    // The keyboard's chip key goes round the row; the chip radio follows on the next frame.
    for (int i = 0; i < 2; ++i)
        Press("btnChip");
    EXPECT_EQ(panel->GetSelectedChip(), 5);
    Press("btnChip");
    EXPECT_EQ(panel->GetSelectedChip(), 0) << "from chip 6 to chip 1";
    EXPECT_EQ(client->GetChipValue(), Chip(0));
    Press("btnChip");
    Frame();
    EXPECT_TRUE(panel->GetChip(1)->isSelected());
}

// The lateral width lives in the client and the radio in the panel, and a change of view or the
// screen saver must reset both. Drain empties the log, so the second check sees just what was
// posted after the first.
TEST_F(PalvinPlay, WideBetsTheViewSwitchAndTheScreenSaver)
{
    LoadStation();
    MakePanel();
    stationtest::ActionLog posted(*app, {"ToggleTrackMode"});
    Press("btnWideBet4");
    EXPECT_EQ(client->GetLateralWidth(), 4);
    EXPECT_TRUE(panel->FindRadio("btnWideBet4")->isSelected());

    // The event carries its number in the pointer itself, so it must not be dereferenced. 2
    // announces the racetrack, which shows the wide bets and the second track button and hides the
    // special bets; 1 announces the board and turns that round.
    panel->OnTableTrackToggle("OnTableTrackToggle", reinterpret_cast<void*>(intptr_t{2}));
    EXPECT_EQ(client->GetLateralWidth(), 4) << "the selected radio's width on the racetrack";
    EXPECT_TRUE(panel->FindRadio("btnWideBet6")->isVisible());
    EXPECT_FALSE(panel->FindButton("btnOrphans")->isVisible());
    EXPECT_TRUE(panel->GetTrackRacetrackButton()->isVisible());
    EXPECT_FALSE(panel->FindButton("btnTrack")->isVisible());

    // Leaving by the button resets the width to 0 straight away and posts the request to switch.
    // The widgets change later, when the toggle event arrives, and in this test that event is
    // called by hand.
    Press("btnTrack");
    EXPECT_EQ(client->GetLateralWidth(), 0);
    EXPECT_TRUE(panel->FindRadio("btnWideBet0")->isSelected());
    EXPECT_EQ(posted.Drain(), (std::vector<std::pair<std::string, int64_t>>{{"ToggleTrackMode", 3}}));

    Press("btnWideBet2");
    panel->OnTableTrackToggle("OnTableTrackToggle", reinterpret_cast<void*>(intptr_t{1}));
    EXPECT_EQ(client->GetLateralWidth(), 0) << "the board has no lateral width";
    EXPECT_FALSE(panel->FindRadio("btnWideBet2")->isVisible());
    EXPECT_TRUE(panel->FindButton("btnOrphans")->isVisible());
    panel->OnTableTrackToggle("OnTableTrackToggle", reinterpret_cast<void*>(intptr_t{7}));
    EXPECT_TRUE(panel->FindButton("btnOrphans")->isVisible()) << "another value changes nothing";

    Press("btnChip5");
    Press("btnWideBet6");
    // A chip and a width other than the starting ones are chosen first, so the reset has something
    // to undo. The next player finds width 0 and the second chip, and the view is asked for with
    // 2, where the button posted 3.
    panel->OnScreenSaverShow();
    EXPECT_EQ(client->GetLateralWidth(), 0);
    EXPECT_TRUE(panel->FindRadio("btnWideBet0")->isSelected());
    EXPECT_EQ(panel->GetSelectedChip(), 1);
    EXPECT_EQ(client->GetChipValue(), Chip(1));
    EXPECT_EQ(posted.Drain(), (std::vector<std::pair<std::string, int64_t>>{{"ToggleTrackMode", 2}}));
}

// One rule decides both the look of the button and what its press does, and the rows break one
// condition at a time. With the denomination setting 2 the button is active, yet the press opens
// no payout panel.
TEST_F(PalvinPlay, ThePayButtonFollowsItsSettingsAndOneCashOutRule)
{
    struct Row {
        const char* name;
        const char* denomination;
        const char* mode;
        int64_t credits;
        bool betOnTable;
        bool opens;
    } rows[] = {
        {"mode 0 opens the panel", "1", "0", 500, false, true},
        {"mode 3 as 0", "1", "3", 500, false, true},
        {"mode 1 pays nothing", "1", "1", 500, false, false},
        {"no credit", "1", "0", 0, false, false},
        {"a bet on the table", "1", "0", 500, true, false},
        {"the denomination's button", "2", "0", 500, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        app->SetParam("ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", row.denomination);
        app->SetParam("PAYOUT_BUTTON_DISABLED", row.mode);
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        MakePanel();
        Playing(row.credits);
        // The ledger's consent is set by hand, so a refused payout can come only from the
        // condition named in the row.
        ledger->canPayOut = true;
        if (row.betOnTable) {
            // The second chip is already in use after the build, so a single press of btnChip2
            // bets at the cursor. The assertion makes sure the row really has a bet, as otherwise
            // it would test the same as the first one.
            CursorOn(5);
            Press("btnChip2");
            ASSERT_GT(client->GetBetCredit(), 0);
        }
        stationtest::ActionLog posted(*app, {"CashOutButtonPressed"});
        Frame();
        // The button follows the cash-out rule; with the denomination setting 2 its press is the
        // denomination's.
        EXPECT_EQ(panel->FindButton("btnPay")->IsActive(), row.opens || std::string(row.denomination) == "2");
        // The keyboard's key reaches the handler whatever the button shows.
        Press("btnPay");
        // The panel may still be on its way in when it is asked, so either state counts as open.
        // The action has to be posted exactly once when it opens and not at all when it is
        // refused.
        EXPECT_EQ(panel->GetPayout()->isVisible() || panel->GetPayout()->IsShowing(), row.opens);
        EXPECT_EQ(posted.DrainNames().size(), row.opens ? 1u : 0u);
    }
}

// The double zero is needed for the number 37, its 00. The order is that of a real round: bets
// open with no target, bets close and the lights run, then the win number gives the lights their
// target and selects the picture.
TEST_F(PalvinPlay, TheRoundRunsTheLightsTheStartAndTheWinPicture)
{
    app->SetParam("IS_DOUBLE_ZERO", "1");
    LoadStation();
    MakePanel();
    TStyleButton2* start = panel->FindButton("btnStart");
    TStyleLights& lights = *panel->GetNumberLights();
    panel->OnBetsOpen();
    EXPECT_TRUE(start->IsActive());
    EXPECT_FALSE(lights.mRunning);
    EXPECT_EQ(lights.mTargetNumber, -1);

    Press("btnChip1");   // the eraser
    panel->OnBetsClosed();
    EXPECT_FALSE(start->IsActive());
    EXPECT_TRUE(lights.mRunning);
    // Index -1 takes the last round's picture away while the wheel turns. It is also why a
    // reported -1 has to be refused further down: passed on, it would wipe the winner's picture.
    EXPECT_EQ(panel->GetWinNumberImages()->GetIndex(), -1);
    EXPECT_EQ(panel->GetSelectedChip(), 1) << "the eraser gives way to the second chip";
    EXPECT_EQ(client->GetChipValue(), Chip(1));

    panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(intptr_t{37}));
    EXPECT_EQ(lights.mTargetNumber, 37);
    EXPECT_EQ(panel->GetWinNumberImages()->GetIndex(), 37) << "the double zero's picture";
    // 38 is the first number past the last valid index 37, and -1 the first below 0. Both must
    // leave target and picture as they were. On a single-zero wheel the highest number is 36.
    for (intptr_t bad : {intptr_t{38}, intptr_t{-1}}) {
        panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(bad));
        EXPECT_EQ(lights.mTargetNumber, 37) << bad;
        EXPECT_EQ(panel->GetWinNumberImages()->GetIndex(), 37) << bad;
    }

    // A third chip stays through the close.
    panel->OnBetsOpen();
    Press("btnChip3");
    panel->OnBetsClosed();
    EXPECT_EQ(panel->GetSelectedChip(), 2);
}

// The three conditions are met one after the other: active after the bets open, then credit, then
// a queued start. The log is not emptied in between, so the count of 1 at the end also proves that
// the earlier presses tried nothing.
TEST_F(PalvinPlay, StartNeedsItsOwnStateCreditAndAQueuedStart)
{
    LoadStation();
    MakePanel();
    stationtest::CapturedLog log;
    TStyleButton2* start = panel->FindButton("btnStart");
    Press("btnStart");
    EXPECT_EQ(log.Count("GAME_START"), 0) << "an inactive start sends nothing";
    panel->OnBetsOpen();
    Playing(0);
    Press("btnStart");
    EXPECT_TRUE(start->IsActive()) << "no credit: nothing happens";
    EXPECT_EQ(log.Count("GAME_START"), 0);
    Playing(500);
    // No master link here: the start is not queued, said so, and the button stays.
    Press("btnStart");
    EXPECT_EQ(log.Count("GAME_START signal NOT sent to wheelhost (code -1)."), 1);
    EXPECT_EQ(log.Count("GAME_START signal sent to wheelhost."), 0);
    EXPECT_TRUE(start->IsActive());

    // The blink without master item 18 keeps the normal look, on every run.
    ASSERT_NE(panel->GetBlinkTask(), nullptr);
    // Two runs are needed because a blink swaps the look on every call. If it swapped regardless
    // of the master's item, one of the two runs would leave the button looking inactive.
    for (int run = 0; run < 2; ++run) {
        panel->BtnStartBlink(panel->GetBlinkTask(), nullptr);
        EXPECT_FALSE(start->mLookInactive) << run;
    }
}

// Credits become money at 0.01 a credit, so 12 credits show as 0.12. The expected text comes from
// the same formatter the application uses, which keeps the test independent of the decimal
// separator.
TEST_F(PalvinPlay, TheMetersShowCreditsOrMoneyAndKeepTheBetUntilTheNextRoundsThirdSecond)
{
    LoadStation();
    MakePanel();
    Playing(12);
    if (!panel->IsShowInCredits())
        Press("btnCreditDisplayToggle");   // credits first, whatever the display mode starts with
    Frame();
    EXPECT_EQ(Cell(0), "Credit");
    EXPECT_EQ(Cell(1), "12");
    EXPECT_EQ(Cell(2), "Bet");
    EXPECT_EQ(Cell(4), "Win");
    Press("btnCreditDisplayToggle");
    Frame();
    EXPECT_EQ(Cell(0), "EUR");
    EXPECT_EQ(Cell(1), MyUtils::FloatToStr(2, true, 0.12));
    Press("btnCreditDisplayToggle");

    CursorOn(8);
    Press("btnChip2");
    const int64_t bet = client->GetBetCredit();
    ASSERT_GT(bet, 0);
    Frame();
    EXPECT_EQ(Cell(3), std::to_string(bet));
    EXPECT_EQ(panel->GetLastBetCredit(), bet);
    // The next round's bets open: what was shown stays three seconds, then goes.
    panel->OnBetsOpen();
    // The clock stops at 2999 ms, one short of the three seconds, and then goes on to 3001. Moving
    // the manual clock runs nothing by itself; RunQueues lets the due work happen, so it has to
    // follow each step.
    clock.Advance(2999);
    RunQueues();
    EXPECT_EQ(panel->GetLastBetCredit(), bet);
    clock.Advance(2);
    RunQueues();
    EXPECT_EQ(panel->GetLastBetCredit(), 0);
    // A table the player clears shows no bet.
    client->ClearBets(true);
    RunQueues();
    Frame();
    EXPECT_EQ(Cell(3), "0");
}

// The two buttons answer to different things. Locking needs credit and its setting, and a bet does
// not stop it; choosing a denomination needs no credit but is closed while a bet lies on the
// table. The states are brought up to date by the frame, hence the Frame before the checks.
TEST_F(PalvinPlay, TheButtonStatesFollowCreditBetsLocksAndSettings)
{
    struct Row {
        const char* name;
        const char* lockDisabled;
        const char* denomination;
        int64_t credits;
        bool bet;
        bool lock, denomi;
    } rows[] = {
        {"credit", "0", "1", 100, false, true, true},
        {"a bet", "0", "1", 100, true, true, false},
        {"nothing", "0", "1", 0, false, false, true},
        {"lock switched off", "1", "1", 100, false, false, true},
        {"no denomination choice", "0", "0", 100, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        app->SetParam("LOCK_BUTTON_DISABLED", row.lockDisabled);
        app->SetParam("ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", row.denomination);
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        MakePanel();
        Playing(row.credits);
        if (row.bet) {
            CursorOn(5);
            Press("btnChip2");
        }
        Frame();
        EXPECT_EQ(panel->FindButton("btnLock")->IsActive(), row.lock);
        EXPECT_EQ(panel->FindButton("btnDenomi")->IsActive(), row.denomi);
        EXPECT_EQ(panel->FindButton("btnDenomi")->GetCaption(), MyUtils::FloatToStr(2, true, 0.01))
            << "the money of one credit";
    }
}

} // namespace
} // namespace palvintest

namespace palvintest {
namespace {

// The lock's message (the system GUI's box, beside the panel in the same container) must stay over the
// LOCKED overlay on every frame: the frame keeps the overlay over the board, and once raised it hid
// the message's title line.
TEST_F(PalvinPlay, TheLockMessageStaysOverTheLockOverlayFrameAfterFrame)
{
    ASSERT_NO_FATAL_FAILURE(LoadStation());
    MakePanel();
    Playing(0);
    // A bare container is enough to stand for the message box, since only its place in the stack
    // is checked. It must be a child of the same container as the panel and the overlay, because
    // positions in different parents cannot be compared.
    gcn::Container messageBox;
    top.add(&messageBox);
    panel->SetLockMessageBox(&messageBox);
    client->GetLocks().AddLock(5, 77, TLocks::ADD_REPLACE, "Test lock", 0, "Stopped.");
    client->GetLocks().Lock(77);
    panel->OnClientLock();
    ASSERT_TRUE(panel->GetLockPanel()->isVisible());
    // One frame would not do: the overlay is raised over the board by the frame itself, so a
    // message on top after the first could be buried by the next. The wanted order from below is
    // board, overlay, message.
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        const int overlayAt = StackIndex(panel->GetLockPanel());
        const int boxAt = StackIndex(&messageBox);
        // Checked first because a missing overlay would have a low index and let the comparison
        // with the box succeed for nothing.
        ASSERT_GE(overlayAt, 0);
        EXPECT_GT(boxAt, overlayAt) << "frame " << frame << ": the message under the overlay";
        EXPECT_GT(overlayAt, StackIndex(panel.get())) << "frame " << frame << ": the overlay under the board";
    }
    // The container is a local and dies at the end of this body, before the fixture takes the
    // panel down. The panel and the top container must let go of it here, or they would keep
    // pointers to a dead widget.
    panel->SetLockMessageBox(nullptr);
    top.remove(&messageBox);
}

// The error text is written by the frame and not by an event, so one frame without a link is
// enough to bring up the label and both lines of the box.
TEST_F(PalvinPlay, ALostMasterIsSaidOnEveryFrameAndMissingDevicesHideTheirLines)
{
    LoadStation();
    MakePanel();
    Frame();   // no wheel, so no master link
    EXPECT_EQ(panel->GetNetworkErrorLabel()->getCaption(), "No master!");
    EXPECT_EQ(panel->GetMessageBox()->GetCellText(0, 1), "CRITICAL ERROR:");
    EXPECT_EQ(panel->GetMessageBox()->GetCellText(0, 2), "Communication error with central computer.");
    for (TStyleLabel* line : {panel->GetBillStatusLabel(), panel->GetTicketStatusLabel(), panel->GetCoinStatusLabel()})
        EXPECT_FALSE(line->isVisible()) << line->getCaption();
    // A hidden panel's frame changes nothing.
    panel->GetNetworkErrorLabel()->SetText("unchanged", 0);
    panel->SetPanelVisible(false);
    Frame();
    EXPECT_EQ(panel->GetNetworkErrorLabel()->getCaption(), "unchanged");
}

} // namespace
} // namespace palvintest
