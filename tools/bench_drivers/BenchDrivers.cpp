// Each driver idle-polling its peer (ID003, MEI, SSP validators; the GEN2 printer's 2 ms loop) against a bare termios loop that sends the
// same poll to the same peer at the same pace: process CPU per wall second of each, in interleaved
// rounds (driver, bare, driver, bare, ...), and their ratio. The peer's own thread answers both
// and is counted in both. The drivers' start (the MEI's 16 s and the SSP's 64 s waits) runs on a
// scaled clock and is not measured; the idle pace is never scaled.
//
//   build/tools/bench_drivers/bench_drivers [--benchmark_filter=...]
#include "common/ProcessClock.h"
#include "drv/bill/Id003Driver.h"
#include "drv/bill/MeiDriver.h"
#include "drv/bill/SspDriver.h"
#include "drv/bill/codec/EbdsProtocol.h"
#include "drv/bill/codec/Id003Protocol.h"
#include "drv/bill/codec/SspProtocol.h"
#include "drv/common/DriverClock.h"
#include "drv/ticket/Gen2Driver.h"
#include "drv/ticket/codec/Gen2Protocol.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/EbdsPeer.h"
#include "support/drv/peers/Gen2Peer.h"
#include "support/drv/peers/Id003Peer.h"
#include "support/drv/peers/SspPeer.h"
#include "support/fwk/FakePlatform.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

constexpr double kWindowSeconds = 3.0;
constexpr int kRounds = 3;

struct Window {
    double cpu = 0;
    double wall = 0;
    int polls = 0;
};

// What a row needs of its driver and peer.
struct Rig {
    std::function<void*(const std::string& port)> create;   // starts the driver on the port
    std::function<void(void*)> destroy;
    int32_t upCode = 0;                                      // the event of a finished start
    std::function<int()> polls;                              // polls the peer received so far
    std::function<std::vector<uint8_t>(int n)> barePoll;     // the bare loop's n-th poll frame
};

Window DriverWindow(const Rig& rig, stationtest::PtyPeer& pty)
{
    stationtest::RecordingEventSink events;
    void* driver = nullptr;
    {
        drvcommon::ScopedTimeScale fastStart(100);
        driver = rig.create(pty.Path());
        events.WaitFor(rig.upCode);   // reset and set up: not measured
    }
    Window w;
    const int polls = rig.polls();
    const double cpu = toolsupport::CpuSeconds(), wall = toolsupport::WallSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(kWindowSeconds));
    w.cpu = toolsupport::CpuSeconds() - cpu;
    w.wall = toolsupport::WallSeconds() - wall;
    w.polls = rig.polls() - polls;
    rig.destroy(driver);
    return w;
}

// The same polls with plain termios calls: write the frame, wait for the reply, read it.
Window BareWindow(const Rig& rig, stationtest::PtyPeer& pty, double period)
{
    const int fd = ::open(pty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct termios tio {};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    const std::vector<uint8_t> requests[2] = {rig.barePoll(0), rig.barePoll(1)};
    uint8_t buffer[256];
    Window w;
    const int polls = rig.polls();
    const double cpu = toolsupport::CpuSeconds(), wall = toolsupport::WallSeconds();
    auto next = std::chrono::steady_clock::now();
    for (int n = 0; toolsupport::WallSeconds() - wall < kWindowSeconds; ++n) {
        const std::vector<uint8_t>& request = requests[n & 1];
        [[maybe_unused]] const ssize_t sent = ::write(fd, request.data(), request.size());
        struct pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) benchmark::DoNotOptimize(::read(fd, buffer, sizeof buffer));
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(period));
        std::this_thread::sleep_until(next);
    }
    w.cpu = toolsupport::CpuSeconds() - cpu;
    w.wall = toolsupport::WallSeconds() - wall;
    w.polls = rig.polls() - polls;
    ::close(fd);
    return w;
}

