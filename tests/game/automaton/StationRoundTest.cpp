// Whole rounds of the station's own game client and ledger on the test database, driven by the
// automaton against the master simulator: what the round leaves in the database (registration,
// BETS_HISTORY, CREDIT_TRANSFERS, balance and game meters) read on a second connection; and the
// round station program killed between the close of bets and the pay-in, then started again,
// paying the round exactly once.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RoundRows.h"
#include "support/game/RoundStation.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "db/fb/IBPP.h"
#include "fwk/locks/TSAState.h"
#include "fwk/platform/TimeSource.h"
#include "game/automaton/TGameSA.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBets.h"
#include "game/credit/TBalanceManager.h"
#include "game/client/IBoardGraphics.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/master/MasterLink.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/MasterSim.h"
#include "support/game/RecordingBoardGraphics.h"

namespace satest {
namespace {

stationtest::MasterSim& RoundSim()
{
    static stationtest::MasterSim sim;
    return sim;
}

// A game id no other run of these tests used.
int64_t NewGame()
{
    static int64_t next = 880000000 + (std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count() %
                                       100000) *
                                          100;
    return ++next;
}

class StationRoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& sim = RoundSim();
        sim.Control("clear_items");
        sim.Control("set_phase", "[10, -1]");
        sim.Control("set_game", "[0, -1]");
        MyUtils::SetCommandRunner(&commands);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        station = std::string("SR_") + info->name();
        if (station.size() > 60)
            station.resize(60);
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetAppId(station);
        app->SetParam("BILL_CURRENCY", "EUR");
        app->SetParam("IS_DOUBLE_ZERO", "0");
        db = app->AddDBManager();
    }
    void TearDown() override
    {
        app.reset();
        link.reset();
        MyUtils::SetCommandRunner(nullptr);
    }
    void Master(int phase, int64_t game, int win = -1)
    {
        RoundSim().Control("set_game", "[" + std::to_string(game) + ", " + std::to_string(win) + "]");
        RoundSim().Control("set_phase", "[" + std::to_string(phase) + "]");
        if (link) {
            ASSERT_TRUE(WaitUntil([&] {
                return whclient_GetPhase(link.get()) == phase && whclient_GetGameId(link.get()) == game &&
                       whclient_GetWinNumber(link.get()) == win;
            }));
        }
    }
    // Polls until the automaton's current state has the name (at most maxPolls).
    bool PollTo(const std::string& name, int maxPolls = 30)
    {
        for (int i = 0; i < maxPolls; ++i) {
            auto* s = modules.sa->GetCurrentState();
            if (s && s->GetEnterCount() > 0 && s->GetName() == name)
                return true;
            modules.sa->Poll();
            app->ProcessPostedActions();
            app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
            app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN_END);
        }
        return false;
    }

    // The round station in this process on a link to the simulator; false (with the log's lines as
    // failures) when a module did not load.
    bool BuildStation()
    {
        link = MakeMasterLink("127.0.0.1", RoundSim().GamePort());
        stationtest::AnswerEndOfRound(*app);
        stationtest::CapturedLog log;
        const std::string failed = stationtest::BuildRoundStation(*app, link, modules);
        if (!failed.empty())
            for (const auto& line : log.Lines())
                ADD_FAILURE() << line.second;
        EXPECT_EQ(failed, "");
        return failed.empty();
    }
    // Polls the automaton and hands its actions on until the condition holds (real time: the link
    // notices the master's silence and its return on its own clock).
    bool PollWhileWaiting(const std::function<bool()>& condition)
    {
        return WaitUntil(
            [&] {
                modules.sa->Poll();
                app->ProcessPostedActions();
                app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
                app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN_END);
                return condition();
            },
            30000);
    }
    // A round with bets of 10 on 17 and 7 on 20 from a credit of 1000; the master falls silent while
    // the bets are open or, with closed, after the close of bets (when they were debited), and comes
    // back playing another round: the round of the outage was never played. The station is followed
    // into the next round; the amounts the player was told were given back are returned.
    std::vector<int64_t> OutageDropsTheRound(bool closed)
    {
        std::vector<int64_t> amounts;
        if (!BuildStation())
            return amounts;
        stationtest::ActionLog told(*app, {"ClientBetsGivenBack"});
        Check check;
        Give(*db, station, 1000);
        modules.client->RefreshCredits(true);
        const int64_t game = NewGame();
        EXPECT_TRUE(WaitUntil([&] { return whclient_IsConnected(link.get()); })) << "never connected to the master";
        Master(22, game);
        EXPECT_TRUE(PollTo("AllowBets")) << modules.sa->GetCurrentState()->GetName();
        int x = -1, y = -1;
        bets::GetNumberSpot(17, false, &x, &y);
        EXPECT_EQ(modules.client->AddBet(x, y, 10), 0);
        bets::GetNumberSpot(20, false, &x, &y);
        EXPECT_EQ(modules.client->AddBet(x, y, 7), 0);
        modules.client->SetCursor(x, y);   // the player's last touch, as the play board leaves it
        if (closed) {
            Master(24, game);
            EXPECT_TRUE(PollTo("BetsClosing"));
            Master(30, game);
            EXPECT_TRUE(PollTo("CloseBets"));
            EXPECT_EQ(Facts(check, station, game).betTransfers, 17);
            EXPECT_EQ(Balance(check, station), 983);
        }

        RoundSim().Control("silence", "[true, \"close\", \"game\"]");
        EXPECT_TRUE(PollWhileWaiting([&] { return !whclient_IsConnected(link.get()); }))
            << "the link never gave the master up";
        EXPECT_TRUE(PollWhileWaiting([&] { return modules.sa->GetCurrentState()->GetName() == "RPC_Error"; }))
            << modules.sa->GetCurrentState()->GetName();
        EXPECT_TRUE(told.Drain().empty()) << "nothing is given back while the master is away";

        // Back: the round of the outage was dropped (it has no number) and the next one is open.
        RoundSim().Control("set_game", "[" + std::to_string(game + 1) + ", -1]");
        RoundSim().Control("set_phase", "[22]");
        RoundSim().Control("silence", "[false, \"close\", \"game\"]");
        EXPECT_TRUE(PollWhileWaiting([&] { return Facts(check, station, game + 1).registered == 1; }))
            << "the station never reached the master's next round; it stands in "
            << modules.sa->GetCurrentState()->GetName();
        // More passes of the betting state: a notice belongs to the recovery, not to each pass.
        EXPECT_TRUE(PollTo("AllowBets"));
        for (int i = 0; i < 20; ++i)
            modules.sa->Poll();
        for (const auto& [name, amount] : told.Drain())
            amounts.push_back(amount);

        EXPECT_EQ(Balance(check, station), 1000) << "the bets' credit is back, no more and no less";
        EXPECT_EQ(modules.client->GetBalanceManager()->GetAvailableCredits().Sum(), 1000) << "and shown as credit";
        EXPECT_EQ(modules.bets->GetTotalBet(), 0) << "no chip of the dropped round is left on the board";
        EXPECT_EQ(modules.client->GetBetCredit(), 0) << "the BET meter shows nothing on the table";
        auto* board = dynamic_cast<stationtest::RecordingBoardGraphics*>(app->FindModule(IBoardGraphics::kModuleName));
        EXPECT_NE(board, nullptr);
        if (board != nullptr) {
            stationtest::RecordingBoardGraphics::RunDeferred(*app);
            for (int number : {17, 20}) {
                bets::GetNumberSpot(number, false, &x, &y);
                EXPECT_EQ(board->ChipAt(x, y), 0) << "the board still draws a chip on " << number;
            }
            EXPECT_EQ(board->GetCursorCellX(), -1) << "the cursor's chip still stands on the last cell touched";
        }
        const RoundFacts dropped = Facts(check, station, game);
        EXPECT_EQ(dropped.registered, 0) << "the dropped round is left";
        EXPECT_EQ(dropped.savedRows, 0) << "its saved bets cannot be given back a second time";
        EXPECT_EQ(NetFromGame(check, station), Balance(check, station)) << "nothing lost or doubled";
        // Every group of bet and win meters (the totals, which the host reads as its coin-in and
        // coin-out, and the attendants' and owners' periodic sets), with its year's and month's
        // twins, counts what the round's transfers hold: the bets debited stand as bets and the
        // credit given back counts as won, so each page's profit is the real play's (nothing, here).
        for (int32_t id : {53, 103, 107, 203, 207})
            EXPECT_EQ(MeterFamily(check, id), Family(dropped.betTransfers)) << "bet meter " << id;
        for (int32_t id : {54, 104, 108, 204, 208})
            EXPECT_EQ(MeterFamily(check, id), Family(dropped.winTransfers)) << "win meter " << id;
        return amounts;
    }
    // The station's rows of a meter and of its yearly and monthly twins (ids id, 1000 k + id), in
    // id order; the station is new, so each twin holds what the meter holds.
    std::vector<int64_t> MeterFamily(Check& check, int32_t id)
    {
        std::vector<int64_t> values;
        for (int32_t twin = id; twin < 12000; twin += 1000) {
            const int64_t v = Meter(check, station, twin);
            if (v != -999)
                values.push_back(v);
        }
        return values;
    }
    static std::vector<int64_t> Family(int64_t value)
    {
        return value == 0 ? std::vector<int64_t>{} : std::vector<int64_t>{value, value, value};
    }

    MyUtils::RecordingCommandRunner commands;
    std::unique_ptr<stationtest::GameTestApp> app;
    std::string station;
    TDBManager* db = nullptr;
    MasterLinkPtr link;
    stationtest::RoundStationModules modules;
};

