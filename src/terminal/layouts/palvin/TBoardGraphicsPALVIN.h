#pragma once
// The PALVIN layout's board module "BoardGraphics1": the board at 0, 284 (1024 x 391), chips of
// 35 x 35 with white values, the table view and the racetrack view of both wheels from the PALVIN
// tables (layouts/palvin/BoardTablePALVIN.cpp); the racetrack's sector areas place their group
// bets through the play board.
//
// Threads: as the board graphics module (Load on the draw thread, hit tests on the main thread).
#include "layouts/common/TLayoutBoardGraphics.h"

class TBoardGraphicsPALVIN : public TLayoutBoardGraphics {
public:
    TBoardGraphicsPALVIN() : TLayoutBoardGraphics(&layouts::MakeBoardPALVIN) {}
};
