// The board's cells for both wheels: what each cell covers, how numbers map to cells, the
// colours, the wheel order and the racetrack.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/bets/BoardGrid.h"
#include "game/bets/TBetSpot.h"

namespace {

using Cells = std::array<std::unique_ptr<TBetSpot>, bets::kCells>;

// Each call makes a fresh grid whose cells belong to the returned array. The tests dereference
// cells without a null check, so BuildCells has to fill every slot, even those that stand for no
// bet.
Cells Build(bool doubleZero)
{
    Cells cells;
    bets::BuildCells(cells, doubleZero);
    return cells;
}

// The reference points into the array's own cell, so it is valid only while that array lives.
const TBetSpot& At(const Cells& cells, int x, int y) { return *cells[bets::CellIndex(x, y)]; }

// The parameter is the doubleZero flag, so every TEST_P below runs once per wheel and takes its
// expected values from DoubleZero().
class BoardGrid : public ::testing::TestWithParam<bool> {
protected:
    bool DoubleZero() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Wheels, BoardGrid, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DoubleZero" : "SingleZero"; });

TEST_P(BoardGrid, CellsPerBetType)
{
    const Cells cells = Build(DoubleZero());
    // operator[] inserts 0 for a type that no cell has, which is how the single-zero wheel can be
    // checked for zero five-number cells.
    std::map<BetType, int> counts;
    for (const auto& c : cells)
        ++counts[c->betType];
    const bool dz = DoubleZero();
    EXPECT_EQ(counts[BT_STRAIGHT_UP], dz ? 38 : 37);
    // The total is the same on both wheels because the racetrack cell that joins nothing on the
    // single-zero wheel still has the type BT_SPLIT.
    EXPECT_EQ(counts[BT_SPLIT], 98) << "60 on the board, 38 on the racetrack";
    EXPECT_EQ(counts[BT_TRIO], dz ? 27 : 26);
    EXPECT_EQ(counts[BT_CORNER], dz ? 22 : 24);
    EXPECT_EQ(counts[BT_FIVE_NUMBERS], dz ? 2 : 0);
    EXPECT_EQ(counts[BT_SIX_NUMBERS], 22);
    EXPECT_EQ(counts[BT_COLUMN], 3);
    EXPECT_EQ(counts[BT_DOZEN], 3);
    EXPECT_EQ(counts[BT_RED_BLACK], 2);
    EXPECT_EQ(counts[BT_ODD_EVEN], 2);
    EXPECT_EQ(counts[BT_HALF], 2);
}

TEST_P(BoardGrid, EveryCellCoversWhatItsTypePromises)
{
    const Cells cells = Build(DoubleZero());
    // Indexed by the numeric value of BetType, so the entries must stay in the enum's order. The
    // two twelves belong to the column and dozen bets, the three eighteens to the even-chance
    // bets.
    const size_t kCovered[kBetTypeCount] = {0, 1, 2, 3, 4, 5, 6, 12, 12, 18, 18, 18};
    int empty = 0;
    for (int i = 0; i < bets::kCells; ++i) {
        const TBetSpot& s = *cells[i];
        // A cell's index is x * kRows + y, so dividing gives the column and the remainder gives
        // the row.
        SCOPED_TRACE("cell " + std::to_string(i / bets::kRows) + "," + std::to_string(i % bets::kRows));
        if (s.numbers.empty()) {
            // Only cells without a type, and on the single-zero wheel one racetrack split, cover nothing.
            if (s.betType != BT_VOID) {
                ++empty;
                // This is racetrack cell k = 37. The single-zero sequence has 38 entries and so
                // only 37 neighbouring pairs, k = 0 to 36, which leaves this cell without numbers.
                // The double-zero sequence has 39 entries and fills it.
                EXPECT_EQ(i, bets::CellIndex(11, 10));
            }
            continue;
        }
        EXPECT_EQ(s.numbers.size(), kCovered[s.betType]);
        // The set is sorted, so rbegin() is the highest number covered. 00 is stored as 37, and a
        // value above 36 is accepted only on the double-zero wheel.
        EXPECT_EQ(*s.numbers.rbegin() <= 36 || DoubleZero(), true) << "00 only on its wheel";
        for (int n : s.numbers)
            EXPECT_TRUE(s.Pays(n)) << n;
        EXPECT_FALSE(s.name.empty());
        EXPECT_GE(s.textId, 1550);
    }
    EXPECT_EQ(empty, DoubleZero() ? 0 : 1);
}

TEST_P(BoardGrid, EveryNumberIsPaidByExactlyOneOfEachOutsideFamily)
{
    const Cells cells = Build(DoubleZero());
    for (int n = 1; n <= 36; ++n) {
        std::map<BetType, int> paying;
        for (const auto& c : cells)
            if (c->Pays(n))
                ++paying[c->betType];
        SCOPED_TRACE(n);
        for (BetType t : {BT_STRAIGHT_UP, BT_COLUMN, BT_DOZEN, BT_RED_BLACK, BT_ODD_EVEN, BT_HALF})
            EXPECT_EQ(paying[t], 1) << BetTypeNames[t];
        // Every pocket has two neighbours on the racetrack.
        int track = 0;
        // Rows from kBoardRows on belong to the racetrack. On the single-zero wheel 32, for
        // example, is paid by the cell joining 0 and 32 and by the one joining 32 and 15.
        for (int i = 0; i < bets::kCells; ++i)
            if (i % bets::kRows >= bets::kBoardRows && cells[i]->Pays(n))
                ++track;
        EXPECT_EQ(track, 2);
    }
    // Only the outside types are checked here, since the zeros do win on their straight-up cells
    // and on splits such as 0 with 00.
    for (int zero : {0, 37}) {
        if (zero == 37 && !DoubleZero())
            continue;
        for (BetType t : {BT_COLUMN, BT_DOZEN, BT_RED_BLACK, BT_ODD_EVEN, BT_HALF})
            for (const auto& c : cells)
                EXPECT_FALSE(c->betType == t && c->Pays(zero)) << "the zeros lose every outside bet";
    }
}

TEST_P(BoardGrid, StraightUpCellsAndNumbersMapBothWays)
{
    const Cells cells = Build(DoubleZero());
    const int last = DoubleZero() ? 37 : 36;
    std::set<int> seen;
    for (int n = 0; n <= last; ++n) {
        int x = 99, y = 99;
        ASSERT_EQ(bets::GetNumberSpot(n, DoubleZero(), &x, &y), 0) << n;
        const TBetSpot& s = At(cells, x, y);
        EXPECT_EQ(s.betType, BT_STRAIGHT_UP) << n;
        EXPECT_EQ(s.numbers, std::set<int>{n});
        EXPECT_EQ(bets::GetSpotNumber(x, y), n);
        seen.insert(bets::CellIndex(x, y));
    }
    // The set drops repeated indices, so a size of 37 or 38 proves that no two numbers share a
    // cell.
    EXPECT_EQ(seen.size(), static_cast<size_t>(last + 1));
}

TEST(BoardGridRules, NumberCellsAndColours)
{
    // The 7s make the two failures distinguishable. 37 on the single-zero wheel overwrites both
    // coordinates with -1, while 38 is rejected before either is written.
    int x = 7, y = 7;
    EXPECT_EQ(bets::GetNumberSpot(37, false, &x, &y), -1);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    x = y = 7;
    EXPECT_EQ(bets::GetNumberSpot(38, true, &x, &y), -1);
    EXPECT_EQ(x, 7) << "untouched outside 0..37";
    EXPECT_EQ(bets::GetNumberSpot(0, false, &x, &y), 0);
    // Zero changes place with the wheel: it is at (0,3) alone, but at (0,5) when 00 takes (0,1)
    // and the split of the two takes (0,3).
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 3));
    EXPECT_EQ(bets::GetNumberSpot(0, true, &x, &y), 0);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 5));
    // Numbers lie on even columns and odd rows, three to a column from the bottom up: x = 2 + 2 *
    // ((n - 1) / 3) and y = 5 - 2 * ((n - 1) % 3). For 36 that gives x = 2 + 22 = 24 and y = 5 - 4
    // = 1.
    EXPECT_EQ(bets::GetSpotNumber(2, 5), 1);
    EXPECT_EQ(bets::GetSpotNumber(24, 1), 36);
    // GetSpotNumber has no wheel argument. It answers 37 for (0,1) although that cell is BT_VOID
    // on the single-zero wheel, so a caller must know which wheel is in play.
    EXPECT_EQ(bets::GetSpotNumber(0, 1), 37);

    // The result is 1 for red, 0 for black, 3 for both zeros and -1 outside 0..37. The samples
    // include both parities of each colour, so a plain odd/even rule would fail.
    for (int n : {1, 12, 19, 36})
        EXPECT_EQ(bets::GetNumberColor(n), 1) << n;
    for (int n : {2, 11, 20, 35})
        EXPECT_EQ(bets::GetNumberColor(n), 0) << n;
    EXPECT_EQ(bets::GetNumberColor(0), 3);
    EXPECT_EQ(bets::GetNumberColor(37), 3);
    EXPECT_EQ(bets::GetNumberColor(38), -1);
    EXPECT_EQ(bets::GetNumberColor(-1), -1);
    // The colour rule and the red cell agree on every number.
    const Cells cells = Build(false);
    for (int n = 1; n <= 36; ++n)
        EXPECT_EQ(At(cells, 15, 7).Pays(n), bets::GetNumberColor(n) == 1) << n;
}

