// The jackpot in a whole round: the station's round (the real game client, ledger, meters and
// round automaton on the test database) with the jackpot client, against our master simulator in
// its jackpot mode and the jackpot procedures of the schema. The round's bet reaches the level's
// pot; a lucky-number hit wins the level, is paid into the player's credit and counted.
#include <gtest/gtest.h>

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/core/TActionMan.h"
#include "fwk/locks/TSAState.h"
#include "game/automaton/TGameSA.h"
#include "game/bets/BoardGrid.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/master/MasterLink.h"
#include "game/master/RNGData.h"
#include "game/meters/CounterId.h"
#include "jackpot/TJackpotClient.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/MainLoopWait.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"
#include "support/game/MasterSim.h"
#include "support/game/RoundStation.h"

namespace jackpotroundtest {
namespace {

// A value read on a connection of the test's own; -1 without a row.
int64_t Read(const std::string& sql, const std::string& text)
{
    // A new connection and transaction per call lets polling loops see fresh commits; inside one
    // snapshot the value would never change. A null value gives -1 just like a missing row.
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare(sql);
    st->Set(1, text);
    st->Execute();
    int64_t v = -1;
    if (st->Fetch() && !st->IsNull(1))
        st->Get(1, v);
    tr->Commit();
    return v;
}

int64_t PotCents(const std::string& level)
{
    // Money becomes whole cents, so 12.34 reads as 1234. The -1 of a missing level lets the test
    // wait for the simulator to create it.
    return Read("SELECT CAST(POT_VALUE_MONEY * 100 AS BIGINT) FROM JACKPOT_PHASE_DATA WHERE JACKPOT_ID = ?", level);
}

int64_t Meter(const std::string& station, int32_t key)
{
    return Read("SELECT COUNTER_VALUE FROM DIGITAL_COUNTERS WHERE CLIENT_IP = ? AND COUNTER_INDEX = " +
                    std::to_string(key),
                station);
}

int64_t Balance(const std::string& station)
{
    // The sum over three counters is 0 for a station without rows, where Meter would give -1.
    return Read("SELECT COALESCE(SUM(COUNTER_VALUE), 0) FROM DIGITAL_COUNTERS WHERE CLIENT_IP = ? AND COUNTER_INDEX "
                "IN (10, 11, 12)",
                station);
}

stationtest::MasterSim::Options JackpotSim()
{
    // The simulator works on the same database as the station, which is why the pot it creates can
    // be read with PotCents.
    auto& db = stationtest::TestDatabase::Get();
    stationtest::MasterSim::Options o;
    o.database = db.ConnectionString();
    o.databaseUser = db.User();
    o.databasePassword = db.Password();
    o.jackpotLevels = 1;
    o.jackpotLuckyLevel = 1;
    return o;
}

TEST(JackpotRound, BetsGrowThePotAndALuckyHitIsPaidAndCounted)
{
    const std::string station = "JP_ROUND_1";
    stationtest::MasterSim sim(JackpotSim());
    MyUtils::RecordingCommandRunner commands;
    MyUtils::SetCommandRunner(&commands);
    auto app = std::make_unique<stationtest::GameTestApp>();
    app->SetAppId(station);
    app->SetParam("BILL_CURRENCY", "EUR");
    app->SetParam("IS_DOUBLE_ZERO", "0");
    app->SetParam("JACKPOT_AVAILABLE", "1");
    TDBManager* db = app->AddDBManager();
    // Written before the jackpot client loads, because its enabled level comes from these
    // parameters.
    db->ExecuteSync<TGameDBSrv, int>(
        [](TGameDBSrv* p, auto&, auto&) {
            for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
                     {"JACKPOT_ENABLE", "1"}, {"J_LEVEL1_MODE", "1"}, {"J_LEVEL1_MIN_BET_CENTS", "1"},
                     {"RARAVIZE_NAME", "HALL"}})
                p->_SetParam("GLOBAL", "test", name, value, name, "", 11, false);
            return 0;
        },
        -1);
    ASSERT_TRUE(stationtest::WaitFor([&] { return PotCents("LEVEL1") >= 0; })) << "the simulator's level";

    MasterLinkPtr link = MakeMasterLink("127.0.0.1", sim.GamePort());
    stationtest::AnswerEndOfRound(*app);
    stationtest::RoundStationModules modules;
    ASSERT_EQ(stationtest::BuildRoundStation(*app, link, modules), "");
    auto* jackpot = new TJackpotClient();
    jackpot->SetMasterView(MakeLinkMasterView(link));
    ASSERT_EQ(jackpot->Register(app.get(), "JackpotClient1", nullptr), 0);
    ASSERT_EQ(jackpot->Load(nullptr), 0);
    // The parameters are read without holding the load: the level comes with their answer.
    ASSERT_TRUE(stationtest::RunMainLoopUntil(*app, [&] { return jackpot->GetEnabledLevels() == 1; }))
        << "the jackpot parameters' level";

