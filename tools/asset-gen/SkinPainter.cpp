// The full-screen skins of the betting board: a layout's own board fields, or the stand-in
// layouts' board table, painted in the colours of one state (normal, hover, win, disabled), the
// board view or the racetrack view.
#include "SkinPainter.h"

#include "layouts/common/BoardTable.h"
#include "layouts/common/LayoutBoard.h"

#include <SDL.h>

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

} // namespace

bool PaintSkin(SDL_Surface* target, int layoutVariant, int screenW, int screenH, bool doubleZero, bool track, int state,
               const std::function<void(SDL_Surface*, const SDL_Rect&, uint32_t, const std::string&)>& cell)
{
    if (target == nullptr || state < 0 || state > 3)
        return false;
    const StateColours& c = kStates[state];
    cell(target, SDL_Rect{0, 0, target->w, target->h}, c.felt, "");
    layouts::LayoutBoard own;
    if (layouts::MakeLayoutBoard(layoutVariant, doubleZero, own)) {
        // The layout's board buttons where the board module cuts them out; no racetrack view.
        for (const layouts::BoardField& f : own.fields)
            cell(target, SDL_Rect{own.boardX + f.left, own.boardY + f.top, f.w, f.h},
                 ColourOf(c, NumberColourOfField(f.index)), track ? "" : layouts::FieldName(f.index));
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
