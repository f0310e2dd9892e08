#pragma once
// The SIVRO layout's board module "BoardGraphics1": the board at 0, 176 (1280 x 608), chips of
// 45 x 47 with black values, the table view of both wheels from the SIVRO tables
// (layouts/sivro/BoardTableSIVRO.cpp). No racetrack view yet.
//
// Threads: as the board graphics module (Load on the draw thread, hit tests on the main thread).
#include "layouts/common/TLayoutBoardGraphics.h"

class TBoardGraphicsSIVRO : public TLayoutBoardGraphics {
public:
    TBoardGraphicsSIVRO() : TLayoutBoardGraphics(&layouts::MakeBoardSIVRO) {}
};
