#pragma once
// The SIVRO player screen on the game core and the test database (1280 x 1024). The board module
// loads only under a GUI module: the station gets one without a window (HeadlessGui), so the panel
// is built complete and its pictures stay empty.
#include "support/screen/LayoutStation.h"

namespace sivrotest {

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
    stationtest::HeadlessGui headlessGui;
};

} // namespace sivrotest
