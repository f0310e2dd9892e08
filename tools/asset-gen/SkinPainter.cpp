// The full-screen skins of the betting board: the stand-in layouts' board table painted in the
// colours of one state (normal, hover, win, disabled), the board view or the racetrack view.
#include "SkinPainter.h"

#include "layouts/common/BoardTable.h"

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

} // namespace

bool PaintSkin(SDL_Surface* target, int screenW, int screenH, bool doubleZero, bool track, int state,
               const std::function<void(SDL_Surface*, const SDL_Rect&, uint32_t, const std::string&)>& cell)
{
    if (target == nullptr || state < 0 || state > 3)
        return false;
    const StateColours& c = kStates[state];
    cell(target, SDL_Rect{0, 0, target->w, target->h}, c.felt, "");
    const layouts::BoardTable table = layouts::MakeBoardTable(screenW, screenH, doubleZero);
    for (const layouts::BoardCell& b : table.cells) {
        if (b.label.empty())
            continue;   // the joins lie on the lines between the numbers
        uint32_t colour = c.other;
        if (b.colour == 1)
            colour = c.red;
        else if (b.colour == 0)
            colour = c.black;
        else if (b.colour == 3)
            colour = c.green;
        cell(target, SDL_Rect{b.left, b.top, b.w, b.h}, colour, track ? "" : b.label);
    }
    if (track) {
        // The racetrack view of the stand-ins shows the board without its numbers, titled.
        cell(target, SDL_Rect{table.left, table.top + table.height / 2 - 40, table.width, 80}, 0x00000000,
             "RACETRACK");
    }
    return true;
}

} // namespace assetgen
