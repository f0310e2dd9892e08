// The recovery decision after a start: the round the database has the station registered in, its
// winning number and the master's round decide whether the bets are put back, the wins paid or
// the round given up. Registrations and winning numbers are real rows of the test database.
#include "AutomatonFixture.h"

#include <algorithm>

#include "game/automaton/RoundStates.h"

namespace satest {
namespace {

using Names = std::vector<std::string>;

struct RecoveryCase {
    const char* name;
    bool kiosk;
    int64_t registered;      // 0: none
    int winNumber;           // -1: none in the database
    int64_t masterGame;
    int masterPhase;
    // The answer the client gives to WereWinsHandled; it matters only when the master has moved on
    // to another round.
    bool winsHandled;
    // The result of the client's RecoverBets, where 1 is used for the rows with nothing saved.
    // With a known winning number, 0 leads to CalculateWins and 1 to UnregisterFromGame; while the
    // master is still in the same round, both lead to CloseBets.
    int recoverResult;
    const char* stateAfter;  // the state PrepareClient hands over to
    Names clientCalls;       // the recovery's client calls (after PrepareClient's entry)
};

class RecoveryTest : public AutomatonTest, public ::testing::WithParamInterface<RecoveryCase> {};

TEST_P(RecoveryTest, PrepareClientDecidesFromTheDatabaseAndTheMaster)
{
    const RecoveryCase& c = GetParam();
    client->kiosk = c.kiosk;
    client->winsHandled = c.winsHandled;
    client->recoverResult = c.recoverResult;
    // The rows must be in the database before Load and the polls, because the decision is made
    // from them.
    if (c.registered > 0)
        SeedRegistration(c.registered);
    // Zero is a real winning number, as in the row NumberKnownWinsNotPaid, so only negative values
    // mean none.
    if (c.winNumber >= 0)
        SeedWinNumber(c.registered, c.winNumber);
    Load();
    Master(c.masterPhase, c.masterGame);
    ASSERT_TRUE(PollUntil(2)) << StateName();
    // Calls and actions up to PrepareClient's entry are thrown away here, which leaves only those
    // of the decision and of the next state's entry.
    client->TakeCalls();
    Actions();
    Poll(2);
    EXPECT_EQ(StateName(), c.stateAfter);
    Names calls = client->TakeCalls();
    // What the next state's entry did is not part of the decision.
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const std::string& s) {
                                   // The names dropped here belong to the following state.
                                   // "RestoreBetsCredit" and "RecoverBets" do not begin with
                                   // "Register" and so remain in the list.
                                   return s == "CloseBets" || s == "OnBetsOpen" || s == "PrepareNewGame" ||
                                          s == "SaveBets" || s.rfind("Unregister", 0) == 0 ||
                                          s.rfind("Register", 0) == 0;
                               }),
                calls.end());
    EXPECT_EQ(calls, c.clientCalls);
    const Names actions = ActionNames();
    const bool recoverPosted = std::find(actions.begin(), actions.end(), "SAPrepareClientRecoverBets") != actions.end();
    // The action depends on the registration, not on whether bets really come back:
    // OtherRoundWinsPaid expects it although its client calls contain no RecoverBets.
    EXPECT_EQ(recoverPosted, !c.kiosk && c.registered > 0);
}

// When the registered round is also the master's, the phase decides: 23 reopens betting, 30 and 35
// go to CloseBets. Otherwise the wins are looked at first. For round 508 against the master's 600,
// the number 0 is known and the wins are unpaid, so RecoverBets runs and its result 0 leads to
// CalculateWins. Round 506 has no number, so its credit is restored and the round given up. Each
// row has its own round id, which keeps the seeded rows apart.
const RecoveryCase kRecoveryCases[] = {
    {"Kiosk", true, 500, -1, 500, 22, false, 0, "New Game Init", {}},
    {"NotRegistered", false, 0, -1, 501, 22, false, 0, "New Game Init", {}},
    {"BetsStillOpen", false, 502, -1, 502, 23, false, 0, "AllowBets", {"RestoreBetsCredit(keep)"}},
    {"BetsClosedOnMaster", false, 503, -1, 503, 35, false, 0, "CloseBets", {"RecoverBets"}},
    {"BetsClosedNothingSaved", false, 504, -1, 504, 30, false, 1, "CloseBets", {"RecoverBets"}},
    {"OtherRoundWinsPaid", false, 505, -1, 600, 22, true, 0, "UnregisterFromGame", {"WereWinsHandled(505)"}},
    {"OtherRoundWinsNotPaid", false, 506, -1, 600, 22, false, 0, "UnregisterFromGame",
     {"WereWinsHandled(506)", "RestoreBetsCredit(clear)"}},
    {"NumberKnownWinsPaid", false, 507, 12, 600, 22, true, 0, "UnregisterFromGame", {"WereWinsHandled(507)"}},
    {"NumberKnownWinsNotPaid", false, 508, 0, 600, 22, false, 0, "CalculateWins",
     {"WereWinsHandled(508)", "RecoverBets"}},
    {"NumberKnownNoBetsSaved", false, 509, 9, 600, 22, false, 1, "UnregisterFromGame",
     {"WereWinsHandled(509)", "RecoverBets"}},
};

