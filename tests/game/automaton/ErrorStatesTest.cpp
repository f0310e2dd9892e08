// What stops a round: the master's pause and error codes, a lost master or online-system link,
// another round on the master, a winning number that cannot be used and a win that cannot be
// paid. Each case drives the master simulator and checks the states, the actions and the game
// events; the win tilts keep the registration for the recovery after the restart.
#include "AutomatonFixture.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

#include "game/automaton/RoundStates.h"
#include "game/master/MasterLink.h"
#include "support/fwk/WaitFor.h"
#include "support/game/SasLinkStandIn.h"

namespace satest {
namespace {

using Names = std::vector<std::string>;

bool Contains(const Names& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

size_t Count(const Names& names, const std::string& name)
{
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

class ErrorStateTest : public AutomatonTest {
protected:
    // The master stops answering; the link gives it up after its silence limit.
    void DropLink()
    {
        Sim().Control("silence", "[true, \"close\", \"game\"]");
        ASSERT_TRUE(stationtest::WaitFor([&] {
            if (!whclient_IsConnected(link.get()))
                return true;
            clock.Skip(250);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return false;
        })) << "the link never gave the silent master up";
    }
    void RestoreLink()
    {
        Sim().Control("silence", "[false, \"close\", \"game\"]");
        ASSERT_TRUE(stationtest::WaitFor([&] {
            if (whclient_IsConnected(link.get()))
                return true;
            clock.Skip(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return false;
        })) << "the link never connected again";
    }
};

TEST_F(ErrorStateTest, APauseGoesBackToTheBettingStateWithoutDisablingTheClient)
{
    PlayIntoBetting(700);
    Actions();
    Master(0, 700);
    Poll(2);
    EXPECT_EQ(StateName(), "GamePaused");
    Poll(10);
    EXPECT_EQ(StateName(), "GamePaused");
    Master(22, 700);
    Poll(2);
    EXPECT_EQ(StateName(), "AllowBets");
    const Names names = ActionNames();
    EXPECT_EQ(Count(names, "SAEnterGamePaused"), 1u);
    EXPECT_EQ(Count(names, "SAOnGamePaused"), 3u) << "executions 1, 6 and 11";
    EXPECT_EQ(Count(names, "SAExitGamePaused"), 1u);
    EXPECT_EQ(Count(names, "SAOpenBetsEnter"), 1u) << "the betting state is entered again";
    for (const auto& n : names)
        EXPECT_NE(n.rfind("SAEnterError", 0), 0u) << n;
    const Names events = client->EventTexts();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[events.size() - 3].rfind("Game:Paused at ", 0), 0u);
    EXPECT_EQ(events[events.size() - 2].rfind("Game:Resumed at ", 0), 0u);
    EXPECT_EQ(events.back(), "");
}

TEST_F(ErrorStateTest, ErrorCodesLeadToTheirStates)
{
    struct Case {
        int code;
        const char* state;
        const char* enterAction;
    };
    const Case cases[] = {
        {0, "GamePaused", "SAEnterGamePaused"},
        {51, "ErrorDBDisconnect", "SAEnterErrorRepairDB"},
        {53, "ErrorDBDisconnect", "SAEnterErrorRepairDB"},
        {54, "GameError", "SAEnterErrorGameError"},
        {99, "GameError", "SAEnterErrorGameError"},
    };
    PlayIntoBetting(710);
    int64_t game = 710;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        sa->SetGameId(game);
        Master(22, game);
        sa->PushState(new TStateAllowBets(sa));
        Poll(2);
        ASSERT_EQ(StateName(), "AllowBets");
        Actions();
        Master(c.code, game);
        Poll(2);
        EXPECT_EQ(StateName(), c.state);
        EXPECT_TRUE(Contains(ActionNames(), c.enterAction));
        EXPECT_TRUE(sa->IsErrorState(c.code));
        ++game;
    }
}

TEST_F(ErrorStateTest, AMasterErrorEndsInPrepareClientOrInStartupWhenTheLinkWasLostMeanwhile)
{
    PlayIntoBetting(720);
    Master(55, 720);
    Poll(2);
    EXPECT_EQ(StateName(), "GameError");
    const Names events = client->EventTexts();
    EXPECT_NE(events.back().find(". Code: 55"), std::string::npos) << events.back();
    Master(22, 720);
    Poll(2);
    EXPECT_EQ(StateName(), "Preparing client...");
    EXPECT_TRUE(Contains(ActionNames(), "SAExitErrorGameError"));

    // Again, with the link lost while in the error: no switch to the link error, Startup after.
    sa->PushState(new TStateAllowBets(sa));
    sa->SetGameId(720);
    Poll(2);
    Master(55, 720);
    Poll(2);
    ASSERT_EQ(StateName(), "GameError");
    DropLink();
    Poll(3);
    EXPECT_EQ(StateName(), "GameError");
    RestoreLink();
    Master(22, 720);
    Poll(2);
    EXPECT_EQ(StateName(), "Startup Client SA...");
}

TEST_F(ErrorStateTest, ALostLinkDuringBettingIsTheLinkErrorUntilItIsBack)
{
    PlayIntoBetting(730);
    Actions();
    DropLink();
    Poll(2);
    EXPECT_EQ(StateName(), "RPC_Error");
    EXPECT_TRUE(sa->IsErrorState(22));
    Poll(3);
    EXPECT_EQ(StateName(), "RPC_Error");
    RestoreLink();
    Master(22, 730);
    Poll(2);
    EXPECT_EQ(StateName(), "Startup Client SA...");
    const Names names = ActionNames();
    EXPECT_TRUE(Contains(names, "SAEnterErrorRPCError"));
    EXPECT_TRUE(Contains(names, "SAExitErrorRPCError"));
    // Back from the start the round is taken up again.
    ASSERT_TRUE(PollUntil(5, 30)) << StateName();
}

// The station's database away during betting stops the round as a master error does: bets closed,
// the client disabled (an "SAEnterError" action), the error light; the round stands still while it is
// away and goes on through the client preparation once it is back, or from the start when the master
// link was lost meanwhile.
TEST_F(ErrorStateTest, TheDatabaseAwayStopsTheRoundUntilItIsBackAndItGoesOnAsAfterAMasterError)
{
    PlayIntoBetting(750);
    Actions();
    client->TakeCalls();
    app->PostAction("OnDatabaseLost");
    ASSERT_TRUE(PollUntil(210)) << StateName();
    EXPECT_EQ(StateName(), "DatabaseLost");
    EXPECT_TRUE(sa->IsErrorState(22));
    EXPECT_TRUE(Contains(client->TakeCalls(), "CloseBets"));
    Poll(6);
    EXPECT_EQ(StateName(), "DatabaseLost") << "the master's betting phase does not end it";
    Names names;
    for (const auto& a : Actions())
        names.push_back(a.first);
    EXPECT_EQ(Count(names, "SAEnterErrorDatabaseLost"), 1u);
    EXPECT_GE(Count(names, "SAOnDatabaseLost"), 2u) << "the reminder";
    EXPECT_TRUE(Contains(names, "SetRGBIllumination")) << "the error light";
    const Names events = client->EventTexts();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().rfind("Game:Database connection lost at ", 0), 0u) << events.back();

    app->PostAction("OnDatabaseBack");
    Poll(3);
    EXPECT_EQ(StateName(), "Preparing client...");
    names = ActionNames();
    EXPECT_EQ(Count(names, "SAExitErrorDatabaseLost"), 1u);
    EXPECT_FALSE(sa->IsErrorState(22));

    // Again, with the master link lost while the database is away: the round starts over.
    sa->PushState(new TStateAllowBets(sa));
    sa->SetGameId(750);
    Poll(2);
    app->PostAction("OnDatabaseLost");
    ASSERT_TRUE(PollUntil(210)) << StateName();
    DropLink();
    Poll(3);
    EXPECT_EQ(StateName(), "DatabaseLost");
    RestoreLink();
    Master(22, 750);
    app->PostAction("OnDatabaseBack");
    Poll(3);
    EXPECT_EQ(StateName(), "Startup Client SA...");
}

// The database away at a round's end: the unregistration it needs is never the error that only a
// restart ends. Whether the database is found away before the screens are done or while the
// unregistration is tried, the round waits in the database-lost state (the client disabled, no
// message box of its own beside the lock's), and on the return the recovery finds the station still
// in the round, its wins paid, unregisters it and the next round is played.
TEST_F(ErrorStateTest, TheDatabaseAwayAtARoundsEndIsWaitedForAndTheUnregistrationMadeOnItsReturn)
{
    struct Case {
        const char* moment;
        std::deque<int> unregisterAnswers;   // before the database is found away
        bool lostBeforeTheScreensAreDone;
        size_t attemptsWhileAway;            // unregistrations tried before the return
    };
    const Case cases[] = {
        {"the screens done while it is away", {}, true, 0},
        {"the unregistration meets it", {IRoundClient::kNoAnswer, IRoundClient::kNoAnswer}, false, 2},
    };
    int64_t game = 810;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        TearDown();
        SetUp();
        ++game;
        SetGlobalParam("WAIT_FOR_GUI_TIMEOUT_2", "600");
        PlayIntoBetting(game);
        SeedRegistration(game);
        Master(40, game, 8);
        ASSERT_TRUE(PollUntil(8, 30)) << StateName();
        SeedWinNumber(game, 8);
        client->winsHandled = true;
        client->unregisterResults = c.unregisterAnswers;
        client->TakeCalls();
        Actions();
        if (c.lostBeforeTheScreensAreDone) {
            app->PostAction("OnDatabaseLost");
            Poll();
            app->PostAction("OnGUIAfterGameDone");
        } else {
            // The client finds the link down after two attempts without an answer.
            app->PostAction("OnGUIAfterGameDone");
            ASSERT_TRUE(PollUntil(9)) << StateName();
            Poll();
            client->heldForDatabase = true;
        }
        ASSERT_TRUE(PollUntil(210)) << StateName();
        EXPECT_TRUE(sa->StandsInErrorState());
        Poll(12);
        EXPECT_EQ(StateName(), "DatabaseLost") << "waits while the database is away";
        Names away = ActionNames();
        EXPECT_FALSE(Contains(away, "SAEnterErrorClientUnregister"));
        EXPECT_TRUE(Contains(away, "SAEnterErrorDatabaseLost"));
        EXPECT_EQ(Count(client->TakeCalls(), "Unregister(" + std::to_string(game) + ")"), c.attemptsWhileAway);

        app->PostAction("OnDatabaseBack");
        client->heldForDatabase = false;
        ASSERT_TRUE(PollUntil(1000)) << "the recovery's pause: " << StateName();
        Skip(2100);
        ASSERT_TRUE(PollUntil(3, 20)) << StateName();
        EXPECT_EQ(Count(client->TakeCalls(), "Unregister(" + std::to_string(game) + ")"), 1u);
        EXPECT_FALSE(sa->StandsInErrorState());
        EXPECT_FALSE(Contains(ActionNames(), "SAEnterErrorClientUnregister"));
        Master(22, game + 100);
        ASSERT_TRUE(PollUntil(5, 20)) << "the next round: " << StateName();
    }
}

// A database that does not answer (a server fallen silent, not yet found away) neither registers nor
// unregisters the station, but refuses nothing either: those attempts count for no give-up, the state
// tries again and goes on once the database answers; found away meanwhile, the round waits for it.
TEST_F(ErrorStateTest, AttemptsTheDatabaseLeftUnansweredNeverLeadToTheRegistrationErrors)
{
    const int none = IRoundClient::kNoAnswer;
    Load();
    client->registerResults = {none, none, none, none, none, none};
    Master(22, 830);
    ASSERT_TRUE(PollUntil(5, 20)) << StateName();
    EXPECT_EQ(Count(client->TakeCalls(), "Register(830)"), 7u);
    EXPECT_FALSE(Contains(ActionNames(), "SAEnterErrorClientRegistration"));

    TearDown();
    SetUp();
    SetGlobalParam("WAIT_FOR_GUI_TIMEOUT_2", "0");
    PlayIntoBetting(831);
    client->unregisterResults = {none, none, none, none, none, none, none, none};
    Master(40, 831, 5);
    ASSERT_TRUE(PollUntil(8, 30)) << StateName();
    clock.Skip(1);
    ASSERT_TRUE(PollUntil(9)) << StateName();
    ASSERT_TRUE(PollUntil(3, 20)) << StateName();
    EXPECT_EQ(Count(client->TakeCalls(), "Unregister(831)"), 9u);
    EXPECT_FALSE(Contains(ActionNames(), "SAEnterErrorClientUnregister"));

    // Found away during the registration: the round waits, and registers once it is back.
    TearDown();
    SetUp();
    Load();
    client->registerResults = {none, none};
    Master(22, 832);
    ASSERT_TRUE(PollUntil(4)) << StateName();
    Poll();
    app->PostAction("OnDatabaseLost");
    ASSERT_TRUE(PollUntil(210)) << StateName();
    Poll(10);
    EXPECT_EQ(StateName(), "DatabaseLost");
    EXPECT_FALSE(Contains(ActionNames(), "SAEnterErrorClientRegistration"));
    client->TakeCalls();
    app->PostAction("OnDatabaseBack");
    ASSERT_TRUE(PollUntil(1000)) << StateName();
    Skip(2100);
    ASSERT_TRUE(PollUntil(5, 20)) << "registered in the round still open: " << StateName();
    EXPECT_EQ(Count(client->TakeCalls(), "Register(832)"), 1u);
}

// Back from a silence the link is connected a moment before the master's first answer reaches it
// (the answers are held back here to keep that moment): it still says "link lost" and the round
// from before the silence. The round is decided on the master's answer: it gave the round up and
// plays the next, so the bets go back, instead of being recovered into a round closed for betting.
TEST_F(ErrorStateTest, AfterASilenceTheRoundIsDecidedOnTheMastersFirstAnswer)
{
    PlayIntoBetting(740);
    SeedRegistration(740);
    DropLink();
    Poll(2);
    ASSERT_EQ(StateName(), "RPC_Error");
    Sim().Control("set_game", "[741, -1]");
    Sim().Control("set_phase", "[22]");
    whclient_SetReplyDelay(link.get(), 3600 * 1000);
    RestoreLink();
    ASSERT_EQ(whclient_GetPhase(link.get()), 71);
    ASSERT_EQ(whclient_GetGameId(link.get()), 740);
    client->TakeCalls();
    Poll(6);
    EXPECT_EQ(StateName(), "Startup Client SA...");
    const Names waiting = client->TakeCalls();
    EXPECT_FALSE(Contains(waiting, "PrepareNewGame")) << "nothing is decided on what the master said before";
    EXPECT_FALSE(Contains(waiting, "RecoverBets"));

    whclient_SetReplyDelay(link.get(), 0);
    Master(22, 741);
    ASSERT_TRUE(PollUntil(2)) << StateName();
    Poll(2);
    EXPECT_EQ(StateName(), "UnregisterFromGame");
    Names calls = client->TakeCalls();
    EXPECT_TRUE(Contains(calls, "RestoreBetsCredit(clear)"));
    EXPECT_FALSE(Contains(calls, "RecoverBets"));
}

TEST_F(ErrorStateTest, TheOnlineSystemLocksTheRoundOnlyWithTheSetting)
{
    for (const char* lock : {"0", "1"}) {
        SCOPED_TRACE(lock);
        TearDown();
        SetUp();
        SetGlobalParam("LOCK_IF_ONLINE_COMMUNICATION_ERROR", lock);
        auto* sas = new stationtest::SasLinkStandIn();
        sas->Register(app.get(), "SAS1", nullptr);
        PlayIntoBetting(740);
        sas->LinkLost();
        Poll(3);
        if (std::string(lock) == "0") {
            EXPECT_EQ(StateName(), "AllowBets");
            EXPECT_FALSE(sa->IsErrorState(22));
            continue;
        }
        EXPECT_EQ(StateName(), "OnlineSystemCommunicationError");
        EXPECT_TRUE(sa->IsErrorState(22));
        sas->LinkBack();
        Poll(3);
        EXPECT_EQ(StateName(), "Preparing client...");
        const Names names = ActionNames();
        EXPECT_TRUE(Contains(names, "SAEnterErrorOnlineSystemCommunicationError"));
        EXPECT_TRUE(Contains(names, "SAExitErrorOnlineSystemCommunicationError"));
    }
}

TEST_F(ErrorStateTest, AnotherRoundOnTheMasterIsAGameIdErrorOfOnePoll)
{
    PlayIntoBetting(750);
    Actions();
    Master(22, 751);
    Poll(4);
    EXPECT_EQ(StateName(), "Startup Client SA...");
    Names names = ActionNames();
    const Names expected = {"SAOpenBetsExit", "SAEnterErrorGameID", "SAOnGameIDError", "SAExitErrorGameID",
                            "SAStartupEnter"};
    EXPECT_EQ(names, expected);
}

TEST_F(ErrorStateTest, DoubleZeroOnASingleZeroStationTiltsAndKeepsTheRegistration)
{
    SetGlobalParam("IS_DOUBLE_ZERO", "0");
    PlayIntoBetting(760);
    Actions();
    client->TakeCalls();
    Master(40, 760, 37);
    ASSERT_TRUE(PollUntil(206)) << StateName();
    Poll(6);
    EXPECT_EQ(StateName(), "ErrorCalculateWinTilt");
    const auto seen = Actions();
    bool createdWith37 = false;
    Names names;
    for (const auto& a : seen) {
        createdWith37 |= a.first == "SACalculateWinsCreate" && a.second == 37;
        names.push_back(a.first);
    }
    EXPECT_TRUE(createdWith37);
    EXPECT_TRUE(Contains(names, "SAEnterErrorCalculateWinTilt"));
    EXPECT_EQ(Count(names, "SAOnCalculateWinTilt"), 2u);
    const Names calls = client->TakeCalls();
    for (const auto& call : calls) {
        EXPECT_NE(call.rfind("CalculateWins", 0), 0u) << "nothing is computed";
        EXPECT_NE(call.rfind("Unregister", 0), 0u) << "the registration stays for the recovery";
    }
    const Names events = client->EventTexts();
    EXPECT_TRUE(Contains(events, "Game:Can not calculate wins with winnumber 00."));
}

TEST_F(ErrorStateTest, AFailedWinPaymentTiltsWithTheWonAmountAndKeepsTheRegistration)
{
    PlayIntoBetting(770);
    client->calculateResult = -3;
    client->lastWin = 1234567;
    client->TakeCalls();
    Master(40, 770, 8);
    ASSERT_TRUE(PollUntil(207)) << StateName();
    const Names events = client->EventTexts();
    EXPECT_TRUE(Contains(events, "Game:Can not tranfer wins amount to player."));
    EXPECT_TRUE(Contains(events, "Game:Won 1234567 base account credits of type 11.") ||
                Contains(events, "Game:Won 1,234,567 base account credits of type 11."));
    const Names calls = client->TakeCalls();
    EXPECT_EQ(Count(calls, "CalculateWins(8)"), 1u);
    for (const auto& call : calls)
        EXPECT_NE(call.rfind("Unregister", 0), 0u) << "the registration stays for the recovery";
    Poll(10);
    EXPECT_EQ(StateName(), "ErrorTransferWinTilt") << "never left";
    EXPECT_FALSE(Contains(ActionNames(), "SAExitErrorTransferWinTilt"));
}

// A win the client could not book for want of the database (its link found down before the action
// that says so is seen, or a booking whose outcome the database has yet to tell) is no tilt needing
// a restart: the round waits in the database error state while the client says it is held, and goes
// on through the client preparation, which finds the win paid or pays it, once it is not.
TEST_F(ErrorStateTest, AWinNotBookedForWantOfTheDatabaseWaitsForItAndIsRecoveredWithoutATilt)
{
    PlayIntoBetting(771);
    client->calculateResult = -3;
    client->holdOnCalculate = true;
    client->TakeCalls();
    Master(40, 771, 8);
    ASSERT_TRUE(PollUntil(210)) << StateName();
    Poll(5);
    EXPECT_EQ(StateName(), "DatabaseLost") << "held while the client says so";
    EXPECT_FALSE(Contains(ActionNames(), "SAEnterErrorTransferWinTilt"));
    const Names calls = client->TakeCalls();
    EXPECT_EQ(Count(calls, "CalculateWins(8)"), 1u);
    for (const auto& call : calls)
        EXPECT_NE(call.rfind("Unregister", 0), 0u) << "the registration stays for the recovery";

    client->holdOnCalculate = false;
    client->heldForDatabase = false;
    client->calculateResult = 0;
    Poll(3);
    const Names after = ActionNames();
    EXPECT_EQ(Count(after, "SAExitErrorDatabaseLost"), 1u);
    EXPECT_TRUE(Contains(after, "SAPrepareClientEnter")) << "the client preparation takes the round up";
    EXPECT_FALSE(Contains(after, "SAEnterErrorTransferWinTilt"));
}

TEST_F(ErrorStateTest, DatabaseRepairClosesAndReopensTheConnection)
{
    PlayIntoBetting(780);
    Master(52, 780);
    Poll(3);
    EXPECT_EQ(StateName(), "ErrorDBDisconnect");
    Master(22, 780);
    Poll(3);
    EXPECT_EQ(StateName(), "WaitForMS") << "PrepareClient pauses after an error";
    Skip(2100);
    // The database answers again: the registered round is found and betting goes on.
    SeedRegistration(780);
    ASSERT_TRUE(PollUntil(5, 20)) << StateName();
    const Names names = ActionNames();
    EXPECT_TRUE(Contains(names, "SAEnterErrorRepairDB"));
    EXPECT_TRUE(Contains(names, "SAExitErrorRepairDB"));
}

TEST_F(ErrorStateTest, ARegistrationErrorWithARoundInTheDatabaseGoesToPrepareClient)
{
    Load();
    client->registerResults = {-1, -1, -1, -1};
    SeedRegistration(790);
    Master(22, 791);
    ASSERT_TRUE(PollUntil(4)) << StateName();
    Actions();
    Poll(6);
    const Names names = ActionNames();
    EXPECT_TRUE(Contains(names, "SAEnterErrorClientRegistration"));
    EXPECT_TRUE(Contains(names, "SAExitErrorClientRegistration"));
    EXPECT_FALSE(Contains(names, "SAOnRegistrationError"));
}

TEST_F(ErrorStateTest, ARegistrationErrorWithoutARoundStays)
{
    Load();
    client->registerResults = {-1, -1, -1, -1};
    Master(22, 795);
    ASSERT_TRUE(PollUntil(202)) << StateName();
    Poll(4);
    EXPECT_EQ(StateName(), "RegistrationError");
    EXPECT_EQ(Count(ActionNames(), "SAOnRegistrationError"), 4u) << "at every execution";
}

TEST_F(ErrorStateTest, AnUnregistrationErrorFollowsTheDatabasesRound)
{
    struct Case {
        int64_t inDatabase;   // the round the database has the station in (0: none)
        const char* state;    // where the error state leads
        int64_t gameId;       // the automaton's round afterwards (the new-game state reads the master's)
    };
    // Still in the same round, the station tries again after a reminder instead of waiting for a
    // restart (here the database takes it then).
    const Case cases[] = {{0, "UN_RegistrationError", 800}, {800, "New Game Init", 800}, {799, "New Game Init", 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inDatabase);
        TearDown();
        SetUp();
        SetGlobalParam("WAIT_FOR_GUI_TIMEOUT_2", "0");
        PlayIntoBetting(800);
        if (c.inDatabase > 0)
            SeedRegistration(c.inDatabase);
        client->unregisterResults = {-1, -1, -1, -1, -1, -1};
        Master(40, 800, 1);
        ASSERT_TRUE(PollUntil(8, 30)) << StateName();
        clock.Skip(1);
        ASSERT_TRUE(PollUntil(203, 20)) << StateName();
        EXPECT_TRUE(sa->StandsInErrorState());
        Poll(9);
        EXPECT_EQ(StateName(), c.state);
        EXPECT_EQ(sa->GetGameId(), c.gameId);
        const Names calls = client->TakeCalls();
        if (c.inDatabase == 799) {
            EXPECT_EQ(Count(calls, "Unregister(799)"), 1u);
        } else if (c.inDatabase == 800) {
            EXPECT_EQ(Count(calls, "Unregister(800)"), 7u) << "six refused, then once more";
        }
    }
}

} // namespace
} // namespace satest
