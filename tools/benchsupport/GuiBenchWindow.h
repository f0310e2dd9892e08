#pragma once
// What every GUI benchmark scene stands on: an application of no behaviour of its own registered
// with a GUI module that has opened its borderless OpenGL window (1920x1080 unless asked
// otherwise), the frame ended as the GUI module ends its frames, and the scene opened the first
// time one of its benchmarks asks for it. Everything on the thread that opened the window.
#include "fwk/app/TApplication.h"

#include <benchmark/benchmark.h>

#include <memory>

struct SDL_Renderer;

namespace wsfwk_sdl2 {
class TAppGuiModule;
}

namespace benchsupport {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class BenchApp : public wsfwk_sdl2::TApplication {
public:
    int32_t Init() override { return 0; }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 0; }
};

struct GuiBenchWindow {
    std::unique_ptr<BenchApp> app;
    wsfwk_sdl2::TAppGuiModule* gui = nullptr;   // owned by app once registered

    // The application, its GUI module "GUI1" and the module's window; false when the window or its
    // renderer cannot be made.
    bool OpenWindow(const char* title, int width = kWidth, int height = kHeight);
    void CloseWindow();
    SDL_Renderer* Renderer() const;
    // The frame ended as the GUI module ends it (see PresentFrame.h).
    void EndFrame();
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

} // namespace benchsupport
