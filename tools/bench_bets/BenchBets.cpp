// Close of betting at scale: N stations, each on a connection of its own as separate station
// processes would be, save a full grid of bets for the same round at the same moment against
// one local Firebird server. Reported: the time from the moment all start until the last save
// is committed (manual time, per round).
//
//   bench_bets [--benchmark_repetitions=3]
//
// The database is a fresh one made from db/schema (see tests/db/support/TestDatabase.h) and is
// dropped at the end. Set SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy when no display is there.
#include <benchmark/benchmark.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/fwk/BareApp.h"
#include "support/db/TestDatabase.h"
#include "db/IRaravizeBets.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"

namespace {

using BenchApp = stationtest::BareApp;

// A full board: every cell of the grid carries a bet.
class FullGrid : public wsfwk_sdl2::TAppModule, public IRaravizeBets {
public:
    int32_t Load(void*) override { return 0; }
    int32_t GetBet(int32_t x, int32_t y) override { return 1 + x * 11 + y; }
};

BenchApp* gApp = nullptr;

void EnsureApp()
{
    if (gApp)
        return;
    gApp = new BenchApp();
    (new FullGrid())->Register(gApp, "Bets1", nullptr);
    // BENCH_ASYNC_WRITES=1 switches the database's forced writes off, to see what the disk costs.
    const char* async = std::getenv("BENCH_ASYNC_WRITES");
    if (async && std::string(async) == "1") {
        auto& db = stationtest::TestDatabase::Get();
        TRaravizeDBSrv p;
        p.databaseName = db.Path();
        if (p.Connect(db.Server(), db.ScrambledUser(), db.ScrambledPassword()) == 0) {
            p.SetForcedWrites(false);
            p.Disconnect();
            std::printf("forced writes off\n");
        }
    }
}

std::atomic<uint64_t> gNextGame{1000};

// One station: its own connection and provider, and the thread that saves its bets.
struct Station {
    std::unique_ptr<TRaravizeDBSrv> provider;
    std::string client;
    std::atomic<int> lastResult{0};
};

void BM_CloseOfBetting(benchmark::State& state)
{
    EnsureApp();
    const int stations = static_cast<int>(state.range(0));
    auto& db = stationtest::TestDatabase::Get();

    std::vector<std::unique_ptr<Station>> all;
    for (int i = 0; i < stations; ++i) {
        auto s = std::make_unique<Station>();
        s->provider = std::make_unique<TRaravizeDBSrv>();
        s->provider->databaseName = db.Path();
        if (s->provider->Connect(db.Server(), db.ScrambledUser(), db.ScrambledPassword()) != 0) {
            state.SkipWithError("station cannot connect");
            return;
        }
        s->client = "TERMINAL_" + std::to_string(i + 1);
        all.push_back(std::move(s));
    }

    // Per round: the master writes the round, the stations save when it closes betting.
    std::atomic<uint64_t> game{0};
    std::atomic<bool> done{false};
    std::barrier start(stations + 1);
    std::barrier finish(stations + 1);
    std::vector<std::thread> threads;
    for (auto& s : all) {
        threads.emplace_back([&, station = s.get()] {
            TRaravizeDBSrv* p = station->provider.get();
            while (true) {
                start.arrive_and_wait();
                if (done.load())
                    break;
                p->transaction = IBPP::TransactionFactory(p->database, IBPP::amWrite, IBPP::ilConcurrency,
                                                          IBPP::lrNoWait);
                p->transaction->Start();
                p->statement = IBPP::StatementFactory(p->database, p->transaction);
                station->lastResult = p->SaveClientBets(station->client, game.load(), 5000, 20);
                p->statement.clear();
                p->transaction->Commit();
                p->transaction.clear();
                finish.arrive_and_wait();
            }
        });
    }

    for (auto _ : state) {
        game = gNextGame.fetch_add(1);
        {
            auto tr = IBPP::TransactionFactory(all.front()->provider->database);
            tr->Start();
            auto st = IBPP::StatementFactory(all.front()->provider->database, tr);
            st->Prepare("insert into GAME_PHASE_DATA(GAME_ID, RNG_ID, GAME_P30_START) values (?, 'WHEEL_1', "
                        "current_timestamp)");
            st->Set(1, static_cast<int64_t>(game.load()));
            st->Execute();
            tr->Commit();
        }
        start.arrive_and_wait();
        const auto t0 = std::chrono::steady_clock::now();
        finish.arrive_and_wait();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        for (auto& s : all)
            if (s->lastResult.load() != 0) {
                state.SkipWithError("a save failed");
                break;
            }
    }
    done = true;
    start.arrive_and_wait();
    for (auto& t : threads)
        t.join();
    for (auto& s : all)
        s->provider->Disconnect();
    state.counters["stations"] = stations;
}

BENCHMARK(BM_CloseOfBetting)->Arg(1)->Arg(10)->Arg(50)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The bet history as one insert with 289 bound values (the grid spelled out as parameters).
const std::string kInsertWithParameters = [] {
    std::string columns = "insert into bets_history(GAME_ID,CLIENT_IP,CREDITS_ON_TABLE";
    std::string values = ") values (?,?,?";
    for (int x = 0; x < 26; ++x)
        for (int y = 0; y < 11; ++y) {
            columns += ",X" + std::to_string(x) + "Y" + std::to_string(y);
            values += ",?";
        }
    return columns + values + ");";
}();

// Where one station's time goes, each step on its own connection and rolled back unless said:
enum Step {
    kWholeSave = 0,         // SaveClientBets: lateness check, transfers, grid, log row
    kCommitOneRow = 1,      // commit of a transaction that wrote one row (a disk flush)
    kPrepareInsert = 2,     // preparing the 289-parameter insert alone
    kGridProcedure = 3,     // storing the grid as one text through BETS_HISTORY_SAVE
    kInsertWithParams = 4,  // storing the grid through the 289-parameter insert
};

void BM_OneStationSteps(benchmark::State& state)
{
    EnsureApp();
    auto& db = stationtest::TestDatabase::Get();
    TRaravizeDBSrv p;
    p.databaseName = db.Path();
    if (p.Connect(db.Server(), db.ScrambledUser(), db.ScrambledPassword()) != 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    const auto step = static_cast<Step>(state.range(0));
    for (auto _ : state) {
        const uint64_t game = gNextGame.fetch_add(1);
        p.transaction = IBPP::TransactionFactory(p.database);
        p.transaction->Start();
        p.statement = IBPP::StatementFactory(p.database, p.transaction);
        const auto t0 = std::chrono::steady_clock::now();
        switch (step) {
        case kWholeSave:
            if (p.SaveClientBets("TERMINAL_S", game, 5000, 20) != 0)
                state.SkipWithError("save failed");
            break;
        case kCommitOneRow:
            p.RunBound("insert into GAME_PHASE_DATA(GAME_ID) values (?)", game);
            p.transaction->Commit();
            break;
        case kPrepareInsert:
            p.statement->Prepare(kInsertWithParameters);
            break;
        case kGridProcedure: {
            std::string grid;
            char cell[16];
            for (int i = 0; i < 286; ++i) {
                std::snprintf(cell, sizeof cell, "%11d", i + 1);
                grid += cell;
            }
            p.RunBound("EXECUTE PROCEDURE BETS_HISTORY_SAVE(?,?,?,?)", game, std::string("TERMINAL_S"),
                       int64_t{5000}, grid);
            break;
        }
        case kInsertWithParams:
            p.statement->Prepare(kInsertWithParameters);
            for (int i = 1; i <= 289; ++i)
                p.statement->Set(i, static_cast<int32_t>(i));
            p.statement->Set(2, std::string("TERMINAL_S"));
            p.statement->Execute();
            break;
        }
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (step != kCommitOneRow)
            p.transaction->Rollback();
        p.statement.clear();
        p.transaction.clear();
    }
    p.Disconnect();
}

BENCHMARK(BM_OneStationSteps)->ArgName("step")->DenseRange(kWholeSave, kInsertWithParams)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stationtest::TestDatabase::Get().Drop();
    delete gApp;
    return 0;
}
