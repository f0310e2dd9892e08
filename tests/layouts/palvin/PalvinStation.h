#pragma once
// The PALVIN player screen on the game core and the test database (1024 x 768), with an optional
// window renderer (Xvfb) on the test's own thread, so that the panel's pictures load.
#include "support/screen/LayoutStation.h"

#include "fwk/app/TAppGuiModuleBase.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/credit/CreditArray.h"
#include "layouts/palvin/TBottomPanelPALVIN.h"
#include "support/fwk/TempDir.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TImage.h"

#include <SDL.h>
#include <guichan/actionevent.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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


class PalvinScreen : public PalvinStation {
protected:
    void MakePanel()
    {
        panel = std::make_unique<TBottomPanelPALVIN>(&top, 0, 0, 1024, 768);
        panel->SetPanelVisible(true);
    }
    void TearDown() override
    {
        wsfwk_sdl2::TAppModule* board = panel ? panel->GetBoardModule() : nullptr;
        panel.reset();
        if (board != nullptr && app->FindModule("BoardGraphics1") != board)
            delete board;   // left unlisted beside the results station's own board
        PalvinStation::TearDown();
    }
    void Press(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    int64_t Chip(int index) const
    {
        return static_cast<int64_t>(bets->GetCurrentStake()->chipValues[static_cast<size_t>(index)]);
    }
    // The layout's resource folder less the given entries (paths inside it; a folder named keeps
    // its other files).
    void WithoutFiles(const std::vector<std::string>& missing)
    {
        const std::filesystem::path from = MyUtils::GetResourcePath();
        std::function<void(const std::filesystem::path&, const std::filesystem::path&)> mirror = [&](const std::filesystem::path& src, const std::filesystem::path& dst) {
            std::filesystem::create_directories(dst);
            for (const auto& entry : std::filesystem::directory_iterator(src)) {
                const std::string relative = entry.path().lexically_relative(from).string();
                bool drop = false, descend = false;
                for (const std::string& m : missing) {
                    drop = drop || m == relative;
                    descend = descend || m.rfind(relative + "/", 0) == 0;
                }
                if (drop)
                    continue;
                if (descend)
                    mirror(entry.path(), dst / entry.path().filename());
                else
                    std::filesystem::create_symlink(std::filesystem::absolute(entry.path()), dst / entry.path().filename());
            }
        };
        mirror(from, std::filesystem::path(reduced.path()) / "res");
        MyUtils::SetResourcePath((std::filesystem::path(reduced.path()) / "res").string() + "/");
    }
    // Credits on the ledger, a credit worth a cent, bets open.
    void Playing(int64_t credits)
    {
        ledger->SetCredits(credit::CreditArray::Of(credits, 0, 0));
        client->SetCoefficients(100, 1);
        client->OnBetsOpen();
    }
    void CursorOn(int number)
    {
        int x = 0, y = 0;
        ASSERT_EQ(bets->GetNumberSpot(number, &x, &y), 0);
        client->SetCursor(x, y);
    }
    std::unique_ptr<TBottomPanelPALVIN> panel;
    stationtest::TempDir reduced{"palvinres"};
};

} // namespace palvintest
