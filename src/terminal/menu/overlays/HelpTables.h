#pragma once
// What the two help overlays share: the picture files tried for a language, the page and close
// areas of the picture by layout variant and the player keys that turn or close it.
#include <cstdint>
#include <string>
#include <vector>

union SDL_Event;

namespace help {

enum class Action { NONE, NEXT, PREVIOUS, FIRST, CLOSE };

// The picture files tried for the language, in order, relative to the resource directory; the
// "00_" pictures come first on a double-zero wheel.
std::vector<std::string> FileNames(bool doubleZero, int32_t language);
// What a release at (x, y) of the window does in the layout variant.
Action ReleaseAction(int32_t layoutVariant, int x, int y);
// What a player key (the two codes of its device event) does.
Action KeyAction(int32_t first, int32_t second);
// True for the input an open help swallows: pointer events, player keys and touch-screen events.
bool Swallowed(const SDL_Event& event);

} // namespace help
