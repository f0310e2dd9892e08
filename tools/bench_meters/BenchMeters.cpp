// What the meters of a round's commit cost. When the ledger commits a round's bets it books the
// bets group (meters 53, 107 and 207) inside its own database task; each meter brings its yearly
// and monthly twins, meter 53 its invisible twin, and the mechanical-counter poll that follows
// passes the bet on to mechanical counter 3 (meter 3 and its twins): 13 procedure calls.
//
//   BM_RoundCommitThroughCounterSystem  one DB task, as the ledger's, booking the bets group
//                                       through "CounterSystem1" (cache, pending work, hooks,
//                                       the poll from the cache, pulses after the commit)
//   BM_BareCallsOnTheDBThread           the same 13 "execute procedure INC_DIGITAL_CNT" calls in
//                                       one DB task: what the DB thread's hand-over adds
//   BM_BareCallsInOneTransaction        the same calls on a connection of its own in one
//                                       transaction, prepared once per call as the store does
//
//   bench_meters [--benchmark_repetitions=3]
//
// The database is a fresh one made from db/schema (tests/support/db/TestDatabase.h), dropped at
// the end. Each benchmark books under a station id of its own.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "db/TDBManager.h"
#include "game/meters/CounterId.h"
#include "game/meters/TCounterSystem.h"
#include "support/db/TestDatabase.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingDevices.h"
#include "support/game/TestGameClient.h"

namespace {

using Stmt = IBPP::Ptr<IBPP::IStatement>;
using Tr = IBPP::Ptr<IBPP::ITransaction>;

struct Station {
    stationtest::GameTestApp* app = nullptr;
    TDBManager* manager = nullptr;
    TCounterSystem* counters = nullptr;
};

Station& TheStation()
{
    static Station s = [] {
        Station st;
        st.app = new stationtest::GameTestApp();
        st.app->SetAppId("BENCH_METERS");
        st.manager = st.app->AddDBManager();
        auto* devices = new stationtest::RecordingSystemDevices();
        devices->Register(st.app, TSystemDevices::ModuleName, nullptr);
        auto* client = new stationtest::TestGameClient();
        client->Register(st.app, "GameClient1", nullptr);
        st.counters = new TCounterSystem();
        int start = 1;
        st.counters->Register(st.app, TCounterSystem::ModuleName, &start);
        st.counters->MechanicalCountersPoll(0, 0, false);   // the sources known, as on a running station
        return st;
    }();
    return s;
}

// The keys a bets-group booking writes this month.
std::vector<int32_t> RoundKeys()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::vector<int32_t> keys;
    for (CounterId id : {53, 107, 207, 3}) {
        keys.push_back(id);
        keys.push_back(meters::YearlyCounterId(id, local.tm_year + 1900));
        keys.push_back(meters::MonthlyCounterId(id, local.tm_mon + 1));
    }
    keys.push_back(meters::InvisibleCounterId(53));
    return keys;
}

void BookBare(Stmt& st, const std::string& client, const std::vector<int32_t>& keys)
{
    for (int32_t key : keys)
        sqlbind::Run(st, "execute procedure INC_DIGITAL_CNT(?, ?, ?)", client, key, uint64_t{10});
}

void BM_RoundCommitThroughCounterSystem(benchmark::State& state)
{
    Station& s = TheStation();
    for (auto _ : state) {
        s.manager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv*, Stmt&, Tr&) { s.counters->IncrementBetsCounters(10); });
    }
    state.counters["meter 53"] = static_cast<double>(s.counters->GetCounter(meters::TotalBet));
}

void BM_BareCallsOnTheDBThread(benchmark::State& state)
{
    Station& s = TheStation();
    const std::vector<int32_t> keys = RoundKeys();
    for (auto _ : state) {
        s.manager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv*, Stmt& st, Tr&) { BookBare(st, "BENCH_DB_THREAD", keys); });
    }
}

void BM_BareCallsInOneTransaction(benchmark::State& state)
{
    TheStation();
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    const std::vector<int32_t> keys = RoundKeys();
    for (auto _ : state) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amWrite, IBPP::ilConcurrency, IBPP::lrNoWait);
        tr->Start();
        Stmt st = IBPP::StatementFactory(db, tr);
        BookBare(st, "BENCH_BARE", keys);
        st.clear();
        tr->Commit();
    }
    db->Disconnect();
}

BENCHMARK(BM_RoundCommitThroughCounterSystem)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BareCallsOnTheDBThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BareCallsInOneTransaction)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
