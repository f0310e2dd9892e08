#pragma once
// The bonus spin client "BonusSpinClient1" of the SIVRO layout.
//
// This build has no bonus spin controller: the client loads and awards nothing.
#include "fwk/app/TAppModule.h"

class TBonusSpinClient : public wsfwk_sdl2::TAppModule {
public:
    TBonusSpinClient() = default;
    int32_t Load(void* startData) override;
};
