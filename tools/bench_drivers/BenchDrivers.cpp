// Each driver idle-polling its peer against a bare termios loop that sends the same status
// request to the same peer at the same pace: process CPU per wall second of each, in interleaved
// rounds (driver, bare, driver, bare, ...), and their ratio. The peer's own thread answers both
// and is counted in both (ID003, BrexaV6, the counters/switches board). For the BrexaV6 board also a getter's latency (p99) while the board is
// silent (its thread probing with CMD_INIT) against the same getter on the connected board.
//
//   build/tools/bench_drivers/bench_drivers [--benchmark_filter=...]
#include "common/ProcessClock.h"
#include "drv/bill/Id003Driver.h"
#include "drv/bill/codec/Id003Protocol.h"
#include "drv/board/BrexaV6Driver.h"
#include "drv/board/CntSwBatDriver.h"
#include "drv/board/codec/BrexaV6Protocol.h"
#include "drv/board/codec/EasySerialProtocol.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/BrexaV6Peer.h"
#include "support/drv/peers/CntSwBatPeer.h"
#include "support/drv/peers/Id003Peer.h"
#include "support/fwk/FakePlatform.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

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
Window BareWindow(const std::vector<uint8_t>& request, const std::function<int()>& requests,
                  stationtest::PtyPeer& pty, double period)
{
    const int fd = ::open(pty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct termios tio {};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    uint8_t buffer[256];
    Window w;
    const int polls = requests();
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
    w.polls = requests() - polls;
    ::close(fd);
    return w;
}

void Add(Window& sum, const Window& w) { sum.cpu += w.cpu, sum.wall += w.wall, sum.polls += w.polls; }

void Report(benchmark::State& state, const Window& driver, const Window& bare)
{
    state.counters["driver_cpu_ms_per_s"] = 1000 * driver.cpu / driver.wall;
    state.counters["bare_cpu_ms_per_s"] = 1000 * bare.cpu / bare.wall;
    state.counters["driver_polls_per_s"] = driver.polls / driver.wall;
    state.counters["bare_polls_per_s"] = bare.polls / bare.wall;
    state.counters["ratio"] = bare.cpu > 0 ? (driver.cpu / driver.wall) / (bare.cpu / bare.wall) : 0;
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
            const Window b = BareWindow(id003::Frame(id003::CMD_STATUS), [&] { return StatusRequests(peer); }, pty,
                                        d.polls > 0 ? d.wall / d.polls : 0.2);
            Add(driver, d), Add(bare, b);
        }
    }
    Report(state, driver, bare);
    MyUtils::SetStatusFileWriter(nullptr);
}
BENCHMARK(BM_Id003IdlePollVsBareTermios)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The BrexaV6 board: the driver's create and destroy with its peer, recorded status files and
// command runner, pseudo-terminals only (no upgrade script).
class BrexaV6Bench {
public:
    BrexaV6Bench()
    {
        ::setenv("STATION_SERIAL_PTY_ONLY", "1", 1);
        MyUtils::SetStatusFileWriter(&mFiles);
        MyUtils::SetCommandRunner(&mRunner);
        std::copy(drvcfg::kBrexaV6Codes.begin(), drvcfg::kBrexaV6Codes.end(), mConfig.codes);
        drvcfg::SetName(mConfig.port, pty.Path());
    }
    ~BrexaV6Bench()
    {
        MyUtils::SetCommandRunner(nullptr);
        MyUtils::SetStatusFileWriter(nullptr);
    }
    // A connected, configured driver.
    brexav6::BoardContext* Create()
    {
        brexav6::BoardContext* c = brexav6::BrexaV6Create(&mConfig);
        const int32_t ok = drvcfg::kBrexaV6Codes[drvcfg::BX_COMM_OK];
        events.WaitFor(ok, events.Count(ok) + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));   // CMD_INIT and the version: not measured
        return c;
    }
    int StatusPolls() const { return peer.Count(brexav6::CMD_STATUS_RQ); }

    drvpeers::BrexaV6Peer peer;
    stationtest::PtyPeer pty{peer};
    stationtest::RecordingEventSink events;

private:
    MyUtils::RecordingStatusFileWriter mFiles;
    MyUtils::RecordingCommandRunner mRunner;
    drvcfg::BrexaV6Config mConfig;
};

Window BrexaV6Window(BrexaV6Bench& bench)
{
    brexav6::BoardContext* driver = bench.Create();
    Window w;
    const int polls = bench.StatusPolls();
    const double cpu = toolsupport::CpuSeconds(), wall = toolsupport::WallSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(kWindowSeconds));
    w.cpu = toolsupport::CpuSeconds() - cpu;
    w.wall = toolsupport::WallSeconds() - wall;
    w.polls = bench.StatusPolls() - polls;
    brexav6::BrexaV6Destroy(driver);
    return w;
}

