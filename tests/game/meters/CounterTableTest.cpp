// The meter table: names, the rules that derive twin ids and keys, bill denominations and the
// meter groups by money type.
#include <gtest/gtest.h>

#include <set>

#include "game/meters/CounterId.h"

using namespace meters;

namespace {

TEST(CounterNames, HoldsTheNamedIdsOnly)
{
    EXPECT_EQ(CounterNames.size(), 173u);
    struct Case {
        CounterId id;
        const char* name;
    } cases[] = {
        {10, "Balance (restricted)"},    {11, "Balance (cashable)"},           {51, "Total In"},
        {208, "Owner2 Win"},             {313, "Gamble Games Won"},            {324, "Bills Total Out [Credits]"},
        {348, "Bills 25000"},            {354, "Bills 1000000"},               {504, "Attendant Out - Handpay"},
        {531, "Electronic In Restricted [Credits]"}, {533, "Electronic In Nonrestricted [Credits]"},
        {566, "Attendant Paid Paytable Win"}, {620, "Handpay Receipt [Cents]"}, {629, "Handpay Win No Receipt Qty"},
        {701, "Attendant Out - Player Initiated Handpay [Credits]"}, {826, "Total Payout Rounded [Credits]"},
        // Neighbours of named ids, and the mechanical counters, have no name.
        {532, ""}, {606, ""}, {619, ""}, {621, ""}, {1, ""}, {8, ""}, {57, ""}, {537, ""}, {1051, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CounterName(c.id), c.name) << c.id;
}

TEST(CounterIds, TwinsAndKeys)
{
    struct Case {
        CounterId id;
        int32_t year, month;
        CounterId yearly, monthly;
    } cases[] = {
        {300, 2025, 12, 1300, 6300},   // 2025 % 5 = 0 -> slot 1; 12 % 6 = 0 -> slot 1
        {300, 2024, 1, 5300, 7300},    // slot 5; slot 2
        {51, 2026, 6, 2051, 6051},     // months 6 and 12 share slot 1
        {0, 2027, 11, 3000, 11000},
        {899, 2028, 5, 4899, 11899},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(YearlyCounterId(c.id, c.year), c.yearly) << c.id << " " << c.year;
        EXPECT_EQ(MonthlyCounterId(c.id, c.month), c.monthly) << c.id << " " << c.month;
    }
    for (int month = 1; month <= 6; ++month)
        EXPECT_EQ(MonthlyCounterSlot(month), MonthlyCounterSlot(month + 6));

    EXPECT_EQ(MakeCounterKey(300, 0), 300);
    EXPECT_EQ(MakeCounterKey(11999, 1000), 12011999);
    CounterId id = 0;
    int32_t game = 0;
    SplitCounterKey(MakeCounterKey(6051, 37), id, game);
    EXPECT_EQ(id, 6051);
    EXPECT_EQ(game, 37);

    EXPECT_TRUE(IsValidMeter(11999, 1000));
    EXPECT_FALSE(IsValidMeter(12000, 0)) << "would alias meter 0 of game 1";
    EXPECT_FALSE(IsValidMeter(1, 1001));
    EXPECT_FALSE(IsValidMeter(1, -1));
}

TEST(CounterIds, InvisibleTwins)
{
    const std::pair<CounterId, CounterId> twins[] = {
        {51, -1},  {52, -2},  {53, -3},   {54, -4},   {300, -5},  {504, -6},  {322, -7},  {500, -8},
        {501, -9}, {400, -10}, {401, -11}, {602, -12}, {603, -13}, {561, -14}, {562, -14}, {563, -15}, {564, -15},
    };
    std::set<CounterId> withTwin;
    for (const auto& [id, invisible] : twins) {
        EXPECT_EQ(InvisibleCounterId(id), invisible) << id;
        withTwin.insert(id);
    }
    for (CounterId id = -20; id < 12000; ++id)
        if (!withTwin.count(id)) {
            ASSERT_EQ(InvisibleCounterId(id), 0) << id;
        }
}

TEST(CounterIds, BillDenominations)
{
    const std::pair<int64_t, CounterId> cases[] = {
        {1, 331}, {2, 332}, {5, 333}, {25, 336}, {250, 340}, {2500, 344}, {25000, 348}, {1000000, 354},
        {7, 0},   {0, 0},   {-5, 0},  {3, 0},    {2000000, 0},
    };
    for (const auto& [value, id] : cases)
        EXPECT_EQ(BillDenominationCounter(value), id) << value;
}

TEST(MeterGroups, ByMoneyType)
{
    using Ids = std::vector<CounterId>;
    struct Case {
        int32_t moneyType;
        Ids in, out;
    } cases[] = {
        {1001, {51, 101, 105, 201, 205, 500, 531}, {52, 102, 106, 202, 206}},
        {1002, {51, 101, 105, 201, 205, 500, 530}, {52, 102, 106, 202, 206}},
        {1009, {51, 101, 105, 201, 205, 500, 533}, {52, 102, 106, 202, 206}},
        {1015, {51, 101, 105, 201, 205, 533}, {52, 102, 106, 202, 206, 501, 536}},
        {1016, {51, 101, 105, 201, 205, 530}, {52, 102, 106, 202, 206, 501, 534}},
        {1017, {51, 101, 105, 201, 205, 531}, {52, 102, 106, 202, 206, 501, 535}},
        {1003, {51, 101, 105, 201, 205}, {52, 102, 106, 202, 206, 501}},
        {1004, {51, 101, 105, 201, 205}, {52, 102, 106, 202, 206, 501}},
        {1011, {51, 101, 105, 201, 205}, {52, 102, 106, 202, 206, 501}},
        {2010, {51, 101, 105, 201, 205}, {52, 102, 106, 202, 206}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PayInCounters(c.moneyType), c.in) << c.moneyType;
        EXPECT_EQ(PayOutCounters(c.moneyType), c.out) << c.moneyType;
    }
    EXPECT_EQ(BetsCounters(), (Ids{53, 103, 107, 203, 207}));
    EXPECT_EQ(WinsCounters(), (Ids{54, 104, 108, 204, 208}));
}

} // namespace
