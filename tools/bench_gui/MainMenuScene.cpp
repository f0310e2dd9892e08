// The main attendant menu open at 1920x1080 (the KORVA layout's full-screen menu), paced at 60 frames
// per second for a few seconds, its CPU per wall second measured in this process against
// tools/baresdl at the same size and pace; and the menu's per-frame step on its own, with an
// unchanged status (no text written) against the same frame after every label's text was blanked
// (each text written again and rendered anew, as a step that re-sets every text each frame would).
//
//   MainMenuOpen          one iteration per round; counters: menu and bare CPU per wall second and
//                         their ratio (report this one), frames per second of the menu scene.
//   MainMenuFrame         drawLogic and drawing of one frame, status unchanged: time per frame.
//   MainMenuFrameRewritten the same frame with every label's text written again.
//
// BENCH_MENU_SECONDS: length of each paced measurement (default 5).
#include "WidgetScene.h"

#include "fwk/app/TApplication.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"
#include "menu/shell/TPanelMenu.h"
#include "menu/shell/TSetupPanel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMainMenuFps = 60;

class BenchMainMenu : public TPanelMenu {
public:
    using TPanelMenu::TPanelMenu;
    std::vector<TStyleLabel*> Labels() const
    {
        std::vector<TStyleLabel*> labels;
        for (gcn::Widget* w : mWidgets)
            if (auto* label = dynamic_cast<TStyleLabel*>(w))
                labels.push_back(label);
        return labels;
    }
};

struct MainMenuScene : benchgui::WidgetScene {
    std::unique_ptr<BenchMainMenu> menu;
    int32_t savedLayout = 0;
    std::vector<TStyleLabel*> labels;

    bool Open()
    {
        if (!OpenWidgets("bench_gui main menu", 22))
            return false;
        savedLayout = LayoutVariant;
        LayoutVariant = 7;
        TPanelBase::ResetShared();
        TSetupPanel::SetAddressSource([] { return std::vector<std::string>{"127.0.0.1"}; });
        menu = std::make_unique<BenchMainMenu>(top.get(), 0, 0, benchsupport::kWidth, benchsupport::kHeight);
        menu->SetBackgroundImage(TPanelBase::GetAdminPanelImage());
        menu->SetVisible(true);
        labels = menu->Labels();
        return true;
    }

    void Step() override
    {
        app->ExecuteDeferredDrawMethods(Renderer());
        widgets->logic();
    }

    void BlankLabels()
    {
        for (TStyleLabel* label : labels)
            label->SetText("", 0);
    }

    void Close() override
    {
        menu.reset();
        TSetupPanel::SetAddressSource(nullptr);
        TPanelBase::ResetShared();
        LayoutVariant = savedLayout;
        WidgetScene::Close();
    }
};

MainMenuScene* TheMainMenuScene(benchmark::State& state)
{
    return benchsupport::OpenedOnce<MainMenuScene>(state, "cannot open the main menu scene (window, artwork)");
}

void MainMenuOpen(benchmark::State& state)
{
    MainMenuScene* scene = TheMainMenuScene(state);
    if (scene != nullptr)
        benchgui::PacedAgainstBare(state, "BENCH_MENU_SECONDS", "1920x1080", kMainMenuFps, "main_menu", [&] {
            scene->Step();
            scene->DrawWidgets();
        });
}

void MainMenuFrame(benchmark::State& state)
{
    MainMenuScene* scene = TheMainMenuScene(state);
    if (scene == nullptr)
        return;
    for (auto _ : state)
        scene->DrawWidgets();
}

void MainMenuFrameRewritten(benchmark::State& state)
{
    MainMenuScene* scene = TheMainMenuScene(state);
    if (scene == nullptr)
        return;
    for (auto _ : state) {
        scene->BlankLabels();
        scene->DrawWidgets();
    }
}

} // namespace

BENCHMARK(MainMenuOpen)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(MainMenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(MainMenuFrameRewritten)->Unit(benchmark::kMicrosecond);
