// The jackpot level settings' option lists by denomination, the exact cents of credit amounts, the
// colour thresholds and the reading of a typed pot value.
#include "menu/jackpot/JackpotLevelOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace jackpotsetup;

// The formatter handed to the option builders, so the captions expected here depend on nothing but
// this function: 0.3 becomes "0.30".
std::string PlainMoney(double units)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", units);
    return text;
}

// Keeps the list's order, so comparing the result checks the sequence of the options as well as
// their presence.
std::vector<std::string> Values(const Options& options)
{
    std::vector<std::string> out;
    for (const Option& o : options)
        out.push_back(o.value);
    return out;
}

// Compares the whole text, so "300" is not found through "3000".
bool Has(const Options& options, const std::string& value)
{
    return std::any_of(options.begin(), options.end(), [&](const Option& o) { return o.value == value; });
}

TEST(JackpotLevelOptions, DenominationDecidesPotAmountsAndCents)
{
    const struct {
        const char* credit;
        // Numerator and denominator of one credit's worth: {3, 10} is 0.30. A small pot amount is
        // offered only if it is a whole number of credits: 10 / 0.30 is 33.3 and drops out, 300 /
        // 0.30 is 1000 and stays.
        Denomination d;
        bool minPot10, minPot300, maxPot100;
        const char* initialFirst;   // cents of one credit
        const char* minBetLast;     // cents of 5000 credits
        size_t minPotCount, maxPotCount;
        size_t initialCount;   // above 2^31 - 1 cents an amount is not offered
    } cases[] = {
        {"0.01", {1, 100}, true, true, true, "1", "5000", 19, 34, 33},
        {"0.30", {3, 10}, false, true, false, "30", "150000", 11, 23, 33},
        {"1.00", {1, 1}, true, true, true, "100", "500000", 19, 34, 27},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.credit);
        const Options minPot = MinPotOptions(c.d, " EUR");
        const Options maxPot = MaxPotOptions(c.d, " EUR");
        EXPECT_EQ(Has(minPot, "10"), c.minPot10);
        EXPECT_EQ(Has(minPot, "300"), c.minPot300);
        EXPECT_EQ(Has(maxPot, "100"), c.maxPot100);
        // 10000 / 0.30 is no whole number of credits either, so these amounts show that the check
        // ends there.
        EXPECT_TRUE(Has(minPot, "10000") && Has(maxPot, "20000000")) << "from 10000 on always offered";
        EXPECT_EQ(minPot.size(), c.minPotCount);
        EXPECT_EQ(maxPot.size(), c.maxPotCount);
        EXPECT_EQ(maxPot.back().caption, "NO LIMIT");
        const Options initial = HiddenInitialOptions(c.d, " EUR", &PlainMoney);
        // The limit of 2147483647 cents is 21474836 credits at 1.00, which costs six of the 33
        // entries; at 0.30 it is 71582788 credits and none is lost.
        EXPECT_EQ(initial.size(), c.initialCount);
        EXPECT_EQ(initial[1].value, c.initialFirst);
        // Id and value text must carry the same number of cents, since a selection is made with
        // both.
        EXPECT_EQ(std::to_string(initial[1].id), c.initialFirst);
        const Options minBet = MinBetOptions(c.d, " EUR", &PlainMoney);
        // An assertion that stops the test, because back() on an empty list is undefined.
        ASSERT_EQ(minBet.size(), 65u);
        EXPECT_EQ(minBet.back().value, c.minBetLast);
    }
    // 0.30 a credit: every amount that is a whole number of credits survives, the others do not.
    EXPECT_EQ(Values(MinPotOptions({3, 10}, "")),
              (std::vector<std::string>{"0", "300", "3000", "10000", "20000", "50000", "100000", "150000", "200000",
                                        "500000", "1000000"}));
    // The suffix brings its own leading space; the caption is the formatted amount with the suffix
    // appended.
    EXPECT_EQ(HiddenInitialOptions({3, 10}, " EUR", &PlainMoney)[1].caption, "0.30 EUR");
}

TEST(JackpotLevelOptions, CentsOfCreditsAreExact)
{
    // A double product cut to an integer gives 29 for 0.30 x 100 and 57 for 0.57 x 100.
    EXPECT_EQ(CreditsToCents(1, {3, 10}), 30);
    EXPECT_EQ(CreditsToCents(1, {57, 100}), 57);
    // The multiplication has to come before the division: 3 * 100 / 3 is 100, while 100 / 3 cut to
    // 33 and taken three times gives 99.
    EXPECT_EQ(CreditsToCents(3, {1, 3}), 100);
    // The result is beyond 32 bits, so the whole calculation has to be done in 64.
    EXPECT_EQ(CreditsToCents(50000000, {1, 1}), 5000000000LL);
    // Times 100 this is about ten times what 64 bits hold, and the answer is no value instead of a
    // wrapped one.
    EXPECT_EQ(CreditsToCents(INT64_MAX / 10, {1, 1}), std::nullopt);
    // An amount too large for a selector's id is not offered rather than wrapped.
    const Options initial = HiddenInitialOptions({10, 1}, "", &PlainMoney);
    for (const Option& o : initial)
        EXPECT_GE(o.id, 0) << o.value;
    // A wrapped id can also come out positive, so the loop above is not enough; the shorter list
    // shows that amounts were left out.
    EXPECT_LT(initial.size(), 33u);
}

