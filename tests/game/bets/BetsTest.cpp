// The bets module: which cells take bets, the order of the limit checks, clearing and the copies
// of a finished round, the wins of a number with their actions, possible wins, the wheel and the
// board views.
#include "BetsFixture.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <vector>

using betstest::BetsTest;
using betstest::Cell;
using betstest::kBlack;
using betstest::kFirstDozen;
using betstest::kRed;
using betstest::kSplit7And8;
using betstest::kTrack7And28;
using betstest::Straight;
using Actions = std::vector<std::pair<std::string, int64_t>>;

namespace {

// ---------------------------------------------------------------- cells

TEST_F(BetsTest, OnlyCellsThatCoverNumbersTakeBets)
{
    // CheckSpot tells two refusals apart: -1 for a cell outside the grid, -2 for one inside it
    // that covers no number. AddBet answers -1 for the latter, so its result alone does not give
    // the reason.
    LoadBets(false);
    EXPECT_EQ(bets->CheckSpot(26, 0), -1);
    EXPECT_EQ(bets->CheckSpot(0, 11), -1);
    EXPECT_EQ(bets->CheckSpot(-1, 3), -1);
    EXPECT_EQ(bets->CheckSpot(0, 0), -2);
    EXPECT_NE(bets->GetSpot(0, 0), nullptr) << "the record of a cell without type is still there";
    EXPECT_EQ(bets->GetSpot(26, 0), nullptr);
    EXPECT_EQ(bets->AddBet(0, 0, 1), -1);
    EXPECT_EQ(bets->GetBetType(0, 0), -1);
    EXPECT_EQ(bets->GetBetType(6, 5), BT_STRAIGHT_UP);

    // The single-zero wheel's twelfth racetrack cell of row 10 covers no number: it would take
    // a bet and never pay it.
    EXPECT_EQ(bets->CheckSpot(11, 10), -2);
    EXPECT_EQ(bets->AddBet(11, 10, 5), -1);
    EXPECT_EQ(bets->GetBet(11, 10), 0);
    EXPECT_EQ(bets->GetTotalBet(), 0);
}

TEST_F(BetsTest, TheDoubleZeroWheelsRacetrackCellTakesBets)
{
    // The same cell (11, 10) that is refused on the single-zero wheel is a real one here, so the
    // wheel has to be chosen before the module loads.
    LoadBets(true);
    EXPECT_EQ(bets->CheckSpot(11, 10), 0);
    EXPECT_EQ(bets->AddBet(11, 10, 5), 0);
    EXPECT_EQ(bets->GetBet(11, 10), 5);
    EXPECT_EQ(bets->CheckSpot(0, 1), 0) << "00";
}

TEST_F(BetsTest, SwitchedOffCellsTakeNoBetsInAnyStake)
{
    // The extra stakes are switched on before Load, so that the type change can be checked in
    // stakes other than the current one.
    app->SetParam("STAKE_2_ENABLE", "1");
    app->SetParam("STAKE_5_ENABLE", "1");
    LoadBets();
    bets->SetSpotType(2, 0, BT_VOID);
    bets->SetSpotType(26, 0, BT_TRIO);   // outside the grid: nothing
    for (int n : {2, 5}) {
        ASSERT_NE(bets->GetStake(n), nullptr);
        EXPECT_EQ(bets->GetStake(n)->Spot(2, 0)->betType, BT_VOID) << n;
    }
    EXPECT_EQ(bets->AddBet(2, 0, 5), -1);
}

TEST_F(BetsTest, LoadNeedsTheClientAndTheDatabase)
{
    // With the client gone Load gives 1 and leaves no current stake, and the calls after it must
    // cope with that. The module is kept in a local pointer; the fixture's bets stays null in this
    // test.
    client->Unregister();
    auto* orphan = new TBets();
    orphan->Register(app.get(), "Bets1", nullptr);
    EXPECT_EQ(orphan->Load(nullptr), 1);
    EXPECT_EQ(orphan->GetCurrentStake(), nullptr);
    EXPECT_EQ(orphan->AddBet(6, 5, 1), -1);
    EXPECT_EQ(orphan->GetBet(6, 5), 0);
}

TEST_F(BetsTest, UnloadDropsTheSpots)
{
    LoadBets();
    ASSERT_EQ(Add(Straight(7), 5), 0);
    EXPECT_EQ(bets->Unload(), 0);
    // The cell answers -1, as if it were outside the grid, and not -2: the spots themselves are
    // gone, not just their bets or types.
    EXPECT_EQ(bets->CheckSpot(6, 5), -1);
    EXPECT_EQ(bets->GetBet(6, 5), 0);
}

// ---------------------------------------------------------------- limits

struct LimitCase {
    const char* what;
    // A limit of 0 switches that limit off. The two straight-up values are multiplied by the
    // coefficient before they are compared with a bet in credits; a coefficient of 0 leaves them
    // as they are.
    int64_t minimal;        // straight up, virtual credits
    int64_t limit;          // straight up, virtual credits
    uint64_t tableMax;
    int32_t maxCount;
    uint64_t maxWin;
    int32_t coefficient;    // virtual credits
    int occupied;           // other straight-up cells holding 1
    int32_t before;         // already on the straight-up 7
    int checks;             // 0 all, 1 without minimum, 2 none
    int32_t amount;
    // What AddBet returns: 0 taken, 1 below the minimum, 2 over one of the maximums or beyond what
    // the cell can hold.
    int result;
    int32_t after;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.what; }

class LimitOrder : public BetsTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitOrder, RefusesInOrderAndChangesNothingWhenRefused)
{
    const LimitCase& c = GetParam();
    LoadBets();
    NoLimits();
    client->StoreVirtualCreditCoefficient(c.coefficient);
    // The board is laid with the checks off and before any limit is set, so the preparation itself
    // cannot be refused. The order matters most for maxWin, which applies even with the checks
    // off.
    bets->DisableChecks();
    // The other cells are the numbers from 1 up, so occupied must stay below 7 or it would put a
    // chip on the cell under test.
    for (int n = 1; n <= c.occupied; ++n)
        ASSERT_EQ(Add(Straight(n), 1), 0);
    if (c.before) {
        ASSERT_EQ(Add(Straight(7), c.before), 0);
    }
    TBetStake& s = Stake();
    s.SetMinimal(BT_STRAIGHT_UP, c.minimal);
    s.SetLimit(BT_STRAIGHT_UP, c.limit);
    // Measured on the whole table: three other cells holding 1 leave 97 of a maximum of 100, so 97
    // is taken and 98, making 101, is refused.
    s.playboardMax = c.tableMax;
    // Counts occupied cells, not chips: with a count of 3 and three other cells taken, a bet on 7
    // would be the fourth and is refused, while a further chip on an occupied 7 adds no cell.
    s.maxBetsCount = c.maxCount;
    // Compared with the largest possible win, stake included: 3 on a number pays 3 x 36 = 108,
    // over 100, while 2 pays 72.
    s.maxWin = c.maxWin;
    if (c.checks < 2)
        bets->EnableChecks();
    if (c.checks == 1)
        bets->DisableMinimumChecks();
    // Taken after the preparation and before the bet, because a refused bet must leave both the
    // total and the cell's previous bet exactly as they were.
    const int64_t total = bets->GetTotalBet();
    const int32_t previous = Spot(Straight(7)).previousBet;

