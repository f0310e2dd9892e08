// The files of the two board-only layouts of 1024 x 768 screens: OSKEL's last-win pictures (one
// per number, without a wheel type), the number bar's balls and MARLET's number lights.
#include "AssetTable.h"

#include <cmath>

namespace assetgen {

namespace {

uint32_t BallColour(int n)
{
    if (n == 0 || n == 37)
        return 0x208040ff;
    const bool lowHalf = (n >= 1 && n <= 10) || (n >= 19 && n <= 28);
    const bool red = lowHalf ? n % 2 == 1 : n % 2 == 0;
    return red ? 0xb02020ff : 0x202020ff;
}

// The wheel order of the game's board grid (game/bets/BoardGrid.cpp), position 0 first.
const int kSingleZeroWheel[37] = {0,  32, 15, 19, 4,  21, 2,  25, 17, 34, 6,  27, 13, 36, 11, 30, 8,  23, 10,
                                  5,  24, 16, 33, 1,  20, 14, 31, 9,  22, 18, 29, 7,  28, 12, 35, 3,  26};
const int kDoubleZeroWheel[38] = {37, 27, 10, 25, 29, 12, 8,  19, 31, 18, 6,  21, 33, 16, 4,  23, 35, 14, 2,
                                  0,  28, 9,  26, 30, 11, 7,  20, 32, 17, 5,  22, 34, 15, 3,  24, 36, 13, 1};

} // namespace

void AddBoardOnlyLayoutAssets(std::vector<Output>& table)
{
    // OSKEL: the newest number as a large picture, LastWin<n>.png; LastWin00.png on a double-zero
    // wheel.
    for (bool doubleZero : {false, true}) {
        const std::string dir = doubleZero ? "00_WinNumbers/LastWin" : "WinNumbers/LastWin";
        for (int n = 0; n <= (doubleZero ? 37 : 36); ++n) {
            const std::string label = n == 37 ? "00" : std::to_string(n);
            table.push_back(Picture(dir + label + ".png", 96, 96, BallColour(n), label));
        }
    }
    // The number bar's balls (the bar writes the numbers) and its empty place, as bitmaps.
    table.push_back(Picture("BlkNum.bmp", 37, 37, 0x202020ff, ""));
    table.push_back(Picture("RedNum.bmp", 37, 37, 0xb02020ff, ""));
    table.push_back(Picture("GrnNum.bmp", 37, 37, 0x208040ff, ""));
    // The empty place ("EmptyNum.bmp"), the jackpot boxes and the lock overlay are the shared rows,
    // at these layouts' sizes in their folders (LayoutFolders.cpp).
    // MARLET: the newest number's large balls; the number lights, a 329 x 329 picture per light and
    // look (off, covered by a bet, running) with only that light drawn, round the wheel in its order.
    table.push_back(Picture("BlkNumL.bmp", 30, 30, 0x202020ff, ""));
    table.push_back(Picture("RedNumL.bmp", 30, 30, 0xb02020ff, ""));
    table.push_back(Picture("GrnNumL.bmp", 30, 30, 0x208040ff, ""));
    for (bool doubleZero : {false, true}) {
        const int count = doubleZero ? 38 : 37;
        const std::string base = doubleZero ? "00Elipsa/elipsa" : "Elipsa/elipsa";
        for (int i = 0; i < count; ++i) {
            const int number = doubleZero ? kDoubleZeroWheel[i] : kSingleZeroWheel[i];
            const double angle = 2.0 * 3.14159265358979 * i / count - 3.14159265358979 / 2.0;
            const int cx = 164 + static_cast<int>(146.0 * std::cos(angle));
            const int cy = 164 + static_cast<int>(146.0 * std::sin(angle));
            const std::string label = number == 37 ? "00" : std::to_string(number);
            const std::string name = base + (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
            const struct {
                const char* suffix;
                uint32_t colour;
            } looks[] = {{"b.gif", 0x303030ff}, {"r.gif", 0xc0a020ff}, {"w.gif", 0xf0f0f0ff}};
            for (const auto& look : looks) {
                // Written as PNG under the name the station loads: the loader tells by the content.
                Output light = Picture(name + look.suffix, 329, 329, look.colour, label);
                light.cellX = cx - 12;
                light.cellY = cy - 12;
                light.cellW = 24;
                light.cellH = 24;
                table.push_back(light);
            }
        }
    }
}

} // namespace assetgen
