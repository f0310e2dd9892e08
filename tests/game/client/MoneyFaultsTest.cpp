// The round's money on the station's own ledger and the test database, checked in the rows
// (CREDIT_TRANSFERS, BETS_HISTORY, the balance meters) and in the bet and win meters: a station
// stopped at any point of a round and started again debits the round's bets once and pays its
// win once; a win that cannot be computed pays nothing and keeps the round; a refused
// virtual-credit coefficient changes no conversion.
#include "RaravizeClientFixture.h"

#include <atomic>
#include <functional>
#include <sstream>
#include <thread>

#include "game/credit/TStandaloneBalanceManager.h"
#include "game/credit/IAdminKeyAccess.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/WaitFor.h"
#include "support/game/RecordingKeyModules.h"

namespace clienttest {
namespace {

constexpr int32_t kCashable = 11;
constexpr int32_t kTotalBet = 53;
constexpr int32_t kTotalWin = 54;
constexpr int32_t kGamesWon = 301;

class MoneyFaults : public ClientTest {
public:
    void Start()
    {
        ledgerFactory = [] { return std::make_unique<TStandaloneBalanceManager>(); };
        (new stationtest::RecordingAdminKeyAccess())->Register(app.get(), IAdminKeyAccess::ModuleName, nullptr);
        LoadClient();
    }
    // A new round registered for, prepared and open, with `bet` credits on red: its game id in
    // *game.
    void OpenRoundWithBet(int64_t bet, int64_t* game)
    {
        *game = NewGame();
        ASSERT_EQ(client->RegisterClient(*game), 0);
        client->PrepareNewGame();
        OpenBets();
        ASSERT_EQ(Add(kRed, bet), 0);
    }
    // The station stops (its modules go with the application) and starts again on the same
    // database under the same station id.
    void Restart() { StartAs(station); }
    // A fresh application for the station id.
    void StartAs(std::string id)
    {
        ClientTest::TearDown();
        ClientTest::SetUp();
        station = id;
        app->SetAppId(station);
        Start();
    }
    void Give(int32_t creditType, int64_t value)
    {
        const int r = manager->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv* p, auto&, auto&) {
                return p->transfer_credit("Test credit", 1, "RARAVIZE", station, value, creditType);
            },
            -9);
        ASSERT_EQ(r, 0);
        client->RefreshCredits(true);
    }
    void Spend(int32_t creditType, int64_t value)
    {
        const int r = manager->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv* p, auto&, auto&) {
                return p->transfer_credit("Test spend", 2, station, "RARAVIZE", value, creditType);
            },
            -9);
        ASSERT_EQ(r, 0);
        client->RefreshCredits(true);
    }
    // The round's transfers: "bet 30/11" (station to the game account), "win 60/11" (back).
    std::vector<std::string> Transfers(int64_t game)
    {
        IBPP::Transaction tr = IBPP::TransactionFactory(check);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(check, tr);
        st->Execute("select FROM_IP, CREDIT_VALUE, CREDIT_TYPE from CREDIT_TRANSFERS where GAME_ID = " +
                    std::to_string(game) + " order by TRANSFER_ID");
        std::vector<std::string> rows;
        while (st->Fetch()) {
            std::string from;
            int64_t value = 0;
            int32_t type = 0;
            st->Get(1, from);
            st->Get(2, value);
            st->Get(3, type);
            rows.push_back((from == station ? "bet " : "win ") + std::to_string(value) + "/" + std::to_string(type));
        }
        tr->Commit();
        return rows;
    }
    int64_t Meter(int32_t key)
    {
        return std::max<int64_t>(0, Query("select COUNTER_VALUE from DIGITAL_COUNTERS where CLIENT_IP = " + Quoted() +
                                          " and COUNTER_INDEX = " + std::to_string(key)));
    }
    // What the round automaton does with the round it finds after a start: a round whose win was
    // paid is left; otherwise the saved bets are recovered and the win is paid on them.
    int64_t Settle(int winNumber)
    {
        client->RefreshCredits(true);
        const int64_t game = client->GetRegisteredGameId();
        if (client->WereWinsHandled(static_cast<uint64_t>(game)))
            return -100;
        if (client->RecoverBets() != 0)
            return -101;
        return client->CalculateWins(winNumber);
    }
};

