#pragma once
// The board tables of a layout that has its own board: where the board lies on the screen, the
// board buttons (the painted fields: numbers, outside bets, corner fields) and the hot spots (one
// per bet cell: its touch outline, its chip's place and the buttons it lights) of the table view
// and, for a layout with a racetrack, of the racetrack view; all positions in board coordinates
// (screen coordinates minus the board's corner). Pure data, no SDL: the layouts' board modules
// build their tables from it and the artwork generator paints the same outlines into the layout's
// skins, so what is seen is what is hit.
#include <string>
#include <vector>

namespace layouts {

struct Corner {
    int x = 0, y = 0;
    bool operator==(const Corner&) const = default;
};

struct BoardField {
    int index = 0;                            // board-button index (0..36, 37 = 00, 38..49, 51, 52)
    int left = 0, top = 0, w = 0, h = 0;      // board coordinates
};

// A racetrack button: a field with an outline of its own (its corners; none for a rectangle) and
// a caption moved from where the board base puts it, or placed with its panel's top left at
// (captionX, captionY) (board coordinates).
struct TrackField {
    int index = 0;
    int left = 0, top = 0, w = 0, h = 0;
    std::vector<Corner> corners;
    int captionDx = 0, captionDy = 0;
    bool captionPlaced = false;
    int captionX = 0, captionY = 0;
};

// Where a spot's chip stands: on the outline's centroid, at (dx, dy) from the rectangle's corner,
// moved by (dx, dy) from the centroid, centred on the board point (dx, dy), or with its top left
// corner at the board point (dx, dy).
enum class ChipPlace { Centroid, FromCorner, Shifted, Centred, TopLeft };

struct BoardSpot {
    int x = 0, y = 0;                         // the cell of the 26 x 11 grid
    int left = 0, top = 0, w = 0, h = 0;      // board coordinates
    ChipPlace chip = ChipPlace::Centroid;
    int dx = 0, dy = 0;
    std::vector<Corner> corners;              // an outline of its own instead of the rectangle
    std::vector<int> links;                   // button indexes (of the spot's view) lit with the cell, in order
    bool enabled = true;                      // false: touched, but the cursor never rests on it
};

struct LayoutBoard {
    int boardX = 0, boardY = 0, boardW = 0, boardH = 0;
    int chipW = 0, chipH = 0;
    int chipTextColour = 0xFFFFFF;            // 0xRRGGBB
    std::vector<BoardField> fields;           // by index, ascending
    std::vector<BoardSpot> spots;             // in the order the module builds them
    std::vector<TrackField> trackFields;      // the racetrack view's (none without a racetrack)
    std::vector<BoardSpot> trackSpots;
    const BoardField* Field(int index) const;
    const BoardSpot* Spot(int x, int y) const;
    const layouts::TrackField* Track(int index) const;
    const BoardSpot* TrackSpot(int x, int y) const;
    // The screen point in the middle of a table-view cell's rectangle (where a person touches to
    // bet on it); false for a cell without a spot.
    bool CellCentre(int x, int y, int* screenX, int* screenY) const;
};

// The layouts with a board of their own: TREVIX (variant 1), PALVIN (2), PALVIN2 (3), SIVRO (4),
// OSKEL (5), MARLET (6), KORVA (7, and TOLVANE, 9, on the KORVA screens), QUENDO (8).
LayoutBoard MakeBoardTREVIX(bool doubleZero);
LayoutBoard MakeBoardPALVIN(bool doubleZero);
LayoutBoard MakeBoardPALVIN2(bool doubleZero);
LayoutBoard MakeBoardSIVRO(bool doubleZero);
LayoutBoard MakeBoardOSKEL(bool doubleZero);
LayoutBoard MakeBoardMARLET(bool doubleZero);
LayoutBoard MakeBoardKORVA(bool doubleZero);
// QUENDO (8): its table and its oval racetrack of both wheels (the win sprites and the even and odd
// pictures in layouts/quendo/QuendoBoardTables.h).
LayoutBoard MakeBoardQUENDO(bool doubleZero);
// The double-zero racetrack that PALVIN and SIVRO share (the same outlines, held as rows of PALVIN's
// screen): its buttons, spots and sector rectangles (areas 54 to 56 on the row-10 cells of
// sectorCells, indexed by area - 53), screenTop taken off every row (284 for PALVIN's board, 176
// for SIVRO's), with or without the two marks.
void AddDoubleZeroOvalTrack(LayoutBoard& b, int screenTop, bool marks, const int (&sectorCells)[4]);
// The own board of a layout variant; false (table untouched) for a layout on the table board.
bool MakeLayoutBoard(int layoutVariant, bool doubleZero, LayoutBoard& board);

// What both own boards share: the links of the number area's cell (x 2..24, y 0..6), and the
// outside field's button followed by the numbers it covers (38..49).
std::vector<int> NumberAreaLinks(int x, int y);
// The links of column 1's cell (1, y) next to the zero column of that wheel.
std::vector<int> ColumnOneLinks(int y, bool doubleZero);
std::vector<int> OutsideLinks(int index);

// A rectangle cell with its links, the chip on the centroid.
BoardSpot RectSpot(int x, int y, int left, int top, int w, int h, std::vector<int> links);

// An outside cell (dozen, even chance, column) of a layout's table: its rectangle, its field's
// button and its chip's place.
struct OutsideCell {
    int x, y, left, top, w, h, button;
    bool placed;
    int dx, dy;
};
// Appends the cells, each linked to its field's button and the numbers the field covers.
void AddOutsideCells(LayoutBoard& board, const std::vector<OutsideCell>& cells);

// The name painted on a board button (the number, "00", the outside bet's, a racetrack area's), ""
// for the corner fields.
std::string FieldName(int index);

} // namespace layouts
