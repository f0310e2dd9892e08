#pragma once
// Where the later subsystems plug into the system GUI: the player-screen build (betting board,
// bottom panel of the layout, overlays, message boxes). It lives in folders that build on this
// one, so the program's main installs it before the start-up; until it is installed the system GUI
// goes on without it. The operator-menu layer has its factory in MenuLayer.h.
#include <cstdint>
#include <functional>

namespace gcn {
class Container;
}
class TSystemGUI;

namespace station {

// Draw thread, at GUI start: builds the player screen into the system GUI; 0 on success.
using PlayerScreenBuilder = std::function<int32_t(TSystemGUI& gui)>;

void SetPlayerScreenBuilder(PlayerScreenBuilder builder);
const PlayerScreenBuilder& GetPlayerScreenBuilder();

} // namespace station
