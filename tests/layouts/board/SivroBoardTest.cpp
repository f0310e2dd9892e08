// The SIVRO board module's table view on the real board base, with the generated skins of SIVRO's
// resource folder and the bet types of the real bet grid of each wheel: the geometry and the
// counts, the truncating rule of the number places, the screen points a touch finds (the numbers,
// the zero forms, red left of black, the overlap of rows 0 and 1, a column, the gaps), every
// cell's links against the numbers of its bet, and a load without the bets module. The racetrack of
// both wheels: the cells each form fills, the fixed rows, the wheel order of the pockets and the
// splits, the special spots inside the oval, the outlines derived from the fields, and chips drawn
// on both forms.
#include "BoardTouches.h"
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
#include "layouts/common/BoardModules.h"
#include "layouts/sivro/TBoardGraphicsSIVRO.h"
#include "screen/board/BoardGeometry.h"
#include "screen/board/TBoardButton.h"
#include "screen/board/THotSpot.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace sivro_board {

using boardtouch::Blacks;
using boardtouch::ExpectTouchesAt;
using boardtouch::Links;
using boardtouch::LitBy;
using boardtouch::Range;
using boardtouch::Reds;
using boardtouch::Touch;
using boardtouch::With;
// Used wherever a board point is turned into a screen point: the touch tables pass it to
// ExpectTouchesAt, the section test adds it before HitTest, and the skin test adds it before
// reading a pixel. The geometry test checks the same value in gBoardTop, so the two must change
// together.
constexpr int kTop = 176;   // screen y of board y 0

// A module that loads successfully and does nothing else. The fixture registers it under the names
// "Bets1" and "GameClient1", so that those names can be found; the answers the board needs come
// from the fake client handed over with SetClient.
class SivroNamedModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

// The parameter is the wheel: true for double zero, false for single zero. Tests written with
// TEST_P run once for each wheel and read it with GetParam; the TEST_F tests share the fixture but
// belong to one wheel, pass it to Loaded themselves, and must not call GetParam.
class SivroBoard : public guitest::RenderThreadTest, public ::testing::WithParamInterface<bool> {
protected:
    // The skins and LayoutVariant are globals that outlive the fixture, so both are put back here;
    // otherwise the next test in the process would start with SIVRO's variant. The base class goes
    // last, after everything built on top of it has been released.
    void TearDown() override
    {
        boardtest::FreeSkins();
        LayoutVariant = 0;
        RenderThreadTest::TearDown();
    }

    // Builds the whole scene in the order the load relies on: variant and skins, the wheel
    // parameter, the neighbour modules, the client's bet types, and the board's registration last.
    // With withBets false the "Bets1" module is left out. The checks inside are EXPECT and not
    // ASSERT, because a fatal check can only be used in a function returning void.
    TBoardGraphicsSIVRO* Loaded(bool doubleZero, bool withBets = true)
    {
        // The same number that MakeBoardModule turns into the SIVRO board in the test below.
        LayoutVariant = 4;
        EXPECT_TRUE(guitest::UseLayoutResources("SIVRO"));
        EXPECT_TRUE(boardtest::LoadGeneratedSkins(guitest::LayoutResourceDir("SIVRO"), 1280, doubleZero));
        app->CreateParam("IS_DOUBLE_ZERO", doubleZero ? "1" : "0", 1, "", "");
        if (withBets)
            (new SivroNamedModule())->Register(app.get(), "Bets1", nullptr);
        (new SivroNamedModule())->Register(app.get(), "GameClient1", nullptr);
        // The real bet grid serves twice: it tells the fake client which cells carry a bet, and
        // NumbersOf reads the expected numbers from it later. The board and the expectations
        // therefore start from one source.
        bets::BuildCells(cells, doubleZero);
        for (int x = 0; x < bets::kColumns; ++x)
            for (int y = 0; y < bets::kRows; ++y) {
                const int type = static_cast<int>(cells[bets::CellIndex(x, y)]->betType);
                // A cell of bet type 0 is given to the client as -1, and every other type goes
                // through unchanged, so type 3 stays 3.
                client.betTypes[{x, y}] = type == 0 ? -1 : type;
            }
        auto* board = new TBoardGraphicsSIVRO();
        board->SetClient(&client);
        // Static, because Register is given its address and a plain local would be gone once this
        // function returns.
        static int loadNow = 1;
        // The registration loads the board at once, so client and parameters have to be in place
        // before this line. The result is kept for the tests, which expect 0 after a full set-up
        // and -1 without the bets module.
        loadResult = board->Register(app.get(), "BoardGraphics1", &loadNow, -1);
        return board;
    }
    // The bet's numbers as a set, so that comparing them with what a spot lights does not depend
    // on the order in which either side lists them. Valid only after Loaded has filled the cells.
    Links NumbersOf(int x, int y) const
    {
        const auto& n = cells[bets::CellIndex(x, y)]->numbers;
        return Links(n.begin(), n.end());
    }

