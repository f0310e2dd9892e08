// The PALVIN board module on the real board base, with the generated skins of PALVIN's resource
// folder and the bet types of the real bet grid of each wheel: the tables' counts and pinned rows,
// the screen points a touch finds on the table (the outside bets, the gaps, the row above the
// board), the racetrack against the wheel order, and the sector areas: found by a touch although
// their cells have no bet type, never under the cursor, each cell's group in the play board's table
// (every cell against its bet's numbers: OwnBoardsTest).
#include "BoardTouches.h"
#include "LayoutBoardFixture.h"
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"
#include "support/screen/TestBoard.h"

#include "app/SkinSurfaces.h"
#include "fwk/app/TAppModule.h"
#include "fwk/core/TAppParam.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBetSpot.h"
#include "game/client/SectorBets.h"
#include "layouts/palvin/TBoardGraphicsPALVIN.h"
#include "screen/board/BoardGeometry.h"
#include "screen/board/TBoardButton.h"
#include "screen/board/THotSpot.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <vector>

namespace {
namespace palvin_board {

using boardtouch::Blacks;
using boardtouch::ExpectTouchesAt;
using boardtouch::Links;
using boardtouch::LitBy;
using boardtouch::Range;
using boardtouch::Reds;
using boardtouch::Touch;
using boardtouch::With;
constexpr int kTop = 284;   // screen y of board y 0

class PalvinBoard : public boardtest::LayoutBoardTest {
protected:
    TBoardGraphicsPALVIN* Loaded(bool doubleZero) { return Load<TBoardGraphicsPALVIN>({"PALVIN", 0, 1024}, doubleZero); }
};

// The cases that hold for both wheels: the parameter is the double-zero flag.
class PalvinWheel : public PalvinBoard, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(Wheels, PalvinWheel, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "DoubleZero" : "SingleZero"; });

TEST_P(PalvinWheel, GeometryCountsAndPinnedRows)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsPALVIN* board = Loaded(dz);
        EXPECT_EQ(loadResult, 0);
        EXPECT_EQ(gBoardLeft, 0);
        EXPECT_EQ(gBoardTop, 284);
        EXPECT_EQ(gBoardWidth, 1024);
        EXPECT_EQ(gBoardHeight, 391);
        EXPECT_EQ(gChipWidth, 35);
        EXPECT_EQ(gChipHeight, 35);
        EXPECT_EQ(gChipTextColour, 0xFFFFFF);
        const int boardButtons = Count([&](int i) { return i < TBoardGraphics::kButtons && board->GetBoardButton(i); });
        const int trackButtons = Count([&](int i) { return i < TBoardGraphics::kButtons && board->GetTrackButton(i); });
        const int boardSpots = Count([&](int i) { return board->GetBoardSpot(i / 11, i % 11) != nullptr; });
        const int trackSpots = Count([&](int i) { return board->GetTrackSpot(i / 11, i % 11) != nullptr; });
        EXPECT_EQ(boardButtons, dz ? 52 : 51);
        EXPECT_EQ(boardSpots, dz ? 183 : 181);
        // Pockets, the sector areas, the origin and the empty mark; pockets, splits and areas.
        EXPECT_EQ(trackButtons, dz ? 38 + 3 + 2 : 37 + 4 + 2);
        EXPECT_EQ(trackSpots, dz ? 38 + 38 + 3 : 37 + 37 + 4);
        EXPECT_EQ(board->GetBoardButton(51)->GetPolygon().Closed().front(), (board::Point{0, 284}));
        EXPECT_EQ(board->GetTrackButton(51)->GetPolygon().Closed().front(), (board::Point{0, 284}));
        EXPECT_LT(board->GetBoardButton(47)->GetBoundingBox().x, board->GetBoardButton(46)->GetBoundingBox().x);
        // The column of 1, 4, ..., 34 two pixels below the bottom number row.
        EXPECT_EQ(board->GetBoardButton(43)->GetBoundingBox().y, 171);
        if (!dz) {
            EXPECT_EQ(board->GetTrackButton(0)->GetPolygon().Closed().front(), (board::Point{485, 11}));
            EXPECT_EQ(board->GetTrackButton(53) != nullptr, true);
            EXPECT_EQ(board->GetTrackButton(37), nullptr);
        } else {
            EXPECT_EQ(board->GetTrackButton(53), nullptr);
            EXPECT_NE(board->GetTrackButton(37), nullptr);
        }
        board->Unload();
    }, 1024, 768);
}

