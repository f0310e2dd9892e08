// The rows of the demo artwork. One row per file (or per atlas, bitmap font or sound); the makers
// below fill the fields a kind uses. Sizes are those the screens and widgets draw them at.
#include "AssetTable.h"

namespace assetgen {

Output Picture(const std::string& path, int w, int h, uint32_t colour, const std::string& text)
{
    Output o;
    o.kind = Kind::Picture;
    o.path = path;
    o.w = w;
    o.h = h;
    o.colour = colour;
    o.text = {text};
    return o;
}

Output Backdrop(const std::string& path, int w, int h, uint32_t colour) { return Picture(path, w, h, colour, ""); }

Output BlackNumber(const std::string& path, int w, int h)
{
    Output o = Picture(path, w, h, kBlackNumber, "");
    o.edge = kBlackNumberEdge;
    return o;
}

Output Sound(const std::string& path, int hz, int ms)
{
    Output o;
    o.kind = Kind::Sound;
    o.path = path;
    o.hz = hz;
    o.ms = ms;
    return o;
}

Output Clip(const std::string& path, int w, int h, int frames, uint32_t colour)
{
    Output o;
    o.kind = Kind::Clip;
    o.path = path;
    o.w = w;
    o.h = h;
    o.frames = frames;
    o.colour = colour;
    return o;
}

Output Highlight(Output row, int w, int h, int thickness, bool round, int x, int y)
{
    row.cellX = x;
    row.cellY = y;
    row.cellW = w;
    row.cellH = h;
    row.outline = thickness;
    row.disc = round;
    row.text.clear();
    return row;
}

namespace {

// KORVA's START button's faces (96 x 95) and its mini racetrack and mini table (556 x 220, both wheels):
// the background and, for every number, its light in the normal and the winning look, each a
// picture of the whole area clear but for the number's place (the panel draws every light at 0, 0).
void AddKorvaPanelAssets(std::vector<Output>& t)
{
    // The station writes the button's caption.
    t.push_back(Backdrop("StartN.png", 96, 95, kNormal));
    t.push_back(Backdrop("StartP.png", 96, 95, kPressed));
    t.push_back(Backdrop("StartD.png", 96, 95, kDisabled));
    constexpr int kW = 556, kH = 220;
    static const int kWheel[37] = {0,  32, 15, 19, 4,  21, 2,  25, 17, 34, 6,  27, 13, 36, 11, 30, 8,  23, 10,
                                   5,  24, 16, 33, 1,  20, 14, 31, 9,  22, 18, 29, 7,  28, 12, 35, 3,  26};
    for (const bool dz : {false, true}) {
        const int count = dz ? 38 : 37;   // 37 stands for 00
        for (const bool track : {true, false}) {
            const std::string dir = std::string(dz ? "00" : "") + (track ? "MiniTrack/" : "MiniTable/");
            t.push_back(Picture(dir + (dz ? "BG00.png" : "BG0.png"), kW, kH, 0x183020ff, ""));
            for (int n = 0; n < count; ++n) {
                int x = 0, y = 0, w = 0, h = 0;
                if (track) {
                    // The wheel's order round the ring: the top row left to right, the end on the
                    // right, the bottom row right to left (the double zero after the last).
                    int place = 0;
                    if (n == 37)
                        place = 37;
                    else
                        while (kWheel[place] != n)
                            ++place;
                    const int top = (count + 1) / 2 - 1, bottom = count - top - 1;
                    h = 60;
                    if (place < top) {
                        w = kW / (top + 1), x = place * w;
                    } else if (place == top) {
                        w = kW / (top + 1), x = top * w, y = (kH - h) / 2;
                    } else {
                        w = kW / (bottom + 1), x = (bottom - 1 - (place - top - 1)) * w, y = kH - h;
                    }
                } else if (n == 0 || n == 37) {
                    // The zeros in the column on the left (the double zero below the zero).
                    w = 40, h = dz ? kH / 2 : kH, y = n == 37 ? kH / 2 : 0;
                } else {
                    w = (kW - 40) / 12, h = kH / 3;
                    x = 40 + (n - 1) / 3 * w, y = (2 - (n - 1) % 3) * h;
                }
                const std::string name = (n < 10 ? "0" : "") + std::to_string(n);
                const std::string label = n == 37 ? "00" : std::to_string(n);
                for (const bool win : {false, true}) {
                    Output light = Picture(dir + (win ? "Win/" : "Normal/") + name + ".png", kW, kH,
                                           win ? 0xf0e060ff : 0xc0a04080, label);
                    light.cellX = x, light.cellY = y, light.cellW = w, light.cellH = h;
                    t.push_back(light);
                }
            }
        }
    }
}

// A pot display's separator: the mark as large as its place holds (a layout's own size of it keeps
// that).
Output Separator(const std::string& path, int w, int h, uint32_t colour, const std::string& mark)
{
    Output o = Picture(path, w, h, colour, mark);
    o.inkFit = true;
    return o;
}

// KORVA's lucky-number level mark: the frame's size, the name in the band above the number.
Output LevelMark(const std::string& path, uint32_t colour, const std::string& name)
{
    Output o = Picture(path, 106, 176, colour, name);
    o.textX = 4;
    o.textY = 4;
    o.textW = 98;
    o.textH = 36;
    return o;
}

// A caption image of the localisation: TextImages/<language>/<name>.png.
Output Caption(int language, const std::string& name, int w, int h, uint32_t colour, const std::string& text)
{
    return Picture("TextImages/" + std::to_string(language) + "/" + name + ".png", w, h, colour, text);
}

Output TextFile(const std::string& path, std::string content)
{
    Output o;
    o.kind = Kind::Text;
    o.path = path;
    o.text = {std::move(content)};
    return o;
}

// The on-screen keyboard: five rows, 65 keys, in the layout file's form, with shift and alt glyphs,
// colours, widths, alignments, a disabled key, the modifiers and the arrows.
std::string KeyboardLayout()
{
    struct Key {
        const char* name;
        const char* symbol;
        const char* extra;   // further attributes, as written
    };
    const std::vector<std::vector<Key>> rows = {
        {{"Escape", "Esc", "font=\"small\" color=\"255,110,110\""},
         {"Digit1", "1", "shiftSymbol=\"!\""}, {"Digit2", "2", "shiftSymbol=\"&quot;\""},
         {"Digit3", "3", "shiftSymbol=\"#\""}, {"Digit4", "4", "shiftSymbol=\"$\""},
         {"Digit5", "5", "shiftSymbol=\"%\""}, {"Digit6", "6", "shiftSymbol=\"^\""},
         {"Digit7", "7", "shiftSymbol=\"&amp;\""}, {"Digit8", "8", "shiftSymbol=\"*\""},
         {"Digit9", "9", "shiftSymbol=\"(\""}, {"Digit0", "0", "shiftSymbol=\")\""},
         {"Hyphen", "-", "shiftSymbol=\"_\""}, {"Plus", "+", "shiftSymbol=\"=\""},
         {"Backspace", "&lt;-", "width=\"150\""}},
        {{"Tab", "Tab", "width=\"130\" font=\"small\" align=\"left\""},
         {"Q", "q", "letter=\"true\""}, {"W", "w", "letter=\"true\""},
         {"E", "e", "letter=\"true\" altSymbol=\"&#8364;\""}, {"R", "r", "letter=\"true\""},
         {"T", "t", "letter=\"true\""}, {"Y", "y", "letter=\"true\""}, {"U", "u", "letter=\"true\""},
         {"I", "i", "letter=\"true\""}, {"O", "o", "letter=\"true\""}, {"P", "p", "letter=\"true\""},
         {"BracketLeft", "[", ""}, {"BracketRight", "]", ""}},
        {{"CapsLock", "Caps", "width=\"150\" font=\"small\" align=\"left\""},
         {"A", "a", "letter=\"true\""}, {"S", "s", "letter=\"true\""}, {"D", "d", "letter=\"true\""},
         {"F", "f", "letter=\"true\""}, {"G", "g", "letter=\"true\""}, {"H", "h", "letter=\"true\""},
         {"J", "j", "letter=\"true\""}, {"K", "k", "letter=\"true\""}, {"L", "l", "letter=\"true\""},
         {"Colon", ";", "shiftSymbol=\":\""}, {"Apostrophe", "'", "shiftSymbol=\"@\""},
         {"Hash", "#", "shiftSymbol=\"~\""},
         {"Return", "Enter", "width=\"150\" font=\"small\" color=\"120,230,120\""}},
        {{"LeftShift", "Shift", "width=\"180\" font=\"small\" align=\"left\""},
         {"BackSlash", "\\", "shiftSymbol=\"|\""}, {"Z", "z", "letter=\"true\""},
         {"X", "x", "letter=\"true\""}, {"C", "c", "letter=\"true\""}, {"V", "v", "letter=\"true\""},
         {"B", "b", "letter=\"true\""}, {"N", "n", "letter=\"true\""}, {"M", "m", "letter=\"true\""},
         {"Comma", ",", "shiftSymbol=\"&lt;\""}, {"Period", ".", "shiftSymbol=\"&gt;\""},
         {"Slash", "/", "shiftSymbol=\"?\""},
         {"RightShift", "Shift", "width=\"150\" font=\"small\" align=\"right\""},
         {"UpArrow", "Up", ""}},
        {{"LeftCtrl", "Ctrl", "font=\"small\""}, {"Windows", "Win", ""}, {"Alt", "Alt", "font=\"small\""},
         {"Space", " ", "width=\"560\""}, {"AltGr", "AltGr", "font=\"small\""},
         {"Fn", "Fn", "font=\"small\" disabled=\"true\""}, {"RightCtrl", "Ctrl", "font=\"small\""},
         {"LeftArrow", "Left", ""}, {"DownArrow", "Down", ""}, {"RightArrow", "Right", ""}},
    };
    std::string xml = "<keyboard buttonWidth=\"96\" buttonHeight=\"72\" verticalSpacing=\"6\" "
                      "horizontalSpacing=\"6\" fontLarge=\"26\" fontSmall=\"14\" margin=\"10\">\n";
    for (const auto& row : rows) {
        xml += "  <row>\n";
        for (const Key& key : row) {
            xml += std::string("    <btn name=\"") + key.name + "\" symbol=\"" + key.symbol + "\"";
            if (*key.extra != 0)
                xml += std::string(" ") + key.extra;
            xml += "/>\n";
        }
        xml += "  </row>\n";
    }
    xml += "</keyboard>\n";
    return xml;
}

Output Strip(const std::string& path, int frameW, int frameH, std::vector<std::string> labels, bool vertical,
             uint32_t colour)
{
    Output o;
    o.kind = Kind::Strip;
    o.path = path;
    o.w = frameW;
    o.h = frameH;
    o.frames = static_cast<int>(labels.size());
    o.vertical = vertical;
    o.colour = colour;
    o.text = std::move(labels);
    return o;
}

Output Atlas(const std::string& path, int frameW, int frameH, int frames, uint32_t colour)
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

Output ConsoleFontStrip(const std::string& path, int cellW, int cellH, uint32_t colour)
{
    Output o;
    o.kind = Kind::ConsoleFont;
    o.path = path;
    o.w = cellW;
    o.h = cellH;
    o.colour = colour;
    return o;
}

Output BitmapFont(const std::string& path, int pointSize, uint32_t colour)
{
    Output o;
    o.kind = Kind::BitmapFont;
    o.path = path;
    o.h = pointSize;
    o.colour = colour;
    return o;
}

// The skins of one screen size: board and racetrack views, single and double zero, in the
// states the player-screen build loads ("_disable_win" stands for the win and disabled looks).
void AddSkins(std::vector<Output>& table, int w, int h)
{
    static const char* const kEndings[] = {"_normal.png", "_hover.png", "_disable_win.png"};
    for (bool doubleZero : {false, true}) {
        for (bool track : {false, true}) {
            for (int state = 0; state < 3; ++state) {
                Output o;
                o.kind = Kind::Skin;
                o.path = std::string(doubleZero ? "00_" : "") + (track ? "Track" : "Screen") + std::to_string(w) +
                         kEndings[state];
                o.w = w;
                o.h = h;
                o.state = state;
                o.doubleZero = doubleZero;
                o.track = track;
                table.push_back(o);
            }
        }
    }
}

Output TrueType(const std::string& path, const std::string& dejavuFile)
{
    Output o;
    o.kind = Kind::TrueType;
    o.path = path;
    o.source = dejavuFile;
    return o;
}

std::vector<std::string> Digits(bool secondZero)
{
    std::vector<std::string> d{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    if (secondZero)
        d.push_back("0");
    return d;
}

std::vector<Output> MakeTable()
{
    std::vector<Output> t = {
        // TrueType fonts of the GUI (DejaVu under the station's names).
        TrueType("AppFont.ttf", "DejaVuSans.ttf"),
        TrueType("AppFontBold.ttf", "DejaVuSans-Bold.ttf"),
        // The narrow face of the log grids and the last games' lists: a log time ("2026-12-18
        // 00:55:17") in its 168 pixels, a host's name in its 78.
        TrueType("AppFontSlim.ttf", "DejaVuSansCondensed.ttf"),
        TrueType("AppFontNoBld.ttf", "DejaVuSans.ttf"),
        TrueType("BalanceFont.ttf", "DejaVuSans-Bold.ttf"),
        TrueType("GameStatusFont.ttf", "DejaVuSans-Bold.ttf"),
        TrueType("NumbersHistoryFont.ttf", "DejaVuSansMono-Bold.ttf"),
        TrueType("PlayChipFont.ttf", "DejaVuSans-Bold.ttf"),
        TrueType("BoardChipsFont.ttf", "DejaVuSans-Bold.ttf"),

        // Sounds of the widgets and the betting board.
        Sound("button_press.wav", 880, 80),
        Sound("menu_select.wav", 660, 60),
        Sound("menu_validate.wav", 990, 120),
        Sound("slider_change.wav", 520, 40),
        Sound("credit_transfer.wav", 1320, 30),
        Sound("radiobtn_press.wav", 740, 60),
        Sound("chip_select.wav", 1100, 60),
        Sound("bet_place_normal.wav", 600, 70),
        Sound("bet_place_group.wav", 640, 90),
        Sound("bet_clear_current.wav", 400, 80),
        Sound("bet_clear_all.wav", 330, 150),
        Sound("bet_repeat.wav", 700, 100),
        Sound("bet_store_to_memory.wav", 800, 100),
        Sound("bet_restore_from_memory.wav", 760, 100),

        // Touch calibration screen: the target drawn on each point to touch (its centre on the point)
        // and the confirm and cancel buttons, at their full-HD size (the screen scales them).
        Picture("TouchCalibPoint.png", 40, 40, 0xe0c020ff, "+"),
        Picture("TouchCalibConfirmBtn.png", 326, 134, 0x208040ff, "CONFIRM"),
        Picture("TouchCalibCancelBtn.png", 326, 134, 0xb02020ff, "CANCEL"),

        // Parameter slider: track, thumb and arrows (normal, pressed, disabled), lock sign. The track
        // and the thumb carry no lettering: the slider writes its value over them.
        Picture("sliderBackground.png", 400, 40, 0x303848ff, ""),
        Picture("sliderButtonN.png", 40, 40, kNormal, ""),
        Picture("sliderButtonP.png", 40, 40, kPressed, ""),
        Picture("sliderButtonD.png", 40, 40, kDisabled, ""),
        Picture("sliderLeftN.png", 40, 40, kNormal, "<"),
        Picture("sliderLeftP.png", 40, 40, kPressed, "<"),
        Picture("sliderLeftD.png", 40, 40, kDisabled, "<"),
        Picture("sliderRightN.png", 40, 40, kNormal, ">"),
        Picture("sliderRightP.png", 40, 40, kPressed, ">"),
        Picture("sliderRightD.png", 40, 40, kDisabled, ">"),
        Picture("lock_locked_warn.png", 24, 24, 0xd08020ff, "L"),

        // Time bar of the wheel choice.
        Picture("RNG_Timebar_FULL.png", 200, 19, 0x30b040ff, "FULL"),
        Picture("RNG_Timebar_EMPTY.png", 200, 19, 0x303030ff, "EMPTY"),
        // The wheel choice's wheel picture by the wheels' type (the demo's "WHEEL", the master
        // simulator's own "RNG") and number balls.
        Picture("RNG_RNG.png", 560, 360, 0x204060ff, "WHEEL"),
        Picture("RNG_WHEEL.png", 560, 360, 0x204060ff, "WHEEL"),
        BlackNumber("BlkNum.png", 44, 44),
        Picture("RedNum.png", 44, 44, 0xb02020ff, ""),
        Picture("GrnNum.png", 44, 44, 0x208030ff, ""),
        // The jackpot history covers the player screen (QUENDO's 1920 x 1080; TREVIX's and PALVIN2's
        // at their size, LayoutFolders.cpp): a dark ground its gold title and light rows read on.
        Backdrop("JackpotHistory.png", 1920, 1080, 0x101820f4),
        // The statistics window: its two backgrounds (normal and kiosk), the wheel pictures under the
        // histogram, the number pictures of its blocks (the kiosk history's wide ones leave room for
        // the game id) and the kiosk history's swipe strips.
        Backdrop("StatisticsWindow.png", 1920, 1080, 0x141c28f8),
        Backdrop("StatisticsWindow2.png", 1920, 1080, 0x141c28f8),
        Picture("StatisticsWheel.png", 557, 557, 0x1c3a2cff, "WHEEL"),
        Picture("00_StatisticsWheel.png", 557, 557, 0x1c3a2cff, "WHEEL 00"),
        BlackNumber("BlkNumL_empty.png", 50, 50),
        Picture("RedNumL_empty.png", 50, 50, 0xb02020ff, ""),
        Picture("GrnNumL_empty.png", 50, 50, 0x208030ff, ""),
        BlackNumber("BlkNum_data.png", 170, 42),
        Picture("RedNum_data.png", 170, 42, 0xb02020ff, ""),
        Picture("GrnNum_data.png", 170, 42, 0x208030ff, ""),
        Picture("StatisticsWindow_fadeTop.png", 1735, 80, 0x141c2860, ""),
        Picture("StatisticsWindow_fadeBottom.png", 1735, 80, 0x141c2860, ""),
        // TREVIX's window: its double-zero background, the newest number's large balls and the
        // small balls of its history, hot and cold blocks (69 of them in three lines of 846 pixels).
        Backdrop("00_StatisticsWindow.png", 1920, 1080, 0x141c28f8),
        BlackNumber("statisticNumBlkLast.png", 112, 112),
        Picture("statisticNumRedLast.png", 112, 112, 0xb02020ff, ""),
        Picture("statisticNumGrnLast.png", 112, 112, 0x208030ff, ""),
        BlackNumber("statisticNumBlk.png", 32, 32),
        Picture("statisticNumRed.png", 32, 32, 0xb02020ff, ""),
        Picture("statisticNumGrn.png", 32, 32, 0x208030ff, ""),
        // KORVA's history bar (53 x 53 places): numbers the station played in full colour, the
        // others (and every pressed number) in the dim empty look; the newest in the large pictures.
        Picture("BlkNum_full.png", 53, 53, 0x383838ff, ""),
        Picture("RedNum_full.png", 53, 53, 0xe02830ff, ""),
        Picture("GrnNum_full.png", 53, 53, 0x20b040ff, ""),
        Picture("BlkNumL_full.png", 53, 53, 0x383838ff, ""),
        Picture("RedNumL_full.png", 53, 53, 0xe02830ff, ""),
        Picture("GrnNumL_full.png", 53, 53, 0x20b040ff, ""),
        BlackNumber("BlkNum_empty.png", 53, 53),
        Picture("RedNum_empty.png", 53, 53, 0xb02020ff, ""),
        Picture("GrnNum_empty.png", 53, 53, 0x208030ff, ""),
        // SIVRO: the newest number of the last-numbers bar and of the statistics history (large),
        // the hot and cold tiles and the empty place, the
        // jackpot area's two looks and its separators, the bonus-spin box and the lock overlay (the
        // double-zero statistics background is shared with TREVIX, above).
        BlackNumber("BlkNumL.png", 56, 56),
        Picture("RedNumL.png", 56, 56, 0xb02020ff, ""),
        Picture("GrnNumL.png", 56, 56, 0x208030ff, ""),
        Picture("HotNum.png", 44, 44, 0xc05020ff, ""),
        Picture("ColdNum.png", 44, 44, 0x2060c0ff, ""),
        Picture("EmptyNum.bmp", 44, 44, 0x303030ff, ""),
        Backdrop("JackpotBack.png", 254, 157, 0x5a3a10ff),
        Backdrop("JackpotBackDisabled.png", 254, 157, 0x383838ff),
        Separator("JackpotCypherDot.gif", 20, 64, 0x602020ff, "."),
        Separator("JackpotCypherComma.gif", 20, 64, 0x602020ff, ","),
        // KORVA's jackpot area: the gold and silver pots' frames, the lucky number's frame and the
        // marks that point it at the gold (up) or silver (down) level.
        Backdrop("JackpotGold.png", 504, 83, 0x3a2808ff),
        Backdrop("JackpotSilver.png", 504, 83, 0x283038ff),
        Backdrop("LuckyNumber.png", 106, 176, 0x301848ff),
        // The level's name above the lucky number's picture (549, 69, 96 x 95 over the frame at
        // 544, 27), not across it.
        LevelMark("LuckyNumberUp.png", 0xffd04050, "GOLD"),
        LevelMark("LuckyNumberDown.png", 0xd0d8e050, "SILVER"),
        Backdrop("BonusSpinMsg.png", 596, 596, 0x402060e0),
        Picture("ClientLock.png", 400, 300, 0x301010f0, "LOCKED"),
        BlackNumber("LastNumbers/LastNumberBlackSmall.png", 46, 46),
        Picture("LastNumbers/LastNumberRedSmall.png", 46, 46, 0xb02020ff, ""),
        Picture("LastNumbers/LastNumberGreenSmall.png", 46, 46, 0x208030ff, ""),

        // Digit strips: 0 to 9 and a second 0, top to bottom; group and decimal separators.
        // The pots' digits are drawn with negative gaps (half of -25 between digits), as the cabinet
        // artwork's wide frames with room beside each figure: the frames are wide enough for that.
        Strip("Fonts/GoldNumbersSmall.png", 48, 32, Digits(true), true, 0x6a5010ff),
        Picture("Fonts/GoldDot.png", 10, 32, 0x6a5010ff, "."),
        Picture("Fonts/GoldComma.png", 10, 32, 0x6a5010ff, ","),
        Strip("Fonts/SilverNumbersSmall.png", 48, 32, Digits(true), true, 0x5a6470ff),
        Picture("Fonts/SilverDot.png", 10, 32, 0x5a6470ff, "."),
        Picture("Fonts/SilverComma.png", 10, 32, 0x5a6470ff, ","),
        Strip("JackpotCypherNumbers.png", 48, 64, Digits(true), true, 0x602020ff),
        Separator("JackpotCypherDot.png", 20, 64, 0x602020ff, "."),
        Separator("JackpotCypherComma.png", 20, 64, 0x602020ff, ","),

        // Bitmap fonts of the player screens.
        // KORVA's pot titles: a line of the font fits the 22 rows of their labels.
        BitmapFont("Fonts/JackpotTitleSmall", 17, 0xffd040ff),
        BitmapFont("Fonts/JackpotGoldSmall", 28, 0xffd040ff),     // the pots' currency signs
        BitmapFont("Fonts/JackpotSilverSmall", 28, 0xd0d8e0ff),
        BitmapFont("Fonts/HelveticaBold26px_CreditsNumber", 26, 0xffffffff),
        BitmapFont("Fonts/HelveticaBlack200px_JackpotGold", 200, 0xf0c030ff),

        // Sprites: atlases (description and image) and a strip.
        // The first chip's glow as QUENDO's others: a pulsing ring round the chosen chip over its
        // whole place (145 x 145), without a label (a labelled tile stood out behind the chip).
        Highlight(Atlas("Chips/Animation/Chip01", 145, 145, 8, 0xfff0a0c0), 124, 124, 5, true),
        // QUENDO's one-level jackpot game animation, over its whole jackpot panel as the two-level
        // ones (QuendoAssets.cpp).
        Highlight(Atlas("Jackpot/JackpotGame/JackpotGame", 700, 200, 6, 0xffd040d0), 636, 136, 5, false, 32, 40),
        // The jackpot win overlay: the amount fades in from the intro's frame index 26 on.
        Atlas("Jackpot/WinAnimation/Intro4", 160, 90, 40, 0xa08020ff),
        Atlas("Jackpot/WinAnimation/Loop4", 192, 108, 8, 0x806010ff),
        // Films: the jackpot film and the demo wheel camera's clip (tools/cam-sim serves it).
        Clip("JackpotWin.mp4", 480, 270, 75, 0xa08020ff),
        Clip("Video/WheelCam.ts", 556, 251, 50, 0x206040ff),
        Atlas("NumbersWin/00/37", 200, 200, 4, 0x208040ff),
        Strip("glow.png", 100, 100, {"1", "2", "3", "4", "5", "6"}, false, 0xe0e080ff),

        // Chip cursor and the eraser cursor at the reference layout's sizes. The chip cursor marks
        // the cell last touched, under the chips: a pulsing ring inside the smallest chip (35), so
        // that a chip on that cell hides it whole instead of showing a second chip round its edge.
        Highlight(Strip("CurrentChips.png", 50, 50, std::vector<std::string>(7), false, 0xffe060e0), 30, 30, 3, true),
        Strip("chipX_N.png", 95, 100, {"X", "x"}, false, 0x606060ff),
        Strip("Chips/chipX_N.png", 90, 90, {"X", "x"}, false, 0x606060ff),
        // TREVIX's chip buttons (95 x 95): the pale look while not chosen (_D), the full colour when
        // chosen (_N), the eraser's pale look beside the shared one; both light enough for the black
        // values the station writes on them. Its lock button's picture and the racetrack view's repeat
        // and table-view buttons (normal, pressed, disabled).
        Picture("chipX_D.png", 95, 95, 0x9a9a9aff, ""),
        Picture("chip1_D.png", 95, 95, 0x9cb8e0ff, ""), Picture("chip1_N.png", 95, 95, 0x4f8ff0ff, ""),
        Picture("chip2_D.png", 95, 95, 0x9cd0aaff, ""), Picture("chip2_N.png", 95, 95, 0x3fc85cff, ""),
        Picture("chip3_D.png", 95, 95, 0xe0c89cff, ""), Picture("chip3_N.png", 95, 95, 0xe0a040ff, ""),
        Picture("chip4_D.png", 95, 95, 0xe0a8a8ff, ""), Picture("chip4_N.png", 95, 95, 0xe05a5aff, ""),
        Picture("chip5_D.png", 95, 95, 0xc8b0e0ff, ""), Picture("chip5_N.png", 95, 95, 0xb070e0ff, ""),
        // TREVIX's lock (drawn at 25, 33 of its 68-pixel button): as wide as the button leaves it, so
        // that its word stands on one line ("LO" over "CK" read as two).
        Picture("Lock_Button.png", 43, 32, 0xc0a020ff, "LOCK"),
        Picture("RepetirButtonN.png", 94, 98, 0x305878ff, ""), Picture("RepetirButtonH.png", 94, 98, 0x4a80a8ff, ""),
        Picture("RepetirButtonD.png", 94, 98, 0x303840ff, ""),
        Picture("MesaButtonN.png", 94, 98, 0x305878ff, ""), Picture("MesaButtonH.png", 94, 98, 0x4a80a8ff, ""),
        Picture("MesaButtonD.png", 94, 98, 0x303840ff, ""),
        // TREVIX's lucky number (black, green, red) and its number bar's pressed look.
        Picture("LuckyNumberBlk.png", 67, 67, 0x101010ff, ""), Picture("LuckyNumberGrn.png", 67, 67, 0x208030ff, ""),
        Picture("LuckyNumberRed.png", 67, 67, 0xb02020ff, ""),
        Picture("BlkNum_down.png", 53, 53, 0x202020ff, ""), Picture("RedNum_down.png", 53, 53, 0x701818ff, ""),
        Picture("GrnNum_down.png", 53, 53, 0x185a24ff, ""), Picture("BlkNumL_down.png", 53, 53, 0x202020ff, ""),
        Picture("RedNumL_down.png", 53, 53, 0x701818ff, ""), Picture("GrnNumL_down.png", 53, 53, 0x185a24ff, ""),

        // Betting board: chip strips (frame 0 a placed chip, frame 1 a winning one) by chip index and
        // the fallback strip, the stake ring (frame j filled to j x 45 degrees; clear here) and the
        // possible-win caption panel (the normal background left, the highlighted one right). The
        // board writes the stake and the possible win on them: they carry no text of their own.
        Strip("chips0.png", 50, 50, {"", ""}, false, 0x2060c0ff),
        Strip("chips1.png", 50, 50, {"", ""}, false, 0x20a040ff),
        Strip("chips2.png", 50, 50, {"", ""}, false, 0xc08020ff),
        Strip("chips3.png", 50, 50, {"", ""}, false, 0xa02020ff),
        Strip("chips4.png", 50, 50, {"", ""}, false, 0x8020a0ff),
        Strip("chips5.png", 50, 50, {"", ""}, false, 0x202020ff),
        Strip("chips.png", 50, 50, {"", ""}, false, 0x606060ff),
        Strip("chips_countdown.png", 50, 50, std::vector<std::string>(8), false, 0x00000000),
        Strip("IndicoPremioPanel.png", 60, 24, {"", ""}, false, 0x101010c0),

        // Start-up: the loading screen's picture and the service console's font page.
        Picture("Loading.png", 960, 360, 0x102840ff, "RARAVIZE - LOADING"),
        ConsoleFontStrip("ConsoleFont.png", 8, 16, 0xd8d8d8ff),
        // The service console's drag handle.
        Picture("resize.png", 50, 50, 0x606060ff, "="),
        // Sounds of the system load's sound map and its preloaded error sound.
        Sound("intro.wav", 523, 400),
        Sound("bonus_spin_win.wav", 784, 300),
        Sound("win_1.wav", 659, 200),
        Sound("win_2.wav", 784, 250),
        Sound("win_3.wav", 1047, 300),
        Sound("bets_close.wav", 440, 200),
        Sound("bet_place_error.wav", 220, 120),
        Sound("view_change.wav", 587, 80),
        Sound("wrong.wav", 185, 250),
        // The open-door alarm of the system devices.
        Sound("open_door.wav", 1568, 120),

        // Operator menu: the panels' backgrounds, the message and popup boxes' and the keyboard's
        // layout. The station writes its texts on the backgrounds.
        Backdrop("AdminPanel2.png", 1920, 1080, 0x1c2430ff),
        Backdrop("PayPanel2.png", 480, 800, 0x243040ff),
        Backdrop("MsgPanel.png", 640, 240, 0x303848ff),
        Backdrop("PopupMsgPanel.png", 296, 40, 0x404858ff),
        Backdrop("CountersPanel2.png", 1920, 1080, 0x1c2430ff),
        Backdrop("KeyProgrammPanel2.png", 1920, 1080, 0x1c2430ff),
        Backdrop("OtherStationsPanel2.png", 1920, 1080, 0x1c2430ff),
        Backdrop("PowerPanel2.png", 1920, 1080, 0x1c2430ff),
        Backdrop("SetupPanel2.png", 1920, 1080, 0x1c2430ff),
        // The menu panels' big buttons and the main and power menus' long ones.
        Picture("bigButtonN.png", 140, 54, kNormal, ""),
        Picture("bigButtonH.png", 140, 54, kHighlight, ""),
        Picture("bigButtonP.png", 140, 54, kPressed, ""),
        Picture("bigButtonD.png", 140, 54, kDisabled, ""),
        Picture("longButtonN.png", 300, 54, kNormal, ""),
        Picture("longButtonH.png", 300, 54, kHighlight, ""),
        Picture("longButtonP.png", 300, 54, kPressed, ""),
        Picture("longButtonD.png", 300, 54, kDisabled, ""),
        // The unfinished game panel's two huge confirmation buttons.
        Picture("hugeButtonN.png", 420, 162, kNormal, ""),
        Picture("hugeButtonH.png", 420, 162, kHighlight, ""),
        Picture("hugeButtonP.png", 420, 162, kPressed, ""),
        Picture("hugeButtonD.png", 420, 162, kDisabled, ""),
        TextFile("KeyboardLayout.xml", KeyboardLayout()),
        // The on-screen keyboard's key faces and icons.
        Backdrop("KeyboardKey.png", 96, 72, 0x4a5260ff),
        Backdrop("KeyboardKeyPressed.png", 96, 72, 0x8a6a20ff),
        Picture("KeyboardDownArrow.png", 128, 128, 0x00000000, "V"),
        Picture("LinuxPenguin.png", 64, 80, 0x00000000, "TUX"),
        Picture("DoubleArrowDown.png", 128, 128, 0x00000000, "VV"),
        Picture("CrossExitIcon.png", 128, 128, 0x00000000, "X"),

        // Bottom panels: logo; the winning-number pictures follow below.
        Picture("Logo.png", 300, 120, 0x203050ff, "LOGO"),

        // Confirmation box: the panel and its buttons, which carry the station's question and captions.
        Backdrop("PlayerSelectPanel.png", 801, 240, 0x202838ff),
        Backdrop("PlayerSelectButtonN.png", 148, 80, kNormal),
        Backdrop("PlayerSelectButtonP.png", 148, 80, kPressed),
        Backdrop("PlayerSelectButtonH.png", 148, 80, kHighlight),
        Backdrop("PlayerSelectButtonD.png", 148, 80, kDisabled),

        // The panels' shared small buttons; the player pop-ups: the kiosk ticket order panel (its
        // background, buttons and yes/no toggles), the order summary's dimmed screen, the KORVA
        // presets panel in its normal, pressed and disabled looks and the kiosk ticket button.
        Picture("smallButtonN.png", 140, 54, kNormal, ""),
        Picture("smallButtonH.png", 140, 54, kHighlight, ""),
        Picture("smallButtonP.png", 140, 54, kPressed, ""),
        Picture("smallButtonD.png", 140, 54, kDisabled, ""),
        Picture("KioskPanel.png", 1280, 1024, 0x182030f0, ""),
        Picture("kioskButtonN.png", 245, 47, kNormal, ""),
        Picture("kioskButtonH.png", 245, 47, kHighlight, ""),
        Picture("kioskButtonP.png", 245, 47, 0xd0d0d0ff, ""),
        Picture("kioskButtonD.png", 245, 47, kDisabled, ""),
        Picture("kioskButtonNO.png", 235, 47, 0x603030ff, "NO"),
        Picture("kioskButtonYES.png", 235, 47, 0x30a040ff, "YES"),
        Picture("SemiTransBackground.png", 1920, 1080, 0x000000c0, ""),
        Picture("PresetsPanelN.png", 1920, 699, 0x203048e0, ""),
        Picture("PresetsPanelH.png", 1920, 699, 0x4a6a98e0, ""),
        Picture("PresetsPanelD.png", 1920, 699, 0x404040e0, ""),
        Picture("specialButtonN.png", 501, 149, 0xa06020ff, ""),
        Picture("specialButtonD.png", 501, 149, kDisabled, ""),
        Picture("specialButtonP.png", 501, 149, 0x704010ff, ""),
        Sound("menu_back.wav", 520, 90),

        // The help pictures at the 1920-pixel screens' size (every layout's folder has them at its
        // own screen's size, see LayoutFolders.cpp): English on either wheel and a second language.
        HelpPictures("Help_11.png", 1920, 1080, 7, false, "", 0x183048ff),
        HelpPictures("00_Help_11.png", 1920, 1080, 7, true, "", 0x301848ff),
        HelpPictures("Help_22.png", 1920, 1080, 7, false, "language 22", 0x184830ff),
        // The screen saver's pages (QUENDO reads the PNG, every other layout the JPEG).
        Strip("ScreenSaver.png", 1920, 1080, {"SCREEN SAVER - PAGE 1 of 3", "SCREEN SAVER - PAGE 2 of 3",
                                              "SCREEN SAVER - PAGE 3 of 3"}, false, 0x101010ff),
        Strip("ScreenSaver.jpg", 1920, 1080, {"SCREEN SAVER - PAGE 1 of 3", "SCREEN SAVER - PAGE 2 of 3",
                                              "SCREEN SAVER - PAGE 3 of 3"}, false, 0x101828ff),

        // Caption images of English (11): OK and Cancel as plain captions, button faces and states.
        Caption(11, "609", 120, 40, kTransparent, "OK"),
        Caption(11, "612", 160, 40, kTransparent, "Cancel"),
        Caption(11, "609N", 148, 80, kNormal, "OK"),
        Caption(11, "609C", 148, 80, kPressed, "OK"),
        Caption(11, "609D", 148, 80, kDisabled, "OK"),
        Caption(11, "612N", 148, 80, kNormal, "Cancel"),
        Caption(11, "612C", 148, 80, kPressed, "Cancel"),
        Caption(11, "612D", 148, 80, kDisabled, "Cancel"),
        Caption(11, "609_1", 148, 80, 0x30a040ff, "OK 1"),
        Caption(11, "609_2", 148, 80, 0xa04030ff, "OK 2"),
        // A second language's own caption of the same message, on an opaque box of another size.
        Caption(41, "609", 100, 40, 0x2060c0ff, "OK 41"),
    };
    // The lucky-hint state images of a player layout: the dozens, the halves and the even chances.
    for (const char* hint : {"1-12", "13-24", "25-36", "1-18", "19-36", "even", "odd", "red", "black"}) {
        const std::string name = hint;
        const uint32_t colour = name == "red" ? 0xb02020ff : name == "black" ? 0x202020ff : 0x206040ff;
        t.push_back(Picture("LuckyHint/" + name + ".png", 200, 100, colour, name));
    }
    // The player screen: the betting board's skins of every layout size, the payout box and the full-screen error box with its bitmap font.
    AddSkins(t, 1920, 1080);
    AddSkins(t, 1280, 1024);
    AddSkins(t, 1024, 768);
    t.push_back(Backdrop("HopperPanel.png", 430, 185, 0x283018f0));
    t.push_back(Backdrop("ErrorBG.png", 1920, 1080, 0x400808ff));
    t.push_back(BitmapFont("Fonts/HelveticaBoldCN80px_ErrorSmall", 40, 0xffffffff));
    // The winning-number pictures, 0 to 36 and 37 for 00, at the size of the places that show them
    // (KORVA's last number and lucky number, 96 x 95).
    for (int n = 0; n <= 37; ++n) {
        const uint32_t colour = n == 0 || n == 37 ? 0x208040ff : (n % 2 == 0 ? 0x202020ff : 0xb02020ff);
        t.push_back(Picture("WinNumber/" + std::to_string(n) + ".png", 96, 95, colour, n == 37 ? "00" : std::to_string(n)));
    }
    AddKorvaPanelAssets(t);
    AddPalvin2PanelAssets(t);
    AddWinNumberAssets(t, {"RNG", "WHEEL"});
    AddQuendoAssets(t);
    AddBoardOnlyLayoutAssets(t);
    AddPalvinAssets(t);
    AddLayoutFolders(t);   // last: it links what the rows before it share
    return t;
}

} // namespace

int Output::ImageWidth() const
{
    switch (kind) {
    case Kind::Picture:
    case Kind::Skin: return w;
    case Kind::ConsoleFont: return w * 256;
    case Kind::Strip: return vertical ? w : w * frames;
    case Kind::Help: return w * frames;
    case Kind::Atlas: return outline > 0 ? w * frames : w * (frames - 1) + h;   // the turned frame is h wide
    default: return 0;
    }
}

int Output::ImageHeight() const
{
    switch (kind) {
    case Kind::Picture:
    case Kind::Skin:
    case Kind::ConsoleFont: return h;
    case Kind::Strip: return vertical ? h * frames : h;
    case Kind::Help: return h;
    case Kind::Atlas: return outline > 0 || h > w ? h : w;
    default: return 0;
    }
}

std::vector<std::string> Output::Files() const
{
    switch (kind) {
    case Kind::Atlas: return {path + ".xml", path + ".png"};
    case Kind::BitmapFont: return {path + ".fnt", path + ".png"};
    default: return {path};
    }
}

const std::vector<Output>& Outputs()
{
    static const std::vector<Output> table = MakeTable();
    return table;
}

} // namespace assetgen
