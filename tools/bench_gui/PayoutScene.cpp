// The attendant payout panel shown at 1920x1080 where the player screens put it (centred, 480x800,
// its amount keypad and the confirmation made with it), paced at 60 frames per second for a few
// seconds, its CPU per wall second measured in this process against tools/baresdl at the same size
// and pace; and the panel's per-frame step and drawing on their own.
//
//   PayoutPanelOpen   one iteration per round; counters: panel and bare CPU per wall second and
//                     their ratio (report this one), frames per second of the panel scene.
//   PayoutPanelFrame  the panel's logic and drawing of one frame.
//
// BENCH_MENU_SECONDS: length of each paced measurement (default 5).
#include "WidgetScene.h"

#include "fwk/app/TApplication.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"
#include "menu/money/TPayoutEnd.h"
#include "menu/money/TPayoutPanel.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPayoutFps = 60;

struct PayoutScene : benchgui::WidgetScene {
    std::unique_ptr<TPayoutPanel> panel;

    bool Open()
    {
        if (!OpenWidgets("bench_gui payout panel", 22))
            return false;
        TPanelBase::ResetShared();
        // Keypad mode: every value button shows.
        for (int i = 1; i <= 9; ++i)
            app->CreateParam("PAYOUT_BTN" + std::to_string(i) + "_VALUE", std::to_string(i), 1, "", "");
        app->CreateParam("ALLOW_PARTIAL_PAYOUT", "1", 1, "", "");
        panel = std::make_unique<TPayoutPanel>(top.get(), benchsupport::kWidth / 2 - 240,
                                               benchsupport::kHeight / 2 - 400, 480, 800);
        panel->SetBackgroundImage(TPanelBase::GetPayPanelImage());
        // Shown without the opening's hooks: no ledger here to take an amount from.
        panel->SetAttendantMode(true);
        panel->SetVisible(true);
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

PayoutScene* ThePayoutScene(benchmark::State& state)
{
    return benchsupport::OpenedOnce<PayoutScene>(state, "cannot open the payout panel scene (window, artwork)");
}

void PayoutPanelOpen(benchmark::State& state)
{
    PayoutScene* scene = ThePayoutScene(state);
    if (scene != nullptr)
        benchgui::PacedAgainstBare(state, "BENCH_MENU_SECONDS", "1920x1080", kPayoutFps, "payout_panel", [&] {
            scene->Step();
            scene->DrawWidgets();
        });
}

void PayoutPanelFrame(benchmark::State& state)
{
    PayoutScene* scene = ThePayoutScene(state);
    if (scene == nullptr)
        return;
    for (auto _ : state) {
        scene->Step();
        scene->DrawWidgets();
    }
}

} // namespace

BENCHMARK(PayoutPanelOpen)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(PayoutPanelFrame)->Unit(benchmark::kMicrosecond);