enum class StopAt { BeforeSave, AfterSave, AfterCommit, AfterWin };

struct RestartCase {
    const char* name;
    StopAt stop;
    bool creditGoneMeanwhile;   // the balance no longer covers the bets after the restart
    std::vector<std::string> transfers;
    int64_t cashable;   // balance meter 11 at the end
    int64_t totalBet, totalWin, gamesWon;
    int64_t savedRows;
};

TEST_F(MoneyFaults, ARoundStoppedAnywhereIsDebitedAndPaidOnce)
{
    const RestartCase cases[] = {
        {"stopped before the bets were saved", StopAt::BeforeSave, false, {}, 100, 0, 0, 0, 0},
        {"stopped between saving and committing", StopAt::AfterSave, false, {"bet 30/11", "win 60/11"}, 130, 30, 60, 1, 1},
        {"stopped after the commit", StopAt::AfterCommit, false, {"bet 30/11", "win 60/11"}, 130, 30, 60, 1, 1},
        {"stopped after the win was paid", StopAt::AfterWin, false, {"bet 30/11", "win 60/11"}, 130, 30, 60, 1, 1},
        {"saved, never committed, and the credit spent meanwhile", StopAt::AfterSave, true, {}, 20, 0, 0, 0, 0},
    };
    const std::string base = station;
    for (const RestartCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartAs(base + "_" + std::to_string(static_cast<int>(&c - cases)));
        Give(kCashable, 100);
        ASSERT_EQ(ledger->GetCredits().Sum(), 100);

        int64_t game = 0;
        ASSERT_NO_FATAL_FAILURE(OpenRoundWithBet(30, &game));
        switch (c.stop) {
        case StopAt::BeforeSave:
            break;
        case StopAt::AfterSave: {
            const std::string id = station;
            const int saved = manager->ExecuteSync<TRaravizeDBSrv, int>(
                [&](TRaravizeDBSrv* p, auto&, auto&) { return p->SaveClientBets(id, game, 70, 0); }, -9);
            ASSERT_EQ(saved, 0);
            break;
        }
        case StopAt::AfterCommit:
            ASSERT_EQ(client->SaveBets(), 0);
            break;
        case StopAt::AfterWin:
            ASSERT_EQ(client->SaveBets(), 0);
            ASSERT_EQ(client->CalculateWins(1), 60);
            break;
        }

        Restart();
        ASSERT_EQ(client->GetRegisteredGameId(), game) << "the round is found again";
        if (c.creditGoneMeanwhile)
            Spend(kCashable, 80);
        Settle(1);   // red 1 wins: 30 on red pays 60

        EXPECT_EQ(Transfers(game), c.transfers);
        EXPECT_EQ(Meter(kCashable), c.cashable);
        client->RefreshCredits(true);
        EXPECT_EQ(ledger->GetCredits().Sum(), c.cashable) << "the ledger reads what the meters hold";
        EXPECT_EQ(Meter(kTotalBet), c.totalBet) << "bets counted once";
        EXPECT_EQ(Meter(kTotalWin), c.totalWin) << "the win counted once";
        EXPECT_EQ(Meter(kGamesWon), c.gamesWon);
        EXPECT_EQ(SavedRows(game), c.savedRows);
        EXPECT_EQ(ledger->GetActiveRoundId(), 0u) << "nothing left open";
    }
}

