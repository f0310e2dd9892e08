// The SIVRO board module's table view on the real board base, with the generated skins of SIVRO's
// resource folder and the bet types of the real bet grid of each wheel: the geometry and the
// counts, the truncating rule of the number places, the screen points a touch finds (the numbers,
// the zero forms, red left of black, the overlap of rows 0 and 1, a column, the gaps), every
// cell's links against the numbers of its bet, and a load without the bets module.
#include "BoardTouches.h"
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"
#include "support/screen/TestBoard.h"

#include "fwk/app/TAppModule.h"
#include "fwk/core/TAppParam.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBetSpot.h"
#include "layouts/common/BoardModules.h"
#include "layouts/sivro/TBoardGraphicsSIVRO.h"
#include "screen/board/BoardGeometry.h"
#include "screen/board/TBoardButton.h"
#include "screen/board/THotSpot.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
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
constexpr int kTop = 176;   // screen y of board y 0

class SivroNamedModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

class SivroBoard : public guitest::RenderThreadTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override
    {
        boardtest::FreeSkins();
        LayoutVariant = 0;
        RenderThreadTest::TearDown();
    }

    TBoardGraphicsSIVRO* Loaded(bool doubleZero, bool withBets = true)
    {
        LayoutVariant = 4;
        EXPECT_TRUE(guitest::UseLayoutResources("SIVRO"));
        EXPECT_TRUE(boardtest::LoadGeneratedSkins(guitest::LayoutResourceDir("SIVRO"), 1280, doubleZero));
        app->CreateParam("IS_DOUBLE_ZERO", doubleZero ? "1" : "0", 1, "", "");
        if (withBets)
            (new SivroNamedModule())->Register(app.get(), "Bets1", nullptr);
        (new SivroNamedModule())->Register(app.get(), "GameClient1", nullptr);
        bets::BuildCells(cells, doubleZero);
        for (int x = 0; x < bets::kColumns; ++x)
            for (int y = 0; y < bets::kRows; ++y) {
                const int type = static_cast<int>(cells[bets::CellIndex(x, y)]->betType);
                client.betTypes[{x, y}] = type == 0 ? -1 : type;
            }
        auto* board = new TBoardGraphicsSIVRO();
        board->SetClient(&client);
        static int loadNow = 1;
        loadResult = board->Register(app.get(), "BoardGraphics1", &loadNow, -1);
        return board;
    }
    Links NumbersOf(int x, int y) const
    {
        const auto& n = cells[bets::CellIndex(x, y)]->numbers;
        return Links(n.begin(), n.end());
    }

    boardtest::FakeClient client;
    std::array<std::unique_ptr<TBetSpot>, bets::kCells> cells;
    int loadResult = -99;
};

INSTANTIATE_TEST_SUITE_P(Wheels, SivroBoard, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "DoubleZero" : "SingleZero"; });

TEST(SivroModule, MadeForItsLayoutVariant)
{
    std::unique_ptr<wsfwk_sdl2::TAppModule> module(layouts::MakeBoardModule(4, 1280, 1024));
    EXPECT_NE(dynamic_cast<TBoardGraphicsSIVRO*>(module.get()), nullptr);
}

TEST_P(SivroBoard, GeometryCountsAndTheNumbersTruncatingRule)
{
    const bool dz = GetParam();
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
        EXPECT_EQ(buttons, dz ? 50 : 49);
        EXPECT_EQ(spots, dz ? 183 : 181);
        for (int i = 50; i < TBoardGraphics::kButtons; ++i)
            EXPECT_EQ(board->GetBoardButton(i), nullptr) << i;
        EXPECT_EQ(board->GetBoardButton(37) != nullptr, dz);
        struct Place {
            int index, x, y, w, h;
        };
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
                const Links lit = LitBy(spot, &TBoardGraphics::GetBoardButton, board);
                Links numbers;
                for (int i : lit)
                    if (i <= 37)
                        numbers.insert(i);
                EXPECT_EQ(numbers, NumbersOf(x, y)) << "cell " << x << ", " << y;
                EXPECT_LE(lit.size() - numbers.size(), 1u) << "cell " << x << ", " << y;
                ++checked;
            }
        EXPECT_EQ(checked, dz ? 183 : 181);
        board->Unload();
    }, 1280, 1024);
}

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
        EXPECT_EQ(spots, 79);
        EXPECT_EQ(disabled, 3);
        EXPECT_EQ(board->GetTrackButton(53), nullptr);
        EXPECT_EQ(board->GetTrackButton(51), nullptr) << "no marks";
        std::vector<int> wheel = bets::RacetrackSequence(true);
        wheel.pop_back();
        const int n = static_cast<int>(wheel.size());
        for (int i = 0; i < n; ++i) {
            int x = -1, y = -1;
            ASSERT_EQ(bets::GetNumberSpot(wheel[i], true, &x, &y), 0);
            THotSpot* pocket = board->GetTrackSpot(x, y);
            ASSERT_NE(pocket, nullptr) << wheel[i];
            EXPECT_EQ(pocket->GetPolygon().Count(), 5) << wheel[i];
            EXPECT_EQ(LitBy(pocket, &TBoardGraphics::GetTrackButton, board), Links({wheel[i]}));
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
            points.pop_back();
            EXPECT_EQ(points, r.points) << r.x << ", " << r.y;
            EXPECT_EQ(spot->GetHomeX(), r.chipX) << r.x << ", " << r.y;
            EXPECT_EQ(spot->GetHomeY(), r.chipY) << r.x << ", " << r.y;
        }
        struct Area {
            int x, button, left, top;
        };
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

TEST_F(SivroBoard, TheSingleZeroBoardHasNoRacetrackYet)
{
    OnRenderThread([&] {
        TBoardGraphicsSIVRO* board = Loaded(false);
        EXPECT_EQ(board->GetTrackButton(0), nullptr);
        board->Unload();
    }, 1280, 1024);
}

} // namespace sivro_board
} // namespace
