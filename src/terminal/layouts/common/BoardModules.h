#pragma once
// What the layouts' panels ask of the betting board and the game client: the layout's
// board module (registered by the panel as "BoardGraphics1"), the chip selected on the panel
// handed to the game client, and a touch on the board turned into a bet when the build has no
// play board module.
#include <cstdint>
#include <functional>
#include <memory>

class TStatisticsFrame;
namespace gcn {
class Container;
}
namespace wsfwk_sdl2 {
class TApplication;
class TAppModule;
} // namespace wsfwk_sdl2

namespace layouts {

// The board module of a layout for its screen size: TREVIX (1), PALVIN (2), PALVIN2 (3), SIVRO (4),
// OSKEL (5), MARLET (6), KORVA (7, and TOLVANE, 9) and QUENDO (8) their own, the others the table
// board; null when the build has none.
wsfwk_sdl2::TAppModule* MakeBoardModule(int layoutVariant, int screenW, int screenH);

// The statistics window of a layout, made hidden in the panel over its whole size with the
// resource path and 200 results: TREVIX's (1), PALVIN2's (3) and KORVA's (7, and TOLVANE, 9);
// null for a layout without one.
std::unique_ptr<TStatisticsFrame> MakeStatisticsFrame(int layoutVariant, gcn::Container* panel, int width, int height);


// A touch on the board at the screen point: the selected chip goes on the cell under it (the
// eraser takes the cell's bet off). 0 placed or cleared; -1 no cell, no board or no client.
int PlaceChipAt(wsfwk_sdl2::TApplication* app, int screenX, int screenY, bool erase);

} // namespace layouts
