// The SIVRO board (1280 x 1024 screen, board from screen row 176, 1280 x 608), in board coordinates
// (screen y = board y + 176). The table view: the zero column on the left (00 above 0 with a double
// zero), the numbers 1 to 36 in twelve columns of three placed by a truncating rule (3, 6, ..., 36
// on top), the dozens below the numbers, the even chances below them with red left of black, and
// the column bets at the right end. The bet grid: 44 x 51 cells from x 92, rows 0 and 1 overlapping
// by 4 pixels (the hit test's scan order gives the overlap to row 0). The racetrack view of the
// double-zero wheel, a rectangle with cut corners, is the one PALVIN draws (the same outlines 176
// rows higher): pentagons for the numbers, triangles for the neighbour splits, and three disabled
// sector rectangles on the row-10 cells 21 to 23. The single-zero oval is not built yet.
#include "layouts/common/LayoutBoard.h"

#include <iterator>

namespace layouts {

namespace {

constexpr int kSivroBoardY = 176;
constexpr int kSivroDoubleZero = 37;   // the index and number of 00

// The top edge of the bet grid's row y: a running top from 26, 51 per row and 1 more after rows 2
// and 4; row 0 sits 4 pixels below its running top.
constexpr int kSivroRowTop[7] = {30, 77, 128, 180, 231, 283, 334};

void AddSivroTable(LayoutBoard& b, bool doubleZero)
{
    if (doubleZero) {
        b.fields.push_back({kSivroDoubleZero, 14, 121, 70, 117});
        b.fields.push_back({0, 14, 239, 70, 117});
    } else {
        b.fields.push_back({0, 10, 50, 103, 310});
    }
    // Number n: column c = (n - 1) div 3, row r = (n - 1) mod 3 (0 the bottom); the places cut
    // toward zero after the addition.
    for (int n = 1; n <= 36; ++n) {
        const int c = (n - 1) / 3, r = (n - 1) % 3;
        const int x = static_cast<int>(114 + 88.5 * c);
        const int y = static_cast<int>(50 + 103.5 * (2 - r));
        b.fields.push_back({n, x, y, 88, 104});
    }
    static const BoardField kSivroOutside[] = {
        {38, 114, 360, 354, 101}, {39, 468, 360, 353, 101}, {40, 821, 360, 353, 101}, {44, 114, 463, 177, 101},
        {45, 291, 463, 177, 101}, {47, 468, 463, 177, 101}, {46, 644, 463, 177, 101}, {48, 821, 463, 177, 101},
        {49, 998, 463, 177, 101}, {41, 1176, 51, 88, 103},  {42, 1176, 153, 88, 103}, {43, 1176, 256, 88, 103},
    };
    b.fields.insert(b.fields.end(), std::begin(kSivroOutside), std::end(kSivroOutside));

    for (int x = 1; x <= 24; ++x)
        for (int y = 0; y <= 6; ++y)
            b.spots.push_back(RectSpot(x, y, 92 + 44 * (x - 1), kSivroRowTop[y], 44, 51,
                                       x == 1 ? ColumnOneLinks(y, doubleZero) : NumberAreaLinks(x, y)));
    if (doubleZero) {
        b.spots.push_back(RectSpot(0, 1, 12, 121, 56, 88, {kSivroDoubleZero}));
        b.spots.push_back(RectSpot(0, 3, 12, 209, 56, 60, {kSivroDoubleZero, 0}));
        b.spots.push_back(RectSpot(0, 5, 12, 269, 56, 88, {0}));
    } else {
        b.spots.push_back(RectSpot(0, 3, 23, 52, 89, 305, {0}));
    }
    AddOutsideCells(b, {
                           {5, 8, 116, 361, 350, 99, 38, false, 0, 0},
                           {13, 8, 470, 361, 350, 99, 39, false, 0, 0},
                           {21, 8, 823, 361, 350, 99, 40, false, 0, 0},
                           {3, 7, 116, 464, 173, 99, 44, false, 0, 0},
                           {7, 7, 293, 464, 173, 99, 45, false, 0, 0},
                           {15, 7, 470, 464, 173, 99, 47, false, 0, 0},
                           {11, 7, 646, 464, 173, 99, 46, false, 0, 0},
                           {19, 7, 823, 464, 173, 99, 48, false, 0, 0},
                           {23, 7, 1000, 464, 173, 99, 49, false, 0, 0},
                           {25, 1, 1177, 52, 85, 100, 41, false, 0, 0},
                           {25, 3, 1177, 155, 85, 100, 42, false, 0, 0},
                           {25, 5, 1177, 258, 85, 100, 43, false, 0, 0},
                       });
}

} // namespace

LayoutBoard MakeBoardSIVRO(bool doubleZero)
{
    LayoutBoard b;
    b.boardX = 0;
    b.boardY = kSivroBoardY;
    b.boardW = 1280;
    b.boardH = 608;
    b.chipW = 45;
    b.chipH = 47;
    b.chipTextColour = 0x000000;
    AddSivroTable(b, doubleZero);
    if (doubleZero) {
        static const int kSivroSectorCells[4] = {0, 21, 22, 23};   // areas 54 to 56
        AddDoubleZeroOvalTrack(b, kSivroBoardY, false, kSivroSectorCells);
    }
    return b;
}

} // namespace layouts
