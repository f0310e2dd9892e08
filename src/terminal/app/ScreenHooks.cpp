#include "app/ScreenHooks.h"

namespace station {

namespace {
// Set once by main before the draw thread builds anything, then only read.
PlayerScreenBuilder gPlayerScreenBuilder;
} // namespace

void SetPlayerScreenBuilder(PlayerScreenBuilder builder) { gPlayerScreenBuilder = std::move(builder); }
const PlayerScreenBuilder& GetPlayerScreenBuilder() { return gPlayerScreenBuilder; }

} // namespace station
