// The TREVIX board module on the real board base, with the generated skins of TREVIX's resource
// folder and the bet types of the real bet grid of each wheel: the counts, links and empty entries
// of both views, the stored rectangles, the voided top edge row, the screen points a touch finds on
// the table (with the overlaps the hit test's scan order decides), the racetrack against the wheel
// order with its fitted bends and chip rules, the captions, the call-bet areas, a load without the
// bets module, and both views drawn with chips (every cell against its bet's numbers:
// OwnBoardsTest).
#include "BoardTouches.h"
#include "LayoutBoardFixture.h"
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"
#include "support/screen/TestBoard.h"

#include "app/SkinSurfaces.h"
#include "fwk/app/TAppModule.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBetSpot.h"
#include "game/client/SectorBets.h"
#include "layouts/common/BoardModules.h"
#include "layouts/common/LayoutBoard.h"
#include "layouts/trevix/TBoardGraphicsTREVIX.h"
#include "screen/board/BoardGeometry.h"
#include "screen/board/TBoardButton.h"
#include "screen/board/THotSpot.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {
namespace trevix_board {

using boardtouch::Blacks;
using boardtouch::ExpectTouchesAt;
using boardtouch::Links;
using boardtouch::LitBy;
using boardtouch::Range;
using boardtouch::Reds;
using boardtouch::Touch;
using boardtouch::With;
constexpr int kTop = 348;   // screen y of board y 0

class TrevixBoard : public boardtest::LayoutBoardTest {
protected:
    TBoardGraphicsTREVIX* Loaded(bool doubleZero, bool withBets = true)
    {
        return Load<TBoardGraphicsTREVIX>({"TREVIX", 1, 1280}, doubleZero, withBets);
    }
};

// The cases that hold for both wheels: the parameter is the double-zero flag.
class TrevixWheel : public TrevixBoard, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(Wheels, TrevixWheel, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "DoubleZero" : "SingleZero"; });

TEST(TrevixModule, MadeForItsLayoutVariant)
{
    std::unique_ptr<wsfwk_sdl2::TAppModule> module(layouts::MakeBoardModule(1, 1280, 1024));
    EXPECT_NE(dynamic_cast<TBoardGraphicsTREVIX*>(module.get()), nullptr);
    layouts::LayoutBoard tables;
    EXPECT_TRUE(layouts::MakeLayoutBoard(1, false, tables)) << "the artwork is painted from the same tables";
}