void RunRows(benchmark::State& state, drvpeers::IBytePeer& peer, const Rig& rig)
{
    // The driver's status files are recorded, not written into the working folder.
    MyUtils::RecordingStatusFileWriter files;
    MyUtils::SetStatusFileWriter(&files);
    stationtest::PtyPeer pty(peer);
    Window driver, bare;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const Window d = DriverWindow(rig, pty);
            const Window b = BareWindow(rig, pty, d.polls > 0 ? d.wall / d.polls : 0.2);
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

void BM_Id003IdlePollVsBareTermios(benchmark::State& state)
{
    drvpeers::Id003Peer peer;
    Rig rig;
    rig.create = [](const std::string& port) -> void* {
        drvcfg::Id003Config c;
        drvcfg::SetName(c.port, port);
        std::copy(drvcfg::kId003Codes.begin(), drvcfg::kId003Codes.end(), c.codes);
        return billdrv::Id003Create(&c);
    };
    rig.destroy = [](void* d) { billdrv::Id003Destroy(static_cast<billdrv::Id003Handle>(d)); };
    rig.upCode = 0x41000;
    rig.polls = [&peer] { return peer.Count(id003::CMD_STATUS); };
    rig.barePoll = [](int) { return id003::Frame(id003::CMD_STATUS); };
    RunRows(state, peer, rig);
}
BENCHMARK(BM_Id003IdlePollVsBareTermios)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_MeiIdlePollVsBareTermios(benchmark::State& state)
{
    drvpeers::EbdsPeer peer(drvpeers::EbdsPeer::Personality::Mei);
    Rig rig;
    rig.create = [](const std::string& port) -> void* {
        drvcfg::MeiConfig c;
        drvcfg::SetName(c.port, port);
        const auto codes = drvcfg::ValidatorCodes(0x44000);
        std::copy(codes.begin(), codes.end(), c.codes);
        return billdrv::MeiCreate(&c);
    };
    rig.destroy = [](void* d) { billdrv::MeiDestroy(static_cast<billdrv::MeiHandle>(d)); };
    rig.upCode = 0x44000;
    rig.polls = [&peer] { return peer.Count(ebds::MT_OMNIBUS, {0x7F, 0x1C, 0x12}); };
    // The omnibus poll with the ACK bit alternating, as the driver sends it.
    rig.barePoll = [](int n) { return ebds::Frame(static_cast<uint8_t>(n & 1), 0, ebds::MT_OMNIBUS, {0x7F, 0x1C, 0x12}); };
    RunRows(state, peer, rig);
}
BENCHMARK(BM_MeiIdlePollVsBareTermios)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_SspIdlePollVsBareTermios(benchmark::State& state)
{
    drvpeers::SspPeer peer;
    Rig rig;
    rig.create = [](const std::string& port) -> void* {
        drvcfg::SspConfig c;
        drvcfg::SetName(c.port, port);
        const auto codes = drvcfg::ValidatorCodes(0x42000);
        std::copy(codes.begin(), codes.end(), c.codes);
        return billdrv::SspCreate(&c);
    };
    rig.destroy = [](void* d) { billdrv::SspDestroy(static_cast<billdrv::SspHandle>(d)); };
    rig.upCode = 0x42000;
    rig.polls = [&peer] { return peer.Count(ssp::CMD_POLL); };
    // POLL with the sequence bit alternating, as the driver sends it.
    rig.barePoll = [](int n) { return ssp::Frame(static_cast<uint8_t>(n & 1), 0, {ssp::CMD_POLL}); };
    RunRows(state, peer, rig);
}
BENCHMARK(BM_SspIdlePollVsBareTermios)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_Gen2IdleLoopVsBareTermios(benchmark::State& state)
{
    drvpeers::Gen2Peer peer;
    Rig rig;
    rig.create = [](const std::string& port) -> void* {
        const ticketdrv::PrinterCodes codes{{0x400002, 0x400004, 0x401001, 0x400080, 0x400010, 0x400020}};
        return ticketdrv::Gen2Create(port, 0, false, codes);
    };
    rig.destroy = [](void* d) { ticketdrv::Gen2Destroy(static_cast<ticketdrv::Gen2Handle>(d)); };
    rig.upCode = 0x400002;   // operating: the idle state after the first reset
    rig.polls = [&peer] { return peer.StatusRequests(); };
    rig.barePoll = [](int) { return std::vector<uint8_t>{gen2::kEnq}; };
    RunRows(state, peer, rig);
}
BENCHMARK(BM_Gen2IdleLoopVsBareTermios)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