TEST_F(StationRoundTest, AFullRoundLeavesItsRowsTransfersAndMeters)
{
    ASSERT_TRUE(BuildStation());
    Give(*db, station, 1000);
    modules.client->RefreshCredits(true);
    Check check;
    const int64_t game = NewGame();
    const int64_t before = Balance(check, station);
    ASSERT_EQ(before, 1000);

    ASSERT_TRUE(WaitUntil([&] { return whclient_IsConnected(link.get()); }));
    Master(22, game);
    ASSERT_TRUE(PollTo("AllowBets")) << modules.sa->GetCurrentState()->GetName();
    EXPECT_EQ(Facts(check, station, game).registered, 1);
    int x = -1, y = -1;
    bets::GetNumberSpot(17, false, &x, &y);
    ASSERT_EQ(modules.client->AddBet(x, y, 10), 0);

    Master(24, game);
    ASSERT_TRUE(PollTo("BetsClosing"));
    Master(30, game);
    ASSERT_TRUE(PollTo("CloseBets"));
    RoundFacts f = Facts(check, station, game);
    EXPECT_EQ(f.savedRows, 1);
    EXPECT_EQ(f.betTransfers, 10);
    EXPECT_EQ(Balance(check, station), 990);

    Master(40, game, 17);
    ASSERT_TRUE(PollTo("WaitForGUIDone"));
    f = Facts(check, station, game);
    EXPECT_EQ(f.winTransfers, 360);
    EXPECT_EQ(Balance(check, station), 1350);
    ASSERT_TRUE(PollTo("New Game Init"));
    EXPECT_EQ(Facts(check, station, game).registered, 0);
    EXPECT_EQ(Meter(check, station, TRaravizeStandaloneClient::kGamesWon), 1);
}