// The round's finished balance (on its picture, "GameFinish:Balance: ") is the credit the database
// holds once the win is paid, whether the screen counts the win up with the credit poll off or not:
// the ledger holds the win in the credit either way, and it is counted once.
TEST_F(MoneyFaults, TheFinishedBalanceIsTheCreditAfterTheWinWhateverThePoll)
{
    const std::string base = station;
    for (const bool pollOn : {true, false}) {
        SCOPED_TRACE(pollOn ? "credit poll on" : "credit poll off");
        StartAs(base + (pollOn ? "_on" : "_off"));
        Give(kCashable, 100);
        int64_t game = 0;
        ASSERT_NO_FATAL_FAILURE(OpenRoundWithBet(30, &game));
        ASSERT_EQ(client->SaveBets(), 0);
        if (!pollOn)
            client->DisableCreditPoll();
        ASSERT_EQ(client->CalculateWins(1), 60);   // red 1: 30 on red pays 60
        EXPECT_EQ(Meter(kCashable), 130);
        EXPECT_EQ(client->GetFinishedBalance(), 130);
        EXPECT_TRUE(HasEvent("GameFinish:Balance: " + client->MoneyText(130)));
        EXPECT_EQ(ledger->GetCredits().Sum(), 130) << "the credit the screen shows";
        client->EnableCreditPoll();
    }
}

// The database goes away at the close of bets or before the win: the round's booking returns at once
// on the main thread (a test thread brings the database back after a generous bound, and the test
// fails when it had to), the client says the round waits for the database, and the recovery once it
// is back settles the round once: bets that never left the credit stay there, a round whose bets were
// debited has its win paid once.
class RoundWhileAway : public MoneyFaults {
protected:
    void SetUp() override
    {
        throughLink = true;
        MoneyFaults::SetUp();
    }
    void TakeTheDatabaseAway()
    {
        link->SetMode(stationtest::TcpForwarder::Mode::Refuse);
        link->ResetAll();
        manager->ExecuteAsync<TGameDBSrv>([](TGameDBSrv*, auto&, auto&) {});
        ASSERT_TRUE(stationtest::WaitFor([&] { return !manager->IsConnected(); })) << "the link never went down";
    }
    // Runs the round's step on the main thread; false when it had to be freed by bringing the
    // database back.
    bool ReturnsWithTheDatabaseAway(const std::function<void()>& step)
    {
        std::atomic<bool> rescued{false};
        stationtest::Gate returned("the round's step to return");
        std::thread rescue([&] {
            if (returned.Wait(stationtest::BoundMs())) return;
            rescued = true;
            link->SetMode(stationtest::TcpForwarder::Mode::Pass);
        });
        step();
        returned.Open();
        rescue.join();
        return !rescued;
    }
};

TEST_F(RoundWhileAway, TheRoundsBookingReturnsAtOnceAndTheRoundIsSettledOnceOnTheReturn)
{
    struct Case {
        const char* name;
        bool awayAtTheClose;   // else away before the win
        std::vector<std::string> transfers;
        int64_t cashable, totalBet, totalWin;
    };
    const Case cases[] = {
        {"away at the close of bets", true, {}, 100, 0, 0},
        {"away before the win", false, {"bet 30/11", "win 60/11"}, 130, 30, 60},
    };
    const std::string base = station;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAs(base + "_" + std::to_string(static_cast<int>(&c - cases)));
        Give(kCashable, 100);
        int64_t game = 0;
        ASSERT_NO_FATAL_FAILURE(OpenRoundWithBet(30, &game));
        if (!c.awayAtTheClose) {
            ASSERT_EQ(client->SaveBets(), 0);
        }
        ASSERT_NO_FATAL_FAILURE(TakeTheDatabaseAway());
        int64_t answer = 0;
        EXPECT_TRUE(ReturnsWithTheDatabaseAway([&] {
            answer = c.awayAtTheClose ? client->SaveBets() : client->CalculateWins(1);
        })) << "the main thread waited for the database";
        EXPECT_LT(answer, 0) << "nothing booked";
        EXPECT_TRUE(client->IsRoundHeldForDatabase());

        link->SetMode(stationtest::TcpForwarder::Mode::Pass);
        ASSERT_TRUE(stationtest::WaitFor([&] { return manager->IsConnected(); })) << "the link never came back";
        EXPECT_FALSE(client->IsRoundHeldForDatabase());
        Settle(1);   // as the client preparation does: red 1 wins, 30 on red pays 60
        EXPECT_LE(Settle(1), -100) << "settled: a second look finds the win paid, or no bets to pay";

        EXPECT_EQ(Transfers(game), c.transfers);
        EXPECT_EQ(Meter(kCashable), c.cashable);
        client->RefreshCredits(true);
        EXPECT_EQ(ledger->GetCredits().Sum(), c.cashable);
        EXPECT_EQ(Meter(kTotalBet), c.totalBet) << "bets counted once";
        EXPECT_EQ(Meter(kTotalWin), c.totalWin) << "the win counted once";
        EXPECT_EQ(ledger->GetActiveRoundId(), 0u) << "nothing left open";
    }
}