    // A member and not a local of Loaded, because the board is given its address and goes on using
    // it while the test runs. Tests may change it after the load, as the section test does with
    // canPlaceBets.
    boardtest::FakeClient client;
    std::array<std::unique_ptr<TBetSpot>, bets::kCells> cells;
    // Starts at a value that no test expects, so a load that never ran cannot pass for a success
    // (0) or for the reported failure (-1).
    int loadResult = -99;
};

// Names the runs by wheel, so a failure reads DoubleZero or SingleZero instead of an index. Only
// the TEST_P tests are multiplied by this.
INSTANTIATE_TEST_SUITE_P(Wheels, SivroBoard, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "DoubleZero" : "SingleZero"; });

// Ties the variant number 4 to the class. The factory hands back the base type, so the
// dynamic_cast is what proves which board was made; it yields null for any other module.
TEST(SivroModule, MadeForItsLayoutVariant)
{
    std::unique_ptr<wsfwk_sdl2::TAppModule> module(layouts::MakeBoardModule(4, 1280, 1024));
    EXPECT_NE(dynamic_cast<TBoardGraphicsSIVRO*>(module.get()), nullptr);
}

TEST_P(SivroBoard, GeometryCountsAndTheNumbersTruncatingRule)
{
    const bool dz = GetParam();
    // Everything that touches the board runs inside this function on the render thread, including
    // the final Unload. A failed ASSERT leaves only the lambda, not the test body around it.
    OnRenderThread([&] {
        TBoardGraphicsSIVRO* board = Loaded(dz);
        EXPECT_EQ(loadResult, 0);
        EXPECT_EQ(gBoardTop, 176);
        EXPECT_EQ(gBoardWidth, 1280);
        EXPECT_EQ(gBoardHeight, 608);
        EXPECT_EQ(gChipWidth, 45);
        EXPECT_EQ(gChipHeight, 47);
        EXPECT_EQ(gChipTextColour, 0x000000);
        int buttons = 0, spots = 0;
        for (int i = 0; i < TBoardGraphics::kButtons; ++i)
            buttons += board->GetBoardButton(i) != nullptr ? 1 : 0;
        for (int x = 0; x < TBoardGraphics::kColumns; ++x)
            for (int y = 0; y < TBoardGraphics::kRows; ++y)
                spots += board->GetBoardSpot(x, y) != nullptr ? 1 : 0;
        // Together with the loop below this fixes the exact indices: with double zero all of 0 to
        // 49 are filled, 38 numbers and 12 outside bets; with single zero only 37 is empty, which
        // leaves 49.
        EXPECT_EQ(buttons, dz ? 50 : 49);
        EXPECT_EQ(spots, dz ? 183 : 181);
        for (int i = 50; i < TBoardGraphics::kButtons; ++i)
            EXPECT_EQ(board->GetBoardButton(i), nullptr) << i;
        EXPECT_EQ(board->GetBoardButton(37) != nullptr, dz);
        struct Place {
            int index, x, y, w, h;
        };
        // The places come from a step that is no whole number of pixels, cut down for each field.
        // Number 4 lies 88 right of number 1, but 36, eleven columns on, lies 1087 - 114 = 973
        // right and not 11 * 88 = 968. Downwards it is the same: 257 to 153 is 104, 153 to 50 is
        // 103. Adding up a rounded step would drift away from these values.
        const Place places[] = {{1, 114, 257, 88, 104}, {2, 114, 153, 88, 104},  {36, 1087, 50, 88, 104},
                                {4, 202, 257, 88, 104}, {47, 468, 463, 177, 101}, {46, 644, 463, 177, 101},
                                {dz ? 0 : 0, dz ? 14 : 10, dz ? 239 : 50, dz ? 70 : 103, dz ? 117 : 310}};
        for (const Place& p : places) {
            const SDL_Rect box = board->GetBoardButton(p.index)->GetBoundingBox();
            EXPECT_EQ(box.x, p.x) << p.index;
            EXPECT_EQ(box.y, p.y) << p.index;
            EXPECT_EQ(box.w, p.w) << p.index;
            EXPECT_EQ(box.h, p.h) << p.index;
        }
        board->Unload();
    }, 1280, 1024);
}

