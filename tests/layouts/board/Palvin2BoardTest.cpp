// The PALVIN2 board module on the real board base, with the generated skins of PALVIN2's resource
// folder and the bet types of the real bet grid of each wheel: the counts and the empty entries of
// both views, the screen points a touch finds on the table (the zero forms, the outside bets, a
// gap, a point off the board), the racetrack against the wheel order with its chip rules and
// caption places, the sector areas, the eraser's rows, a load without the bets module, and the
// chips drawn in both views (every cell against its bet's numbers: OwnBoardsTest).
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
#include "gui/comp/TCurrentChipSprite.h"
#include "layouts/common/BoardModules.h"
#include "layouts/palvin2/TBoardGraphicsPALVIN2.h"
#include "screen/board/BoardGeometry.h"
#include "screen/board/TBoardButton.h"
#include "screen/board/THotSpot.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {
namespace palvin2_board {

using boardtouch::Blacks;
using boardtouch::ExpectTouchesAt;
using boardtouch::Links;
using boardtouch::LitBy;
using boardtouch::Range;
using boardtouch::Reds;
using boardtouch::Touch;
using boardtouch::With;
constexpr int kTop = 348;   // screen y of board y 0

class Palvin2Board : public boardtest::LayoutBoardTest {
protected:
    TBoardGraphicsPALVIN2* Loaded(bool doubleZero, bool withBets = true)
    {
        return Load<TBoardGraphicsPALVIN2>({"PALVIN2", 3, 1280}, doubleZero, withBets);
    }
};

// The cases that hold for both wheels: the parameter is the double-zero flag.
class Palvin2Wheel : public Palvin2Board, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(Wheels, Palvin2Wheel, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "DoubleZero" : "SingleZero"; });

TEST(Palvin2Module, MadeForItsLayoutVariant)
{
    std::unique_ptr<wsfwk_sdl2::TAppModule> module(layouts::MakeBoardModule(3, 1280, 1024));
    EXPECT_NE(dynamic_cast<TBoardGraphicsPALVIN2*>(module.get()), nullptr);
}

TEST_P(Palvin2Wheel, GeometryCountsAndEmptyEntries)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsPALVIN2* board = Loaded(dz);
        EXPECT_EQ(loadResult, 0);
        EXPECT_EQ(gBoardLeft, 0);
        EXPECT_EQ(gBoardTop, 348);
        EXPECT_EQ(gBoardWidth, 1280);
        EXPECT_EQ(gBoardHeight, 676);
        EXPECT_EQ(gChipWidth, 42);
        EXPECT_EQ(gChipHeight, 42);
        EXPECT_EQ(gChipTextColour, 0x000000);
        const int boardButtons = Count([&](int i) { return i < TBoardGraphics::kButtons && board->GetBoardButton(i); });
        const int trackButtons = Count([&](int i) { return i < TBoardGraphics::kButtons && board->GetTrackButton(i); });
        const int boardSpots = Count([&](int i) { return board->GetBoardSpot(i / 11, i % 11) != nullptr; });
        const int trackSpots = Count([&](int i) { return board->GetTrackSpot(i / 11, i % 11) != nullptr; });
        const int disabled = Count([&](int i) {
            THotSpot* s = board->GetTrackSpot(i / 11, i % 11);
            return s != nullptr && !s->IsEnabled();
        });
        EXPECT_EQ(boardButtons, dz ? 52 : 51);
        EXPECT_EQ(boardSpots, dz ? 183 : 181);
        EXPECT_EQ(trackButtons, 41 + 2) << "41 buttons besides the two markers";
        EXPECT_EQ(trackSpots, dz ? 76 : 80);
        EXPECT_EQ(disabled, dz ? 0 : 6);
        for (int i : {50, 53, 54, 55, 56, 57, 58, 59})
            EXPECT_EQ(board->GetBoardButton(i), nullptr) << i;
        for (int i : {50, 57, 58, 59})
            EXPECT_EQ(board->GetTrackButton(i), nullptr) << i;
        EXPECT_EQ(board->GetTrackButton(53) != nullptr, !dz) << "the zero game area only on the single-zero track";
        EXPECT_EQ(board->GetBoardButton(37) != nullptr, dz);
        EXPECT_EQ(board->GetTrackButton(37) != nullptr, dz);
        // The markers: 51 at the board's corner taken as board coordinates, both of zero size.
        for (TBoardButton* marker : {board->GetBoardButton(51), board->GetTrackButton(51)}) {
            ASSERT_NE(marker, nullptr);
            EXPECT_EQ(marker->GetPolygon().Closed().front(), (board::Point{0, 348}));
            EXPECT_EQ(marker->GetBoundingBox().w, 0);
        }
        EXPECT_EQ(board->GetBoardButton(52)->GetPolygon().Closed().front(), (board::Point{0, 0}));
        // The zero: full height on a single zero, under the half-height 00 on a double zero.
        const SDL_Rect zero = board->GetBoardButton(0)->GetBoundingBox();
        EXPECT_EQ(zero.y, dz ? 580 - kTop : 444 - kTop);
        EXPECT_EQ(zero.h, dz ? 136 : 272);
        if (dz) {
            EXPECT_EQ(board->GetBoardButton(37)->GetBoundingBox().y, 444 - kTop);
            EXPECT_EQ(board->GetTrackButton(55)->GetPolygon().Count(), 57) << "the largest outline";
            EXPECT_EQ(board->GetTrackButton(3)->GetPolygon().Closed().front(), (board::Point{849, 799 - kTop}));
        } else {
            EXPECT_EQ(board->GetTrackButton(0)->GetBoundingBox().x, 598);
            EXPECT_EQ(board->GetTrackButton(0)->GetBoundingBox().y, 367 - kTop);
            EXPECT_EQ(board->GetTrackButton(53)->GetPolygon().Count(), 8);
        }
        // Red left of black.
        EXPECT_LT(board->GetBoardButton(47)->GetBoundingBox().x, board->GetBoardButton(46)->GetBoundingBox().x);
        board->Unload();
    }, 1280, 1024);
}

