// The OSKEL board (1024 x 768 screen, board from screen row 25): single zero only. The fields are
// written as screen positions and moved to board coordinates here. With "IS_DOUBLE_ZERO" set the
// board has no zero at all and the cells of column 1 light nothing (the station's defaults for
// this layout keep it at 0).
#include "layouts/common/LayoutBoard.h"

namespace layouts {

namespace {

constexpr int kBoardX = 0, kBoardY = 25;

// A field or cell given in screen coordinates, stored in board coordinates.
BoardField OskelField(int index, int left, int top, int w, int h)
{
    return BoardField{index, left - kBoardX, top - kBoardY, w, h};
}

BoardSpot OskelSpot(int x, int y, int left, int top, int w, int h)
{
    BoardSpot s;
    s.x = x;
    s.y = y;
    s.left = left - kBoardX;
    s.top = top - kBoardY;
    s.w = w;
    s.h = h;
    return s;
}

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
    b.boardX = kBoardX;
    b.boardY = kBoardY;
    b.boardW = 1024;
    b.boardH = 437;
    b.chipW = b.chipH = 35;
    b.chipTextColour = 0xFFFFFF;

    // The board buttons.
    if (!doubleZero)
        b.fields.push_back(OskelField(0, 16, 18 + kBoardY, 73, 244));
    for (int n = 1; n <= 36; ++n) {
        const int c = (n - 1) / 3, r = 2 - (n - 1) % 3;
        b.fields.push_back(OskelField(n, 87 + 71 * c, 19 + 81 * r + kBoardY, 70, 80));
    }
    b.fields.push_back(OskelField(38, 89, 262 + kBoardY, 281, 78));
    b.fields.push_back(OskelField(39, 372, 262 + kBoardY, 281, 78));
    b.fields.push_back(OskelField(40, 655, 262 + kBoardY, 281, 78));
    b.fields.push_back(OskelField(41, 938, 19 + kBoardY, 69, 79));
    b.fields.push_back(OskelField(42, 938, 100 + kBoardY, 69, 79));
    b.fields.push_back(OskelField(43, 938, 181 + kBoardY, 69, 79));
    b.fields.push_back(OskelField(44, 88, 352 + kBoardY, 140, 79));
    b.fields.push_back(OskelField(45, 230, 352 + kBoardY, 141, 79));
    b.fields.push_back(OskelField(46, 373, 352 + kBoardY, 138, 79));
    b.fields.push_back(OskelField(47, 513, 352 + kBoardY, 141, 79));
    b.fields.push_back(OskelField(48, 656, 352 + kBoardY, 138, 79));
    b.fields.push_back(OskelField(49, 796, 352 + kBoardY, 140, 79));

    // The number area, column by column; column 1 links the zero only on the single-zero board.
    static const std::vector<int> kColumnOne[7] = {{0, 1, 2, 3}, {0, 3}, {0, 2, 3}, {0, 2}, {0, 1, 2}, {0, 1}, {0, 1, 2, 3}};
    for (int x = 1; x <= 24; ++x) {
        for (int y = 0; y <= 6; ++y) {
            BoardSpot s = OskelSpot(x, y, OskelColumnLeft(x), 1 + 40 * y + kBoardY, x % 2 == 1 ? 35 : 36, 35);
            if (x == 1)
                s.links = doubleZero ? std::vector<int>{} : kColumnOne[y];
            else
                s.links = NumberAreaLinks(x, y);
            b.spots.push_back(s);
        }
    }
    if (!doubleZero) {
        BoardSpot zero = OskelSpot(0, 3, 23, 48 + kBoardY, 43, 179);
        zero.links = {0};
        b.spots.push_back(zero);
    }
    // The outside cells lie inside their fields: dozens, even chances, columns.
    struct Outside {
        int x, y, left, top, w, h, button;
        bool placed;
        int dx, dy;
    };
    static const Outside kOutside[] = {
        {5, 8, 108, 278, 244, 59, 38, true, 140, 28},  {13, 8, 390, 278, 244, 59, 39, true, 140, 28},
        {21, 8, 674, 278, 244, 59, 40, true, 140, 28}, {3, 7, 93, 370, 130, 54, 44, true, 70, 16},
        {7, 7, 236, 370, 130, 54, 45, true, 70, 16},   {11, 7, 377, 370, 130, 54, 46, true, 70, 16},
        {15, 7, 519, 370, 130, 54, 47, true, 70, 16},  {19, 7, 660, 370, 130, 54, 48, true, 70, 16},
        {23, 7, 801, 370, 130, 54, 49, true, 70, 16},  {25, 1, 949, 20, 56, 75, 41, false, 0, 0},
        {25, 3, 949, 101, 56, 75, 42, false, 0, 0},    {25, 5, 949, 182, 56, 75, 43, false, 0, 0},
    };
    for (const Outside& o : kOutside) {
        BoardSpot s = OskelSpot(o.x, o.y, o.left, o.top + kBoardY, o.w, o.h);
        s.placed = o.placed;
        s.dx = o.dx;
        s.dy = o.dy;
        s.links = OutsideLinks(o.button);
        b.spots.push_back(s);
    }
    return b;
}

} // namespace layouts
