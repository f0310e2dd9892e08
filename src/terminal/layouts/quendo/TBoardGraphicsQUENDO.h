#pragma once
// The QUENDO layout's board module "BoardGraphics1": the board at 0, 370 (1920 x 580), chips of
// 50 x 50 with black values, the table view and the racetrack view of both wheels from the QUENDO
// tables (layouts/quendo/BoardTableQUENDO.cpp). Every number field of both views carries a looping
// win sprite ("NumbersWin/..."), which the board draws while the number shows its win; in the
// languages 22 and 23 the even and odd fields of both views show pictures of their own instead of
// the skin's (read once, while the tables are built). After the load the racetrack captions are
// moved toward the track's outer edge and the top edge row of cells (x 1 to 25, y 0) is voided in
// every stake: its spots stay, linked, but take no bet.
//
// Threads: as the board graphics module (Load on the draw thread, hit tests on the main thread);
// each win sprite reads its atlas on a loader thread of its own, joined when the sprite is freed.
#include "layouts/common/TLayoutBoardGraphics.h"

class TBoardGraphicsQUENDO : public TLayoutBoardGraphics {
public:
    TBoardGraphicsQUENDO();

    // The base's result (-1 without "Bets1", "GameClient1" or the system GUI): a load that failed
    // built no button and found no bets module, so neither a caption is moved nor a cell voided,
    // and the panel's registration reports the failure instead of a board that takes no touch.
    int32_t Load(void* startData) override;

    void CreateBoardButtons() override;
    void CreateTrackButtons() override;

    // The "DEF_LANGUAGE" value the tables were built with.
    int GetTableLanguage() const { return mLanguage; }

private:
    // Win sprites for the view's number buttons, and the even and odd fields' own pictures.
    void AddWinSprites(bool track);
    void AddParityImages(bool track);

    int mLanguage = 0;
};