TEST(JackpotLevelOptions, FixedListsAndCaptions)
{
    EXPECT_EQ(PotIncrementOptions().size(), 34u);
    // The value keeps its leading zeros: "005" is 5 hundredths of a percent.
    EXPECT_EQ(PotIncrementOptions()[1].value, "005");
    EXPECT_EQ(PotIncrementOptions()[1].caption, "0,05%");
    EXPECT_EQ(PotIncrementOptions().back().caption, "1,90%");
    EXPECT_EQ(HiddenIncrementOptions().size(), 28u);
    EXPECT_EQ(EveryOptions().size(), 57u);
    EXPECT_EQ(EveryOptions().back().id, 250);
    const Options to = HoursToOptions(), from = HoursFromOptions();
    ASSERT_EQ(to.size(), 48u);
    ASSERT_EQ(from.size(), 48u);
    // The value writes the hour without a leading zero, the caption pads it to two digits. Mixing
    // the two forms up would make a lookup by value miss.
    EXPECT_EQ(to.front().value + " " + to.front().caption, "0:30 00:30");
    EXPECT_EQ(to[1].value + " " + to[1].caption, "1:00 01:00");
    EXPECT_EQ(to.back().value, "24:00");
    EXPECT_TRUE(Has(to, "24:00")) << "the default of hours to is an option";
    EXPECT_FALSE(Has(from, "00:00")) << "the default of hours from is not (it shows as an extra item)";
    EXPECT_EQ(from.back().value + " " + from.back().caption, "23:30 23:30");
    const Options fee = TicketFeeOptions(" EUR");
    ASSERT_EQ(fee.size(), 38u);
    EXPECT_EQ(fee[7].caption, "1,00 EUR");
    EXPECT_EQ(fee.back().caption, "100.000,00 EUR");
    const Options ceiling = TicketFeeCeilingOptions(" EUR");
    ASSERT_EQ(ceiling.size(), 22u);
    EXPECT_EQ(ceiling.back().caption, "1.000.000 EUR");
    EXPECT_EQ(MinPlayersOptions().size(), 16u);
    EXPECT_EQ(MinPotOptions({1, 1}, " EUR")[7].caption, "1.000,00 EUR");
    EXPECT_EQ(ModeOptions(false).size(), 3u);
    // Without the lucky-number mode the others keep their values, so "2" is not renumbered to "1".
    EXPECT_EQ(Values(ModeOptions(true)), (std::vector<std::string>{"0", "2"}));
}

// The sum is in hundredths of a percent and each limit belongs to the lower colour. With a single
// zero white ends at 120 and yellow at 180, with a double zero at 240 and 350, so 181 is red in
// one case and white in the other.
TEST(JackpotLevelOptions, TotalPercentColours)
{
    const struct {
        int s;
        bool doubleZero;
        Colour colour;
    } cases[] = {
        {120, false, Colour::White}, {121, false, Colour::Yellow}, {180, false, Colour::Yellow},
        {181, false, Colour::Red},   {240, true, Colour::White},   {241, true, Colour::Yellow},
        {350, true, Colour::Yellow}, {351, true, Colour::Red},     {181, true, Colour::White},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TotalPercentColour(c.s, c.doubleZero), c.colour) << c.s << (c.doubleZero ? " 00" : " 0");
    // Here the scale runs the other way: low numbers are red up to 15, yellow from 16 to 29 and
    // white from 30.
    EXPECT_EQ(ExampleColour(15), Colour::Red);
    EXPECT_EQ(ExampleColour(16), Colour::Yellow);
    EXPECT_EQ(ExampleColour(29), Colour::Yellow);
    EXPECT_EQ(ExampleColour(30), Colour::White);
}

// The text is read as whole currency units and multiplied by 100. Spaces around the number are
// accepted; a space inside it, a sign, a decimal point or a zero amount gives no value.
TEST(JackpotLevelOptions, TypedPotValue)
{
    const struct {
        const char* text;
        // The largest 64-bit number ends in 775807, so 92233720368547758 * 100, ending in 775800,
        // just fits and one unit more does not.
        std::optional<int64_t> cents;
    } cases[] = {
        {"250", 25000},
        {" 7 ", 700},
        {"1", 100},
        {"92233720368547758", 9223372036854775800LL},
        {"92233720368547759", std::nullopt},   // its cents no longer fit
        {"99999999999999999999", std::nullopt},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"12.5", std::nullopt},
        {"1 2", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetAmountCents(c.text), c.cents) << '"' << c.text << '"';
}

} // namespace