// The racetrack captions: the single-zero rectangles in their middle, the outlines and every
// double-zero number with the caption panel (60 x 24) at the table's top left.
TEST_P(Palvin2Wheel, RacetrackCaptionsStandWhereTheTablesPlaceThem)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsPALVIN2* board = Loaded(dz);
        ASSERT_EQ(loadResult, 0);
        struct Caption {
            int number, x, y;   // the caption point (board coordinates)
        };
        const std::vector<Caption> cases =
            dz ? std::vector<Caption>{{0, 606 + 30, 433 + 12 - kTop}, {37, 606 + 30, 891 + 12 - kTop},
                                      {17, 1160 + 30, 637 + 12 - kTop}, {18, 46 + 30, 685 + 12 - kTop}}
               : std::vector<Caption>{{0, 598 + 37, 367 + 52 - kTop},    {30, 881 + 40, 797 + 52 - kTop},
                                      {1, 290 + 30, 802 + 12 - kTop},    {36, 1021 + 30, 768 + 12 - kTop}};
        for (const Caption& c : cases) {
            TBoardButton* b = board->GetTrackButton(c.number);
            ASSERT_NE(b, nullptr) << c.number;
            EXPECT_EQ(b->GetCaptionPoint().x, c.x) << c.number;
            EXPECT_EQ(b->GetCaptionPoint().y, c.y) << c.number;
        }
        // The sector areas keep the base's place: the box's centre, 27 pixels lower.
        const SDL_Rect area = board->GetTrackButton(55)->GetBoundingBox();
        EXPECT_EQ(board->GetTrackButton(55)->GetCaptionPoint().y, area.y + area.h / 2 + TBoardButton::kCaptionDrop);
        board->Unload();
    }, 1280, 1024);
}