// Each touch gives a board point, the cell it must find and the buttons that cell must light; cell
// -1, -1 with no links means that nothing is hit. For an outside bet the set holds its own button
// as well as its numbers, which is why With adds 47 to the reds.
TEST_P(SivroBoard, TableTouchesFindTheirCells)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsSIVRO* board = Loaded(dz);
        // Board points (the screen adds 176).
        std::vector<Touch> touches = {
            {158, 308, 2, 5, {1}},                        // number 1
            {1130, 100, 24, 1, {36}},                     // number 36
            {114, 78, 1, 0, dz ? Links{0, 37, 1, 2, 3} : Links{0, 1, 2, 3}},   // the rows 0 | 1 overlap: row 0 first
            {114, 100, 1, 1, dz ? Links{37, 3} : Links{0, 3}},
            {550, 510, 15, 7, With(47, Reds())},          // red, left of black
            {730, 510, 11, 7, With(46, Blacks())},        // black
            {1220, 300, 25, 5, With(43, Range(1, 34, 3))},   // column of 1, 4, ..., 34
            {300, 410, 5, 8, With(38, Range(1, 12))},     // first dozen
            {1175, 100, -1, -1, {}},                      // between the numbers and the columns
            {640, 20, -1, -1, {}},                        // above the grid
            {640, 590, -1, -1, {}},                       // below the even chances
        };
        // The zeros fill column 0 differently on each wheel. With double zero the column is split:
        // 37 above, 0 below, and the pair between them, found at y 230 although the box of 0
        // starts only at 239. With single zero one box reaches from y 50 to 360, so y 60 and y 150
        // find the same cell.
        if (dz) {
            touches.push_back({40, 150, 0, 1, {37}});
            touches.push_back({40, 230, 0, 3, {37, 0}});
            touches.push_back({40, 300, 0, 5, {0}});
        } else {
            touches.push_back({40, 150, 0, 3, {0}});
            touches.push_back({40, 60, 0, 3, {0}});
        }
        ExpectTouchesAt(board, kTop, false, touches);
        board->Unload();
    }, 1280, 1024);
}

TEST_P(SivroBoard, EveryCellLightsTheNumbersOfItsBet)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsSIVRO* board = Loaded(dz);
        int checked = 0;
        for (int x = 0; x < TBoardGraphics::kColumns; ++x)
            for (int y = 0; y < TBoardGraphics::kRows; ++y) {
                THotSpot* spot = board->GetBoardSpot(x, y);
                if (spot == nullptr)
                    continue;
                // An outside bet lights its own button too, and those have indices above 37. They
                // are filtered out before the comparison with the bet's numbers, and at most one
                // such extra button is allowed. The subtraction below cannot wrap, since numbers
                // is a subset of lit.
                const Links lit = LitBy(spot, &TBoardGraphics::GetBoardButton, board);
                Links numbers;
                for (int i : lit)
                    if (i <= 37)
                        numbers.insert(i);
                EXPECT_EQ(numbers, NumbersOf(x, y)) << "cell " << x << ", " << y;
                EXPECT_LE(lit.size() - numbers.size(), 1u) << "cell " << x << ", " << y;
                ++checked;
            }
        // Guards the loop itself: cells without a spot are skipped, so a board with no spots at
        // all would otherwise pass without a single comparison.
        EXPECT_EQ(checked, dz ? 183 : 181);
        board->Unload();
    }, 1280, 1024);
}

// Without "Bets1" the registration must hand back -1, and the board must not have built its
// fields: number 1 stands for them.
TEST_F(SivroBoard, LoadWithoutTheBetsModuleIsReported)
{
    OnRenderThread([&] {
        TBoardGraphicsSIVRO* board = Loaded(false, false);
        EXPECT_EQ(loadResult, -1);
        EXPECT_EQ(board->GetBoardButton(1), nullptr);
    }, 1280, 1024);
}

