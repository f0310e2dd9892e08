// The gaming machine setup as the attendant sees it, with a money acceptor whose bill recycler holds
// bills (status readings under a lock, as the board driver gives them):
//
//   MachineSetupBuild   ms to build the panel (its selectors with about 500 options, its labels and
//                       buttons, the coins setup as its child) against building the same number of
//                       selectors and options as bare style sliders in a container; the ratio.
//   MachineSetupLogic   ns per frame of the shown panel's logic (rights, status lines, refill mirror)
//                       against the same money-acceptor readings and label updates done bare; the ratio.
//   MachineSetupPaced   the panel shown at 1920x1080, paced at 60 frames per second, against
//                       tools/baresdl at the same size and pace (CPU per wall second); the ratio.
//
// BENCH_MENU_SECONDS: length of the paced measurement (default 5).
#include "WidgetScene.h"

#include "game/devices/TMoneyAcceptor.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "gui/gcn/TGui.h"
#include "menu/machine/TMachineConfig.h"

#include <guichan/widgets/container.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kMachineFps = 60;
// Each half of a round is timed as one block of this many frames, so the two clock reads are
// spread over 3000 frames. The same constant divides the totals back to nanoseconds per frame.
constexpr int kMachineFramesPerBlock = 3000;

// Every reading is a constant, so nothing the acceptor reports changes between frames and both
// halves of a round see the same device.
class BenchRecyclerAcceptor : public TMoneyAcceptor {
public:
    int32_t Load(void*) override { return 0; }
    int32_t Unload() override { return 0; }
    bool HasHopper(int32_t) override { return true; }
    bool HasRecycler() override { return true; }
    int64_t GetPayoutUnitValue(int32_t) override { return 0; }
    int64_t GetUnableToPay(int32_t) const override { return 0; }
    bool HasPayinDevice() const override { return Read(1) != 0; }
    bool HasCoinBoard() const override { return Read(1) != 0; }
    bool HasBillRecycler() const override { return Read(1) != 0; }
    int GetRecyclerBillsAvailable() const override { return static_cast<int>(Read(37)); }
    int GetRecyclerPaidOut() const override { return static_cast<int>(Read(2)); }
    std::string GetStatusText() const override
    {
        // Locks directly because Read only passes integers; the text is built while the lock is
        // held.
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return "Idle";
    }
    bool IsTestMode() const override { return Read(0) != 0; }

private:
    // Hands the value back unchanged; the call exists for the lock taken around it, which gives
    // each getter the cost of one guarded reading. The mutex is not recursive, so this must not be
    // called with mStatusMutex already held.
    int64_t Read(int64_t value) const
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return value;
    }
    // Mutable because the const getters lock it.
    mutable std::mutex mStatusMutex;
};

struct MachineScene : benchgui::WidgetScene {
    std::unique_ptr<machine::TMachineConfig> panel;

    bool Open()
    {
        if (!OpenWidgets("bench_gui machine setup", 22))
            return false;
        // Registered only when no module has this name yet, and before the panel is built, so that
        // a lookup by name finds it from the start. The scene keeps no pointer; MachineSetupLogic
        // finds it again by the same name.
        if (app->FindModule(TMoneyAcceptor::ModuleName) == nullptr)
            (new BenchRecyclerAcceptor())->Register(app.get(), TMoneyAcceptor::ModuleName, nullptr);
        TPanelBase::ResetShared();
        panel = std::make_unique<machine::TMachineConfig>(top.get(), 0, 0, 820, benchsupport::kHeight);
        panel->Show();
        // Runs the draw work queued up to here. MachineSetupLogic calls only the panel's logic
        // afterwards and does not drain this queue again.
        app->ExecuteDeferredDrawMethods(Renderer());
        return true;
    }

    // Queued draw work runs first, then the widgets' logic; whatever that logic queues comes too
    // late for this drain.
    void Step() override
    {
        app->ExecuteDeferredDrawMethods(Renderer());
        widgets->logic();
    }

    void Close() override
    {
        // The panel was built on top, so it goes while the base scene is still open.
        panel.reset();
        TPanelBase::ResetShared();
        WidgetScene::Close();
    }
};

// Sums the entries of all selectors, the total that the bare build has to reproduce.
int OptionCount(const machine::TMachineConfig& panel)
{
    int options = 0;
    for (TStyleSlider* sel : panel.Selectors())
        options += sel->GetItemCount();
    return options;
}

