// The hopper control panel with a coin board whose hopper 1 stopped with coins owed, as the attendant
// sees it while it is open:
//
//   HopperControlRefresh   ns per frame of the panel's logic at 60 frames per second of the time seam,
//                          with the money acceptor read at most every 100 ms (the panel as built) and
//                          read every frame; their ratio (report this one). The two alternate, one
//                          block of frames after the other, in the same process and round.
//   HopperControlPaced     the panel shown at 1920x1080, paced at 60 frames per second, against
//                          tools/baresdl at the same size and pace (CPU per wall second); the ratio.
//
// The money acceptor here answers from a status copy under a lock, as the board driver does.
// BENCH_MENU_SECONDS: length of each paced measurement (default 5).
#include "WidgetScene.h"

#include "fwk/platform/TimeSource.h"
#include "game/devices/TMoneyAcceptor.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/TGui.h"
#include "menu/money/THoperControl.h"

#include <guichan/widgets/container.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace {

constexpr int kHopperFramesPerBlock = 6000;
constexpr uint32_t kHopperFrameMs = 17;
constexpr int kHopperFps = 60;

class BenchHopperAcceptor : public TMoneyAcceptor {
public:
    int32_t Load(void*) override { return 0; }
    int32_t Unload() override { return 0; }
    bool HasHopper(int32_t) override { return true; }
    bool HasRecycler() override { return false; }
    int64_t GetPayoutUnitValue(int32_t d) override { return Read(d == 1 ? 200 : 50); }
    int64_t GetUnableToPay(int32_t d) const override { return Read(d == 1 ? 3 : 0); }
    bool HasPayinDevice() const override { return true; }
    bool HasCoinBoard() const override { return true; }
    bool IsTestMode() const override { return Read(0) != 0; }
    bool HasPayoutError(int d) const override { return Read(d == 1 ? 1 : 0) != 0; }
    bool IsStockFull(int) const override { return Read(0) != 0; }
    bool IsStockLow(int d) const override { return Read(d == 2 ? 1 : 0) != 0; }
    int64_t GetPaidOut(int32_t d) const override { return Read(d == 1 ? 2 : 0); }
    int GetHopperStock(int d) const override { return static_cast<int>(Read(d == 1 ? 0 : 40)); }

private:
    int64_t Read(int64_t value) const
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return value;
    }
    mutable std::mutex mStatusMutex;
};

// Ticks stepped by hand, one frame at a time.
class HopperFrameClock : public MyUtils::ITimeSource {
public:
    uint32_t Ticks() override { return ticks; }
    std::time_t Now() override { return 0; }
    uint32_t ticks = 1000;
};

struct HopperScene : benchgui::WidgetScene {
    std::unique_ptr<THoperControl> panel;

    bool Open()
    {
        if (!OpenWidgets("bench_gui hopper control", 22))
            return false;
        if (app->FindModule(TMoneyAcceptor::ModuleName) == nullptr)
            (new BenchHopperAcceptor())->Register(app.get(), TMoneyAcceptor::ModuleName, nullptr);
        TPanelBase::ResetShared();
        panel = std::make_unique<THoperControl>(top.get(), 0, 0, benchsupport::kWidth, benchsupport::kHeight);
        panel->Show();
        app->ExecuteDeferredDrawMethods(Renderer());
        return true;
    }

    void Step() override
    {
        app->ExecuteDeferredDrawMethods(Renderer());
        widgets->logic();
    }

    void Close() override
    {
        panel.reset();
        TPanelBase::ResetShared();
        WidgetScene::Close();
    }
};

double HopperNsPerFrame(HopperScene& scene, HopperFrameClock& clock)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kHopperFramesPerBlock; ++i) {
        clock.ticks += kHopperFrameMs;
        scene.panel->logic();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(took).count() / kHopperFramesPerBlock;
}

void HopperControlRefresh(benchmark::State& state)
{
    HopperScene scene;
    if (!scene.Open()) {
        state.SkipWithError("no window (run under an X display)");
        return;
    }
    HopperFrameClock clock;
    MyUtils::SetTimeSource(&clock);
    double throttledNs = 0, everyFrameNs = 0;
    int rounds = 0;
    for (auto _ : state) {
        scene.panel->SetRefreshPeriod(THoperControl::kRefreshMs);
        throttledNs += HopperNsPerFrame(scene, clock);
        scene.panel->SetRefreshPeriod(0);
        everyFrameNs += HopperNsPerFrame(scene, clock);
        ++rounds;
    }
    MyUtils::SetTimeSource(nullptr);
    scene.Close();
    if (rounds == 0 || everyFrameNs <= 0)
        return;
    state.counters["throttled_ns_per_frame"] = throttledNs / rounds;
    state.counters["every_frame_ns_per_frame"] = everyFrameNs / rounds;
    state.counters["ratio"] = throttledNs / everyFrameNs;
}

void HopperControlPaced(benchmark::State& state)
{
    HopperScene* scene =
        benchsupport::OpenedOnce<HopperScene>(state, "cannot open the hopper control scene (window, artwork)");
    if (scene != nullptr)
        benchgui::PacedAgainstBare(state, "BENCH_MENU_SECONDS", "1920x1080", kHopperFps, "hopper", [&] {
            scene->Step();
            scene->DrawWidgets();
        });
}

} // namespace

BENCHMARK(HopperControlRefresh)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HopperControlPaced)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