TEST_P(TrevixWheel, GeometryCountsAndEmptyEntries)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsTREVIX* board = Loaded(dz);
        EXPECT_EQ(loadResult, 0);
        EXPECT_EQ(gBoardLeft, 0);
        EXPECT_EQ(gBoardTop, 348);
        EXPECT_EQ(gBoardWidth, 1280);
        EXPECT_EQ(gBoardHeight, 569);
        EXPECT_EQ(gChipWidth, 45);
        EXPECT_EQ(gChipHeight, 45);
        EXPECT_EQ(gChipTextColour, 0x000000);
        const int boardButtons = Count([&](int i) { return i < TBoardGraphics::kButtons && board->GetBoardButton(i); });
        const int trackButtons = Count([&](int i) { return i < TBoardGraphics::kButtons && board->GetTrackButton(i); });
        int boardSpots = 0, boardLinks = 0, trackSpots = 0, disabled = 0;
        for (int x = 0; x < TBoardGraphics::kColumns; ++x)
            for (int y = 0; y < TBoardGraphics::kRows; ++y) {
                if (THotSpot* s = board->GetBoardSpot(x, y)) {
                    ++boardSpots;
                    boardLinks += static_cast<int>(s->GetButtons().size());
                }
                if (THotSpot* s = board->GetTrackSpot(x, y)) {
                    ++trackSpots;
                    disabled += s->IsEnabled() ? 0 : 1;
                }
            }
        EXPECT_EQ(boardButtons, dz ? 52 : 51);
        EXPECT_EQ(boardSpots, dz ? 183 : 181);
        EXPECT_EQ(boardLinks, dz ? 661 : 655);
        EXPECT_EQ(trackButtons, 43);
        EXPECT_EQ(trackSpots, 80);
        EXPECT_EQ(disabled, dz ? 4 : 6);
        for (int i : {50, 53, 54, 55, 56, 57, 58, 59})
            EXPECT_EQ(board->GetBoardButton(i), nullptr) << i;
        for (int i : {38, 49, 50, 57, 58, 59})
            EXPECT_EQ(board->GetTrackButton(i), nullptr) << i;
        EXPECT_EQ(board->GetBoardButton(37) != nullptr, dz);
        EXPECT_EQ(board->GetTrackButton(37) != nullptr, dz);
        EXPECT_EQ(board->GetTrackButton(53) != nullptr, !dz) << "the zero game area only with a single zero";

        // Stored rectangles (board coordinates): the markers as given, the numbers and the zero column.
        struct Rect {
            int index, x, y, w, h;
        };
        std::vector<Rect> rects = {{1, 100, 257, 90, 119}, {36, 1090, 19, 90, 119}, {2, 100, 138, 90, 119},
                                   {38, 100, 375, 360, 94}, {48, 280, 469, 180, 94}, {41, 1180, 19, 90, 119},
                                   {51, 0, 348, 0, 0},      {52, 0, 0, 0, 0}};
        if (dz) {
            rects.push_back({37, 10, 19, 90, 177});
            rects.push_back({0, 10, 198, 90, 177});
        } else {
            rects.push_back({0, 10, 19, 90, 357});
        }
        for (const Rect& r : rects) {
            const SDL_Rect box = Box(board->GetBoardButton(r.index));
            EXPECT_EQ(box.x, r.x) << r.index;
            EXPECT_EQ(box.y, r.y) << r.index;
            EXPECT_EQ(box.w, r.w) << r.index;
            EXPECT_EQ(box.h, r.h) << r.index;
        }
        EXPECT_EQ(board->GetBoardButton(51)->GetPolygon().Closed().front(), (board::Point{0, 348}));
        EXPECT_EQ(board->GetTrackButton(51)->GetPolygon().Closed().front(), (board::Point{0, 348}));
        // The racetrack's zero on T5, 00 on B6; a hexagon's box from its points.
        EXPECT_EQ(Box(board->GetTrackButton(0)).x, 598);
        EXPECT_EQ(Box(board->GetTrackButton(0)).y, 19);
        const SDL_Rect r1 = Box(board->GetTrackButton(dz ? 11 : 21));
        EXPECT_EQ(r1.x, 966);
        EXPECT_EQ(r1.y, 368 - kTop);
        EXPECT_EQ(r1.w, 1047 - 966);
        EXPECT_EQ(r1.h, 477 - 368);
        if (dz) {
            EXPECT_EQ(Box(board->GetTrackButton(37)).x, 599);
            EXPECT_EQ(Box(board->GetTrackButton(37)).y, 797 - kTop);
        }
        EXPECT_EQ(Box(board->GetTrackButton(dz ? 23 : 12)).x, 305) << "T1 by wheel";
        board->Unload();
    }, 1280, 1024);
}