// A server fallen silent, not yet found lost (its request time-out is longer than the main thread's
// bound), leaves the work queued before the win unanswered, and the win's booking is taken back
// unrun at the bound. That is no refusal (which would tilt the station until a restart): the
// client says the round waits for the database, and once it answers the round is settled once.
TEST_F(RoundWhileAway, AWinLeftUnansweredBySilentDatabaseWaitsForItAndIsPaidOnce)
{
    Start();
    Give(kCashable, 100);
    int64_t game = 0;
    ASSERT_NO_FATAL_FAILURE(OpenRoundWithBet(30, &game));
    ASSERT_EQ(client->SaveBets(), 0);
    const unsigned callerWait = manager->callerWaitMs.load();
    manager->requestTimeoutMs = 600000;   // found lost by nobody while the test looks
    manager->callerWaitMs = 300;
    link->SetMode(stationtest::TcpForwarder::Mode::Silent);
    manager->ExecuteAsync<TGameDBSrv>([](TGameDBSrv*, auto&, auto&) {});   // held by the silent server
    int64_t answer = 0;
    EXPECT_TRUE(ReturnsWithTheDatabaseAway([&] { answer = client->CalculateWins(1); }))
        << "the main thread waited for the database";
    EXPECT_LT(answer, 0) << "nothing booked";
    EXPECT_TRUE(manager->IsConnected()) << "the link still counts as up";
    EXPECT_TRUE(client->IsRoundHeldForDatabase()) << "a win left unanswered is no refusal";
    EXPECT_TRUE(client->IsRoundHeldForDatabase()) << "still held at a second look";

    // The held request is cut; the database answers again.
    manager->requestTimeoutMs = 1000;
    link->SetMode(stationtest::TcpForwarder::Mode::Pass);
    ASSERT_TRUE(stationtest::WaitFor([&] { return !client->IsRoundHeldForDatabase(); })) << "held for good";
    manager->callerWaitMs = callerWait;
    Settle(1);   // as the client preparation does: red 1 wins, 30 on red pays 60
    EXPECT_LE(Settle(1), -100) << "settled: a second look finds the win paid";
    EXPECT_EQ(Transfers(game), (std::vector<std::string>{"bet 30/11", "win 60/11"}));
    EXPECT_EQ(Meter(kCashable), 130);
    EXPECT_EQ(Meter(kTotalWin), 60) << "the win counted once";
    EXPECT_EQ(ledger->GetActiveRoundId(), 0u) << "nothing left open";
}

TEST_F(MoneyFaults, AWinThatCannotBeComputedPaysNothingAndKeepsTheRound)
{
    Start();
    Give(kCashable, 100);
    int64_t game = 0;
    ASSERT_NO_FATAL_FAILURE(OpenRoundWithBet(30, &game));
    ASSERT_EQ(client->SaveBets(), 0);
    for (const int number : {-1, 37, 38}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(client->CalculateWins(number), TRaravizeClient::kWinUnknownNumber);
        EXPECT_EQ(Transfers(game), (std::vector<std::string>{"bet 30/11"}));
        EXPECT_EQ(Meter(kCashable), 70);
        EXPECT_EQ(ledger->GetActiveRoundId(), static_cast<uint64_t>(game));
        EXPECT_EQ(Meter(kGamesWon), 0);
    }
    EXPECT_EQ(client->CalculateWins(3), 60) << "the right number still pays";
    EXPECT_EQ(client->GetLastGameBet(), 30) << "the committed bet, held for display by the ledger";
    EXPECT_TRUE(client->HasPlayerCredit());
    EXPECT_EQ(Transfers(game), (std::vector<std::string>{"bet 30/11", "win 60/11"}));
    EXPECT_EQ(Meter(kCashable), 130);
    EXPECT_EQ(Meter(kTotalWin), 60);
    EXPECT_EQ(Meter(kGamesWon), 1);
}

