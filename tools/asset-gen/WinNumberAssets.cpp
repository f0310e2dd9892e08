// The winning-number pictures the bottom panels load for each wheel TYPE, the jackpot win sound and
// the spoken winning numbers of English. The demo's wheels are of TYPE "WHEEL" (what an installation's
// wheels are; the master simulator's own default is "RNG", which the tests' wheels use).
#include "AssetTable.h"

namespace assetgen {

namespace {

uint32_t NumberColour(int n)
{
    if (n == 0 || n == 37)
        return 0x208040ff;
    const bool lowHalf = (n >= 1 && n <= 10) || (n >= 19 && n <= 28);
    const bool red = lowHalf ? n % 2 == 1 : n % 2 == 0;
    return red ? 0xb02020ff : 0x202020ff;
}

Output NumberPicture(const std::string& path, int w, int h, int n, const std::string& text)
{
    return Picture(path, w, h, n < 0 ? 0x303030ff : NumberColour(n), text);
}

} // namespace

void AddWinNumberAssets(std::vector<Output>& table, const std::vector<std::string>& wheelTypes)
{
    auto label = [](int n) { return n == 37 ? std::string("00") : std::to_string(n); };
    for (const std::string& wheelType : wheelTypes) {
        // KORVA and TOLVANE: WinNumber/<type>/<n>.png, 37 for 00, at the size of the last number's
        // and the lucky number's places (96 x 95).
        for (int n = 0; n <= 37; ++n)
            table.push_back(NumberPicture("WinNumber/" + wheelType + "/" + std::to_string(n) + ".png", 96, 95, n, label(n)));
        // The other layouts: LastWin<n>.png, LastWin00.png on a double-zero wheel, LastWinNone.png; a
        // size that leaves room below it for PALVIN2's last-win line.
        for (bool doubleZero : {false, true}) {
            const std::string dir = std::string(doubleZero ? "00_WinNumbers/" : "WinNumbers/") + wheelType + "/LastWin";
            for (int n = 0; n <= (doubleZero ? 37 : 36); ++n)
                table.push_back(NumberPicture(dir + (n == 37 ? "00" : std::to_string(n)) + ".png", 100, 100, n, label(n)));
            table.push_back(NumberPicture(dir + "None.png", 100, 100, -1, "-"));
        }
    }
    table.push_back(Sound("jackpot_win.wav", 988, 600));
    // Spoken numbers: a short tone per number rising with it; 00 in the language's own folder.
    for (int n = 0; n <= 36; ++n)
        table.push_back(Sound("win_numbers/ENG" + std::to_string(n) + ".wav", 300 + 20 * n, 120));
    table.push_back(Sound("win_numbers/ENG/00.wav", 1060, 120));
}

} // namespace assetgen
