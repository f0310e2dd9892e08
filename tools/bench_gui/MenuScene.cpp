// An operator menu panel fading in and out, as the attendant opens and closes the menu: a 480x800
// menu panel with fourteen big buttons (captions and key hint lines) and fourteen labels beside
// them, centred on a 1920x1080 window, paced at 60 frames per second for a few seconds, its CPU per
// wall second measured in this process; against it, tools/baresdl at the same size and pace
// (window, draw thread, 1 ms main loop, a frame presented every period), started as a child.
// The two alternate, one round after another.
//
//   MenuPanelFade   one iteration per round; counters: menu and bare CPU per wall second, their
//                   ratio (report this one), frames per second of the menu scene.
//   SetupPanel      the same for a setup panel shown full screen with twenty editors (twelve text
//                   fields, one with the focus and its caret, six switches, two selectors), one
//                   field's value changed every 30 frames as if typed.
//   SetupMenu       the same for the setup menu open (1280x1024 at 320, 28) with one of its setup
//                   panels shown, its buttons' states set from the key's rights every frame.
//   SetupMenuStates the setup menu's per-frame step alone (the button states and the panel
//                   base's step, no drawing): time per frame.
//
// BENCH_MENU_SECONDS: length of each measurement (default 5).
#include "WidgetScene.h"

#include "gui/comp/TMenuPanelBase.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TStyleSlider.h"
#include "fwk/core/TAppParam.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TGui.h"
#include "menu/setup/TSetupBase.h"
#include "menu/shell/TSetupPanel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPanelWidth = 480;
constexpr int kPanelHeight = 800;
constexpr int kMenuButtons = 14;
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
        for (int i = 0; i < kMenuButtons; ++i) {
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
    if (scene != nullptr)
        benchgui::PacedAgainstBare(state, "BENCH_MENU_SECONDS", "1920x1080", kFps, "menu", [&] {
            scene->Step();
            scene->DrawWidgets();
        });
}

// A setup panel as the setup menu shows one, with an attendant so that Save is active.
class BenchSetupPanel : public TSetupBase {
public:
    using TSetupBase::TSetupBase;
    bool IsAttendantIn() const override { return true; }
};

struct SetupScene : benchgui::WidgetScene {
    std::unique_ptr<BenchSetupPanel> panel;
    wsfwk_sdl2::TAppParam* typed = nullptr;
    int frame = 0;

    bool Open()
    {
        if (!OpenWidgets("bench_gui setup", 22))
            return false;
        TPanelBase::ResetShared();
        panel = std::make_unique<BenchSetupPanel>(top.get(), 0, 0, benchsupport::kWidth, benchsupport::kHeight);
        panel->GetTitleLabel()->SetText("GAME SETUP", 0);
        TDBEdit* focused = nullptr;
        for (int i = 0; i < 12; ++i) {
            const std::string name = "BENCH_SETUP_EDIT_" + std::to_string(i);
            wsfwk_sdl2::TAppParam* p = app->CreateParam(name, std::to_string(100 * (i + 1)), 1, "", "");
            TDBEdit* e = panel->AddParamEdit("Value " + std::to_string(i + 1), p, 500 + (i / 6) * 700,
                                             120 + (i % 6) * 60, 300, 30, 1, 300);
            if (i == 0) {
                typed = p;
                focused = e;
            }
        }
        for (int i = 0; i < 6; ++i) {
            wsfwk_sdl2::TAppParam* p =
                app->CreateParam("BENCH_SETUP_SWITCH_" + std::to_string(i), std::to_string(i % 2), 1, "", "");
            panel->AddParamSwitch("Switch number " + std::to_string(i + 1), p, 200 + (i / 3) * 700,
                                  520 + (i % 3) * 70, 120, 50, 300);
        }
        for (int i = 0; i < 2; ++i) {
            wsfwk_sdl2::TAppParam* p = app->CreateParam("BENCH_SETUP_SELECT_" + std::to_string(i), "30", 1, "", "");
            TStyleSlider* s = panel->AddParamSelector("Selector " + std::to_string(i + 1), p, 200 + i * 800, 760,
                                                      500, 60, 300, false, true);
            for (int v = 10; v <= 60; v += 10)
                panel->AddSelectorOption(s, std::to_string(v) + " s", std::to_string(v), v);
        }
        panel->Show();
        focused->requestFocus();
        return true;
    }

    void Step() override
    {
        app->ExecuteDeferredDrawMethods(Renderer());
        widgets->logic();
        if (++frame % 30 == 0)
            typed->SetValue(std::to_string(frame));
    }

    void Close() override
    {
        panel.reset();
        TPanelBase::ResetShared();
        WidgetScene::Close();
    }
};

void SetupPanel(benchmark::State& state)
{
    SetupScene* scene = benchsupport::OpenedOnce<SetupScene>(state, "cannot open the setup scene (window, artwork)");
    if (scene != nullptr)
        benchgui::PacedAgainstBare(state, "BENCH_MENU_SECONDS", "1920x1080", kFps, "setup", [&] {
            scene->Step();
            scene->DrawWidgets();
        });
}

struct SetupMenuScene : benchgui::WidgetScene {
    std::unique_ptr<TSetupPanel> menu;

    bool Open()
    {
        if (!OpenWidgets("bench_gui setup menu", 22))
            return false;
        TPanelBase::ResetShared();
        TSetupPanel::SetAddressSource([] { return std::vector<std::string>{"127.0.0.1", "10.5.10.20"}; });
        menu = std::make_unique<TSetupPanel>(top.get(), 320, 28, 1280, 1024);
        menu->SetVisible(true);
        menu->GetSetupPanel("btn1")->SetVisible(true);
        return true;
    }

    void Step() override
    {
        app->ExecuteDeferredDrawMethods(Renderer());
        widgets->logic();
    }

    void Close() override
    {
        menu.reset();
        TSetupPanel::SetAddressSource(nullptr);
        TPanelBase::ResetShared();
        WidgetScene::Close();
    }
};

void SetupMenu(benchmark::State& state)
{
    SetupMenuScene* scene =
        benchsupport::OpenedOnce<SetupMenuScene>(state, "cannot open the setup menu scene (window, artwork)");
    if (scene != nullptr)
        benchgui::PacedAgainstBare(state, "BENCH_MENU_SECONDS", "1920x1080", kFps, "setup_menu", [&] {
            scene->Step();
            scene->DrawWidgets();
        });
}

void SetupMenuStates(benchmark::State& state)
{
    SetupMenuScene* scene =
        benchsupport::OpenedOnce<SetupMenuScene>(state, "cannot open the setup menu scene (window, artwork)");
    if (scene == nullptr)
        return;
    for (auto _ : state)
        scene->menu->drawLogic(scene->graphics.get());
}

} // namespace

BENCHMARK(SetupMenu)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(SetupMenuStates)->Unit(benchmark::kMicrosecond);
BENCHMARK(MenuPanelFade)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(SetupPanel)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
