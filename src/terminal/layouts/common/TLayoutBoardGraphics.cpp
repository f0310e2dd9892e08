#include "layouts/common/TLayoutBoardGraphics.h"

#include "screen/board/BoardGeometry.h"
#include "screen/board/TBoardButton.h"
#include "screen/board/THotSpot.h"

TLayoutBoardGraphics::TLayoutBoardGraphics(TableMaker tables) : mMakeTables(tables) {}

int32_t TLayoutBoardGraphics::Load(void* startData)
{
    // The geometry does not depend on the zero mode.
    const layouts::LayoutBoard geometry = mMakeTables(false);
    board::SetGeometry(geometry.boardX, geometry.boardY, geometry.boardW, geometry.boardH, geometry.chipTextColour,
                       geometry.chipW, geometry.chipH);
    return TBoardGraphics::Load(startData);
}

void TLayoutBoardGraphics::CreateBoardButtons()
{
    // The base has read the zero mode; the buttons are built first, so the tables are made here.
    mTables = mMakeTables(mDoubleZero);
    for (const layouts::BoardField& f : mTables.fields)
        SetBoardButton(f.index, new TBoardButton(f.left, f.top, f.w, f.h));
}

void TLayoutBoardGraphics::CreateBoardHotSpots()
{
    for (const layouts::BoardSpot& s : mTables.spots) {
        auto* spot = new THotSpot(s.x, s.y, s.left, s.top, s.w, s.h);
        for (int index : s.links)
            spot->AddButton(GetBoardButton(index));
        if (s.placed)
            spot->SetPosition(s.dx, s.dy);   // relative to the cell's corner
        SetBoardSpot(spot);
    }
}