    EXPECT_EQ(Add(Straight(7), c.amount), c.result);
    EXPECT_EQ(Spot(Straight(7)).bet, c.after);
    if (c.result != 0) {
        EXPECT_EQ(Spot(Straight(7)).previousBet, previous);
        EXPECT_EQ(bets->GetTotalBet(), total);
    }
}

// The most a cell's 32-bit bet can hold; with kMaxCell - 5 already there, adding 10 would overflow
// and must be refused even with the checks off.
constexpr int32_t kMaxCell = std::numeric_limits<int32_t>::max();

// The minimum is compared with the cell's new amount, so 3 already there plus 2 reaches 5. With a
// coefficient of 5 a minimum of 2 asks for 10 credits, which refuses 9, and a maximum of 30 allows
// 150 but not 155. A bet that breaks both the minimum and the maximum gets 1, which shows the
// order of the checks.
INSTANTIATE_TEST_SUITE_P(
    Table, LimitOrder,
    ::testing::Values(
        LimitCase{"below the minimum", 5, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0},
        LimitCase{"the bet already there counts toward the minimum", 5, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 5},
        LimitCase{"the minimum is checked before the maximum", 5, 2, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0},
        LimitCase{"minimum switched off", 5, 0, 0, 0, 0, 0, 0, 0, 1, 3, 0, 3},
        LimitCase{"the minimum in virtual credits", 2, 0, 0, 0, 0, 5, 0, 0, 0, 9, 1, 0},
        LimitCase{"over the type's maximum", 0, 30, 0, 0, 0, 0, 0, 0, 0, 31, 2, 0},
        LimitCase{"up to the type's maximum", 0, 30, 0, 0, 0, 0, 0, 10, 0, 20, 0, 30},
        LimitCase{"the maximum in virtual credits", 0, 30, 0, 0, 0, 5, 0, 0, 0, 150, 0, 150},
        LimitCase{"over the maximum in virtual credits", 0, 30, 0, 0, 0, 5, 0, 0, 0, 155, 2, 0},
        LimitCase{"over the table maximum", 0, 0, 100, 0, 0, 0, 3, 0, 0, 98, 2, 0},
        LimitCase{"up to the table maximum", 0, 0, 100, 0, 0, 0, 3, 0, 0, 97, 0, 97},
        LimitCase{"a new spot beyond the bet count", 0, 0, 0, 3, 0, 0, 3, 0, 0, 1, 2, 0},
        LimitCase{"an occupied spot within the count takes more", 0, 0, 0, 3, 0, 0, 2, 1, 0, 1, 0, 2},
        LimitCase{"over the table-win limit", 0, 0, 0, 0, 100, 0, 0, 0, 0, 3, 2, 0},
        LimitCase{"within the table-win limit", 0, 0, 0, 0, 100, 0, 0, 0, 0, 2, 0, 2},
        LimitCase{"no checks at all", 5, 30, 100, 1, 0, 0, 3, 0, 2, 1000, 0, 1000},
        LimitCase{"the table-win limit holds without checks", 0, 0, 0, 0, 100, 0, 0, 0, 2, 3, 2, 0},
        LimitCase{"beyond what a cell holds", 0, 0, 0, 0, 0, 0, 0, kMaxCell - 5, 2, 10, 2, kMaxCell - 5}));

