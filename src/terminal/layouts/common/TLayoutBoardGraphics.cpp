#include "layouts/common/TLayoutBoardGraphics.h"

#include "screen/board/BoardGeometry.h"
#include "screen/board/TBoardButton.h"
#include "screen/board/THotSpot.h"

#include <vector>

namespace {

std::vector<board::Point> OutlineOf(const std::vector<layouts::Corner>& corners)
{
    std::vector<board::Point> points;
    points.reserve(corners.size());
    for (const layouts::Corner& c : corners)
        points.push_back({c.x, c.y});
    return points;
}

TBoardButton* MakeButton(const layouts::BoardField& f) { return new TBoardButton(f.left, f.top, f.w, f.h); }

TBoardButton* MakeButton(const layouts::TrackField& f)
{
    if (f.corners.empty())
        return new TBoardButton(f.left, f.top, f.w, f.h);
    const std::vector<board::Point> points = OutlineOf(f.corners);
    return new TBoardButton(0, 0, 0, 0, points.data(), static_cast<int>(points.size()));
}

// The spot of the table row, its chip placed and its buttons (of its view) linked.
THotSpot* MakeSpot(const layouts::BoardSpot& s, TBoardButton* (*button)(const TBoardGraphics&, int),
                   const TBoardGraphics& board)
{
    THotSpot* spot = nullptr;
    if (s.corners.empty()) {
        spot = new THotSpot(s.x, s.y, s.left, s.top, s.w, s.h);
    } else {
        const std::vector<board::Point> points = OutlineOf(s.corners);
        spot = new THotSpot(s.x, s.y, 0, 0, 0, 0, points.data(), static_cast<int>(points.size()));
    }
    for (int index : s.links)
        spot->AddButton(button(board, index));   // an empty entry is refused and links nothing
    spot->SetEnabled(s.enabled);
    switch (s.chip) {
    case layouts::ChipPlace::Centroid: break;
    case layouts::ChipPlace::FromCorner: spot->SetPosition(s.dx, s.dy); break;
    case layouts::ChipPlace::Shifted: spot->Offset(s.dx, s.dy); break;
    // The chip's top left for a chip of the layout's size, so that its centre lands on the point
    // whatever that size.
    case layouts::ChipPlace::Centred: spot->SetChipTopLeft(s.dx - gChipWidth / 2, s.dy - gChipHeight / 2); break;
    case layouts::ChipPlace::TopLeft: spot->SetChipTopLeft(s.dx, s.dy); break;
    }
    return spot;
}

TBoardButton* BoardButtonOf(const TBoardGraphics& board, int index) { return board.GetBoardButton(index); }
TBoardButton* TrackButtonOf(const TBoardGraphics& board, int index) { return board.GetTrackButton(index); }

} // namespace

TLayoutBoardGraphics::TLayoutBoardGraphics(TableMaker tables) : mMakeTables(tables) {}

int32_t TLayoutBoardGraphics::Load(void* startData)
{
    // The geometry does not depend on the zero mode.
    const layouts::LayoutBoard geometry = mMakeTables(false);
    board::SetGeometry(geometry.boardX, geometry.boardY, geometry.boardW, geometry.boardH, geometry.chipTextColour,
                       geometry.chipW, geometry.chipH);
    const int32_t loaded = TBoardGraphics::Load(startData);
    if (loaded != 0)
        return loaded;   // nothing was built
    // The base has placed every caption while it skinned the buttons.
    for (const layouts::TrackField& f : mTables.trackFields) {
        TBoardButton* b = GetTrackButton(f.index);
        if (b == nullptr)
            continue;
        if (f.captionPlaced)
            b->SetTextCenter(f.captionX, f.captionY);
        else if (f.captionDx != 0 || f.captionDy != 0)
            b->MoveTextBy(f.captionDx, f.captionDy);
    }
    return 0;
}

void TLayoutBoardGraphics::CreateBoardButtons()
{
    // The base has read the zero mode; the buttons are built first, so the tables are made here.
    mTables = mMakeTables(mDoubleZero);
    for (const layouts::BoardField& f : mTables.fields)
        SetBoardButton(f.index, MakeButton(f));
}

void TLayoutBoardGraphics::CreateBoardHotSpots()
{
    for (const layouts::BoardSpot& s : mTables.spots)
        SetBoardSpot(MakeSpot(s, &BoardButtonOf, *this));
}

void TLayoutBoardGraphics::CreateTrackButtons()
{
    for (const layouts::TrackField& f : mTables.trackFields)
        SetTrackButton(f.index, MakeButton(f));
}

void TLayoutBoardGraphics::CreateTrackHotSpots()
{
    for (const layouts::BoardSpot& s : mTables.trackSpots)
        SetTrackSpot(MakeSpot(s, &TrackButtonOf, *this));
}