// The top edge row is voided in every stake the client answers for: its spots stay, linked, but a
// touch there finds nothing, while the bottom edge row takes streets and six-lines.
TEST_P(TrevixWheel, TheTopEdgeRowTakesNoTouch)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsTREVIX* board = Loaded(dz);
        ASSERT_EQ(loadResult, 0);
        for (int x = 1; x <= 25; ++x)
            EXPECT_EQ(client.GetBetType(x, 0), -1) << x;
        EXPECT_GT(client.GetBetType(2, 6), 0);
        EXPECT_GT(client.GetBetType(1, 1), 0) << "the row below keeps its bets";
        ASSERT_NE(board->GetBoardSpot(4, 0), nullptr);
        EXPECT_EQ(LitBy(board->GetBoardSpot(4, 0), &TBoardGraphics::GetBoardButton, board), Links({4, 5, 6}));
        EXPECT_EQ(board->GetBoardSpot(25, 0), nullptr);
        ExpectTouchesAt(board, 0, false,
                        {
                            {98, 378, -1, -1, {}},                  // (1, 0): the zero with 1, 2 and 3
                            {143, 378, -1, -1, {}},                 // (2, 0): the street 1, 2, 3
                            {98, 402, -1, -1, {}},                  // (1, 0) over (1, 1): the first row found
                            {98, 405, 1, 1, dz ? Links{37, 3} : Links{0, 3}},
                            {143, 720, 2, 6, {1, 2, 3}},            // the bottom edge's street
                            {188, 720, 3, 6, {1, 2, 3, 4, 5, 6}},   // and six-line
                        });
        board->Unload();
    }, 1280, 1024);
}

TEST_P(TrevixWheel, TableTouchesFindTheirCells)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsTREVIX* board = Loaded(dz);
        // Screen points.
        std::vector<Touch> touches = {
            {143, 425, 2, 1, {3}},                             // 3 at the top of the first column
            {1133, 660, 24, 5, {34}},                          // 34
            {188, 550, 3, 3, {2, 5}},                          // split 2 | 5
            {188, 490, 3, 2, {2, 3, 5, 6}},                    // corner 2, 3, 5, 6
            {150, 860, 3, 7, With(44, Range(1, 18))},          // 1 to 18
            {350, 860, 19, 7, With(48, Range(1, 35, 2))},      // odd
            {545, 860, 15, 7, With(47, Reds())},               // red, left of black
            {726, 860, 11, 7, With(46, Blacks())},             // black
            {900, 860, 7, 7, With(45, Range(2, 36, 2))},       // even
            {1100, 860, 23, 7, With(49, Range(19, 36))},       // 19 to 36
            {1220, 420, 25, 1, With(41, Range(3, 36, 3))},     // column of 3, 6, ..., 36
            {1220, 660, 25, 5, With(43, Range(1, 34, 3))},     // column of 1, 4, ..., 34
            // Row 6 (695 to 746) and the dozens (from 745) overlap; the later column wins.
            {110, 746, 5, 8, With(38, Range(1, 12))},          // over (1, 6): the first dozen
            {470, 746, 13, 8, With(39, Range(13, 24))},        // over (9, 6): the second dozen
            {460, 746, 9, 6, Range(10, 15)},                   // between the dozens: the six-line
            {121, 500, -1, -1, {}},                            // between two grid columns
            {640, 300, -1, -1, {}},                            // above the board
            {640, 1000, -1, -1, {}},                           // below the board
            {1275, 600, -1, -1, {}},                           // right of the column bets
        };
        if (dz) {
            touches.push_back({40, 450, 0, 1, {37}});
            touches.push_back({40, 540, 0, 3, {37, 0}});
            touches.push_back({40, 650, 0, 5, {0}});
            touches.push_back({40, 365, -1, -1, {}});   // above 00
        } else {
            touches.push_back({50, 380, 0, 3, {0}});
            touches.push_back({50, 708, 0, 3, {0}});
            touches.push_back({50, 378, -1, -1, {}});
            touches.push_back({50, 710, -1, -1, {}});
            // The single-zero zero's chip at screen (50, 542).
            THotSpot* zero = board->GetBoardSpot(0, 3);
            EXPECT_EQ(zero->GetHomeX(), 50);
            EXPECT_EQ(zero->GetHomeY(), 194);
        }
        ExpectTouchesAt(board, 0, false, touches);
        board->Unload();
    }, 1280, 1024);
}

