// The files of the two board-only layouts of 1024 x 768 screens: OSKEL's last-win pictures (one
// per number, without a wheel type), the number bar's balls, the jackpot box backgrounds and the
// lock overlay.
#include "AssetTable.h"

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
    table.push_back(Picture("EmptyNum.bmp", 37, 37, 0x303030ff, ""));
    // The jackpot box and its disabled look (the panel writes the lucky number, pot and bet).
    table.push_back(Backdrop("JackpotBack.png", 271, 60, 0x604010ff));
    table.push_back(Backdrop("JackpotBackDisabled.png", 271, 60, 0x404040ff));
    // The lock overlay.
    table.push_back(Picture("ClientLock.png", 600, 153, 0x802020e0, "PLAYBOARD LOCKED"));
}

} // namespace assetgen