TEST_F(BetsTest, TableWinLimitRevertsTheBetAndThePossibleWins)
{
    LoadBets();
    NoLimits();
    ASSERT_EQ(Add(Straight(7), 2), 0);
    ASSERT_EQ(Add(Straight(7), 1), 0);   // previous bet 2, bet 3
    // The 3 chips can win 108, within 110; a fourth would make it 144. The win is only known with
    // the bet counted in, so a refusal has to restore the bet, the previous bet and the possible
    // wins together.
    Stake().maxWin = 110;
    const int64_t maxBefore = bets->GetMaxPossibleWin();
    EXPECT_EQ(maxBefore, 108);
    EXPECT_EQ(Add(Straight(7), 1), 2);
    EXPECT_EQ(Spot(Straight(7)).bet, 3);
    EXPECT_EQ(Spot(Straight(7)).previousBet, 2);
    EXPECT_EQ(bets->GetMaxPossibleWin(), maxBefore);
    int x = 0, y = 0;
    bets->GetLastAddedCell(&x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(6, 5));
}

struct RoomCase {
    const char* what;
    int64_t limit;
    uint64_t tableMax;
    int32_t coefficient;
    bool checks;
    // The amount that may still be added: -1 means no maximum applies, 0 that the cell is full.
    int32_t room;
};