// Every cell, in both views, lights exactly the numbers its bet covers (plus at most its own
// field's button); the call-bet areas light only their area.
// Every cell against its bet's numbers is a case of OwnBoardsTest; here worked examples and the
// column next to the zero.
TEST_P(TrevixWheel, WorkedCellsAndTheColumnNextToTheZeroLightTheirNumbers)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsTREVIX* board = Loaded(dz);
        EXPECT_EQ(LitBy(board->GetBoardSpot(3, 2), &TBoardGraphics::GetBoardButton, board), Links({2, 3, 5, 6}));
        EXPECT_EQ(LitBy(board->GetBoardSpot(13, 6), &TBoardGraphics::GetBoardButton, board), Range(16, 21));
        const std::vector<Links> columnOne =
            dz ? std::vector<Links>{{0, 37, 1, 2, 3}, {37, 3}, {37, 2, 3}, {0, 37, 2}, {0, 1, 2}, {0, 1}, {0, 37, 1, 2, 3}}
               : std::vector<Links>{{0, 1, 2, 3}, {0, 3}, {0, 2, 3}, {0, 2}, {0, 1, 2}, {0, 1}, {0, 1, 2, 3}};
        for (int y = 0; y <= 6; ++y)
            EXPECT_EQ(LitBy(board->GetBoardSpot(1, y), &TBoardGraphics::GetBoardButton, board), columnOne[y]) << y;
        board->Unload();
    }, 1280, 1024);
}

// The racetrack against the bets module's wheel order: each pocket's spot on its straight-up cell,
// each strip between two neighbours on the split cell of its place in the order and lying between
// their two buttons, every number linked from three spots, the last strip closing the wheel.
TEST_P(TrevixWheel, RacetrackFollowsTheWheel)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsTREVIX* board = Loaded(dz);
        std::vector<int> wheel = bets::RacetrackSequence(dz);
        wheel.pop_back();
        const int n = static_cast<int>(wheel.size());
        auto near = [](const SDL_Rect& box, const board::Point& p) {
            const int dx = std::max({box.x - p.x, 0, p.x - (box.x + box.w)});
            const int dy = std::max({box.y - p.y, 0, p.y - (box.y + box.h)});
            return dx <= 20 && dy <= 20;
        };
        std::map<int, int> linkedBy;   // number button -> spots linking it
        for (int i = 0; i < n; ++i) {
            int x = -1, y = -1;
            ASSERT_EQ(bets::GetNumberSpot(wheel[i], dz, &x, &y), 0);
            THotSpot* pocket = board->GetTrackSpot(x, y);
            ASSERT_NE(pocket, nullptr) << wheel[i];
            EXPECT_EQ(LitBy(pocket, &TBoardGraphics::GetTrackButton, board), Links({wheel[i]}));
            THotSpot* pair = board->GetTrackSpot(i % 26, 9 + i / 26);
            ASSERT_NE(pair, nullptr) << i;
            const int next = wheel[(i + 1) % n];
            EXPECT_EQ(LitBy(pair, &TBoardGraphics::GetTrackButton, board), Links({wheel[i], next}));
            // The strip stands on the border of the two places.
            const board::Point c = pair->GetPolygon().Centroid();
            EXPECT_TRUE(near(Box(board->GetTrackButton(wheel[i])), c)) << wheel[i] << " | " << next;
            EXPECT_TRUE(near(Box(board->GetTrackButton(next)), c)) << wheel[i] << " | " << next;
        }
        for (int x = 0; x < 26; ++x)
            for (int y = 0; y < 11; ++y)
                if (THotSpot* s = board->GetTrackSpot(x, y))
                    for (int b : LitBy(s, &TBoardGraphics::GetTrackButton, board))
                        ++linkedBy[b];
        for (int number : wheel)
            EXPECT_EQ(linkedBy[number], 3) << number << ": its own spot and the two strips beside it";
        EXPECT_EQ(linkedBy[55], 2);
        EXPECT_EQ(linkedBy[54], dz ? 1 : 2);
        EXPECT_EQ(linkedBy[53], dz ? 0 : 1);
        EXPECT_EQ(LitBy(board->GetTrackSpot(dz ? 11 : 10, 10), &TBoardGraphics::GetTrackButton, board),
                  dz ? Links({2, 0}) : Links({26, 0}));
        for (auto [x, y] : dz ? std::vector<std::pair<int, int>>{{0, 3}, {16, 10}, {23, 10}}
                              : std::vector<std::pair<int, int>>{{0, 1}, {0, 5}, {11, 10}})
            EXPECT_EQ(board->GetTrackSpot(x, y), nullptr) << x << ", " << y;
        board->Unload();
    }, 1280, 1024);
}

