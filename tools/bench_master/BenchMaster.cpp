// What a master link costs while it follows a master at 4 Hz, against the least a program can do
// for the same: one thread calling "GetGameState" every 250 ms with XmlRpc++ and copying the
// answer under a lock; and how long a station takes, after the master's database error window,
// to play again.
//
//   bench_master [--rounds=N] [--window=S] [--benchmark_...]
//
// BM_PollLoop: N rounds (default 7), each measuring the bare loop and the link (the order changing
// from round to round) for S seconds (default 4) each against the master simulator (started here on
// free loopback ports, no round cycle). Measured: the CPU of this process per answered poll while
// the main thread only sleeps (the simulator is another process); reported: the ratio link / bare
// of each round as min / median / max, and the poll latency (from the moment the master's answer
// changes until a reader on another thread sees it: half a poll period on average, plus the call).
//
// BM_ParseGameState: copying one full reply into the snapshot.
//
// BM_PlayAgainAfterDbError (needs the Firebird server): one station (game client, ledger, round
// automaton on the test database) plays rounds of the simulator's cycle; the master's database
// error window (phase 51, 3 s) comes while the round's bets are closed; measured: the wall time
// from the end of the window to the station's registration in a round again.
//
// Other load on the machine moves the figures; compare runs taken together.
#include <XmlRpc.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ProcessClock.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/locks/TSAState.h"
#include "fwk/platform/CommandRunner.h"
#include "game/automaton/TGameSA.h"
#include "game/bets/BoardGrid.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/master/MasterGameState.h"
#include "game/master/MasterLink.h"
#include "game/master/MasterTransport.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/MasterSim.h"
#include "support/game/RoundStation.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollPeriod = std::chrono::milliseconds(250);
constexpr int kLatencySamples = 12;
int gRounds = 7;
double gWindowSeconds = 4.0;

stationtest::MasterSim& Sim()
{
    static stationtest::MasterSim sim;
    return sim;
}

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

using LinkPtr = std::unique_ptr<MasterLinkClient, void (*)(MasterLinkClient*)>;

LinkPtr PollingLink()
{
    LinkPtr link(whclient_Create("127.0.0.1", Sim().GamePort(), false), &whclient_Destroy);
    while (!whclient_IsConnected(link.get()))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return link;
}

size_t PollsSince(int64_t seq) { return Sim().Calls("GetGameState", seq).size(); }

// CPU of the process per poll the master answered, over one window while this thread sleeps.
double CpuMsPerPoll()
{
    const int64_t seq = Sim().LastSeq();
    const double cpu0 = toolsupport::CpuSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(gWindowSeconds));
    const double cpu = toolsupport::CpuSeconds() - cpu0;
    const size_t polls = PollsSince(seq);
    return polls > 0 ? 1000.0 * cpu / static_cast<double>(polls) : 0.0;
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

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_PollLoop(benchmark::State& state)
{
    std::vector<double> ratios, bareCosts, linkCosts;
    double bareLatency = 0, linkLatency = 0;
    for (auto _ : state) {
        for (int round = 0; round < gRounds; ++round) {
            double bare = 0, link = 0;
            // Each side is made before its window and ended after it: only one polls at a time.
            auto measureBare = [&] {
                BareLoop loop(Sim().GamePort());
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                bare = CpuMsPerPoll();
                if (round == 0)
                    bareLatency = LatencyMs([&loop] { return loop.GameId(); });
            };
            auto measureLink = [&] {
                LinkPtr l = PollingLink();
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                link = CpuMsPerPoll();
                if (round == 0)
                    linkLatency = LatencyMs([&l] { return whclient_GetGameId(l.get()); });
            };
            if (round % 2 == 0) {
                measureBare();
                measureLink();
            } else {
                measureLink();
                measureBare();
            }
            if (bare > 0 && link > 0) {
                ratios.push_back(link / bare);
                bareCosts.push_back(bare);
                linkCosts.push_back(link);
            }
        }
    }
    if (ratios.empty()) {
        state.SkipWithError("no polls were answered");
        return;
    }
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_median"] = Median(ratios);
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["bare_us_per_poll"] = 1000.0 * Median(bareCosts);
    state.counters["link_us_per_poll"] = 1000.0 * Median(linkCosts);
    state.counters["latency_ratio"] = bareLatency > 0 ? linkLatency / bareLatency : 0;
    std::printf("link / bare CPU per poll over %zu interleaved rounds: min %.2f, median %.2f, max %.2f "
                "(median %.1f / %.1f us); poll latency %.1f / %.1f ms\n",
                ratios.size(), *std::min_element(ratios.begin(), ratios.end()), Median(ratios),
                *std::max_element(ratios.begin(), ratios.end()), 1000.0 * Median(linkCosts),
                1000.0 * Median(bareCosts), linkLatency, bareLatency);
}

