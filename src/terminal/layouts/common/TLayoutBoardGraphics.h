#pragma once
// The board module of a layout with a board of its own (OSKEL, MARLET, KORVA): the layout's
// geometry and its board-button tables and hot-spot grids of both views built from the layout's
// board tables (layouts/common/LayoutBoard.h), for the zero mode the base read at load
// ("IS_DOUBLE_ZERO"); a layout without racetrack tables has no racetrack. Registered by the
// layout's bottom panel as "BoardGraphics1".
//
// Threads: as the board graphics module (Load on the draw thread, hit tests on the main thread).
#include "layouts/common/LayoutBoard.h"
#include "layouts/common/TPlayerBoardGraphics.h"

class TLayoutBoardGraphics : public TPlayerBoardGraphics {
public:
    using TableMaker = layouts::LayoutBoard (*)(bool doubleZero);
    explicit TLayoutBoardGraphics(TableMaker tables);

    // Writes the layout's geometry, then loads the base; the base's result (-1 without "Bets1",
    // "GameClient1" or the system GUI), so that a board that could not be built is reported. After
    // a load that built the tables, the racetrack captions with a shift are moved.
    int32_t Load(void* startData) override;

    void CreateBoardButtons() override;
    void CreateBoardHotSpots() override;
    void CreateTrackButtons() override;
    void CreateTrackHotSpots() override;

    // The tables of the zero mode the base read (empty before the load).
    const layouts::LayoutBoard& GetTables() const { return mTables; }

private:
    TableMaker mMakeTables;
    layouts::LayoutBoard mTables;   // of the zero mode the base read, made with the buttons
};
