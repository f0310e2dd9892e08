/*
 * Keeps the board's position and chip size in plain globals that are set together, and packs boxes
 * into rows.
 */
#include "screen/board/BoardGeometry.h"

#include <algorithm>
#include <numeric>

int32_t gBoardLeft = 0;
int32_t gBoardTop = 0;
int32_t gBoardWidth = 0;
int32_t gBoardHeight = 0;
int32_t gChipTextColour = 0;
int32_t gChipWidth = 50;
int32_t gChipHeight = 50;

namespace board {

void SetGeometry(int32_t left, int32_t top, int32_t width, int32_t height, int32_t chipTextColour, int32_t chipWidth,
                 int32_t chipHeight)
{
    gBoardLeft = left;
    gBoardTop = top;
    gBoardWidth = width;
    gBoardHeight = height;
    gChipTextColour = chipTextColour;
    gChipWidth = chipWidth;
    gChipHeight = chipHeight;
}

SDL_Point PackShelves(const std::vector<SDL_Rect>& sizes, int32_t width, std::vector<SDL_Point>& places)
{
    places.assign(sizes.size(), SDL_Point{0, 0});
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Tallest first, so the first box on a shelf sets its height; equal heights keep their input
    // order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a].h > sizes[b].h; });
    SDL_Point whole{0, 0};
    int32_t x = 0, shelfTop = 0, shelfHeight = 0;
    for (size_t i : order) {
        const int32_t w = std::max(0, sizes[i].w), h = std::max(0, sizes[i].h);
        // A box that fills the width exactly still fits, and x > 0 keeps an overwide box from
        // leaving an empty shelf above it. With width 100, boxes 60x20, 50x30 and 40x10 go to
        // (0,30), (0,0) and (60,30); the whole is 100x50.
        if (x > 0 && x + w > width) {
            shelfTop += shelfHeight;
            x = 0;
            shelfHeight = 0;
        }
        places[i] = SDL_Point{x, shelfTop};
        x += w;
        shelfHeight = std::max(shelfHeight, h);
        whole.x = std::max(whole.x, x);
        whole.y = std::max(whole.y, shelfTop + shelfHeight);
    }
    return whole;
}

} // namespace board
