// The OSKEL board (1024 x 768 screen, board from screen row 25): single zero only, in board
// coordinates (screen x = board x, screen y = board y + 25). With "IS_DOUBLE_ZERO" set the board
// has no zero at all and the cells of column 1 light nothing (the station's defaults for this
// layout keep it at 0).
#include "layouts/common/LayoutBoard.h"

#include <iterator>

namespace layouts {

namespace {

// Lefts of the number area's columns 1..24 (35 wide for odd x, 36 for even x, from 69).
int OskelColumnLeft(int x)
{
    int left = 69;
    for (int i = 1; i < x; ++i)
        left += i % 2 == 1 ? 35 : 36;
    return left;
}

} // namespace

LayoutBoard MakeBoardOSKEL(bool doubleZero)
{
    LayoutBoard b;
    b.boardX = 0;
    b.boardY = 25;
    b.boardW = 1024;
    b.boardH = 437;
    b.chipW = b.chipH = 35;
    b.chipTextColour = 0xFFFFFF;

    // The board buttons: the zero, the numbers (3, 6, ..., 36 on top), the dozens under them, the
    // columns right of them and the even chances at the bottom, black left of red.
    if (!doubleZero)
        b.fields.push_back({0, 16, 18, 73, 244});
    for (int n = 1; n <= 36; ++n) {
        const int c = (n - 1) / 3, r = 2 - (n - 1) % 3;
        b.fields.push_back({n, 87 + 71 * c, 19 + 81 * r, 70, 80});
    }
    static const BoardField kOutsideFields[] = {
        {38, 89, 262, 281, 78},  {39, 372, 262, 281, 78}, {40, 655, 262, 281, 78}, {41, 938, 19, 69, 79},
        {42, 938, 100, 69, 79},  {43, 938, 181, 69, 79},  {44, 88, 352, 140, 79},  {45, 230, 352, 141, 79},
        {46, 373, 352, 138, 79}, {47, 513, 352, 141, 79}, {48, 656, 352, 138, 79}, {49, 796, 352, 140, 79},
    };
    b.fields.insert(b.fields.end(), std::begin(kOutsideFields), std::end(kOutsideFields));

    // The number area, column by column; column 1 links the zero only on the single-zero board.
    for (int x = 1; x <= 24; ++x) {
        for (int y = 0; y <= 6; ++y) {
            BoardSpot s;
            s.x = x;
            s.y = y;
            s.left = OskelColumnLeft(x);
            s.top = 1 + 40 * y;
            s.w = x % 2 == 1 ? 35 : 36;
            s.h = 35;
            s.links = x == 1 ? (doubleZero ? std::vector<int>{} : ColumnOneLinks(y, false)) : NumberAreaLinks(x, y);
            b.spots.push_back(s);
        }
    }
    if (!doubleZero) {
        BoardSpot zero;
        zero.x = 0;
        zero.y = 3;
        zero.left = 23;
        zero.top = 48;
        zero.w = 43;
        zero.h = 179;
        zero.links = {0};
        b.spots.push_back(zero);
    }
    // The outside cells lie inside their fields: dozens, even chances, columns.
    AddOutsideCells(b, {
                           {5, 8, 108, 278, 244, 59, 38, true, 140, 28},
                           {13, 8, 390, 278, 244, 59, 39, true, 140, 28},
                           {21, 8, 674, 278, 244, 59, 40, true, 140, 28},
                           {3, 7, 93, 370, 130, 54, 44, true, 70, 16},
                           {7, 7, 236, 370, 130, 54, 45, true, 70, 16},
                           {11, 7, 377, 370, 130, 54, 46, true, 70, 16},
                           {15, 7, 519, 370, 130, 54, 47, true, 70, 16},
                           {19, 7, 660, 370, 130, 54, 48, true, 70, 16},
                           {23, 7, 801, 370, 130, 54, 49, true, 70, 16},
                           {25, 1, 949, 20, 56, 75, 41, false, 0, 0},
                           {25, 3, 949, 101, 56, 75, 42, false, 0, 0},
                           {25, 5, 949, 182, 56, 75, 43, false, 0, 0},
                       });
    return b;
}

} // namespace layouts
