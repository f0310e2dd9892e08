// The round from the station's start to the next round: the states the master's phases lead
// through, the actions each step posts, and the client operations the automaton calls.
#include "AutomatonFixture.h"

#include <algorithm>

#include "game/automaton/RoundStates.h"

namespace satest {
namespace {

using Names = std::vector<std::string>;

TEST_F(AutomatonTest, LoadPushesThreeStartupStatesAndThePowerUpEvents)
{
    Load();
    // Three startup states lie on top of the framework's initial one, which makes four.
    EXPECT_EQ(sa->GetHistorySize(), 4u);
    EXPECT_EQ(sa->GetGameId(), -1);
    const Names events = client->EventTexts();
    // This one is fatal because the two lines below index into the list.
    ASSERT_EQ(events.size(), 2u);
    // Only the beginning is compared, since the text after it is a time that differs from run to
    // run.
    EXPECT_EQ(events[0].rfind("StationPowerUP:Time: ", 0), 0u) << events[0];
    EXPECT_EQ(events[1], "");
    // The first poll leaves the two start-up states below the current one without entering them.
    Poll();
    EXPECT_EQ(ActionNames(), (Names{"SAStartupExit", "SAStartupExit", "SAStartupEnter"}));
    EXPECT_EQ(StateName(), "Startup Client SA...");
}

TEST_F(AutomatonTest, LoadRefusesWithoutTheGameClientOrTheDatabase)
{
    app->RemoveModule("GameClient1");
    EXPECT_EQ(sa->Load(nullptr), -1);
    // The refusal comes before any state is pushed, so a failed Load leaves no half-built history.
    EXPECT_EQ(sa->GetHistorySize(), 1u);   // only the framework's initial state
    // Once removed from the application, the client is deleted by the test, and the pointer is
    // cleared so that nothing later uses freed memory.
    delete client;
    client = nullptr;
}

TEST_F(AutomatonTest, StartupWaitsForAGameIdAndAPhaseOtherThanTen)
{
    Load();
    // The conditions are met one after the other: first neither, then a game id with phase 10
    // still blocking, and last game 7 with phase 20, which lets the station go on.
    Master(10, 0);
    Poll(3);
    EXPECT_EQ(StateId(), 1);
    Master(10, 7);
    Poll(3);
    EXPECT_EQ(StateId(), 1) << "phase 10 keeps the station waiting";
    Master(20, 7);
    Poll(2);
    EXPECT_EQ(StateName(), "Preparing client...");
    EXPECT_EQ(sa->GetGameId(), 7);
}

TEST_F(AutomatonTest, AFullRoundRunsFromRegistrationToTheNextRound)
{
    Load();
    Master(22, 41);
    ASSERT_TRUE(PollUntil(5));
    EXPECT_EQ(StateName(), "AllowBets");
    // TakeCalls empties the record, so every later list in this test contains only what happened
    // since the one before it. Order and repetitions count in the comparison.
    EXPECT_EQ(client->TakeCalls(),
              (Names{"CloseBets", "PrepareNewGame", "CloseBets", "CloseBets", "Register(41)", "PrepareNewGame",
                     "OnBetsOpen"}));
    Actions();

    Poll(3);
    EXPECT_EQ(StateName(), "AllowBets") << "phases 21 to 23 keep betting open";
    Master(24, 41);
    Poll(2);
    EXPECT_EQ(StateName(), "BetsClosing");
    Poll(2);
    EXPECT_EQ(StateName(), "BetsClosing") << "phase 24 keeps the closing state";
    Master(30, 41);
    Poll(2);
    EXPECT_EQ(StateName(), "CloseBets");
    // SaveBets stands between two CloseBets calls: betting is shut before the bets are stored, and
    // they are stored once.
    EXPECT_EQ(client->TakeCalls(), (Names{"OnBetsOpen", "CloseBets", "SaveBets", "CloseBets"}));
    Poll(3);
    EXPECT_EQ(StateName(), "CloseBets") << "no winning number yet";

    Master(40, 41, 17);
    Poll(2);
    EXPECT_EQ(StateName(), "CalculateWins");
    EXPECT_EQ(client->TakeCalls(), (Names{"CloseBets"}));
    Poll();   // the first execution computes nothing
    EXPECT_EQ(client->TakeCalls(), Names{});
    Poll();
    EXPECT_EQ(client->TakeCalls(), (Names{"CalculateWins(17)"}));
    Poll();
    EXPECT_EQ(StateName(), "WaitForGUIDone");
    // The wait has to be entered before the report is posted, because entry forgets any earlier
    // report.
    Poll(2);
    app->PostAction("OnGUIAfterGameDone", nullptr, wsfwk_sdl2::AHT_ANY);
    Poll(3);
    EXPECT_EQ(StateName(), "UnregisterFromGame");
    EXPECT_EQ(client->TakeCalls(), (Names{"Unregister(41)"}));
    Poll();
    EXPECT_EQ(StateName(), "New Game Init");

    const auto seen = Actions();
    Names names;
    // Reminders depend on the number of polls and the lights are a side effect, so both are taken
    // out of the ordered list and counted separately below.
    for (const auto& a : seen)
        if (a.first != "SAGUIWaitAfterGameDone" && a.first != "SetRGBIllumination")
            names.push_back(a.first);
    EXPECT_EQ(names, (Names{"SAOpenBetsExit", "SABetsClosingCreate", "SABetsClosingEnter", "SABetsClosingExit",
                            "SACloseBetsCreate", "SACloseBetsEnter", "SACloseBetsExit", "SACalculateWinsCreate",
                            "SACalculateWinsExecute", "SACalculateWins2Execute", "SACalculateWinsExit",
                            "SAWaitGUIDoneEnter", "SAWaitGUIDoneExit", "SAUnregisterFromGameEnter",
                            "SAUnregisterFromGameExit", "SAGameInitEnter"}));
    for (const auto& a : seen) {
        // The create and execute actions carry the winning number, here 17, as their value; the
        // exit action is left out of this check.
        if (a.first.rfind("SACalculateWins", 0) == 0 && a.first != "SACalculateWinsExit") {
            EXPECT_EQ(a.second, 17) << a.first;
        }
    }
    int waits = 0;
    int lights = 0;
    for (const auto& a : seen) {
        waits += a.first == "SAGUIWaitAfterGameDone";
        lights += a.first == "SetRGBIllumination";
    }
    EXPECT_GE(waits, 1);
    EXPECT_EQ(lights, 2) << "bets closed and calculating wins (bets open was sent before)";

    // The next round registers again.
    Master(21, 42);
    ASSERT_TRUE(PollUntil(5));
    EXPECT_EQ(sa->GetGameId(), 42);
}

TEST_F(AutomatonTest, APhaseJumpPastClosingGoesThroughBetsClosingInOnePoll)
{
    PlayIntoBetting(50);
    Master(35, 50);
    // Phase 35 is already beyond closing, yet betting still ends through BetsClosing, and
    // CloseBets follows two polls later.
    Poll(2);
    EXPECT_EQ(StateName(), "BetsClosing");
    Poll(2);
    EXPECT_EQ(StateName(), "CloseBets");
}

TEST_F(AutomatonTest, NewGameInitRegistersInEveryBettingPhaseAndWaitsInOthers)
{
    struct Case {
        int phase;
        bool registers;
    };
    const Case cases[] = {{20, false}, {21, true}, {22, true}, {23, true}, {24, true}, {25, false}, {40, false},
                          {104, false}, {105, false}};
    Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        // A fresh state for each case gives all of them the same starting point, wherever the
        // previous case ended.
        sa->PushState(new TStateNewGameInit(sa));
        // The id is derived from the phase, for example 80 for phase 20 and 164 for phase 104, so
        // no case meets the round of another.
        Master(c.phase, 60 + c.phase);
        Poll(3);
        // Three polls may carry a successful registration on into open betting, so either state id
        // counts as registered.
        EXPECT_EQ(StateId() == 4 || StateId() == 5, c.registers) << StateName();
    }
}

TEST_F(AutomatonTest, NewGameInitRemindsTheScreensWhileTheLastRoundHadNoBet)
{
    Load();
    sa->PushState(new TStateNewGameInit(sa));
    Master(20, 70);
    Poll(3);
    // The first poll leaves the three startup states and enters New Game Init; the other two polls
    // each send a reminder.
    EXPECT_EQ(ActionNames(), (Names{"SAStartupExit", "SAStartupExit", "SAStartupExit", "SAGameInitEnter",
                                    "SAGameInitWaiting", "SAGameInitWaiting"}));
    // A bet in the last round silences the reminders, although phase 20 keeps the station in the
    // same state.
    client->lastGameBet = 5;
    Poll(2);
    EXPECT_EQ(ActionNames(), Names{});
}

TEST_F(AutomatonTest, RegistrationIsTriedFourTimesThenTheErrorState)
{
    Load();
    // Five failures are prepared for four expected tries, so a fifth try would fail too and show
    // up in the count.
    client->registerResults = {-1, -1, -1, -1, -1};
    Master(22, 80);
    ASSERT_TRUE(PollUntil(4));
    Poll(5);
    EXPECT_EQ(StateName(), "RegistrationError");
    int attempts = 0;
    for (const auto& call : client->TakeCalls())
        attempts += call == "Register(80)";
    EXPECT_EQ(attempts, 4);
}

TEST_F(AutomatonTest, ARegistrationAcceptedAtTheThirdTryOpensBetting)
{
    Load();
    // The success comes third, inside the limit of four tries, so the two failures before it leave
    // no trace in the state reached.
    client->registerResults = {-1, -1, 0};
    Master(22, 81);
    ASSERT_TRUE(PollUntil(5));
    EXPECT_EQ(StateName(), "AllowBets");
}

TEST_F(AutomatonTest, ANewGameIdDuringRegistrationStepsBackAndRegistersInTheNewRound)
{
    Load();
    // One failure holds the station in registration long enough for the master to move from round
    // 90 to 91.
    client->registerResults = {-1};
    Master(22, 90);
    ASSERT_TRUE(PollUntil(4));
    Master(22, 91);
    ASSERT_TRUE(PollUntil(5));
    Names registrations;
    for (const auto& call : client->TakeCalls())
        if (call.rfind("Register", 0) == 0)
            registrations.push_back(call);
    // Round 90 is tried once and not again after the id has changed; a retry there would add
    // another entry.
    EXPECT_EQ(registrations, (Names{"Register(90)", "Register(91)"}));
}

TEST_F(AutomatonTest, WaitForGuiDoneLeavesAfterTheTimeOut)
{
    PlayIntoBetting(100);
    Master(40, 100, 5);
    ASSERT_TRUE(PollUntil(8));
    Actions();
    Poll(3);
    // No GUI report is posted in this test, so only the advanced clock can end the wait.
    Skip(25000);
    Poll(2);
    EXPECT_EQ(StateName(), "UnregisterFromGame");
    int waits = 0;
    for (const auto& name : ActionNames())
        waits += name == "SAGUIWaitAfterGameDone";
    EXPECT_EQ(waits, 3);
}

TEST_F(AutomatonTest, AnEarlyGuiReportIsForgottenOnEntry)
{
    PlayIntoBetting(101);
    app->PostAction("OnGUIAfterGameDone", nullptr, wsfwk_sdl2::AHT_ANY);
    Poll();
    // The report is noted even during betting. If entry into the wait did not clear it, the
    // station would move on before the screens of this round were done.
    EXPECT_TRUE(sa->IsGuiDone());
    Master(40, 101, 5);
    ASSERT_TRUE(PollUntil(8));
    Poll(3);
    EXPECT_EQ(StateName(), "WaitForGUIDone");
}

TEST_F(AutomatonTest, UnregistrationIsTriedSixTimesThenTheErrorState)
{
    SetGlobalParam("WAIT_FOR_GUI_TIMEOUT_2", "0");
    PlayIntoBetting(110);
    // One more failure is prepared than the six tries expected, so a seventh try would be counted
    // as well.
    client->unregisterResults = {-1, -1, -1, -1, -1, -1, -1};
    Master(40, 110, 3);
    ASSERT_TRUE(PollUntil(8, 40)) << StateName();
    EXPECT_EQ(sa->GetWaitForGuiTimeoutMs(), 0);
    // With a timeout of 0 ms, a single millisecond on the clock is enough for the wait to run out.
    clock.Skip(1);
    ASSERT_TRUE(PollUntil(9)) << StateName();
    Poll(7);
    EXPECT_EQ(StateName(), "UN_RegistrationError");
    int attempts = 0;
    for (const auto& call : client->TakeCalls())
        attempts += call == "Unregister(110)";
    EXPECT_EQ(attempts, 6);
}

TEST_F(AutomatonTest, ChangeOfWheelUnregistersFromTheRoundFirst)
{
    PlayIntoBetting(120);
    client->TakeCalls();
    // The change is reported in the middle of betting, so the station is still registered in round
    // 120 and must leave it before it can start afresh.
    sa->OnRNGChange(nullptr);
    Poll();
    EXPECT_EQ(StateName(), "UnregisterFromGame");
    EXPECT_EQ(client->TakeCalls(), (Names{"Unregister(120)"}));
    Poll();
    EXPECT_EQ(StateName(), "New Game Init");
    Names names = ActionNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "SAOnRNGChange"), names.end());
}

} // namespace
} // namespace satest
