// Each driver idle-polling its peer (ID003, MEI, SSP validators; the GEN2 printer's and the eGalax touch
// driver's 2 ms loops; the BrexaV6, Velto and counters/switches boards) against a bare termios loop that sends the same poll to the same peer at the same
// pace: process CPU per wall second of each, in interleaved rounds (driver, bare, driver, bare, ...), and their
// ratio. The peer's own thread answers both and is counted in both. The validators' start (the MEI's 16 s and
// the SSP's 64 s waits) runs on a scaled clock and is not measured; the idle pace is never scaled. For the
// BrexaV6 board also a getter's latency (p99) while the board is silent (its thread probing with CMD_INIT)
// against the same getter on the connected board. The X calibration module's cost per pointer event
// against a bare SDL event loop.
//
//   build/tools/bench_drivers/bench_drivers [--benchmark_filter=...]
#include "common/ProcessClock.h"
#include "common/ScratchOldGamesMain.h"
#include "drv/bill/Id003Driver.h"
#include "drv/bill/MeiDriver.h"
#include "drv/bill/SspDriver.h"
#include "drv/bill/codec/EbdsProtocol.h"
#include "drv/bill/codec/Id003Protocol.h"
#include "drv/bill/codec/SspProtocol.h"
#include "drv/board/BrexaV6Driver.h"
#include "drv/board/CntSwBatDriver.h"
#include "drv/board/VeltoDriver.h"
#include "drv/board/codec/BrexaV6Protocol.h"
#include "drv/board/codec/EasySerialProtocol.h"
#include "drv/common/DriverClock.h"
#include "drv/input/GalaxTouch.h"
#include "drv/input/TMouseCalibration.h"
#include "drv/input/codec/GalaxProtocol.h"
#include "drv/ticket/Gen2Driver.h"
#include "drv/ticket/codec/Gen2Protocol.h"
#include "drv/keyboard/DunelKeyboard.h"
#include "drv/keyboard/Zrn1Keyboard.h"
#include "drv/keyboard/codec/KeyDeckFrame.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/BrexaV6Peer.h"
#include "support/drv/peers/CntSwBatPeer.h"
#include "support/drv/peers/DunelPeer.h"
#include "support/drv/peers/KeyDeckPeer.h"
#include "support/drv/peers/EbdsPeer.h"
#include "support/drv/peers/GalaxPeer.h"
#include "support/drv/peers/Gen2Peer.h"
#include "support/drv/peers/Id003Peer.h"
#include "support/drv/peers/SspPeer.h"
#include "support/fwk/FakePlatform.h"

#include <SDL.h>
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
    std::function<bool()> ready;                             // when set: the start is over (else upCode)
};

