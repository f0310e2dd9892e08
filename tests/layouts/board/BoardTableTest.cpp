// The table board: every bet cell of the board rows has one rectangle, a touch in a
// rectangle finds that cell (the narrow joins over the numbers they touch), and the board is the
// same at every screen size, only scaled.
#include "game/bets/BoardGrid.h"
#include "game/bets/TBetSpot.h"
#include "layouts/common/BoardTable.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>

namespace {

// Checks the table that MakeBoardTable lays out against the bet grid. The parameterized test takes
// screen width, height and the double-zero flag, and compares both ways: a rectangle must lie over
// a cell with a bet, and a bet cell in the board rows must have a rectangle. The plain test goes
// from a number through its grid cell to the label and colour stored there.
class BoardTableTest : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(BoardTableTest, EveryBetCellOfTheBoardRowsHasOneReachableRectangle)
{
    const auto [w, h, doubleZero] = GetParam();
    const layouts::BoardTable table = layouts::MakeBoardTable(w, h, doubleZero);
    std::array<std::unique_ptr<TBetSpot>, bets::kCells> cells;
    bets::BuildCells(cells, doubleZero);

    // Filled by the rectangle loop, where a failed insert means a duplicate, then read by the grid
    // loop below.
    std::set<std::pair<int, int>> seen;
    for (const layouts::BoardCell& cell : table.cells) {
        EXPECT_TRUE(seen.insert({cell.x, cell.y}).second) << "twice: " << cell.x << "," << cell.y;
        EXPECT_LT(cell.y, bets::kBoardRows);
        EXPECT_NE(cells[bets::CellIndex(cell.x, cell.y)]->betType, BT_VOID)
            << "a rectangle over a cell without bet: " << cell.x << "," << cell.y;
        // Inside the board and inside the screen.
        EXPECT_GE(cell.left, table.left);
        EXPECT_GE(cell.top, table.top);
        // Right and bottom edges get one pixel of slack; left and top get none.
        EXPECT_LE(cell.left + cell.w, table.left + table.width + 1);
        EXPECT_LE(cell.top + cell.h, table.top + table.height + 1);
        EXPECT_LE(table.top + table.height, h);
        // Its centre finds it.
        const layouts::BoardCell* hit = table.HitTest(cell.left + cell.w / 2, cell.top + cell.h / 2);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->x, cell.x);
        EXPECT_EQ(hit->y, cell.y);
    }
    // The reverse direction: without it a table with missing rectangles, even an empty one, would
    // pass.
    for (int x = 0; x < bets::kColumns; ++x) {
        for (int y = 0; y < bets::kBoardRows; ++y) {
            if (cells[bets::CellIndex(x, y)]->betType != BT_VOID) {
                EXPECT_TRUE(seen.count({x, y})) << "no rectangle for the bet cell " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(table.HitTest(table.left - 1, table.top - 1), nullptr);
}

// Covers 16:9, 5:4 and 4:3 screens.
INSTANTIATE_TEST_SUITE_P(Sizes, BoardTableTest,
                         ::testing::Values(std::make_tuple(1920, 1080, false), std::make_tuple(1920, 1080, true),
                                           std::make_tuple(1280, 1024, true), std::make_tuple(1024, 768, false)));

TEST(BoardTable, NumbersCarryTheirColourAndLabel)
{
    const layouts::BoardTable table = layouts::MakeBoardTable(1920, 1080, true);
    struct Expect {
        int number;
        const char* label;
        // 1 for red, 0 for black, 3 for the zeros.
        int colour;
    } expects[] = {{0, "0", 3}, {37, "00", 3}, {1, "1", 1}, {2, "2", 0}, {11, "11", 0}, {12, "12", 1}, {36, "36", 1}};
    for (const Expect& e : expects) {
        int x = -1, y = -1;
        // The flag must match the table's wheel: 0 sits at cell 0, 5 with a double zero but at 0,
        // 3 without.
        ASSERT_EQ(bets::GetNumberSpot(e.number, true, &x, &y), 0);
        const layouts::BoardCell* cell = table.Find(x, y);
        ASSERT_NE(cell, nullptr) << e.number;
        EXPECT_EQ(cell->label, e.label);
        EXPECT_EQ(cell->colour, e.colour) << e.number;
    }
}

} // namespace
