// How long a station takes to create its parameters at start-up: GetOrSet of N names that the
// database does not hold yet (each one is looked up, then created and stored with the pass's batch),
// and the same names again once another station stored them globally.
#include "TestDatabase.h"
#include "db/TDBApplication.h"
#include "fwk/Platform.h"
#include "fwk/TAppParam.h"

#include <benchmark/benchmark.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

class BenchStation : public TDBApplication {
public:
    int32_t Init() override
    {
        CreateParam("MACAddress", "bench-mac", 1, "", "");
        if (InitDB<TGameDBSrv>() != 0) return -1;
        return RegisterWithDB("TERMINAL", {"STANDALONE", "REMOTE_CONTROL"}) < 0 ? -1 : 0;
    }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 1; }
    void Flush()
    {
        TParamMan::Poll();
        GetDBManager()->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 0; }, 0);
    }

protected:
    void OnDBManagerCreated(TDBManager* manager) override
    {
        stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
        manager->server = db.Server();
        manager->databaseName = db.Path();
        manager->user = db.ScrambledUser();
        manager->password = db.ScrambledPassword();
        manager->connectWaitMs = 5000;
    }
};

BenchStation* gStation = nullptr;
int gRound = 0;

// N parameters the database does not hold: each GetOrSet asks GET_PARAM once and creates the
// default; the batch store runs after the clock stops (it is queued, the station does not wait).
void BM_GetOrSetNewParameters(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const std::string prefix = "BNEW" + std::to_string(++gRound) + "_";
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(gStation->GetOrSet(prefix + std::to_string(i), "1", "Caption", "Description", 143));
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        gStation->Flush();
    }
    state.counters["params"] = count;
}

// N parameters stored under GLOBAL by an earlier start: each is found and linked.
void BM_GetOrSetStoredParameters(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const std::string prefix = "BOLD" + std::to_string(++gRound) + "_";
        gStation->GetDBManager()->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv* p, auto&, auto&) {
                for (int i = 0; i < count; ++i)
                    p->_SetParam("GLOBAL", "BENCH", prefix + std::to_string(i), "2", "", "", 11, false);
                return 0;
            },
            -1);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(gStation->GetOrSet(prefix + std::to_string(i), "1", "Caption", "Description", 47));
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["params"] = count;
}

BENCHMARK(BM_GetOrSetNewParameters)->Arg(500)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetOrSetStoredParameters)->Arg(500)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    stationtest::TestDatabase::Get();           // made with the real runner (it runs the schema script)
    MyUtils::RecordingCommandRunner commands;   // nothing of the station touches the machine
    MyUtils::SetCommandRunner(&commands);
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    int rc = 0;
    {
        auto station = std::make_unique<BenchStation>();
        gStation = station.get();
        if (station->Init() != 0) {
            std::fprintf(stderr, "bench_params: the station could not start on the test database\n");
            rc = 1;
        } else {
            benchmark::RunSpecifiedBenchmarks();
        }
        station->CloseModules();
        gStation = nullptr;
    }
    stationtest::TestDatabase::Get().Drop();
    SDL_Quit();
    MyUtils::SetCommandRunner(nullptr);
    benchmark::Shutdown();
    return rc;
}
