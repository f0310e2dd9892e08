// The ID003 driver idle-polling its peer against a bare termios loop that sends the same status
// request to the same peer at the same pace: process CPU per wall second of each, in interleaved
// rounds (driver, bare, driver, bare, ...), and their ratio. The peer's own thread answers both
// and is counted in both.
//
//   build/tools/bench_drivers/bench_drivers [--benchmark_filter=...]
#include "common/ProcessClock.h"
#include "drv/bill/Id003Driver.h"
#include "drv/bill/codec/Id003Protocol.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/Id003Peer.h"
#include "support/fwk/FakePlatform.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

constexpr double kWindowSeconds = 3.0;
constexpr int kRounds = 3;

// Status requests the peer received so far.
int StatusRequests(const drvpeers::Id003Peer& peer) { return peer.Count(id003::CMD_STATUS); }

struct Window {
    double cpu = 0;
    double wall = 0;
    int polls = 0;
};

Window DriverWindow(drvpeers::Id003Peer& peer, stationtest::PtyPeer& pty)
{
    stationtest::RecordingEventSink events;
    drvcfg::Id003Config c;
    drvcfg::SetName(c.port, pty.Path());
    std::copy(drvcfg::kId003Codes.begin(), drvcfg::kId003Codes.end(), c.codes);
    billdrv::Id003Handle driver = billdrv::Id003Create(&c);
    events.WaitFor(0x41000, 2);   // reset and set up: not measured
    Window w;
    const int polls = StatusRequests(peer);
    const double cpu = toolsupport::CpuSeconds(), wall = toolsupport::WallSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(kWindowSeconds));
    w.cpu = toolsupport::CpuSeconds() - cpu;
    w.wall = toolsupport::WallSeconds() - wall;
    w.polls = StatusRequests(peer) - polls;
    billdrv::Id003Destroy(driver);
    return w;
}

// The same requests with plain termios calls: write the frame, wait for the reply, read it.
Window BareWindow(drvpeers::Id003Peer& peer, stationtest::PtyPeer& pty, double period)
{
    const int fd = ::open(pty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct termios tio {};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    const std::vector<uint8_t> request = id003::Frame(id003::CMD_STATUS);
    uint8_t buffer[256];
    Window w;
    const int polls = StatusRequests(peer);
    const double cpu = toolsupport::CpuSeconds(), wall = toolsupport::WallSeconds();
    auto next = std::chrono::steady_clock::now();
    while (toolsupport::WallSeconds() - wall < kWindowSeconds) {
        [[maybe_unused]] const ssize_t sent = ::write(fd, request.data(), request.size());
        struct pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) benchmark::DoNotOptimize(::read(fd, buffer, sizeof buffer));
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(period));
        std::this_thread::sleep_until(next);
    }
    w.cpu = toolsupport::CpuSeconds() - cpu;
    w.wall = toolsupport::WallSeconds() - wall;
    w.polls = StatusRequests(peer) - polls;
    ::close(fd);
    return w;
}

void BM_Id003IdlePollVsBareTermios(benchmark::State& state)
{
    // The driver's status files are recorded, not written into the working folder.
    MyUtils::RecordingStatusFileWriter files;
    MyUtils::SetStatusFileWriter(&files);
    drvpeers::Id003Peer peer;
    stationtest::PtyPeer pty(peer);
    Window driver, bare;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const Window d = DriverWindow(peer, pty);
            const Window b = BareWindow(peer, pty, d.polls > 0 ? d.wall / d.polls : 0.2);
            driver.cpu += d.cpu, driver.wall += d.wall, driver.polls += d.polls;
            bare.cpu += b.cpu, bare.wall += b.wall, bare.polls += b.polls;
        }
    }
    state.counters["driver_cpu_ms_per_s"] = 1000 * driver.cpu / driver.wall;
    state.counters["bare_cpu_ms_per_s"] = 1000 * bare.cpu / bare.wall;
    state.counters["driver_polls_per_s"] = driver.polls / driver.wall;
    state.counters["bare_polls_per_s"] = bare.polls / bare.wall;
    state.counters["ratio"] = bare.cpu > 0 ? (driver.cpu / driver.wall) / (bare.cpu / bare.wall) : 0;
    MyUtils::SetStatusFileWriter(nullptr);
}
BENCHMARK(BM_Id003IdlePollVsBareTermios)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
