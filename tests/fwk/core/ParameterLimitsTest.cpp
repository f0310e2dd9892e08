// The limits grammar of parameter values: what a text parses into (or which error it reports)
// and what Constrain makes of a value.
#include "fwk/core/ParameterLimits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the parsing table. A bad piece does not throw: it prints one line quoting the whole
// text, and parsing goes on with the next piece.
struct ParseCase {
    const char* text;
    // Type, argument text and comparator code: the rows pair = with 1, > with 2, >= with 3, < with
    // 4 and <= with 5. The argument stays as written, so +10 keeps its sign.
    std::vector<ParameterLimit> entries;
    // Cannot be derived from the entries: =abc|=2 keeps one equality yet expects false, while 10
    // and > keep no entry and expect true.
    bool choicesOnly;
    const char* printed;   // expected standard output (empty for none)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << "limits <" << c.text << ">";
}

constexpr int S = ParameterLimit::TYPE_STRING;
constexpr int I = ParameterLimit::TYPE_INTEGER;
constexpr int F = ParameterLimit::TYPE_FLOAT;

class LimitsParsing : public testing::TestWithParam<ParseCase> {};

TEST_P(LimitsParsing, TextGivesEntriesOrReportsThePiece)
{
    const ParseCase& c = GetParam();
    testing::internal::CaptureStdout();
    ParameterLimits limits(c.text);
    // Read back before the first expectation, since GoogleTest prints failures to standard output
    // too and they would vanish into the capture.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(limits.GetEntries(), c.entries);
    EXPECT_EQ(limits.IsChoicesOnly(), c.choicesOnly);
    EXPECT_EQ(limits.GetSource(), c.text);
    EXPECT_EQ(out, c.printed);
}

// A trailing separator is silent (=1|), but an empty piece in the middle (=1||=2) is reported.
// Only the outer quotes are stripped, so three quotes leave one as the value.
INSTANTIATE_TEST_SUITE_P(
    Table, LimitsParsing,
    testing::Values(
        ParseCase{"", {}, false, ""},
        ParseCase{"=1|=2|=5", {{I, "1", 1}, {I, "2", 1}, {I, "5", 1}}, true, ""},
        ParseCase{">=10|<=20", {{I, "10", 3}, {I, "20", 5}}, false, ""},
        ParseCase{">0|<100", {{I, "0", 2}, {I, "100", 4}}, false, ""},
        ParseCase{">=-10|<=+10", {{I, "-10", 3}, {I, "+10", 5}}, false, ""},
        ParseCase{">=2.5|<=20,75|=5.", {{F, "2.5", 3}, {F, "20,75", 5}, {F, "5.", 1}}, false, ""},
        ParseCase{"=\"AUTO\"|=\"\"\"", {{S, "AUTO", 1}, {S, "\"", 1}}, true, ""},
        ParseCase{"=1|", {{I, "1", 1}}, true, ""},
        ParseCase{"=abc|=2", {{I, "2", 1}}, false,
                  "Error parsing limit <=abc|=2>! Details: Unsupported limit type - abc\n"},
        ParseCase{"=1||=2", {{I, "1", 1}, {I, "2", 1}}, true,
                  "Error parsing limit <=1||=2>! Details: Unsupported comparator - \n"},
        ParseCase{"10", {}, true, "Error parsing limit <10>! Details: Unsupported comparator - \n"},
        ParseCase{">", {}, true, "Error parsing limit <>>! Details: Argument after comparator cannot be empty\n"},
        ParseCase{"=\"abc", {}, false, "Error parsing limit <=\"abc>! Details: Missing closing quotes\n"},
        ParseCase{"=\"", {}, false, "Error parsing limit <=\">! Details: Missing closing quotes\n"},
        ParseCase{">=\"a\"", {}, true,
                  "Error parsing limit <>=\"a\">! Details: Inappropriate comparator for string type - \"a\"\n"},
        ParseCase{"=.5|=1.2.3|=-", {}, false,
                  "Error parsing limit <=.5|=1.2.3|=->! Details: Unsupported limit type - .5\n"
                  "Error parsing limit <=.5|=1.2.3|=->! Details: Unsupported limit type - 1.2.3\n"
                  "Error parsing limit <=.5|=1.2.3|=->! Details: Unsupported limit type - -\n"}));

struct ConstrainCase {
    const char* limits;
    const char* value;
    const char* result;
};

void PrintTo(const ConstrainCase& c, std::ostream* os)
{
    *os << "<" << c.limits << "> on '" << c.value << "'";
}

