// Exact decimal texts for amounts that go to the database.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "db/SqlDecimal.h"

namespace {

TEST(SqlDecimalTest, CentsBecomeExactCurrencyUnits)
{
    struct Case {
        int64_t cents;
        const char* text;
    };
    // The value -5 has a whole part of zero (-5 / 100 is 0), so the sign must come from the amount
    // and not from the quotient. INT64_MIN has no positive counterpart in 64 bits, so plainly
    // negating it before splitting off the cents would overflow.
    const Case cases[] = {
        {12345, "123.45"},    {123456789, "1234567.89"}, {0, "0.00"},   {5, "0.05"}, {-5, "-0.05"},
        {-12345, "-123.45"},  {100, "1.00"},             {INT64_MAX, "92233720368547758.07"},
        {INT64_MIN, "-92233720368547758.08"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqlDecimal::CentsToText(c.cents), c.text) << c.cents;
}

TEST(SqlDecimalTest, OnlyPlainDecimalNumbersPass)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // One sign may lead, and a point needs digits on both sides: "-0.500" passes, "3." and ".5" do
    // not.
    const Case cases[] = {
        {"0.000", true}, {"12", true},   {"-0.500", true}, {"+3.25", true}, {"", false},
        {"-", false},    {"3.", false},  {".5", false},    {"1e3", false},  {" 1", false},
        {"1,5", false},  {"1.2.3", false}, {"0); drop table X; --", false}, {"NULL", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqlDecimal::IsDecimalLiteral(c.text), c.ok) << "'" << c.text << "'";
}

} // namespace