TEST_P(Palvin2Wheel, TableTouchesFindTheirCells)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsPALVIN2* board = Loaded(dz);
        // Screen points.
        std::vector<Touch> touches = {
            {1135, 579, 24, 3, {35}},                          // the grid cell at (1115, 559): 35 only
            {145, 490, 2, 1, {3}},                             // 3
            {1135, 447, 24, 0, {34, 35, 36}},                  // the top edge above the last column
            {545, 865, 15, 7, With(47, Reds())},               // red, left of black
            {726, 865, 11, 7, With(46, Blacks())},             // black
            {185, 864, 3, 7, With(44, Range(1, 18))},          // 1 to 18
            {1100, 865, 23, 7, With(49, Range(19, 36))},       // 19 to 36
            {207, 775, 5, 8, With(38, Range(1, 12))},          // first dozen
            {1222, 487, 25, 1, With(41, Range(3, 36, 3))},     // column of 3, 6, ..., 36
            {1222, 667, 25, 5, With(43, Range(1, 34, 3))},     // column of 1, 4, ..., 34
            {122, 437, -1, -1, {}},                            // between two grid columns
            {640, 300, -1, -1, {}},                            // above the board
            {640, 1000, -1, -1, {}},                           // below the even chances
        };
        if (dz) {
            touches.push_back({40, 450, 0, 1, {37}});
            touches.push_back({40, 560, 0, 3, {37, 0}});
            touches.push_back({40, 650, 0, 5, {0}});
            touches.push_back({40, 612, -1, -1, {}});     // between the 00 | 0 split and the zero
            touches.push_back({50, 390, -1, -1, {}});     // above 00
        } else {
            touches.push_back({50, 390, 0, 3, {0}});      // 65 pixels above the zero's button
            touches.push_back({50, 708, 0, 3, {0}});
            touches.push_back({50, 378, -1, -1, {}});
            touches.push_back({50, 709, -1, -1, {}});
        }
        ExpectTouchesAt(board, 0, false, touches);
        if (!dz) {
            // The single-zero zero's chip at screen (50, 542).
            THotSpot* zero = board->GetBoardSpot(0, 3);
            EXPECT_EQ(zero->GetHomeX(), 50);
            EXPECT_EQ(zero->GetHomeY() + kTop, 542);
        }
        board->Unload();
    }, 1280, 1024);
}

TEST_P(Palvin2Wheel, RacetrackFollowsTheWheel)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsPALVIN2* board = Loaded(dz);
        std::vector<int> wheel = bets::RacetrackSequence(dz);
        wheel.pop_back();
        const int n = static_cast<int>(wheel.size());
        std::map<int, int> linkedBy;   // number button -> spots linking it
        for (int i = 0; i < n; ++i) {
            int x = -1, y = -1;
            ASSERT_EQ(bets::GetNumberSpot(wheel[i], dz, &x, &y), 0);
            THotSpot* pocket = board->GetTrackSpot(x, y);
            ASSERT_NE(pocket, nullptr) << wheel[i];
            EXPECT_NE(board->GetBoardSpot(x, y), nullptr) << "the same cell as on the table";
            EXPECT_EQ(LitBy(pocket, &TBoardGraphics::GetTrackButton, board), Links({wheel[i]}));
            THotSpot* pair = board->GetTrackSpot(i % 26, 9 + i / 26);
            ASSERT_NE(pair, nullptr) << i;
            EXPECT_EQ(LitBy(pair, &TBoardGraphics::GetTrackButton, board), Links({wheel[i], wheel[(i + 1) % n]}));
        }
        for (int x = 0; x < 26; ++x)
            for (int y = 0; y < 11; ++y)
                if (THotSpot* s = board->GetTrackSpot(x, y))
                    for (int b : LitBy(s, &TBoardGraphics::GetTrackButton, board))
                        ++linkedBy[b];
        for (int number : wheel)
            EXPECT_EQ(linkedBy[number], 3) << number << ": its own spot and the two pairs beside it";
        struct Pair {
            int x, y;
            Links numbers;
        };
        const std::vector<Pair> pairs = dz ? std::vector<Pair>{{18, 9, {1, 37}}, {11, 10, {2, 0}}, {0, 9, {0, 28}}}
                                           : std::vector<Pair>{{0, 9, {0, 32}}, {10, 10, {26, 0}}, {22, 9, {33, 1}}};
        for (const Pair& p : pairs)
            EXPECT_EQ(LitBy(board->GetTrackSpot(p.x, p.y), &TBoardGraphics::GetTrackButton, board), p.numbers)
                << p.x << ", " << p.y;
        // The row-10 cells no spot takes.
        const std::vector<int> empty = dz ? std::vector<int>{12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}
                                          : std::vector<int>{11, 15, 17, 18, 19, 20, 22, 24, 25};
        for (int x : empty)
            EXPECT_EQ(board->GetTrackSpot(x, 10), nullptr) << x;
        board->Unload();
    }, 1280, 1024);
}