class LimitsConstrain : public testing::TestWithParam<ConstrainCase> {};

// A value that matches no choice becomes the first choice, not the closest: 3 under =1|=2|=5 gives
// 1 although 2 is nearer. Outside a range it moves to the bound it broke, so 25 under >=10|<=20
// gives 20.
TEST_P(LimitsConstrain, NearestAllowedValue)
{
    const ConstrainCase& c = GetParam();
    testing::internal::CaptureStdout();
    ParameterLimits limits(c.limits);
    // Ends the capture and drops the text, as =abc prints an error; a capture left open would make
    // the next CaptureStdout abort.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(limits.Constrain(c.value), c.result);
    // A value is allowed exactly when Constrain hands it back character for character, so 2.0 must
    // not come back as 2.
    EXPECT_EQ(limits.IsAllowed(c.value), std::string(c.value) == c.result);
}

// The bound itself passes a strict comparator: 10 stays 10 under >10 and <10. A fractional bound
// is written with six decimals, so 1 under >=2.5 becomes 2.500000.
INSTANTIATE_TEST_SUITE_P(
    Table, LimitsConstrain,
    testing::Values(
        // choices
        ConstrainCase{"=1|=2|=5", "2", "2"}, ConstrainCase{"=1|=2|=5", "3", "1"},
        ConstrainCase{"=1|=2|=5", "2.0", "2.0"},
        ConstrainCase{"=\"A\"|=\"B\"", "B", "B"}, ConstrainCase{"=\"A\"|=\"B\"", "C", "A"},
        // ranges, the bound written as an integer when whole
        ConstrainCase{">=10|<=20", "25", "20"}, ConstrainCase{">=10|<=20", "5", "10"},
        ConstrainCase{">=10|<=20", "15", "15"}, ConstrainCase{">=10|<=20", "10", "10"},
        ConstrainCase{">=2.5|<=20", "1", "2.500000"}, ConstrainCase{">=2.5|<=20", "20.5", "20"},
        ConstrainCase{">10", "9", "10"}, ConstrainCase{">10", "10", "10"}, ConstrainCase{">10", "11", "11"},
        ConstrainCase{"<10", "10", "10"}, ConstrainCase{"<10", "12.5", "10"},
        // signed numbers are numbers: a negative value is clamped like a large one
        ConstrainCase{">=0|<=100", "-1000", "0"}, ConstrainCase{">=0|<=100", "1000", "100"},
        ConstrainCase{">=-10|<=10", "-11", "-10"}, ConstrainCase{">=-10|<=10", "-3", "-3"},
        ConstrainCase{">=-2.5|<=0", "-2.75", "-2.500000"},
        ConstrainCase{"=-1|=0|=1", "-1", "-1"}, ConstrainCase{"=-1|=0|=1", "-2", "-1"},
        // a value that is no number never passes a numeric limit
        ConstrainCase{">=0|<=100", "abc", "0"}, ConstrainCase{"<=100", "abc", "100"},
        ConstrainCase{"=1|=2", "abc", "1"}, ConstrainCase{">=0|<=100", "", "0"},
        ConstrainCase{"=\"AUTO\"|>=1|<=9", "abc", "AUTO"}, ConstrainCase{"=\"AUTO\"|>=1|<=9", "AUTO", "AUTO"},
        // equalities do not widen a range; a value failing the range becomes the first choice
        ConstrainCase{"=5|>=10|<=20", "25", "5"}, ConstrainCase{"=5|>=10|<=20", "15", "15"},
        // integers beyond 64 bits are read as floats
        ConstrainCase{"<=100", "99999999999999999999", "100"},
        // no entries: anything goes
        ConstrainCase{"", "whatever", "whatever"}, ConstrainCase{"=abc", "whatever", "whatever"}));

// The rows give 2 for a whole number, 3 for one with a point or comma and 0 for the rest. A digit
// must precede the separator but none need follow, so 5. is a number and .5 is not.
TEST(LimitsNumberType, Table)
{
    struct {
        const char* text;
        int type;
    } cases[] = {{"", 0}, {"12", 2}, {"-12", 2}, {"+7", 2}, {"5.", 3}, {"5,25", 3}, {"-0.5", 3}, {".5", 0},
                 {"-.5", 0}, {"1.2.3", 0}, {"1e5", 0}, {"-", 0}, {" 1", 0}, {"abc", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ParameterLimits::NumberType(c.text), c.type) << "'" << c.text << "'";
}

} // namespace
