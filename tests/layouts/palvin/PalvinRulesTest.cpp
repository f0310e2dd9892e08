// The PALVIN player screen's number rules: font sizes held to 5..100, chip captions, the pot
// displays' separator pictures by the decimal separator, the picture names and the special-bet row
// of each wheel.
#include "layouts/palvin/PalvinRules.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(PalvinRules, FontSizesOutsideTheirRangeAreHeldToIt)
{
    // Both bounds belong to the range: 5 and 100 come back unflagged, while 4 and 101 are moved to
    // the nearest bound and flagged. The last value does not fit in 32 bits and is still held to
    // 100.
    struct Row {
        int64_t value;
        int size;
        bool clamped;
    } rows[] = {{16, 16, false}, {5, 5, false}, {100, 100, false}, {4, 5, true},
                {0, 5, true},    {-3, 5, true}, {101, 100, true},  {5000000000LL, 100, true}};
    for (const Row& row : rows) {
        const palvin::FontSize size = palvin::ClampFontSize(row.value);
        EXPECT_EQ(size.size, row.size) << row.value;
        EXPECT_EQ(size.clamped, row.clamped) << row.value;
    }
}

TEST(PalvinRules, ChipCaptionsAndSeparatorPictures)
{
    // 33333 and 0 are special values with a sign of their own; the other values tested show their
    // digits.
    EXPECT_EQ(palvin::ChipCaption(33333), "$");
    EXPECT_EQ(palvin::ChipCaption(0), "X");
    EXPECT_EQ(palvin::ChipCaption(250), "250");
    EXPECT_EQ(palvin::ChipCaption(1), "1");

    const palvin::SeparatorPictures comma = palvin::PotSeparatorPictures(',');
    EXPECT_EQ(comma.group, "/JackpotCypherDot.gif");
    EXPECT_EQ(comma.decimal, "/JackpotCypherComma.gif");
    // Only a comma as the decimal separator puts the dot between groups. Any other character tried
    // here, the zero character included, gives the opposite pair. The failure text prints the
    // character's code because a zero character would not be readable.
    for (char other : {'.', ' ', '\0'}) {
        const palvin::SeparatorPictures swapped = palvin::PotSeparatorPictures(other);
        EXPECT_EQ(swapped.group, "/JackpotCypherComma.gif") << int(other);
        EXPECT_EQ(swapped.decimal, "/JackpotCypherDot.gif") << int(other);
    }
}

TEST(PalvinRules, PictureNamesByWheel)
{
    const std::vector<std::string> single = palvin::WinNumberPictureNames(false);
    // The size is asserted, not just expected, because the lines below index up to the last
    // element.
    ASSERT_EQ(single.size(), 37u);
    EXPECT_EQ(single[0], "/WinNumbers/LastWin0.png");
    EXPECT_EQ(single[36], "/WinNumbers/LastWin36.png");
    const std::vector<std::string> dz = palvin::WinNumberPictureNames(true);
    ASSERT_EQ(dz.size(), 38u);
    EXPECT_EQ(dz[7], "/00_WinNumbers/LastWin7.png");
    EXPECT_EQ(dz[37], "/00_WinNumbers/LastWin00.png") << "index 37 is the double zero";

    // The first argument counts from 0 but the file number from 1, in two digits, so index 8 gives
    // 09 and index 37 gives 38. The second argument picks the closing letter: 0 is b, 1 is r, 2 is
    // w.
    EXPECT_EQ(palvin::LightPictureName(0, 0), "00Elipsa/elipsa01b.png");
    EXPECT_EQ(palvin::LightPictureName(8, 1), "00Elipsa/elipsa09r.png");
    EXPECT_EQ(palvin::LightPictureName(37, 2), "00Elipsa/elipsa38w.png");
}

