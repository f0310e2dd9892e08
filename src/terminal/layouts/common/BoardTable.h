#pragma once
// The table board, the betting board of a layout without one of its own: a rectangular board whose every bet cell of rows 0 to 8
// (the numbers with their splits, corners, streets and lines, the zero column, the column bets,
// the even chances and the dozens) is a rectangle on the screen. The layouts hit-test touches
// with it and draw their state colours from it, and the artwork generator paints the same
// rectangles into the skin pictures, so what is seen is what is hit. Pure data: no SDL.
#include <string>
#include <vector>

namespace layouts {

struct BoardCell {
    int x = 0, y = 0;                   // the cell of the 26 x 11 grid
    int left = 0, top = 0, w = 0, h = 0;   // screen rectangle
    std::string label;                  // the number or the outside bet's name; empty for joins
    int colour = -1;                    // 1 red, 0 black, 3 green for numbers; -1 otherwise
    bool Contains(int px, int py) const { return px >= left && py >= top && px < left + w && py < top + h; }
};

struct BoardTable {
    int left = 0, top = 0, width = 0, height = 0;   // the board's rectangle on the screen
    std::vector<BoardCell> cells;                  // the joins after the cells they lie on
    // The cell under the point: the narrow joins (splits, corners, streets) win over the number
    // cells they lie on; null outside every bet cell.
    const BoardCell* HitTest(int px, int py) const;
    const BoardCell* Find(int x, int y) const;
};

// The board of a screen of that size (KORVA's 1920 x 1080 is the reference, the other sizes are
// scaled from it) on a single- or double-zero wheel.
BoardTable MakeBoardTable(int screenW, int screenH, bool doubleZero);

} // namespace layouts
