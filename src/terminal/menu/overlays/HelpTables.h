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

// A part of the window a release acts on, both bounds included.
struct TouchArea {
    int x0, x1, y0, y1;
    Action action;
};
// The areas a release acts on in the layout variant on a screen of width x height, where the help
// pictures draw their page and close buttons. The layouts with the page column close on a release
// anywhere below it: their close area is the rest of the screen.
std::vector<TouchArea> TouchAreas(int32_t layoutVariant, int width, int height);
// What a player key (the two codes of its device event) does.
Action KeyAction(int32_t first, int32_t second);
// True for the input an open help swallows: pointer events, player keys and touch-screen events.
bool Swallowed(const SDL_Event& event);

} // namespace help
