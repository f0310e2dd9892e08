/*
 * Turns the cells of a board table into buttons and hot spots for a roulette board. ButtonOfCell
 * is the link between the two: it maps a cell's grid position to a button number, or to -1 where
 * the cell is a join between bets. CreateBoardButtons makes buttons only for cells with a number,
 * and CreateBoardHotSpots makes a spot for every cell and ties it to that button if there is one.
 * TBoardView then paints the finished board as a widget.
 */
#include "layouts/common/TTableBoardGraphics.h"

#include "game/bets/BoardGrid.h"
#include "screen/board/BoardGeometry.h"
#include "screen/board/TBoardButton.h"
#include "screen/board/THotSpot.h"

#include <guichan/graphics.hpp>

#include <map>

TTableBoardGraphics::TTableBoardGraphics(int layoutVariant, int screenW, int screenH, bool doubleZero)
    : mLayoutVariant(layoutVariant),
      mScreenW(screenW),
      mScreenH(screenH),
      mTable(layouts::MakeBoardTable(screenW, screenH, doubleZero))
{
    mDoubleZero = doubleZero;
}

int32_t TTableBoardGraphics::Load(void* startData)
{
    // A width of 1920 gives 50 and 1024 gives 26, rounded down; at 800 the result would be 20, so
    // the minimum of 24 applies.
    const int chip = std::max(24, 50 * mScreenW / 1920);
    board::SetGeometry(mTable.left, mTable.top, mTable.width, mTable.height, 0xFFFFFF, chip, chip);
    return TBoardGraphics::Load(startData);
}

int TTableBoardGraphics::ButtonOfCell(int x, int y, bool doubleZero)
{
    // Number cells lie on odd rows and even columns from 2 on. Column 0 is let in on every row,
    // and its even rows fall through to the lookup below, which answers -1.
    if (y >= 0 && y <= 6 && ((x % 2 == 0 && x >= 2 && y % 2 == 1) || x == 0)) {
        if (x == 0 && y == 3 && doubleZero)
            return -1;   // the split between 0 and 00
        // With two zeros, row 1 is 00 and row 5 is 0; with one zero, only the middle row 3
        // answers, with button 0.
        if (x == 0 && (y == 1 || y == 5 || y == 3)) {
            if (y == 1)
                return doubleZero ? TBoardGraphics::BTN_DOUBLE_ZERO : -1;
            if (y == 5)
                return doubleZero ? 0 : -1;
            return 0;
        }
        if (x >= 2)
            return bets::GetSpotNumber(x, y);
    }
    static const std::map<std::pair<int, int>, int> kOutside = {
        {{25, 1}, TBoardGraphics::BTN_COLUMN_3}, {{25, 3}, TBoardGraphics::BTN_COLUMN_2},
        {{25, 5}, TBoardGraphics::BTN_COLUMN_1}, {{5, 8}, TBoardGraphics::BTN_DOZEN_1},
        {{13, 8}, TBoardGraphics::BTN_DOZEN_2},  {{21, 8}, TBoardGraphics::BTN_DOZEN_3},
        {{3, 7}, TBoardGraphics::BTN_LOW},       {{7, 7}, TBoardGraphics::BTN_EVEN},
        {{11, 7}, TBoardGraphics::BTN_BLACK},    {{15, 7}, TBoardGraphics::BTN_RED},
        {{19, 7}, TBoardGraphics::BTN_ODD},      {{23, 7}, TBoardGraphics::BTN_HIGH},
    };
    auto it = kOutside.find({x, y});
    return it != kOutside.end() ? it->second : -1;
}

void TTableBoardGraphics::CreateBoardButtons()
{
    for (const layouts::BoardCell& cell : mTable.cells) {
        const int n = ButtonOfCell(cell.x, cell.y, mDoubleZero);
        if (n < 0)
            continue;
        // Positions are relative to the table's corner, since the corner itself is given to the
        // board geometry in Load.
        SetBoardButton(n, new TBoardButton(cell.left - mTable.left, cell.top - mTable.top, cell.w, cell.h));
    }
}

void TTableBoardGraphics::CreateBoardHotSpots()
{
    for (const layouts::BoardCell& cell : mTable.cells) {
        auto* spot = new THotSpot(cell.x, cell.y, cell.left - mTable.left, cell.top - mTable.top, cell.w, cell.h);
        const int n = ButtonOfCell(cell.x, cell.y, mDoubleZero);
        // Looks up buttons that CreateBoardButtons has set, so the buttons must exist first. A
        // join keeps its spot without a button.
        if (n >= 0)
            spot->AddButton(GetBoardButton(n));
        SetBoardSpot(spot);
    }
}

namespace layouts {

TBoardView::TBoardView(TBoardGraphics* board) : mpBoard(board)
{
    setFocusable(false);
}

void TBoardView::draw(gcn::Graphics* /*graphics*/)
{
    if (mpBoard == nullptr)
        return;
    mpBoard->DrawBoard();
    mpBoard->DrawWinAnimations();
}

} // namespace layouts
