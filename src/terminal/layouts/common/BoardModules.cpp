#include "layouts/common/BoardModules.h"

#include "fwk/app/TApplication.h"

namespace layouts {

wsfwk_sdl2::TAppModule* MakeBoardModule(int /*layoutVariant*/, int /*screenW*/, int /*screenH*/) { return nullptr; }

void SelectChipInClient(wsfwk_sdl2::TApplication* /*app*/, int /*index*/, int64_t /*value*/) {}

int PlaceChipAt(wsfwk_sdl2::TApplication* /*app*/, int /*screenX*/, int /*screenY*/, bool /*erase*/) { return -1; }

} // namespace layouts
