#pragma once
// The board module of a layout with a board of its own (OSKEL, MARLET): the layout's geometry and
// its board-button table and hot-spot grid built from the layout's board tables
// (layouts/common/LayoutBoard.h), for the zero mode the base read at load ("IS_DOUBLE_ZERO");
// no racetrack. Registered by the layout's bottom panel as "BoardGraphics1".
//
// Threads: as the board graphics module (Load on the draw thread, hit tests on the main thread).
#include "app/PlayerLayout.h"
#include "layouts/common/LayoutBoard.h"
#include "screen/board/TBoardGraphics.h"

class TLayoutBoardGraphics : public TBoardGraphics, public station::IPlayerBoard {
public:
    using TableMaker = layouts::LayoutBoard (*)(bool doubleZero);
    explicit TLayoutBoardGraphics(TableMaker tables);

    // Writes the layout's geometry, then loads the base; the base's result (-1 without "Bets1",
    // "GameClient1" or the system GUI), so that a board that could not be built is reported.
    int32_t Load(void* startData) override;

    void CreateBoardButtons() override;
    void CreateBoardHotSpots() override;
    void CreateTrackButtons() override {}
    void CreateTrackHotSpots() override {}

    bool AreWinsShown() override { return TBoardGraphics::AreWinsShown(); }
    void SetScreenshotFrame(bool on) override { mScreenshotFrame = on; }
    bool IsScreenshotFrame() const { return mScreenshotFrame; }

    // The tables of the zero mode the board was built for (valid from Load on).
    const layouts::LayoutBoard& GetTables() const { return mTables; }

private:
    TableMaker mMakeTables;
    layouts::LayoutBoard mTables;
    bool mScreenshotFrame = false;
};