TEST(BoardGridRules, ZeroAreaDiffersByWheel)
{
    const Cells single = Build(false);
    const Cells dbl = Build(true);
    EXPECT_EQ(At(single, 0, 3).betType, BT_STRAIGHT_UP);
    EXPECT_EQ(At(dbl, 0, 3).betType, BT_SPLIT);
    EXPECT_EQ(At(dbl, 0, 3).numbers, (std::set<int>{0, 37}));
    EXPECT_EQ(At(single, 0, 1).betType, BT_VOID);
    EXPECT_EQ(At(single, 1, 0).numbers, (std::set<int>{0, 1, 2, 3}));
    // 00 comes last because the set sorts it as 37, and only the text turns it into "00". The text
    // also starts with a space.
    EXPECT_EQ(At(dbl, 1, 6).numbersText, " [0,1,2,3,00]");
    EXPECT_EQ(At(dbl, 1, 6).name, "Five numbers");
    EXPECT_EQ(At(dbl, 1, 1).numbersText, " [3,00]");
    EXPECT_EQ(At(single, 1, 1).numbersText, " [0,3]");
    EXPECT_EQ(At(single, 12, 3).numbersText, " [17]");
    EXPECT_EQ(At(single, 23, 7).name, "19-36");
    EXPECT_EQ(At(single, 3, 7).textId, 1943);
    // A street at each edge of the board, and the line between two of them.
    EXPECT_EQ(At(single, 2, 0).numbers, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(At(single, 2, 6).numbers, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(At(single, 3, 6).numbers, (std::set<int>{1, 2, 3, 4, 5, 6}));
    // (3,2) lies between columns 2 and 4 and rows 1 and 3, so it touches 3 and 2 on the left and 6
    // and 5 on the right.
    EXPECT_EQ(At(single, 3, 2).numbers, (std::set<int>{2, 3, 5, 6}));
    // Empty cells are blank records.
    EXPECT_EQ(At(single, 0, 0).textId, -1);
    EXPECT_TRUE(At(single, 0, 0).numbersText.empty());
}

TEST(BoardGridRules, WheelOrderAndRacetrack)
{
    // Zero stands at both ends to close the ring, so each list has one entry more than its wheel
    // has pockets.
    const std::vector<int> singleTrack = {0,  32, 15, 19, 4,  21, 2,  25, 17, 34, 6,  27, 13,
                                          36, 11, 30, 8,  23, 10, 5,  24, 16, 33, 1,  20, 14,
                                          31, 9,  22, 18, 29, 7,  28, 12, 35, 3,  26, 0};
    const std::vector<int> doubleTrack = {0,  28, 9,  26, 30, 11, 7,  20, 32, 17, 5,  22, 34,
                                          15, 3,  24, 36, 13, 1,  37, 27, 10, 25, 29, 12, 8,
                                          19, 31, 18, 6,  21, 33, 16, 4,  23, 35, 14, 2,  0};
    EXPECT_EQ(bets::RacetrackSequence(false), singleTrack);
    EXPECT_EQ(bets::RacetrackSequence(true), doubleTrack);
    // WheelOrder has 38 slots for both wheels, and the single-zero wheel fills the last one with
    // -1. Code that walks it must skip that value.
    EXPECT_EQ(bets::WheelOrder(false)[37], -1);
    // The double-zero order starts at 00 and ends at 1, whereas the racetrack starts at 0. Both
    // describe the same ring, in which 1 and 00 are neighbours.
    EXPECT_EQ(bets::WheelOrder(true)[0], 37);
    EXPECT_EQ(bets::WheelOrder(true)[37], 1);
    for (bool dz : {false, true}) {
        // The iterators come from two separate calls, so WheelOrder has to return a reference to
        // one lasting container. Building a set also exposes duplicates, which would make it
        // smaller than the pocket count.
        std::set<int> pockets(bets::WheelOrder(dz).begin(), bets::WheelOrder(dz).end());
        pockets.erase(-1);
        EXPECT_EQ(pockets.size(), dz ? 38u : 37u);
        EXPECT_EQ(*pockets.rbegin(), dz ? 37 : 36);
    }
    // Racetrack cell k joins entries k and k + 1: (25, 9) is k = 25, (0, 10) is k = 26.
    const Cells cells = Build(false);
    EXPECT_EQ(At(cells, 0, 9).numbers, (std::set<int>{0, 32}));
    EXPECT_EQ(At(cells, 25, 9).numbers, (std::set<int>{14, 31}));
    // k = 26 + 10 = 36 joins the last two entries, 26 and the closing 0.
    EXPECT_EQ(At(cells, 10, 10).numbers, (std::set<int>{26, 0}));
    EXPECT_EQ(At(cells, 11, 10).betType, BT_SPLIT);
    EXPECT_TRUE(At(cells, 11, 10).numbers.empty());
    // The temporary grid lives until the end of the full expression, so the reference from At is
    // still valid during the comparison.
    EXPECT_EQ(At(Build(true), 11, 10).numbers, (std::set<int>{2, 0}));
}

} // namespace
