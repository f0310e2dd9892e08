// What the system devices module costs the main loop, which polls it after every batch of events.
//
//   BM_SystemDevicesPoll   one Poll pass of a loaded module without a board: the door check (due
//                          once a second), the open-door alarm's test and the tower light asked for
//                          its unchanged pattern; counter "allocs" is the allocations per pass
//   BM_BareTableCompare20  a 20-step light table compared step by step with an equal one: the anchor
//
// After the benchmarks, the main loop's CPU per wall second: a loop that waits for the next 10 ms
// and polls the module, against the same loop without the poll, in interleaved rounds.
//
//   bench_sysdev [--benchmark_repetitions=3] [seconds per round, default 2, after the benchmark flags]
#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "drv/cabinet/TCabinetSystemDevices.h"
#include "fwk/platform/StatusFileWriter.h"
#include "game/devices/CabinetLights.h"
#include "game/keys/TAdminKeySystem.h"
#include "support/fwk/TempDir.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingKeyModules.h"
#include "support/game/TestGameClient.h"

// The allocations of a poll are counted (the global allocation functions replaced).
#include "CountedAllocations.h"

namespace {

class NamedModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};
class NoAttendant : public TAdminKeySystem {
public:
    int32_t Load(void*) override { return 0; }
    bool IsAuthenticated(bool) override { return false; }
};

// A station of the modules the system devices need by name; parameters in memory, tasks inline.
// Its status files go to a temporary old-games folder, never into the working folder.
struct Station {
    Station()
    {
        app.SetAppId("TERMINAL_BENCH");
        app.SetParam("OldGamesDir", oldGames.path());
        app.SetParam("IOBOARD_TYPE", "0");
        (new NamedModule())->Register(&app, "DBManager1", nullptr);
        client = new stationtest::TestGameClient();
        client->Register(&app, "GameClient1", nullptr);
        client->Ledger().SetCredits(credit::CreditArray::Of(500));
        (new NoAttendant())->Register(&app, "AdminKeySystem1", nullptr);
        (new NamedModule())->Register(&app, "MoneyAcceptor1", nullptr);
        (new stationtest::RecordingHumanInputDevices())->Register(&app, "HID1", nullptr);
        devices = new TCabinetSystemDevices();
        devices->Register(&app, "SystemDevices1", nullptr);
        devices->Load(nullptr);
        devices->Poll();   // the first pattern is posted once
    }
    ~Station() { MyUtils::StatusFiles().Flush(); }   // the writes still queued land before the folder goes
    stationtest::TempDir oldGames{"bench-sysdev"};
    stationtest::GameTestApp app;
    stationtest::TestGameClient* client = nullptr;
    TCabinetSystemDevices* devices = nullptr;
};

Station& TheStation()
{
    static Station station;
    return station;
}

void BM_SystemDevicesPoll(benchmark::State& state)
{
    TCabinetSystemDevices& devices = *TheStation().devices;
    const long before = toolsupport::Allocations();
    for (auto _ : state) benchmark::DoNotOptimize(devices.Poll());
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(toolsupport::Allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SystemDevicesPoll);

void BM_BareTableCompare20(benchmark::State& state)
{
    devices::LightTable a{}, b{};
    for (size_t i = 0; i < a.size(); ++i) a[i] = b[i] = devices::LightStep{1, 2, 3, 4, 5, 6};
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        bool same = true;
        for (size_t i = 0; i < a.size() && same; ++i) same = std::memcmp(&a[i], &b[i], sizeof a[i]) == 0;
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_BareTableCompare20);

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// CPU seconds per wall second of a 10 ms loop, polling the module or not.
double LoopCpuPerWallSecond(bool poll, double seconds)
{
    TCabinetSystemDevices& devices = *TheStation().devices;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const double cpu0 = ThreadCpuSeconds();
    auto next = start;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        if (poll) devices.Poll();
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return (ThreadCpuSeconds() - cpu0) / wall;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    benchmark::RunSpecifiedBenchmarks();
    double with = 0, without = 0;
    const int rounds = 3;
    for (int r = 0; r < rounds; ++r) {
        without += LoopCpuPerWallSecond(false, seconds);
        with += LoopCpuPerWallSecond(true, seconds);
    }
    with /= rounds;
    without /= rounds;
    std::printf("10 ms main loop, %d interleaved rounds of %.1f s: CPU per wall second %.6f with the poll, %.6f "
                "without (ratio %.2f, difference %.6f)\n",
                rounds, seconds, with, without, without > 0 ? with / without : 0.0, with - without);
    benchmark::Shutdown();
    return 0;
}