// A stop after the give-back's commit and before its saved row was deleted leaves the row: the
// start after it finds the bets given back already, gives nothing again and says so, once.
TEST_F(MoneyFaults, ABetCreditGivenBackBeforeAStopIsNotRestoredAgain)
{
    Start();
    Give(kCashable, 100);
    int64_t game = 0;
    ASSERT_NO_FATAL_FAILURE(OpenRoundWithBet(30, &game));
    ASSERT_EQ(client->SaveBets(), 0);
    const int64_t beside = Query("select CREDITS_ON_TABLE from BETS_HISTORY where CLIENT_IP = " + Quoted() +
                                 " and GAME_ID = " + std::to_string(game));
    ASSERT_EQ(SavedCell(game, kRed), 30);

    // The round given back after a start (the master went on to another round meanwhile).
    Restart();
    stationtest::CapturedLog log;
    const std::string restored = "30 Bet credit from game(" + std::to_string(game) + ") was restored";
    ASSERT_EQ(client->RestoreBetsCredit(false), 0);
    EXPECT_EQ(log.Count(restored), 1);
    ASSERT_EQ(SavedRows(game), 0);
    // The row as a stop before its delete left it, and the start after that stop.
    Query("insert into BETS_HISTORY (GAME_ID, CLIENT_IP, CREDITS_ON_TABLE, X" + std::to_string(kRed.x) + "Y" +
          std::to_string(kRed.y) + ") values (" + std::to_string(game) + ", " + Quoted() + ", " +
          std::to_string(beside) + ", 30)");
    Restart();
    ASSERT_EQ(client->GetRegisteredGameId(), game);
    ASSERT_EQ(client->RestoreBetsCredit(false), 0);

    EXPECT_EQ(Transfers(game), (std::vector<std::string>{"bet 30/11", "win 30/11"})) << "one give-back";
    EXPECT_EQ(log.Count(restored), 1) << "logged once, for the one transfer";
    EXPECT_EQ(log.Count("Bet credit from game(" + std::to_string(game) + ") had been restored to player balance "
                        "before; nothing restored again."),
              1);
    EXPECT_EQ(Meter(kCashable), 100);
    EXPECT_EQ(Meter(kTotalWin), 30) << "the credit given back counted once";
    EXPECT_EQ(SavedRows(game), 0);
}

TEST_F(MoneyFaults, ARefusedCoefficientChangesNoConversion)
{
    Start();
    Give(kCashable, 100);
    ASSERT_TRUE(client->SetVirtualCreditCoefficient(2));
    int64_t game = 0;
    ASSERT_NO_FATAL_FAILURE(OpenRoundWithBet(10, &game));
    EXPECT_FALSE(client->SetVirtualCreditCoefficient(5)) << "bets on the table";
    EXPECT_EQ(client->GetVirtualCreditCoefficient(), 2);
    ASSERT_EQ(client->SaveBets(), 0);
    EXPECT_EQ(Transfers(game), (std::vector<std::string>{"bet 10/11"}));
    EXPECT_EQ(client->CalculateWins(1), 10) << "20 credits won are 10 virtual credits at the coefficient in force";
    EXPECT_EQ(Transfers(game), (std::vector<std::string>{"bet 10/11", "win 20/11"}));
    EXPECT_EQ(Meter(kCashable), 110);
}

} // namespace
} // namespace clienttest
