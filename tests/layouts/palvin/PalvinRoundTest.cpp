// The PALVIN panel against our master simulator on loopback, as on the station: the round
// automaton follows the master's phases and the panel the automaton's actions; the start request
// reaches the master once and the button waits; the start button blinks while the master asks for
// a start (item 18) and there is credit, its look alternating with the blink task's runs.
#include "PalvinStation.h"

#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/locks/TSAState.h"
#include "game/automaton/TGameSA.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleLights.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/WaitFor.h"
#include "support/game/LayoutRound.h"
#include "support/game/LayoutRounds.h"
#include "support/game/MasterSim.h"
#include "support/game/RoundStation.h"

#include <chrono>

namespace palvintest {
namespace {

using stationtest::RoundMaster;

int64_t FreshGame()
{
    return stationtest::FreshGame(790000000);
}

constexpr int kBetsOpen = 22;
constexpr int kBetsClosed = 30;
constexpr int kFinishing = 40;

class PalvinRounds : public stationtest::LayoutRounds<PalvinScreen> {
protected:
    void Build()
    {
        texts->texts[kBetsOpen] = "Place your bets";
        texts->texts[kBetsClosed] = "No more bets";
        texts->texts[kFinishing] = "Winning number";
        ASSERT_NO_FATAL_FAILURE(ServeRound("PALVIN"));
    }
    // One run of the blink task as its queue makes it (the body sees the runs made before it).
    void StepBlink()
    {
        wsfwk_sdl2::TTimedTaskHandler* task = panel->GetBlinkTask();
        task->Trigger();
        task->ExecuteConditional();
    }
};

TEST_F(PalvinRounds, AStartReachesTheMasterOnceAndTheRoundLightsTheNumber)
{
    LoadStation();
    ASSERT_NO_FATAL_FAILURE(Build());
    const int64_t game = FreshGame();
    Master(kBetsOpen, game);
    ASSERT_TRUE(PollTo("AllowBets")) << sa->GetCurrentState()->GetName();
    if (panel->GetCreditSelect()->isVisible())
        panel->GetCreditSelect()->SetVisible(false);
    panel->logic();
    EXPECT_EQ(panel->GetNetworkErrorLabel()->getCaption(), "Master visible");
    TStyleButton2* start = panel->FindButton("btnStart");
    ASSERT_TRUE(start->IsActive());

    stationtest::CapturedLog log;
    const int64_t since = RoundMaster().LastSeq();
    Press("btnStart");
    EXPECT_EQ(log.Count("GAME_START signal sent to wheelhost."), 1);
    EXPECT_EQ(log.Count("NOT sent"), 0);
    EXPECT_FALSE(start->IsActive()) << "the request was queued: the button waits";
    EXPECT_EQ(RoundMaster().WaitForCalls("GameStart", 1, since).size(), 1u) << "the master got the start";
    // The waiting button sends nothing more.
    Press("btnStart");
    EXPECT_EQ(log.Count("GAME_START signal"), 1);

    Master(kBetsClosed, game);
    ASSERT_TRUE(PollTo("CloseBets"));
    EXPECT_TRUE(panel->GetNumberLights()->mRunning) << "the running light while the number is read";
    EXPECT_FALSE(start->IsActive());
    Master(kFinishing, game, 23);
    ASSERT_TRUE(PollTo("WaitForGUIDone"));
    EXPECT_EQ(panel->GetNumberLights()->mTargetNumber, 23) << "the light stops on the master's number";
    EXPECT_EQ(RoundMaster().Calls("GameStart", since).size(), 1u) << "one start for the round";
}

TEST_F(PalvinRounds, TheStartButtonBlinksWhileTheMasterAsksForAStartAndThereIsCredit)
{
    LoadStation();
    ASSERT_NO_FATAL_FAILURE(Build());
    const int64_t game = FreshGame();
    Master(kBetsOpen, game);
    ASSERT_TRUE(PollTo("AllowBets"));
    TStyleButton2* start = panel->FindButton("btnStart");
    ASSERT_NE(panel->GetBlinkTask(), nullptr);
    // Item 18 at 0: the normal look on every run.
    for (int run = 0; run < 2; ++run) {
        StepBlink();
        EXPECT_FALSE(start->mLookInactive) << run;
    }
    RoundMaster().Control("set_item", "[18, 1]");
    ASSERT_TRUE(stationtest::WaitFor([&] { return whclient_GetStateItem18(link.get()) >= 1; }));
    // The look alternates with the runs: the off look on an even run, the normal one on an odd run.
    for (int run = 0; run < 4; ++run) {
        const bool even = panel->GetBlinkTask()->GetRunCount() % 2 == 0;
        StepBlink();
        EXPECT_EQ(start->mLookInactive, even) << "run " << run;
    }
    // The credit gone: the normal look whatever the run.
    ledger->SetCredits(credit::CreditArray::Of(0, 0, 0));
    for (int run = 0; run < 2; ++run) {
        StepBlink();
        EXPECT_FALSE(start->mLookInactive) << run;
    }
    // The master stops asking: the normal look again.
    ledger->SetCredits(credit::CreditArray::Of(1000, 0, 0));
    RoundMaster().Control("set_item", "[18, 0]");
    ASSERT_TRUE(stationtest::WaitFor([&] { return whclient_GetStateItem18(link.get()) == 0; }));
    for (int run = 0; run < 2; ++run) {
        StepBlink();
        EXPECT_FALSE(start->mLookInactive) << run;
    }
}

} // namespace
} // namespace palvintest