// The double-zero racetrack: 38 pentagons on the straight-up cells, 38 triangles on the split cells
// of the wheel order, three disabled sector rectangles; the given rows exactly.
TEST_F(SivroBoard, TheDoubleZeroRacetrackFollowsTheWheel)
{
    OnRenderThread([&] {
        TBoardGraphicsSIVRO* board = Loaded(true);
        // Fatal, because the code below follows pointers to buttons and spots which only exist
        // after a successful load.
        ASSERT_EQ(loadResult, 0);
        int buttons = 0, spots = 0, disabled = 0;
        for (int i = 0; i < TBoardGraphics::kButtons; ++i)
            buttons += board->GetTrackButton(i) != nullptr ? 1 : 0;
        for (int x = 0; x < TBoardGraphics::kColumns; ++x)
            for (int y = 0; y < TBoardGraphics::kRows; ++y)
                if (THotSpot* s = board->GetTrackSpot(x, y)) {
                    ++spots;
                    disabled += s->IsEnabled() ? 0 : 1;
                }
        EXPECT_EQ(buttons, 38 + 3);
        // 38 pockets, 38 splits and 3 sector rectangles make 79.
        EXPECT_EQ(spots, 79);
        EXPECT_EQ(disabled, 3);
        // This form has the sector buttons 54, 55 and 56 only; 53 belongs to the single-zero oval.
        EXPECT_EQ(board->GetTrackButton(53), nullptr);
        EXPECT_EQ(board->GetTrackButton(51), nullptr) << "no marks";
        std::vector<int> wheel = bets::RacetrackSequence(true);
        // The last entry is dropped so that the list holds each pocket once. The step from the
        // last pocket back to the first is made by (i + 1) % n instead.
        wheel.pop_back();
        const int n = static_cast<int>(wheel.size());
        for (int i = 0; i < n; ++i) {
            int x = -1, y = -1;
            // The cell comes from the bet grid and not from a table of our own, so a pocket is
            // checked at the same cell as the number's straight-up bet. The call returns 0 when it
            // has found one.
            ASSERT_EQ(bets::GetNumberSpot(wheel[i], true, &x, &y), 0);
            THotSpot* pocket = board->GetTrackSpot(x, y);
            ASSERT_NE(pocket, nullptr) << wheel[i];
            EXPECT_EQ(pocket->GetPolygon().Count(), 5) << wheel[i];
            EXPECT_EQ(LitBy(pocket, &TBoardGraphics::GetTrackButton, board), Links({wheel[i]}));
            // Splits are numbered along the wheel and laid out 26 to a row from row 9 on: split 12
            // is cell 12, 9, split 25 is cell 25, 9, split 26 starts again at cell 0, 10, and
            // split 37, which closes the ring, is cell 11, 10.
            THotSpot* pair = board->GetTrackSpot(i % 26, 9 + i / 26);
            ASSERT_NE(pair, nullptr) << i;
            EXPECT_EQ(pair->GetPolygon().Count(), 3) << i;
            EXPECT_EQ(LitBy(pair, &TBoardGraphics::GetTrackButton, board), Links({wheel[i], wheel[(i + 1) % n]}));
        }
        struct Row {
            int x, y;
            std::vector<board::Point> points;
            int chipX, chipY;
        };
        // The chip positions are fixed values and not computed centres. The triangle at cell 0, 9
        // has its centroid at x 539 and y about 168.7, yet its chip stands at 538, 170, so
        // deriving the position from the outline would fail here.
        const Row rows[] = {
            {0, 5, {{479, 121}, {540, 121}, {539, 144}, {510, 181}, {477, 144}}, 507, 132},
            {0, 1, {{516, 495}, {461, 495}, {460, 469}, {488, 434}, {513, 469}}, 488, 480},
            {2, 5, {{562, 495}, {516, 495}, {515, 469}, {540, 434}, {561, 469}}, 539, 480},
            {0, 9, {{510, 181}, {567, 181}, {540, 144}}, 538, 170},
            {11, 10, {{452, 181}, {510, 181}, {479, 144}}, 480, 170},
            {12, 9, {{789, 434}, {828, 418}, {845, 460}}, 814, 432},
        };
        for (const Row& r : rows) {
            THotSpot* spot = board->GetTrackSpot(r.x, r.y);
            ASSERT_NE(spot, nullptr) << r.x << ", " << r.y;
            std::vector<board::Point> points = spot->GetPolygon().Closed();
            // Closed() ends with one point more than the outline has corners, to close the ring;
            // without this a pentagon would give six points and never equal its row.
            points.pop_back();
            EXPECT_EQ(points, r.points) << r.x << ", " << r.y;
            EXPECT_EQ(spot->GetHomeX(), r.chipX) << r.x << ", " << r.y;
            EXPECT_EQ(spot->GetHomeY(), r.chipY) << r.x << ", " << r.y;
        }
        struct Area {
            int x, button, left, top;
        };
        // The sector cells stand in row 10 behind the last split, which uses column 11. They are
        // disabled but keep their link, so each still lights its one sector button.
        for (const Area a : {Area{21, 54, 251, 192}, Area{22, 55, 176, 253}, Area{23, 56, 239, 360}}) {
            THotSpot* spot = board->GetTrackSpot(a.x, 10);
            ASSERT_NE(spot, nullptr) << a.x;
            EXPECT_FALSE(spot->IsEnabled());
            EXPECT_EQ(LitBy(spot, &TBoardGraphics::GetTrackButton, board), Links({a.button}));
            EXPECT_EQ(spot->GetRect().left, a.left);
            EXPECT_EQ(spot->GetRect().top, a.top);
        }
        // The given button outlines: 11's corner polygon and 0's rectangle.
        EXPECT_EQ(board->GetTrackButton(11)->GetPolygon().Closed().front(), (board::Point{766, 120}));
        EXPECT_EQ(board->GetTrackButton(11)->GetPolygon().Count(), 5);
        EXPECT_EQ(board->GetTrackButton(0)->GetBoundingBox().x, 479);
        EXPECT_EQ(board->GetTrackButton(0)->GetBoundingBox().y, 120);
        board->Unload();
    }, 1280, 1024);
}