TEST_F(BetsTest, RoomLeftOnACell)
{
    LoadBets();
    NoLimits();
    bets->DisableChecks();
    // With 10 on the cell and 50 on the table, a type maximum of 30 leaves 20 and a table maximum
    // of 55 leaves 5, and the smaller counts. A type maximum of 5 is already passed and gives 0,
    // not -5. With a coefficient of 2 the 30 becomes 60 and leaves 50.
    ASSERT_EQ(Add(Straight(7), 10), 0);
    ASSERT_EQ(Add(kRed, 40), 0);
    const RoomCase cases[] = {
        {"no checks", 30, 100, 0, false, -1},
        {"no maximum at all", 0, 0, 0, true, -1},
        {"the type's maximum", 30, 0, 0, true, 20},
        {"the table maximum", 0, 100, 0, true, 50},
        {"the smaller of both", 30, 55, 0, true, 5},
        {"none left", 5, 0, 0, true, 0},
        {"virtual credits", 30, 100, 2, true, 50},
    };
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(c.what);
        Stake().SetLimit(BT_STRAIGHT_UP, c.limit);
        Stake().playboardMax = c.tableMax;
        client->StoreVirtualCreditCoefficient(c.coefficient);
        c.checks ? bets->EnableChecks() : bets->DisableChecks();
        EXPECT_EQ(bets->GetMaxAddableBet(6, 5), c.room);
    }
    // The stake's values are turned into credits on the way out: 4 x 3 = 12 and 100 x 3 = 300.
    // With the minimum check off the minimum reads 0, and a cell without a type has a maximum of
    // 0.
    client->StoreVirtualCreditCoefficient(3);
    Stake().SetMinimal(BT_RED_BLACK, 4);
    Stake().SetLimit(BT_RED_BLACK, 100);
    EXPECT_EQ(bets->GetSpotMinBet(kRed.x, kRed.y), 12);
    EXPECT_EQ(bets->GetSpotMaxBet(kRed.x, kRed.y), 300);
    bets->DisableMinimumChecks();
    EXPECT_EQ(bets->GetSpotMinBet(kRed.x, kRed.y), 0);
    EXPECT_EQ(bets->GetSpotMaxBet(0, 0), 0);
}

// ---------------------------------------------------------------- clearing and copies

TEST_F(BetsTest, ClearingRecordsTheCellOnlyWhenThereWasABet)
{
    LoadBets();
    NoLimits();
    int x = 0, y = 0;
    // Clearing an empty cell gives 1, a cell that takes no bets -1, and neither touches the last
    // cleared cell, which is still (-1, -1).
    EXPECT_EQ(bets->ClearBet(6, 5), 1);
    bets->GetLastClearedCell(&x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(-1, -1));
    EXPECT_EQ(bets->ClearBet(0, 0), -1);
    EXPECT_EQ(bets->ClearBets(), 1);

    ASSERT_EQ(Add(Straight(7), 10), 0);
    ASSERT_EQ(Add(kRed, 20), 0);
    // 10 x 36 on the number plus 20 x 2 on red is 400; without the number only red's 40 is left.
    EXPECT_EQ(bets->GetMaxPossibleWin(), 400);
    EXPECT_EQ(bets->ClearBet(6, 5), 0);
    bets->GetLastClearedCell(&x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(6, 5));
    // Clearing one cell keeps its amount as the previous bet, while clearing the whole table wipes
    // that as well.
    EXPECT_EQ(Spot(Straight(7)).previousBet, 10);
    EXPECT_EQ(bets->GetMaxPossibleWin(), 40);
    EXPECT_EQ(bets->ClearBets(), 0);
    EXPECT_EQ(bets->GetTotalBet(), 0);
    EXPECT_EQ(Spot(Straight(7)).previousBet, 0);
    EXPECT_EQ(bets->GetMaxPossibleWin(), 0);
}

TEST_F(BetsTest, LastGameKeepsABetClearedAtMostTwoSecondsBefore)
{
    LoadBets();
    NoLimits();
    client->StoreVirtualCreditCoefficient(5);
    // Both sides of the limit: 2000 still counts and 2001 does not. Each pass starts from an empty
    // table because moving the bets takes them off it, and the second pass must overwrite the 10
    // the first one left with 0.
    for (uint32_t delay : {2000u, 2001u}) {
        SCOPED_TRACE(delay);
        ASSERT_EQ(Add(Straight(7), 50), 0);
        ASSERT_EQ(Add(kRed, 25), 0);
        ASSERT_EQ(bets->ClearBet(6, 5), 0);
        clock.Advance(delay);
        EXPECT_EQ(bets->MoveBetsToLastGame(), 0);
        EXPECT_EQ(Spot(Straight(7)).lastGameBet, delay <= 2000 ? 10 : 0) << "in virtual credits";
        EXPECT_EQ(Spot(kRed).lastGameBet, 5);
        EXPECT_EQ(bets->GetTotalBet(), 0);
    }
    // An empty table keeps the last game's copies.
    EXPECT_EQ(bets->MoveBetsToLastGame(), 1);
    // The 5 is from the second pass; the call on the empty table returned 1 and wrote nothing.
    EXPECT_EQ(Spot(kRed).lastGameBet, 5);
}

