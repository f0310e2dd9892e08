// The full-screen skins of the betting board: a layout's own board fields, or the stand-in
// layouts' board table, painted in the colours of one state (normal, hover, win, disabled), the
// board view or the racetrack view.
#include "SkinPainter.h"

#include "PanelParts.h"

#include "layouts/common/BoardTable.h"
#include "layouts/common/LayoutBoard.h"
#include "screen/board/BoardPolygon.h"

#include <SDL.h>

#include <utility>
#include <vector>

namespace assetgen {

namespace {

struct StateColours {
    uint32_t felt;      // the table around the cells
    uint32_t red, black, green, other;
};

// Normal, hover, win and disabled: each state clearly apart from the others.
const StateColours kStates[4] = {
    {0x0b4d2aff, 0xb01e28ff, 0x1c1c1cff, 0x168c3cff, 0x0f6a38ff},   // normal
    {0x0b4d2aff, 0xe0505aff, 0x505050ff, 0x3cc060ff, 0x2a9a5cff},   // hover (touched)
    {0x0b4d2aff, 0xf0c020ff, 0xf0c020ff, 0xf0c020ff, 0xd8b020ff},   // win
    {0x0b4d2aff, 0x6a4a4cff, 0x404040ff, 0x3a5a44ff, 0x3a5a44ff},   // disabled
};

// The KORVA screen's time bar (layout keys KORVA and TOLVANE): screen row and height, and its two looks.
constexpr int kKorvaVariant = 7;
constexpr int kTolvaneVariant = 9;
constexpr int kKorvaTimeBarRow = 369;
constexpr int kKorvaTimeBarHeight = 11;
constexpr uint32_t kTimeBarEmpty = 0x202a24ff;
constexpr uint32_t kTimeBarFilled = 0xf0b020ff;

// The SIVRO screen (layout key SIVRO): the panel's buttons are cut from both views' skins, so the
// skins carry them, named, in a look per state (normal, pressed, disabled); the chips carry no
// text (the station writes their values); the time bar's empty look on the normal skin, its
// filled look on the pressed one.
constexpr int kSivroVariant = 4;
struct SivroPart {
    int x, y, w, h;
    const char* board;   // the name on the board view's skin
    const char* track;   // on the racetrack view's skin
    bool chip;
};
const SivroPart kSivroParts[] = {
    {293, 950, 91, 48, "+", "+", false},           {198, 950, 91, 48, "-", "-", false},
    {34, 96, 140, 70, "ZERO", "ZERO", false},      {180, 21, 140, 70, "VOISINS", "VOISINS", false},
    {180, 96, 140, 70, "ORPHANS", "ORPHANS", false}, {34, 21, 140, 70, "TIERS", "TIERS", false},
    {1041, 97, 197, 72, "NEIGHBOURS", "NEIGHBOURS", false},
    {1041, 22, 48, 68, "1", "1", false},           {1091, 22, 48, 68, "2", "2", false},
    {1140, 22, 48, 68, "3", "3", false},           {1189, 22, 48, 68, "4", "4", false},
    {29, 811, 82, 81, "", "", true},               {111, 811, 82, 81, "", "", true},
    {192, 811, 82, 81, "", "", true},              {273, 811, 82, 81, "", "", true},
    {23, 905, 169, 94, "PAY", "PAY", false},       {392, 907, 163, 88, "STATISTICS", "STATISTICS", false},
    {563, 905, 169, 94, "RACETRACK", "TABLE", false}, {738, 905, 169, 94, "CLEAR", "CLEAR", false},
    {913, 905, 169, 94, "REPEAT", "DOUBLE", false}, {1088, 905, 169, 94, "START", "START", false},
};
constexpr uint32_t kSivroLooks[3] = {0x2f6fb0ff, 0x1d4470ff, 0x505050ff};
constexpr uint32_t kSivroChipLooks[3] = {0xd8c070ff, 0xf0e0a0ff, 0x707060ff};
constexpr SDL_Rect kSivroTimeBar{351, 100, 595, 39};

void PaintSivroPanel(SDL_Surface* target, bool track, int state,
                     const std::function<void(SDL_Surface*, const SDL_Rect&, uint32_t, const std::string&)>& cell)
{
    const int look = state < 3 ? state : 2;
    for (const SivroPart& part : kSivroParts)
        cell(target, SDL_Rect{part.x, part.y, part.w, part.h},
             part.chip ? kSivroChipLooks[look] : kSivroLooks[look], track ? part.track : part.board);
    if (!track && state <= 1)
        cell(target, kSivroTimeBar, state == 0 ? kTimeBarEmpty : kTimeBarFilled, "");
}

uint32_t ColourOf(const StateColours& c, int numberColour)
{
    switch (numberColour) {
    case 1: return c.red;
    case 0: return c.black;
    case 3: return c.green;
    default: return c.other;
    }
}

// 1 red, 0 black, 3 green for 0 and 00, -1 for the other fields.
int NumberColourOfField(int index)
{
    if (index == 0 || index == 37)
        return 3;
    if (index < 1 || index > 36)
        return -1;
    const bool oddIsRed = index <= 10 || (index >= 19 && index <= 28);
    return (index % 2 != 0) == oddIsRed ? 1 : 0;
}

// A field with an outline of its own (a racetrack pocket), on the board at (ox, oy), filled with the
// pixels the board's polygon rule gives it, darker along its edges, and its name over its centre:
// the picture the board module cuts out through the same outline.
void PaintOutline(SDL_Surface* target, const layouts::TrackField& f, int ox, int oy, uint32_t rgba,
                  const std::function<void(SDL_Surface*, const SDL_Rect&, uint32_t, const std::string&)>& cell)
{
    std::vector<board::Point> points;
    for (const layouts::Corner& c : f.corners)
        points.push_back({c.x, c.y});
    const board::Polygon outline = board::Polygon::FromPoints(points.data(), static_cast<int>(points.size()));
    int x = 0, y = 0, w = 0, h = 0;
    outline.BoundingBox(&x, &y, &w, &h);
    const uint32_t fill = SDL_MapRGBA(target->format, (rgba >> 24) & 0xff, (rgba >> 16) & 0xff, (rgba >> 8) & 0xff, 0xff);
    const uint32_t edge =
        SDL_MapRGBA(target->format, ((rgba >> 24) & 0xff) / 2, ((rgba >> 16) & 0xff) / 2, ((rgba >> 8) & 0xff) / 2, 0xff);
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (int row = y; row < y + h; ++row) {
        spans.clear();
        outline.RowSpans(row, x, x + w, spans);
        const bool rim = row < y + 2 || row >= y + h - 2;
        for (const auto& [from, to] : spans) {
            SDL_Rect line{ox + from, oy + row, to - from, 1};
            SDL_FillRect(target, &line, rim ? edge : fill);
            if (rim || to - from <= 4)
                continue;
            SDL_Rect left{ox + from, oy + row, 2, 1}, right{ox + to - 2, oy + row, 2, 1};
            SDL_FillRect(target, &left, edge);
            SDL_FillRect(target, &right, edge);
        }
    }
    const board::Point centre = outline.Centroid();
    cell(target, SDL_Rect{ox + centre.x - 30, oy + centre.y - 20, 60, 40}, 0x00000000, layouts::FieldName(f.index));
}

// The looks of a panel part by skin state (normal, hover = pressed, disable_win = off). A button's
// face is dark: its caption is light, and an inactive button keeps this face (the skins give no
// separate disabled look) with its caption dimmed to six tenths.
constexpr uint32_t kButtonLooks[3] = {0x1a2c44ff, 0x0e1a2aff, 0x242424ff};
constexpr uint32_t kLightLooks[3] = {0xd8c070ff, 0xb8a050ff, 0x8a8060ff};
constexpr uint32_t kMidLooks[3] = {0x6080a8ff, 0x50709aff, 0x505860ff};
constexpr uint32_t kChipLooks[6][3] = {
    {0x9a9a9aff, 0xc8c8c8ff, 0x5a5a5aff}, {0x6c9ce0ff, 0x9cc4f4ff, 0x4a5c74ff}, {0x70c080ff, 0xa0e0b0ff, 0x4a6a50ff},
    {0xe0b060ff, 0xf4d494ff, 0x7a6a4aff}, {0xe07a7aff, 0xf4a8a8ff, 0x7a4a4aff}, {0xb88ae0ff, 0xd8b8f4ff, 0x64507aff},
};
constexpr uint32_t kBoxLook = 0x18242cff;
constexpr uint32_t kLightBarEmpty = 0xe8e0c8ff;
constexpr uint32_t kLightBarFilled = 0xf0b020ff;

void PaintPanelParts(SDL_Surface* target, const std::vector<PanelPart>& parts, int state, const SkinPens& pens)
{
    const int look = state < 2 ? state : 2;
    for (const PanelPart& part : parts) {
        const SDL_Rect at{part.x, part.y, part.w, part.h};
        std::string text = look == 2 && !part.textWhenOff ? std::string() : part.text;
        // A text along the top: the face first, then the text alone in the face's upper third.
        std::string onTop;
        if (part.textAtTop)
            onTop.swap(text);
        std::string turned;
        if (part.turned && pens.turned)
            turned.swap(text);
        switch (part.look) {
        case PartLook::Button: pens.cell(target, at, kButtonLooks[look], text); break;
        case PartLook::LightButton: pens.cell(target, at, kLightLooks[look], text); break;
        case PartLook::MidButton: pens.cell(target, at, kMidLooks[look], text); break;
        case PartLook::Chip: pens.disc(target, at, kChipLooks[part.index % 6][look]); break;
        case PartLook::Bar:
            if (state <= 1)
                pens.cell(target, at, state == 0 ? kTimeBarEmpty : kTimeBarFilled, "");
            break;
        case PartLook::LightBar:
            if (state <= 1)
                pens.cell(target, at, state == 0 ? kLightBarEmpty : kLightBarFilled, "");
            break;
        case PartLook::Box: pens.cell(target, at, kBoxLook, ""); break;
        case PartLook::Caption: (pens.caption ? pens.caption : pens.cell)(target, at, 0x00000000, part.text); break;
        }
        if (!onTop.empty())
            pens.cell(target, SDL_Rect{part.x, part.y + 3, part.w, part.h * 3 / 10}, 0x00000000, onTop);
        if (!turned.empty())
            pens.turned(target, SDL_Rect{part.x + 2, part.y + 2, part.w - 4, part.h - 4}, kButtonLooks[look], turned);
    }
}

} // namespace

bool PaintSkin(SDL_Surface* target, int layoutVariant, int screenW, int screenH, bool doubleZero, bool track, int state,
               const SkinPens& pens)
{
    if (target == nullptr || state < 0 || state > 3)
        return false;
    const auto& cell = pens.cell;
    const StateColours& c = kStates[state];
    cell(target, SDL_Rect{0, 0, target->w, target->h}, c.felt, "");
    layouts::LayoutBoard own;
    if (layouts::MakeLayoutBoard(layoutVariant, doubleZero, own)) {
        // The layout's buttons where the board module cuts them out: the racetrack's pockets on its
        // racetrack view, else (and on the table view) the board buttons, named on the table view.
        if (layoutVariant == kSivroVariant)
            PaintSivroPanel(target, track, state, cell);
        if (track && !own.trackFields.empty()) {
            for (const layouts::TrackField& f : own.trackFields) {
                const uint32_t colour = ColourOf(c, NumberColourOfField(f.index));
                if (!f.corners.empty())
                    PaintOutline(target, f, own.boardX, own.boardY, colour, cell);
                else if (f.w > 0 && f.h > 0)
                    cell(target, SDL_Rect{own.boardX + f.left, own.boardY + f.top, f.w, f.h}, colour,
                         layouts::FieldName(f.index));
            }
            PaintPanelParts(target, PanelParts(layoutVariant, doubleZero, track), state, pens);
            return true;
        }
        for (const layouts::BoardField& f : own.fields)
            cell(target, SDL_Rect{own.boardX + f.left, own.boardY + f.top, f.w, f.h},
                 ColourOf(c, NumberColourOfField(f.index)), track ? "" : layouts::FieldName(f.index));
        // KORVA's bets-open time bar is cut from the board view along the board's top edge: its
        // empty look from the normal skin, its filled look from the hover skin.
        if (!track && (layoutVariant == kKorvaVariant || layoutVariant == kTolvaneVariant) && state <= 1)
            cell(target, SDL_Rect{0, kKorvaTimeBarRow, screenW, kKorvaTimeBarHeight},
                 state == 0 ? kTimeBarEmpty : kTimeBarFilled, "");
        PaintPanelParts(target, PanelParts(layoutVariant, doubleZero, track), state, pens);
        return true;
    }
    const layouts::BoardTable table = layouts::MakeBoardTable(screenW, screenH, doubleZero);
    for (const layouts::BoardCell& b : table.cells) {
        if (b.label.empty())
            continue;   // the joins lie on the lines between the numbers
        cell(target, SDL_Rect{b.left, b.top, b.w, b.h}, ColourOf(c, b.colour), track ? "" : b.label);
    }
    if (track) {
        // The racetrack view of the stand-ins shows the board without its numbers, titled.
        cell(target, SDL_Rect{table.left, table.top + table.height / 2 - 40, table.width, 80}, 0x00000000,
             "RACETRACK");
    }
    return true;
}

} // namespace assetgen
