// The files of the two board-only layouts of 1024 x 768 screens: OSKEL's last-win pictures (one
// per number, without a wheel type), the number bar's balls and MARLET's number lights.
#include "AssetTable.h"

#include <cmath>
#include <utility>
#include <vector>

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

// Centres of count places spaced evenly along an ellipse (equal arcs, not equal angles: on a flat
// ellipse equal angles crowd the places at its narrow ends), clockwise from the top.
std::vector<std::pair<int, int>> EllipsePlaces(int count, double cx, double cy, double rx, double ry)
{
    constexpr int kSteps = 3600;
    const double pi = std::acos(-1.0);
    auto point = [&](double angle) { return std::pair{cx + rx * std::cos(angle), cy + ry * std::sin(angle)}; };
    std::vector<double> length(kSteps + 1, 0.0);
    for (int k = 1; k <= kSteps; ++k) {
        const auto [x0, y0] = point(2.0 * pi * (k - 1) / kSteps - pi / 2.0);
        const auto [x1, y1] = point(2.0 * pi * k / kSteps - pi / 2.0);
        length[static_cast<size_t>(k)] = length[static_cast<size_t>(k - 1)] + std::hypot(x1 - x0, y1 - y0);
    }
    std::vector<std::pair<int, int>> places;
    int k = 0;
    for (int i = 0; i < count; ++i) {
        const double wanted = length.back() * i / count;
        while (k < kSteps && length[static_cast<size_t>(k)] < wanted)
            ++k;
        const auto [x, y] = point(2.0 * pi * k / kSteps - pi / 2.0);
        places.emplace_back(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
    return places;
}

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
    // look (off, covered by a bet, running) with only that light drawn, round the wheel in its order
    // on an ellipse flatter than the square: the lights widget (347, 414) reaches down among the chips
    // (505 and 591, 674; 85 x 85), so the lowest lights end above the chips' row (y 260 in the
    // widget) and the start button (470, 535) stays inside the ring.
    table.push_back(Picture("BlkNumL.bmp", 30, 30, 0x202020ff, ""));
    table.push_back(Picture("RedNumL.bmp", 30, 30, 0xb02020ff, ""));
    table.push_back(Picture("GrnNumL.bmp", 30, 30, 0x208040ff, ""));
    for (bool doubleZero : {false, true}) {
        const int count = doubleZero ? 38 : 37;
        const std::string base = doubleZero ? "00Elipsa/elipsa" : "Elipsa/elipsa";
        const std::vector<std::pair<int, int>> places = EllipsePlaces(count, 164.0, 152.0, 152.0, 94.0);
        for (int i = 0; i < count; ++i) {
            const int number = doubleZero ? kDoubleZeroWheel[i] : kSingleZeroWheel[i];
            const auto [cx, cy] = places[static_cast<size_t>(i)];
            const std::string label = number == 37 ? "00" : std::to_string(number);
            const std::string name = base + (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
            const struct {
                const char* suffix;
                uint32_t colour;
            } looks[] = {{"b.gif", 0x303030ff}, {"r.gif", 0xc0a020ff}, {"w.gif", 0xf0f0f0ff}};
            for (const auto& look : looks) {
                // Written as PNG under the name the station loads: the loader tells by the content.
                Output light = Picture(name + look.suffix, 329, 329, look.colour, label);
                light.cellX = cx - 10;
                light.cellY = cy - 10;
                light.cellW = 20;
                light.cellH = 20;
                light.disc = true;   // round lights: on the ring's slopes neighbours' corners would meet
                table.push_back(light);
            }
        }
    }
}

} // namespace assetgen