void BM_BrexaV6PollVsBareTermios(benchmark::State& state)
{
    BrexaV6Bench bench;
    easyserial::BoardPacket status;
    status.cmd = brexav6::CMD_STATUS_RQ;
    Window driver, bare;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const Window d = BrexaV6Window(bench);
            uint8_t frame[easyserial::kMaxFrame + 1];
            ++status.seq;   // a sequence the board has not seen: a full answer, not a repeat
            const size_t n = easyserial::EncodeFrame(easyserial::kBoardAddress, easyserial::EASYSERIAL_CRC_ARC, status, frame);
            const Window b = BareWindow(std::vector<uint8_t>(frame, frame + n), [&] { return bench.StatusPolls(); },
                                        bench.pty, d.polls > 0 ? d.wall / d.polls : 0.02);
            Add(driver, d), Add(bare, b);
        }
    }
    Report(state, driver, bare);
}
BENCHMARK(BM_BrexaV6PollVsBareTermios)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Latencies in microseconds of one getter called every millisecond for the window.
std::vector<double> GetterLatencies(brexav6::BoardContext* driver)
{
    std::vector<double> us;
    const double start = toolsupport::WallSeconds();
    while (toolsupport::WallSeconds() - start < kWindowSeconds) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(brexav6::GetHopperCoinsPaid(driver, 1));
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return us;
}

double P99(std::vector<double> v)
{
    if (v.empty()) return 0;
    const size_t at = v.size() * 99 / 100;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(at), v.end());
    return v[at];
}

void BM_BrexaV6GetterP99SilentVsConnected(benchmark::State& state)
{
    BrexaV6Bench bench;
    std::vector<double> silent, connected;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            brexav6::BoardContext* driver = bench.Create();
            const std::vector<double> c = GetterLatencies(driver);
            connected.insert(connected.end(), c.begin(), c.end());
            // Silent: the driver flushes, loses the board and probes it with CMD_INIT meanwhile.
            bench.pty.SetSilent(true);
            const std::vector<double> s = GetterLatencies(driver);
            silent.insert(silent.end(), s.begin(), s.end());
            bench.pty.SetSilent(false);
            brexav6::BrexaV6Destroy(driver);
        }
    }
    const double silentP99 = P99(silent), connectedP99 = P99(connected);
    state.counters["silent_p99_us"] = silentP99;
    state.counters["connected_p99_us"] = connectedP99;
    state.counters["samples"] = static_cast<double>(silent.size() + connected.size());
    state.counters["ratio"] = connectedP99 > 0 ? silentP99 / connectedP99 : 0;
}
BENCHMARK(BM_BrexaV6GetterP99SilentVsConnected)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();


// The counters/switches board: the driver's 50 ms passes (switch event polls, the counters'
// status every 500 ms) against the bare loop sending the switch event poll at the same pace.
Window CntSwBatWindow(drvpeers::CntSwBatPeer& peer, stationtest::PtyPeer& pty, stationtest::RecordingEventSink& events)
{
    constexpr int32_t kOk = 0x801000;
    const size_t before = events.Count(kOk);
    cntswbat::CntSwBatContext* driver =
        cntswbat::CntSwBat_Create(pty.Path().c_str(), 1, 14, 0x801040, 0x801022, 0x801024, kOk, 0x801001, 0x801030, 0x801028);
    events.WaitFor(kOk, before + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the connect sequence: not measured
    Window w;
    const int polls = peer.Count(cntswbat::CMD_GET_SW_EV);
    const double cpu = toolsupport::CpuSeconds(), wall = toolsupport::WallSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(kWindowSeconds));
    w.cpu = toolsupport::CpuSeconds() - cpu;
    w.wall = toolsupport::WallSeconds() - wall;
    w.polls = peer.Count(cntswbat::CMD_GET_SW_EV) - polls;
    cntswbat::CntSwBat_Destroy(driver);
    return w;
}

void BM_CntSwBatPollVsBareTermios(benchmark::State& state)
{
    MyUtils::RecordingStatusFileWriter files;
    MyUtils::SetStatusFileWriter(&files);
    drvpeers::CntSwBatPeer peer;
    stationtest::PtyPeer pty(peer);
    stationtest::RecordingEventSink events;
    easyserial::BoardPacket poll;
    poll.cmd = cntswbat::CMD_GET_SW_EV;
    const std::string text = cntswbat::EncodeText(poll);
    Window driver, bare;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const Window d = CntSwBatWindow(peer, pty, events);
            const Window b = BareWindow(std::vector<uint8_t>(text.begin(), text.end()),
                                        [&] { return peer.Count(cntswbat::CMD_GET_SW_EV); }, pty,
                                        d.polls > 0 ? d.wall / d.polls : 0.05);
            Add(driver, d), Add(bare, b);
        }
    }
    Report(state, driver, bare);
    MyUtils::SetStatusFileWriter(nullptr);
}
BENCHMARK(BM_CntSwBatPollVsBareTermios)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