// The row's name becomes part of the test's name, so it must be unique and made only of characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Table, RecoveryTest, ::testing::ValuesIn(kRecoveryCases),
                         [](const ::testing::TestParamInfo<RecoveryCase>& info) { return info.param.name; });

TEST_F(AutomatonTest, BetsOfTheInterruptedRoundComeBackWhenBettingReopens)
{
    SeedRegistration(520);
    Load();
    Master(22, 520);
    ASSERT_TRUE(PollUntil(5)) << StateName();
    EXPECT_EQ(sa->GetGameId(), 520);
    // The handler runs on the draw thread once, when the bets-open state is entered.
    app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
    Names calls = client->TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "RepeatOrDoubleAll"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Register(520)"), 0) << "no second registration";
    // Posting the entry action by hand imitates a second opening of betting; a handler left in
    // place would repeat the bets again.
    app->PostAction("SAOpenBetsEnter", nullptr, wsfwk_sdl2::AHT_ANY);
    app->ProcessPostedActions();
    app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
    calls = client->TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "RepeatOrDoubleAll"), 0) << "a one-shot handler";
    EXPECT_TRUE(sa->IsPreparingClient());
}

TEST_F(AutomatonTest, CloseBetsAfterARestartDoesNotSaveTheBetsAgain)
{
    SeedRegistration(530);
    Load();
    Master(35, 530);
    ASSERT_TRUE(PollUntil(6)) << StateName();
    Names calls = client->TakeCalls();
    // Nothing has read the calls since Load, so the count covers the whole restart. The bets were
    // already stored before it, and the save that belongs to a normal closing must be left out.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SaveBets"), 0);
    Master(40, 530, 14);
    ASSERT_TRUE(PollUntil(8)) << StateName();
    calls = client->TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CalculateWins(14)"), 1);
}

TEST_F(AutomatonTest, TheRecoveredRoundIsPaidWithTheDatabasesNumber)
{
    SeedRegistration(540);
    SeedWinNumber(540, 37);
    // 37 lies above the 0 to 36 of a single-zero wheel, so the double-zero setting is made before
    // Load.
    SetGlobalParam("IS_DOUBLE_ZERO", "1");
    Load();
    // The master is already in round 541 and gives no number here, so the 37 in CalculateWins can
    // only come from the seeded row of round 540.
    Master(22, 541);
    ASSERT_TRUE(PollUntil(8, 30)) << StateName();
    Names calls = client->TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CalculateWins(37)"), 1);
}

TEST_F(AutomatonTest, PrepareClientAfterAnErrorPausesTwoSecondsFirst)
{
    PlayIntoBetting(550);
    Actions();
    // Pushing the state in the middle of betting stands for the way back after an error, in
    // contrast to the first preparation after Load.
    sa->PushState(new TStatePrepareClient(sa));
    Poll();
    EXPECT_EQ(ActionNames(), (Names{"SAOpenBetsExit", "SAPrepareClientEnter"}));
    Poll(3);
    EXPECT_EQ(StateName(), "WaitForMS");
    EXPECT_EQ(ActionNames(), (Names{"SAPrepareClientExit"}));
    // 2100 ms is just past the two-second pause. PrepareClient is then entered a second time,
    // which is why its enter action appears again.
    Skip(2100);
    Poll(2);
    EXPECT_EQ(ActionNames(), (Names{"SAPrepareClientEnter"}));
    EXPECT_EQ(StateName(), "Preparing client...");
}

} // namespace
} // namespace satest
