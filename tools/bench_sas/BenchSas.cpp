// sas-host polling a SAS module over a pty, against a bare responder that answers the same polls
// with canned bytes on the same pty, in interleaved rounds (module, bare, module, bare, ...):
// - poll-to-answer p99 of each and their ratio, and the module's p99 against the host's window
//   (50 ms, the station's default, and 20 ms); the module keeps its 5 ms minimum answer delay (the
//   host's line turnaround), so its p99 is also given without it;
// - the same for the station's own read-poll responder (credits from its meter store);
// - process CPU per wall second while the host idle-polls (a general poll every 40 ms), the link
//   and channel against a bare termios read loop answering at the same rate (the host's own
//   threads count in both).
//
//   build/tools/bench_sas/bench_sas [--benchmark_filter=...]
#include "fwk/platform/SerialPort.h"
#include "common/ProcessClock.h"
#include "sas/TSASChannel.h"
#include "sas/TSASModule.h"
#include "support/sas/SasHost.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRounds = 3;
constexpr int kPollsPerRound = 150;
constexpr double kIdleSeconds = 3.0;
const std::vector<uint8_t> kCredits{0x01, 0x1A, 0x00, 0x00, 0x12, 0x34, 0x45, 0x2D};

class BenchModule : public TSASModule {
public:
    void Answer(const sas::TSASMessage& poll, sas::TSASMessage& answer, TSASChannel&) override
    {
        if (poll.Code() == 0x1A)
            answer.AppendBytes(kCredits.data(), static_cast<int>(kCredits.size()));
    }
};

std::string gStoreDir;

// Module is the canned BenchModule, or the station's own responder (TSASModule) reading its
// meter store.
template <typename Module>
struct ModuleSideOf {
    explicit ModuleSideOf(const std::string& port)
    {
        module.SetStoreDirectory(gStoreDir);
        module.ChannelSettings().port = port;
        module.ChannelSettings().maxAnswerMs = 1000;
        module.Start();
        while (!module.GetChannel()->Link().IsReading())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~ModuleSideOf()
    {
        module.RequestClose();
        module.Stop();
    }
    Module module;
};
using ModuleSide = ModuleSideOf<BenchModule>;
using ResponderSide = ModuleSideOf<TSASModule>;

// Answers 0x81 with 0x00 and 01 1A with the canned credits, as they come.
struct BareSide {
    explicit BareSide(const std::string& port)
    {
        std::string error;
        fd = MyUtils::SerialPorts().Open(port, 19200, &error);   // raw and non-blocking, as the station's own port
        thread = std::thread([this] { Run(); });
    }
    ~BareSide()
    {
        stop = true;
        thread.join();
        ::close(fd);
    }
    void Run()
    {
        uint8_t buffer[64];
        std::vector<uint8_t> pending;
        while (!stop.load()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            for (ssize_t i = 0; i < got; ++i) {
                pending.push_back(buffer[i]);
                if (pending.size() == 1 && pending[0] == 0x81) {
                    const uint8_t none = 0;
                    [[maybe_unused]] ssize_t w = ::write(fd, &none, 1);
                    pending.clear();
                } else if (pending.size() == 1 && pending[0] == 0x80) {
                    pending.clear();
                } else if (pending.size() == 2) {
                    if (pending[1] == 0x1A) {
                        [[maybe_unused]] ssize_t w = ::write(fd, kCredits.data(), kCredits.size());
                    }
                    pending.clear();
                }
            }
        }
    }
    int fd = -1;
    std::atomic<bool> stop{false};
    std::thread thread;
};

void Poll(sashost::SasHost& host, std::vector<int>& times)
{
    host.Sync();
    for (int i = 0; i < kPollsPerRound; ++i) {
        const sashost::Answer a = (i % 2 == 0) ? host.LongPoll(0x1A) : host.GeneralPoll();
        if (a.us >= 0)
            times.push_back(a.us);
        if (i % 2 == 0)
            host.Sync();   // acknowledges the answer
    }
}

double P99(std::vector<int> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, times.size() * 99 / 100)] / 1000.0;
}

void BM_PollToAnswerVsBareResponder(benchmark::State& state)
{
    sashost::SasHost host;
    host.SetAnswerWait(1000);
    std::vector<int> module, bare;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            {
                ModuleSide side(host.Path());
                Poll(host, module);
            }
            {
                BareSide side(host.Path());
                Poll(host, bare);
            }
        }
    }
    const double m = P99(module), b = P99(bare);
    state.counters["module_p99_ms"] = m;
    state.counters["module_p99_ms_less_5ms_delay"] = m - 5;
    state.counters["bare_p99_ms"] = b;
    state.counters["ratio"] = b > 0 ? m / b : 0;
    state.counters["of_50ms_window"] = m / 50;
    state.counters["of_20ms_window"] = m / 20;
    state.counters["answered"] = static_cast<double>(module.size());
}
BENCHMARK(BM_PollToAnswerVsBareResponder)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The station's read-poll responder (credits from the meter store, framed and closed by its CRC)
// against the bare responder's canned answer of the same length.
void BM_MeterPollResponderVsBareResponder(benchmark::State& state)
{
    sashost::SasHost host;
    host.SetAnswerWait(1000);
    std::vector<int> responder, bare;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            {
                ResponderSide side(host.Path());
                side.module.GetStateStore()->MeterSet(999, 1234, 0);
                Poll(host, responder);
            }
            {
                BareSide side(host.Path());
                Poll(host, bare);
            }
        }
    }
    const double r = P99(responder), b = P99(bare);
    state.counters["responder_p99_ms"] = r;
    state.counters["bare_p99_ms"] = b;
    state.counters["ratio"] = b > 0 ? r / b : 0;
    state.counters["of_50ms_window"] = r / 50;
    state.counters["answered"] = static_cast<double>(responder.size());
}
BENCHMARK(BM_MeterPollResponderVsBareResponder)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

struct Cost {
    double cpu = 0, wall = 0;
};

template <typename Side>
Cost IdleWindow(sashost::SasHost& host)
{
    Side side(host.Path());
    host.Sync();
    const double cpu = toolsupport::CpuSeconds(), wall = toolsupport::WallSeconds();
    auto next = std::chrono::steady_clock::now();
    while (toolsupport::WallSeconds() - wall < kIdleSeconds) {
        host.GeneralPoll();
        next += std::chrono::milliseconds(40);
        std::this_thread::sleep_until(next);
    }
    return {toolsupport::CpuSeconds() - cpu, toolsupport::WallSeconds() - wall};
}

void BM_IdlePollCpuVsBareLoop(benchmark::State& state)
{
    sashost::SasHost host;
    Cost module, bare;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const Cost m = IdleWindow<ModuleSide>(host);
            const Cost b = IdleWindow<BareSide>(host);
            module.cpu += m.cpu, module.wall += m.wall;
            bare.cpu += b.cpu, bare.wall += b.wall;
        }
    }
    state.counters["module_cpu_ms_per_s"] = 1000 * module.cpu / module.wall;
    state.counters["bare_cpu_ms_per_s"] = 1000 * bare.cpu / bare.wall;
    state.counters["ratio"] = bare.cpu > 0 ? (module.cpu / module.wall) / (bare.cpu / bare.wall) : 0;
}
BENCHMARK(BM_IdlePollCpuVsBareLoop)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    char dir[] = "/tmp/bench-sas-XXXXXX";
    gStoreDir = ::mkdtemp(dir) != nullptr ? dir : "/tmp";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove((gStoreDir + "/SAS_exceptions.db").c_str());
    ::rmdir(gStoreDir.c_str());
    return 0;
}
