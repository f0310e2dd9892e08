// The touch hit test and the two cursors of the board graphics module.
#include "screen/board/TBoardGraphics.h"

#include "fwk/app/TApplication.h"
#include "game/client/SectorBets.h"
#include "gui/comp/TCurrentChipSprite.h"
#include "screen/board/BoardGeometry.h"
#include "screen/board/IBoardClient.h"
#include "screen/board/THotSpot.h"

// Maps a point, in the same coordinates as gBoardLeft and gBoardTop, to the spot of the view now
// shown, or null. The scan covers the whole grid because spots may overlap and a later column
// overrides an earlier one.
THotSpot* TBoardGraphics::HitTest(int32_t x, int32_t y)
{
    // Both edges count as inside: with a left of 100 and a width of 500, x = 600 still passes.
    if (x < gBoardLeft || x > gBoardLeft + gBoardWidth || y < gBoardTop || y > gBoardTop + gBoardHeight)
        return nullptr;
    const int32_t bx = x - gBoardLeft;
    const int32_t by = y - gBoardTop;
    THotSpot* const* grid = mTrackMode ? mTrackSpots : mBoardSpots;
    THotSpot* found = nullptr;
    // The last matching column wins; within a column the first matching row.
    for (int cx = 0; cx < kColumns; ++cx) {
        for (int cy = 0; cy < kRows; ++cy) {
            // The grid is stored column by column: with 11 rows, cell (2, 3) is entry 2 * 11 + 3 =
            // 25.
            THotSpot* spot = grid[cx * kRows + cy];
            if (spot != nullptr && spot->Contains(bx, by)) {
                found = spot;
                // Leaves the row loop only; the next column is still searched.
                break;
            }
        }
    }
    // A cell without a bet type takes no touch, except a racetrack area, which places its group.
    if (found != nullptr &&
        (mpClient == nullptr || (mpClient->GetBetType(found->GetCellX(), found->GetCellY()) < 0 &&
                                 !game::IsSectorCell(found->GetCellX(), found->GetCellY()))))
        return nullptr;
    return found;
}

THotSpot* TBoardGraphics::GetHotSpot(int32_t x, int32_t y)
{
    if (x < 0 || x > 25 || y < 0 || y > 8)
        return nullptr;
    return mTrackMode ? GetTrackSpot(x, y) : GetBoardSpot(x, y);
}

// Puts the chip cursor on the home of a cell's spot, or parks it when the cell has no usable spot
// or bets are not accepted.
void TBoardGraphics::MoveCursorToCell(int32_t x, int32_t y)
{
    if (!mpChipCursor)
        return;
    const auto hide = [this] { mpChipCursor->MoveTo(-100, -100, -1, -1); };
    // Both coordinates must be negative to hide here; a cell such as (-1, 3) goes on to the spot
    // lookup.
    if (x < 0 && y < 0) {
        hide();
        return;
    }
    if (LayoutVariant == 8 && (y == 0 || y == 8)) {
        hide();
        return;
    }
    THotSpot* spot = mTrackMode ? GetTrackSpot(x, y) : GetBoardSpot(x, y);
    if (spot != nullptr && spot->IsEnabled() && mpClient != nullptr && mpClient->CanPlaceBets())
        mpChipCursor->MoveTo(gBoardLeft + spot->GetHomeX(), gBoardTop + spot->GetHomeY(), x, y);
    else
        hide();
}

void TBoardGraphics::MoveEraseCursor(int32_t x, int32_t y)
{
    if (!mpEraseCursor)
        return;
    if (x < mEraseRect.x || x > mEraseRect.x + mEraseRect.w || y < mEraseRect.y || y > mEraseRect.y + mEraseRect.h)
        mpEraseCursor->MoveTo(-100, -100, -1, -1);
    else
        mpEraseCursor->MoveTo(x, y, -1, -1);
}

void TBoardGraphics::SetEraseMode(int32_t flag)
{
    mEraseMode = flag != 0;
    // Either branch of MoveEraseCursor takes this point to (-100, -100), so leaving erase mode
    // parks the cursor. Entering the mode does not move it.
    if (!mEraseMode)
        MoveEraseCursor(-100, -100);
}

int32_t TBoardGraphics::GetCursorCellX() const { return mpChipCursor ? mpChipCursor->GetCellColumn() : -1; }

int32_t TBoardGraphics::GetCursorCellY() const { return mpChipCursor ? mpChipCursor->GetCellRow() : -1; }