TEST_F(BetsTest, MemoryKeepsTheBetsInVirtualCredits)
{
    LoadBets();
    NoLimits();
    client->StoreVirtualCreditCoefficient(5);
    ASSERT_EQ(Add(kRed, 25), 0);
    EXPECT_EQ(bets->StoreToMemory(), 0);
    // 25 credits at 5 credits to a virtual one are stored as 5.
    EXPECT_EQ(Spot(kRed).memoryBet, 5);
    EXPECT_EQ(Spot(kBlack).memoryBet, 0);
    EXPECT_EQ(bets->ClearMemory(), 0);
    EXPECT_EQ(Spot(kRed).memoryBet, 0);
}

// ---------------------------------------------------------------- wins

struct WinCase {
    const char* what;
    std::vector<std::pair<Cell, int32_t>> board;
    int number;
    int64_t total;
    Actions actions;
};

// Returns include the stake: 36 times for a straight up, 18 for a split, 3 for a dozen, 2 for a
// colour. Ten each on the split, the dozen and the racetrack split make 180 + 30 + 180 = 390. The
// amount alone does not choose the announcement: 360 is a plain win with 310 on the table and a
// big one with 10, and a win by the colour alone is not announced.
TEST_F(BetsTest, WinsOfANumberAndHowTheyAreAnnounced)
{
    LoadBets();
    NoLimits();
    stationtest::ActionLog log(*app, {"BetsBigWin", "BetsGoodWin", "BetsPlainWin"});
    const WinCase cases[] = {
        {"straight up and an even chance that loses", {{Straight(7), 10}, {kBlack, 300}}, 7, 360,
         {{"BetsPlainWin", 360}}},
        {"straight up and the colour", {{Straight(7), 10}, {kRed, 90}}, 7, 540, {{"BetsGoodWin", 540}}},
        {"only the colour wins", {{Straight(7), 10}, {kRed, 90}}, 9, 180, {}},
        {"straight up alone", {{Straight(7), 10}}, 7, 360, {{"BetsBigWin", 360}}},
        {"split, dozen and racetrack", {{kSplit7And8, 10}, {kFirstDozen, 10}, {kTrack7And28, 10}}, 7, 390,
         {{"BetsBigWin", 390}}},
        {"nothing wins", {{Straight(7), 10}}, 0, 0, {}},
    };
    for (const WinCase& c : cases) {
        SCOPED_TRACE(c.what);
        bets->ClearBets();
        for (const auto& [cell, amount] : c.board)
            ASSERT_EQ(Add(cell, amount), 0);
        // Empties the log so that only what CalculateWins posts is compared.
        log.Drain();
        EXPECT_EQ(bets->CalculateWins(c.number), c.total);
        EXPECT_EQ(log.Drain(), c.actions);
    }
    // The last case left 10 on 7 and drew 0, so the straight-up win is back at 0. The chip is
    // still on the board, which is why drawing 7 now pays 360 without a new bet.
    EXPECT_EQ(bets->GetStraightUpWin(), 0) << "the last number hit no straight-up bet";
    ASSERT_EQ(bets->CalculateWins(7), 360);
    EXPECT_EQ(bets->GetStraightUpWin(), 360);
    EXPECT_EQ(bets->GetWin(6, 5), 360);
}

TEST_F(BetsTest, WinsBeyondThirtyTwoBitsAreCarriedWhole)
{
    LoadBets();
    NoLimits();
    stationtest::ActionLog log(*app, {"BetsBigWin", "BetsGoodWin", "BetsPlainWin"});
    // Each bet fits a cell, but the wins do not fit 32 bits: 100000000 x 36 = 3600000000 and
    // 2000000000 x 2 = 4000000000, together 7600000000.
    ASSERT_EQ(Add(Straight(7), 100000000), 0);
    ASSERT_EQ(Add(kRed, 2000000000), 0);
    EXPECT_EQ(bets->GetTotalBet(), 2100000000);
    EXPECT_EQ(bets->GetMaxPossibleWin(), 7600000000);
    EXPECT_EQ(bets->CalculateWins(7), 7600000000);
    EXPECT_EQ(bets->GetStraightUpWin(), 3600000000);
    EXPECT_EQ(log.Drain(), (Actions{{"BetsPlainWin", 7600000000}}));
    EXPECT_EQ(bets->ShowPossibleWins(7), 7600000000);
}

