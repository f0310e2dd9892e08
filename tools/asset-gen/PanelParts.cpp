// Where each layout's bottom panel cuts its buttons, chips, bars and boxes out of the board-view
// skins (the panels' own construction places them; the numbers are the same), and what the demo
// skins paint there (see PanelParts.h).
#include "PanelParts.h"

#include "layouts/palvin/PalvinRules.h"

namespace assetgen {

namespace {

constexpr int kTrevix = 1, kPalvin = 2, kPalvin2 = 3, kOskel = 5, kMarlet = 6, kKorva = 7, kQuendo = 8, kTolvane = 9;

PanelPart Button(int x, int y, int w, int h, const std::string& text = "", bool textWhenOff = true)
{
    return PanelPart{x, y, w, h, PartLook::Button, text, textWhenOff, 0};
}

PanelPart Mid(int x, int y, int w, int h, const std::string& text = "")
{
    return PanelPart{x, y, w, h, PartLook::MidButton, text, true, 0};
}

PanelPart Light(int x, int y, int w, int h)
{
    return PanelPart{x, y, w, h, PartLook::LightButton, "", true, 0};
}

// Six chips in a row, index 0 the eraser.
void Chips(std::vector<PanelPart>& parts, const int (&xs)[6], int y, int size)
{
    for (int i = 0; i < 6; ++i)
        parts.push_back(PanelPart{xs[i], y, size, size, PartLook::Chip, "", true, i});
}

// MARLET (1024 x 768): the buttons beside the number bar and round the number lights (the memory
// button beside the lights, where the chips leave it room; the lock's word turned up its narrow
// face), the chips, the two time bars and the meter list's box. START reads along its top: from the round's winning number to the next bets
// the station writes the number in its middle (over a centred "START" it read "ST27RT").
std::vector<PanelPart> Marlet()
{
    PanelPart start = Button(470, 535, 85, 84, "START", false);
    start.textAtTop = true;
    PanelPart lock = Button(24, 531, 31, 38, "LOCK");
    lock.turned = true;
    std::vector<PanelPart> parts = {
        Button(6, 6, 78, 78, "HELP"),         Button(940, 6, 78, 78, "PAY"),       lock,
        Button(19, 589, 110, 31),             Button(843, 516, 65, 66, "REPEAT"),  Button(119, 516, 66, 67, "CLEAR"),
        Button(813, 635, 143, 49, "MAX"),     Button(685, 524, 150, 49, "MEM"),    Button(831, 582, 149, 51, "NEIGHBOURS"),
        start,
        PanelPart{94, 494, 258, 11, PartLook::Bar, "", true, 0},
        PanelPart{673, 494, 258, 11, PartLook::Bar, "", true, 0},
        PanelPart{24, 633, 207, 97, PartLook::Box, "", true, 0},
    };
    Chips(parts, {505, 591, 677, 761, 846, 931}, 674, 85);
    return parts;
}

// PALVIN (1024 x 768): language, lock and help beside the meters (their captions the station's),
// the denomination (a black caption), the side buttons of the board, the special bets below it
// (by wheel), the start button in the number lights, the chips and the time bar; on the racetrack
// view the table button and the wide bets.
std::vector<PanelPart> Palvin(bool doubleZero, bool track)
{
    std::vector<PanelPart> parts = {
        Button(378, 103, 108, 30), Button(378, 142, 108, 31), Button(378, 175, 108, 36), Light(390, 14, 88, 88),
        Button(946, 540, 71, 68, "REPEAT"), Button(946, 608, 71, 68, "CLEAR"), Button(7, 540, 71, 67, "NEIGHB."),
        Button(7, 607, 71, 68, track ? "TABLE" : "TRACK"), Button(796, 73, 153, 153, "START", false),
        PanelPart{82, 250, 620, 30, PartLook::Bar, "", true, 0},
    };
    if (track) {
        const char* wide[5] = {"+0", "+1", "+2", "+4", "+6"};
        const int xs[5] = {10, 82, 151, 221, 292};
        for (int i = 0; i < 5; ++i)
            parts.push_back(Button(xs[i], 686, 65, 66, wide[i]));
    } else {
        for (const palvin::SpecialBet& bet : palvin::SpecialBetRow(doubleZero)) {
            const std::string id = bet.id;
            const std::string text = id == "btnMem"         ? "MEM"
                                     : id == "btnZerroGame" ? "ZERO"
                                     : id == "btnBigSeries" ? (doubleZero ? "00 GAME" : "BIG SER.")
                                     : id == "btnSeries58"  ? (doubleZero ? "0 GAME" : "5/8")
                                     : id == "btnOrphans"   ? "ORPH."
                                     : id == "btnPay"       ? "PAY"
                                                            : "MAX";
            parts.push_back(Button(bet.x, 686, 65, 66, text));
        }
    }
    Chips(parts, {505, 591, 677, 761, 846, 931}, 674, 85);
    return parts;
}

// OSKEL (1024 x 768): the boxes of the credit, win, bet and chip meters with their captions above,
// and the time bar the denomination's black caption is read over.
std::vector<PanelPart> Oskel()
{
    std::vector<PanelPart> parts;
    const struct {
        int x, y;
        const char* caption;
    } meters[] = {{68, 615, "CREDIT"}, {68, 684, "WIN"}, {645, 684, "BET"}, {645, 616, "CHIP"}};
    for (const auto& m : meters) {
        parts.push_back(PanelPart{m.x, m.y, 306, 31, PartLook::Box, "", true, 0});
        parts.push_back(PanelPart{m.x, m.y - 19, 306, 18, PartLook::Caption, m.caption, true, 0});
    }
    parts.push_back(PanelPart{388, 709, 244, 13, PartLook::LightBar, "", true, 0});
    return parts;
}

// KORVA and TOLVANE (1920 x 1080): the top bar (the language shown as its light caption image), the sound button
// (no caption of its own), denomination and limits, the board-side buttons, the preset bets (dark
// grey captions) and the presets, bet-mode, chip and win buttons; on the racetrack view its side
// buttons and wide bets (dark grey captions).
std::vector<PanelPart> Korva(bool track)
{
    std::vector<PanelPart> parts = {
        Button(8, 213, 117, 47),         Button(136, 213, 117, 47, "SOUND"), Button(264, 213, 117, 47),
        Button(392, 213, 117, 47),       Button(1410, 213, 117, 47),         Button(1538, 213, 117, 47),
        Button(1666, 213, 117, 47),      Button(1794, 213, 117, 47),         Button(1666, 163, 247, 43),
        Button(1409, 163, 247, 43),      Button(1736, 732, 123, 103),        Button(1736, 842, 123, 103),
        Button(62, 732, 123, 103),       Button(62, 842, 123, 103),          Button(766, 966, 123, 103),
        Button(901, 966, 123, 103),      Button(1032, 966, 122, 50),         Button(1032, 1019, 122, 50),
    };
    for (int x : {62, 190, 319, 447})
        parts.push_back(Light(x, 966, 123, 103));
    if (track)
        for (const auto& [x, y] : {std::pair{62, 506}, {62, 397}, {1736, 506}, {1736, 397}})
            parts.push_back(Button(x, y, 123, 103));
    return parts;
}

// PALVIN2 (1280 x 1024): the buttons with dark captions on light faces (denomination, limits,
// language, last game, memory, the series and the crown, hide chips and show wins), the others,
// whose light grey captions turn dark grey while inactive, on faces of a middle tone; the sound
// and start buttons without a caption of their own. The three series buttons beside the crown
// exist on a double-zero wheel only; the racetrack view's wide bets take their places on both.
std::vector<PanelPart> Palvin2(bool doubleZero, bool track)
{
    std::vector<PanelPart> parts = {
        Mid(513, 268, 97, 42),  Mid(617, 268, 97, 42),         Mid(721, 268, 97, 42),
        Light(216, 225, 200, 42), Light(16, 226, 200, 40),     Light(865, 21, 338, 30),
        PanelPart{1203, 0, 77, 58, PartLook::MidButton, "START", false, 0},
        Mid(17, 268, 100, 42, "SOUND"), Light(118, 268, 100, 42),
        Mid(1183, 725, 89, 89), Mid(1183, 818, 89, 89),        Mid(9, 724, 89, 89),
        Mid(8, 817, 89, 89),    Light(700, 917, 101, 98),      Mid(478, 917, 105, 98),
        Mid(590, 916, 101, 98), Light(323, 916, 101, 98),      Light(216, 268, 100, 42),
        Light(316, 267, 100, 42),
    };
    if (doubleZero || track)
        for (int x : {8, 113, 218})
            parts.push_back(Light(x, 916, 101, 98));
    if (track)
        for (const auto& [x, y] : {std::pair{8, 536}, {9, 445}, {1182, 536}, {1182, 445}})
            parts.push_back(Mid(x, y, 90, 90));
    return parts;
}

// TREVIX (1280 x 1024): the buttons cut from the skin (the lock and the chips have pictures of their
// own): cash out, language, help, show wins, the sound, credits, last game and start buttons, the
// board's side buttons, the special bets and the bet mode. The sound and credits buttons show only
// their pictures, so the skin names them.
std::vector<PanelPart> Trevix()
{
    std::vector<PanelPart> parts = {
        Button(6, 60, 83, 94),       Button(8, 158, 80, 43),      Button(1192, 7, 80, 49),
        Button(1192, 57, 79, 70),    Button(11, 221, 89, 34, "SOUND"), Button(1182, 221, 89, 34, "CREDITS"),
        Button(11, 322, 89, 34),     Button(1182, 322, 89, 34),   Button(10, 723, 90, 94),
        Button(10, 817, 90, 94),     Button(1180, 723, 90, 94),   Button(1180, 817, 90, 94),
        Button(664, 923, 97, 97),
    };
    for (int x : {10, 100, 190, 280, 370, 460, 550})
        parts.push_back(Button(x, 925, 90, 90));
    return parts;
}

// QUENDO (1920 x 1080): the language button, whose caption is black (its other buttons have faces
// of their own).
std::vector<PanelPart> Quendo()
{
    return {Light(93, 154, 111, 34)};
}

} // namespace

std::vector<PanelPart> PanelParts(int layoutVariant, bool doubleZero, bool track)
{
    switch (layoutVariant) {
    case kMarlet: return track ? std::vector<PanelPart>{} : Marlet();
    case kPalvin: return Palvin(doubleZero, track);
    case kOskel: return track ? std::vector<PanelPart>{} : Oskel();
    case kKorva:
    case kTolvane: return Korva(track);
    case kPalvin2: return Palvin2(doubleZero, track);
    case kTrevix: return track ? std::vector<PanelPart>{} : Trevix();
    case kQuendo: return track ? std::vector<PanelPart>{} : Quendo();
    default: return {};
    }
}

} // namespace assetgen
