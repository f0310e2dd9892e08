#pragma once
// Where the betting area sits on the screen and how big a chip is. A layout's board module sets
// these before the board graphics module loads; they stay valid for the rest of the run. Button,
// hot-spot and chip positions are relative to the board's top-left corner.
#include <SDL_rect.h>

#include <cstdint>
#include <vector>

extern int32_t gBoardLeft;
extern int32_t gBoardTop;
extern int32_t gBoardWidth;
extern int32_t gBoardHeight;
// 0xRRGGBB of the value text on chips.
extern int32_t gChipTextColour;
extern int32_t gChipWidth;
extern int32_t gChipHeight;

namespace board {

// Sets all seven at once (layouts and tests).
void SetGeometry(int32_t left, int32_t top, int32_t width, int32_t height, int32_t chipTextColour, int32_t chipWidth,
                 int32_t chipHeight);

// Places boxes of the given sizes (w, h of each) side by side on shelves no wider than width (a
// wider box gets a shelf of its own), the tallest first, so that no two overlap: places gets each
// box's top-left corner, in the order of sizes; the size of the whole is returned.
SDL_Point PackShelves(const std::vector<SDL_Rect>& sizes, int32_t width, std::vector<SDL_Point>& places);

} // namespace board
