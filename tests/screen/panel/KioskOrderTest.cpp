// The kiosk order's bookkeeping: jackpot fees in integer cents (a started ceiling of the price
// charges one fee, a ceiling of 0 one fee per ticket), the skip spins, the fee share each ticket
// carries and the order of a ticket's amounts in the procedure's call.
#include "screen/panels/TKioskOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An order of combinations with these bets per spin (cents) and spins.
TKioskOrder MakeOrder(const std::vector<std::pair<int64_t, int>>& combinations)
{
    TKioskOrder order;
    for (const auto& [bet, spins] : combinations) {
        EXPECT_TRUE(order.Add());
        order.CurrentCombination().betPerSpinCents = bet;
        order.CurrentCombination().spins = spins;
    }
    return order;
}

TEST(KioskOrder, FeeAndTotalInCents)
{
    using L = TKioskOrder::LevelFee;
    struct Case {
        const char* what;
        std::vector<std::pair<int64_t, int>> combinations;
        std::vector<L> levels;
        int chosen;
        int64_t fee;
        int64_t total;
    };
    const Case cases[] = {
        {"250.00 on a 100 ceiling: three fees", {{25000, 1}}, {{100, 100}}, 0x1, 300, 25300},
        {"a second chosen level charges again", {{25000, 1}}, {{100, 100}, {100, 100}}, 0x3, 600, 25600},
        {"a level not chosen charges nothing", {{25000, 1}}, {{100, 100}, {100, 100}}, 0x2, 300, 25300},
        {"cents summing exactly to the ceiling: one fee", {{3333, 1}, {3333, 1}, {3334, 1}}, {{100, 100}}, 0x1, 100,
         10100},
        {"one cent over the ceiling: two fees", {{10001, 1}}, {{100, 100}}, 0x1, 200, 10201},
        {"spins multiply the price", {{2500, 10}}, {{50, 100}}, 0x1, 150, 25150},
        {"ceiling 0: one fee per ticket", {{100, 1}, {99999, 3}, {1, 1}}, {{100, 0}}, 0x1, 300, 300398},
        {"fee 0: nothing", {{25000, 1}}, {{0, 100}}, 0x1, 0, 25000},
        {"no price: no fee", {{0, 1}}, {{100, 100}}, 0x1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKioskOrder order = MakeOrder(c.combinations);
        order.Recalculate(c.levels, c.chosen);
        EXPECT_EQ(order.FeeCents(), c.fee);
        EXPECT_EQ(order.TotalCents(), c.total);
        EXPECT_EQ(order.JackpotMask(), c.chosen & ((1 << c.levels.size()) - 1));
    }
}

TEST(KioskOrder, SkipSpinsFollowTheEarlierCombinations)
{
    TKioskOrder order = MakeOrder({{100, 5}, {100, 10}, {100, 2}});
    order.Recalculate({}, 0);
    EXPECT_EQ(order.At(0).skipSpins, 0);
    EXPECT_EQ(order.At(1).skipSpins, 5);
    EXPECT_EQ(order.At(2).skipSpins, 15);
    EXPECT_EQ(order.At(3).skipSpins, 17);
    order.At(0).spins = 1;   // a change of the first moves the later ones
    order.Recalculate({}, 0);
    EXPECT_EQ(order.At(1).skipSpins, 1);
    EXPECT_EQ(order.At(2).skipSpins, 11);
}

TEST(KioskOrder, FourCombinationsAtMost)
{
    TKioskOrder order = MakeOrder({{100, 1}, {100, 1}, {100, 1}, {100, 1}});
    order.MakeCurrent(1);
    EXPECT_FALSE(order.Add());
    EXPECT_EQ(order.Count(), 4);
    EXPECT_EQ(order.Current(), 1) << "a refused add changes nothing";
    order.Reset();
    EXPECT_EQ(order.Count(), 0);
    EXPECT_EQ(order.At(3).numberWins[37], "0.000");
}

TEST(KioskOrder, FeeShareIsTheFeeOverTheTicketsRoundedToThousandths)
{
    struct Case {
        int tickets;
        int64_t fee;
        const char* share;
    } cases[] = {{3, 300, "1.000"}, {3, 100, "0.333"}, {3, 200, "0.667"}, {1, 12345, "123.450"}, {2, 1, "0.005"},
                 {4, 0, "0.000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fee);
        std::vector<std::pair<int64_t, int>> combinations(static_cast<size_t>(c.tickets), {100, 1});
        TKioskOrder order = MakeOrder(combinations);
        // A ceiling far above the price: the level charges its fee once.
        order.Recalculate({{c.fee, 1000000000}}, 0x1);
        ASSERT_EQ(order.FeeCents(), c.fee);
        EXPECT_EQ(order.FeeShareText(), c.share);
    }
    EXPECT_EQ(TKioskOrder().FeeShareText(), "0.000") << "no combinations";
}

TEST(KioskOrder, TicketAmountsFollowTheProceduresOrder)
{
    TKioskOrder::Combination c;
    for (int n = 0; n < TKioskOrder::kNumbers; ++n)
        c.numberWins[static_cast<size_t>(n)] = std::to_string(n) + ".000";
    // kOutside's order: the dozens, 1-18, 19-36, even, odd, red, black, the columns.
    for (int i = 0; i < TKioskOrder::kOutsideFields; ++i)
        c.outsideBets[static_cast<size_t>(i)] = std::to_string(100 + i) + ".000";
    c.spins = 3;
    c.winPerSpinCents = 1234;
    const TRaravizeDBSrv::KioskAmounts a = TKioskOrder::TicketAmounts(c);
    EXPECT_EQ(a[0], "0.000");
    EXPECT_EQ(a[37], "37.000");
    // Red, Black, Odd, Even, 1-18, 19-36, 1st, 2nd, 3rd 12, columns 1, 2, 3.
    const char* outside[] = {"107.000", "108.000", "106.000", "105.000", "103.000", "104.000",
                             "100.000", "101.000", "102.000", "109.000", "110.000", "111.000"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(a[static_cast<size_t>(38 + i)], outside[i]) << "call position " << 44 + i;
    EXPECT_EQ(a[50], "37.020") << "spins x win per spin";
}

TEST(KioskOrder, ThreeDecimalTextsIgnoreTheLocale)
{
    EXPECT_EQ(TKioskOrder::CentsText3(125), "1.250");
    EXPECT_EQ(TKioskOrder::CentsText3(0), "0.000");
    EXPECT_EQ(TKioskOrder::Decimal3(17.5), "17.500");
}

} // namespace
