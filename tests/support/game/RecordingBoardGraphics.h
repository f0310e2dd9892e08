#pragma once
// A stand-in for the board graphics ("BoardGraphics1") until the betting board screen exists: it
// records every change the game core asks of the board, one line per call, and answers the hit
// test from a plain grid of spots (every cell kSpotSize square, the board at the origin; the board
// view shows rows 0..8, the racetrack view rows 9 and 10). Register it under
// IBoardGraphics::kModuleName; the application owns it then.
//
//   auto* board = new stationtest::RecordingBoardGraphics();
//   board->Register(app.get(), IBoardGraphics::kModuleName, nullptr);
//   client->AddBet(6, 5, 10);
//   board->RunDeferred(*app);                    // the draw thread's deferred calls
//   EXPECT_EQ(board->Calls(), (std::vector<std::string>{"chip 6 5 10"}));
//
// Lines: "chip x y credits", "clear x y", "clear all", "transparent ms", "opaque", "cursor x y",
// "eraser x y", "erase mode f", "button n state", "highlights off". The changes may come from any
// thread.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fwk/app/TAppModule.h"
#include "game/client/IBoardGraphics.h"

namespace wsfwk_sdl2 {
class TApplication;
}

namespace stationtest {

class RecordingBoardGraphics : public wsfwk_sdl2::TAppModule, public IBoardGraphics {
public:
    static constexpr int32_t kSpotSize = 40;

    RecordingBoardGraphics();
    ~RecordingBoardGraphics() override;
    int32_t Load(void*) override { return 0; }

    IHotSpot* HitTest(int32_t screenX, int32_t screenY) override;
    IHotSpot* GetHotSpot(int32_t x, int32_t y) override;
    bool IsTrackMode() const override { return mTrackMode; }
    BoardRect GetBoardArea() const override { return mArea; }
    int32_t GetCursorCellX() const override;
    int32_t GetCursorCellY() const override;

    void SetChipValue(int32_t x, int32_t y, int64_t credits) override;
    void ClearChip(int32_t x, int32_t y) override;
    void ClearAllChips() override;
    void SetChipsTransparent(uint32_t milliseconds) override;
    void setChipsOpaque() override;
    void MoveCursorToCell(int32_t x, int32_t y) override;
    void MoveEraseCursor(int32_t screenX, int32_t screenY) override;
    void SetEraseMode(int32_t flag) override;
    void SetButtonState(int32_t button, int32_t state) override;
    void ClearButtonHighlights() override;

    // Runs the draw thread's deferred calls of the application on this thread.
    static void RunDeferred(wsfwk_sdl2::TApplication& app);
    std::vector<std::string> Calls() const;
    void ClearCalls();
    // The chip amount shown on a cell (0 without a chip).
    int64_t ChipAt(int32_t x, int32_t y) const;
    void SetTrackMode(bool on) { mTrackMode = on; }
    // Places the board on the screen (the spots move with it).
    void SetBoardOrigin(int32_t left, int32_t top) { mArea.left = left; mArea.top = top; }

private:
    class Spot;
    void Record(std::string line);
    mutable std::mutex mMutex;
    std::vector<std::string> mCalls;
    std::array<int64_t, 26 * 11> mChips{};
    int32_t mCursorX = -1;
    int32_t mCursorY = -1;
    bool mTrackMode = false;
    BoardRect mArea{0, 0, 26 * kSpotSize, 9 * kSpotSize};
    std::vector<std::unique_ptr<Spot>> mSpots;
};

} // namespace stationtest