// One full reply as the simulator sends it, copied into a snapshot: what the parse costs per poll.
void BM_ParseGameState(benchmark::State& state)
{
    XmlRpc::XmlRpcValue reply;
    reply.setSize(45);
    for (int i = 0; i < 45; ++i)
        reply[i] = (i == 13 || i == 29 || i == 35 || i == 40) ? XmlRpc::XmlRpcValue("NO_DATA")
                   : (i == 24 || i == 25 || i == 26)           ? XmlRpc::XmlRpcValue("")
                                                               : XmlRpc::XmlRpcValue(i);
    XmlRpc::XmlRpcValue list;
    list.setSize(0);
    reply[43] = list;
    MasterGameState snapshot;
    for (auto _ : state)
        benchmark::DoNotOptimize(masterlink::ParseGameState(snapshot, reply));
}

// ---- the station after the master's database error window -----------------------------------------

// Polls the automaton every 300 ms (as the application's task does) until done() or timeoutMs.
bool PlayUntil(stationtest::GameTestApp& app, TGameSA& sa, const std::function<bool()>& done, unsigned timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto next = Clock::now();
    while (!done()) {
        if (Clock::now() >= deadline)
            return false;
        sa.Poll();
        app.ProcessPostedActions();
        app.ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        app.ExecuteQueued(wsfwk_sdl2::AHT_MAIN_END);
        next += std::chrono::milliseconds(300);
        std::this_thread::sleep_until(next);
    }
    return true;
}

int64_t SimNumber(const std::string& json, const char* key)
{
    const std::string quoted = std::string("\"") + key + "\": ";
    const size_t at = json.find(quoted);
    return at == std::string::npos ? -1 : std::atoll(json.c_str() + at + quoted.size());
}

void BM_PlayAgainAfterDbError(benchmark::State& state)
{
    auto& db = stationtest::TestDatabase::Get();
    stationtest::MasterSim::Options options;
    options.database = db.ConnectionString();
    options.databaseUser = db.User();
    options.databasePassword = db.Password();
    options.cycle = true;
    options.pointEnvironment = false;
    stationtest::MasterSim sim(options);
    sim.Control("set_pace", R"([{"init": 0.3, "starting": 0.5, "bets_open": 3, "closing": 0.5, "reading": 2,
                                  "finishing": 1}])");
    MyUtils::RecordingCommandRunner commands;
    MyUtils::SetCommandRunner(&commands);
    std::vector<double> seconds;
    {
        stationtest::GameTestApp app;
        app.SetAppId("BENCH_DB_WINDOW");
        app.SetParam("BILL_CURRENCY", "EUR");
        app.SetParam("IS_DOUBLE_ZERO", "0");
        app.AddDBManager();
        MasterLinkPtr link = MakeMasterLink("127.0.0.1", sim.GamePort());
        stationtest::AnswerEndOfRound(app);
        stationtest::RoundStationModules modules;
        const std::string failed = stationtest::BuildRoundStation(app, link, modules);
        if (!failed.empty()) {
            state.SkipWithError(failed.c_str());
            MyUtils::SetCommandRunner(nullptr);
            return;
        }
        auto inRound = [&] {
            auto* s = modules.sa->GetCurrentState();
            return s && s->GetName() == "AllowBets";
        };
        for (auto _ : state) {
            // A round to start from.
            if (!PlayUntil(app, *modules.sa, inRound, 60000)) {
                state.SkipWithError("the station never registered in a round");
                break;
            }
            const int64_t before = modules.sa->GetGameId();
            sim.Control("db_error", R"({"seconds": 3, "code": 51, "at_phase": 30})");
            PlayUntil(app, *modules.sa, [&] { return SimNumber(sim.Control("status"), "until") > 0; }, 30000);
            PlayUntil(app, *modules.sa, [&] { return SimNumber(sim.Control("status"), "until") < 0; }, 30000);
            const auto ended = Clock::now();
            if (!PlayUntil(app, *modules.sa, [&] { return inRound() && modules.sa->GetGameId() > before; }, 90000)) {
                state.SkipWithError("the station never played again after the window");
                break;
            }
            seconds.push_back(std::chrono::duration<double>(Clock::now() - ended).count());
        }
        modules.sa->Unload();
    }
    MyUtils::SetCommandRunner(nullptr);
    if (!seconds.empty()) {
        state.counters["s_to_registered_round"] = Median(seconds);
        std::printf("end of the database error window to the first registered round: %.1f s (median of %zu)\n",
                    Median(seconds), seconds.size());
    }
}

BENCHMARK(BM_ParseGameState);
BENCHMARK(BM_PollLoop)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_PlayAgainAfterDbError)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Our own options first; the rest goes to the benchmark library.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            gRounds = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "--window=", 9) == 0)
            gWindowSeconds = std::max(0.5, std::atof(argv[i] + 9));
        else
            rest.push_back(argv[i]);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data()))
        return 1;
    Sim();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
