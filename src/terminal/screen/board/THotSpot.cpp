/*
 * Builds the touch outline of a bet cell and places the chip that stands on it. The constructor
 * settles the polygon first, then the rectangle, then the chip's home at the centroid; later
 * placements are relative to that rectangle or to a chip's corner.
 */
#include "screen/board/THotSpot.h"

#include "screen/board/BoardGeometry.h"
#include "screen/board/TBoardButton.h"

THotSpot::THotSpot(int32_t cellX, int32_t cellY, int32_t x, int32_t y, int32_t width, int32_t height,
                   const board::Point* points, int count)
    : mCellX(cellX), mCellY(cellY), mRectX(x), mRectY(y), mRectW(width), mRectH(height)
{
    if (points != nullptr && count > 0) {
        mPolygon = board::Polygon::FromPoints(points, count);
        // The swipe test of the play board reads the rectangle: give it the outline's extent.
        mPolygon.BoundingBox(&mRectX, &mRectY, &mRectW, &mRectH);
    } else {
        mPolygon = board::Polygon::Rectangle(x, y, width, height);
    }
    const board::Point centre = mPolygon.Centroid();
    // The base version is named because the override adds the rectangle's corner, which would
    // shift the centroid a second time.
    TBoardChip::SetPosition(centre.x, centre.y);
}

THotSpot::~THotSpot() = default;

void THotSpot::SetPosition(int32_t dx, int32_t dy) { TBoardChip::SetPosition(mRectX + dx, mRectY + dy); }

// The chip's position is its centre: with a chip 40 wide, a left edge of 10 gives x = 30.
void THotSpot::SetChipTopLeft(int32_t x, int32_t y) { TBoardChip::SetPosition(x + gChipWidth / 2, y + gChipHeight / 2); }

int THotSpot::AddButton(TBoardButton* button)
{
    if (button == nullptr)
        return -1;
    mButtons.push_back(button);
    return 0;
}

int THotSpot::LightButtons()
{
    for (TBoardButton* b : mButtons)
        b->SetLit(true);
    return 0;
}

void THotSpot::ResetButtons()
{
    for (TBoardButton* b : mButtons)
        b->ClearLit(true);
}