TEST_F(PalvinBoard, TableTouchesFindTheirCellsAndNothingInTheGaps)
{
    OnRenderThread([&] {
        TBoardGraphicsPALVIN* board = Loaded(false);
        ExpectTouchesAt(board, kTop, false, {
            {400, 130, 10, 3, {14}},                                  // 14
            {40, 100, 0, 3, {0}},                                     // the zero
            {85, 50, 1, 1, {0, 3}},                                   // 0 | 3
            {925, 130, -1, -1, {}},                                   // between the numbers and the columns
            {960, 50, 25, 1, With(41, Range(3, 36, 3))},  // column of 3, 6, ..., 36
            {960, 170, -1, -1, {}},                                   // the two rows above the low column
            {960, 200, 25, 5, With(43, Range(1, 34, 3))}, // column of 1, 4, ..., 34
            {200, 290, 5, 8, With(38, Range(1, 12))},    // first dozen
            {150, 317, -1, -1, {}},                                   // between the dozens and the even chances
            {400, 350, 15, 7, With(47, Reds())},                  // red, left of black
            {560, 350, 11, 7, With(46, Blacks())},                // black
            {850, 350, 23, 7, With(49, Range(19, 36))},   // 19 to 36
        });
        // The row above the board (screen row 283) is outside it, although row 0 starts there.
        EXPECT_EQ(board->HitTest(400, 283), nullptr);
        board->Unload();
    }, 1024, 768);
}

TEST_P(PalvinWheel, RacetrackFollowsTheWheelAndItsAreasAreDisabledSectorCells)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsPALVIN* board = Loaded(dz);
        std::vector<int> wheel = bets::RacetrackSequence(dz);
        wheel.pop_back();
        const int n = static_cast<int>(wheel.size());
        for (int i = 0; i < n; ++i) {
            int x = -1, y = -1;
            ASSERT_EQ(bets::GetNumberSpot(wheel[i], dz, &x, &y), 0);
            THotSpot* pocket = board->GetTrackSpot(x, y);
            ASSERT_NE(pocket, nullptr) << wheel[i];
            EXPECT_EQ(LitBy(pocket, &TBoardGraphics::GetTrackButton, board), Links({wheel[i]}));
            THotSpot* split = board->GetTrackSpot(i % 26, 9 + i / 26);
            ASSERT_NE(split, nullptr) << i;
            EXPECT_EQ(LitBy(split, &TBoardGraphics::GetTrackButton, board), Links({wheel[i], wheel[(i + 1) % n]}));
        }
        // (11, 10) holds 2 | 0 only with a double zero; (23, 10) the zero game only with a single zero.
        EXPECT_EQ(board->GetTrackSpot(11, 10) != nullptr, dz);
        EXPECT_EQ(board->GetTrackSpot(23, 10) != nullptr, !dz);
        struct Area {
            int x, button;
        };
        for (const Area a : {Area{23, 53}, Area{12, 54}, Area{13, 55}, Area{14, 56}}) {
            THotSpot* spot = board->GetTrackSpot(a.x, 10);
            if (dz && a.button == 53)
                continue;
            ASSERT_NE(spot, nullptr) << a.button;
            EXPECT_FALSE(spot->IsEnabled()) << a.button;
            EXPECT_EQ(LitBy(spot, &TBoardGraphics::GetTrackButton, board), Links({a.button}));
            EXPECT_TRUE(game::IsSectorCell(a.x, 10));
            EXPECT_LT(client.GetBetType(a.x, 10), 0) << "the bet grid gives the area's cell no bet type";
        }
        board->Unload();
    }, 1024, 768);
}

TEST_F(PalvinBoard, AreaTouchesReachTheirCellsButNeverTheCursor)
{
    OnRenderThread([&] {
        TBoardGraphicsPALVIN* board = Loaded(false);
        board->ToggleTrackMode(1);
        ASSERT_TRUE(board->IsTrackMode());
        // Screen points inside the single-zero areas (not on a pocket), and the middle of the oval
        // outside them all.
        ExpectTouchesAt(board, kTop, true, {
            {450, 101, 23, 10, {53}},   // zero game
            {190, 170, 12, 10, {54}},   // big series
            {500, 236, 13, 10, {55}},   // orphans
            {500, 296, 14, 10, {56}},   // small series
            {512, 36, 0, 3, {0}},       // the 0 pocket
            {30, 200, -1, -1, {}},      // left of the racetrack
        });
        client.canPlaceBets = true;
        board->MoveCursorToCell(13, 10);
        EXPECT_EQ(board->GetCursorCellX(), -1) << "the cursor never rests on an area";
        board->MoveCursorToCell(12, 3);
        EXPECT_EQ(board->GetCursorCellX(), 12);
        board->Unload();
    }, 1024, 768);
}

