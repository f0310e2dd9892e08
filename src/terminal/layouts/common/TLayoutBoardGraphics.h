#pragma once
// The board module of a layout with a board of its own (OSKEL, MARLET): the layout's geometry and
// its board-button table and hot-spot grid built from the layout's board tables
// (layouts/common/LayoutBoard.h), for the zero mode the base read at load ("IS_DOUBLE_ZERO");
// no racetrack. Registered by the layout's bottom panel as "BoardGraphics1".
//
// Threads: as the board graphics module (Load on the draw thread, hit tests on the main thread).
#include "layouts/common/LayoutBoard.h"
#include "layouts/common/TPlayerBoardGraphics.h"

class TLayoutBoardGraphics : public TPlayerBoardGraphics {
public:
    using TableMaker = layouts::LayoutBoard (*)(bool doubleZero);
    explicit TLayoutBoardGraphics(TableMaker tables);

    // Writes the layout's geometry, then loads the base; the base's result (-1 without "Bets1",
    // "GameClient1" or the system GUI), so that a board that could not be built is reported.
    int32_t Load(void* startData) override;

    void CreateBoardButtons() override;
    void CreateBoardHotSpots() override;


private:
    TableMaker mMakeTables;
    layouts::LayoutBoard mTables;   // of the zero mode the base read, made with the buttons
};
