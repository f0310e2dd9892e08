// The KORVA board module on the real board base, with the generated skins of KORVA's resource
// folder and the bet types of the real bet grid of each wheel: the tables' counts, the screen
// points a touch finds in both views (the outside bets, the gaps, the voided top strip, a dozen's
// edge, the sliver between two pockets), the racetrack against the wheel order, the chip places, a
// chip shown in both views, and a failed load that builds and voids nothing (every cell against its
// bet's numbers: OwnBoardsTest).
#include "BoardTouches.h"
#include "LayoutBoardFixture.h"
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"
#include "support/screen/TestBoard.h"

#include "fwk/app/TAppModule.h"
#include "fwk/core/TAppParam.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBetSpot.h"
#include "app/SkinSurfaces.h"
#include "layouts/korva/TBoardGraphicsKORVA.h"
#include "screen/board/BoardGeometry.h"
#include "screen/board/TBoardButton.h"
#include "screen/board/THotSpot.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {
namespace korva_board {

using boardtouch::Blacks;
using boardtouch::ExpectTouchesAt;
using boardtouch::Links;
using boardtouch::LitBy;
using boardtouch::Range;
using boardtouch::Reds;
using boardtouch::Touch;
using boardtouch::With;
constexpr int kTop = 368;   // screen y of board y 0

class KorvaBoard : public boardtest::LayoutBoardTest {
protected:
    // withModules false leaves "Bets1" and "GameClient1" out.
    TBoardGraphicsKORVA* Loaded(bool doubleZero, bool withModules = true)
    {
        return Load<TBoardGraphicsKORVA>({"KORVA", 0, 1920}, doubleZero, withModules, withModules);
    }
};

// The cases that hold for both wheels: the parameter is the double-zero flag.
class KorvaWheel : public KorvaBoard, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(Wheels, KorvaWheel, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "DoubleZero" : "SingleZero"; });

void ExpectTouches(TBoardGraphics* board, bool track, const std::vector<Touch>& touches)
{
    boardtouch::ExpectTouchesAt(board, kTop, track, touches);
}

// The wheel order of the bets module from 0 (00 as 37), each pocket once.
std::vector<int> Wheel(bool doubleZero)
{
    std::vector<int> w = bets::RacetrackSequence(doubleZero);
    w.pop_back();   // the sequence ends at 0 again
    return w;
}

TEST_P(KorvaWheel, GeometryAndCounts)
{
    struct Case {
        bool doubleZero;
        int boardButtons, boardSpots, trackButtons, trackSpots;
    };
    const Case c = GetParam() ? Case{true, 52, 183, 40, 76} : Case{false, 51, 181, 39, 74};
    {
        OnRenderThread([&] {
            TBoardGraphicsKORVA* board = Loaded(c.doubleZero);
            EXPECT_EQ(loadResult, 0);
            EXPECT_EQ(gBoardLeft, 0);
            EXPECT_EQ(gBoardTop, 368);
            EXPECT_EQ(gBoardWidth, 1920);
            EXPECT_EQ(gBoardHeight, 712);
            EXPECT_EQ(gChipWidth, 50);
            EXPECT_EQ(gChipHeight, 50);
            EXPECT_EQ(gChipTextColour, 0);
            EXPECT_EQ(CountButtons(&TBoardGraphics::GetBoardButton, board), c.boardButtons) << c.doubleZero;
            EXPECT_EQ(CountSpots(&TBoardGraphics::GetBoardSpot, board), c.boardSpots) << c.doubleZero;
            EXPECT_EQ(CountButtons(&TBoardGraphics::GetTrackButton, board), c.trackButtons) << c.doubleZero;
            EXPECT_EQ(CountSpots(&TBoardGraphics::GetTrackSpot, board), c.trackSpots) << c.doubleZero;
            EXPECT_EQ(board->GetBoardButton(37) != nullptr, c.doubleZero);
            EXPECT_EQ(board->GetTrackButton(37) != nullptr, c.doubleZero);
            // The origin mark is the board's corner in screen coordinates, kept as it is.
            ASSERT_NE(board->GetBoardButton(51), nullptr);
            EXPECT_EQ(board->GetBoardButton(51)->GetPolygon().Closed().front(), (board::Point{0, 368}));
            // Red stands left of black.
            EXPECT_LT(board->GetBoardButton(47)->GetBoundingBox().x, board->GetBoardButton(46)->GetBoundingBox().x);
            board->Unload();
        }, 1920, 1080);
    }
}