// The bends: the number spots fitted into the middle of their hexagons and the strips across the
// shared edges are convex, lie on the track and move their chips inwards (numbers, 11 to 21
// pixels) or outwards (strips, 7 to 18); the hand-drawn ones keep their offsets.
TEST_P(TrevixWheel, BendOutlinesAreConvexAndTheirChipsMoveAcrossTheTrack)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsTREVIX* board = Loaded(dz);
        const std::vector<int> order = bets::RacetrackSequence(dz);
        const int n = static_cast<int>(order.size()) - 1;
        const int leftStart = dz ? 25 : 24;
        auto convex = [](const board::Polygon& p) {
            const auto& pts = p.Closed();
            int sign = 0;
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                const board::Point& a = pts[i];
                const board::Point& b = pts[i + 1];
                const board::Point& c = pts[(i + 2) % (pts.size() - 1)];
                const long cross = static_cast<long>(b.x - a.x) * (c.y - b.y) - static_cast<long>(b.y - a.y) * (c.x - b.x);
                if (cross == 0)
                    continue;
                const int s = cross > 0 ? 1 : -1;
                if (sign != 0 && s != sign)
                    return false;
                sign = s;
            }
            return true;
        };
        auto chipShift = [](THotSpot* s) {
            const board::Point c = s->GetPolygon().Centroid();
            return std::pair<double, double>(s->GetHomeX() - c.x, s->GetHomeY() - c.y);
        };
        // From the outer edge's middle to the inner edge's middle of a hexagon.
        auto inward = [](TBoardButton* b) {
            const auto& p = b->GetPolygon().Closed();
            const double x = (p[0].x + p[1].x + p[2].x - p[3].x - p[4].x - p[5].x) / 3.0;
            const double y = (p[0].y + p[1].y + p[2].y - p[3].y - p[4].y - p[5].y) / 3.0;
            const double l = std::sqrt(x * x + y * y);
            return std::pair<double, double>(x / l, y / l);
        };
        int bends = 0;
        for (int k = 0; k < n; ++k) {
            const bool right = k >= 5 && k <= 13, left = k >= leftStart && k <= leftStart + 8;
            if (!right && !left)
                continue;
            TBoardButton* button = board->GetTrackButton(order[k]);
            ASSERT_EQ(button->GetPolygon().Count(), 6) << order[k];
            const auto in = inward(button);
            int x = -1, y = -1;
            ASSERT_EQ(bets::GetNumberSpot(order[k], dz, &x, &y), 0);
            THotSpot* number = board->GetTrackSpot(x, y);
            EXPECT_EQ(number->GetPolygon().Count(), 4) << order[k];
            EXPECT_TRUE(convex(number->GetPolygon())) << order[k];
            const board::Point centre = number->GetPolygon().Centroid();
            EXPECT_TRUE(button->GetPolygon().Contains(centre.x, centre.y)) << order[k];
            const auto [dx, dy] = chipShift(number);
            const double across = dx * in.first + dy * in.second;
            EXPECT_GE(across, 11.0) << order[k];
            EXPECT_LE(across, 21.0) << order[k];
            // The strip to the next place (the last bend place's strip runs to the bottom or the
            // top straight).
            THotSpot* strip = board->GetTrackSpot(k % 26, 9 + k / 26);
            EXPECT_EQ(strip->GetPolygon().Count(), 4) << k;
            EXPECT_TRUE(convex(strip->GetPolygon())) << k;
            if (k != leftStart + 8) {
                const auto [sx, sy] = chipShift(strip);
                const double out = -(sx * in.first + sy * in.second);
                EXPECT_GE(out, 7.0) << order[k] << " | " << order[k + 1];
                EXPECT_LE(out, 18.0) << order[k] << " | " << order[k + 1];
            }
            ++bends;
        }
        EXPECT_EQ(bends, 18);
        // The worked chips: T5 (the zero), R1 and the table's single zero.
        EXPECT_EQ(board->GetTrackSpot(0, dz ? 5 : 3)->GetHomeX(), 635);
        EXPECT_EQ(board->GetTrackSpot(0, dz ? 5 : 3)->GetHomeY(), 94);
        int x = -1, y = -1;
        ASSERT_EQ(bets::GetNumberSpot(dz ? 11 : 21, dz, &x, &y), 0);
        EXPECT_EQ(board->GetTrackSpot(x, y)->GetHomeX(), 995);
        EXPECT_EQ(board->GetTrackSpot(x, y)->GetHomeY(), 96);
        board->Unload();
    }, 1280, 1024);
}

