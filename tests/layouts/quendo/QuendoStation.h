#pragma once
// The QUENDO bottom panel on the game core and the test database (1920 x 1080): the layout station
// with a GUI module standing as the application's GUI, which the board module needs to load; the
// panel made on a widget tree of its own; its log. Without a window there is no renderer, so the
// parts made of textures (the jackpot animations and pots, the chips' glow) are not made; a test
// that needs them opens the module's hidden window first (OpenWindow: Xvfb), on the test's thread.
#include "support/fwk/CapturedLog.h"
#include "support/screen/LayoutStation.h"

#include "gui/TAppGuiModule.h"
#include "gui/font/BitmapFont.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TImage.h"
#include "support/gui/Screenshot.h"

#include <SDL.h>
#include "layouts/quendo/TBottomPanelQUENDO.h"

#include <guichan/gui.hpp>

#include <memory>

namespace quendotest {

class QuendoStation : public stationtest::LayoutStation {
protected:
    QuendoStation() : LayoutStation("QUENDO", "QS_", 1920, 1080, 1950000000) {}
    void SetUp() override
    {
        LayoutStation::SetUp();
        mSavedLayout = LayoutVariant;
        LayoutVariant = 8;
    }
    // The GUI module's hidden window of the screen's size and the texture loader on its renderer;
    // false (the test skips) without an X display. Before MakePanel.
    bool OpenWindow()
    {
        if (std::getenv("DISPLAY") == nullptr || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        mVideo = true;
        guiModule = std::make_unique<wsfwk_sdl2::TAppGuiModule>();
        app->SetGui(guiModule.get());
        if (guiModule->CreateWindow("quendo test", 0, 0, 1920, 1080,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN, -1,
                                    SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) != 0)
            return false;
        mWindow = true;
        loader.SetRenderer(guiModule->GetRenderer());
        gcn::Image::setImageLoader(&loader);
        graphics.setTarget(guiModule->GetRenderer(), 1920, 1080);
        return true;
    }
    // The panel's tree drawn on black and read back (a window opened).
    guitest::Shot DrawScreen()
    {
        SDL_Renderer* renderer = guiModule->GetRenderer();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        gui->setGraphics(&graphics);
        gui->draw();
        return guitest::Capture(renderer);
    }
    // withGui false: no GUI module, so the board module refuses to load.
    void MakePanel(bool withGui = true)
    {
        if (withGui && !guiModule) {
            guiModule = std::make_unique<wsfwk_sdl2::TAppGuiModule>();
            app->SetGui(guiModule.get());
        }
        gui = std::make_unique<gcn::Gui>();
        gui->setTop(&top);
        panel = std::make_unique<TBottomPanelQUENDO>(&top, 0, 0, 1920, 1080);
        panel->SetPanelVisible(true);
    }
    // The panel and its board module go (the results station has a board of its own under
    // "BoardGraphics1": the panel's, left unlisted, is freed here).
    void ResetPanel()
    {
        wsfwk_sdl2::TAppModule* board = panel ? panel->GetBoardModule() : nullptr;
        panel.reset();
        if (gui)
            gui->setTop(nullptr);
        gui.reset();
        if (board != nullptr && app->FindModule("BoardGraphics1") != board)
            delete board;
    }
    void TearDown() override
    {
        ResetPanel();
        if (mWindow) {
            // The pictures the panels share go back while the renderer lives.
            TPanelBase::ResetShared();
            gcn::TImage::ClearCache();
            gcn::Image::setImageLoader(nullptr);
            BitmapFont::DeleteAll();
            guiModule->DestroyWindow();
            mWindow = false;
        }
        if (app)
            app->SetGui(nullptr);
        guiModule.reset();
        if (mVideo)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        mVideo = false;
        LayoutVariant = mSavedLayout;
        LayoutStation::TearDown();
    }

    stationtest::CapturedLog log;
    std::unique_ptr<wsfwk_sdl2::TAppGuiModule> guiModule;
    std::unique_ptr<gcn::Gui> gui;
    std::unique_ptr<TBottomPanelQUENDO> panel;
    gcn::SDLTextureLoader loader;
    gcn::SDLTextureGraphics graphics;

private:
    bool mVideo = false;
    bool mWindow = false;
    int32_t mSavedLayout = 0;
};

} // namespace quendotest