TEST_F(KorvaBoard, TableViewTouchesFindTheirCells)
{
    OnRenderThread([&] {
        TBoardGraphicsKORVA* board = Loaded(false);
        ExpectTouches(board, false, {
            {896, 190, 12, 3, {17}},                              // 17
            {832, 190, 11, 3, {14, 17}},                          // on the line 14 | 17
            {100, 200, 0, 3, {0}},                                // the zero column
            {152, 200, -1, -1, {}},                               // between the zero's spots and column 1
            {170, 60, 1, 1, {0, 3}},                              // 0 | 3
            {170, 350, 1, 6, {0, 1, 2, 3}},                       // 0, 1, 2, 3
            {300, 15, -1, -1, {}},                                // the top strip: voided
            {1690, 15, -1, -1, {}},                               // the top strip above 36
            {400, 370, 4, 6, {4, 5, 6}},                          // a dozen's button, in the number grid's row 6
            {446, 425, 5, 8, With(38, Range(1, 12))},             // first dozen
            {959, 425, 13, 8, With(39, Range(13, 24))},           // second dozen
            {1472, 425, 21, 8, With(40, Range(25, 36))},          // third dozen
            {318, 526, 3, 7, With(44, Range(1, 18))},             // 1 to 18
            {575, 526, 7, 7, With(45, Range(2, 36, 2))},          // even
            {831, 526, 15, 7, With(47, Reds())},                   // red
            {1088, 526, 11, 7, With(46, Blacks())},               // black
            {1344, 526, 19, 7, With(48, Range(1, 35, 2))},        // odd
            {1601, 526, 23, 7, With(49, Range(19, 36))},          // 19 to 36
            {1798, 81, 25, 1, With(41, Range(3, 36, 3))},         // column of 3, 6, ..., 36
            {1798, 190, 25, 3, With(42, Range(2, 35, 3))},        // column of 2, 5, ..., 35
            {1798, 299, 25, 5, With(43, Range(1, 34, 3))},        // column of 1, 4, ..., 34
            {1900, 190, -1, -1, {}},                              // right of the columns
            {500, 640, -1, -1, {}},                               // below the even chances
        });
        board->Unload();
    }, 1920, 1080);
}

TEST_P(KorvaWheel, ZeroColumn)
{
    struct Case {
        bool doubleZero;
        std::vector<Touch> touches;
    };
    const Case cases[] = {
        {false, {{100, 80, 0, 3, {0}}, {100, 300, 0, 3, {0}}, {170, 60, 1, 1, {0, 3}}, {170, 130, 1, 2, {0, 2, 3}},
                 {170, 190, 1, 3, {0, 2}}, {170, 240, 1, 4, {0, 1, 2}}, {170, 300, 1, 5, {0, 1}},
                 {170, 350, 1, 6, {0, 1, 2, 3}}}},
        {true, {{100, 80, 0, 1, {37}}, {100, 190, 0, 3, {37, 0}}, {100, 300, 0, 5, {0}}, {170, 60, 1, 1, {37, 3}},
                {170, 130, 1, 2, {37, 2, 3}}, {170, 190, 1, 3, {0, 37, 2}}, {170, 240, 1, 4, {0, 1, 2}},
                {170, 300, 1, 5, {0, 1}}, {170, 350, 1, 6, {0, 37, 1, 2, 3}}}},
    };
    const Case& c = cases[GetParam() ? 1 : 0];
    {
        OnRenderThread([&] {
            TBoardGraphicsKORVA* board = Loaded(c.doubleZero);
            ExpectTouches(board, false, c.touches);
            // The top edge's spots exist and are linked, but take no bet.
            ASSERT_NE(board->GetBoardSpot(1, 0), nullptr);
            EXPECT_EQ(LitBy(board->GetBoardSpot(1, 0), &TBoardGraphics::GetBoardButton, board),
                      c.doubleZero ? Links({0, 37, 1, 2, 3}) : Links({0, 1, 2, 3}));
            for (int x = 1; x <= 25; ++x)
                EXPECT_LT(client.GetBetType(x, 0), 0) << x;
            board->Unload();
        }, 1920, 1080);
    }
}

