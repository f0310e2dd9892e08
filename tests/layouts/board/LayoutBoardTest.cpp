// The OSKEL and MARLET board modules on the real board base, with the generated skins of the
// layout's own resource folder and the bet types of the real bet grid: the screen points a touch
// finds (cell and the buttons it lights, the gaps that find nothing), the tables' counts, the chip
// places, the win display of 14, every cell's links against the numbers of its bet, and the load
// failure reported.
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"
#include "support/screen/TestBoard.h"

#include "fwk/app/TAppModule.h"
#include "fwk/core/TAppParam.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBetSpot.h"
#include "layouts/marlet/TBoardGraphicsMARLET.h"
#include "layouts/oskel/TBoardGraphicsOSKEL.h"
#include "app/SkinSurfaces.h"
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

using Links = std::set<int>;

// Stands in for the two game modules by name: Loaded registers one as "Bets1" and another as
// "GameClient1". The bet types come from the fake client, not from here.
class GameModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

// Blacks() is worked out from this set, so a wrong number here would spoil the expected links of
// both colour fields.
const Links kReds = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};

// The set is taken by value, so the caller's own (kReds, for instance) stays as it was. With(39,
// Range(13, 24)) gives 13 indexes: the twelve numbers and the field's own button 39.
Links With(int button, Links numbers)
{
    numbers.insert(button);
    return numbers;
}

// The numbers from 1 to 36 that are not in kReds, 18 of them. The loop starts at 1 because a zero
// belongs to neither colour.
Links Blacks()
{
    Links b;
    for (int n = 1; n <= 36; ++n)
        if (kReds.count(n) == 0)
            b.insert(n);
    return b;
}

// Both ends are included: Range(2, 35, 3) is 2, 5, 8 and so on to 35, the twelve numbers of column
// 2. The step has to be positive, or the loop does not advance towards its end.
Links Range(int from, int to, int step = 1)
{
    Links r;
    for (int n = from; n <= to; n += step)
        r.insert(n);
    return r;
}

// A test calls Loaded inside OnRenderThread, checks the board, and unloads it there; TearDown then
// frees the skins the board was drawn from.
class LayoutBoardTest : public guitest::RenderThreadTest {
protected:
    // LayoutVariant is a global, so it is put back to 0 here; otherwise the next test in the same
    // process would start under this one's layout.
    void TearDown() override
    {
        boardtest::FreeSkins();
        LayoutVariant = 0;
        RenderThreadTest::TearDown();
    }

    // The layout's board registered and loaded (inside a render thread), on the wheel given.
    template <class Board>
    Board* Loaded(const std::string& key, int variant, bool doubleZero)
    {
        // Set before the resources, the skins and the board's constructor, so that code reading
        // the global during the load finds this layout's variant.
        LayoutVariant = variant;
        EXPECT_TRUE(guitest::UseLayoutResources(key)) << key;
        // The 1024 has to agree with the screen width that the tests pass to OnRenderThread. The
        // wheel matters too, as the skins are loaded for one zero or two.
        EXPECT_TRUE(boardtest::LoadGeneratedSkins(guitest::LayoutResourceDir(key), 1024, doubleZero)) << key;
        // The parameter is text, "1" or "0", and is created before the board is registered so that
        // the load can find it.
        app->CreateParam("IS_DOUBLE_ZERO", doubleZero ? "1" : "0", 1, "", "");
        (new GameModule())->Register(app.get(), "Bets1", nullptr);
        (new GameModule())->Register(app.get(), "GameClient1", nullptr);
        // The bet types of the real bet grid of that wheel.
        std::array<std::unique_ptr<TBetSpot>, bets::kCells> cells;
        // These cells are local and go when Loaded returns. The loop below copies each bet type
        // out as an int, so the client keeps no pointer into them.
        bets::BuildCells(cells, doubleZero);
        for (int x = 0; x < bets::kColumns; ++x)
            for (int y = 0; y < bets::kRows; ++y)
                client.betTypes[{x, y}] = static_cast<int>(cells[bets::CellIndex(x, y)]->betType);
        // Created after the variant is set and given its client before Register, because
        // registering also loads the board and the load may ask for bet types.
        auto* board = new Board();
        board->SetClient(&client);
        // Static, so the address handed to Register stays valid after this function returns.
        static int loadNow = 1;
        // An EXPECT, since a gtest ASSERT cannot be used in a function that returns a value. After
        // a failure the test still gets the board and goes on.
        EXPECT_EQ(board->Register(app.get(), "BoardGraphics1", &loadNow, -1), 0);
        return board;
    }

