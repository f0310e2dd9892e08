#pragma once
// The board tables of a layout that has its own board: where the board lies on the screen, the
// board buttons (the painted fields: numbers, outside bets, corner fields) and the hot spots (one
// per bet cell: its touch rectangle, its chip's place and the buttons it lights), all rectangles
// in board coordinates (screen coordinates minus the board's corner). Pure data, no SDL: the
// layouts' board modules build their tables from it and the artwork generator paints the same
// rectangles into the layout's skins, so what is seen is what is hit.
#include <string>
#include <vector>

namespace layouts {

struct BoardField {
    int index = 0;                            // board-button index (0..36, 37 = 00, 38..49, 51, 52)
    int left = 0, top = 0, w = 0, h = 0;      // board coordinates
};

struct BoardSpot {
    int x = 0, y = 0;                         // the cell of the 26 x 11 grid
    int left = 0, top = 0, w = 0, h = 0;      // board coordinates
    bool placed = false;                      // the chip at (dx, dy) from the corner, else at the centroid
    int dx = 0, dy = 0;
    std::vector<int> links;                   // board-button indexes lit with the cell, in order
};

struct LayoutBoard {
    int boardX = 0, boardY = 0, boardW = 0, boardH = 0;
    int chipW = 0, chipH = 0;
    int chipTextColour = 0xFFFFFF;            // 0xRRGGBB
    std::vector<BoardField> fields;           // by index, ascending
    std::vector<BoardSpot> spots;             // in the order the module builds them
    const BoardField* Field(int index) const;
    const BoardSpot* Spot(int x, int y) const;
};

// The layouts with a board of their own: OSKEL (variant 5) and MARLET (6).
LayoutBoard MakeBoardOSKEL(bool doubleZero);
LayoutBoard MakeBoardMARLET(bool doubleZero);
// The own board of a layout variant; false (table untouched) for a layout on the stand-in board.
bool MakeLayoutBoard(int layoutVariant, bool doubleZero, LayoutBoard& board);

// What both own boards share: the links of the number area's cell (x 2..24, y 0..6), and the
// outside field's button followed by the numbers it covers (38..49).
std::vector<int> NumberAreaLinks(int x, int y);
// The links of column 1's cell (1, y) next to the zero column of that wheel.
std::vector<int> ColumnOneLinks(int y, bool doubleZero);
std::vector<int> OutsideLinks(int index);

// An outside cell (dozen, even chance, column) of a layout's table: its rectangle, its field's
// button and its chip's place.
struct OutsideCell {
    int x, y, left, top, w, h, button;
    bool placed;
    int dx, dy;
};
// Appends the cells, each linked to its field's button and the numbers the field covers.
void AddOutsideCells(LayoutBoard& board, const std::vector<OutsideCell>& cells);

// The name painted on a board button (the number, "00", the outside bet's), "" for the corner fields.
std::string FieldName(int index);

} // namespace layouts
