// The PALVIN player screen's own pictures (see AssetTable.h): its win numbers, number lights and
// number bar; the statistics window's "EmptyNum.png". The number pictures that the player
// screen reads as bitmaps (".bmp", ".gif") are written as PNG under those names: the picture loader
// reads a file by its content.
#include "AssetTable.h"

#include <cmath>
#include <cstdio>

namespace assetgen {

namespace {

uint32_t PalvinNumberColour(int n)
{
    if (n == 0 || n == 37)
        return 0x208040ff;
    const bool lowHalf = (n >= 1 && n <= 10) || (n >= 19 && n <= 28);
    const bool red = lowHalf ? n % 2 == 1 : n % 2 == 0;
    return red ? 0xb02020ff : 0x202020ff;
}

} // namespace

void AddPalvinAssets(std::vector<Output>& t)
{
    // The last win number's picture (283 x 133), both wheels.
    for (bool doubleZero : {false, true}) {
        const std::string dir = doubleZero ? "00_WinNumbers/LastWin" : "WinNumbers/LastWin";
        for (int n = 0; n <= (doubleZero ? 37 : 36); ++n) {
            const std::string label = n == 37 ? "00" : std::to_string(n);
            t.push_back(Picture(dir + (n == 37 ? "00" : std::to_string(n)) + ".png", 283, 133, PalvinNumberColour(n),
                                label));
        }
    }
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
    t.push_back(Picture("BlkNum.bmp", 27, 27, 0x101010ff, ""));
    t.push_back(Picture("RedNum.bmp", 27, 27, 0xb02020ff, ""));
    t.push_back(Picture("GrnNum.bmp", 27, 27, 0x208030ff, ""));
    t.push_back(Picture("BlkNumL.bmp", 36, 36, 0x101010ff, ""));
    t.push_back(Picture("RedNumL.bmp", 36, 36, 0xb02020ff, ""));
    t.push_back(Picture("GrnNumL.bmp", 36, 36, 0x208030ff, ""));
    t.push_back(Picture("EmptyNum.png", 36, 36, 0x303030ff, ""));
}

} // namespace assetgen