// The single-zero oval: 37 quadrilaterals on the straight-up cells, 37 on the split cells of the
// wheel order, ten disabled special polygons inside; the fixed rows exactly.
TEST_F(SivroBoard, TheOvalFollowsTheWheel)
{
    OnRenderThread([&] {
        TBoardGraphicsSIVRO* board = Loaded(false);
        ASSERT_EQ(loadResult, 0);
        int buttons = 0, spots = 0, disabled = 0;
        for (int i = 0; i < TBoardGraphics::kButtons; ++i)
            buttons += board->GetTrackButton(i) != nullptr ? 1 : 0;
        for (int x = 0; x < TBoardGraphics::kColumns; ++x)
            for (int y = 0; y < TBoardGraphics::kRows; ++y)
                if (THotSpot* s = board->GetTrackSpot(x, y)) {
                    ++spots;
                    disabled += s->IsEnabled() ? 0 : 1;
                }
        EXPECT_EQ(buttons, 37 + 4);
        // 37 pockets, 37 splits and 10 special spots make 84.
        EXPECT_EQ(spots, 84);
        EXPECT_EQ(disabled, 10);
        EXPECT_EQ(board->GetTrackButton(37), nullptr);
        for (int area = 53; area <= 56; ++area)
            EXPECT_NE(board->GetTrackButton(area), nullptr) << area;
        // Fields of 4 and 5 points as given: 4's first point and count, 0's box.
        EXPECT_EQ(board->GetTrackButton(4)->GetPolygon().Closed().front(), (board::Point{246, 58}));
        EXPECT_EQ(board->GetTrackButton(4)->GetPolygon().Count(), 5);
        EXPECT_EQ(board->GetTrackButton(53)->GetPolygon().Count(), 12);
        const SDL_Rect zero = board->GetTrackButton(0)->GetBoundingBox();
        EXPECT_EQ(zero.x, 112);
        EXPECT_EQ(zero.y, 284);

        std::vector<int> wheel = bets::RacetrackSequence(false);
        wheel.pop_back();
        const int n = static_cast<int>(wheel.size());
        // The loop below takes its length from this list, so a list that is too short would leave
        // pockets unchecked without a failure.
        ASSERT_EQ(n, 37);
        for (int i = 0; i < n; ++i) {
            int x = -1, y = -1;
            ASSERT_EQ(bets::GetNumberSpot(wheel[i], false, &x, &y), 0);
            THotSpot* pocket = board->GetTrackSpot(x, y);
            ASSERT_NE(pocket, nullptr) << wheel[i];
            EXPECT_EQ(pocket->GetPolygon().Count(), 4) << wheel[i];
            EXPECT_TRUE(pocket->IsEnabled()) << wheel[i];
            EXPECT_EQ(LitBy(pocket, &TBoardGraphics::GetTrackButton, board), Links({wheel[i]}));
            THotSpot* pair = board->GetTrackSpot(i % 26, 9 + i / 26);
            // The same numbering of the splits as on the double-zero form. With 37 pockets the
            // last split is number 36 at cell 10, 10, and it joins the last pocket of the wheel to
            // the first.
            ASSERT_NE(pair, nullptr) << i;
            EXPECT_EQ(pair->GetPolygon().Count(), 4) << i;
            EXPECT_TRUE(pair->IsEnabled()) << i;
            EXPECT_EQ(LitBy(pair, &TBoardGraphics::GetTrackButton, board), Links({wheel[i], wheel[(i + 1) % n]}));
        }
        struct Row {
            int x, y;
            std::vector<board::Point> points;
            int chipX, chipY;
        };
        // Here too the chips are given values: the rectangle at cell 0, 9 has its middle at 135,
        // 283.5, but its chip stands at 134, 283. The special spots further down follow the other
        // rule and use the centroid.
        const Row rows[] = {
            {0, 3, {{234, 289}, {236, 330}, {167, 337}, {167, 287}}, 198, 309},
            {2, 5, {{893, 469}, {955, 460}, {1036, 500}, {983, 534}}, 972, 494},
            {0, 9, {{110, 256}, {160, 256}, {160, 311}, {110, 311}}, 134, 283},
            {10, 10, {{110, 316}, {154, 314}, {161, 368}, {119, 378}}, 139, 343},
        };
        for (const Row& r : rows) {
            THotSpot* spot = board->GetTrackSpot(r.x, r.y);
            ASSERT_NE(spot, nullptr) << r.x << ", " << r.y;
            std::vector<board::Point> points = spot->GetPolygon().Closed();
            points.pop_back();
            EXPECT_EQ(points, r.points) << r.x << ", " << r.y;
            EXPECT_EQ(spot->GetHomeX(), r.chipX) << r.x << ", " << r.y;
            EXPECT_EQ(spot->GetHomeY(), r.chipY) << r.x << ", " << r.y;
        }
        // The special spots: cell, area, point count; disabled with the chip on the centroid.
        struct Special {
            int x, area, points;
        };
        // Several cells may light the same area: 53 has the cells 19 and 23, 54 has 12, 16 and 20,
        // 55 has 13, 17 and 21, and 56 has 14 and 22, ten in all.
        const Special specials[] = {{23, 53, 14}, {12, 54, 7}, {16, 54, 4}, {13, 55, 4},  {17, 55, 4},
                                    {14, 56, 16}, {19, 53, 8}, {20, 54, 11}, {21, 55, 8}, {22, 56, 10}};
        for (const Special& sp : specials) {
            THotSpot* spot = board->GetTrackSpot(sp.x, 10);
            ASSERT_NE(spot, nullptr) << sp.x;
            EXPECT_FALSE(spot->IsEnabled()) << sp.x;
            EXPECT_EQ(spot->GetPolygon().Count(), sp.points) << sp.x;
            EXPECT_EQ(LitBy(spot, &TBoardGraphics::GetTrackButton, board), Links({sp.area})) << sp.x;
            const board::Point centre = spot->GetPolygon().Centroid();
            EXPECT_EQ(spot->GetHomeX(), centre.x) << sp.x;
            EXPECT_EQ(spot->GetHomeY(), centre.y) << sp.x;
        }
        const std::vector<board::Point> bigSeriesBand = {{493, 410}, {657, 410}, {662, 454}, {432, 454}};
        const std::vector<board::Point> zeroGameField = {{347, 220}, {492, 276}, {538, 323}, {525, 371},
                                                         {490, 403}, {387, 403}, {321, 360}, {306, 278}};
        // Two of the special outlines are compared point by point, where the table above checks
        // only the count: 4 points for cell 16 and 8 for cell 19, the same as in their rows there.
        for (auto [x, expected] : {std::pair{16, bigSeriesBand}, std::pair{19, zeroGameField}}) {
            std::vector<board::Point> points = board->GetTrackSpot(x, 10)->GetPolygon().Closed();
            points.pop_back();
            EXPECT_EQ(points, expected) << x;
        }
        board->Unload();
    }, 1280, 1024);
}