    // The fallback -9 cannot be mistaken for the 0 of a completed transfer.
    const int given = db->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, auto&, auto&) { return p->transfer_credit("Test credit", 0, "RARAVIZE", station, 1000, 11); },
        -9);
    ASSERT_EQ(given, 0);
    // The credit was written straight to the database, so the game client has to read it again
    // before it can stake it.
    modules.client->RefreshCredits(true);
    const int64_t potBefore = PotCents("LEVEL1");

    // Runs the station's main loop's share: the automaton, actions, timed tasks, deferred calls.
    auto pollTo = [&](const std::string& state) {
        // A state counts as reached once it has been entered, not as soon as it is current. Each
        // pass polls the automaton first, so that actions, timed tasks and deferred calls it
        // causes can run in the same pass.
        return stationtest::WaitFor([&] {
            modules.sa->Poll();
            app->ProcessPostedActions();
            app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
            app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN_END);
            app->ProcessTask(0);
            app->ExecuteDeferredMethods();
            auto* s = modules.sa->GetCurrentState();
            return s && s->GetEnterCount() > 0 && s->GetName() == state;
        });
    };
    auto master = [&](int phase, int64_t game, int win = -1) {
        // The game and number are set before the phase, so the new phase is not announced with the
        // old game. The wait then holds the automaton back until the link shows all three values;
        // -1 stands for no number drawn yet.
        sim.Control("set_game", "[" + std::to_string(game) + ", " + std::to_string(win) + "]");
        sim.Control("set_phase", "[" + std::to_string(phase) + "]");
        ASSERT_TRUE(stationtest::WaitFor([&] {
            return whclient_GetPhase(link.get()) == phase && whclient_GetGameId(link.get()) == game &&
                   whclient_GetWinNumber(link.get()) == win;
        }));
    };
    const int64_t game = 770000001;
    sim.Control("set_lucky", "[1, 17, 1]");
    ASSERT_TRUE(stationtest::WaitFor([&] { return whclient_IsConnected(link.get()); }));
    master(22, game);
    ASSERT_TRUE(pollTo("AllowBets"));
    // The timer's method is called by hand, as this loop runs no timed tasks. The lucky number has
    // to be known before the bet on 17 is placed.
    ASSERT_TRUE(stationtest::WaitFor([&] {
        jackpot->OnGetUpdateLuckyNumberTimer();
        return jackpot->GetLuckyNumber() == 17;
    })) << "the master's lucky number";
    int x = -1, y = -1;
    bets::GetNumberSpot(17, false, &x, &y);
    ASSERT_EQ(modules.client->AddBet(x, y, 10), 0);
    master(24, game);
    ASSERT_TRUE(pollTo("BetsClosing"));
    master(30, game);
    ASSERT_TRUE(pollTo("CloseBets"));
    // The bet reaches the level (0 to 199 ms after it was stored).
    ASSERT_TRUE(stationtest::WaitFor([&] {
        app->ProcessTask(0);
        app->ExecuteDeferredMethods();
        return PotCents("LEVEL1") > potBefore;
    })) << "the pot grows with the bet";
    // Pot and balance are both read after the bet is stored and before the draw: the pot is then
    // the amount to be won, and the stake has already left the balance.
    const int64_t pot = PotCents("LEVEL1");
    const int64_t balanceBefore = Balance(station);

    master(40, game, 17);
    ASSERT_TRUE(pollTo("WaitForGUIDone"));
    const int64_t cents = jackpot->CentsPerCredit();
    // Integer division drops the part of the pot below one credit: at 100 cents per credit, 1234
    // cents pay 12 credits.
    const int64_t jackpotCredits = pot / cents;
    // The level's win count sits one index after its amount. Just the count is awaited; amount and
    // balance are then read once, so both must be stored by the time the count shows 1.
    ASSERT_TRUE(stationtest::WaitFor([&] {
        app->ProcessTask(0);
        app->ExecuteDeferredMethods();
        return Meter(station, meters::JackpotLevel1Win + 1) == 1;
    })) << "the level's win counted";
    EXPECT_EQ(Meter(station, meters::JackpotLevel1Win), jackpotCredits);
    // The 10 credits on the single number 17 return 36 times the stake, 10 * 36 = 360, stake
    // included, on top of the jackpot.
    EXPECT_EQ(Balance(station), balanceBefore + jackpotCredits + 360) << "the round's win and the jackpot";
    // Levels count from 0 here, so index 0 is "LEVEL1". The reset follows only after the master
    // reports the win.
    ASSERT_TRUE(stationtest::WaitFor([&] {
        jackpot->OnGetUpdateLuckyNumberTimer();
        return jackpot->GetLevelStatusText(0) == "WIN";
    })) << "the master shows the level won";
    EXPECT_EQ(jackpot->JackpotReset(0), 0);
    jackpot->Unregister();
    // The application is torn down while the command runner is still installed; the global pointer
    // is then cleared before the local runner goes out of scope.
    app.reset();
    MyUtils::SetCommandRunner(nullptr);
}

} // namespace
} // namespace jackpotroundtest
