// The OSKEL panel's number rules: the chip key's step over empty chips, the lucky number's text,
// the pot's money text, the jackpot minimum bet by division and the font sizes' clamp.
#include "layouts/oskel/OskelRules.h"

#include <gtest/gtest.h>

namespace {

TEST(OskelRules, TheChipKeyStepsOverAtMostThreeEmptyChips)
{
    struct Row {
        int64_t values[6];
        int from, to;
    } rows[] = {
        {{0, 10, 20, 0, 0, 50}, 2, 5},
        {{0, 10, 20, 0, 0, 50}, 5, 1},    // over the eraser to the first real chip
        {{10, 0, 0, 0, 0, 0}, 0, 4},      // three skips, then the empty chip is taken
        {{10, 20, 30, 40, 50, 60}, 5, 0},
        {{0, 0, 0, 0, 0, 0}, 3, 1},       // all empty: 4, 5, 0, 1
        {{5, 0, 0, 0, 0, 7}, 5, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(oskel::NextChipIndex(row.values, row.from), row.to) << "from " << row.from;
}

TEST(OskelRules, TheLuckyNumberText)
{
    struct Row {
        int mode, lucky;
        bool question;
        const char* text;
    } rows[] = {
        {0, 17, true, ""},     // a random jackpot shows no number
        {1, 17, false, "17"},  {1, 0, false, "0"},   {1, 37, false, "00"},
        {1, -1, true, "?"},    {1, -1, false, ""},   {2, -3, true, "?"}, {2, -3, false, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(oskel::LuckyNumberText(row.mode, row.lucky, row.question), row.text)
            << row.mode << " " << row.lucky << " " << row.question;
}

TEST(OskelRules, ThePotInWholeCurrencyUnits)
{
    EXPECT_EQ(oskel::PotMoneyText(12345, 0, 2, "EUR"), "EUR 123");
    EXPECT_EQ(oskel::PotMoneyText(99999999999, 0, 2, "EUR"), "EUR 999999999");
    EXPECT_EQ(oskel::PotMoneyText(100000000000, 0, 2, "EUR"), "1000000000") << "above the limit: no currency";
    EXPECT_EQ(oskel::PotMoneyText(12399, 2, 2, "EUR"), "EUR 123.00") << "the cents are dropped, then shown as money";
    EXPECT_EQ(oskel::PotMoneyText(0, 0, 2, "EUR"), "EUR 0");
}

TEST(OskelRules, TheJackpotMinimumBetIsADivision)
{
    struct Row {
        int64_t minCents;
        double money;
        int64_t credits;
    } rows[] = {
        {150, 0.50, 3}, {151, 0.50, 4}, {100, 0.01, 100}, {1, 0.50, 1}, {0, 0.50, 1}, {-5, 0.50, 1},
        {150, 0.0, 0},   // a credit worth nothing: no line, and no endless search
        {150, -1.0, 0},  {1000000000000, 0.01, 1000000000000},
        {30, 0.1, 3},    // 30 / 10.000000000000002 must not give 4
    };
    for (const Row& row : rows)
        EXPECT_EQ(oskel::JackpotBetCredits(row.minCents, row.money), row.credits) << row.minCents << " " << row.money;
}

TEST(OskelRules, FontSizesStayWithinFiveToAHundred)
{
    struct Row {
        int64_t in;
        int out;
        bool clamped;
    } rows[] = {{20, 20, false}, {5, 5, false}, {100, 100, false}, {4, 5, true}, {0, 5, true},
                {-3, 5, true},   {101, 100, true}, {1LL << 40, 100, true}};
    for (const Row& row : rows) {
        bool clamped = !row.clamped;
        EXPECT_EQ(oskel::ClampFontSize(row.in, &clamped), row.out) << row.in;
        EXPECT_EQ(clamped, row.clamped) << row.in;
    }
}

} // namespace
