// An operator menu panel fading in and out, as the attendant opens and closes the menu: a 480x800
// menu panel with fourteen big buttons (captions and key hint lines) and fourteen labels beside
// them, centred on a 1920x1080 window, paced at 60 frames per second for a few seconds, its CPU per
// wall second measured in this process; against it, tools/baresdl at the same size and pace
// (window, draw thread, 1 ms main loop, a frame presented every period), started as a child.
// The two alternate, one round after another.
//
//   MenuPanelFade   one iteration per round; counters: menu and bare CPU per wall second, their
//                   ratio (report this one), frames per second of the menu scene.
//
// BENCH_MENU_SECONDS: length of each measurement (default 5).
#include "WidgetScene.h"

#include "gui/comp/TMenuPanelBase.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleLabel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kPanelWidth = 480;
constexpr int kPanelHeight = 800;
constexpr int kButtons = 14;
constexpr int kFps = 60;

struct MenuScene : benchgui::WidgetScene {
    std::unique_ptr<TMenuPanelBase> panel;

    bool Open()
    {
        if (!OpenWidgets("bench_gui menu", 22))
            return false;
        TPanelBase::ResetShared();
        panel = std::make_unique<TMenuPanelBase>(top.get(), (benchsupport::kWidth - kPanelWidth) / 2,
                                                 (benchsupport::kHeight - kPanelHeight) / 2, kPanelWidth,
                                                 kPanelHeight);
        panel->setBaseColor(gcn::Color(20, 30, 60, 255));
        panel->setOpaque(true);
        for (int i = 0; i < kButtons; ++i) {
            const int y = 12 + i * 56;
            panel->AddButton("btnMenu" + std::to_string(i), "Function " + std::to_string(i + 1), 250, y, 210, 52,
                             &TPanelBase::GetBigButtonImages(), "[ " + std::to_string(i + 1) + " ]",
                             gcn::Color(255, 255, 255));
            panel->AddLabel("Menu line " + std::to_string(i + 1), 20, y + 14, 220, 24, gcn::Color(255, 255, 255));
        }
        panel->SetVisible(false);
        return true;
    }

    // The panel fades in, then out, then in again.
    void Step() override
    {
        app->ExecuteDeferredDrawMethods(Renderer());
        if (panel->IsShowing() || panel->IsHiding())
            return;
        if (panel->isVisible())
            panel->Hide();
        else
            panel->Show();
    }

    void Close() override
    {
        panel.reset();
        TPanelBase::ResetShared();
        WidgetScene::Close();
    }
};

void MenuPanelFade(benchmark::State& state)
{
    MenuScene* scene = benchsupport::OpenedOnce<MenuScene>(state, "cannot open the menu scene (window, artwork)");
    if (scene == nullptr)
        return;
    benchgui::PacedAgainstBare(state, "BENCH_MENU_SECONDS", "1920x1080", kFps, "menu", [&] {
        scene->Step();
        scene->DrawWidgets();
    });
}

} // namespace

BENCHMARK(MenuPanelFade)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
