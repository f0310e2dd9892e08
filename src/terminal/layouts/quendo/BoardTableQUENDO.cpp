// The QUENDO board's tables until the layout's painted board arrives: the stand-in board's cells
// (layouts/common/BoardTable.h) placed in the QUENDO board rectangle (0, 370, 1920 x 580), between
// the repeat and undo buttons on the left and right and above the special bets; no racetrack.
// Pure data: the board module builds its buttons and spots from it, the artwork generator paints
// the same fields into QUENDO's skins.
#include "layouts/common/BoardTable.h"
#include "layouts/common/LayoutBoard.h"

#include <map>
#include <string>

namespace layouts {

namespace {

constexpr int kBoardX = 0, kBoardY = 370, kBoardW = 1920, kBoardH = 580;
// Where the table's cells lie on the screen.
constexpr int kTableLeft = 290, kTableTop = 385, kTableW = 1340, kTableH = 555;

// The board button of a labelled stand-in cell; -1 for a join.
int FieldIndexOf(const BoardCell& cell)
{
    if (cell.label.empty())
        return -1;
    if (cell.label == "00")
        return 37;
    if (cell.x == 25)
        return cell.y == 1 ? 41 : cell.y == 3 ? 42 : 43;
    static const std::map<std::string, int> kOutside = {{"1st 12", 38}, {"2nd 12", 39}, {"3rd 12", 40},
                                                        {"1-18", 44},   {"EVEN", 45},   {"BLACK", 46},
                                                        {"RED", 47},    {"ODD", 48},    {"19-36", 49}};
    auto it = kOutside.find(cell.label);
    if (it != kOutside.end())
        return it->second;
    return std::stoi(cell.label);
}

std::vector<int> LinksOf(const BoardCell& cell, int field, bool doubleZero)
{
    if (cell.x == 0) {
        if (!doubleZero)
            return {0};
        if (cell.y == 1)
            return {37};
        if (cell.y == 5)
            return {0};
        return {37, 0};
    }
    if (field >= 38)
        return OutsideLinks(field);
    if (cell.x == 1)
        return ColumnOneLinks(cell.y, doubleZero);
    return NumberAreaLinks(cell.x, cell.y);
}

} // namespace

LayoutBoard MakeBoardQUENDO(bool doubleZero)
{
    LayoutBoard b;
    b.boardX = kBoardX;
    b.boardY = kBoardY;
    b.boardW = kBoardW;
    b.boardH = kBoardH;
    b.chipW = 50;
    b.chipH = 50;
    b.chipTextColour = 0x000000;   // black values on the chips

    const BoardTable table = MakeBoardTable(1920, 1080, doubleZero);
    // Board coordinates of a stand-in screen value, stretched from the stand-in table's rectangle
    // to QUENDO's.
    auto bx = [&](int sx) { return kTableLeft - kBoardX + (sx - table.left) * kTableW / table.width; };
    auto by = [&](int sy) { return kTableTop - kBoardY + (sy - table.top) * kTableH / table.height; };
    std::map<int, BoardField> fields;
    for (const BoardCell& cell : table.cells) {
        const int left = bx(cell.left), top = by(cell.top);
        const int w = bx(cell.left + cell.w) - left, h = by(cell.top + cell.h) - top;
        const int field = FieldIndexOf(cell);
        if (field >= 0)
            fields[field] = BoardField{field, left, top, w, h};
        b.spots.push_back(RectSpot(cell.x, cell.y, left, top, w, h, LinksOf(cell, field, doubleZero)));
    }
    for (const auto& [index, field] : fields)
        b.fields.push_back(field);
    return b;
}

} // namespace layouts
