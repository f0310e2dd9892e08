#pragma once
// An application without window or loop: just the module registry, the action bus and the
// parameters, for services that look their neighbours up through the application.
#include "fwk/app/TApplication.h"

namespace stationtest {

class BareApp : public wsfwk_sdl2::TApplication {
public:
    ~BareApp() override { JoinDrawThread(); }
    int32_t Init() override { return 0; }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 1; }
};

} // namespace stationtest