TEST_F(BetsTest, ANumberTheWheelDoesNotHaveIsAnErrorAndChangesNothing)
{
    LoadBets(false);
    NoLimits();
    stationtest::ActionLog log(*app, {"BetsBigWin", "BetsGoodWin", "BetsPlainWin"});
    ASSERT_EQ(Add(Straight(7), 10), 0);
    ASSERT_EQ(bets->CalculateWins(7), 360);
    log.Drain();
    // 37 stands for 00 and exists only on the double-zero wheel. A number the wheel lacks leaves
    // the earlier wins in place and posts nothing, unlike a losing number, which resets them.
    for (int number : {37, 38, -1}) {
        EXPECT_EQ(bets->CalculateWins(number), TBets::kNoSuchNumber) << number;
        EXPECT_EQ(bets->GetWin(6, 5), 360) << "the wins of the last number stay";
    }
    EXPECT_TRUE(log.Drain().empty());
}

TEST_F(BetsTest, DoubleZeroIsAWinningNumberOnItsWheel)
{
    LoadBets(true);
    NoLimits();
    ASSERT_EQ(bets->AddBet(0, 1, 10), 0);   // 00
    ASSERT_EQ(bets->AddBet(0, 3, 10), 0);   // split 0 / 00
    ASSERT_EQ(bets->AddBet(1, 0, 10), 0);   // five numbers
    // The 00 cell pays 36 times, the split 18 and the five-number bet 7. A draw of 0 loses the
    // first of them and keeps the other two.
    EXPECT_EQ(bets->CalculateWins(37), 360 + 180 + 70);
    EXPECT_EQ(bets->CalculateWins(0), 180 + 70);
}

// ---------------------------------------------------------------- possible wins

TEST_F(BetsTest, PossibleWinsPreviewStakesAndWinningKinds)
{
    LoadBets(false);
    NoLimits();
    // Needed for GetPossibleWin below, which works in money: 100 credits become one unit, so 100
    // on a number reads as 1.0.
    client->SetCoefficients(100, 1);   // a credit is a cent
    ASSERT_EQ(Add(Straight(7), 100), 0);
    ASSERT_EQ(Add(kRed, 1000), 0);
    EXPECT_EQ(bets->GetMaxPossibleWin(), 3600 + 2000);
    EXPECT_EQ(bets->ShowPossibleWins(7), 5600);
    EXPECT_EQ(Spot(Straight(7)).possibleWin, 3600);
    EXPECT_EQ(bets->ShowPossibleWins(9), 2000);
    // Each preview rewrites the cells' possible wins, so the 3600 shown for 7 is gone once 9 is
    // previewed.
    EXPECT_EQ(Spot(Straight(7)).possibleWin, 0);
    EXPECT_EQ(bets->ShowPossibleWins(8), 0);
    // For a number the wheel lacks the preview is a plain 0, where CalculateWins gives an error
    // value.
    EXPECT_EQ(bets->ShowPossibleWins(37), 0);

    ASSERT_EQ(Add(kSplit7And8, 100), 0);
    // In straight-up units of money: the straight up fully, the split half; the colour not.
    EXPECT_DOUBLE_EQ(bets->GetPossibleWin(7), 1.0 + 0.5);
    EXPECT_DOUBLE_EQ(bets->GetPossibleWin(8), 0.5);
    EXPECT_DOUBLE_EQ(bets->GetPossibleWin(37), 0.0);

    ASSERT_EQ(Add(kFirstDozen, 100), 0);
    ASSERT_EQ(Add(kTrack7And28, 100), 0);
    // The result is a set of bits, one for each kind of bet that covers the number. 28 is reached
    // only through the racetrack split, and 13 lies just past the first dozen.
    EXPECT_EQ(bets->GetWinningBetKinds(7), TBets::WK_STRAIGHT_UP | TBets::WK_SPLIT | TBets::WK_DOZEN |
                                               TBets::WK_RED_BLACK | TBets::WK_RACETRACK);
    EXPECT_EQ(bets->GetWinningBetKinds(28), TBets::WK_RACETRACK);
    EXPECT_EQ(bets->GetWinningBetKinds(13), 0u);
    EXPECT_EQ(bets->GetWinningBetKinds(37), 0u);
}

