#pragma once
// The casino host interface as the rest of the station sees it: a module.
#include "fwk/app/TAppModule.h"

class TSASModuleIF : public wsfwk_sdl2::TAppModule {
public:
    ~TSASModuleIF() override = default;
};