TEST(PalvinRules, TheSpecialBetRowOfEachWheel)
{
    // Keyed by id, the comparison fails on a missing, extra or misplaced button, but not on a
    // different order of the row.
    auto xOf = [](bool doubleZero) {
        std::map<std::string, int> xs;
        for (const palvin::SpecialBet& bet : palvin::SpecialBetRow(doubleZero))
            xs[bet.id] = bet.x;
        return xs;
    };
    EXPECT_EQ(xOf(false), (std::map<std::string, int>{{"btnZerroGame", 10}, {"btnBigSeries", 82}, {"btnOrphans", 151},
                                                      {"btnSeries58", 221}, {"btnMax", 292}, {"btnMem", 363},
                                                      {"btnPay", 435}}));
    // Without btnZerroGame six buttons share the places from 10 to 363, so btnSeries58 moves from
    // 221 to 82 while btnOrphans stays at 151.
    EXPECT_EQ(xOf(true), (std::map<std::string, int>{{"btnBigSeries", 10}, {"btnSeries58", 82}, {"btnOrphans", 151},
                                                     {"btnMax", 221}, {"btnMem", 292}, {"btnPay", 363}}));
}

} // namespace

namespace {

TEST(PalvinRules, PotsAreCutToTheCentAndABadFractionCountsAsWhole)
{
    // Three quarters of 99.99 is 7499.25 cents, cut to 7499. In binary 0.29 times 100 falls just
    // under 29, so a plain cut would lose a cent.
    struct Row {
        int64_t numerator, denominator;
        double money;
        int64_t cents;
        bool corrected;
    } rows[] = {
        {1, 1, 2500.00, 250000, false}, {1, 1, 0.29, 29, false},   // never 2499.99 or 28
        {1, 2, 1000.00, 50000, false},  {3, 4, 99.99, 7499, false},
        {0, 1, 12.34, 1234, true},      {1, 0, 12.34, 1234, true},  {-3, 4, 12.34, 1234, true},
    };
    for (const Row& row : rows) {
        // The amount is worked out from the checked fraction, not from the row's raw pair: a zero
        // or negative numerator or a zero denominator is replaced first, and 12.34 then counts
        // whole as 1234 cents.
        const palvin::PotFraction fraction = palvin::SanePotFraction(row.numerator, row.denominator);
        EXPECT_EQ(fraction.corrected, row.corrected) << row.numerator << "/" << row.denominator;
        EXPECT_EQ(palvin::WholeCreditCents(row.money, fraction), row.cents) << row.money;
    }
}

TEST(PalvinRules, TheJackpotMinimumBetIsACeilingAndACreditWorthNothingHasNone)
{
    // 100 cents at 3 a credit is 33.3, raised to 34. A minimum of 0 still asks for one credit, and
    // a credit value of zero or less gives no result rather than a division.
    struct Row {
        int64_t minimumCents, centsPerCredit;
        std::optional<int64_t> credits;
    } rows[] = {{100, 1, 100}, {100, 3, 34}, {250, 100, 3}, {5, 100, 1}, {0, 100, 1},
                {100, 0, std::nullopt}, {100, -5, std::nullopt}, {1000000000000, 1, 1000000000000}};
    for (const Row& row : rows)
        EXPECT_EQ(palvin::MinBetCredits(row.minimumCents, row.centsPerCredit), row.credits)
            << row.minimumCents << " / " << row.centsPerCredit;
}

TEST(PalvinRules, TheLuckyNumbersText)
{
    // Mode 0 gives an empty text even with a valid number. In the other modes 37 reads "00", and a
    // negative number reads "?" only when the question mark is asked for.
    struct Row {
        int mode;
        int32_t number;
        bool questionMark;
        const char* text;
    } rows[] = {{0, 17, true, ""},  {1, 17, false, "17"}, {1, 37, false, "00"}, {1, 0, false, "0"},
                {2, -1, true, "?"}, {2, -1, false, ""},   {1, -3, true, "?"},   {1, -3, false, ""}};
    for (const Row& row : rows)
        EXPECT_EQ(palvin::LuckyText(row.mode, row.number, row.questionMark), row.text)
            << row.mode << " " << row.number << " " << row.questionMark;
}

} // namespace
