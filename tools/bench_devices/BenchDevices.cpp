// What the cabinet devices cost on the main thread and on the way in.
//
//   BM_SenderUnchangedTable   a light sender asked for the table it sent last (the tower light's
//                             case on every poll of the system devices module): the comparison
//                             only; counter "allocs" is the allocations per call (none expected)
//   BM_BareCompare120         memcmp of two 120-byte tables: the anchor
//   BM_EventPtyToIoctl        device-sim's GEN2 printer reports paper low; the GEN2 driver reads it in its
//                             status poll, pushes the device event into SDL's queue, and the main
//                             thread polls it and hands it to the money acceptor's Ioctl (the
//                             driver's poll pace, about a quarter of a second, is most of it)
//   BM_BarePtyRead            the benchmark asks device-sim's other GEN2 printer for its status (ENQ)
//                             on a pty it reads itself, after the same command to device-sim: the
//                             anchor
//
//   bench_devices [--benchmark_repetitions=3]
//
// Run the pairs interleaved and compare each with its anchor.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "drv/cabinet/TCabinetMoneyAcceptor.h"
#include "drv/link/DriverConfig.h"
#include "drv/ticket/TicketPrinter.h"
#include "game/devices/CabinetLights.h"
#include "game/devices/DeviceEvent.h"
#include "support/drv/DeviceSim.h"

// The allocations of the sender are counted (the global allocation functions replaced).
#include "CountedAllocations.h"
#include "ScratchOldGamesMain.h"

namespace {

devices::LightTable Table(uint8_t seed)
{
    devices::LightTable t{};
    for (int i = 0; i < devices::kLightTableSteps - 1; ++i)
        t[static_cast<size_t>(i)] = devices::LightStep{seed, 2, 3, 10, 5, 0};
    t[devices::kLightTableSteps - 1] = devices::LightStep{0, 0, 0, 0, 0, 0};
    return t;
}

void BM_SenderUnchangedTable(benchmark::State& state)
{
    devices::LightSender sender("BenchLights");
    const devices::LightTable table = Table(7);
    const devices::LightTable same = table;
    sender.Send(&table);   // remembered; no application: nothing is posted
    long allocations = 0;
    for (auto _ : state) {
        const long before = toolsupport::Allocations();
        benchmark::DoNotOptimize(sender.Send(&same));
        allocations += toolsupport::Allocations() - before;
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_BareCompare120(benchmark::State& state)
{
    const devices::LightTable a = Table(7);
    const devices::LightTable b = a;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&a);
        benchmark::DoNotOptimize(std::memcmp(&a, &b, sizeof a) == 0);
    }
}

// One simulator for both pty benchmarks: "bill" drives the GEN2 driver, "raw" is read bare.
stationtest::DeviceSim& Sim()
{
    static stationtest::DeviceSim* sim = new stationtest::DeviceSim({{"bill", "gen2"}, {"raw", "gen2"}});
    return *sim;
}

void BM_EventPtyToIoctl(benchmark::State& state)
{
    SDL_Init(SDL_INIT_EVENTS);
    ticketdrv::PrinterCodes codes;
    std::copy(drvcfg::kPrinterCodes.begin(), drvcfg::kPrinterCodes.end(), codes.code);
    ticketdrv::PrinterHandle driver = ticketdrv::PrinterCreate(ticketdrv::PrinterModel::Gen2, Sim().Path("bill"), 0, false, codes);
    for (int i = 0; i < 200 && !ticketdrv::PrinterIsReady(driver); ++i) SDL_Delay(50);
    TCabinetMoneyAcceptor module;
    SDL_Event event;
    const int32_t paperLow = drvcfg::kPrinterCodes[drvcfg::PE_PAPER_LOW];
    for (auto _ : state) {
        // Paper low rising is one event; cleared again (and seen cleared) before the next round.
        Sim().Command("state bill paperlow 1");
        while (SDL_WaitEventTimeout(&event, 5000)) {
            if (event.type == SDL_USEREVENT && event.user.code == paperLow) {
                benchmark::DoNotOptimize(module.Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT,
                                                      reinterpret_cast<uint64_t>(&event)));
                break;
            }
        }
        Sim().Command("state bill paperlow 0");
        for (int i = 0; i < 200 && ticketdrv::PrinterIsPaperLow(driver); ++i) SDL_Delay(5);
    }
    ticketdrv::PrinterDestroy(driver);
    SDL_Quit();
}

void BM_BarePtyRead(benchmark::State& state)
{
    const int fd = ::open(Sim().Path("raw").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char buffer[256];
    std::string pending;
    const char enq = 0x05;
    for (auto _ : state) {
        Sim().Command("state raw paperlow 1");
        benchmark::DoNotOptimize(::write(fd, &enq, 1));
        // The status reply ends with "P5|".
        while (pending.find("P5|") == std::string::npos) {
            struct pollfd p {fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) break;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) pending.append(buffer, static_cast<size_t>(n));
        }
        pending.clear();
    }
    ::close(fd);
}

BENCHMARK(BM_SenderUnchangedTable);
BENCHMARK(BM_BareCompare120);
BENCHMARK(BM_EventPtyToIoctl)->UseRealTime();
BENCHMARK(BM_BarePtyRead)->UseRealTime();

} // namespace

// The printer driver's status files go to a temporary folder, never into the working folder.
int main(int argc, char** argv) { return toolsupport::RunBenchmarksWithScratchOldGames(argc, argv); }
