// The master computer configuration panel against our master simulator on loopback, every script
// answer held back 900 ms, paced at 60 frames per second: the main loop's longest pass (the queues'
// deferred calls, the widgets' logic and the frame drawn) while the panel shows (its three reads at
// the show, its status read every five seconds, all off the GUI thread) against the same loop with
// the panel hidden; and, as a second anchor, the hidden loop asking the status itself every five
// seconds in the frame, waiting for the answer as a blocking panel would.
//
//   MasterConfigSlowMaster   counters: shown_longest_ms (the first pass after the show, which
//                            renders the panel's texts, apart as shown_first_ms), hidden_longest_ms,
//                            blocking_longest_ms, ratio (shown against hidden, report this one),
//                            blocking_ratio.
//
// BENCH_MENU_SECONDS: length of each of the three loops (default 6, at least one status period).
#include "WidgetScene.h"

#include "game/master/MasterLink.h"
#include "game/master/RNGData.h"
#include "gui/comp/TPanelBase.h"
#include "menu/hostkeys/TGPRSConfig.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"

#include <guichan/widgets/container.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMasterConfigFps = 60;

struct MasterConfigScene : benchgui::WidgetScene {
    std::unique_ptr<stationtest::MasterSim> sim;
    MasterLinkPtr link;
    std::unique_ptr<hostkeys::TGPRSConfig> panel;

    bool Open()
    {
        if (!OpenWidgets("bench_gui master config", 22))
            return false;
        sim = std::make_unique<stationtest::MasterSim>();
        link = MakeMasterLink("127.0.0.1", sim->GamePort());
        if (sim->WaitForCalls("GetGameState", 1).empty()) {
            std::fprintf(stderr, "the master simulator did not hear the link\n");
            return false;
        }
        sim->Control("delay", "[\"RunScript\", 0.9]");
        TPanelBase::ResetShared();
        panel = std::make_unique<hostkeys::TGPRSConfig>(top.get(), 0, 0, 820, benchsupport::kHeight,
                                                        [this] { return link; });
        return true;
    }

    void Close() override
    {
        panel.reset();
        TPanelBase::ResetShared();
        link.reset();
        sim.reset();
        WidgetScene::Close();
    }

    // One pass of the main loop as the station makes it.
    void Pass()
    {
        app->ExecuteDeferredMethods();
        app->ExecuteDeferredDrawMethods(Renderer());
        widgets->logic();
        DrawWidgets();
    }

    // The loop paced at 60 frames per second for the seconds; extra runs in the pass before the
    // frame. The longest pass in milliseconds, the first one (a panel's first draw renders its
    // texts) told apart in *first.
    double LongestPass(int seconds, const std::function<void()>& extra, double* first = nullptr)
    {
        const auto period = std::chrono::microseconds(1000000 / kMasterConfigFps);
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        auto next = Clock::now();
        double longest = 0;
        bool isFirst = true;
        while (Clock::now() < end) {
            const auto start = Clock::now();
            if (extra)
                extra();
            Pass();
            const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (isFirst && first != nullptr)
                *first = std::max(*first, took);
            else
                longest = std::max(longest, took);
            isFirst = false;
            next += period;
            if (next > Clock::now())
                std::this_thread::sleep_until(next);
            else
                next = Clock::now();
        }
        return longest;
    }
};

int LoopSeconds()
{
    const char* text = std::getenv("BENCH_MENU_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 6;
    return std::clamp(seconds, 6, 600);
}

void MasterConfigSlowMaster(benchmark::State& state)
{
    MasterConfigScene scene;
    if (!scene.Open()) {
        state.SkipWithError("cannot open the master configuration scene (window, master simulator)");
        return;
    }
    const int seconds = LoopSeconds();
    double shown = 0, firstShown = 0, hidden = 0, blocking = 0;
    for (auto _ : state) {
        scene.panel->Show();
        shown = std::max(shown, scene.LongestPass(seconds, {}, &firstShown));
        scene.panel->Hide();
        // The answers still out come in and are taken before the hidden loop is measured.
        stationtest::WaitFor([&] {
            scene.Pass();
            return scene.panel->PendingJobs() == 0;
        });
        hidden = std::max(hidden, scene.LongestPass(seconds, {}));
        auto lastAsked = Clock::now() - std::chrono::seconds(10);
        blocking = std::max(blocking, scene.LongestPass(seconds, [&] {
            if (Clock::now() - lastAsked < std::chrono::milliseconds(hostkeys::TGPRSConfig::kStatusPeriodMs))
                return;
            lastAsked = Clock::now();
            benchmark::DoNotOptimize(whclient_RunScript(scene.link.get(), hostkeys::TGPRSConfig::kStatusLine,
                                                        hostkeys::TGPRSConfig::kScriptWaitMs));
        }));
    }
    scene.Close();
    if (hidden <= 0)
        return;
    state.counters["shown_longest_ms"] = shown;
    state.counters["shown_first_ms"] = firstShown;
    state.counters["hidden_longest_ms"] = hidden;
    state.counters["blocking_longest_ms"] = blocking;
    state.counters["ratio"] = shown / hidden;
    state.counters["blocking_ratio"] = blocking / hidden;
}

} // namespace

BENCHMARK(MasterConfigSlowMaster)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
