// The station's answer time as a casino host sees it, with the station mid-round and the machine
// at three times its cores busy: scripts/run.sh starts the station (its own database, brisk
// rounds) with sas-host polling it; once rounds run, 3 x cores spinning processes start, and
// sas-host's `latency` measures poll to first answer byte (read polls and general polls in turn)
// through its control socket. The same host measure is taken of the bare codec under the same
// load: a thread on a pty that frames polls with the station's framer and answers with the
// station's message codec, nothing else (no link, channel, module, database or screen), in the
// same thread class as the station's SAS threads. The station waits its 5 ms minimum answer delay
// (the host's line turnaround); the bare codec does not.
//
//   build/tools/bench_sas/bench_sas --benchmark_filter=UnderLoad
//
// Needs a built tree (run.sh is started with --no-build), the Firebird server and Xvfb.
#include "CpuHogs.h"
#include "ScriptRun.h"
#include "fwk/platform/SerialPort.h"
#include "fwk/platform/ThreadPriority.h"
#include "sas/protocol/TSASFramer.h"
#include "sas/protocol/TSASMessage.h"
#include "support/fwk/TempDir.h"
#include "support/sas/SasHost.h"
#include "support/sas/SasHostCommands.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::seconds;
constexpr int kPolls = 1000;

// The bare codec on the station's end of a pty: 0x81 answered 0x00, 01 1A with a credits answer
// built and closed by its CRC, as they come.
struct BareCodecSide {
    explicit BareCodecSide(const std::string& port)
    {
        std::string error;
        fd = MyUtils::SerialPorts().Open(port, 19200, &error);
        thread = std::thread([this] { Run(); });
    }
    ~BareCodecSide()
    {
        stop = true;
        thread.join();
        ::close(fd);
    }
    void Run()
    {
        MyUtils::SetThisThread("BareCodec", MyUtils::ThreadClass::Latency);
        sas::TSASFramer framer([this](sas::TSASMessage& poll) {
            sas::TSASMessage answer;
            if (poll.IsGeneralPoll(1, sas::TSASMessage::Target::This)) {
                answer.Append(0x00);
            } else if (poll.IsLongPoll(1, sas::TSASMessage::Target::This) && poll.Code() == 0x1A) {
                answer.Append(0x01);
                answer.Append(0x1A);
                answer.AppendBCD(1234, 4);
                answer.AppendCrcOfContent();
            }
            if (!answer.Empty())
                [[maybe_unused]] ssize_t w = ::write(fd, answer.Data(), static_cast<size_t>(answer.Length()));
        });
        uint8_t buffer[64];
        uint32_t tick = 0;
        while (!stop.load()) {
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, 5);
            tick += ready > 0 ? 0 : 5;
            const ssize_t got = ready > 0 ? ::read(fd, buffer, sizeof buffer) : 0;
            for (ssize_t i = 0; i < got; ++i)
                framer.Feed(buffer[i], tick);
            framer.CheckGap(tick);
        }
    }
    int fd = -1;
    std::atomic<bool> stop{false};
    std::thread thread;
};


struct Latency {
    double p50 = -1, p99 = -1, max = -1;
    int answered = 0;
};

// "latency: 1000 polls, 998 answered, p50 6.1 ms, p99 9.8 ms, max 12.0 ms"
Latency ParseLatency(const std::string& report)
{
    Latency l;
    std::smatch m;
    if (std::regex_search(report, m,
                          std::regex(R"(latency: \d+ polls, (\d+) answered, p50 ([0-9.]+) ms, p99 ([0-9.]+) ms, max ([0-9.]+) ms)"))) {
        l.answered = std::stoi(m[1]);
        l.p50 = std::stod(m[2]);
        l.p99 = std::stod(m[3]);
        l.max = std::stod(m[4]);
    }
    return l;
}

std::string Command(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

double LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    double one = -1;
    in >> one;
    return one;
}

void BM_AnswerTimeMidRoundUnderLoad(benchmark::State& state)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::string build = STATION_BENCH_BUILD_PATH;
    Latency station, bare;
    double load = -1;
    for (auto _ : state) {
        stationtest::TempDir dir("bench-sas-load");
        toolsupport::ScriptRun run({"bash", std::string(STATION_BENCH_SOURCE_PATH) + "/scripts/run.sh", "--fresh", "--db",
                                    "bench_sas_load", "--run-dir", dir.path(), "--build-dir", build, "--no-build",
                                    "--pace", "brisk", "--sas-answer-wait", "1000"},
                                   dir / "run.out");
        if (run.WaitForLine(R"(Player screen: credit)", 0, seconds(600)) < 0) {
            state.SkipWithError(("the station did not start" + run.Tail(20)).c_str());
            break;
        }
        // Mid-round: rounds run (a winning number came), then the measure spans the next ones.
        if (run.WaitForLine(R"((Calculating wins with WINNUMBER|Player screen: NUMBER))", 0, seconds(180)) < 0) {
            state.SkipWithError(("no round ran" + run.Tail(20)).c_str());
            break;
        }
        const std::string socket = dir.path() + "/sas-host.sock";
        {
            Hogs hogs(3 * cores);
            std::this_thread::sleep_for(seconds(2));   // the hogs take the cores
            station = ParseLatency(
                Command(build + "/tools/sas-host/sas-host --send " + socket + " latency " + std::to_string(kPolls)));
            {
                sashost::SasHost host;
                host.SetAnswerWait(1000);
                BareCodecSide side(host.Path());
                std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the pty settles
                sashost::HostShell shell(host);
                bare = ParseLatency(shell.Execute("latency " + std::to_string(kPolls)));
            }
            load = LoadAverage();
        }
        ::kill(run.Pid(), SIGTERM);
        run.WaitForEnd(seconds(120));
    }
    state.counters["station_p50_ms"] = station.p50;
    state.counters["station_p99_ms"] = station.p99;
    state.counters["station_max_ms"] = station.max;
    state.counters["station_answered"] = station.answered;
    state.counters["bare_codec_p50_ms"] = bare.p50;
    state.counters["bare_codec_p99_ms"] = bare.p99;
    state.counters["bare_codec_max_ms"] = bare.max;
    state.counters["p99_goal_ms"] = 20;
    state.counters["p99_less_5ms_delay_vs_bare"] = bare.p99 > 0 ? (station.p99 - 5) / bare.p99 : 0;
    state.counters["hog_processes"] = 3 * cores;
    state.counters["loadavg_1min"] = load;
}
BENCHMARK(BM_AnswerTimeMidRoundUnderLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
