#pragma once
// The PALVIN player screen on the game core and the test database (1024 x 768), with an optional
// window renderer (Xvfb) on the test's own thread, so that the panel's pictures load.
#include "support/screen/LayoutStation.h"

#include "fwk/app/TAppGuiModuleBase.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TImage.h"

#include <SDL.h>

namespace palvintest {

// The GUI module the board module asks for: the test's renderer, when it has one.
class PalvinTestGui : public wsfwk_sdl2::TAppGuiModuleBase {
public:
    int32_t Load(void*) override { return 0; }
    int32_t DrawFrame() override { return 0; }
    int32_t Logic() override { return 0; }
    void OnWindowSizeChanged() override {}
    SDL_Renderer* GetRenderer() override { return renderer; }
    SDL_Renderer* renderer = nullptr;
};

class PalvinStation : public stationtest::LayoutStation {
protected:
    PalvinStation() : LayoutStation("PALVIN", "PV_", 1024, 768, 1700000000) {}
    void SetUp() override
    {
        LayoutStation::SetUp();
        app->SetGui(&gui);
    }
    void TearDown() override
    {
        TPanelBase::ResetShared();   // the shared pictures go while their renderer lives
        DropRenderer();
        if (app)
            app->SetGui(nullptr);
        LayoutStation::TearDown();
    }
    // A hidden window's renderer as the picture loader's; false without a display.
    bool UseRenderer()
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        window = SDL_CreateWindow("palvin", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
        renderer = window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        if (renderer == nullptr)
            return false;
        loader.SetRenderer(renderer);
        gui.renderer = renderer;
        gcn::Image::setImageLoader(&loader);
        return true;
    }
    void DropRenderer()
    {
        if (window == nullptr)
            return;
        gcn::TImage::ClearCache();
        gcn::Image::setImageLoader(nullptr);
        if (renderer != nullptr)
            SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        renderer = nullptr;
        gui.renderer = nullptr;
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    gcn::SDLTextureLoader loader;
    PalvinTestGui gui;
};

} // namespace palvintest
