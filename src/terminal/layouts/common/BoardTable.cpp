#include "layouts/common/BoardTable.h"

#include <algorithm>

namespace layouts {

namespace {

// The reference geometry (1920 x 1080): column widths of x 0..25 and row heights of y 0..8.
constexpr int kRefW = 1920, kRefH = 1080;
constexpr int kRefLeft = 142, kRefTop = 110;
constexpr int kZeroW = 110, kNumberW = 96, kJoinW = 22, kColumnBetW = 110;
constexpr int kNumberH = 96, kJoinH = 22, kOutsideH = 80;

int ColumnWidth(int x)
{
    if (x == 0)
        return kZeroW;
    if (x == 25)
        return kColumnBetW;
    return x % 2 == 0 ? kNumberW : kJoinW;
}

int RowHeight(int y)
{
    if (y >= 7)
        return kOutsideH;
    return y % 2 == 1 ? kNumberH : kJoinH;
}

int ColumnLeft(int x)
{
    int left = 0;
    for (int i = 0; i < x; ++i)
        left += ColumnWidth(i);
    return left;
}

int RowTop(int y)
{
    int top = 0;
    for (int i = 0; i < y; ++i)
        top += RowHeight(i);
    return top;
}

int ColourCodeOf(int n)
{
    if (n == 0 || n == 37)
        return 3;
    const bool odd = n % 2 != 0;
    const bool oddIsRed = n <= 10 || (n >= 19 && n <= 28);
    return odd == oddIsRed ? 1 : 0;
}

struct Outside {
    int x, y, span;   // span: number columns on each side of x (in grid columns)
    const char* name;
};
constexpr Outside kOutside[] = {
    {3, 7, 1, "1-18"},   {7, 7, 1, "EVEN"},   {11, 7, 1, "BLACK"}, {15, 7, 1, "RED"},
    {19, 7, 1, "ODD"},   {23, 7, 1, "19-36"}, {5, 8, 3, "1st 12"}, {13, 8, 3, "2nd 12"},
    {21, 8, 3, "3rd 12"},
};

} // namespace

const BoardCell* BoardTable::HitTest(int px, int py) const
{
    // Joins are listed after the cells they lie on: the last match wins.
    const BoardCell* hit = nullptr;
    for (const BoardCell& cell : cells)
        if (cell.Contains(px, py))
            hit = &cell;
    return hit;
}

const BoardCell* BoardTable::Find(int x, int y) const
{
    for (const BoardCell& cell : cells)
        if (cell.x == x && cell.y == y)
            return &cell;
    return nullptr;
}

BoardTable MakeBoardTable(int screenW, int screenH, bool doubleZero)
{
    const double sx = static_cast<double>(screenW) / kRefW;
    const double sy = static_cast<double>(screenH) / kRefH;
    auto X = [&](int v) { return static_cast<int>(v * sx + 0.5); };
    auto Y = [&](int v) { return static_cast<int>(v * sy + 0.5); };

    BoardTable table;
    table.left = X(kRefLeft);
    table.top = Y(kRefTop);
    table.width = X(ColumnLeft(26));
    table.height = Y(RowTop(9));

    std::vector<BoardCell> numbers;
    std::vector<BoardCell> joins;
    auto add = [&](std::vector<BoardCell>& into, int x, int y, int l, int t, int w, int h, std::string label,
                   int colour) {
        BoardCell cell;
        cell.x = x;
        cell.y = y;
        cell.left = X(kRefLeft + l);
        cell.top = Y(kRefTop + t);
        cell.w = std::max(1, X(kRefLeft + l + w) - cell.left);
        cell.h = std::max(1, Y(kRefTop + t + h) - cell.top);
        cell.label = std::move(label);
        cell.colour = colour;
        into.push_back(cell);
    };
    auto grid = [&](std::vector<BoardCell>& into, int x, int y, std::string label, int colour) {
        add(into, x, y, ColumnLeft(x), RowTop(y), ColumnWidth(x), RowHeight(y), std::move(label), colour);
    };

    // The zero column: one zero over the number rows, or 00 above and 0 below with their split.
    const int numbersTop = RowTop(0), numbersBottom = RowTop(7);
    if (doubleZero) {
        const int middle = (numbersTop + numbersBottom) / 2;
        add(numbers, 0, 1, 0, numbersTop, kZeroW, middle - numbersTop, "00", 3);
        add(numbers, 0, 5, 0, middle, kZeroW, numbersBottom - middle, "0", 3);
        add(joins, 0, 3, 0, middle - kJoinH / 2, kZeroW, kJoinH, "", -1);
    } else {
        add(numbers, 0, 3, 0, numbersTop, kZeroW, numbersBottom - numbersTop, "0", 3);
    }
    // The numbers, 1 to 36: column x = 2 + 2 * ((n - 1) / 3), row 5 / 3 / 1 for n mod 3 = 1 / 2 / 0.
    for (int x = 2; x <= 24; x += 2) {
        const int b = (x - 2) / 2 * 3 + 1;
        grid(numbers, x, 5, std::to_string(b), ColourCodeOf(b));
        grid(numbers, x, 3, std::to_string(b + 1), ColourCodeOf(b + 1));
        grid(numbers, x, 1, std::to_string(b + 2), ColourCodeOf(b + 2));
    }
    // The column bets.
    for (int y : {1, 3, 5})
        grid(numbers, 25, y, "2to1", -1);
    // The outside bets under the numbers.
    for (const Outside& o : kOutside) {
        const int l = ColumnLeft(o.x - o.span);
        const int r = ColumnLeft(o.x + o.span + 1);
        add(numbers, o.x, o.y, l, RowTop(o.y), r - l, RowHeight(o.y), o.name, -1);
    }
    // The joins: every other cell of rows 0 to 6 in columns 1 to 24 (and the zero's own).
    for (int x = 1; x <= 24; ++x) {
        for (int y = 0; y <= 6; ++y) {
            const bool numberCell = x % 2 == 0 && y % 2 == 1;
            if (numberCell)
                continue;
            grid(joins, x, y, "", -1);
        }
    }
    table.cells = numbers;
    table.cells.insert(table.cells.end(), joins.begin(), joins.end());
    return table;
}

} // namespace layouts