// Single zero: the rectangles' captions in their middle, the hexagons' at their points (a caption
// panel of 60 x 24 with its top left there); double zero: every caption where the loader puts it.
TEST_P(TrevixWheel, RacetrackCaptionsStandWhereTheWheelPutsThem)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsTREVIX* board = Loaded(dz);
        ASSERT_EQ(loadResult, 0);
        struct Caption {
            int number, x, y;   // board coordinates
        };
        std::vector<Caption> cases;
        if (dz) {
            for (int number : {0, 11, 37, 3, 8}) {
                const SDL_Rect box = Box(board->GetTrackButton(number));
                cases.push_back({number, box.x + box.w / 2, box.y + box.h / 2 + TBoardButton::kCaptionDrop});
            }
        } else {
            cases = {{0, 598 + 37, 367 + 52 - kTop},  {30, 881 + 40, 797 + 52 - kTop}, {21, 952 + 30, 461 + 12 - kTop},
                     {11, 947 + 30, 785 + 12 - kTop}, {1, 257 + 30, 790 + 12 - kTop},  {28, 252 + 30, 457 + 12 - kTop}};
        }
        for (const Caption& c : cases) {
            TBoardButton* b = board->GetTrackButton(c.number);
            ASSERT_NE(b, nullptr) << c.number;
            EXPECT_EQ(b->GetCaptionPoint().x, c.x) << c.number;
            EXPECT_EQ(b->GetCaptionPoint().y, c.y) << c.number;
        }
        board->Unload();
    }, 1280, 1024);
}