    // The indexes of the buttons a spot lights.
    static Links Lit(TBoardGraphics* board, const THotSpot* spot)
    {
        Links lit;
        for (TBoardButton* b : spot->GetButtons())
            for (int i = 0; i < TBoardGraphics::kButtons; ++i)
                if (board->GetBoardButton(i) == b)
                    lit.insert(i);
        return lit;
    }

    static void Counts(TBoardGraphics* board, int& buttons, int& cells)
    {
        // Both results are cleared first, so whatever the caller's variables held does not add to
        // the counts. An empty slot in either table is a null pointer and is not counted.
        buttons = cells = 0;
        for (int i = 0; i < TBoardGraphics::kButtons; ++i)
            buttons += board->GetBoardButton(i) != nullptr ? 1 : 0;
        for (int x = 0; x < TBoardGraphics::kColumns; ++x)
            for (int y = 0; y < TBoardGraphics::kRows; ++y)
                cells += board->GetBoardSpot(x, y) != nullptr ? 1 : 0;
    }

    // The board is given this object's address, so it belongs to the fixture and not to Loaded,
    // whose locals are gone while the board is still in use.
    boardtest::FakeClient client;
};

// A screen point and what a touch there finds: the cell (-1: nothing) and the buttons it lights.
struct Touch {
    // Screen pixels, not board pixels: they go to HitTest unchanged, so the board's own offset is
    // part of them.
    int sx, sy;
    // A negative cellX alone marks a point that finds nothing; cellY and lit are then not looked
    // at.
    int cellX, cellY;
    // The whole set, not a part of it. An empty set with a real cell means that the cell is found
    // but lights no button.
    Links lit;
};

void ExpectTouches(TBoardGraphics* board, const std::vector<Touch>& touches)
{
    for (const Touch& t : touches) {
        THotSpot* spot = board->HitTest(t.sx, t.sy);
        if (t.cellX < 0) {
            // gtest evaluates the streamed message only when the expectation fails, which here
            // means that spot is not null, so reading its cell is sound.
            EXPECT_EQ(spot, nullptr) << "screen " << t.sx << ", " << t.sy << " found cell " << spot->GetCellX() << ", "
                                     << spot->GetCellY();
            continue;
        }
        // A failed ASSERT leaves this function, not the test: the remaining touches are skipped
        // and the caller carries on with its next check.
        ASSERT_NE(spot, nullptr) << "screen " << t.sx << ", " << t.sy;
        EXPECT_EQ(spot->GetCellX(), t.cellX) << "screen " << t.sx << ", " << t.sy;
        EXPECT_EQ(spot->GetCellY(), t.cellY) << "screen " << t.sx << ", " << t.sy;
        // A spot holds button pointers, while the expected set holds indexes, so each pointer is
        // looked up in the board's table to find its index.
        Links lit;
        for (TBoardButton* b : spot->GetButtons())
            for (int i = 0; i < TBoardGraphics::kButtons; ++i)
                if (board->GetBoardButton(i) == b)
                    lit.insert(i);
        EXPECT_EQ(lit, t.lit) << "screen " << t.sx << ", " << t.sy;
    }
}

// The buttons the win display of the number marks as winning, and their order left to right.
Links Winning(TBoardGraphics* board, int number)
{
    // ShowWins changes the buttons' states, and the set is read back from those. For 14 it holds
    // the number, its dozen 39, its column 42, red 47, and fields 44 and 45.
    board->ShowWins(number);
    Links won;
    // The null test comes first because a board may leave slots empty, as OSKEL does with 0 and 37
    // on the double-zero wheel.
    for (int i = 0; i < TBoardGraphics::kButtons; ++i)
        if (board->GetBoardButton(i) != nullptr && board->GetBoardButton(i)->GetState() == TBoardButton::WIN)
            won.insert(i);
    return won;
}