// The bets of a round the master dropped during its outage go back to the player's credit exactly,
// and the player is told once, with their amount: bets debited at the close of bets, and bets still
// open when the master fell silent (on the board, never debited).
TEST_F(StationRoundTest, BetsDebitedBeforeTheMastersOutageAreGivenBackAndThePlayerToldOnce)
{
    EXPECT_EQ(OutageDropsTheRound(true), (std::vector<int64_t>{17}));
}

TEST_F(StationRoundTest, BetsStillOpenWhenTheMasterFellSilentAreGivenBackAndThePlayerToldOnce)
{
    EXPECT_EQ(OutageDropsTheRound(false), (std::vector<int64_t>{17}));
}

TEST_F(StationRoundTest, AStationKilledBetweenCloseOfBetsAndPayInPaysTheRoundOnceAfterItsRestart)
{
    Give(*db, station, 500);
    Check check;
    const int64_t game = NewGame();
    RoundStationProgram program(station, "17:10");
    ASSERT_GT(program.Start(), 0);
    Master(22, game);
    ASSERT_TRUE(WaitUntil([&] { return Facts(check, station, game).registered == 1; })) << "never registered";
    Master(30, game);
    ASSERT_TRUE(WaitUntil([&] { return Facts(check, station, game).betTransfers == 10; })) << "bets never committed";
    program.Kill();
    EXPECT_EQ(Facts(check, station, game).winTransfers, 0);

    // The master finished the round meanwhile and plays the next one.
    {
        IBPP::Database conn = stationtest::TestDatabase::Get().Connect();
        IBPP::Transaction tr = IBPP::TransactionFactory(conn);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(conn, tr);
        st->Prepare("UPDATE OR INSERT INTO GAME_PHASE_DATA (GAME_ID, RNG_ID, GAME_PHASE, GAME_WIN_NUM) VALUES (?, "
                    "'WHEEL_1', 40, 17) MATCHING (GAME_ID)");
        st->Set(1, game);
        st->Execute();
        st.clear();
        tr->Commit();
        conn->Disconnect();
    }
    Master(22, game + 1);

    ASSERT_GT(program.Start(), 0);
    ASSERT_TRUE(WaitUntil([&] { return Facts(check, station, game + 1).registered == 1; }, 30000))
        << "the restarted station never reached the next round";
    const RoundFacts f = Facts(check, station, game);
    program.Kill();
    EXPECT_EQ(f.winRows, 1) << "the win is paid exactly once";
    EXPECT_EQ(f.winTransfers, 360);
    EXPECT_EQ(f.registered, 0) << "the old round is left";
    EXPECT_EQ(Balance(check, station), 500 - 10 + 360);
}

} // namespace
} // namespace satest
