#pragma once
// The SIVRO player screen on the game core and the test database (1280 x 1024). The board module
// loads only under a GUI module: the station gets one without a window (no renderer), so the
// panel is built complete and its pictures stay empty.
#include "fwk/app/TAppGuiModuleBase.h"
#include "support/screen/LayoutStation.h"

namespace sivrotest {

class HeadlessGui : public wsfwk_sdl2::TAppGuiModuleBase {
public:
    int32_t Load(void*) override { return 0; }
    int32_t DrawFrame() override { return 2; }
    int32_t Logic() override { return 0; }
    void OnWindowSizeChanged() override {}
    SDL_Renderer* GetRenderer() override { return nullptr; }
};

class SivroStation : public stationtest::LayoutStation {
protected:
    SivroStation() : LayoutStation("SIVRO", "SV_", 1280, 1024, 1950000000) {}
    // Clearing the whole table is allowed outside the master's betting phases (the tests run
    // without a wheel).
    void LoadStation()
    {
        app->SetParam("DISABLE_CLEAR_ALL_AFTER_BLOW", "0");
        LayoutStation::LoadStation();
        app->SetGui(&headlessGui);
    }
    void TearDown() override
    {
        if (app)
            app->SetGui(nullptr);
        LayoutStation::TearDown();
    }
    HeadlessGui headlessGui;
};

} // namespace sivrotest
