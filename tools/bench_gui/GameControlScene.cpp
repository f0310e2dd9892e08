// The game control panel shown full screen with the master's log console open, a log line printed
// every 30 frames, paced at 60 frames per second, against tools/baresdl at the same size and pace
// (CPU per wall second): the console's picture goes through one streaming texture uploaded only
// when it changed. A second scene shows the same console the way a full-screen texture made from
// the console's surface and destroyed again every frame would, as the anchor the streaming texture
// replaces.
//
//   GameControlConsole           counters as MenuPanelFade's; report the ratio.
//   GameControlConsolePerFrame   the same panel, the console drawn through a texture per frame.
//
// BENCH_MENU_SECONDS: length of each measurement (default 5).
#include "WidgetScene.h"

#include "drv/console/SDL_console.h"
#include "fwk/platform/TCanvas.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TGui.h"
#include "gui/comp/TPanelBase.h"
#include "menu/machine/TCylinderControl.h"
#include "menu/machine/TTmpPanel.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kControlFps = 60;

// The console drawn as a texture made from the whole screen's surface every frame.
class PerFrameConsole : public gcn::Widget {
public:
    explicit PerFrameConsole(machine::TTmpPanel* panel) : mPanel(panel)
    {
        mSurface = SDL_CreateRGBSurfaceWithFormat(0, benchsupport::kWidth, benchsupport::kHeight, 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
    }
    ~PerFrameConsole() override { SDL_FreeSurface(mSurface); }
    void draw(gcn::Graphics* graphics) override
    {
        auto* g = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
        ConsoleInfo* console = mPanel->GetConsole();
        if (g == nullptr || console == nullptr || mSurface == nullptr)
            return;
        CON_Draw(console);
        SDL_Texture* texture = wsfwk_sdl2::TCanvas::CreateTextureFromSurface(g->getTarget(), mSurface);
        wsfwk_sdl2::TCanvas::Copy(g->getTarget(), texture, nullptr, nullptr);
        wsfwk_sdl2::TCanvas::DestroyTexture(texture);
    }

private:
    machine::TTmpPanel* mPanel;
    SDL_Surface* mSurface = nullptr;
};

struct GameControlScene : benchgui::WidgetScene {
    std::unique_ptr<machine::TCylinderControl> panel;
    std::unique_ptr<PerFrameConsole> perFrame;
    int frame = 0;

    bool Open(bool textureEachFrame)
    {
        if (!OpenWidgets("bench_gui game control", 22))
            return false;
        TPanelBase::ResetShared();
        panel = std::make_unique<machine::TCylinderControl>(top.get(), 0, 0, benchsupport::kWidth,
                                                            benchsupport::kHeight, [] { return MasterLinkPtr(); });
        panel->Show();
        if (textureEachFrame) {
            panel->GetConsoleSurface()->setVisible(false);
            perFrame = std::make_unique<PerFrameConsole>(panel->GetConsoleSurface());
            perFrame->setDimension(gcn::Rectangle(0, 0, benchsupport::kWidth, benchsupport::kHeight));
            top->add(perFrame.get());
        }
        return true;
    }

    void Step() override
    {
        app->ExecuteDeferredDrawMethods(Renderer());
        widgets->logic();
        if (++frame % 30 == 0)
            panel->GetConsoleSurface()->Print("Game " + std::to_string(frame) + " finished with 17");
    }

    void Close() override
    {
        if (perFrame)
            top->remove(perFrame.get());
        perFrame.reset();
        panel.reset();
        TPanelBase::ResetShared();
        WidgetScene::Close();
    }
};

struct StreamingScene : GameControlScene {
    bool Open() { return GameControlScene::Open(false); }
};
struct PerFrameScene : GameControlScene {
    bool Open() { return GameControlScene::Open(true); }
};

template <class Scene>
void RunControl(benchmark::State& state, const char* name)
{
    Scene* scene = benchsupport::OpenedOnce<Scene>(state, "cannot open the game control scene (window, artwork)");
    if (scene != nullptr)
        benchgui::PacedAgainstBare(state, "BENCH_MENU_SECONDS", "1920x1080", kControlFps, name, [&] {
            scene->Step();
            scene->DrawWidgets();
        });
}

void GameControlConsole(benchmark::State& state) { RunControl<StreamingScene>(state, "control"); }
void GameControlConsolePerFrame(benchmark::State& state) { RunControl<PerFrameScene>(state, "control_per_frame"); }

} // namespace

BENCHMARK(GameControlConsole)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(GameControlConsolePerFrame)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
