// The resource folder of each layout key (see AssetTable.h).
#include "AssetTable.h"

#include "app/FlavourTable.h"
#include "layouts/common/LayoutBoard.h"

#include <cstdint>
#include <set>

namespace assetgen {

namespace {

const char* const kLayoutsFolder = "layouts";
// A clear ground (alpha 0 is no fill): a SizedFile's colour of 0 keeps the shared row's, so clear
// is told by a clear black with the lowest bit of alpha set.
constexpr uint32_t kClear = 0x00000001u;

// A folder name of a flavour row ("/OEM_SKIN2/" -> "OEM_SKIN2").
std::string FolderName(const char* text)
{
    std::string name = text;
    while (!name.empty() && name.front() == '/')
        name.erase(name.begin());
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    return name;
}

// The board's chip strips (placed and winning chip, the stake ring), cut by the board in frames
// of the layout's chip size.
bool IsChipStrip(const Output& row)
{
    return row.kind == Kind::Strip && row.path.rfind("chips", 0) == 0 && row.path.find('/') == std::string::npos;
}

// Files a layout has at a size of its own instead of the shared one: frame size of the strip; for
// a picture with a cell, only that part of it drawn (the rest clear).
struct SizedFile {
    int variant;
    const char* path;
    int w, h;
    int cellX = 0, cellY = 0, cellW = 0, cellH = 0;
    uint32_t colour = 0;   // a colour of its own (0: the shared row's)
    bool disc = false;     // a disc in the cell (a chip), the rest clear
    const char* text = nullptr;                 // a text of its own, in the text area when it has one
    int textX = 0, textY = 0, textW = 0, textH = 0;
    int textSize = 0;                           // the text's size of its own (see Output::textSize)
    int bandH = 0;                              // a strip across its top (see Output::bandH)
    uint32_t bandColour = 0;
};
const SizedFile kSizedFiles[] = {
    // TREVIX (1280 x 1024): the statistics window's backgrounds at its screen size; the chip
    // buttons' glow over a 132 x 132 place.
    {1, "StatisticsWindow.png", 1280, 1024},    {1, "00_StatisticsWindow.png", 1280, 1024},
    {1, "glow.png", 132, 132},        {1, "JackpotHistory.png", 1280, 1024}, {3, "JackpotHistory.png", 1280, 1024},
    // TREVIX's jackpot box (350 x 120) and its number bar's balls (41 x 50). The idle box (while no
    // lucky number is announced, bets open among it) in the box's own hue, darker, named where the
    // lucky number stands in the lit box: a grey box with the two pots alone read as empty.
    {1, "JackpotBack.png", 350, 120},
    {1, "JackpotBackDisabled.png", 350, 120, 0, 0, 0, 0, 0x3a2810ffu, false, "JACKPOT", 240, 24, 106, 72},
    // TREVIX's pot displays (210 x 40 each, 37 apart) draw a separator's lower third below the
    // digits: short separators, a light mark on a clear ground, keep the digits large and the upper
    // pot's comma off the lower pot.
    {1, "JackpotCypherDot.gif", 20, 20, 0, 0, 0, 0, kClear},
    {1, "JackpotCypherComma.gif", 20, 20, 0, 0, 0, 0, kClear},
    {1, "BlkNum_full.png", 41, 50},     {1, "RedNum_full.png", 41, 50},     {1, "GrnNum_full.png", 41, 50},
    {1, "BlkNumL_full.png", 41, 50},    {1, "RedNumL_full.png", 41, 50},    {1, "GrnNumL_full.png", 41, 50},
    {1, "BlkNum_empty.png", 41, 50},    {1, "RedNum_empty.png", 41, 50},    {1, "GrnNum_empty.png", 41, 50},
    {1, "BlkNum_down.png", 41, 50},     {1, "RedNum_down.png", 41, 50},     {1, "GrnNum_down.png", 41, 50},
    {1, "BlkNumL_down.png", 41, 50},    {1, "RedNumL_down.png", 41, 50},    {1, "GrnNumL_down.png", 41, 50},
    // PALVIN2 (1280 x 1024): the chip buttons' glow over a 132 x 132 place (every layout has the help
    // pictures and the screen saver's pages at its own screen size, below).
    {3, "glow.png", 132, 132},
    // PALVIN2's chip buttons (96 x 99, 65 apart): the dimmed look and the lit one (the eraser's lit
    // look is the board's shared eraser cursor strip), each a disc of 62 in the middle, so that the
    // chips stand side by side instead of each square covering a third of the one before.
    {3, "chipX_D.png", 96, 99, 17, 18, 62, 62, 0, true}, {3, "chip1_D.png", 96, 99, 17, 18, 62, 62, 0, true},
    {3, "chip2_D.png", 96, 99, 17, 18, 62, 62, 0, true}, {3, "chip3_D.png", 96, 99, 17, 18, 62, 62, 0, true},
    {3, "chip4_D.png", 96, 99, 17, 18, 62, 62, 0, true}, {3, "chip5_D.png", 96, 99, 17, 18, 62, 62, 0, true},
    {3, "chip1_N.png", 96, 99, 17, 18, 62, 62, 0, true}, {3, "chip2_N.png", 96, 99, 17, 18, 62, 62, 0, true},
    {3, "chip3_N.png", 96, 99, 17, 18, 62, 62, 0, true}, {3, "chip4_N.png", 96, 99, 17, 18, 62, 62, 0, true},
    {3, "chip5_N.png", 96, 99, 17, 18, 62, 62, 0, true},
    // PALVIN2's presets pop-up (0, 431 over the screen) and its three looks.
    {3, "PresetsPanelN.png", 1280, 592}, {3, "PresetsPanelH.png", 1280, 592}, {3, "PresetsPanelD.png", 1280, 592},
    {3, "SemiTransBackground.png", 1280, 1024},
    // PALVIN2's jackpot area (414 x 97): the pots stand right of x 143, the area's name left of them.
    // Along its top (20 rows, above the jackpot history's touch area) a dark strip: the station
    // writes the jackpot's minimum bet there in white (on the light face it read at a contrast of
    // 1.8).
    {3, "JackpotBack.png", 414, 97, 0, 0, 0, 0, 0xd8c070ffu, false, "JACKPOT", 8, 20, 128, 57, 0, 20, 0x4a3a14ffu},
    {3, "JackpotBackDisabled.png", 414, 97, 0, 0, 0, 0, 0xa8a090ffu, false, "JACKPOT", 8, 20, 128, 57, 0, 20,
     0x48443cffu},
    // PALVIN (1024 x 768): the statistics window over 1019 x 572 with its history numbers in five
    // columns of 181 pixels.
    {2, "StatisticsWindow.png", 1019, 572}, {2, "00_StatisticsWindow.png", 1019, 572},
    {2, "BlkNum.png", 34, 34},         {2, "RedNum.png", 34, 34},          {2, "GrnNum.png", 34, 34},
    {2, "HotNum.png", 36, 36},         {2, "ColdNum.png", 36, 36},         {2, "EmptyNum.bmp", 27, 27},
    {2, "BlkNumL.png", 40, 40},        {2, "RedNumL.png", 40, 40},         {2, "GrnNumL.png", 40, 40},
    // OSKEL's statistics window is PALVIN's: its history's five columns of 36 pixels hold tiles of 34.
    {5, "BlkNum.png", 34, 34},         {5, "RedNum.png", 34, 34},          {5, "GrnNum.png", 34, 34},
    {5, "BlkNumL.png", 40, 40},        {5, "RedNumL.png", 40, 40},         {5, "GrnNumL.png", 40, 40},
    {5, "HotNum.png", 36, 36},         {5, "ColdNum.png", 36, 36},
    // PALVIN's number bar balls: small 27 x 27, the newest large 36 x 36.
    {2, "BlkNum.bmp", 27, 27},  {2, "RedNum.bmp", 27, 27},  {2, "GrnNum.bmp", 27, 27},
    {2, "BlkNumL.bmp", 36, 36}, {2, "RedNumL.bmp", 36, 36}, {2, "GrnNumL.bmp", 36, 36},
    // PALVIN's jackpot boxes.
    {2, "JackpotBack.png", 271, 60},   {2, "JackpotBackDisabled.png", 271, 60},
    // SIVRO (1280 x 1024): the statistics window's backgrounds at the window's size, the lock
    // overlay at its place's size.
    {4, "StatisticsWindow.png", 1185, 662},   {4, "00_StatisticsWindow.png", 1185, 662},
    {4, "ClientLock.png", 722, 665},
    // SIVRO's jackpot area between the board and the chips.
    {4, "JackpotBack.png", 254, 66}, {4, "JackpotBackDisabled.png", 254, 66},
    // SIVRO's pot displays: nine digits in 165 x 35 (a number with a decimal separator is a third of
    // the separator's height taller than its digits); its number bar's older numbers, seventeen in
    // the 665 pixels of the bar.
    {4, "JackpotCypherNumbers.png", 17, 26}, {4, "JackpotCypherDot.gif", 8, 26, 0, 0, 0, 0, kClear},
    {4, "JackpotCypherComma.gif", 8, 26, 0, 0, 0, 0, kClear},
    {4, "BlkNum.png", 42, 42}, {4, "RedNum.png", 42, 42}, {4, "GrnNum.png", 42, 42},
    // OSKEL (1024 x 768): the jackpot boxes and the lock overlay at their places' sizes; MARLET's
    // lock overlay.
    {5, "JackpotBack.png", 271, 60}, {5, "JackpotBackDisabled.png", 271, 60}, {5, "ClientLock.png", 600, 153},
    {6, "ClientLock.png", 228, 191},
    // QUENDO's lock overlay covers the whole screen: its badge over the middle of the board, the rest
    // clear (at the top left it lay over the jackpot's amounts).
    {8, "ClientLock.png", 1920, 1080, 760, 330, 400, 300},
    // The denomination chooser's background covers the chooser, which is as large as the screen in
    // the layouts that place its buttons on the screen (the box the buttons stand in drawn behind
    // their row, the rest clear), and its own box in the others.
    {7, "PlayerSelectPanel.png", 1920, 1080, 560, 446, 801, 240},
    {8, "PlayerSelectPanel.png", 1920, 1080, 560, 446, 801, 240},
    {9, "PlayerSelectPanel.png", 1920, 1080, 560, 446, 801, 240},
    {1, "PlayerSelectPanel.png", 1280, 1024, 242, 419, 793, 240},
    {3, "PlayerSelectPanel.png", 1280, 1024, 242, 419, 793, 240},
    {4, "PlayerSelectPanel.png", 858, 189},
    {2, "PlayerSelectPanel.png", 600, 100},
    // The message box's picture at the size of the layout's message box (TREVIX and PALVIN2 724 x 98,
    // PALVIN 499 x 100, SIVRO 858 x 189, KORVA, QUENDO and TOLVANE 1021 x 112): the shared one, 640
    // wide, left the right third of a long message on no ground. SIVRO's denomination chooser shows
    // it too, at the message box's size; MARLET's and OSKEL's choosers (600 x 100) show it over
    // their message boxes' 499 x 100, so theirs is the chooser's size.
    {1, "MsgPanel.png", 724, 98},   {3, "MsgPanel.png", 724, 98},   {2, "MsgPanel.png", 499, 100},
    {4, "MsgPanel.png", 858, 189},  {5, "MsgPanel.png", 600, 100},  {6, "MsgPanel.png", 600, 100},
    {7, "MsgPanel.png", 1021, 112}, {8, "MsgPanel.png", 1021, 112}, {9, "MsgPanel.png", 1021, 112},
    // PALVIN's pot displays: nine digits and two separators in 166 x 34 (a number with a decimal
    // separator is a third of the separator's height taller than its digits); the separators a
    // light mark on a clear ground (a filled separator hung below the digits).
    {2, "JackpotCypherNumbers.png", 16, 25}, {2, "JackpotCypherDot.gif", 7, 25, 0, 0, 0, 0, kClear},
    {2, "JackpotCypherComma.gif", 7, 25, 0, 0, 0, 0, kClear},
    // PALVIN2's pot displays (245 x 24 or 28) tint their digits (black, red while a level is won):
    // white figures on a clear ground, over a light jackpot box. Digits as high as a two-level row
    // allows (the separators' lower third hangs below them; the display shrinks to a three-level
    // row), each figure filling its cell, nine of them and two separators within the row's width;
    // short separators at the digits' foot.
    {3, "JackpotCypherNumbers.png", 20, 26, 0, 0, 0, 0, kClear, false, nullptr, 0, 0, 0, 0, 100},
    {3, "JackpotCypherDot.png", 10, 14, 0, 0, 0, 0, kClear},
    {3, "JackpotCypherComma.png", 10, 14, 0, 0, 0, 0, kClear},
};

} // namespace

void AddLayoutFolders(std::vector<Output>& table)
{
    // What the rows so far share: their top-level files and folders, the skins left out.
    std::set<std::string> shared;
    std::vector<Output> chipStrips;
    for (const Output& row : table) {
        if (row.kind == Kind::Skin)
            continue;
        if (IsChipStrip(row))
            chipStrips.push_back(row);
        for (const std::string& file : row.Files())
            shared.insert(file.substr(0, file.find('/')));
    }
    std::string keys;
    static const char* const kEndings[] = {"_normal.png", "_hover.png", "_disable_win.png"};
    for (const station::FlavourDefaults& flavour : station::FlavourTable()) {
        const std::string folder = std::string(kLayoutsFolder) + "/" + flavour.key + "/";
        // A layout with its own board has chips of its own size.
        layouts::LayoutBoard own;
        const bool ownBoard = layouts::MakeLayoutBoard(flavour.variant, false, own);
        std::set<std::string> linked = shared;
        if (ownBoard) {
            for (Output strip : chipStrips) {
                linked.erase(strip.path);
                strip.path = folder + strip.path;
                strip.w = own.chipW;
                strip.h = own.chipH;
                table.push_back(strip);
            }
        }
        std::vector<Output> sized;
        for (const SizedFile& file : kSizedFiles) {
            if (file.variant != flavour.variant)
                continue;
            for (const Output& row : table) {
                if (row.kind == Kind::Skin || row.path != file.path)
                    continue;
                Output own = row;
                own.path = folder + row.path;
                own.w = file.w;
                own.h = file.h;
                if (file.colour != 0)
                    own.colour = file.colour == kClear ? 0x00000000u : file.colour;
                if (file.cellW > 0) {
                    own.cellX = file.cellX;
                    own.cellY = file.cellY;
                    own.cellW = file.cellW;
                    own.cellH = file.cellH;
                }
                if (file.disc)
                    own.disc = true;
                if (file.textSize > 0)
                    own.textSize = file.textSize;
                if (file.bandH > 0) {
                    own.bandH = file.bandH;
                    own.bandColour = file.bandColour;
                }
                if (file.text != nullptr) {
                    own.text = {file.text};
                    own.textX = file.textX;
                    own.textY = file.textY;
                    own.textW = file.textW;
                    own.textH = file.textH;
                }
                linked.erase(row.path);
                sized.push_back(own);
            }
        }
        // The help pictures at the layout's screen size, their buttons where its help takes them, and
        // the screen saver's pages at that size (a page of another size showed nothing).
        for (const Output& row : table) {
            const bool saver = row.kind == Kind::Strip && (row.path == "ScreenSaver.png" || row.path == "ScreenSaver.jpg");
            if ((row.kind != Kind::Help && !saver) || row.path.find('/') != std::string::npos)
                continue;
            Output pages = row;
            pages.path = folder + row.path;
            pages.w = flavour.width;
            pages.h = flavour.height;
            pages.layoutVariant = flavour.variant;
            linked.erase(row.path);
            sized.push_back(pages);
        }
        table.insert(table.end(), sized.begin(), sized.end());
        for (const std::string& entry : linked) {
            Output link;
            link.kind = Kind::Link;
            link.path = folder + entry;
            link.source = "../../" + entry;
            table.push_back(link);
        }
        for (bool doubleZero : {false, true}) {
            for (bool track : {false, true}) {
                for (int state = 0; state < 3; ++state) {
                    Output o;
                    o.kind = Kind::Skin;
                    o.path = folder + (doubleZero ? "00_" : "") + (track ? "Track" : "Screen") +
                             std::to_string(flavour.width) + kEndings[state];
                    o.w = flavour.width;
                    o.h = flavour.height;
                    o.state = state;
                    o.doubleZero = doubleZero;
                    o.track = track;
                    o.layoutVariant = flavour.variant;
                    table.push_back(o);
                }
            }
        }
        keys += std::string(flavour.key) + " " + FolderName(flavour.directory) + " " +
                FolderName(flavour.imageSuffix != nullptr ? flavour.imageSuffix : station::kDefaultImageSuffix) + " " +
                std::to_string(flavour.width) + "x" + std::to_string(flavour.height) + "\n";
    }
    Output index;
    index.kind = Kind::Text;
    index.path = std::string(kLayoutsFolder) + "/keys.txt";
    index.text = {keys};
    table.push_back(index);
}

} // namespace assetgen
