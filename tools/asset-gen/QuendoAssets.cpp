// The QUENDO player screen's own files: the table and bet buttons' caption images (English), the
// limit and denomination fonts, the camera frame, the mini racetrack of both wheels, the jackpot
// display's backgrounds, atlases (a few frames each), digit strips, separators and fonts, and the
// lucky number's three pictures; the board's win sprites of both views and wheels and the even and
// odd fields' own pictures; the extended statistics window's full-screen animation.
#include "AssetTable.h"
#include "layouts/quendo/QuendoBoardTables.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>

namespace assetgen {

namespace {

Output QStrip(const std::string& path, int frameW, int frameH, std::vector<std::string> labels, uint32_t colour)
{
    Output o;
    o.kind = Kind::Strip;
    o.path = path;
    o.w = frameW;
    o.h = frameH;
    o.frames = static_cast<int>(labels.size());
    o.vertical = true;
    o.colour = colour;
    o.text = std::move(labels);
    return o;
}

Output QAtlas(const std::string& path, int frameW, int frameH, int frames, uint32_t colour)
{
    Output o;
    o.kind = Kind::Atlas;
    o.path = path;
    o.w = frameW;
    o.h = frameH;
    o.frames = frames;
    o.colour = colour;
    return o;
}

Output QFont(const std::string& path, int pointSize, uint32_t colour)
{
    Output o;
    o.kind = Kind::BitmapFont;
    o.path = path;
    o.h = pointSize;
    o.colour = colour;
    return o;
}

// A digit strip: 0 to 9 and a second 0, top to bottom.
std::vector<std::string> StripDigits() { return {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}; }

} // namespace

void AddQuendoAssets(std::vector<Output>& t)
{
    // Caption images of English: a button's normal (N), pressed (C) and disabled (D) faces.
    struct CaptionRow {
        const char* id;
        int w, h;
        const char* text;
    };
    static const CaptionRow kCaptions[] = {
        {"676", 111, 42, "lock"},          {"797", 222, 42, "denomination"}, {"717", 111, 42, "CASH OUT"},
        {"696", 111, 111, "repeat"},       {"695", 111, 111, "delete"},      {"1717", 111, 111, "DOUBLE"},
        {"697", 111, 111, "track"},        {"698", 111, 111, "table"},       {"694", 111, 50, "neighbours"},
        {"693", 111, 50, "crown"},         {"1726", 111, 50, "FINALI"},      {"1747", 111, 50, "snake"},
        {"1716", 111, 50, "00 game"},      {"1715", 111, 50, "zero game"},   {"1745", 111, 50, "orphans pl."},
        {"1746", 111, 50, "orphans ch."},  {"692", 111, 50, "serie 5/8"},    {"689", 111, 50, "big series"},
        {"688", 111, 50, "zero game"},     {"691", 111, 50, "orphans"},       {"628", 115, 34, "START"},
        {"677", 111, 42, "help"},          {"1741", 111, 42, "LAST GAME"},   {"1742", 111, 42, "credits"},
        {"699", 111, 42, "SHOW WINS"},     {"1729", 134, 102, "HOT"},       {"1730", 134, 102, "COLD"},
    };
    for (const CaptionRow& c : kCaptions) {
        const std::string base = std::string("TextImages/11/") + c.id;
        // The denomination button's face leaves its lower half to the value of a credit, which the
        // panel writes there: the word in the upper half.
        const bool denomination = std::string(c.id) == "797";
        auto face = [&](const std::string& path, uint32_t colour) {
            Output o = Picture(path, c.w, c.h, colour, c.text);
            if (denomination) {
                o.textW = c.w;
                o.textH = c.h / 2;
            }
            return o;
        };
        t.push_back(face(base + "N.png", kNormal));
        t.push_back(face(base + "C.png", kPressed));
        t.push_back(face(base + "D.png", kDisabled));
    }

    // The volume button's states: sound on (1) and muted (2).
    t.push_back(Picture("TextImages/11/1743_1.png", 111, 42, kNormal, "volume"));
    t.push_back(Picture("TextImages/11/1743_2.png", 111, 42, kDisabled, "muted"));

    // The limits and the status texts; the lucky number's and the jackpot heading's fonts.
    t.push_back(QFont("Fonts/HelveticaBold15px_Malfunction", 15, 0xffffffff));
    // The numbers' font at the size the history bar's places (46 wide) take two figures in.
    t.push_back(QFont("Fonts/HelveticaMedBd32px_HistoryNumbers", 27, 0xffffffff));
    t.push_back(QFont("Fonts/HelveticaBlack34px_JackpotGoldNapis", 34, 0xffd040ff));

    // The camera's frame: a border with an open middle, where the video shows.
    t.push_back(Picture("CameraFrame.png", 520, 191, 0x00000000, ""));

    // The mini racetrack: a background per wheel; each number's lit look (a faint veil) and its
    // win look (the number on its colour) drawn only at the number's pocket on a ring in the wheel's
    // order, the rest of the 187 x 187 picture clear, as the lights lie over each other.
    static const int kSingle[] = {0,  32, 15, 19, 4,  21, 2,  25, 17, 34, 6,  27, 13, 36, 11, 30, 8,  23, 10,
                                  5,  24, 16, 33, 1,  20, 14, 31, 9,  22, 18, 29, 7,  28, 12, 35, 3,  26};
    static const int kDouble[] = {0,  28, 9,  26, 30, 11, 7,  20, 32, 17, 5,  22, 34, 15, 3,  24, 36, 13, 1,
                                  37, 27, 10, 25, 29, 12, 8,  19, 31, 18, 6,  21, 33, 16, 4,  23, 35, 14, 2};
    for (bool doubleZero : {false, true}) {
        const std::string dir = doubleZero ? "MiniTrack/00/" : "MiniTrack/0/";
        t.push_back(Picture(dir + "Background.png", 187, 187, 0x103020ff, doubleZero ? "TRACK 00" : "TRACK"));
        const int pockets = doubleZero ? 38 : 37;
        for (int at = 0; at < pockets; ++at) {
            const int n = doubleZero ? kDouble[at] : kSingle[at];
            const std::string name = (n <= 9 ? "0" : "") + std::to_string(n);
            const bool green = n == 0 || n == 37;
            const bool lowHalf = (n >= 1 && n <= 10) || (n >= 19 && n <= 28);
            const bool red = !green && (lowHalf ? n % 2 == 1 : n % 2 == 0);
            // Clockwise from the top, on a ring of radius 78 around the picture's centre.
            const double angle = 6.283185307179586 * at / pockets - 1.5707963267948966;
            const int cx = 93 + static_cast<int>(std::lround(78.0 * std::cos(angle)));
            const int cy = 93 + static_cast<int>(std::lround(78.0 * std::sin(angle)));
            auto atPocket = [&](Output o) {
                o.cellX = cx - 11;
                o.cellY = cy - 11;
                o.cellW = 22;
                o.cellH = 22;
                return o;
            };
            t.push_back(atPocket(Picture(dir + "Normal/" + name + ".png", 187, 187, 0xffffff60, "")));
            t.push_back(atPocket(Picture(dir + "Win/" + name + ".png", 187, 187,
                                         green ? 0x208040ff : red ? 0xb02020ff : 0x202020ff, n == 37 ? "00" : std::to_string(n))));
        }
    }

    // The jackpot display: its two backgrounds, the game and bet animations, the lucky number.
    // The panel stands at x 31, 700 wide; its box ends where the mini racetrack begins (x 699), the
    // rest of the picture clear so the racetrack's left numbers show.
    const std::pair<const char*, uint32_t> kJackpotBacks[] = {{"Jackpot/Background.png", 0x402808e0},
                                                              {"Jackpot/Background2.png", 0x302830e0}};
    for (const auto& [back, colour] : kJackpotBacks) {
        Output o = Picture(back, 700, 200, colour, "");
        o.cellW = 668;
        o.cellH = 200;
        t.push_back(o);
    }
    // The game and bet animations play over the whole panel (31, -22, 700 x 200): a pulsing frame
    // round the pots and the lucky number, below the minimum-bet line at the screen's top edge and
    // above the buttons under the box, clear inside (a labelled tile at the panel's corner stood
    // half above the screen's top edge).
    auto glow = [](const std::string& path, uint32_t colour) {
        return Highlight(QAtlas(path, 700, 200, 3, colour), 636, 136, 5, false, 32, 40);
    };
    t.push_back(glow("Jackpot/Bet/Bet", 0xf0b040d0));
    t.push_back(glow("Jackpot/JackpotGame/JackpotGameGold", 0xffd040d0));
    t.push_back(glow("Jackpot/Bet/BetGold", 0xf0b040d0));
    t.push_back(glow("Jackpot/JackpotGame/JackpotGameSilver", 0xd0d8e0d0));
    t.push_back(glow("Jackpot/Bet/BetSilver", 0xb0b8c8d0));
    t.push_back(Picture("Jackpot/GreenBig.png", 59, 59, 0x208030ff, ""));
    t.push_back(Picture("Jackpot/RedBig.png", 59, 59, 0xb02020ff, ""));
    t.push_back(Picture("Jackpot/BlackBig.png", 59, 59, 0x101010ff, ""));

    // The chips: the eraser and five value chips, unselected (_D) and selected (_N), and the value
    // chips' glow; their captions' font.
    // The value chips' places (145 wide) lie 110 apart, so each chip is a disc of 108 in the middle
    // of its place (the rest clear): neighbours do not cover one another. Light colours: the
    // station writes the values in black.
    auto chipDisc = [](const std::string& path, int size, int diameter, uint32_t colour) {
        Output o = Picture(path, size, size, colour, "");
        o.disc = true;
        o.cellX = o.cellY = (size - diameter) / 2;
        o.cellW = o.cellH = diameter;
        return o;
    };
    t.push_back(chipDisc("Chips/chipX_D.png", 90, 86, 0x9a9a9aff));
    const uint32_t chipColours[] = {0x6c9ce0ff, 0x70c080ff, 0xe0b060ff, 0xe07a7aff, 0xb88ae0ff};
    for (int n = 1; n <= 5; ++n) {
        const std::string chip = "Chips/chip" + std::to_string(n);
        t.push_back(chipDisc(chip + "_D.png", 145, 108, chipColours[n - 1] & 0xffffffb0u));
        t.push_back(chipDisc(chip + "_N.png", 145, 108, chipColours[n - 1]));
        if (n >= 2)
            t.push_back(Highlight(QAtlas("Chips/Animation/Chip0" + std::to_string(n), 145, 145, 3, 0xfff0a0c0), 124,
                                  124, 5, true));
    }
    t.push_back(QFont("Fonts/Swiss45px_ChipsBig", 45, 0x000000ff));
    t.push_back(QFont("Fonts/HelveticaBold40px_InfoText", 40, 0xffffffff));
    t.push_back(QFont("Fonts/HelveticaBold20px_CreditsText", 20, 0xd6c292ff));

    // The meter block's pictures (one block, or left and right with the jackpot display off), the
    // station number's badge and the statistics button.
    t.push_back(Picture("CounterNormal.png", 629, 128, 0x182028e0, ""));
    t.push_back(Picture("CounterRight.png", 629, 128, 0x182028e0, ""));
    t.push_back(Picture("CounterLeft.png", 616, 128, 0x182028e0, ""));
    t.push_back(Picture("Player.png", 88, 88, 0x303848ff, ""));
    t.push_back(Picture("ExtendedStatistic/Dot_normal.png", 85, 80, kNormal, "STATS"));
    t.push_back(Picture("ExtendedStatistic/Dot_click.png", 85, 80, kPressed, "STATS"));
    t.push_back(Picture("ExtendedStatistic/Dot_disable.png", 85, 80, kDisabled, "STATS"));

    // The last numbers' bar: the newest large (59), the others small (46); played ("_click") and
    // not played looks.
    const std::pair<const char*, uint32_t> colours[] = {{"Black", kBlackNumber}, {"Red", 0xb02020ff}, {"Green", 0x208030ff}};
    for (const auto& [name, colour] : colours) {
        const std::string base = std::string("LastNumbers/LastNumber") + name;
        t.push_back(colour == kBlackNumber ? BlackNumber(base + "Big.png", 59, 59)
                                           : Picture(base + "Big.png", 59, 59, colour, ""));
        t.push_back(Picture(base + "Big_click.png", 59, 59, colour | 0x30303000u, ""));
        t.push_back(Picture(base + "Small_click.png", 46, 46, colour | 0x30303000u, ""));
    }

    // The pots' digit strips, separators and currency fonts (one gold pot large, or gold and
    // silver small).
    t.push_back(QStrip("Cyphers/66px_JackpotGoldNumberBIG.png", 44, 66, StripDigits(), 0x6a5010ff));
    t.push_back(Picture("Cyphers/DotGoldBIG.png", 12, 66, 0x6a5010ff, "."));
    t.push_back(Picture("Cyphers/CommaGoldBIG.png", 12, 66, 0x6a5010ff, ","));
    t.push_back(QStrip("Cyphers/58px_JackpotGoldSMALL.png", 40, 58, StripDigits(), 0x6a5010ff));
    t.push_back(Picture("Cyphers/DotGoldSMALL.png", 10, 58, 0x6a5010ff, "."));
    t.push_back(Picture("Cyphers/CommaGoldSMALL.png", 10, 58, 0x6a5010ff, ","));
    t.push_back(QStrip("Cyphers/42px_JackpotSilverSMALL.png", 30, 42, StripDigits(), 0x5a6470ff));
    t.push_back(Picture("Cyphers/DotSilverSMALL.png", 8, 42, 0x5a6470ff, "."));
    t.push_back(Picture("Cyphers/CommaSilverSMALL.png", 8, 42, 0x5a6470ff, ","));
    t.push_back(QFont("Fonts/HelveticaBlack70px_JackpotGoldNumberBIG", 70, 0xffd040ff));
    t.push_back(QFont("Fonts/HelveticaBlack60px_JackpotGoldNumberSMALL", 60, 0xffd040ff));
    t.push_back(QFont("Fonts/HelveticaBlack42px_JackpotSilverNumberSMALL", 42, 0xd0d8e0ff));

    // The board's win sprites: two small frames each at the sprite's size, for the table view and
    // the racetrack of both wheels (the numbers' table sprites serve both wheels). The table's
    // double zero is the shared row of the same name.
    std::set<std::string> atlases = {"NumbersWin/00/37"};
    for (bool doubleZero : {false, true}) {
        for (bool track : {false, true}) {
            const auto sprites =
                track ? layouts::QuendoTrackWinSprites(doubleZero) : layouts::QuendoBoardWinSprites(doubleZero);
            for (const layouts::QuendoWinSprite& s : sprites)
                if (atlases.insert(s.atlas).second) {
                    // Both frames carry the number itself, so the winning field keeps reading as
                    // its number while it loops.
                    Output atlas = QAtlas(s.atlas, s.w, s.h, 2, 0xfff8e0c0);
                    const std::string number = s.index == 37 ? "00" : std::to_string(s.index);
                    atlas.text = {number, number};
                    t.push_back(atlas);
                }
        }
    }
    // The even and odd fields' own pictures (the languages 22 and 23), at their fields' sizes.
    const uint32_t looks[4] = {kNormal, kHighlight, 0xf0c020ff, kDisabled};
    for (bool track : {false, true}) {
        for (bool even : {true, false}) {
            const auto files = layouts::QuendoParityImages(track, even);
            for (int state = 0; state < 4; ++state)
                t.push_back(Picture(files[static_cast<size_t>(state)], track ? 111 : 223, track ? 111 : 110,
                                    looks[state], even ? "PAR" : "IMPAR"));
        }
    }

    // The extended statistics window's animation: a few full-screen frames, plain (the last one stays
    // behind the window's numbers, so it carries no frame number), nearly opaque over the game.
    Output background = QAtlas("ExtendedStatistic/BG", 1920, 1080, 3, 0x102030f4);
    background.text = {"", "", ""};
    t.push_back(background);
}

} // namespace assetgen