TEST_F(KorvaBoard, ChipPlacesOfTheTableView)
{
    OnRenderThread([&] {
        TBoardGraphicsKORVA* board = Loaded(false);
        struct Case {
            int x, y, dx, dy;   // from the spot's centroid
        };
        for (const Case c : {Case{24, 1, -16, 13}, Case{24, 5, -16, 0}, Case{24, 0, -16, 13}, Case{3, 1, 0, 13},
                             Case{3, 0, 0, 13}, Case{3, 2, 0, 0}, Case{12, 3, 0, 0}, Case{0, 3, 0, 0}, Case{5, 8, 0, 0}}) {
            THotSpot* spot = board->GetBoardSpot(c.x, c.y);
            ASSERT_NE(spot, nullptr) << c.x << ", " << c.y;
            const BoardRect r = spot->GetRect();
            const THotSpot fresh(c.x, c.y, r.left, r.top, r.width, r.height);
            EXPECT_EQ(spot->GetHomeX(), fresh.GetHomeX() + c.dx) << c.x << ", " << c.y;
            EXPECT_EQ(spot->GetHomeY(), fresh.GetHomeY() + c.dy) << c.x << ", " << c.y;
        }
        // 36's chip on the middle of its button, whose spot covers only its right three quarters.
        const SDL_Rect button36 = board->GetBoardButton(36)->GetBoundingBox();
        EXPECT_NEAR(board->GetBoardSpot(24, 1)->GetHomeX(), button36.x + button36.w / 2, 1);
        board->Unload();
    }, 1920, 1080);
}

TEST_P(KorvaWheel, RacetrackButtonsFollowTheWheel)
{
    const bool doubleZero = GetParam();
    {
        OnRenderThread([&] {
            TBoardGraphicsKORVA* board = Loaded(doubleZero);
            const std::vector<int> wheel = Wheel(doubleZero);
            const size_t n = wheel.size();
            for (size_t i = 0; i < n; ++i) {
                TBoardButton* here = board->GetTrackButton(wheel[i]);
                TBoardButton* next = board->GetTrackButton(wheel[(i + 1) % n]);
                ASSERT_NE(here, nullptr) << wheel[i];
                ASSERT_NE(next, nullptr) << wheel[(i + 1) % n];
                ASSERT_EQ(here->GetPolygon().Count(), 4) << wheel[i];
                // Corner 4 (inner, towards the next number) is the next button's corner 1.
                EXPECT_EQ(here->GetPolygon().Closed()[3], next->GetPolygon().Closed()[0])
                    << wheel[i] << " | " << wheel[(i + 1) % n];
            }
            // The 0 at the middle of the upper straight, 00 at the middle of the lower one.
            const SDL_Rect zero = board->GetTrackButton(0)->GetBoundingBox();
            EXPECT_EQ(zero.y, 28);
            EXPECT_NEAR(zero.x + zero.w / 2, 960, 10);
            if (doubleZero) {
                const SDL_Rect dz = board->GetTrackButton(37)->GetBoundingBox();
                EXPECT_EQ(dz.y + dz.h, 582);
                EXPECT_NEAR(dz.x + dz.w / 2, 960, 10);
            }
            // The caption shifts: 0 moved 1 right and 23 up, 00 22 down, from the base's place.
            auto basePlace = [](TBoardButton* b) {
                const SDL_Rect box = b->GetBoundingBox();
                return SDL_Point{box.x + box.w / 2, box.y + box.h / 2 + TBoardButton::kCaptionDrop};
            };
            const SDL_Point zeroBase = basePlace(board->GetTrackButton(0));
            EXPECT_EQ(board->GetTrackButton(0)->GetCaptionPoint().x, zeroBase.x + 1);
            EXPECT_EQ(board->GetTrackButton(0)->GetCaptionPoint().y, zeroBase.y - 23);
            if (doubleZero) {
                const SDL_Point dzBase = basePlace(board->GetTrackButton(37));
                EXPECT_EQ(board->GetTrackButton(37)->GetCaptionPoint().x, dzBase.x);
                EXPECT_EQ(board->GetTrackButton(37)->GetCaptionPoint().y, dzBase.y + 22);
            }
            // The table view's captions stay where the base puts them.
            const SDL_Point seventeen = basePlace(board->GetBoardButton(17));
            EXPECT_EQ(board->GetBoardButton(17)->GetCaptionPoint().x, seventeen.x);
            EXPECT_EQ(board->GetBoardButton(17)->GetCaptionPoint().y, seventeen.y);
            board->Unload();
        }, 1920, 1080);
    }
}

