// The two-press lock button and the lock overlay of the bottom panel, on the time seam; and the
// round's effect on the last-game and help buttons, the credits panel and the latched amounts.
#include "BottomPanelFixture.h"

#include "support/fwk/CapturedLog.h"

#include "fwk/base/TimeUtils.h"
#include "gui/comp/TStyleButton2.h"

namespace paneltest {
namespace {

// Each test calls Build() itself, because the fixture's own SetUp makes no panel. The test that
// needs a panel without a message box repeats the other steps by hand.
class BottomPanelLock : public BottomPanelTest {
public:
    void Build()
    {
        LoadStation();
        MakePanel();
        AddMessageBox();
        // Releases the locks first, so a later UserLocked() answer comes from the test's own
        // steps.
        Locks().SetAll(64, false);
    }
    TLocks& Locks() { return client->GetLocks(); }
    bool UserLocked() { return Locks().IsLocked(TAnyGameClient::LOCK_USER); }
};

const Lines3 kPressAgain = {"", "Press lock again to lock...", ""};
const Lines3 kLocked = {"", "Playboard is locked", ""};

TEST_F(BottomPanelLock, SecondPressWithinTheTimeLocks)
{
    Build();
    panel->ToggleLock();
    EXPECT_TRUE(panel->IsLockPending());
    EXPECT_FALSE(UserLocked());
    EXPECT_EQ(Lines(), kPressAgain);
    EXPECT_EQ(ShownFor(), 4000);

    Advance(3999);
    // Running the queues here gives the reset task its chance. Without this, the flag could still
    // be set just because nothing had run.
    RunQueues();
    EXPECT_TRUE(panel->IsLockPending()) << "still within the time";
    panel->ToggleLock();
    EXPECT_TRUE(UserLocked());
    EXPECT_FALSE(panel->IsLockPending());
    // Lines() gives "<hidden>" for a box that is not showing, so the fade has to end before the
    // box is asked.
    FinishFade(panel->mpMessageBox);
    EXPECT_EQ(Lines()[0], "<hidden>") << "no other lock: the box just goes";
}

TEST_F(BottomPanelLock, AfterTheTimeTheFirstPressStartsOver)
{
    Build();
    panel->ToggleLock();
    Advance(4000);
    RunQueues();
    EXPECT_TRUE(panel->IsLockPending()) << "the task runs once more than 4000 ms have passed";
    // The limit is exclusive: at 4000 ms after the press the flag still stands, and this one extra
    // millisecond makes it 4001 and lets the reset run.
    Advance(1);
    RunQueues();
    EXPECT_FALSE(panel->IsLockPending());
    // "@-1" marks the test's direct call and "@0" the call made from the main queue, so the list
    // checks both the number of calls and where the reset ran.
    EXPECT_EQ(panel->Calls(), (std::vector<std::string>{"ToggleLock@-1", "ResetLockPending@0"}))
        << "the reset runs once, on the main queue";

    // The first press's text is taken away, so the lines read below can come from the new press
    // alone.
    panel->mpMessageBox->HideMessage();
    panel->ToggleLock();
    EXPECT_FALSE(UserLocked());
    EXPECT_TRUE(panel->IsLockPending());
    EXPECT_EQ(Lines(), kPressAgain);
    // The new first press has a full time of its own.
    Advance(3000);
    RunQueues();
    EXPECT_TRUE(panel->IsLockPending());
    // 3000 + 1001 = 4001 ms since the new first press, just past its limit.
    Advance(1001);
    RunQueues();
    EXPECT_FALSE(panel->IsLockPending());
}

// The blink stamp: 1 from the constructor (due at once), 0 never due, a tick count due once 1 ms
// has passed; a stamp the tick counter wrapped past is logged, moved to the tick count and that
// one call answers false.
TEST_F(BottomPanelLock, TheBlinkIsDueFromItsStampAndAWrappedStampMovesOnce)
{
    Build();
    EXPECT_EQ(panel->GetBlinkStamp(), 1u);
    EXPECT_TRUE(panel->IsBlinkDue());
    panel->StopBlink();
    EXPECT_FALSE(panel->IsBlinkDue());
    const uint32_t now = MyUtils::GetTicks();
    panel->SetBlinkStart(now);
    EXPECT_FALSE(panel->IsBlinkDue()) << "no time has passed";
    Advance(1);
    EXPECT_TRUE(panel->IsBlinkDue());
    EXPECT_EQ(panel->GetBlinkStamp(), now) << "asking does not move the stamp";

    stationtest::CapturedLog log;
    // A stamp 0x80000000 ahead makes the unsigned difference, ticks minus stamp, come out as
    // 0x80000000. That is half the 32-bit range, which the panel takes for a wrapped counter and
    // not for elapsed time.
    panel->SetBlinkStart(MyUtils::GetTicks() + 0x80000000u);
    EXPECT_FALSE(panel->IsBlinkDue());
    EXPECT_EQ(panel->GetBlinkStamp(), MyUtils::GetTicks()) << "the wrapped stamp is written back";
    EXPECT_EQ(log.Count("SDLGetTicks overflow detected"), 1);
    // The stamp now equals the tick count, so one millisecond makes the blink due again, as after
    // an ordinary start.
    Advance(1);
    EXPECT_TRUE(panel->IsBlinkDue());
    EXPECT_EQ(log.Count("SDLGetTicks overflow detected"), 1) << "logged once";
}

TEST_F(BottomPanelLock, WithAnotherLockTheSecondPressSaysLockedAndStillLocks)
{
    Build();
    Locks().Lock(TAnyGameClient::LOCK_OUT_OF_ORDER);
    panel->ToggleLock();
    EXPECT_EQ(Lines(), kPressAgain);
    // The same second press hides the box when no other lock is held. With the out-of-order lock
    // set, it puts the locked text there instead.
    panel->ToggleLock();
    EXPECT_EQ(Lines(), kLocked);
    EXPECT_EQ(ShownFor(), 4000);
    EXPECT_TRUE(UserLocked());
}

TEST_F(BottomPanelLock, WhileUserLockedEveryPressIsASecondOne)
{
    Build();
    // The lock is set directly, with no press before it. Each press then takes the second-press
    // path: nothing becomes pending, no text comes up, and the lock is not toggled off.
    Locks().Lock(TAnyGameClient::LOCK_USER);
    for (int i = 0; i < 3; ++i) {
        panel->ToggleLock();
        EXPECT_FALSE(panel->IsLockPending());
        EXPECT_EQ(Lines()[0], "<hidden>");
        EXPECT_TRUE(UserLocked());
    }
}

TEST_F(BottomPanelLock, NoMessageBoxStillLocks)
{
    LoadStation();
    MakePanel();
    // Build() is not used because it would add the message box. Both presses must cope with the
    // panel's box pointer being null.
    Locks().SetAll(64, false);
    panel->ToggleLock();
    panel->ToggleLock();
    EXPECT_TRUE(UserLocked());
}

// The pending-lock task goes with the panel: nothing runs on a freed panel.
TEST_F(BottomPanelLock, PendingTaskDiesWithThePanel)
{
    Build();
    panel->ToggleLock();
    panel.reset();
    // 5000 ms is well past the 4000 ms limit, so a task that had outlived the panel would run now.
    // There is no expectation to check: touching the freed panel is what would break the test.
    Advance(5000);
    RunQueues();
    // A second pass catches work that the first one merely moved on to another queue.
    RunQueues();
}

TEST_F(BottomPanelLock, OverlayShownForAnyLockButSevenAndHiddenOnUnlock)
{
    Build();
    TStyleContainer* overlay = AddContainer();
    overlay->setVisible(false);
    panel->mpLockOverlay = overlay;

    // Lock 7 belongs to a neighbour of the client (its level here is the test's choice).
    Locks().AddLock(9, 7, TLocks::ADD_REPLACE, "Lock seven", 0, "", nullptr, nullptr);
    Locks().Lock(7);
    // If lock 7 were not really held, the hidden overlay below would prove nothing, so the test
    // stops here.
    ASSERT_TRUE(Locks().IsLocked(7));
    panel->OnClientLock();
    EXPECT_FALSE(overlay->isVisible()) << "lock 7 alone does not cover the panel";

    Locks().Lock(TAnyGameClient::LOCK_USER);
    panel->OnClientLock();
    EXPECT_TRUE(overlay->isVisible());

    // Both locks are still set at this point, so the unlock callback hides the overlay without
    // looking at them.
    panel->OnClientUnlock();
    EXPECT_FALSE(overlay->isVisible());
}

class BottomPanelRound : public BottomPanelTest {};

TEST_F(BottomPanelRound, LastGameAndHelpFollowTheRoundOutsideKiosk)
{
    for (const char* kiosk : {"0", "1"}) {
        SCOPED_TRACE(kiosk);
        // The fixture is rebuilt for each value, so that KIOSK_MODE is set before the panel is
        // made and no button state carries over.
        TearDown();
        SetUp();
        app->SetParam("KIOSK_MODE", kiosk);
        LoadStation();
        MakePanel();
        gcn::Button* lastGame = AddButton("btnLastGame");
        auto* help = new TStyleButton2("", gcn::Color(255, 255, 255, 255), "");
        help->setActionEventId("btnHelp");
        panel->add(help);
        widgets.emplace_back(help);
        panel->mpLastGameButton = lastGame;
        panel->mpHelpButton = help;
        // Set by hand so that closing the bets has something to clear.
        panel->mGameStartPending = true;
        Post("SACloseBetsEnter");
        RunQueues();
        EXPECT_FALSE(lastGame->isEnabled());
        EXPECT_FALSE(help->IsActive());
        EXPECT_FALSE(panel->IsGameStartPending());
        Post("SACalculateWins2Execute");
        RunQueues();
        // With "0" both buttons come back once the wins are calculated. With "1" they stay off.
        const bool back = kiosk[0] == '0';
        EXPECT_EQ(lastGame->isEnabled(), back);
        EXPECT_EQ(help->IsActive(), back);
    }
}

TEST_F(BottomPanelRound, CreditsPanelWhenThePlayerHasNoCredit)
{
    LoadStation();
    MakePanel();
    TStyleContainer* credits = AddContainer();
    credits->setVisible(false);
    panel->mpCreditsPanel = credits;
    Post("SAOpenBetsEnter");
    RunQueues();
    EXPECT_FALSE(credits->isVisible()) << "shown only with the layout's visibility button";

    panel->mpCreditsVisibilityButton = AddButton("btnCreditsVisibility");
    // Just the third amount is non-zero, so a check that read the first one alone would wrongly
    // show the panel.
    recording->SetCredits(credit::CreditArray::Of(0, 0, 20));
    Post("SAOpenBetsEnter");
    RunQueues();
    EXPECT_FALSE(credits->isVisible()) << "the player still has credit";
    // The ledger's credits of every kind decide, not what was bet in the last round.
    recording->SetCredits(credit::CreditArray::Of(0, 0, 0));
    client->SetLastGameBet(20);
    Post("SAOpenBetsEnter");
    RunQueues();
    EXPECT_TRUE(credits->isVisible());
}

TEST_F(BottomPanelRound, ClearBetDropsTheLatchedAmounts)
{
    MakePanel();
    panel->mLatchedBet = 40;
    panel->mLatchedWon = 1400;
    Post("ClientClearBet");
    RunQueues();
    EXPECT_EQ(panel->mLatchedBet, 0);
    EXPECT_EQ(panel->mLatchedWon, 0);
}

} // namespace
} // namespace paneltest
