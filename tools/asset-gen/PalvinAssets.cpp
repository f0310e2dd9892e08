// The PALVIN player screen's own pictures (see AssetTable.h): its win numbers, number lights and
// number bar; the statistics window's "EmptyNum.png". The number pictures that the player
// screen reads as bitmaps (".bmp", ".gif") are written as PNG under those names: the picture loader
// reads a file by its content.
#include "AssetTable.h"

#include <cmath>
#include <cstdio>

namespace assetgen {

void AddPalvinAssets(std::vector<Output>& t)
{
    // The last win number's pictures are OSKEL's shared rows ("WinNumbers/LastWin<n>.png", 96 x 96,
    // BoardOnlyAssets.cpp): a file of a folder the layouts share cannot have a size of its own here,
    // and the smaller picture sits inside PALVIN's 283 x 133 place.
    // The number lights: 38 places in a ring round the start button (289 x 289, the button's centre
    // at 145, 149), each light a picture of the whole ring size with only its own spot, in its
    // three looks: off (b), covered by a bet (r) and the running light (w).
    const double pi = std::acos(-1.0);
    for (int light = 0; light < 38; ++light) {
        const double angle = 2.0 * pi * light / 38.0;
        const int cx = 145 + static_cast<int>(std::lround(124.0 * std::sin(angle)));
        const int cy = 149 - static_cast<int>(std::lround(124.0 * std::cos(angle)));
        const uint32_t colours[3] = {0x303030ff, 0xc02020ff, 0xf0f0f0ff};
        const char* endings[3] = {"b.png", "r.png", "w.png"};
        char number[16];
        std::snprintf(number, sizeof number, "%02d", light + 1);
        for (int kind = 0; kind < 3; ++kind) {
            Output o = Picture(std::string("00Elipsa/elipsa") + number + endings[kind], 289, 289, colours[kind], "");
            o.cellX = cx - 10;
            o.cellY = cy - 10;
            o.cellW = 20;
            o.cellH = 20;
            t.push_back(o);
        }
    }
    // The vertical number bar: small numbers cut at 3, 3 (21 x 21), the newest large (its empty place
    // is the shared "EmptyNum.bmp", as are the jackpot boxes, separators, lock overlay and the
    // statistics window's large, hot and cold numbers; the layout's sizes of them are in
    // LayoutFolders.cpp).
    // The balls are the shared rows (BoardOnlyAssets.cpp) at PALVIN's sizes (LayoutFolders.cpp).
    t.push_back(Picture("EmptyNum.png", 36, 36, 0x303030ff, ""));
}

} // namespace assetgen
