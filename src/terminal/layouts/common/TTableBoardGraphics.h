#pragma once
// The board module of a layout without a board of its own: the board graphics on the layouts' board table (the same
// rectangles the artwork paints into the skins), one board button per number and outside bet and
// one hot spot per bet cell of the board rows; the racetrack view has neither. Registered by the
// layout's bottom panel as "BoardGraphics1".
//
// Threads: as the board graphics module (Load and painting on the draw thread, hit tests on the
// main thread).
#include "layouts/common/BoardTable.h"
#include "layouts/common/TPlayerBoardGraphics.h"

#include <guichan/widget.hpp>

class TTableBoardGraphics : public TPlayerBoardGraphics {
public:
    // KORVA's chips are 50 x 50; the other sizes scale them.
    TTableBoardGraphics(int layoutVariant, int screenW, int screenH, bool doubleZero);

    // Sets the board geometry of the table first.
    int32_t Load(void* startData) override;

    void CreateBoardButtons() override;
    void CreateBoardHotSpots() override;

    const layouts::BoardTable& GetTable() const { return mTable; }
    int GetLayoutVariant() const { return mLayoutVariant; }
    // The board button of a cell of the table: the number's, or the outside bet's; -1 for a join.
    static int ButtonOfCell(int x, int y, bool doubleZero);

private:
    int mLayoutVariant;
    int mScreenW, mScreenH;
    layouts::BoardTable mTable;
};

namespace layouts {

// The board on the panel: its background, chip layers, cursors and win animations drawn in the
// widget tree's order (draw thread).
class TBoardView : public gcn::Widget {
public:
    explicit TBoardView(TBoardGraphics* board);
    void draw(gcn::Graphics* graphics) override;

private:
    TBoardGraphics* mpBoard;
};

} // namespace layouts
