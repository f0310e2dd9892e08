// The MARLET board (1024 x 768 screen, board from screen row 85), written directly in board
// coordinates: dozens above the numbers, even chances below them with red left of black, two
// corner fields (51, 52) that no cell lights. The dozen and even-chance cells cover only part of
// their fields: a touch on the rest selects nothing or the row-0 or row-6 cell under it.
#include "layouts/common/LayoutBoard.h"

#include <iterator>

namespace layouts {

LayoutBoard MakeBoardMARLET(bool doubleZero)
{
    LayoutBoard b;
    b.boardX = 0;
    b.boardY = 85;
    b.boardW = 1024;
    b.boardH = 352;
    b.chipW = b.chipH = 35;
    b.chipTextColour = 0xCCCCCC;

    // The board buttons.
    if (doubleZero)
        b.fields.push_back({0, 21, 176, 72, 106});
    else
        b.fields.push_back({0, 21, 70, 72, 212});
    for (int n = 1; n <= 36; ++n) {
        const int c = (n - 1) / 3, r = 2 - (n - 1) % 3;
        b.fields.push_back({n, 92 + 70 * c, 71 + 70 * r, 70, 70});
    }
    if (doubleZero)
        b.fields.push_back({37, 21, 70, 72, 106});
    static const BoardField kOutsideFields[] = {
        {38, 92, 0, 281, 71},    {39, 372, 0, 281, 71},   {40, 652, 0, 281, 71},   {41, 932, 71, 70, 70},
        {42, 932, 141, 70, 70},  {43, 932, 211, 70, 70},  {44, 92, 281, 140, 70},  {45, 232, 281, 140, 70},
        {46, 512, 281, 140, 70}, {47, 372, 281, 140, 70}, {48, 652, 281, 140, 70}, {49, 792, 281, 140, 70},
        {51, 21, 0, 71, 71},     {52, 21, 281, 71, 71},   // the corner fields
    };
    b.fields.insert(b.fields.end(), std::begin(kOutsideFields), std::end(kOutsideFields));

    // The number area, column by column, then the zero column of the game in force.
    for (int x = 1; x <= 24; ++x)
        for (int y = 0; y <= 6; ++y)
            b.spots.push_back(RectSpot(x, y, 39 + 35 * x, 53 + 35 * y, 35, 35,
                                   x == 1 ? ColumnOneLinks(y, doubleZero) : NumberAreaLinks(x, y)));
    if (doubleZero) {
        b.spots.push_back(RectSpot(0, 1, 24, 71, 50, 82, {37}));
        b.spots.push_back(RectSpot(0, 3, 24, 155, 50, 42, {37, 0}));
        b.spots.push_back(RectSpot(0, 5, 24, 198, 50, 82, {0}));
    } else {
        b.spots.push_back(RectSpot(0, 3, 24, 71, 50, 210, {0}));
    }
    // Dozens, even chances (the black field right of the red one, their chips off-centre), columns.
    AddOutsideCells(b, {
                           {5, 8, 92, 0, 280, 50, 38, true, 140, 28},
                           {13, 8, 372, 0, 280, 50, 39, true, 140, 28},
                           {21, 8, 652, 0, 280, 50, 40, true, 140, 28},
                           {3, 7, 92, 302, 140, 50, 44, true, 70, 16},
                           {7, 7, 232, 302, 140, 50, 45, true, 70, 16},
                           {11, 7, 512, 302, 140, 50, 46, true, 110, 10},
                           {15, 7, 372, 302, 140, 50, 47, true, 30, 10},
                           {19, 7, 652, 302, 140, 50, 48, true, 70, 16},
                           {23, 7, 792, 302, 140, 50, 49, true, 70, 16},
                           {25, 1, 932, 71, 70, 70, 41, false, 0, 0},
                           {25, 3, 932, 141, 70, 70, 42, false, 0, 0},
                           {25, 5, 932, 211, 70, 70, 43, false, 0, 0},
                       });
    return b;
}

} // namespace layouts