// Double zero: each chip's top left as the tables give it. Single zero: the centroid moved by the
// row's offset (the sector areas keep the centroid).
TEST_P(Palvin2Wheel, RacetrackChipsFollowTheirWheelsRule)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsPALVIN2* board = Loaded(dz);
        struct Chip {
            int x, y;           // cell
            int homeX, homeY;   // screen
        };
        auto centroid = [&](int x, int y) {
            const board::Point c = board->GetTrackSpot(x, y)->GetPolygon().Centroid();
            return board::Point{c.x, c.y + kTop};
        };
        std::vector<Chip> chips;
        if (dz) {
            chips = {{0, 5, 618 + 21, 450 + 21},   {0, 1, 619 + 21, 860 + 21},   {12, 3, 1132 + 21, 628 + 21},
                     {18, 9, 640 + 21, 804 + 21},  {11, 10, 596 + 21, 500 + 21}, {9, 9, 1054 + 21, 651 + 21},
                     {7, 10, 372 + 21, 503 + 21}};
        } else {
            const board::Point zero = centroid(0, 3), one = centroid(2, 5), nine = centroid(6, 1), pair = centroid(5, 9);
            const board::Point zeroGame = centroid(23, 10);
            chips = {{0, 3, zero.x, zero.y + 15},  {2, 5, one.x, one.y - 18},     {6, 1, nine.x + 19, nine.y - 2},
                     {5, 9, pair.x + 3, pair.y - 15}, {23, 10, zeroGame.x, zeroGame.y}};
            // The zero's spot is the rectangle (609, 386, 53, 84).
            const board::Point rect = board::Polygon::Rectangle(609, 386 - kTop, 53, 84).Centroid();
            EXPECT_EQ(zero, (board::Point{rect.x, rect.y + kTop}));
        }
        for (const Chip& c : chips) {
            THotSpot* spot = board->GetTrackSpot(c.x, c.y);
            ASSERT_NE(spot, nullptr) << c.x << ", " << c.y;
            EXPECT_EQ(spot->GetHomeX(), c.homeX) << c.x << ", " << c.y;
            EXPECT_EQ(spot->GetHomeY() + kTop, c.homeY) << c.x << ", " << c.y;
        }
        board->Unload();
    }, 1280, 1024);
}

// A touch on a sector area finds its row-10 cell (which the play board turns into the sector's
// group) although the cell has no bet type; the cursor never rests there.
TEST_F(Palvin2Board, SectorAreasAreFoundButNeverTakeTheCursor)
{
    OnRenderThread([&] {
        TBoardGraphicsPALVIN2* board = Loaded(false);
        board->ToggleTrackMode(1);
        ASSERT_TRUE(board->IsTrackMode());
        using G = game::SectorGroup;
        struct Area {
            int sx, sy, cellX, button;
            G group;
        };
        const Area areas[] = {{560, 500, 23, 53, G::ZERO_GAME}, {230, 580, 12, 54, G::BIG_SERIES},
                              {950, 500, 16, 54, G::BIG_SERIES}, {1000, 620, 13, 55, G::ORPHANS},
                              {250, 720, 21, 55, G::ORPHANS},    {700, 740, 14, 56, G::SERIES_58}};
        for (const Area& a : areas) {
            THotSpot* spot = board->HitTest(a.sx, a.sy);
            ASSERT_NE(spot, nullptr) << a.sx << ", " << a.sy;
            EXPECT_EQ(spot->GetCellX(), a.cellX);
            EXPECT_EQ(spot->GetCellY(), 10);
            EXPECT_FALSE(spot->IsEnabled());
            EXPECT_EQ(LitBy(spot, &TBoardGraphics::GetTrackButton, board), Links({a.button}));
            EXPECT_EQ(game::SectorBetAt(a.cellX, 10).group, a.group) << a.cellX;
            EXPECT_LT(client.GetBetType(a.cellX, 10), 0);
        }
        client.canPlaceBets = true;
        board->MoveCursorToCell(13, 10);
        EXPECT_EQ(board->GetCursorCellX(), -1) << "the cursor never rests on an area";
        board->MoveCursorToCell(0, 3);
        EXPECT_EQ(board->GetCursorCellX(), 0);
        // A point inside the band's hole but outside every area, and one outside the track.
        EXPECT_EQ(board->HitTest(640, 640), nullptr);
        EXPECT_EQ(board->HitTest(20, 640), nullptr);
        board->Unload();
    }, 1280, 1024);
}

