// How many log lines per second the station's log takes from several threads, and how long a
// logging call holds up the thread that makes it. The main loop's poll runs beside the writers
// at its usual pace, writing the lines to a real file.
//
//   bench_log [--benchmark_filter=...]
//
// Results are printed on standard error: standard output receives the log's echo and is sent
// to /dev/null while the benchmarks run.
#include "fwk/base/TLogManager.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

wsfwk_sdl2::TLogManager* gLog = nullptr;

// Polls the log like the main loop does (about once per millisecond) until stopped.
class Poller {
public:
    explicit Poller(wsfwk_sdl2::TLogManager& log) : mThread([this, &log] {
        while (!mStop.load()) {
            log.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        log.Poll();
    }) {}
    ~Poller()
    {
        mStop = true;
        mThread.join();
    }

private:
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// One typical line: a device message with a few numbers.
void LogOneLine(int64_t i)
{
    Logf(LOG_INFO, 0, "BillValidator: note accepted, channel %d, value %lld, escrow %s", static_cast<int>(i % 16),
         static_cast<long long>(i * 5), (i & 1) ? "yes" : "no");
}

// range(0): echo to standard output off (0) or on (1, as the station runs).
void BM_LogThroughput(benchmark::State& state)
{
    if (state.thread_index() == 0)
        gLog->SetEcho(state.range(0) != 0);
    int64_t i = 0;
    for (auto _ : state)
        LogOneLine(i++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogThroughput)->Arg(0)->Arg(1)->Threads(1)->Threads(8)->UseRealTime();

// Time each call blocks its caller: percentiles over every call of one thread, averaged over threads.
void BM_LogCallBlocking(benchmark::State& state)
{
    if (state.thread_index() == 0)
        gLog->SetEcho(state.range(0) != 0);
    std::vector<int64_t> ns;
    ns.reserve(1 << 20);
    int64_t i = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        LogOneLine(i++);
        const auto t1 = std::chrono::steady_clock::now();
        if (ns.size() < ns.capacity())
            ns.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
    }
    if (ns.empty())
        return;
    std::sort(ns.begin(), ns.end());
    auto at = [&](double q) { return static_cast<double>(ns[static_cast<size_t>(q * static_cast<double>(ns.size() - 1))]); };
    state.counters["p50_ns"] = benchmark::Counter(at(0.50), benchmark::Counter::kAvgThreads);
    state.counters["p99_ns"] = benchmark::Counter(at(0.99), benchmark::Counter::kAvgThreads);
    state.counters["p999_ns"] = benchmark::Counter(at(0.999), benchmark::Counter::kAvgThreads);
    state.counters["max_ns"] = benchmark::Counter(static_cast<double>(ns.back()), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_LogCallBlocking)->Arg(0)->Arg(1)->Threads(1)->Threads(8)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    char dirTemplate[] = "/tmp/bench_log-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = dirTemplate;

    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    close(devNull);

    auto log = std::make_unique<wsfwk_sdl2::TLogManager>();
    log->Open(dir + "/bench.log", nullptr, nullptr, false);
    gLog = log.get();
    {
        Poller poller(*log);
        benchmark::ConsoleReporter reporter;
        reporter.SetOutputStream(&std::cerr);
        reporter.SetErrorStream(&std::cerr);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    log->Close();
    gLog = nullptr;

    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    benchmark::Shutdown();
    return 0;
}
