// The station's SAS load on the test database (the 120 parameters, the 899 counters copied into
// the meter store, the machine information), against the same reads done bare on the database
// layer (the parameters looked up and the counters read in one task), alternating in one run.
#include "db/TDBManager.h"
#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"
#include "game/meters/TCounterSystem.h"
#include "sas/TStationSAS.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingDevices.h"
#include "support/game/TestGameClient.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

namespace {

class LoadBenchModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

struct LoadStation {
    LoadStation()
    {
        MyUtils::SetCommandRunner(&commands);
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetAppId("BENCH_SAS_LOAD");
        app->SetParam("OldGamesDir", dir.path());
        manager = app->AddDBManager();
        (new stationtest::RecordingSystemDevices())->Register(app.get(), "SystemDevices1", nullptr);
        client = new stationtest::TestGameClient();
        client->Register(app.get(), "GameClient1", nullptr);
        (new LoadBenchModule())->Register(app.get(), "AdminKeySystem1", nullptr);
        counters = new TCounterSystem();
        int start = 1;
        counters->Register(app.get(), TCounterSystem::ModuleName, &start);
        (new LoadBenchModule())->Register(app.get(), "MoneyAcceptor1", nullptr);
        sas = new TStationSAS(&client->GetLocks());
        sas->Register(app.get(), "SAS1", nullptr);
        std::strncpy(start_.port, "/dev/pts/999999", sizeof start_.port - 1);
        start_.portSpeed = 19200;
        start_.address = 1;
        start_.commTimeoutMs = 5000;
        sas->Load(&start_);   // the first load declares the parameters and fills the counter cache
    }
    ~LoadStation()
    {
        sas->Unload();
        app.reset();
        MyUtils::SetCommandRunner(nullptr);
    }
    double Load()
    {
        const auto t0 = std::chrono::steady_clock::now();
        sas->Load(&start_);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    // The same work bare: each parameter looked up once and each counter read once, on the DB
    // thread in one task each, as the load does.
    double Bare()
    {
        const auto t0 = std::chrono::steady_clock::now();
        manager->ExecuteAndWait(
            [&](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                for (int i = 0; i < TStationSAS::kParameterCount; ++i)
                    app->GetOrSet(i < 70 ? "AFT_HISTORY_" + std::to_string(i + 1) : "AFT_SUPPORTED", "", "", "", 1 | 8 | (8 << 4));
            },
            0, false, true, false);
        manager->ExecuteAndWait(
            [&](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                int64_t sum = 0;
                for (CounterId id = 1; id <= 899; ++id)
                    sum += counters->GetCounter(id);
                benchmark::DoNotOptimize(sum);
            },
            0, false, true, false);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }

    MyUtils::RecordingCommandRunner commands;
    stationtest::TempDir dir{"bench-sas-load"};
    std::unique_ptr<stationtest::GameTestApp> app;
    TDBManager* manager = nullptr;
    stationtest::TestGameClient* client = nullptr;
    TCounterSystem* counters = nullptr;
    TStationSAS* sas = nullptr;
    SASStartData start_;
};

void BM_StationLoadVsBareReads(benchmark::State& state)
{
    LoadStation station;
    double load = 0, bare = 0;
    int rounds = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i, ++rounds) {
            load += station.Load();
            bare += station.Bare();
        }
    }
    state.counters["load_ms"] = load / rounds;
    state.counters["bare_ms"] = bare / rounds;
    state.counters["ratio"] = bare > 0 ? load / bare : 0;
}
BENCHMARK(BM_StationLoadVsBareReads)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
