#pragma once
// The SIVRO layout's board module "BoardGraphics1": the board at 0, 176 (1280 x 608), chips of
// 45 x 47 with black values, the table view and the racetrack view of both wheels (the oval of the
// single-zero wheel, the rectangle with cut corners of the double-zero one) from the SIVRO tables
// (layouts/sivro/BoardTableSIVRO.cpp).
//
// Threads: as the board graphics module (Load on the draw thread, hit tests on the main thread).
#include "layouts/common/TLayoutBoardGraphics.h"

class TBoardGraphicsSIVRO : public TLayoutBoardGraphics {
public:
    TBoardGraphicsSIVRO() : TLayoutBoardGraphics(&layouts::MakeBoardSIVRO) {}
};
