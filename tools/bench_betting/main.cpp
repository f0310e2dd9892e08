// How much of a round's betting time the player gets, on every layout, with the machine three times
// busier than its cores. scripts/run.sh starts the station as a person does (its own database and
// run folder, the layout and the master simulator's pace given); once the first round has opened,
// 3 x cores spinning processes start, and for each of the next rounds the time from the station's
// "Player screen: PLACE YOUR BETS" to its "Player screen: NO MORE BETS" is taken from when run.sh
// printed them. The anchor is the master's own betting window at that pace (brisk 12 s, demo 25 s):
// a station that joins each round at once offers about all of it; one whose end of the last round
// (the after-game show, the round's picture) runs long joins late and offers less.
//
//   BM_BettingTimeLeft/<layout>/<pace>   layout 0..7 (TREVIX, PALVIN, PALVIN2, SIVRO, OSKEL, MARLET,
//                                        KORVA, QUENDO), pace 0 brisk, 1 demo
//
//   build/tools/bench_betting/bench_betting --benchmark_filter='BM_BettingTimeLeft/1/0'
//
// Counters: left_s (the mean of the rounds), left_min_s, window_s (the master's), share (left_s
// against window_s), load (the 1-minute load average at the end). Several minutes a layout at the
// demo pace (run one filter at a time); needs a built tree (run.sh --no-build), the Firebird server
// and the commands run.sh uses (Xvfb among them). It writes under a temporary folder only.
#include "CpuHogs.h"
#include "ScriptRun.h"
#include "support/fwk/TempDir.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::seconds;

constexpr const char* kLayouts[] = {"TREVIX", "PALVIN", "PALVIN2", "SIVRO", "OSKEL", "MARLET", "KORVA", "QUENDO"};
struct Pace {
    const char* name;
    double window;   // the master simulator's betting window, s
};
constexpr Pace kPaces[] = {{"brisk", 12.0}, {"demo", 25.0}};
constexpr int kRounds = 3;


double LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    double one = -1;
    in >> one;
    return one;
}

void BM_BettingTimeLeft(benchmark::State& state)
{
    const std::string layout = kLayouts[state.range(0)];
    const Pace pace = kPaces[state.range(1)];
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::string build = STATION_BENCH_BUILD_PATH;
    std::vector<double> left;
    double load = -1;
    for (auto _ : state) {
        stationtest::TempDir dir("bench-betting");
        toolsupport::ScriptRun run({"bash", std::string(STATION_BENCH_SOURCE_PATH) + "/scripts/run.sh", "--fresh",
                                    "--db", "bench_betting", "--run-dir", dir.path(), "--build-dir", build,
                                    "--no-build", "--layout", layout, "--pace", pace.name},
                                   dir / "run.out");
        const auto round = seconds(static_cast<int>(pace.window) * 8);
        int at = run.WaitForLine("Player screen: PLACE YOUR BETS", 0, seconds(600));
        if (at < 0) {
            state.SkipWithError(("the station never opened a round" + run.Tail(20)).c_str());
            break;
        }
        {
            Hogs hogs(3 * cores);
            // The round that opened before the load is left out.
            at = run.WaitForLine("Player screen: NO MORE BETS", static_cast<size_t>(at), round);
            for (int i = 0; i < kRounds && at >= 0; ++i) {
                const int open = run.WaitForLine("Player screen: PLACE YOUR BETS", static_cast<size_t>(at), round);
                const int closed =
                    open < 0 ? -1 : run.WaitForLine("Player screen: NO MORE BETS", static_cast<size_t>(open), round);
                if (closed < 0) {
                    at = -1;
                    break;
                }
                left.push_back(std::chrono::duration<double>(run.LineTime(closed) - run.LineTime(open)).count());
                at = closed;
            }
            load = LoadAverage();
        }
        ::kill(run.Pid(), SIGTERM);
        run.WaitForEnd(seconds(120));
        if (at < 0) {
            state.SkipWithError(("a round under load never opened or closed" + run.Tail(20)).c_str());
            break;
        }
    }
    if (left.empty())
        return;
    double sum = 0;
    for (double s : left)
        sum += s;
    const double mean = sum / static_cast<double>(left.size());
    state.counters["left_s"] = mean;
    state.counters["left_min_s"] = *std::min_element(left.begin(), left.end());
    state.counters["window_s"] = pace.window;
    state.counters["share"] = mean / pace.window;
    state.counters["load"] = load;
    state.SetLabel(layout + " " + pace.name);
}

BENCHMARK(BM_BettingTimeLeft)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
