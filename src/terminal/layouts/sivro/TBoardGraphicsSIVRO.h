#pragma once
// The SIVRO layout's board module "BoardGraphics1": the board at 0, 176 (1280 x 608), chips of
// 45 x 47 with black values, the table view of both wheels and the double-zero racetrack from the
// SIVRO tables (layouts/sivro/BoardTableSIVRO.cpp). The single-zero oval racetrack is not built yet.
//
// Threads: as the board graphics module (Load on the draw thread, hit tests on the main thread).
#include "layouts/common/TLayoutBoardGraphics.h"

class TBoardGraphicsSIVRO : public TLayoutBoardGraphics {
public:
    TBoardGraphicsSIVRO() : TLayoutBoardGraphics(&layouts::MakeBoardSIVRO) {}
};
