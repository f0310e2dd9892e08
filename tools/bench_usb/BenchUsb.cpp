// What the main menu's stick watcher and the master-file field cost.
//
//   bench_usb [--benchmark_...]
//
// BM_ProbeInProcess / BM_ProbeShell: one watcher pass, the kernel's disk list read in-process by
// the stick helper, against the shell line the watcher used to run every 2 s
// ("cat /proc/diskstats|grep sda > /dev/null" through /bin/sh). Compare the two per iteration.
//
// BM_FieldLoad / BM_BareRunScript: a master-file field's Load (line built, "RunScript" round trip,
// answer taken) against a bare whclient_RunScript of a fixed line, both on the master simulator
// (started here on free loopback ports).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/UsbStick.h"
#include "game/master/MasterLink.h"
#include "game/master/RNGData.h"
#include "menu/setup/TFileParamEdit.h"
#include "support/game/MasterSim.h"

namespace {

void BM_ProbeInProcess(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MyUtils::Stick().IsPresent("sda"));
}
BENCHMARK(BM_ProbeInProcess)->Unit(benchmark::kMicrosecond);

void BM_ProbeShell(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MyUtils::Commands().RunShell("cat /proc/diskstats|grep sda > /dev/null"));
}
BENCHMARK(BM_ProbeShell)->Unit(benchmark::kMicrosecond);

struct Master {
    Master()
    {
        whclient_SetAccessCode("p7rw3qzt");
        link = MakeMasterLink("127.0.0.1", sim.GamePort());
        for (int i = 0; i < 500 && !whclient_IsConnected(link.get()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stationtest::MasterSim sim;
    MasterLinkPtr link;
};

Master& TheMaster()
{
    static Master master;
    return master;
}

void BM_FieldLoad(benchmark::State& state)
{
    Master& m = TheMaster();
    TFileParamEdit field(nullptr, 0, 0, 200, 30, "/WheelHost/config/smtp.conf", "HOST=", 0, "Host");
    field.SetMasterLink(m.link);
    for (auto _ : state)
        field.Load();
}
BENCHMARK(BM_FieldLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareRunScript(benchmark::State& state)
{
    Master& m = TheMaster();
    for (auto _ : state)
        benchmark::DoNotOptimize(whclient_RunScript(m.link.get(), "printf %s x", 1000));
}
BENCHMARK(BM_BareRunScript)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
