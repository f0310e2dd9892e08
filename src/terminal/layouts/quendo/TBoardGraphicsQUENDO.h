#pragma once
// The QUENDO layout's board module "BoardGraphics1": the board at 0, 370 (1920 x 580), chips of
// 50 x 50 with black values, the table view of both wheels from the QUENDO board table
// (layouts/quendo/BoardTableQUENDO.cpp, the stand-in board's cells placed in that rectangle); the
// layout has no racetrack view yet.
//
// Threads: as the board graphics module (Load on the draw thread, hit tests on the main thread).
#include "layouts/common/TLayoutBoardGraphics.h"

class TBoardGraphicsQUENDO : public TLayoutBoardGraphics {
public:
    TBoardGraphicsQUENDO() : TLayoutBoardGraphics(&layouts::MakeBoardQUENDO) {}
};