// Which racetrack cells hold a spot in each form.
TEST_P(SivroBoard, RacetrackCellsPerForm)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsSIVRO* board = Loaded(dz);
        struct Cell {
            int x, y;
            bool single, dbl;
        };
        // The flags say whether the cell holds a spot on the single-zero and on the double-zero
        // form. Cell 0, 3 is the zero's own bet with one zero, but with two it is the split
        // between them, which has no racetrack spot. Cell 11, 10 is split 26 + 11 = 37, which
        // exists only on a wheel of 38 pockets.
        const Cell cells[] = {
            {0, 3, true, false},  {0, 1, false, true},  {0, 5, false, true},   {25, 9, true, true},
            {10, 10, true, true}, {11, 10, false, true}, {12, 10, true, false}, {14, 10, true, false},
            {16, 10, true, false}, {17, 10, true, false}, {19, 10, true, false}, {20, 10, true, false},
            {21, 10, true, true}, {22, 10, true, true},  {23, 10, true, true},  {15, 10, false, false},
            {18, 10, false, false}, {24, 10, false, false}, {25, 10, false, false}, {13, 10, true, false},
        };
        for (const Cell& c : cells)
            EXPECT_EQ(board->GetTrackSpot(c.x, c.y) != nullptr, dz ? c.dbl : c.single) << c.x << ", " << c.y;
        // No racetrack spot for an outside bet, a street, a corner or a table split: rows 0 to 8
        // hold the numbers' straight-up cells only.
        std::set<std::pair<int, int>> straight;
        // Collects where the numbers lie, so that the loop below can demand both directions: a
        // spot at each of these cells, and none at any other cell of rows 0 to 8.
        for (int number = 0; number <= (dz ? 37 : 36); ++number) {
            int x = -1, y = -1;
            ASSERT_EQ(bets::GetNumberSpot(number, dz, &x, &y), 0);
            straight.insert({x, y});
        }
        for (int x = 0; x < TBoardGraphics::kColumns; ++x)
            for (int y = 0; y <= 8; ++y)
                EXPECT_EQ(board->GetTrackSpot(x, y) != nullptr, straight.count({x, y}) == 1) << x << ", " << y;
        board->Unload();
    }, 1280, 1024);
}

// The outlines that are ours (derived from the fields): no point of the board lies in two number
// spots (on the oval in no two spots of any kind), every oval number spot lies within its field's
// bounds (the double-zero pentagons are drawn across the field borders, as its fixed rows are),
// every chip stands on the board; a number has a spot in both views, a racetrack split in the
// racetrack view only.
TEST_P(SivroBoard, DerivedRacetrackSpotsKeepApartAndInsideTheirFields)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsSIVRO* board = Loaded(dz);
        std::vector<THotSpot*> all, numbers;
        for (int x = 0; x < TBoardGraphics::kColumns; ++x)
            for (int y = 0; y < TBoardGraphics::kRows; ++y)
                if (THotSpot* s = board->GetTrackSpot(x, y))
                    all.push_back(s);
        ASSERT_EQ(all.size(), dz ? 79u : 84u);
        for (int number = 0; number <= (dz ? 37 : 36); ++number) {
            int x = -1, y = -1;
            ASSERT_EQ(bets::GetNumberSpot(number, dz, &x, &y), 0);
            // Pushed in number order, so that the index in this list is the number itself; the
            // field check below relies on that.
            numbers.push_back(board->GetTrackSpot(x, y));
            ASSERT_NE(numbers.back(), nullptr) << number;
        }
        const std::vector<THotSpot*>& sampled = dz ? numbers : all;
        int shared = 0;
        // Samples every second pixel both ways over the 1280 by 608 board, 640 * 304 points. Both
        // loops stop after five shared points, because one real overlap would otherwise report a
        // failure for each point it covers.
        for (int y = 0; y < 608 && shared < 5; y += 2)
            for (int x = 0; x < 1280 && shared < 5; x += 2) {
                std::vector<THotSpot*> in;
                for (THotSpot* s : sampled)
                    if (s->GetPolygon().Contains(x, y))
                        in.push_back(s);
                if (in.size() > 1) {
                    ++shared;
                    ADD_FAILURE() << "board " << x << ", " << y << " lies in cells " << in[0]->GetCellX() << ", "
                                  << in[0]->GetCellY() << " and " << in[1]->GetCellX() << ", " << in[1]->GetCellY();
                }
            }
        for (THotSpot* s : all) {
            EXPECT_GE(s->GetHomeX(), 0);
            EXPECT_LT(s->GetHomeX(), 1280);
            EXPECT_GE(s->GetHomeY(), 0);
            EXPECT_LT(s->GetHomeY(), 608);
        }
        for (int number = 0; number <= (dz ? 37 : 36); ++number) {
            THotSpot* spot = numbers[static_cast<size_t>(number)];
            // Looks up the table view with the spot's own cell, so it also checks that the spot
            // knows where it stands.
            EXPECT_NE(board->GetBoardSpot(spot->GetCellX(), spot->GetCellY()), nullptr) << number << " has a table spot";
            if (dz)
                continue;
            const SDL_Rect field = board->GetTrackButton(number)->GetBoundingBox();
            // The far edges count as inside, because an outline may run exactly along the border
            // of its field.
            for (const board::Point& p : spot->GetPolygon().Closed()) {
                EXPECT_GE(p.x, field.x) << number;
                EXPECT_LE(p.x, field.x + field.w) << number;
                EXPECT_GE(p.y, field.y) << number;
                EXPECT_LE(p.y, field.y + field.h) << number;
            }
        }
        for (int k = 0; k < (dz ? 38 : 37); ++k) {
            // Both views use the same cell coordinates, so a split cell that is filled on the
            // racetrack has to be empty on the table; otherwise one cell would mean two different
            // bets.
            EXPECT_NE(board->GetTrackSpot(k % 26, 9 + k / 26), nullptr) << k;
            EXPECT_EQ(board->GetBoardSpot(k % 26, 9 + k / 26), nullptr) << k << ": a racetrack split only";
        }
        board->Unload();
    }, 1280, 1024);
}

