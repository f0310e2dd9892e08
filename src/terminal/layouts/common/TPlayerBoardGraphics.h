#pragma once
// What every board module of the layouts adds to the board graphics: what the system GUI asks of
// "BoardGraphics1" (the wins shown, the screenshot frame), and no racetrack tables unless a layout
// builds them.
#include "app/PlayerLayout.h"
#include "screen/board/TBoardGraphics.h"

class TPlayerBoardGraphics : public TBoardGraphics, public station::IPlayerBoard {
public:
    void CreateTrackButtons() override {}
    void CreateTrackHotSpots() override {}

    bool AreWinsShown() override { return TBoardGraphics::AreWinsShown(); }
    void SetScreenshotFrame(bool on) override { mScreenshotFrame = on; }
    bool IsScreenshotFrame() const { return mScreenshotFrame; }

private:
    bool mScreenshotFrame = false;
};