void MachineSetupBuild(benchmark::State& state)
{
    MachineScene scene;
    if (!scene.Open()) {
        state.SkipWithError("no window (run under an X display)");
        return;
    }
    // The scene's own panel only supplies the counts here; it stays alive while further panels are
    // built and timed beside it.
    const int selectors = static_cast<int>(scene.panel->Selectors().size());
    const int options = OptionCount(*scene.panel);
    double panelMs = 0, bareMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            // The inner scope ends before the clock is read, so the time includes destroying the
            // panel. The bare half is scoped the same way.
            machine::TMachineConfig built(scene.top.get(), 0, 0, 820, benchsupport::kHeight);
            benchmark::DoNotOptimize(&built);
        }
        panelMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

        start = std::chrono::steady_clock::now();
        {
            gcn::Container box;
            // Declared after box, so the sliders are destroyed before their container.
            std::vector<std::unique_ptr<TStyleSlider>> bare;
            for (int i = 0; i < selectors; ++i) {
                bare.push_back(std::make_unique<TStyleSlider>(&box, 0, 38 * i, 250, 40, nullptr, false, false));
                // Deals the options out in turn, so the total matches exactly even when it does
                // not divide evenly. With 3 selectors and 8 options, the first gets 0, 3, 6, the
                // second 1, 4, 7 and the third 2, 5.
                for (int o = i; o < options; o += selectors)
                    bare.back()->AddItem(std::to_string(o) + " EUR", std::to_string(o), o);
            }
            benchmark::DoNotOptimize(bare.data());
        }
        bareMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++rounds;
    }
    scene.Close();
    // Without a finished round or any bare time the divisions below would be by zero, so no
    // counters are set.
    if (rounds == 0 || bareMs <= 0)
        return;
    state.counters["options"] = options;
    state.counters["panel_ms"] = panelMs / rounds;
    state.counters["bare_ms"] = bareMs / rounds;
    // Both totals cover the same rounds, so their quotient equals the ratio of the averages.
    state.counters["ratio"] = panelMs / bareMs;
}

void MachineSetupLogic(benchmark::State& state)
{
    MachineScene scene;
    if (!scene.Open()) {
        state.SkipWithError("no window (run under an X display)");
        return;
    }
    auto* acceptor = dynamic_cast<TMoneyAcceptor*>(scene.app->FindModule(TMoneyAcceptor::ModuleName));
    // The bare half writes into the panel's own labels, so both halves work on the same widgets.
    // The pointers are borrowed and must not be used after the scene closes.
    TStyleLabel* status = scene.panel->GetBillStatusLabel();
    TStyleLabel* store = scene.panel->GetBillInStoreLabel();
    TStyleLabel* paid = scene.panel->GetBillPaidLabel();
    double panelNs = 0, bareNs = 0;
    int rounds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kMachineFramesPerBlock; ++i)
            scene.panel->logic();
        panelNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();

        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kMachineFramesPerBlock; ++i) {
            const bool recycler = acceptor->HasBillRecycler();
            // These two results are not needed for the texts; DoNotOptimize keeps them as used
            // values, so a frame makes six locked readings in all.
            benchmark::DoNotOptimize(acceptor->HasPayinDevice());
            benchmark::DoNotOptimize(acceptor->IsTestMode());
            const std::string text = acceptor->GetStatusText();
            store->SetText("Bills available to payout: " + std::to_string(acceptor->GetRecyclerBillsAvailable()), 0);
            paid->SetText("Bills paid out in last payment: " + std::to_string(acceptor->GetRecyclerPaidOut()), 0);
            // The recycler reading picks the wording; with this acceptor the line is "Bill
            // Recycler status: Idle".
            status->SetText(std::string(recycler ? "Bill Recycler status" : "Bill Acceptor status") + ": " + text, 0);
        }
        bareNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        ++rounds;
    }
    scene.Close();
    if (rounds == 0 || bareNs <= 0)
        return;
    // The total is divided by rounds and then by frames: five rounds make 15000 frames.
    state.counters["panel_ns_per_frame"] = panelNs / rounds / kMachineFramesPerBlock;
    state.counters["bare_ns_per_frame"] = bareNs / rounds / kMachineFramesPerBlock;
    state.counters["ratio"] = panelNs / bareNs;
}

void MachineSetupPaced(benchmark::State& state)
{
    // Unlike the other two benchmarks, this one works through a pointer and does not close the
    // scene itself; on null nothing is measured.
    MachineScene* scene =
        benchsupport::OpenedOnce<MachineScene>(state, "cannot open the machine setup scene (window, artwork)");
    if (scene != nullptr)
        benchgui::PacedAgainstBare(state, "BENCH_MENU_SECONDS", "1920x1080", kMachineFps, "machine setup", [&] {
            scene->Step();
            scene->DrawWidgets();
        });
}

} // namespace

BENCHMARK(MachineSetupBuild)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MachineSetupLogic)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MachineSetupPaced)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
