#pragma once
// What every scene of this tool stands on: an application of no behaviour of its own with a GUI
// module's 1920x1080 borderless window, the frame ended as the GUI module ends its frames, and the
// scene opened the first time one of its benchmarks asks for it.
#include "PresentFrame.h"

#include "fwk/app/TApplication.h"
#include "gui/TAppGuiModule.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

namespace benchgui {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class BenchApp : public wsfwk_sdl2::TApplication {
public:
    int32_t Init() override { return 0; }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 0; }
};

struct SceneWindow {
    std::unique_ptr<BenchApp> app;
    wsfwk_sdl2::TAppGuiModule* gui = nullptr;   // owned by app once registered

    bool OpenWindow(const char* title)
    {
        app = std::make_unique<BenchApp>();
        gui = new wsfwk_sdl2::TAppGuiModule();
        gui->Register(app.get(), "GUI1", nullptr, -1);
        app->SetGui(gui);
        return gui->CreateWindow(title, 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS, -1,
                                 SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) == 0;
    }

    void CloseWindow()
    {
        if (gui != nullptr) {
            app->SetGui(nullptr);
            gui->DestroyWindow();
        }
        app.reset();
    }

    void EndFrame() { benchmark::DoNotOptimize(toolsupport::PresentFrame(gui->GetRenderer(), gui->GetTargetTexture())); }
};

// The scene, opened on the first call and left open to the end of the program (the benchmark's own
// shutdown quits SDL); one that cannot open is closed and the benchmark skipped with the message.
template <class Scene>
Scene* OpenedOnce(benchmark::State& state, const char* failure)
{
    static Scene* scene = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto* opened = new Scene();
        if (opened->Open()) {
            scene = opened;
        } else {
            opened->Close();
            delete opened;
        }
    }
    if (scene == nullptr)
        state.SkipWithError(failure);
    return scene;
}

} // namespace benchgui
