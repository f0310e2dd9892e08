#include "layouts/common/BoardModules.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"
#include "layouts/common/TStandInBoardGraphics.h"

namespace layouts {

wsfwk_sdl2::TAppModule* MakeBoardModule(int layoutVariant, int screenW, int screenH)
{
    wsfwk_sdl2::TAppParam* doubleZero = gApplication != nullptr ? gApplication->GetParam("IS_DOUBLE_ZERO", 15) : nullptr;
    return new TStandInBoardGraphics(layoutVariant, screenW, screenH, doubleZero != nullptr && doubleZero->AsInt(0) != 0);
}

void SelectChipInClient(wsfwk_sdl2::TApplication* /*app*/, int /*index*/, int64_t /*value*/) {}

int PlaceChipAt(wsfwk_sdl2::TApplication* /*app*/, int /*screenX*/, int /*screenY*/, bool /*erase*/) { return -1; }

} // namespace layouts
