// What the periodic counters page's figures cost and how long an opening holds the thread that
// shows the page (the draw thread: the page starts its fill when its fade-in starts).
//
//   BM_PageFillAsOneTask          the page's fill: one DB task reading the twenty figures (ten of the
//                                 station through "CounterSystem1", ten under "GLOBAL"), waited for
//   BM_TwentyBareReadsOneTask     the same twenty GET_DIGITAL_CNT reads bare in one DB task
//   BM_HeldByElevenWaits          the caller held as a page that waits for every figure: ten forced
//                                 station reads, each a DB task waited for, then one task for the
//                                 machine's ten
//   BM_HeldBySubmit               the caller held as the page now: the fill handed to the DB thread
//                                 (its completion waited for outside the timing)
//
//   bench_counters [--benchmark_repetitions=3]
//
// The database is a fresh one made from db/schema (tests/support/db/TestDatabase.h), dropped at
// the end; the station and "GLOBAL" hold rows for every figure.
#include <benchmark/benchmark.h>

#include <string>

#include "db/SqlBind.h"
#include "db/TDBManager.h"
#include "game/meters/TCounterSystem.h"
#include "menu/money/CountersPage.h"
#include "support/db/TestDatabase.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingDevices.h"
#include "support/game/TestGameClient.h"

namespace {

using Stmt = IBPP::Ptr<IBPP::IStatement>;
using Tr = IBPP::Ptr<IBPP::ITransaction>;
constexpr int32_t kKeyCounterId = 6;
const char* const kStation = "BENCH_COUNTERS";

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
        st.app->SetAppId(kStation);
        st.manager = st.app->AddDBManager();
        auto* devices = new stationtest::RecordingSystemDevices();
        devices->Register(st.app, TSystemDevices::ModuleName, nullptr);
        auto* client = new stationtest::TestGameClient();
        client->Register(st.app, "GameClient1", nullptr);
        st.counters = new TCounterSystem();
        int start = 1;
        st.counters->Register(st.app, TCounterSystem::ModuleName, &start);
        st.manager->ExecuteSync<TGameDBSrv>([](TGameDBSrv*, Stmt& stmt, Tr&) {
            for (const char* client : {kStation, "GLOBAL"}) {
                for (int32_t id = 10; id <= 15; ++id)
                    sqlbind::Run(stmt, "execute procedure INC_DIGITAL_CNT(?, ?, ?)", std::string(client), id,
                                 uint64_t{10});
                for (int32_t id = 205; id <= 208; ++id)
                    sqlbind::Run(stmt, "execute procedure INC_DIGITAL_CNT(?, ?, ?)", std::string(client), id,
                                 uint64_t{1000});
            }
        });
        return st;
    }();
    return s;
}

void BM_PageFillAsOneTask(benchmark::State& state)
{
    Station& s = TheStation();
    int64_t in = 0;
    for (auto _ : state) {
        TaskResult<counterspage::Figures> fill = s.manager->Submit<TGameDBSrv, counterspage::Figures>(
            [&](TGameDBSrv* p, Stmt&, Tr&) {
                return counterspage::ReadFigures(p, s.counters, kKeyCounterId, kStation);
            },
            counterspage::Figures());
        fill.WaitFor(60000);
        in = fill.Value().station.value[counterspage::Block::IN];
    }
    state.counters["station In"] = static_cast<double>(in);
}

void BM_TwentyBareReadsOneTask(benchmark::State& state)
{
    Station& s = TheStation();
    for (auto _ : state) {
        s.manager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv* p, Stmt&, Tr&) {
            for (const char* client : {kStation, "GLOBAL"}) {
                for (int32_t id : {10, 11, 12, 13, 14, 15, 205, 206, 207, 208}) {
                    int64_t v = 0;
                    std::string from;
                    p->GetCounter(client, id, &v, id == 208 ? &from : nullptr);
                    benchmark::DoNotOptimize(v);
                }
            }
        });
    }
}

void BM_HeldByElevenWaits(benchmark::State& state)
{
    Station& s = TheStation();
    for (auto _ : state) {
        for (int32_t id : {10, 11, 12, 13, 14, 15, 205, 206, 207, 208}) {
            int64_t v = 0;
            std::string from;
            s.counters->ReadCounter(id, &v, id == 208 ? &from : nullptr, true, 0);
            benchmark::DoNotOptimize(v);
        }
        s.manager->ExecuteAndWait(
            [&](TGameDBSrv* p, Stmt&, Tr&) {
                for (int32_t id : {10, 11, 12, 13, 14, 15, 205, 206, 207, 208}) {
                    int64_t v = 0;
                    p->GetCounter("GLOBAL", id, &v, nullptr);
                    benchmark::DoNotOptimize(v);
                }
            },
            0, false, true, false);
    }
}

void BM_HeldBySubmit(benchmark::State& state)
{
    Station& s = TheStation();
    for (auto _ : state) {
        TaskResult<counterspage::Figures> fill = s.manager->Submit<TGameDBSrv, counterspage::Figures>(
            [&](TGameDBSrv* p, Stmt&, Tr&) {
                return counterspage::ReadFigures(p, s.counters, kKeyCounterId, kStation);
            },
            counterspage::Figures());
        state.PauseTiming();
        fill.WaitFor(60000);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_PageFillAsOneTask)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TwentyBareReadsOneTask)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HeldByElevenWaits)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HeldBySubmit)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);

} // namespace

BENCHMARK_MAIN();
