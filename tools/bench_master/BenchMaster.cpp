// What a master link costs while it follows a master at 4 Hz, against the least a program can do
// for the same: one thread calling "GetGameState" every 250 ms with XmlRpc++ and copying the
// answer under a lock.
//
//   bench_master [--benchmark_...]
//
// Both run against the master simulator (started here on free loopback ports, no round cycle).
// Per run: CPU of this process per wall second while the main thread only sleeps (the simulator
// is another process), and the poll latency: from the moment the master's answer changes until a
// reader on another thread sees it (half a poll period on average, plus the call). Prints the
// ratios link / bare at the end. Other load on the machine moves the figures; compare runs taken
// together.
#include <XmlRpc.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "ProcessClock.h"
#include "game/master/MasterGameState.h"
#include "game/master/MasterLink.h"
#include "game/master/MasterTransport.h"
#include "support/game/MasterSim.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollPeriod = std::chrono::milliseconds(250);
constexpr double kWindowSeconds = 3.0;
constexpr int kLatencySamples = 12;

stationtest::MasterSim& Sim()
{
    static stationtest::MasterSim sim;
    return sim;
}

struct Figures {
    double cpuMsPerSecond = 0;
    double latencyMs = 0;
};
Figures gLink, gBare;

// The bare loop: one thread, one client, one call every 250 ms, the answer copied under a lock.
class BareLoop {
public:
    explicit BareLoop(int port)
        : mClient(masterlink::NewXmlRpcClient("127.0.0.1", port)), mThread([this] { Run(); })
    {
    }
    ~BareLoop()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        mThread.join();
    }
    int64_t GameId()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mState.gameId;
    }

private:
    void Run()
    {
        auto next = Clock::now();
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mStop) {
            lock.unlock();
            XmlRpc::XmlRpcValue reply;
            const bool ok =
                mClient->execute("GetGameState", XmlRpc::XmlRpcValue(0), reply, 1.0) && !mClient->isFault();
            lock.lock();
            if (ok)
                masterlink::ParseGameState(mState, reply);
            next += kPollPeriod;
            mWake.wait_until(lock, next, [this] { return mStop; });
        }
    }

    std::unique_ptr<XmlRpc::XmlRpcClient> mClient;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mStop = false;
    MasterGameState mState;
    std::thread mThread;
};

// CPU of the process per wall second while this thread sleeps.
double CpuMsPerSecond()
{
    const double cpu0 = toolsupport::CpuSeconds(), wall0 = toolsupport::WallSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(kWindowSeconds));
    return 1000.0 * (toolsupport::CpuSeconds() - cpu0) / (toolsupport::WallSeconds() - wall0);
}

// Mean time from a change of the master's game id to a reader seeing it.
double LatencyMs(const std::function<int64_t()>& gameId)
{
    double total = 0;
    for (int i = 1; i <= kLatencySamples; ++i) {
        const int64_t id = 100000 + i;
        // Spread the changes over the poll period.
        std::this_thread::sleep_for(std::chrono::milliseconds(37 * i % 250));
        Sim().Control("set_game", "[" + std::to_string(id) + "]");
        const auto t0 = Clock::now();
        while (gameId() != id)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    return total / kLatencySamples;
}

void BM_LinkPolling(benchmark::State& state)
{
    MasterLinkClient* link = whclient_Create("127.0.0.1", Sim().GamePort(), false);
    while (!whclient_IsConnected(link))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Figures f;
    for (auto _ : state) {
        f.cpuMsPerSecond = CpuMsPerSecond();
        f.latencyMs = LatencyMs([link] { return whclient_GetGameId(link); });
    }
    whclient_Destroy(link);
    state.counters["cpu_ms_per_s"] = f.cpuMsPerSecond;
    state.counters["latency_ms"] = f.latencyMs;
    gLink = f;
}

void BM_BareXmlRpcLoop(benchmark::State& state)
{
    BareLoop loop(Sim().GamePort());
    Figures f;
    for (auto _ : state) {
        f.cpuMsPerSecond = CpuMsPerSecond();
        f.latencyMs = LatencyMs([&loop] { return loop.GameId(); });
    }
    state.counters["cpu_ms_per_s"] = f.cpuMsPerSecond;
    state.counters["latency_ms"] = f.latencyMs;
    gBare = f;
}

BENCHMARK(BM_BareXmlRpcLoop)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_LinkPolling)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Sim();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gBare.cpuMsPerSecond > 0 && gBare.latencyMs > 0)
        std::printf("link / bare: CPU per wall second %.2f (%.3f / %.3f ms/s), poll latency %.2f (%.1f / %.1f ms)\n",
                    gLink.cpuMsPerSecond / gBare.cpuMsPerSecond, gLink.cpuMsPerSecond, gBare.cpuMsPerSecond,
                    gLink.latencyMs / gBare.latencyMs, gLink.latencyMs, gBare.latencyMs);
    return 0;
}