Window DriverWindow(const Rig& rig, stationtest::PtyPeer& pty)
{
    stationtest::RecordingEventSink events;
    void* driver = nullptr;
    {
        drvcommon::ScopedTimeScale fastStart(100);
        driver = rig.create(pty.Path());
        events.WaitFor(rig.upCode);   // reset and set up: not measured
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (rig.ready && !rig.ready() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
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

// The same polls with plain termios calls: write the n-th poll frame, wait for the reply, read it;
// requests counts the polls the peer received.
Window BareWindow(const std::function<std::vector<uint8_t>(int n)>& barePoll, const std::function<int()>& requests,
                  stationtest::PtyPeer& pty, double period)
{
    const int fd = ::open(pty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct termios tio {};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    const std::vector<uint8_t> polls[2] = {barePoll(0), barePoll(1)};
    uint8_t buffer[256];
    Window w;
    const int before = requests();
    const double cpu = toolsupport::CpuSeconds(), wall = toolsupport::WallSeconds();
    auto next = std::chrono::steady_clock::now();
    for (int n = 0; toolsupport::WallSeconds() - wall < kWindowSeconds; ++n) {
        const std::vector<uint8_t>& request = polls[n & 1];
        [[maybe_unused]] const ssize_t sent = ::write(fd, request.data(), request.size());
        struct pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) benchmark::DoNotOptimize(::read(fd, buffer, sizeof buffer));
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(period));
        std::this_thread::sleep_until(next);
    }
    w.cpu = toolsupport::CpuSeconds() - cpu;
    w.wall = toolsupport::WallSeconds() - wall;
    w.polls = requests() - before;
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
            const Window b = BareWindow(rig.barePoll, rig.polls, pty, d.polls > 0 ? d.wall / d.polls : 0.2);
            Add(driver, d), Add(bare, b);
        }
    }
    Report(state, driver, bare);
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
            const std::vector<uint8_t> poll(frame, frame + n);
            const Window b = BareWindow([&](int) { return poll; }, [&] { return bench.StatusPolls(); }, bench.pty,
                                        d.polls > 0 ? d.wall / d.polls : 0.02);
            Add(driver, d), Add(bare, b);
        }
    }
    Report(state, driver, bare);
}
BENCHMARK(BM_BrexaV6PollVsBareTermios)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The Velto board polling its status every 20 ms (its peer in the Velto form), no firmware image.
void BM_VeltoPollVsBareTermios(benchmark::State& state)
{
    drvpeers::BrexaV6Peer peer(drvpeers::BrexaV6Peer::Model::Velto);
    Rig rig;
    rig.create = [](const std::string& port) -> void* {
        drvcfg::VeltoConfig config;
        drvcfg::SetName(config.port, port);
        std::copy(drvcfg::kVeltoCodes.begin(), drvcfg::kVeltoCodes.end(), config.codes);
        return velto::VeltoCreate(config);
    };
    rig.destroy = [](void* d) { velto::VeltoDestroy(static_cast<velto::VeltoContext*>(d)); };
    rig.upCode = drvcfg::kVeltoCodes[drvcfg::VB_COMM_OK];
    rig.polls = [&peer] { return peer.Count(brexav6::CMD_STATUS_RQ); };
    rig.barePoll = [](int n) {
        easyserial::BoardPacket status;
        status.cmd = brexav6::CMD_STATUS_RQ;
        status.seq = static_cast<uint8_t>(1 + n % 255);   // never a repeat
        uint8_t frame[easyserial::kMaxFrame + 1];
        const size_t size = easyserial::EncodeFrame(easyserial::kBoardAddress, easyserial::EASYSERIAL_CRC_ARC, status, frame);
        return std::vector<uint8_t>(frame, frame + size);
    };
    RunRows(state, peer, rig);
}
BENCHMARK(BM_VeltoPollVsBareTermios)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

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
            const Window b = BareWindow([&](int) { return std::vector<uint8_t>(text.begin(), text.end()); },
                                        [&] { return peer.Count(cntswbat::CMD_GET_SW_EV); }, pty,
                                        d.polls > 0 ? d.wall / d.polls : 0.05);
            Add(driver, d), Add(bare, b);
        }
    }
    Report(state, driver, bare);
    MyUtils::SetStatusFileWriter(nullptr);
}
BENCHMARK(BM_CntSwBatPollVsBareTermios)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The eGalax touch driver idle on its controller: a non-blocking read every 2 ms and a keep-alive
// after each second without a touch, against a bare termios loop reading the same pty every 2 ms and
// sending the same keep-alive every second.
Window GalaxBareWindow(stationtest::PtyPeer& pty, drvpeers::GalaxPeer& peer)
{
    const int fd = ::open(pty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct termios tio {};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    const std::vector<uint8_t> keepAlive = galax::EncodeFrame(galax::kKeepAliveCommand);
    uint8_t buffer[256];
    Window w;
    const int before = peer.Count(galax::kKeepAliveCommand);
    const double cpu = toolsupport::CpuSeconds(), wall = toolsupport::WallSeconds();
    double lastKeepAlive = wall;
    while (toolsupport::WallSeconds() - wall < kWindowSeconds) {
        benchmark::DoNotOptimize(::read(fd, buffer, sizeof buffer));
        if (toolsupport::WallSeconds() - lastKeepAlive >= 1.0) {
            lastKeepAlive = toolsupport::WallSeconds();
            [[maybe_unused]] const ssize_t sent = ::write(fd, keepAlive.data(), keepAlive.size());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    w.cpu = toolsupport::CpuSeconds() - cpu;
    w.wall = toolsupport::WallSeconds() - wall;
    w.polls = peer.Count(galax::kKeepAliveCommand) - before;
    ::close(fd);
    return w;
}

void BM_GalaxIdleLoopVsBareTermios(benchmark::State& state)
{
    MyUtils::RecordingStatusFileWriter files;
    MyUtils::SetStatusFileWriter(&files);
    drvpeers::GalaxPeer peer;
    stationtest::PtyPeer pty(peer);
    stationtest::RecordingEventSink events;
    constexpr int32_t kOperation = 0x10100;
    const int32_t targets[4] = {0x10002, 0x10004, 0x10008, 0x10010};
    Window driver, bare;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            Window d;
            {
                const size_t before = events.Count(kOperation);
                galaxtouchdrv::TGalaxTouch touch(pty.Path(), kOperation, 0x10200, targets, 0x10040, 0x10080, 0x10001,
                                                 0x10020);
                events.WaitFor(kOperation, before + 1);   // the reset: not measured
                const int polls = peer.Count(galax::kKeepAliveCommand);
                const double cpu = toolsupport::CpuSeconds(), wall = toolsupport::WallSeconds();
                std::this_thread::sleep_for(std::chrono::duration<double>(kWindowSeconds));
                d.cpu = toolsupport::CpuSeconds() - cpu;
                d.wall = toolsupport::WallSeconds() - wall;
                d.polls = peer.Count(galax::kKeepAliveCommand) - polls;
            }
            Add(driver, d), Add(bare, GalaxBareWindow(pty, peer));
        }
    }
    Report(state, driver, bare);
    MyUtils::SetStatusFileWriter(nullptr);
}
BENCHMARK(BM_GalaxIdleLoopVsBareTermios)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The ZRN1 family deck driver idle on its deck peer (a poll every 5 ms pause plus the exchange)
// against the bare loop sending the same poll frame at the driver's measured pace.
void BM_Zrn1IdlePollVsBareTermios(benchmark::State& state)
{
    drvpeers::KeyDeckPeer peer;
    Rig rig;
    // Each round's driver is ready once it has sent its settings (after the deck's reset).
    auto settings = [&peer] {
        size_t n = 0;
        for (const keydeck::Message& m : peer.Received()) n += m.command == keydeck::kSettings ? 1 : 0;
        return n;
    };
    size_t settingsBefore = 0;
    rig.create = [&](const std::string& port) -> void* {
        settingsBefore = settings();
        return keyboard1_Create(port.c_str(), &keydeck::Zrn1KeyMap(), 0x21001, 0x21002, 0x21001, 0x102002, 0x102004,
                                nullptr, 80, 5, 0);
    };
    rig.destroy = [](void* d) { keyboard1_Destroy(static_cast<Keyboard1Handle>(d)); };
    rig.upCode = 0x21001;   // the start's link-lost event
    rig.ready = [&] { return settings() > settingsBefore; };
    rig.polls = [&peer] { return peer.Polls(); };
    rig.barePoll = [](int) { return keydeck::EncodeFrame({keydeck::kPoll, {}}, keydeck::kDeckLinkFlags); };
    RunRows(state, peer, rig);
}
BENCHMARK(BM_Zrn1IdlePollVsBareTermios)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The DUNEL deck driver idle (its 1 ms loop, nothing to read) against a bare loop reading the same
// pty every 1 ms.
void BM_DunelIdleLoopVsBareTermios(benchmark::State& state)
{
    MyUtils::RecordingStatusFileWriter files;
    MyUtils::SetStatusFileWriter(&files);
    drvpeers::DunelPeer peer;
    stationtest::PtyPeer pty(peer);
    Window driver, bare;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            Window d;
            {
                const size_t before = peer.Frames().size();
                DunelHandle deck = DUNEL_Create(pty.Path().c_str(), 0x20801, 0x20802, 0x20801);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (peer.Frames().size() < before + 2 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));   // the start's frames: not measured
                const double cpu = toolsupport::CpuSeconds(), wall = toolsupport::WallSeconds();
                std::this_thread::sleep_for(std::chrono::duration<double>(kWindowSeconds));
                d.cpu = toolsupport::CpuSeconds() - cpu;
                d.wall = toolsupport::WallSeconds() - wall;
                DUNEL_Destroy(deck);
            }
            Window b;
            {
                const int fd = ::open(pty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
                struct termios tio {};
                ::tcgetattr(fd, &tio);
                ::cfmakeraw(&tio);
                ::tcsetattr(fd, TCSANOW, &tio);
                uint8_t key = 0;
                const double cpu = toolsupport::CpuSeconds(), wall = toolsupport::WallSeconds();
                while (toolsupport::WallSeconds() - wall < kWindowSeconds) {
                    benchmark::DoNotOptimize(::read(fd, &key, 1));
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                b.cpu = toolsupport::CpuSeconds() - cpu;
                b.wall = toolsupport::WallSeconds() - wall;
                ::close(fd);
            }
            Add(driver, d), Add(bare, b);
        }
    }
    Report(state, driver, bare);
    MyUtils::SetStatusFileWriter(nullptr);
}
BENCHMARK(BM_DunelIdleLoopVsBareTermios)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The X calibration module's work per pointer event (rescale, gesture record through the event
// sink) on top of a bare SDL event loop (push, poll) in the same run, interleaved: time per event of
// each and their ratio.
class NoXInput : public XInputProperties {
public:
    bool connected() const override { return true; }
    std::vector<XInputDevice> list_devices() override { return {}; }
    int get_property(long, const std::string&, std::vector<std::string>&) override { return -2; }
    int set_property(long, const std::string&, const std::string&, int, const std::vector<std::string>&) override
    {
        return -2;
    }
    void flush() override {}
};

