#pragma once
// The TREVIX layout's board module "BoardGraphics1": the board at 0, 348 (1280 x 569), chips of
// 45 x 45 with black values, the table view and the racetrack view of both wheels from the TREVIX
// tables (layouts/trevix/BoardTableTREVIX.cpp). On a single-zero wheel the racetrack captions are
// moved to the middle of their places; on both wheels the top edge row of cells above the numbers
// is voided in every stake, so its spots stay linked but never take a touch or a bet (the layout
// takes streets and six-lines on the bottom edge row). The call-bet areas of the racetrack place
// their group bets through the play board.
//
// Threads: as the board graphics module (Load on the draw thread, hit tests on the main thread).
#include "layouts/common/TLayoutBoardGraphics.h"

class TBoardGraphicsTREVIX : public TLayoutBoardGraphics {
public:
    TBoardGraphicsTREVIX() : TLayoutBoardGraphics(&layouts::MakeBoardTREVIX) {}

    // The base's result (-1 without "Bets1", "GameClient1" or the system GUI): a load that failed
    // built no button and found no bets module, so neither a caption is moved nor a cell voided,
    // and the panel's registration reports the failure.
    int32_t Load(void* startData) override;
};
