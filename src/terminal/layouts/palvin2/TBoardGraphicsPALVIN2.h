#pragma once
// The PALVIN2 layout's board module "BoardGraphics1": the board at 0, 348 (1280 x 676), chips of
// 42 x 42 with black values, the table view and the racetrack view of both wheels from the PALVIN2
// tables (layouts/palvin2/BoardTablePALVIN2.cpp), the racetrack captions placed by the tables, and
// the eraser following the finger only in screen rows 419 to 914. With a single zero the
// racetrack's six sector spots place their group bets through the play board.
//
// Threads: as the board graphics module (Load on the draw thread, hit tests on the main thread).
#include "layouts/common/TLayoutBoardGraphics.h"

class TBoardGraphicsPALVIN2 : public TLayoutBoardGraphics {
public:
    static constexpr int kEraseTop = 419;
    static constexpr int kEraseHeight = 495;

    TBoardGraphicsPALVIN2() : TLayoutBoardGraphics(&layouts::MakeBoardPALVIN2) {}

    // The base's result (-1 without "Bets1", "GameClient1" or the system GUI: then no caption is
    // moved and the eraser area is left alone, as no button exists); after a load that built the
    // tables, the eraser area is narrowed to the rows over the bets.
    int32_t Load(void* startData) override;
};
