#pragma once
// The SAS module as the round automaton hears it: "SAS_LinkDown" when the link to the casino host
// is lost, "SAS_LinkUp" when it works again, each with its log line. Register it as "SAS1".
#include "fwk/app/TAppModule.h"

namespace stationtest {

class SasLinkStandIn : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
    // Logs "SAS Link Down!" and posts "SAS_LinkDown" (every queue).
    void LinkLost();
    // Logs "SAS Link OK!" and posts "SAS_LinkUp".
    void LinkBack();
};

} // namespace stationtest
