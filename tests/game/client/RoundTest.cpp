// The station's side of a round against the test database: registration, the close of betting
// (saving the board in BETS_HISTORY and committing the bets, or clearing the table and giving the
// credit back), the win calculation with its pay-in and game meters, and the possible wins the
// master receives.
#include "RaravizeClientFixture.h"

#include <thread>

#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "support/game/MasterSim.h"

namespace clienttest {
namespace {

// Every action name the tests here expect from Actions() is in this list, so a test that waits for
// another action needs its name added first.
const std::vector<std::string> kRoundActions = {"ClientClearBets",  "ClientBetsTableMINLimited", "ClientBetsTooLate",
                                                "ClientAfterBet",   "VirtualCreditSelectShow"};

// Fixture that plays a round on the loaded client and gives the tests several ways to look at the
// result: the action log, the calls recorded by the ledger, the rows in the database and the
// client's game events. Most tests start with NewRound(), act on the client and then compare
// Actions() and Commits() with exact lists, so a side effect too many fails as surely as a missing
// one.
class Round : public ClientTest {
public:
    void SetUp() override
    {
        // The base part comes first because the log is built on the app, which has to exist by
        // then.
        ClientTest::SetUp();
        LoadClient();
        log = std::make_unique<stationtest::ActionLog>(*app, kRoundActions);
    }
    void TearDown() override
    {
        // The log refers to the app, so it goes before the base class takes the app down.
        log.reset();
        ClientTest::TearDown();
    }
    // Registers in a new round and opens betting with credit on the player's balance.
    int64_t NewRound(int64_t cashable)
    {
        // An earlier case may have left its round open, as a refused commit or an unknown winning
        // number does. CommitBets refuses while a round is open, so without this reset the next
        // SaveBets would fail for the wrong reason.
        ledger->ResetRound();
        // The board and the ledger's table hold the bets separately. Both are emptied, or the
        // totals of the last case would leak into this one.
        bets->ClearBets();
        ledger->ClearTableBets();
        NoLimits();
        client->PrepareNewGame();
        const int64_t game = NewGame();
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns the game id.
        EXPECT_EQ(client->RegisterClient(game), 0);
        Credits(0, 0, cashable);
        // Betting is closed before it is opened, since opening it a second time in the same round
        // has no further effect.
        client->CloseBetsUnlessKiosk();
        OpenBets();
        // What the preparation itself posted and booked is dropped, so that the caller sees only
        // the results of its own steps.
        log->Drain();
        recording->ClearCalls();
        return game;
    }
    std::vector<std::string> Actions()
    {
        // Deferred methods have to run before the log is read, or actions still waiting there
        // would be missed. The names come back sorted, so an expected list must be sorted too and
        // says nothing about the order of posting.
        app->ExecuteDeferredMethods();
        return Sorted(log->DrainNames());
    }
    std::vector<std::string> Commits()
    {
        // Keeps the ledger calls that start with commit, win or paid, in the order they were made,
        // so a test also checks that the win is booked before the paid line. Other calls, such as
        // a restore, do not show up here.
        std::vector<std::string> commits;
        for (const std::string& call : recording->Calls())
            if (call.rfind("commit", 0) == 0 || call.rfind("win", 0) == 0 || call.rfind("paid", 0) == 0)
                commits.push_back(call);
        return commits;
    }
    std::vector<std::string> LedgerLines(const char* prefix)
    {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the start of the string, which makes it a prefix
        // test.
        for (const std::string& c : recording->Calls())
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
    // A negative answer from the query counts as 0, so the difference between two readings stays
    // right even if the first one was negative: 0 before and 1 after is one game.
    int64_t Meter(int32_t id) { return std::max<int64_t>(0, Query("select COUNTER_VALUE from DIGITAL_COUNTERS where CLIENT_IP = " + Quoted() +
                                             " and COUNTER_INDEX = " + std::to_string(id))); }

    std::unique_ptr<stationtest::ActionLog> log;
};

// The database's return lifts its lock; while the round stands in an error state (which disabled the
// client) the client stays disabled, so the acceptors that follow it take no money, until that state
// is left. Without an error state the unlock enables the client as before.
TEST_F(Round, AnUnlockWhileTheRoundStandsInAnErrorStateLeavesTheClientDisabledUntilItIsLeft)
{
    for (const bool standing : {true, false}) {
        SCOPED_TRACE(standing ? "in an error state" : "in no error state");
        // This action is what disables the client. The flag set on the automaton below only
        // decides what IsRoundInErrorState answers, so the test needs both to imitate a round that
        // stands in an error state.
        app->PostAction("SAEnterErrorClientUnregister");
        app->ExecuteDeferredMethods();
        Actions();
        ASSERT_FALSE(client->IsEnabled());
        automaton->standsInError = standing;
        // Lost and back are called in a row, so the database lock is set and lifted within each
        // pass. The lock must be gone in both passes; only the enabling differs.
        client->OnDatabaseLost();
        client->OnDatabaseBack();
        EXPECT_FALSE(client->GetLocks().IsLocked(TAnyGameClient::LOCK_DATABASE_LOST));
        EXPECT_EQ(client->IsEnabled(), !standing);
        EXPECT_EQ(client->IsRoundInErrorState(), standing) << "what the acceptors ask besides";
        // The flag is cleared before the exit action, so that the state no longer stands when the
        // client is to be enabled again.
        automaton->standsInError = false;
        app->PostAction("SAExitErrorClientUnregister");
        Actions();
        EXPECT_TRUE(client->IsEnabled());
    }
}

TEST_F(Round, RegistrationFollowsTheDatabase)
{
    // Registers the station in one game, again in the same game, then in a second one, and checks
    // after each step that the id kept by the client follows the answer.
    const int64_t first = NewGame();
    EXPECT_EQ(client->RegisterClient(first), 0);
    EXPECT_EQ(client->GetRegisteredGameId(), first);
    EXPECT_EQ(Query("select count(*) from GAME_CLIENTS where CLIENT_IP = " + Quoted() +
                    " and GAME_ID = " + std::to_string(first)),
              1);
    EXPECT_EQ(Actions(), (std::vector<std::string>{"VirtualCreditSelectShow"})) << "offered once after a start";

    // A second registration the database does not accept keeps the first.
    EXPECT_EQ(client->RegisterClient(first), -3);
    EXPECT_EQ(client->GetRegisteredGameId(), first);

    // The client is still registered in the first game here. Registering in another one needs no
    // unregistering in between.
    const int64_t second = NewGame();
    EXPECT_EQ(client->RegisterClient(second), 0);
    EXPECT_TRUE(Actions().empty()) << "not offered again";

    EXPECT_EQ(client->UnregisterClient(second), 0);
    EXPECT_EQ(client->GetRegisteredGameId(), 0);
    // The database says the station was not registered there: unregistered all the same.
    ASSERT_EQ(client->RegisterClient(first), 0);
    // The client holds the first game but asks to leave the second. The answer is still 0 and the
    // kept id is cleared, so callers cannot tell this case from a normal one.
    EXPECT_EQ(client->UnregisterClient(second), 0);
    EXPECT_EQ(client->GetRegisteredGameId(), 0);
}

TEST_F(Round, TheRegisteredRoundIsReadAtLoad)
{
    const int64_t game = NewGame();
    ASSERT_EQ(client->RegisterClient(game), 0);
    // Stands for a restart of the station: the app is torn down and built again while the
    // registration stays in the database. The new client has made no RegisterClient call, so the
    // id can only come from loading.
    TearDown();
    ClientTest::SetUp();
    LoadClient();
    log = std::make_unique<stationtest::ActionLog>(*app, kRoundActions);
    EXPECT_EQ(client->GetRegisteredGameId(), game);
}

// One way the close of betting can end. The setup runs after NewRound(1000), so limits it sets are
// not wiped by NoLimits, and the other fields are what SaveBets must leave behind.
struct SaveCase {
    const char* name;
    std::function<void(Round&, int64_t game)> setup;   // bets placed here
    int code;
    std::vector<std::string> posted;
    int64_t rows;          // BETS_HISTORY rows of the round afterwards
    bool committed;
    // Each text has to match a whole event, except that a text ending in a space gets the game id
    // appended, because the id is not known when the table is written. Further events are allowed.
    std::vector<std::string> events;   // events the close must have written
};

TEST_F(Round, SaveBetsOutcomes)
{
    const SaveCase cases[] = {
        {"nothing on the table", [](Round&, int64_t) {}, 0, {}, 0, false, {"BetsClose:PlayerBET: 0.00 EUR"}},
        {"below the table minimum, in virtual credits (10 x 5 credits)",
         [](Round& t, int64_t) {
             // The minimum counts in virtual credits: 10 times the coefficient of 5 makes 50
             // credits. The bet of 40 is below it and is refused, while the 50 of the next case
             // just reaches it.
             t.Stake().playboardMin = 10;
             ASSERT_EQ(t.Add(kRed, 40), 0);
         },
         1, {"ClientClearBets", "ClientBetsTableMINLimited"}, 0, false,
         {"BetsClose:ERROR:Player did not reach table min bet(40<50).",
          "BetsClose:ERROR:Bets were restored to player balance."}},
        {"at the table minimum",
         [](Round& t, int64_t) {
             t.Stake().playboardMin = 10;
             ASSERT_EQ(t.Add(kRed, 50), 0);
         },
         0, {"ClientAfterBet"}, 1, true, {"BetsClose:PlayerBET: 50.00 EUR"}},
        {"too late for the master's close of betting",
         [](Round& t, int64_t game) {
             // Puts the start of that phase 60 seconds into the past, so the bet, though accepted
             // on the table, comes too late when SaveBets runs.
             t.Query("insert into GAME_PHASE_DATA (GAME_ID, GAME_P30_START) values (" + std::to_string(game) +
                     ", dateadd(-60 second to current_timestamp))");
             ASSERT_EQ(t.Add(kRed, 50), 0);
         },
         -5, {"ClientBetsTooLate", "ClientClearBets"}, 0, false,
         {"BetsClose:ERROR:TOO LATE for placing bets in game ", "BetsClose:ERROR:Clearing all bets. Someone may be cheating!!"}},
        {"the ledger refuses the commit",
         [](Round& t, int64_t) {
             // The refusal comes from the ledger, after the limits and the time have been passed.
             // No BETS_HISTORY row of the round may remain then, or the history would show a bet
             // that was never taken.
             t.recording->commitResult = false;
             ASSERT_EQ(t.Add(kRed, 50), 0);
         },
         -6, {"ClientClearBets"}, 0, false, {}},
    };
    // Set once for all cases; the expected 50 in the table minimum text depends on it.
    ASSERT_TRUE(client->SetVirtualCreditCoefficient(5));
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the refusal that the last case sets up, so the order of the cases does not
        // matter.
        recording->commitResult = true;
        const int64_t game = NewRound(1000);
        c.setup(*this, game);
        // GetBets(true) is the table and GetBets(false) the committed bets. The table is summed
        // before SaveBets because a successful commit empties it. With a bet of 50 from 1000
        // credits this gives 50 on the table and 950 beside it.
        const int64_t onTable = ledger->GetBets(true).Sum();
        const int64_t beside = ledger->GetAvailableCredits().Sum();
        log->Drain();
        // Events of earlier cases stay in the client's list, so the check below starts from this
        // position.
        const size_t eventsBefore = client->GetGameEventCount();

        EXPECT_EQ(client->SaveBets(), c.code);
        EXPECT_EQ(Actions(), Sorted(c.posted));
        EXPECT_EQ(SavedRows(game), c.rows);
        if (c.rows > 0) {
            EXPECT_EQ(SavedCell(game, kRed), onTable);
            EXPECT_EQ(Query("select CREDITS_ON_TABLE from BETS_HISTORY where CLIENT_IP = " + Quoted() +
                            " and GAME_ID = " + std::to_string(game)),
                      beside)
                << "the credit left beside the bets (the round moved nothing yet)";
        }
        // Holds for the refused closes too: the value reported is the one that was on the table,
        // for example 40 below the minimum, even though the board has been cleared.
        EXPECT_EQ(client->GetTableBetValue(), onTable);
        if (c.committed) {
            EXPECT_EQ(Commits(), (std::vector<std::string>{"commit Raravize " + std::to_string(game) + " " +
                                                          CreditArray::Of(0, 0, onTable).ToString()}));
            EXPECT_EQ(bets->GetTotalBet(), onTable) << "the board keeps the committed bets";
        } else {
            EXPECT_EQ(ledger->GetBets(false).Sum(), 0) << "nothing committed";
            if (c.code != 0) {
                EXPECT_EQ(bets->GetTotalBet(), 0) << "the table is cleared";
                EXPECT_EQ(ledger->GetAvailableCredits().Sum(), 1000) << "and its credit given back";
            }
        }
        std::vector<std::string> events;
        std::string text;
        // GetGameEvent returning false marks the end of the list.
        for (size_t i = eventsBefore; client->GetGameEvent(i, &text, nullptr, nullptr); ++i)
            events.push_back(text);
        // Taken by value because the game id may be appended to it.
        for (std::string wanted : c.events) {
            if (wanted.back() == ' ')
                wanted += std::to_string(game);
            EXPECT_NE(std::find(events.begin(), events.end(), wanted), events.end()) << wanted;
        }
    }
}

TEST_F(Round, AWinIsPaidAndTheGameCountedOnce)
{
    // The three cases are a win, a loss and a round without a bet. A straight bet of 10 on 17 pays
    // 10 x 36 = 360 with the stake included.
    struct Case {
        int number;
        int64_t win;
        int32_t meter;   // 301 won, 302 lost, 0 neither
        bool bet;        // the station bet in the round
    };
    // A round the station watched without a bet is no game played: it counts neither as won nor as
    // lost (the host reads games won + lost = games played).
    const Case cases[] = {{17, 360, 301, true}, {18, 0, 302, true}, {18, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + (c.bet ? " with a bet" : " without a bet"));
        const int64_t game = NewRound(1000);
        if (c.bet) {
            ASSERT_EQ(Add(Straight(17), 10), 0);
            ASSERT_EQ(client->SaveBets(), 0);
        }
        // The meters keep counting over the cases, so only the difference is compared.
        const int64_t wonBefore = Meter(301), lostBefore = Meter(302);
        recording->ClearCalls();
        EXPECT_EQ(client->CalculateWins(c.number), c.win);
        EXPECT_EQ(client->GetLastWin(), c.win);
        std::vector<std::string> booked;
        // A lost round with a bet still gives the line "paid 0", since that is what closes it, but
        // no win line. Without a bet the ledger is not called for either.
        if (c.win > 0)
            booked.push_back("win Raravize " + std::to_string(c.win) + " " + std::to_string(game));
        if (c.bet) booked.push_back("paid " + std::to_string(c.win));
        EXPECT_EQ(Commits(), booked);
        EXPECT_EQ(ledger->GetActiveRoundId(), 0u) << "the round is closed";
        EXPECT_EQ(Meter(301) - wonBefore, c.meter == 301 ? 1 : 0);
        EXPECT_EQ(Meter(302) - lostBefore, c.meter == 302 ? 1 : 0);
        // The finish event is written in all three cases, with a win of 0 for the round without a
        // bet.
        EXPECT_TRUE(HasEvent("GameFinish:PlayerWIN: " + client->MoneyText(c.win)));
    }
}

TEST_F(Round, AWinningNumberTheBoardDoesNotKnowLeavesTheRoundOpen)
{
    for (const bool doubleZero : {false, true}) {
        SCOPED_TRACE(doubleZero ? "double zero" : "single zero");
        if (doubleZero) {
            // The board kind has to be set between the base SetUp and LoadClient, so Round::SetUp,
            // which does both in one go, cannot be used here.
            TearDown();
            ClientTest::SetUp();
            app->SetParam("IS_DOUBLE_ZERO", "1");
            LoadClient();
            log = std::make_unique<stationtest::ActionLog>(*app, kRoundActions);
        }
        // These are unknown to both boards. 37 joins them only with a single zero, as the double
        // zero board has that number.
        std::vector<int> unknown = {-1, 38, 99};
        if (!doubleZero)
            unknown.push_back(37);
        for (const int number : unknown) {
            SCOPED_TRACE(number);
            // The number before left its round open on purpose; the reset in NewRound frees the
            // ledger for this one.
            const int64_t game = NewRound(1000);
            ASSERT_EQ(Add(kRed, 20), 0);
            ASSERT_EQ(client->SaveBets(), 0);
            recording->ClearCalls();
            EXPECT_EQ(client->CalculateWins(number), TRaravizeClient::kWinUnknownNumber);
            EXPECT_TRUE(Commits().empty()) << "nothing paid";
            EXPECT_EQ(ledger->GetActiveRoundId(), static_cast<uint64_t>(game)) << "the round stays open for recovery";
            // The bet of 20 stays committed and the station stays registered, so the round can
            // still be worked out once the right number is known.
            EXPECT_EQ(ledger->GetBets(false).Sum(), 20);
            EXPECT_EQ(client->GetRegisteredGameId(), game);
        }
    }
}

// The master's view of the round: the possible win of every number in cents.
class PossibleWins : public Round {
public:
    void SetUp() override
    {
        Round::SetUp();
        // The link thread paces itself on the clock: it runs on the real one here.
        MyUtils::SetTimeSource(nullptr);
        auto& db = stationtest::TestDatabase::Get();
        Query("delete from INSTANCES");
        stationtest::MasterSim::Options options;
        options.database = db.ConnectionString();
        options.databaseUser = db.User();
        options.databasePassword = db.Password();
        sim = std::make_unique<stationtest::MasterSim>(options);
        registry = new TRNGManager();
        ASSERT_EQ(registry->Register(app.get(), "RNGManager1", nullptr), 0);
        ASSERT_EQ(registry->Load(nullptr), 0);
        // Waits until the link is really polling. Without this the test could close the betting
        // before there is a link to carry the wins.
        ASSERT_TRUE(registry->GetCurrentLink());
        ASSERT_FALSE(sim->WaitForCalls("GetGameState", 1).empty()) << "the wheel's link polls the simulator";
    }
    void TearDown() override
    {
        // The station's side comes down first, while the simulator it talks to is still there.
        Round::TearDown();
        sim.reset();
    }
    std::unique_ptr<stationtest::MasterSim> sim;
    TRNGManager* registry = nullptr;
};

TEST_F(PossibleWins, EveryNumbersWinReachesTheMasterInExactCents)
{
    client->SetCoefficients(100, 1);   // a credit is a cent
    NewRound(1000);
    ASSERT_EQ(Add(kRed, 29), 0);           // 58 credits on every red number
    ASSERT_EQ(Add(Straight(0), 3), 0);     // 108 on zero
    // Taken before the action is posted, so that only calls made after it count and an earlier
    // message cannot satisfy the wait.
    const int64_t since = sim->LastSeq();
    app->PostAction("SABetsClosingEnter", nullptr, wsfwk_sdl2::AHT_ANY);
    log->Drain();
    const auto calls = sim->WaitForCalls("RegisterWinValues", 1, since);
    ASSERT_EQ(calls.size(), 1u);
    std::string expected = "[";
    // The message has 38 places, 0 to 37, also when the board has no 37; that place is simply 0.
    // Red pays double, 2 x 29 = 58, and zero pays 36 x 3 = 108.
    for (int n = 0; n < 38; ++n) {
        const int64_t cents = n == 0 ? 108 : (n <= 36 && bets::GetNumberColor(n) == 1) ? 58 : 0;
        // The parameters are compared as text, so the separator matters. The list starts "[108,
        // 58, 0, 58", for zero, red 1, black 2 and red 3.
        expected += (n ? ", " : "") + std::to_string(cents);
    }
    expected += "]";
    EXPECT_EQ(calls[0].params, expected);
}

} // namespace
} // namespace clienttest

