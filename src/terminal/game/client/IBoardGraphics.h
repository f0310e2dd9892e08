#pragma once
// What the game client and the play board need of the board graphics ("BoardGraphics1"): the
// hit test that finds the bet spot under a touch, the spots with their chips, the cursor and
// eraser sprites and the number buttons. The game folder owns this interface; the betting board
// screen implements it beside being a module (a TAppModule registered as "BoardGraphics1"), and
// the game core finds it with FindModuleAs<IBoardGraphics>(IBoardGraphics::kModuleName).
//
// Threads: the queries (HitTest, GetHotSpot, IsTrackMode, the cursor cell) are asked on the main
// thread while the framework keeps drawing and GUI logic apart. Everything that changes the
// board (chips, cursor, eraser, buttons, highlights) is called on the draw thread only: the game
// client defers each call with TApplication::DeferToDraw, copying its arguments.
//
// Coordinates: a cell is (x 0..25, y 0..10) of the board grid; spot rectangles and chip
// positions are board coordinates, relative to the board's top-left corner in the layout; the
// hit test and the eraser take screen coordinates.
#include <cstdint>

// A rectangle in board coordinates.
struct BoardRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool Contains(int32_t x, int32_t y) const { return x >= left && y >= top && x < left + width && y < top + height; }
};

// The chip drawn on a bet spot.
class IBoardChip {
public:
    virtual ~IBoardChip() = default;
    // Draw thread. x, y not -1: the chip's position (board coordinates), redrawn. -1, -1: the chip
    // moves back to its home position on a timed task.
    virtual void MoveTo(int32_t x, int32_t y, bool animate) = 0;
};

// The bet spot of one cell in one view (board or racetrack).
class IHotSpot {
public:
    virtual ~IHotSpot() = default;
    virtual int32_t GetCellX() const = 0;
    virtual int32_t GetCellY() const = 0;
    virtual BoardRect GetRect() const = 0;
    virtual IBoardChip* GetChip() = 0;
    // Draw thread: every button linked to the spot lit (and redrawn), or back to normal.
    virtual void HighlightButtons() = 0;
    virtual void ResetButtons() = 0;
};

class IBoardGraphics {
public:
    static constexpr const char* kModuleName = "BoardGraphics1";

    // Button indexes of SetButtonState: 0..36 the numbers, 37 the double zero, 38..40 the dozens,
    // 41..43 the columns, 44..49 the even chances (46 red, 47 black).
    static constexpr int32_t kButtonDoubleZero = 37;
    static constexpr int32_t kButtonFirstDozen = 38;
    static constexpr int32_t kButtonFirstColumn = 41;
    static constexpr int32_t kButtonFirstEvenChance = 44;
    static constexpr int32_t kButtonRed = 46;
    static constexpr int32_t kButtonBlack = 47;
    static constexpr int32_t kButtons = 50;
    // States of SetButtonState.
    static constexpr int32_t kButtonMarked = 3;    // marked, not over a win
    static constexpr int32_t kButtonSpecial = 7;   // the special look
    // Position of a hidden sprite.
    static constexpr int32_t kHidden = -100;

    virtual ~IBoardGraphics() = default;

    // ---- queries (main thread) ----------------------------------------------------------------
    // The spot under the screen point in the visible view, or null: outside the board, over no
    // spot, or over a spot whose cell takes no bet.
    virtual IHotSpot* HitTest(int32_t screenX, int32_t screenY) = 0;
    // The spot of cell (x, y) in the visible view; null for x outside 0..25 or y outside 0..8.
    virtual IHotSpot* GetHotSpot(int32_t x, int32_t y) = 0;
    // The racetrack view is shown.
    virtual bool IsTrackMode() const = 0;
    // The board's rectangle on the screen; its left and top edge are the origin of the board
    // coordinates.
    virtual BoardRect GetBoardArea() const = 0;
    // The cell under the cursor sprite; -1 without one.
    virtual int32_t GetCursorCellX() const = 0;
    virtual int32_t GetCursorCellY() const = 0;

    // ---- changes (draw thread only) -----------------------------------------------------------
    // Shows the chip with the amount (credits) on cell (x, y) of board and racetrack.
    virtual void SetChipValue(int32_t x, int32_t y, int64_t credits) = 0;
    virtual void ClearChip(int32_t x, int32_t y) = 0;
    // Every chip of board and racetrack removed; the chips opaque again.
    virtual void ClearAllChips() = 0;
    // Chips at alpha 90; a time above 0 sets them opaque again after that many milliseconds.
    virtual void SetChipsTransparent(uint32_t milliseconds) = 0;
    virtual void setChipsOpaque() = 0;
    // The cursor sprite on the spot of cell (x, y) of the visible view; hidden for (-1, -1), for a
    // cell without an enabled spot, or while bets cannot be placed.
    virtual void MoveCursorToCell(int32_t x, int32_t y) = 0;
    // The eraser sprite at the screen point; hidden outside the touch area.
    virtual void MoveEraseCursor(int32_t screenX, int32_t screenY) = 0;
    // The eraser flag; any value but 1 also hides the eraser sprite.
    virtual void SetEraseMode(int32_t flag) = 0;
    // A state request for board button n and racetrack button n together.
    virtual void SetButtonState(int32_t button, int32_t state) = 0;
    // Every board and racetrack button out of its highlighted states.
    virtual void ClearButtonHighlights() = 0;
};
