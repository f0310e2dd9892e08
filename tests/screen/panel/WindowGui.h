#pragma once
// A GUI module for the history tests: a hidden window and its software renderer (Xvfb).
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>

namespace historytest {

inline constexpr int kScreenW = 640;
inline constexpr int kScreenH = 480;

// The GUI module the module draws with: a hidden window and its renderer.
class WindowGui : public wsfwk_sdl2::TAppGuiModuleBase {
public:
    WindowGui()
    {
        window = SDL_CreateWindow("last games", 0, 0, kScreenW, kScreenH, SDL_WINDOW_HIDDEN);
        if (window != nullptr)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    ~WindowGui() override
    {
        if (renderer != nullptr)
            wsfwk_sdl2::TCanvas::DestroyRenderer(renderer);
        if (window != nullptr)
            SDL_DestroyWindow(window);
    }
    int32_t Load(void*) override { return 0; }
    int32_t DrawFrame() override { return 0; }
    int32_t Logic() override { return 0; }
    void OnWindowSizeChanged() override {}
    SDL_Renderer* GetRenderer() override { return renderer; }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

} // namespace historytest