// Both views drawn with chips over PALVIN's generated skins (written to the test's screenshots
// folder for a person to look at): on numbers, splits and corners of the table, and on a pocket,
// splits of both racetrack rows and a sector area of the racetrack, each chip on its spot.
TEST_P(PalvinWheel, ChipsStandOnNumbersSplitsAndSectorsInBothViews)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsPALVIN* board = Loaded(dz);
        ASSERT_EQ(loadResult, 0);
        const std::vector<std::pair<int, int>> table = {{12, 3}, {13, 3}, {12, 4}, {3, 1}, {20, 5}};
        for (auto [x, y] : table)
            board->SetChipValue(x, y, 5);
        // A pocket (17 on its straight-up cell), splits of the first and second racetrack row, and a
        // sector area (the orphans on both wheels).
        int pocketX = -1, pocketY = -1;
        ASSERT_EQ(bets::GetNumberSpot(17, dz, &pocketX, &pocketY), 0);
        const std::vector<std::pair<int, int>> track = {{pocketX, pocketY}, {0, 9}, {3, 10}, {13, 10}};
        for (auto [x, y] : track)
            board->SetChipValue(x, y, 25);
        struct View {
            std::string name;
            bool track;
            SDL_Surface* skin;
        };
        const std::string wheel = dz ? "double_zero" : "single_zero";
        const View views[] = {{"PALVIN_table_chips_" + wheel, false, gScreenNormalSurface},
                              {"PALVIN_racetrack_chips_" + wheel, true, gTrackNormalSurface}};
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
            for (auto [x, y] : view.track ? track : table) {
                THotSpot* spot = view.track ? board->GetTrackSpot(x, y) : board->GetBoardSpot(x, y);
                ASSERT_NE(spot, nullptr) << x << ", " << y;
                // Left of the chip's value, which may be as white as the skin's caption under it.
                const int sx = gBoardLeft + spot->GetHomeX() - 10, sy = gBoardTop + spot->GetHomeY();
                const boardtest::Rgba skin = boardtest::SurfacePixel(view.skin, sx, sy);
                const auto drawn = shot.At(sx, sy);
                EXPECT_FALSE(drawn.r == skin.r && drawn.g == skin.g && drawn.b == skin.b)
                    << "no chip at " << sx << ", " << sy << " (cell " << x << ", " << y << ")";
            }
        }
        board->Unload();
    }, 1024, 768);
}

// The play board's table: which group each row-10 cell places, as cheval or straight-up bets.
TEST(SectorBets, RowTenCellsPlaceTheirGroups)
{
    using G = game::SectorGroup;
    struct Case {
        int x;
        G group;
        int cheval;
    };
    const Case cases[] = {{15, G::ZERO_GAME, -1}, {23, G::ZERO_GAME, -1}, {12, G::BIG_SERIES, -1},
                          {16, G::BIG_SERIES, -1}, {13, G::ORPHANS, -1},  {17, G::ORPHANS, -1},
                          {14, G::SERIES_58, -1},  {18, G::SERIES_58, -1}, {19, G::ZERO_GAME, 0},
                          {20, G::BIG_SERIES, 0},  {21, G::ORPHANS, 0},   {22, G::SERIES_58, 0},
                          {24, G::BIG_SERIES, 1},  {25, G::ORPHANS, 1},   {11, G::NONE, 0},
                          {0, G::NONE, 0}};
    for (const Case& c : cases) {
        const game::SectorBet bet = game::SectorBetAt(c.x, 10);
        EXPECT_EQ(bet.group, c.group) << c.x;
        if (c.group != G::NONE) {
            EXPECT_EQ(bet.cheval, c.cheval) << c.x;
        }
    }
    // Only row 10 has areas.
    for (int y = 0; y < 10; ++y)
        EXPECT_FALSE(game::IsSectorCell(13, y)) << y;
}

} // namespace palvin_board
} // namespace
