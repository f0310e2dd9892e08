#pragma once
// One bet spot of a board view: the touch-sensitive outline of one cell of the 26 x 11 bet grid,
// the chip that stands on it (a hot spot is a chip) and the board buttons that light up while a
// finger is on it. Main thread (layout building, hit test, touch handling); the chip part hands
// its painting to the draw thread.
#include "screen/board/BoardPolygon.h"
#include "screen/board/TBoardChip.h"

#include <cstdint>
#include <vector>

class TBoardButton;

class THotSpot : public TBoardChip, public IHotSpot {
public:
    // Without points the outline is the rectangle; with points, count of them (closed by
    // repeating the first). The chip's home is the outline's centroid (board coordinates).
    THotSpot(int32_t cellX, int32_t cellY, int32_t x, int32_t y, int32_t width, int32_t height,
             const board::Point* points = nullptr, int count = 0);
    ~THotSpot() override;

    // Places the chip relative to the spot's rectangle corner.
    void SetPosition(int32_t dx, int32_t dy) override;
    // Places the chip so that a chip of the layout's size has its top-left corner at (x, y).
    void SetChipTopLeft(int32_t x, int32_t y);
    bool Contains(int32_t x, int32_t y) const { return mPolygon.Contains(x, y); }
    // -1 for no button, else appends it and returns 0.
    int AddButton(TBoardButton* button);
    // Lights (LightButtons) or clears (ResetButtons) every linked button with a repaint.
    int LightButtons();
    void ResetButtons() override;
    void HighlightButtons() override { LightButtons(); }
    // The rectangle; for a spot built from points, the bounding box of the points.
    BoardRect GetRect() const override { return {mRectX, mRectY, mRectW, mRectH}; }
    IBoardChip* GetChip() override { return this; }
    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    int32_t GetCellX() const override { return mCellX; }
    int32_t GetCellY() const override { return mCellY; }
    const board::Polygon& GetPolygon() const { return mPolygon; }
    const std::vector<TBoardButton*>& GetButtons() const { return mButtons; }

private:
    int32_t mCellX;
    int32_t mCellY;
    int32_t mRectX, mRectY, mRectW, mRectH;
    bool mEnabled = true;
    board::Polygon mPolygon;
    std::vector<TBoardButton*> mButtons;   // not owned
};