TEST_F(Palvin2Board, EraserFollowsTheFingerOnlyOverTheBets)
{
    OnRenderThread([&] {
        TBoardGraphicsPALVIN2* board = Loaded(false);
        ASSERT_EQ(loadResult, 0);
        const SDL_Rect area = board->GetEraseRect();
        EXPECT_EQ(area.x, 0);
        EXPECT_EQ(area.y, 419);
        EXPECT_EQ(area.w, 1280);
        EXPECT_EQ(area.h, 495);
        ASSERT_NE(board->GetEraseCursor(), nullptr);
        board->SetEraseMode(1);
        struct Row {
            int y;
            bool shown;
        };
        for (const Row r : {Row{418, false}, Row{419, true}, Row{914, true}, Row{915, false}}) {
            board->MoveEraseCursor(640, r.y);
            EXPECT_EQ(board->GetEraseCursor()->GetY() == r.y, r.shown) << r.y;
            EXPECT_EQ(board->GetEraseCursor()->GetX() == -100, !r.shown) << r.y;
        }
        board->Unload();
    }, 1280, 1024);
}

// Without the bets module the base builds nothing: the load reports it, and neither a caption nor
// the eraser area is touched.
TEST_F(Palvin2Board, LoadWithoutTheBetsModuleFailsAndTouchesNothing)
{
    OnRenderThread([&] {
        TBoardGraphicsPALVIN2* board = Loaded(false, false);
        EXPECT_EQ(loadResult, -1);
        EXPECT_EQ(board->GetTrackButton(0), nullptr);
        EXPECT_EQ(board->GetBoardButton(1), nullptr);
        EXPECT_EQ(board->GetEraseRect().h, 0);
    }, 1280, 1024);
}

// Both views drawn with chips over PALVIN2's generated skins (written to the test's screenshots
// folder for a person to look at): on numbers, splits and corners of the table, and on pockets and
// pairs of both racetrack rows (and a sector area with a single zero), each chip on its spot.
TEST_P(Palvin2Wheel, ChipsStandOnTheirSpotsInBothViews)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsPALVIN2* board = Loaded(dz);
        ASSERT_EQ(loadResult, 0);
        const std::vector<std::pair<int, int>> table = {{12, 3}, {13, 3}, {12, 4}, {1, 1}, {24, 6}, {15, 7}, {25, 3}};
        for (auto [x, y] : table)
            board->SetChipValue(x, y, 5);
        int pocketX = -1, pocketY = -1;
        ASSERT_EQ(bets::GetNumberSpot(17, dz, &pocketX, &pocketY), 0);
        std::vector<std::pair<int, int>> track = {{pocketX, pocketY}, {0, 9}, {3, 10}, {18, 9}, {0, 5}};
        if (!dz) {
            track.back() = {0, 3};
            track.push_back({14, 10});
        }
        for (auto [x, y] : track)
            board->SetChipValue(x, y, 25);
        struct View {
            std::string name;
            bool track;
            SDL_Surface* skin;
        };
        const std::string wheel = dz ? "double_zero" : "single_zero";
        const View views[] = {{"PALVIN2_table_chips_" + wheel, false, gScreenNormalSurface},
                              {"PALVIN2_racetrack_chips_" + wheel, true, gTrackNormalSurface}};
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
                // Left of the chip's value, which may be as dark as the skin's caption under it.
                const int sx = gBoardLeft + spot->GetHomeX() - 12, sy = gBoardTop + spot->GetHomeY();
                const boardtest::Rgba skin = boardtest::SurfacePixel(view.skin, sx, sy);
                const auto drawn = shot.At(sx, sy);
                EXPECT_FALSE(drawn.r == skin.r && drawn.g == skin.g && drawn.b == skin.b)
                    << "no chip at " << sx << ", " << sy << " (cell " << x << ", " << y << ")";
            }
        }
        board->Unload();
    }, 1280, 1024);
}

} // namespace palvin2_board
} // namespace