class OneDisplay : public IDisplayLayout {
public:
    std::vector<CalibRect> displays() override { return {{0, 0, 1920, 1080}}; }
    bool window_position(int32_t* x, int32_t* y) override { return *x = 0, *y = 0, true; }
};

// Drops device events (and releases gesture records as the application's dispatch does).
class ReleasingSink : public MyUtils::IDeviceEventSink {
public:
    void Push(int32_t code, intptr_t data1, intptr_t) override
    {
        if (wsfwk_sdl2::CarriesSharedPayload(code) && data1) reinterpret_cast<TouchGesture*>(data1)->Release();
    }
};

double EventLoopSeconds(TMouseCalibration* module, int events)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < events; ++i) {
        SDL_Event e{};
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.timestamp = static_cast<uint32_t>(i);
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = i % 1920;
        e.motion.y = (i / 7) % 1080;
        SDL_PushEvent(&e);
        SDL_Event got;
        while (SDL_PollEvent(&got))
            if (module) benchmark::DoNotOptimize(module->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT,
                                                               reinterpret_cast<uint64_t>(&got)));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_MouseCalibrationPerEventVsBareSdlLoop(benchmark::State& state)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_EVENTS);
    OneDisplay layout;
    SetDisplayLayout(&layout);
    ReleasingSink sink;
    MyUtils::SetDeviceEventSink(&sink);
    MyUtils::RecordingStatusFileWriter files;
    MyUtils::SetStatusFileWriter(&files);
    {
        TMouseCalibration module(std::make_unique<NoXInput>());
        const int32_t codes[8] = {0x10002, 0x10004, 0x10008, 0x10010, 0x10020, 0x10080, 0x10040, 0x1010000};
        module.Load(const_cast<int32_t*>(codes));
        constexpr int kEvents = 200000;
        double withModule = 0, bare = 0;
        for (auto _ : state) {
            for (int round = 0; round < kRounds; ++round) {
                withModule += EventLoopSeconds(&module, kEvents);
                bare += EventLoopSeconds(nullptr, kEvents);
            }
        }
        const double n = static_cast<double>(kEvents) * kRounds;
        state.counters["module_ns_per_event"] = 1e9 * withModule / n;
        state.counters["bare_ns_per_event"] = 1e9 * bare / n;
        state.counters["ratio"] = bare > 0 ? withModule / bare : 0;
    }
    MyUtils::SetStatusFileWriter(nullptr);
    MyUtils::SetDeviceEventSink(nullptr);
    SetDisplayLayout(nullptr);
    SDL_Quit();
}
BENCHMARK(BM_MouseCalibrationPerEventVsBareSdlLoop)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

// The drivers' status files go to a temporary folder, never into the working folder.
int main(int argc, char** argv) { return toolsupport::RunBenchmarksWithScratchOldGames(argc, argv); }