TEST_P(KorvaWheel, RacetrackSpotsJoinWheelNeighbours)
{
    struct Case {
        bool doubleZero;
        board::Point zeroPocketCorner;   // pocket 0's inner corner on edge 0
        std::pair<int, int> zeroCell, lastSplit;
        Links lastSplitNumbers;
    };
    const Case c = GetParam() ? Case{true, {932, 90}, {0, 5}, {11, 10}, {2, 0}} : Case{false, {933, 90}, {0, 3}, {10, 10}, {26, 0}};
    {
        OnRenderThread([&] {
            TBoardGraphicsKORVA* board = Loaded(c.doubleZero);
            const std::vector<int> wheel = Wheel(c.doubleZero);
            const int n = static_cast<int>(wheel.size());
            for (int i = 0; i < n; ++i) {
                // The pocket on its straight-up cell, lighting its own track button.
                int x = -1, y = -1;
                ASSERT_EQ(bets::GetNumberSpot(wheel[i], c.doubleZero, &x, &y), 0);
                THotSpot* pocket = board->GetTrackSpot(x, y);
                ASSERT_NE(pocket, nullptr) << wheel[i];
                EXPECT_EQ(LitBy(pocket, &TBoardGraphics::GetTrackButton, board), Links({wheel[i]}));
                // Split i joins W[i] and W[i + 1], on the grid's racetrack split cell of that pair.
                THotSpot* split = board->GetTrackSpot(i % 26, 9 + i / 26);
                ASSERT_NE(split, nullptr) << i;
                const Links pair = {wheel[i], wheel[(i + 1) % n]};
                EXPECT_EQ(LitBy(split, &TBoardGraphics::GetTrackButton, board), pair) << "split " << i;
                EXPECT_EQ(NumbersOf(i % 26, 9 + i / 26), pair) << "split " << i;
            }
            EXPECT_EQ(board->GetTrackSpot(c.zeroCell.first, c.zeroCell.second)->GetPolygon().Closed().front(),
                      c.zeroPocketCorner);
            EXPECT_EQ(LitBy(board->GetTrackSpot(c.lastSplit.first, c.lastSplit.second), &TBoardGraphics::GetTrackButton,
                            board),
                      c.lastSplitNumbers);
            // No racetrack spot beyond the last split, nor in the table view's other rows.
            EXPECT_EQ(board->GetTrackSpot(c.lastSplit.first + 1, 10), nullptr);
            for (int x = 0; x < 26; ++x)
                for (int y : {0, 2, 4, 6, 7, 8})
                    EXPECT_EQ(board->GetTrackSpot(x, y), nullptr) << x << ", " << y;
            for (int y = 0; y < 9; ++y)
                EXPECT_EQ(board->GetTrackSpot(1, y), nullptr) << y;
            board->Unload();
        }, 1920, 1080);
    }
}

TEST_F(KorvaBoard, RacetrackTouchesAndTheSliverBetweenTwoPockets)
{
    OnRenderThread([&] {
        TBoardGraphicsKORVA* board = Loaded(false);
        board->ToggleTrackMode(1);
        ASSERT_TRUE(board->IsTrackMode());
        ExpectTouches(board, true, {
            {960, 60, 0, 3, {0}},             // the 0 pocket
            {990, 110, 0, 9, {0, 32}},        // the split 0 | 32 below it
            {960, 110, 10, 10, {26, 0}},      // the last split, 26 | 0
            {1398, 29, 4, 5, {4}},            // pocket 4 at the rim
            {1398, 32, -1, -1, {}},           // the sliver between 4 and 21
            {1398, 36, 14, 1, {21}},          // pocket 21
            {960, 300, -1, -1, {}},           // the middle of the oval
            {100, 300, -1, -1, {}},           // left of the racetrack
        });
        board->Unload();
    }, 1920, 1080);
}

TEST_F(KorvaBoard, SplitChipsAreCentredOnTheirPointForAnyChipSize)
{
    OnRenderThread([&] {
        TBoardGraphicsKORVA* board = Loaded(true);
        // Pinned: split 0 (0 | 28) at 990, 111; the last split (2 | 0) at 936, 111.
        EXPECT_EQ(board->GetTrackSpot(0, 9)->GetHomeX(), 990);
        EXPECT_EQ(board->GetTrackSpot(0, 9)->GetHomeY(), 111);
        for (auto [w, h] : {std::pair{51, 47}, std::pair{50, 50}, std::pair{33, 35}}) {
            board::SetGeometry(0, 368, 1920, 712, 0, w, h);
            board->CreateTrackHotSpots();
            EXPECT_EQ(board->GetTrackSpot(0, 9)->GetHomeX(), 990) << w << " x " << h;
            EXPECT_EQ(board->GetTrackSpot(0, 9)->GetHomeY(), 111) << w << " x " << h;
            EXPECT_EQ(board->GetTrackSpot(11, 10)->GetHomeX(), 936) << w << " x " << h;
            EXPECT_EQ(board->GetTrackSpot(11, 10)->GetHomeY(), 111) << w << " x " << h;
        }
        board->Unload();
    }, 1920, 1080);
}