// Every cell's links are the numbers of its bet in the real grid (and the field's own button).
void ExpectLinksAreTheBets(TBoardGraphics* board, bool doubleZero)
{
    std::array<std::unique_ptr<TBetSpot>, bets::kCells> cells;
    bets::BuildCells(cells, doubleZero);
    // Counts the cells compared, so that a board with no spots at all fails at the end instead of
    // passing with nothing checked.
    int checked = 0;
    for (int x = 0; x < TBoardGraphics::kColumns; ++x) {
        for (int y = 0; y < TBoardGraphics::kRows; ++y) {
            THotSpot* spot = board->GetBoardSpot(x, y);
            if (spot == nullptr)
                continue;
            Links expected(cells[bets::CellIndex(x, y)]->numbers.begin(), cells[bets::CellIndex(x, y)]->numbers.end());
            Links lit;
            for (TBoardButton* b : spot->GetButtons())
                for (int i = 0; i < TBoardGraphics::kButtons; ++i)
                    if (board->GetBoardButton(i) == b)
                        lit.insert(i);
            // Indexes 0 to 37 are the numbers, with 37 for 00; higher ones are the outside fields'
            // own buttons, which the grid's bets do not list.
            Links numbers;
            for (int i : lit)
                if (i <= 37)
                    numbers.insert(i);
            EXPECT_EQ(numbers, expected) << "cell " << x << ", " << y;
            // Allows one button beyond the numbers. The second dozen lights 13 buttons, 12 of them
            // numbers, which leaves 1. As numbers is a subset of lit, the unsigned subtraction
            // cannot wrap.
            EXPECT_LE(lit.size() - numbers.size(), 1u) << "cell " << x << ", " << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// A chip's place: at (dx, dy) from its cell's corner, or where the spot's constructor puts it.
void ExpectChipAt(TBoardGraphics* board, int x, int y, int dx, int dy)
{
    THotSpot* spot = board->GetBoardSpot(x, y);
    ASSERT_NE(spot, nullptr) << x << ", " << y;
    // The rectangle and the chip's place are both in board pixels, so the difference does not
    // depend on where the board sits on the screen.
    const BoardRect r = spot->GetRect();
    EXPECT_EQ(spot->GetX(), r.left + dx) << "cell " << x << ", " << y;
    EXPECT_EQ(spot->GetY(), r.top + dy) << "cell " << x << ", " << y;
}

// For cells whose chip the layout leaves where it was first put. Moving such a chip in a layout's
// load makes this fail.
void ExpectChipAtCentroid(TBoardGraphics* board, int x, int y)
{
    THotSpot* spot = board->GetBoardSpot(x, y);
    ASSERT_NE(spot, nullptr) << x << ", " << y;
    const BoardRect r = spot->GetRect();
    // A second spot with the same cell and rectangle, never added to the board, supplies the
    // expected place, so the constructor's formula is not repeated here.
    const THotSpot fresh(x, y, r.left, r.top, r.width, r.height);
    EXPECT_EQ(spot->GetX(), fresh.GetX()) << "cell " << x << ", " << y;
    EXPECT_EQ(spot->GetY(), fresh.GetY()) << "cell " << x << ", " << y;
}

TEST_F(LayoutBoardTest, OskelSingleZeroFindsItsCellsAndNothingInTheGaps)
{
    OnRenderThread([&] {
        TBoardGraphics* board = Loaded<TBoardGraphicsOSKEL>("OSKEL", 5, false);
        // The load sets these globals. The board covers screen rows 25 to 461, which is why the
        // touch at row 24 below finds nothing.
        EXPECT_EQ(gBoardLeft, 0);
        EXPECT_EQ(gBoardTop, 25);
        EXPECT_EQ(gBoardWidth, 1024);
        EXPECT_EQ(gBoardHeight, 437);
        EXPECT_EQ(gChipWidth, 35);
        EXPECT_EQ(gChipHeight, 35);
        EXPECT_EQ(gChipTextColour, 0xFFFFFF);
        int buttons = 0, cells = 0;
        Counts(board, buttons, cells);
        // 37 numbers (0 to 36) and 12 outside fields: three dozens, three columns and six even
        // chances.
        EXPECT_EQ(buttons, 49);
        EXPECT_EQ(cells, 181);
        ExpectTouches(board, {
                                 {400, 160, 10, 3, {14}},                           // 14
                                 {440, 120, 11, 2, {14, 15, 17, 18}},               // a corner
                                 {40, 155, 0, 3, {0}},                              // the zero
                                 {80, 155, 1, 3, {0, 2}},                           // the split 0 | 2
                                 {500, 325, 13, 8, With(39, Range(13, 24))},        // the second dozen
                                 {584, 415, 15, 7, With(47, kReds)},                // red, right of black
                                 {440, 415, 11, 7, With(46, Blacks())},             // black
                                 {970, 165, 25, 3, With(42, Range(2, 35, 3))},      // column 2
                                 {400, 63, -1, -1, {}},                             // between rows 0 and 1
                                 {935, 75, -1, -1, {}},                             // number area | columns
                                 {200, 302, -1, -1, {}},                            // number area | dozens
                                 {200, 375, -1, -1, {}},                            // dozens | even chances
                                 {500, 24, -1, -1, {}},                             // above the board
                             });
        EXPECT_EQ(Winning(board, 14), Links({14, 39, 42, 44, 45, 47}));
        // OSKEL has red to the right of black; MARLET has them the other way round, so the two
        // tests compare in opposite directions.
        EXPECT_GT(board->GetBoardButton(47)->GetBoundingBox().x, board->GetBoardButton(46)->GetBoundingBox().x);
        // The dozens' cells are in row 8 and the even chances' in row 7, and each group has its
        // own chip offset.
        for (auto [x, y] : {std::pair{5, 8}, {13, 8}, {21, 8}})
            ExpectChipAt(board, x, y, 140, 28);
        for (int x : {3, 7, 11, 15, 19, 23})
            ExpectChipAt(board, x, 7, 70, 16);
        for (auto [x, y] : {std::pair{25, 1}, {0, 3}, {10, 3}, {11, 2}})
            ExpectChipAtCentroid(board, x, y);
        ExpectLinksAreTheBets(board, false);
        board->Unload();
    }, 1024, 768);
}

TEST_F(LayoutBoardTest, OskelWithDoubleZeroHasNoZeroAndColumnOneLightsNothing)
{
    OnRenderThread([&] {
        TBoardGraphics* board = Loaded<TBoardGraphicsOSKEL>("OSKEL", 5, true);
        int buttons = 0, cells = 0;
        Counts(board, buttons, cells);
        // One button and one cell fewer than on the single-zero wheel: the zero is gone and no 00
        // takes its place.
        EXPECT_EQ(buttons, 48);
        EXPECT_EQ(cells, 180);
        EXPECT_EQ(board->GetBoardButton(0), nullptr);
        EXPECT_EQ(board->GetBoardButton(37), nullptr);
        // Column 1 holds the bets that join the zeros to the first numbers. With neither zero on
        // the board its cells are still found, but they light nothing, not even 2 at cell 1, 3.
        ExpectTouches(board, {
                                 {80, 155, 1, 3, {}},      // column 1: found, lights nothing
                                 {80, 45, 1, 0, {}},
                                 {40, 155, -1, -1, {}},    // no zero cell
                                 {400, 160, 10, 3, {14}},
                             });
        board->Unload();
    }, 1024, 768);
}

TEST_F(LayoutBoardTest, MarletSingleZeroCoversPartOfItsOutsideFields)
{
    OnRenderThread([&] {
        TBoardGraphics* board = Loaded<TBoardGraphicsMARLET>("MARLET", 6, false);
        EXPECT_EQ(gBoardLeft, 0);
        EXPECT_EQ(gBoardTop, 85);
        EXPECT_EQ(gBoardWidth, 1024);
        EXPECT_EQ(gBoardHeight, 352);
        EXPECT_EQ(gChipWidth, 35);
        EXPECT_EQ(gChipTextColour, 0xCCCCCC);
        int buttons = 0, cells = 0;
        Counts(board, buttons, cells);
        // OSKEL's 49 and the two corner fields 51 and 52. Those two have no cell, so the cell
        // count is the same 181.
        EXPECT_EQ(buttons, 51);
        EXPECT_EQ(cells, 181);
        // Fields overlap here, so the edges matter. Taking gBoardTop (85) from the screen row
        // gives the board row: 135 is 50 and 137 is 52, which find nothing, while 145 is 60 and
        // already belongs to row 0 of the numbers.
        ExpectTouches(board, {
                                 {400, 255, 10, 3, {14}},                           // 14
                                 {40, 235, 0, 3, {0}},                              // the zero
                                 {90, 185, 1, 1, {0, 3}},                           // the split 0 | 3
                                 {500, 110, 13, 8, With(39, Range(13, 24))},        // the second dozen
                                 {440, 405, 15, 7, With(47, kReds)},                // red, left of black
                                 {580, 405, 11, 7, With(46, Blacks())},             // black
                                 {960, 260, 25, 3, With(42, Range(2, 35, 3))},      // column 2
                                 {200, 135, -1, -1, {}},                            // dozen rows 50 to 52
                                 {200, 137, -1, -1, {}},
                                 {200, 145, 4, 0, {4, 5, 6}},                       // dozen rows 53 to 70: row 0
                                 {200, 155, 4, 0, {4, 5, 6}},
                                 {200, 375, 4, 6, {4, 5, 6}},                       // even chance's top: row 6
                                 {200, 384, -1, -1, {}},                            // row 6 | even chances
                                 {920, 185, -1, -1, {}},                            // number area | columns
                                 {50, 120, -1, -1, {}},                             // corner field 51
                                 {50, 400, -1, -1, {}},                             // corner field 52
                             });
        EXPECT_EQ(Winning(board, 14), Links({14, 39, 42, 44, 45, 47}));
        EXPECT_LT(board->GetBoardButton(47)->GetBoundingBox().x, board->GetBoardButton(46)->GetBoundingBox().x);
        // The corner fields exist as buttons although the touches on them above find no cell.
        EXPECT_NE(board->GetBoardButton(51), nullptr);
        EXPECT_NE(board->GetBoardButton(52), nullptr);
        for (auto [x, y] : {std::pair{5, 8}, {13, 8}, {21, 8}})
            ExpectChipAt(board, x, y, 140, 28);
        for (int x : {3, 7, 19, 23})
            ExpectChipAt(board, x, 7, 70, 16);
        // Black (column 11) and red (column 15) have offsets of their own, unlike the other four
        // even chances.
        ExpectChipAt(board, 11, 7, 110, 10);
        ExpectChipAt(board, 15, 7, 30, 10);
        for (auto [x, y] : {std::pair{25, 1}, {0, 3}, {10, 3}})
            ExpectChipAtCentroid(board, x, y);
        ExpectLinksAreTheBets(board, false);
        board->Unload();
    }, 1024, 768);
}

TEST_F(LayoutBoardTest, MarletDoubleZeroSplitsTheZeroColumn)
{
    OnRenderThread([&] {
        TBoardGraphics* board = Loaded<TBoardGraphicsMARLET>("MARLET", 6, true);
        int buttons = 0, cells = 0;
        Counts(board, buttons, cells);
        // The single-zero board's 51 and button 37 for the 00. The zero column now has three cells
        // in place of one, hence 183 cells.
        EXPECT_EQ(buttons, 52);
        EXPECT_EQ(cells, 183);
        // From top to bottom the zero column is 00, the split of both zeros, and 0. The cell at 1,
        // 0 covers both zeros with 1, 2 and 3.
        ExpectTouches(board, {
                                 {40, 185, 0, 1, {37}},
                                 {40, 260, 0, 3, {0, 37}},
                                 {40, 325, 0, 5, {0}},
                                 {90, 145, 1, 0, {0, 37, 1, 2, 3}},
                                 {400, 255, 10, 3, {14}},
                             });
        EXPECT_EQ(Winning(board, 14), Links({14, 39, 42, 44, 45, 47}));
        ExpectLinksAreTheBets(board, true);
        board->Unload();
    }, 1024, 768);
}

// The board drawn with a chip on every outside bet (written to the test's screenshots folder): each
// chip stands where its cell puts it, over the layout's own skin.
class LayoutChipsTest : public LayoutBoardTest, public ::testing::WithParamInterface<int> {};

TEST_P(LayoutChipsTest, ChipsOnTheOutsideBetsStandOnTheirFields)
{
    const int variant = GetParam();
    const std::string key = variant == 5 ? "OSKEL" : "MARLET";
    OnRenderThread([&] {
        TBoardGraphics* board = variant == 5 ? static_cast<TBoardGraphics*>(Loaded<TBoardGraphicsOSKEL>(key, 5, false))
                                             : Loaded<TBoardGraphicsMARLET>(key, 6, false);
        // The twelve outside bets: three dozens in row 8, six even chances in row 7 and three
        // columns in column 25.
        const std::pair<int, int> outside[] = {{5, 8},  {13, 8}, {21, 8}, {3, 7},  {7, 7},  {11, 7},
                                               {15, 7}, {19, 7}, {23, 7}, {25, 1}, {25, 3}, {25, 5}};
        for (auto [x, y] : outside)
            board->SetChipValue(x, y, 5);
        // Work still queued from the load is run before the frame is cleared, so it cannot leave
        // marks in the picture. The queue is run again after drawing, so that what the drawing
        // queued is done before the capture.
        RunDeferred();
        ClearFrame();
        board->DrawBackground();
        board->DrawChipLayers();
        RunDeferred();
        const guitest::Shot shot = guitest::Capture(Renderer());
        // Saved before the checks, so the picture is there to look at when one of them fails.
        shot.Save(key + "_outside_chips");
        for (auto [x, y] : outside) {
            THotSpot* spot = board->GetBoardSpot(x, y);
            // The spot's place is in board pixels, while the capture and the skin are read in
            // screen pixels, so the board's corner is added.
            const int sx = gBoardLeft + spot->GetX(), sy = gBoardTop + spot->GetY();
            const boardtest::Rgba skin = boardtest::SurfacePixel(gScreenNormalSurface, sx, sy);
            const auto drawn = shot.At(sx, sy);
            // One differing channel is enough to show that something was drawn over the skin at
            // this point. It does not prove which chip or value it was.
            EXPECT_FALSE(drawn.r == skin.r && drawn.g == skin.g && drawn.b == skin.b)
                << "no chip at " << sx << ", " << sy << " (cell " << x << ", " << y << ")";
        }
        board->Unload();
    }, 1024, 768);
}

// The values are the layout variants that the test body tells apart: 5 is OSKEL and anything else
// is taken as MARLET.
INSTANTIATE_TEST_SUITE_P(Layouts, LayoutChipsTest, ::testing::Values(5, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // gtest appends this to the test's name, so it has to be unique for
                             // each value and made of plain letters, digits or underscores.
                             return std::string(info.param == 5 ? "OSKEL" : "MARLET");
                         });

// Without "Bets1" and "GameClient1" the base builds nothing: the module says so to the panel that
// registers it, which then reports that the board did not load.
TEST_F(LayoutBoardTest, ALoadWithoutTheGameModulesIsReportedAsAFailure)
{
    OnRenderThread([&] {
        for (int variant : {5, 6}) {
            // Set before the board is made, as in Loaded; each pass makes its own board, which the
            // unique_ptr deletes because no module registry has been given it.
            LayoutVariant = variant;
            std::unique_ptr<TBoardGraphics> board;
            if (variant == 5)
                board = std::make_unique<TBoardGraphicsOSKEL>();
            else
                board = std::make_unique<TBoardGraphicsMARLET>();
            // Load is called directly, without Register, so the result seen here is the module's
            // own.
            EXPECT_EQ(board->Load(nullptr), -1) << variant;
            // A failed load must leave the table empty; button 14 stands for the rest, being on
            // both boards after a good load.
            EXPECT_EQ(board->GetBoardButton(14), nullptr) << variant;
        }
    }, 1024, 768);
}

} // namespace
