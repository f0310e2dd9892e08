/*
 * Imitates the betting board for tests: calls that change the board become text lines in one log,
 * while chip amounts and the cursor cell are also kept so they can be read back. Spots are built
 * once in the constructor and looked up by cell, either from a screen point or from cell
 * coordinates. Spots write into the same log through their owner, so the log shows the order of
 * calls across board, spots and chips. One mutex guards the log, the chip amounts and the cursor.
 */
#include "support/game/RecordingBoardGraphics.h"

#include "fwk/app/TApplication.h"

namespace stationtest {

// One object plays both the hot spot and the chip lying on it, so GetChip returns the spot itself.
// It keeps a plain pointer to the board that owns it and must not outlive that board.
class RecordingBoardGraphics::Spot : public IHotSpot, public IBoardChip {
public:
    Spot(RecordingBoardGraphics* owner, int32_t x, int32_t y) : mOwner(owner), mX(x), mY(y) {}
    int32_t GetCellX() const override { return mX; }
    int32_t GetCellY() const override { return mY; }
    BoardRect GetRect() const override
    {
        // Racetrack rows 9 and 10 are drawn from the top of their own view, so they map to rows 0
        // and 1. Cell 3 10 gives left 120, top 40, measured from the board's corner.
        const int32_t row = mY >= 9 ? mY - 9 : mY;
        return BoardRect{mX * kSpotSize, row * kSpotSize, kSpotSize, kSpotSize};
    }
    IBoardChip* GetChip() override { return this; }
    void HighlightButtons() override { mOwner->Record("highlight " + Cell()); }
    void ResetButtons() override { mOwner->Record("reset buttons " + Cell()); }
    void MoveTo(int32_t x, int32_t y, bool animate) override
    {
        mOwner->Record("move chip " + Cell() + " to " + std::to_string(x) + " " + std::to_string(y) +
                       (animate ? " animated" : ""));
    }

private:
    std::string Cell() const { return std::to_string(mX) + " " + std::to_string(mY); }
    RecordingBoardGraphics* mOwner;
    int32_t mX, mY;
};

RecordingBoardGraphics::RecordingBoardGraphics()
{
    // Columns run outside and rows inside, which puts cell x y at index x * 11 + y. The lookups
    // below and the layout of mChips depend on this order.
    for (int32_t x = 0; x < 26; ++x)
        for (int32_t y = 0; y < 11; ++y)
            mSpots.push_back(std::make_unique<Spot>(this, x, y));
}

RecordingBoardGraphics::~RecordingBoardGraphics() = default;

IHotSpot* RecordingBoardGraphics::HitTest(int32_t screenX, int32_t screenY)
{
    screenX -= mArea.left;
    screenY -= mArea.top;
    // This must come before the division, which rounds toward zero: -5 / 40 is 0 and would hit the
    // first column.
    if (screenX < 0 || screenY < 0)
        return nullptr;
    const int32_t x = screenX / kSpotSize;
    const int32_t row = screenY / kSpotSize;
    // With the board at the origin, point 250 45 lies in column 6, row 1. The board view answers
    // cell 6 1 (index 67), the racetrack view cell 6 10 (index 76).
    const int32_t y = mTrackMode ? row + 9 : row;
    if (x >= 26 || (mTrackMode ? y > 10 : y > 8))
        return nullptr;
    return mSpots[static_cast<size_t>(x * 11 + y)].get();
}

IHotSpot* RecordingBoardGraphics::GetHotSpot(int32_t x, int32_t y)
{
    // Narrower than the grid: racetrack rows 9 and 10 get null here and are reached through
    // HitTest in track mode.
    if (x < 0 || x > 25 || y < 0 || y > 8)
        return nullptr;
    return mSpots[static_cast<size_t>(x * 11 + y)].get();
}

int32_t RecordingBoardGraphics::GetCursorCellX() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCursorX;
}

int32_t RecordingBoardGraphics::GetCursorCellY() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCursorY;
}

void RecordingBoardGraphics::SetChipValue(int32_t x, int32_t y, int64_t credits)
{
    {
        // The inner block releases the mutex before Record locks it again; std::mutex is not
        // recursive, so holding it across that call would deadlock. A cell outside the grid
        // changes no amount but is still logged.
        std::lock_guard<std::mutex> lock(mMutex);
        if (x >= 0 && x < 26 && y >= 0 && y < 11)
            mChips[static_cast<size_t>(x * 11 + y)] = credits;
    }
    Record("chip " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(credits));
}

void RecordingBoardGraphics::ClearChip(int32_t x, int32_t y)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (x >= 0 && x < 26 && y >= 0 && y < 11)
            mChips[static_cast<size_t>(x * 11 + y)] = 0;
    }
    Record("clear " + std::to_string(x) + " " + std::to_string(y));
}

void RecordingBoardGraphics::ClearAllChips()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mChips.fill(0);
    }
    Record("clear all");
}

void RecordingBoardGraphics::SetChipsTransparent(uint32_t milliseconds)
{
    Record("transparent " + std::to_string(milliseconds));
}

void RecordingBoardGraphics::setChipsOpaque() { Record("opaque"); }

void RecordingBoardGraphics::MoveCursorToCell(int32_t x, int32_t y)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // One negative coordinate hides the cursor in both directions, while the log keeps the
        // arguments as given: 5 -1 is logged as "cursor 5 -1" and both getters then answer -1.
        const bool hidden = x < 0 || y < 0;
        mCursorX = hidden ? -1 : x;
        mCursorY = hidden ? -1 : y;
    }
    Record("cursor " + std::to_string(x) + " " + std::to_string(y));
}

void RecordingBoardGraphics::MoveEraseCursor(int32_t screenX, int32_t screenY)
{
    Record("eraser " + std::to_string(screenX) + " " + std::to_string(screenY));
}

void RecordingBoardGraphics::SetEraseMode(int32_t flag) { Record("erase mode " + std::to_string(flag)); }

void RecordingBoardGraphics::SetButtonState(int32_t button, int32_t state)
{
    Record("button " + std::to_string(button) + " " + std::to_string(state));
}

void RecordingBoardGraphics::ClearButtonHighlights() { Record("highlights off"); }

void RecordingBoardGraphics::RunDeferred(wsfwk_sdl2::TApplication& app) { app.ExecuteDeferredDrawMethods(nullptr); }

std::vector<std::string> RecordingBoardGraphics::Calls() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
}

void RecordingBoardGraphics::ClearCalls()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.clear();
}

int64_t RecordingBoardGraphics::ChipAt(int32_t x, int32_t y) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (x < 0 || x >= 26 || y < 0 || y >= 11)
        return 0;
    return mChips[static_cast<size_t>(x * 11 + y)];
}

void RecordingBoardGraphics::Record(std::string line)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.push_back(std::move(line));
}

} // namespace stationtest