TEST_F(KorvaBoard, AStraightUpBetShowsInBothViews)
{
    OnRenderThread([&] {
        TBoardGraphicsKORVA* board = Loaded(false);
        board->SetChipValue(12, 3, 25);   // 17
        ASSERT_NE(board->GetBoardSpot(12, 3), nullptr);
        ASSERT_NE(board->GetTrackSpot(12, 3), nullptr);
        EXPECT_EQ(board->GetBoardSpot(12, 3)->GetValue(), 25);
        EXPECT_EQ(board->GetTrackSpot(12, 3)->GetValue(), 25);
        EXPECT_EQ(LitBy(board->GetTrackSpot(12, 3), &TBoardGraphics::GetTrackButton, board), Links({17}));
        board->Unload();
    }, 1920, 1080);
}

// Both views drawn with chips (written to the test's screenshots folder): every chip stands on its
// cell over KORVA's own skin, in the table view and, for the racetrack's cells, in the racetrack.
TEST_F(KorvaBoard, ChipsStandOnTheirCellsInBothViews)
{
    OnRenderThread([&] {
        TBoardGraphicsKORVA* board = Loaded(false);
        const std::pair<int, int> table[] = {{12, 3}, {5, 8},  {13, 8}, {21, 8}, {3, 7},
                                             {11, 7}, {23, 7}, {25, 1}, {25, 5}, {0, 3}};
        for (auto [x, y] : table)
            board->SetChipValue(x, y, 5);
        // Racetrack split cells: one of its first and one of its last row.
        const std::pair<int, int> track[] = {{12, 3}, {1, 9}, {10, 10}};
        for (auto [x, y] : track)
            board->SetChipValue(x, y, 5);
        struct View {
            const char* name;
            bool track;
            SDL_Surface* skin;
        } views[] = {{"KORVA_table_chips", false, gScreenNormalSurface}, {"KORVA_racetrack_chips", true, gTrackNormalSurface}};
        for (const View& view : views) {
            SCOPED_TRACE(view.name);
            board->ToggleTrackMode(view.track ? 1 : 2);
            // The views cross-fade on the board's fade task.
            for (int step = 0; step < 60; ++step) {
                clock.Advance(50);
                app->ProcessTask(0);
                app->ProcessTask(1);
            }
            RunDeferred();
            ASSERT_EQ(board->IsTrackMode(), view.track);
            ClearFrame();
            board->DrawBackground();
            board->DrawChipLayers();
            RunDeferred();
            const guitest::Shot shot = guitest::Capture(Renderer());
            shot.Save(view.name);
            int chips = 0;
            for (auto [x, y] : view.track ? std::vector<std::pair<int, int>>(std::begin(track), std::end(track))
                                          : std::vector<std::pair<int, int>>(std::begin(table), std::end(table))) {
                THotSpot* spot = view.track ? board->GetTrackSpot(x, y) : board->GetBoardSpot(x, y);
                ASSERT_NE(spot, nullptr) << x << ", " << y;
                // Left of the chip's value, which may be as white as the skin's caption under it.
                const int sx = gBoardLeft + spot->GetHomeX() - 15, sy = gBoardTop + spot->GetHomeY();
                const boardtest::Rgba skin = boardtest::SurfacePixel(view.skin, sx, sy);
                const auto drawn = shot.At(sx, sy);
                EXPECT_FALSE(drawn.r == skin.r && drawn.g == skin.g && drawn.b == skin.b)
                    << "no chip at " << sx << ", " << sy << " (cell " << x << ", " << y << ")";
                ++chips;
            }
            EXPECT_GT(chips, 2);
        }
        board->Unload();
    }, 1920, 1080);
}

TEST_F(KorvaBoard, AFailedBaseLoadIsReportedAndVoidsNothing)
{
    OnRenderThread([&] {
        Loaded(false, false);
        EXPECT_EQ(loadResult, -1);
        EXPECT_EQ(client.GetBetType(5, 0), static_cast<int>(cells[bets::CellIndex(5, 0)]->betType));
    }, 1920, 1080);
}

} // namespace korva_board
} // namespace