namespace clienttest {
namespace {

TEST_F(Round, BettingOpensOncePerRoundAndTheLastRoundsFiguresLeaveAfterFourSeconds)
{
    const int64_t game = NewRound(1000);
    ASSERT_EQ(Add(Straight(17), 10), 0);
    ASSERT_EQ(client->SaveBets(), 0);
    ASSERT_EQ(client->CalculateWins(17), 360);
    EXPECT_EQ(client->GetWonCredit(), 360);

    // The next round: the win stays on the screen for four seconds into betting.
    client->PrepareNewGame();
    client->CloseBetsUnlessKiosk();
    const size_t before = client->GetGameEventCount();
    // The second call finds betting already open and must add nothing, so the four events counted
    // below come from one opening.
    OpenBets();
    OpenBets();
    EXPECT_EQ(client->GetGameEventCount() - before, 4u) << "one set of events per round";
    // No new registration took place after PrepareNewGame, so the event still carries the id of
    // the round just played.
    EXPECT_TRUE(HasEvent("BetsOpen:GameID: " + std::to_string(game)));
    EXPECT_TRUE(HasEvent("BetsOpen:Balance: " + client->MoneyText(ledger->GetCredits().Sum())));
    EXPECT_EQ(client->GetBetsOpenBalance(), ledger->GetCredits().Sum());
    // The steps make 3900 and then 4100 ms, one on each side of the four seconds. ProcessTask has
    // to run after each step, because moving the clock alone does not make the client look at it.
    clock.Advance(3900);
    app->ProcessTask(0);
    EXPECT_EQ(client->GetWonCredit(), 360);
    clock.Advance(200);
    app->ProcessTask(0);
    EXPECT_EQ(client->GetWonCredit(), 0);
}

TEST_F(Round, KioskModeBetsWithoutCreditAndLeavesTheMoneyToTheTickets)
{
    TearDown();
    ClientTest::SetUp();
    // Set before LoadClient, so that the client is loaded in kiosk mode from the start.
    app->SetParam("KIOSK_MODE", "1");
    LoadClient();
    log = std::make_unique<stationtest::ActionLog>(*app, kRoundActions);
    NoLimits();
    EXPECT_TRUE(client->IsBetsOpen()) << "bets stay open in kiosk mode";
    client->CloseBetsUnlessKiosk();
    EXPECT_TRUE(client->IsBetsOpen());
    const size_t before = client->GetGameEventCount();
    OpenBets();
    EXPECT_EQ(client->GetGameEventCount(), before) << "no betting-open events";
    ASSERT_EQ(client->RegisterClient(NewGame()), 0);
    EXPECT_EQ(Add(kRed, 50), 0) << "no credit needed";
    EXPECT_EQ(client->GetBetAt(kRed.x, kRed.y), 50);
    EXPECT_EQ(client->SaveBets(), 0);
    EXPECT_EQ(SavedRows(client->GetRegisteredGameId()), 0) << "nothing saved";
    // Number 1 is red and the 50 on red would pay 100 in a normal round. The client reports 0 here
    // because the win is not its to pay.
    EXPECT_EQ(client->CalculateWins(1), 0);
    EXPECT_TRUE(LedgerLines("commit").empty());
    EXPECT_TRUE(LedgerLines("win").empty());
    EXPECT_EQ(client->RecoverBets(), 0);
    EXPECT_FALSE(client->HasPlayerCredit());
}

} // namespace
} // namespace clienttest