// A touch on the oval: a pocket lights its number, a split both neighbours; inside the oval a touch
// finds the special cell, which places its section's group, and the cursor never rests there.
TEST_F(SivroBoard, OvalTouchesFindPocketsSplitsAndSections)
{
    OnRenderThread([&] {
        TBoardGraphicsSIVRO* board = Loaded(false);
        // HitTest and the cursor work on the cells of the view that is showing, so the switch has
        // to come before the touches below.
        board->ToggleTrackMode(1);
        ASSERT_TRUE(board->IsTrackMode());
        ExpectTouchesAt(board, kTop, true, {
            {200, 310, 0, 3, {0}},          // the zero pocket
            {130, 283, 0, 9, {0, 32}},      // 0 | 32
            {130, 345, 10, 10, {26, 0}},    // 26 | 0: the ring closes at zero
            {970, 494, 2, 5, {1}},          // 1
            {30, 300, -1, -1, {}},          // left of the oval
            {1230, 300, -1, -1, {}},        // right of it
        });
        struct Section {
            int x, bx, by;
            game::SectorGroup group;
        };
        // Each section gives the column of its cell in row 10, a board point inside its outline,
        // and the group that SectorBetAt must name for it. The groups match the areas of the
        // outline test: cells 23 and 19 are area 53 and both place ZERO_GAME.
        const Section sections[] = {
            {23, 270, 330, game::SectorGroup::ZERO_GAME}, {19, 430, 330, game::SectorGroup::ZERO_GAME},
            {12, 470, 175, game::SectorGroup::BIG_SERIES}, {16, 560, 432, game::SectorGroup::BIG_SERIES},
            {20, 590, 330, game::SectorGroup::BIG_SERIES}, {13, 620, 176, game::SectorGroup::ORPHANS},
            {17, 760, 432, game::SectorGroup::ORPHANS},    {21, 650, 300, game::SectorGroup::ORPHANS},
            {14, 1020, 300, game::SectorGroup::SERIES_58}, {22, 850, 300, game::SectorGroup::SERIES_58},
        };
        for (const Section& s : sections) {
            THotSpot* spot = board->HitTest(s.bx, kTop + s.by);
            ASSERT_NE(spot, nullptr) << s.x;
            EXPECT_EQ(spot->GetCellX(), s.x);
            EXPECT_EQ(spot->GetCellY(), 10);
            EXPECT_EQ(game::SectorBetAt(s.x, 10).group, s.group) << s.x;
            // Set before the move so that a refusal is due to the cell. The move to the zero
            // pocket after the loop runs under the same flag and does succeed.
            client.canPlaceBets = true;
            board->MoveCursorToCell(s.x, 10);
            EXPECT_EQ(board->GetCursorCellX(), -1) << "the cursor never rests on " << s.x;
        }
        // The counterpart to the refusals above: without it, a cursor that never moves at all
        // would pass the loop.
        board->MoveCursorToCell(0, 3);
        EXPECT_EQ(board->GetCursorCellX(), 0);
        board->Unload();
    }, 1280, 1024);
}