class PossibleWinsOfEveryNumber : public BetsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PossibleWinsOfEveryNumber, TheLargestIsTheLargestOfTheNumbersPreviews)
{
    LoadBets(GetParam());
    NoLimits();
    // Every cell that takes a bet holds a different amount.
    int32_t amount = 1;
    // The amounts run from 2 to 17, then 1, and repeat, moving on only at cells that take a bet.
    // Neighbouring cells thus differ, and a win credited to the wrong cell or number is likely to
    // show.
    for (int x = 0; x < bets::kColumns; ++x)
        for (int y = 0; y < bets::kRows; ++y)
            if (bets->CheckSpot(x, y) == 0) {
                ASSERT_EQ(bets->AddBet(x, y, amount++ % 17 + 1), 0);
            }
    const int64_t largest = bets->UpdatePossibleWins();
    // The cells are copied before the previews below overwrite them. The index runs down a column
    // first: with eleven rows, 71 is column 6, row 5, the cell of 7.
    std::vector<int64_t> after;
    for (int i = 0; i < bets::kCells; ++i)
        after.push_back(bets->GetSpot(i / bets::kRows, i % bets::kRows)->possibleWin);

    int64_t expected = 0;
    const int last = GetParam() ? 37 : 36;
    // The loop has to end on the wheel's last number, since the cells are then compared with the
    // copy taken after UpdatePossibleWins.
    for (int n = 0; n <= last; ++n)
        expected = std::max(expected, bets->ShowPossibleWins(n));
    EXPECT_EQ(largest, expected);
    EXPECT_EQ(bets->GetMaxPossibleWin(), expected);
    // The records read as the preview of the wheel's last number.
    for (int i = 0; i < bets::kCells; ++i)
        EXPECT_EQ(bets->GetSpot(i / bets::kRows, i % bets::kRows)->possibleWin, after[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Wheels, PossibleWinsOfEveryNumber, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DoubleZero" : "SingleZero"; });

// ---------------------------------------------------------------- wheel and views

TEST_F(BetsTest, WheelPositionsWrapOnce)
{
    LoadBets(false);
    // Position -1 wraps to 36, the last pocket, and 37 wraps to 0. Only one turn is corrected, so
    // -100 has no number.
    EXPECT_EQ(bets->GetWheelNumber(-1), 26);
    EXPECT_EQ(bets->GetWheelNumber(37), 0);
    EXPECT_EQ(bets->GetWheelNumber(0), 0);
    EXPECT_EQ(bets->GetWheelNumber(-100), -1) << "beyond one turn";
    EXPECT_EQ(bets->GetWheelPosition(6, 5), 31) << "7";
    EXPECT_EQ(bets->GetWheelPosition(0, 1), -1) << "00 on a single-zero wheel";
    // Goes from position to number to cell and back, which must return the same position for each
    // of the 37 pockets.
    for (int p = 0; p < 37; ++p) {
        const int n = bets->GetWheelNumber(p);
        int x = 0, y = 0;
        ASSERT_EQ(bets->GetNumberSpot(n, &x, &y), 0);
        EXPECT_EQ(bets->GetWheelPosition(x, y), p);
    }
}

TEST_F(BetsTest, WheelPositionsOfTheDoubleZeroWheel)
{
    LoadBets(true);
    // This wheel has 38 pockets, so 37 is a real position here and -1 wraps to it; both give 1.
    // Position 38 wraps to 0, which holds 00, written as 37.
    EXPECT_EQ(bets->GetWheelNumber(-1), 1);
    EXPECT_EQ(bets->GetWheelNumber(37), 1);
    EXPECT_EQ(bets->GetWheelNumber(38), 37);
    EXPECT_EQ(bets->GetWheelPosition(0, 1), 0);
}

TEST_F(BetsTest, ViewsTheBetsCanBeShownIn)
{
    LoadBets(false);
    NoLimits();
    // The views are bits, and an empty table allows both. Bets can only take views away: the
    // racetrack bet leaves one, and red, an outside bet on the board, removes that one too.
    EXPECT_EQ(bets->GetViewCompatibility(), 3);
    ASSERT_EQ(Add(Straight(7), 1), 0);
    EXPECT_EQ(bets->GetViewCompatibility(), 3);
    ASSERT_EQ(Add(kTrack7And28, 1), 0);
    EXPECT_EQ(bets->GetViewCompatibility(), TBets::VIEW_ONLY_STRAIGHT_UP_ON_BOARD);
    ASSERT_EQ(Add(kRed, 1), 0);
    EXPECT_EQ(bets->GetViewCompatibility(), 0);
}

} // namespace
