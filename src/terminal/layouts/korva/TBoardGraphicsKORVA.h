#pragma once
// The KORVA layout's board module "BoardGraphics1" (also TOLVANE's, on the KORVA screens): the
// board at 0, 368 (1920 x 712), chips of 50 x 50 with black values, the table view and the
// racetrack view of both wheels from the KORVA tables (layouts/korva/BoardTableKORVA.cpp), the
// racetrack captions moved towards the rim, and the top-edge cells above the numbers voided in
// every stake, so a touch on that strip selects nothing.
//
// Threads: as the board graphics module (Load on the draw thread, hit tests on the main thread).
#include "layouts/common/TLayoutBoardGraphics.h"

class TBoardGraphicsKORVA : public TLayoutBoardGraphics {
public:
    TBoardGraphicsKORVA() : TLayoutBoardGraphics(&layouts::MakeBoardKORVA) {}

    // The base's result; only a load that built the tables voids the top edge.
    int32_t Load(void* startData) override;
};