// The generated oval skin is painted from the same fields: inside every number spot, near its
// inner corner, the pocket's colour (red, black, or green for zero).
TEST_F(SivroBoard, TheOvalSkinShowsEachPocketUnderItsSpot)
{
    OnRenderThread([&] {
        TBoardGraphicsSIVRO* board = Loaded(false);
        ASSERT_EQ(loadResult, 0);
        ASSERT_NE(gTrackNormalSurface, nullptr);
        const std::set<int> reds = boardtouch::Reds();
        for (int number = 0; number <= 36; ++number) {
            int x = -1, y = -1;
            ASSERT_EQ(bets::GetNumberSpot(number, false, &x, &y), 0);
            THotSpot* spot = board->GetTrackSpot(x, y);
            ASSERT_NE(spot, nullptr) << number;
            const board::Point first = spot->GetPolygon().Closed().front();
            // Goes a quarter of the way from the first corner towards the chip's place, which
            // leaves the painted border behind but stays clear of the middle. For zero, with
            // corner 234, 289 and chip 198, 309, that is x 234 - 36 / 4 = 225 and y 176 + 289 + 20
            // / 4 = 470. The division also works for negative distances, as here in x.
            const int sx = first.x + (spot->GetHomeX() - first.x) / 4;
            const int sy = kTop + first.y + (spot->GetHomeY() - first.y) / 4;
            const boardtest::Rgba p = boardtest::SurfacePixel(gTrackNormalSurface, sx, sy);
            // Zero is tested first because it is neither red nor black. Red and green are judged
            // by how far one channel leads the other two, and black by all three being low, so the
            // exact shades of the skin may change without breaking the test.
            if (number == 0)
                EXPECT_TRUE(p.g > p.r + 60 && p.g > p.b + 60) << "zero at " << sx << ", " << sy;
            else if (reds.count(number) != 0)
                EXPECT_TRUE(p.r > p.g + 80 && p.r > p.b + 80) << number << " at " << sx << ", " << sy;
            else
                EXPECT_TRUE(p.r < 60 && p.g < 60 && p.b < 60) << number << " at " << sx << ", " << sy;
        }
        board->Unload();
    }, 1280, 1024);
}

// Both racetrack forms drawn with chips over SIVRO's generated skins (written to the test's
// screenshots folder for a person to look at): on pockets and on splits, each chip on its spot.
TEST_P(SivroBoard, RacetrackChipsStandOnPocketsAndSplits)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsSIVRO* board = Loaded(dz);
        ASSERT_EQ(loadResult, 0);
        int x17 = -1, y17 = -1, x5 = -1, y5 = -1;
        ASSERT_EQ(bets::GetNumberSpot(17, dz, &x17, &y17), 0);
        ASSERT_EQ(bets::GetNumberSpot(5, dz, &x5, &y5), 0);
        // Two pockets and four splits. The cells 0, 7 and 20 of row 9 are the splits of the same
        // numbers, and cell 3, 10 is split 26 + 3 = 29, so both rows of splits are covered. All
        // six exist on both wheels.
        const std::vector<std::pair<int, int>> chips = {{x17, y17}, {x5, y5}, {0, 9}, {7, 9}, {20, 9}, {3, 10}};
        for (auto [x, y] : chips)
            board->SetChipValue(x, y, 25);
        board->ToggleTrackMode(1);
        // Runs the clock forward by 60 * 50 = 3000 in small steps, with both tasks called at each
        // one, so that whatever the switch of view does over time is finished before the frame is
        // drawn.
        for (int step = 0; step < 60; ++step) {
            clock.Advance(50);
            app->ProcessTask(0);
            app->ProcessTask(1);
        }
        RunDeferred();
        ASSERT_TRUE(board->IsTrackMode());
        ClearFrame();
        board->DrawBackground();
        board->DrawChipLayers();
        // Has to come before the capture, so that drawing which was put off is in the picture too.
        RunDeferred();
        const guitest::Shot shot = guitest::Capture(Renderer());
        // The wheel is part of the name, so the two runs of this test do not overwrite each
        // other's picture.
        shot.Save(std::string("SIVRO_racetrack_chips_") + (dz ? "double_zero" : "single_zero"));
        for (auto [x, y] : chips) {
            THotSpot* spot = board->GetTrackSpot(x, y);
            ASSERT_NE(spot, nullptr) << x << ", " << y;
            // Looks 12 pixels left of the chip's place: still inside the chip, whose half width is
            // about 22, but off its middle, where the value may be written. The split at cell 0, 9
            // of the oval has its chip at 134, 283 and is read at board point 122, 283.
            const int sx = gBoardLeft + spot->GetHomeX() - 12, sy = gBoardTop + spot->GetHomeY();
            const boardtest::Rgba skin = boardtest::SurfacePixel(gTrackNormalSurface, sx, sy);
            const auto drawn = shot.At(sx, sy);
            // The same pixel is read from the bare skin and from the finished frame; one differing
            // channel is enough to show that something was drawn over it.
            EXPECT_FALSE(drawn.r == skin.r && drawn.g == skin.g && drawn.b == skin.b)
                << "no chip at " << sx << ", " << sy << " (cell " << x << ", " << y << ")";
        }
        board->Unload();
    }, 1280, 1024);
}

} // namespace sivro_board
} // namespace
