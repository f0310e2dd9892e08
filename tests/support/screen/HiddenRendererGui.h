#pragma once
// A GUI module for panel tests on the game core whose renderer is a hidden window's software
// renderer, made on the test's own thread: the panel's digit displays (pots, meters) get their
// digit pictures and roll, its pictures load through the widget library's loader. Needs an X
// display (scripts/xvfb.sh); Open answers false without one.
#include "fwk/app/TAppGuiModuleBase.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TImage.h"

#include <SDL.h>

#include <string>

namespace stationtest {

class HiddenRendererGui : public wsfwk_sdl2::TAppGuiModuleBase {
public:
    ~HiddenRendererGui() override { Close(); }
    int32_t Load(void*) override { return 0; }
    int32_t DrawFrame() override { return 2; }
    int32_t Logic() override { return 0; }
    void OnWindowSizeChanged() override {}
    SDL_Renderer* GetRenderer() override { return mRenderer; }

    // The hidden window and its renderer, and the loader on it; false (and an error text) without.
    bool Open(int width, int height)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        mVideo = true;
        mWindow = SDL_CreateWindow("panel", 0, 0, width, height, SDL_WINDOW_HIDDEN);
        mRenderer = mWindow != nullptr ? SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        if (mRenderer == nullptr) {
            error = SDL_GetError();
            Close();
            return false;
        }
        mLoader.SetRenderer(mRenderer);
        gcn::Image::setImageLoader(&mLoader);
        return true;
    }
    // The cached pictures go while their renderer lives; then the renderer and the window.
    void Close()
    {
        if (mRenderer != nullptr) {
            gcn::TImage::ClearCache();
            gcn::Image::setImageLoader(nullptr);
            SDL_DestroyRenderer(mRenderer);
            mRenderer = nullptr;
        }
        if (mWindow != nullptr)
            SDL_DestroyWindow(mWindow);
        mWindow = nullptr;
        if (mVideo)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        mVideo = false;
    }

    std::string error;

private:
    bool mVideo = false;
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    gcn::SDLTextureLoader mLoader;
};

} // namespace stationtest
