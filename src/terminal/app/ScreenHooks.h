#pragma once
// Where the later subsystems plug into the system GUI: the player-screen build (betting board,
// bottom panel of the layout, overlays, message boxes) and the operator-menu layer. Both live in
// folders that build on this one, so the program's main installs them before the start-up; until
// one is installed the system GUI goes on without it.
#include <cstdint>
#include <functional>

namespace gcn {
class Container;
}
class TSystemGUI;
class TMenuGUI;

namespace station {

// Draw thread, at GUI start: builds the player screen into the system GUI; 0 on success.
using PlayerScreenBuilder = std::function<int32_t(TSystemGUI& gui)>;
// Draw thread, during the player-screen build: builds the operator menu, the PIN dialog, the
// on-screen keyboard and the menu popup into the parent container; 0 on success.
using MenuLayerBuilder = std::function<int32_t(TMenuGUI& gui, gcn::Container* parent)>;

void SetPlayerScreenBuilder(PlayerScreenBuilder builder);
const PlayerScreenBuilder& GetPlayerScreenBuilder();
void SetMenuLayerBuilder(MenuLayerBuilder builder);
const MenuLayerBuilder& GetMenuLayerBuilder();

} // namespace station