// A touch on a call-bet area finds its row-10 cell (which the play board turns into the group's
// bets) although the cell has no bet type; the cursor never rests there. Where a strip overlaps a
// number spot, the later column of the scan wins.
TEST_P(TrevixWheel, RacetrackTouchesAndTheCallBetAreas)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsTREVIX* board = Loaded(dz);
        board->ToggleTrackMode(1);
        ASSERT_TRUE(board->IsTrackMode());
        using G = game::SectorGroup;
        struct Area {
            int sx, sy, cellX, button;
            G group;
        };
        const std::vector<Area> areas =
            dz ? std::vector<Area>{{640, 520, 12, 54, G::BIG_SERIES},
                                   {230, 640, 21, 55, G::ORPHANS},
                                   {1060, 640, 25, 55, G::ORPHANS},
                                   {640, 740, 14, 56, G::SERIES_58}}
               : std::vector<Area>{{560, 500, 23, 53, G::ZERO_GAME}, {230, 580, 12, 54, G::BIG_SERIES},
                                   {950, 500, 16, 54, G::BIG_SERIES}, {1000, 620, 25, 55, G::ORPHANS},
                                   {250, 720, 21, 55, G::ORPHANS},    {700, 740, 14, 56, G::SERIES_58}};
        for (const Area& a : areas) {
            THotSpot* spot = board->HitTest(a.sx, a.sy);
            ASSERT_NE(spot, nullptr) << a.sx << ", " << a.sy;
            EXPECT_EQ(spot->GetCellX(), a.cellX) << a.sx << ", " << a.sy;
            EXPECT_EQ(spot->GetCellY(), 10);
            EXPECT_FALSE(spot->IsEnabled());
            EXPECT_EQ(LitBy(spot, &TBoardGraphics::GetTrackButton, board), Links({a.button}));
            EXPECT_EQ(game::SectorBetAt(a.cellX, 10).group, a.group) << a.cellX;
        }
        client.canPlaceBets = true;
        board->MoveCursorToCell(areas[0].cellX, 10);
        EXPECT_EQ(board->GetCursorCellX(), -1) << "the cursor never rests on an area";
        // T1's spot (x 317 to 369) under the strip T1 | T2 (from 365): the number's column is later.
        const int t1 = dz ? 23 : 12;
        int x = -1, y = -1;
        ASSERT_EQ(bets::GetNumberSpot(t1, dz, &x, &y), 0);
        THotSpot* overlap = board->HitTest(367, 420);
        ASSERT_NE(overlap, nullptr);
        EXPECT_EQ(overlap->GetCellX(), x);
        EXPECT_EQ(overlap->GetCellY(), y);
        // The strip alone a little further right.
        THotSpot* strip = board->HitTest(380, 420);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(LitBy(strip, &TBoardGraphics::GetTrackButton, board), Links({t1, 35}));
        EXPECT_EQ(board->HitTest(20, 640), nullptr) << "outside the track";
        board->Unload();
    }, 1280, 1024);
}

// Without the bets module the base builds nothing: the load reports it and voids no cell.
TEST_F(TrevixBoard, LoadWithoutTheBetsModuleFailsAndTouchesNothing)
{
    OnRenderThread([&] {
        TBoardGraphicsTREVIX* board = Loaded(false, false);
        EXPECT_EQ(loadResult, -1);
        EXPECT_EQ(board->GetTrackButton(0), nullptr);
        EXPECT_EQ(board->GetBoardButton(1), nullptr);
        EXPECT_GT(client.GetBetType(2, 0), 0) << "no cell voided";
    }, 1280, 1024);
}

// Both views drawn with chips over TREVIX's generated skins (written to the test's screenshots
// folder for a person to look at), each chip on its spot.
TEST_P(TrevixWheel, ChipsStandOnTheirSpotsInBothViews)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsTREVIX* board = Loaded(dz);
        ASSERT_EQ(loadResult, 0);
        const std::vector<std::pair<int, int>> table = {{12, 3}, {13, 3}, {12, 4}, {1, 1}, {24, 6}, {15, 7}, {25, 3},
                                                        {5, 8}};
        for (auto [x, y] : table)
            board->SetChipValue(x, y, 5);
        int pocketX = -1, pocketY = -1;
        ASSERT_EQ(bets::GetNumberSpot(17, dz, &pocketX, &pocketY), 0);
        std::vector<std::pair<int, int>> track = {{pocketX, pocketY}, {0, 9}, {3, 10}, {18, 9}, {8, 9}, {0, dz ? 5 : 3}};
        for (auto [x, y] : track)
            board->SetChipValue(x, y, 25);
        struct View {
            std::string name;
            bool track;
            SDL_Surface* skin;
        };
        const std::string wheel = dz ? "double_zero" : "single_zero";
        const View views[] = {{"TREVIX_table_chips_" + wheel, false, gScreenNormalSurface},
                              {"TREVIX_racetrack_chips_" + wheel, true, gTrackNormalSurface}};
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

} // namespace trevix_board
} // namespace
