/*
 * Pins down the exact results of the text and number helpers, mostly with tables of inputs and
 * expected outputs run through one loop per test. The number formatting tests share process-wide
 * punctuation settings, so they use a fixture that restores them around each test. In those tests
 * SetLocale must run before separators and grouping show up in the output. The remaining tests use
 * plain TEST and keep their data in local variables. Where a helper also has a buffer or in-place
 * form, that form is checked too, including terminators and counts passed by pointer.
 */
#include "fwk/base/TextUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The number punctuation is process-wide; every test starts from the start-up values.
class NumberFormatTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Assigns the settings directly instead of calling SetLocale, since SetLocale would install
    // the punctuation in NumberLocale. The classic locale put back here is what gives plain digits
    // at the start of a test.
    static void Reset()
    {
        MyUtils::DecimalSeparator = ',';
        MyUtils::ThousandSeparator = '.';
        // The group size is the character's numeric value, as in std::numpunct, so this is the
        // byte 3 and not the digit '3'.
        MyUtils::ThousandGrouping = std::string(1, '\3');
        MyUtils::CurrencyDecimalPlaces = 2;
        MyUtils::LocaleName = std::string("C");
        MyUtils::NumberLocale = std::locale::classic();
    }
};

TEST_F(NumberFormatTest, PlainDigitsUntilSetLocale)
{
    // The separators are already set at this point, but NumberLocale is still the classic one, so
    // neither of them appears.
    EXPECT_EQ(MyUtils::IntToStr(1000000), "1000000");
    EXPECT_EQ(MyUtils::FloatToStr(2, true, 1234.5), "1234.50");
    MyUtils::SetLocale("C");
    EXPECT_EQ(MyUtils::LocaleName, "C");
    EXPECT_EQ(MyUtils::IntToStr(1000000), "1.000.000");
    EXPECT_EQ(MyUtils::IntToStr(-1234), "-1.234");
    EXPECT_EQ(MyUtils::IntToStr(999), "999");
    // The lowest 64-bit value has no positive counterpart, so code that negates it first would
    // overflow.
    EXPECT_EQ(MyUtils::IntToStr(INT64_MIN), "-9.223.372.036.854.775.808");
}

struct FloatCase {
    int precision;
    bool useLocale;
    double value;
    const char* expected;
};

TEST_F(NumberFormatTest, FloatToStrWithAndWithoutLocale)
{
    MyUtils::SetLocale("C");
    // The useLocale flag decides the punctuation and precision the rounding: 1234567.891 with 2
    // places gives "1.234.567,89" in the locale, while 12.75 with 0 places gives "13". With the
    // flag off, the output keeps the point and has no grouping even though SetLocale has run.
    const FloatCase cases[] = {
        {2, false, 1234.5, "1234.50"},      {2, true, 1234.5, "1.234,50"},
        {2, true, 1234567.891, "1.234.567,89"}, {0, true, 1000.0, "1.000"},
        {3, false, -0.5, "-0.500"},         {3, true, -98765.4321, "-98.765,432"},
        {0, false, 12.75, "13"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MyUtils::FloatToStr(c.precision, c.useLocale, c.value), c.expected)
            << c.value << " with " << c.precision << (c.useLocale ? " in locale" : "");
}

TEST_F(NumberFormatTest, CurrencyAndDoubleFollowTheSettings)
{
    MyUtils::SetLocale("C");
    EXPECT_EQ(FormatCurrency(1234.5), "1.234,50");
    EXPECT_EQ(FormatDouble(1.5), "1,500000");
    // The number of decimal places is read at each call, so unlike the separators it takes effect
    // without another SetLocale.
    MyUtils::CurrencyDecimalPlaces = 0;
    EXPECT_EQ(FormatCurrency(12.75), "13");
    MyUtils::CurrencyDecimalPlaces = 3;
    EXPECT_EQ(FormatCurrency(-0.25), "-0,250");
    // Money texts: the currency's decimal places in the station's punctuation.
    EXPECT_EQ(FormatMoney(1234.5), "1.234,500");
    MyUtils::CurrencyDecimalPlaces = 2;
    // 0.29 is stored slightly below its decimal value, and times 100 it comes to just under 29.
    // Cutting off instead of rounding would print "0,28".
    EXPECT_EQ(FormatMoney(0.29), "0,29");
}

TEST_F(NumberFormatTest, PunctuationTakenWhenSetLocaleRuns)
{
    MyUtils::DecimalSeparator = '.';
    MyUtils::ThousandSeparator = ' ';
    MyUtils::SetLocale("C");
    EXPECT_EQ(MyUtils::FloatToStr(2, true, 1234567.5), "1 234 567.50");
    // Built with a count because a "\0" literal would make an empty string instead of one holding
    // a zero byte.
    MyUtils::ThousandGrouping = std::string(1, '\0');   // grouping off
    MyUtils::SetLocale("C");
    EXPECT_EQ(MyUtils::IntToStr(1234567), "1234567");
    MyUtils::ThousandGrouping = std::string(1, '\4');
    MyUtils::SetLocale("C");
    // The last group size repeats leftwards: 6789, then 2345, then the remaining 1.
    EXPECT_EQ(MyUtils::IntToStr(123456789), "1 2345 6789");
}

TEST_F(NumberFormatTest, UnknownLocaleThrowsAndKeepsNumberLocale)
{
    MyUtils::SetLocale("C");
    // The failed call must leave the earlier locale installed, which the grouped number on the
    // next line shows.
    EXPECT_THROW(MyUtils::SetLocale("xx_NOWHERE.UTF-9"), std::runtime_error);
    EXPECT_EQ(MyUtils::IntToStr(1000000), "1.000.000");
}

struct BaseCase {
    int64_t value;
    int base;
    const char* expected;
};

TEST(NumberIntToStrBase, Cases)
{
    // Negative values are written as a minus sign and the magnitude, not as two's complement, so
    // -255 in base 16 is "-ff". In base 3, 80 is 2*27 + 2*9 + 2*3 + 2, hence "2222". Bases 1 and
    // 17 lie just outside the accepted range and give an empty text.
    const BaseCase cases[] = {
        {0, 2, "0"},
        {0, 16, "0"},
        {-255, 16, "-ff"},
        {255, 2, "11111111"},
        {255, 10, "255"},
        {-1, 10, "-1"},
        {35, 16, "23"},
        {80, 3, "2222"},
        {INT64_MAX, 10, "9223372036854775807"},
        {INT64_MIN, 16, "-8000000000000000"},
        {10, 1, ""},    // no such base
        {10, 17, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MyUtils::IntToStrBase(c.value, c.base), c.expected) << c.value << " base " << c.base;
        char buffer[32];
        // The filler makes a missing terminator visible, also for the bases that yield an empty
        // text. The longest case has 19 characters and fits in 32 bytes; a full 64-bit value in
        // base 2 would need up to 66 with sign and terminator.
        std::memset(buffer, 'z', sizeof buffer);
        EXPECT_STREQ(MyUtils::IntToStrBase(c.value, buffer, c.base), c.expected);
    }
}

// Halves go towards positive infinity, not away from zero: -2.5 becomes -2, where std::round would
// give -3.
TEST(NumberRoundTo, HalvesGoUpwards)
{
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {{2.5, 0, 3}, {-2.5, 0, -2}, {1.25, 1, 1.3}, {-1.5, 0, -1}, {123.456, 2, 123.46}, {7, 0, 7}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(MyUtils::RoundTo(c.value, c.decimals), c.expected) << c.value;
    EXPECT_FLOAT_EQ(MyUtils::Lerp(2.0f, 4.0f, 0.25f), 2.5f);
}

struct SplitCase {
    const char* text;
    const char* delimiter;
    bool skipEmpty;
    std::vector<std::string> expected;
};

TEST(TextSplit, Cases)
{
    // A delimiter is matched from the left and may be longer than one character: "a:::b" splits at
    // the first "::" and leaves ":b". skipEmpty drops empty parts at the start and in the middle,
    // but not the final one, so an empty text still yields one empty part.
    const SplitCase cases[] = {
        {"a,,b", ",", false, {"a", "", "b"}},
        {"a,,b", ",", true, {"a", "b"}},
        {"a,b,", ",", true, {"a", "b", ""}},   // the last part is kept even when empty
        {"", ",", true, {""}},
        {",a", ",", true, {"a"}},
        {",a", ",", false, {"", "a"}},
        {"a::b::c", "::", false, {"a", "b", "c"}},
        {"a:::b", "::", false, {"a", ":b"}},
        {"abc", ",", false, {"abc"}},
        {"EUR 12.50", " ", true, {"EUR", "12.50"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MyUtils::Split(c.text, c.delimiter, c.skipEmpty), c.expected)
            << "'" << c.text << "' at '" << c.delimiter << "'" << (c.skipEmpty ? " skipping empty" : "");
}

TEST(TextTrim, OnlySpacesAreBlanks)
{
    // Tabs and newlines count as text and stop the trimming: " \t x" loses only its first space.
    const std::pair<const char*, const char*> cases[] = {
        {"   ", ""}, {"  a b  ", "a b"}, {"\ta \n", "\ta \n"}, {"", ""}, {" \t x", "\t x"}, {"x", "x"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(MyUtils::TrimCopy(in), out) << "'" << in << "'";
        std::string inPlace = in;
        MyUtils::Trim(inPlace);
        EXPECT_EQ(inPlace, out);
    }
}

// The search goes on behind the inserted text. Otherwise replacing "a" with "aa" would find its
// own output again and never end.
TEST(TextReplaceAll, ReplacedTextIsNotSearchedAgain)
{
    const struct {
        const char* text;
        const char* needle;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"aaa", "a", "aa", "aaaaaa"}, {"a.b.c", ".", "::", "a::b::c"}, {"xx", "x", "", ""},
        {"abab", "ab", "b", "bb"},    {"none", "z", "y", "none"},     {"a''b", "'", "''", "a''''b"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        MyUtils::ReplaceAll(text, c.needle, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

// Characters before the last four turn into stars, while dashes stay as group marks: "-12345"
// keeps its dash, masks the 1 and shows 2345. Texts of four characters or fewer come back
// unchanged.
TEST(TextMaskString, KeepsLastFourAndDashGroups)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1234", "1234"},
        {"12345678", "****5678"},
        {"1234-5678-9012", "****-****-9012"},
        {"12--34-5678", "**-**-5678"},   // a run of dashes becomes one
        {"-12345", "-*2345"},
        {"", ""},
        {"123", "123"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(MyUtils::MaskString(in), out) << in;
}

TEST(TextXmlUnescape, EntitiesInOrder)
{
    std::string text = "&quot;a&apos;&amp;&lt;&gt;";
    MyUtils::XmlUnescape(text);
    EXPECT_EQ(text, "\"a'&<>");
    // The ampersand entity is replaced before the one for "<", so "&amp;lt;" first becomes "&lt;"
    // and then "<". Changing the order of the replacements would change this result.
    std::string doubled = "&amp;lt;";
    MyUtils::XmlUnescape(doubled);
    EXPECT_EQ(doubled, "<");
}

// The return value is the number of digits copied; the 4 after "abc" is not reached. At most 99
// digits are copied, so with the terminator the output needs 100 bytes.
TEST(TextLeadingDigits, RunAtTheStartUpTo99)
{
    char out[128];
    EXPECT_EQ(MyUtils::LeadingDigits("123abc4", out), 3);
    EXPECT_STREQ(out, "123");
    EXPECT_EQ(MyUtils::LeadingDigits("abc", out), 0);
    EXPECT_STREQ(out, "");
    const std::string many(150, '7');
    EXPECT_EQ(MyUtils::LeadingDigits(many.c_str(), out), 99);
    EXPECT_EQ(std::strlen(out), 99u);
}

TEST(TextIsValidEmail, Cases)
{
    // A quoted piece must fill a whole dot-separated part of the name: "q".b passes, but "q"x and
    // a"b" fail. Inside quotes a space is allowed and a backslash escapes the next character, yet
    // a tab is refused. The domain needs a dot with text on both sides. The literal with \x80 is
    // split in two because the following 'e' would otherwise be read as another hex digit.
    const std::pair<const char*, bool> cases[] = {
        {"user@example.com", true},
        {"first.last@sub.example.org", true},
        {"\"john doe\"@example.com", true},
        {"\"a\\\"b\"@x.io", true},          // escaped quote inside a quoted string
        {"a.\"quoted\"@x.com", true},
        {"\"q\".b@x.com", true},
        {"\"back\\ slash\"@x.com", true},
        {"", false},
        {"plain", false},
        {"@example.com", false},
        {"user.@example.com", false},
        {"user@", false},
        {"user@example", false},
        {"user@.example.com", false},
        {"user@example..com", false},
        {"us er@x.com", false},
        {"user(x)@x.com", false},
        {"\"unclosed@x.com", false},
        {"\"q\"x@x.com", false},
        {"a\"b\"@x.com", false},
        {"user@exa mple.com", false},
        {"us\x80" "er@x.com", false},
        {"user@x@y.com", false},
        {"\"tab\there\"@x.com", false},
    };
    for (const auto& [address, valid] : cases)
        EXPECT_EQ(MyUtils::IsValidEmail(address), valid) << address;
    EXPECT_FALSE(MyUtils::IsValidEmail(nullptr));
}

TEST(TextNumberToWords, Cases)
{
    // Input is a digit string, so it can exceed 64 bits, as the 64-digit case does. Each word is
    // followed by a space, including the last. Groups of three zeros add no words, so 1000001
    // skips the thousands. Only the single digit "0" gives ZERO; "00" gives an empty text.
    const std::pair<std::string, std::string> cases[] = {
        {"0", "ZERO "},
        {"5", "FIVE "},
        {"10", "TEN "},
        {"15", "FIFTEEN "},
        {"40", "FORTY "},
        {"42", "FORTY TWO "},
        {"105", "ONE HUNDRED FIVE "},
        {"1001", "ONE THOUSAND ONE "},
        {"12000", "TWELVE THOUSAND "},
        {"20000", "TWENTY THOUSAND "},
        {"100000", "ONE HUNDRED THOUSAND "},
        {"1000000", "ONE MILLION "},
        {"1000001", "ONE MILLION ONE "},
        {"999999", "NINE HUNDRED NINETY NINE THOUSAND NINE HUNDRED NINETY NINE "},
        {"2000000011", "TWO BILLION ELEVEN "},
        {"1" + std::string(63, '0'), "ONE VIGINTILLION "},
        {"00", ""},
        {"", ""},
    };
    for (const auto& [digits, words] : cases)
        EXPECT_EQ(MyUtils::NumberToWords(digits), words) << digits;
}

TEST(TextNumberToWords, BufferFormIsCutToItsSize)
{
    char small[8];
    // Eight bytes hold seven characters and the terminator, which is exactly "TWELVE " out of
    // "TWELVE THOUSAND ".
    EXPECT_STREQ(MyUtils::NumberToWords("12000", small), "TWELVE ");
    char roomy[64];
    EXPECT_STREQ(MyUtils::NumberToWords("50", roomy, sizeof roomy), "FIFTY ");
}

TEST(TextHexToBytes, PairsUpToCapacity)
{
    // An odd last digit becomes the high half of its byte, so "abc" gives AB C0. Capacities must
    // not exceed 8, the size of the array in the loop.
    const struct {
        const char* hex;
        size_t capacity;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"0aFF", 4, {0x0A, 0xFF}},
        {"0aFF", 1, {0x0A}},
        {"", 4, {}},
        {"abc", 4, {0xAB, 0xC0}},
        {"DeadBeef", 8, {0xDE, 0xAD, 0xBE, 0xEF}},
    };
    for (const auto& c : cases) {
        std::array<uint8_t, 8> bytes{};
        // Goes in as the room available and comes back as the number of bytes written.
        size_t count = c.capacity;
        EXPECT_EQ(MyUtils::HexToBytes(c.hex, bytes.data(), &count), bytes.data());
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(count)), c.expected) << c.hex;
    }
    // A null for the text, the output or the count makes the call return null.
    size_t count = 1;
    uint8_t byte = 0;
    EXPECT_EQ(MyUtils::HexToBytes(nullptr, &byte, &count), nullptr);
    EXPECT_EQ(MyUtils::HexToBytes("00", nullptr, &count), nullptr);
    EXPECT_EQ(MyUtils::HexToBytes("00", &byte, nullptr), nullptr);
}

TEST(TextBytesToHex, UpperCasePairs)
{
    const uint8_t bytes[] = {0x0A, 0xFF, 0x00};
    char text[16];
    // Goes in as the number of bytes and comes back as the number of characters without the
    // terminator, so 3 turns into 6. It therefore has to be set again before the next call.
    size_t count = 3;
    EXPECT_STREQ(MyUtils::BytesToHex(bytes, text, &count), "0AFF00");
    EXPECT_EQ(count, 6u);
    count = 0;
    EXPECT_STREQ(MyUtils::BytesToHex(bytes, text, &count), "");
    EXPECT_EQ(MyUtils::BytesToHex(nullptr, text, &count), nullptr);
    // Lower case is the default here, while BytesToHex writes upper case.
    EXPECT_EQ(MyUtils::ToHex(bytes, 3), "0aff00");
    EXPECT_EQ(MyUtils::ToHex(bytes, 3, true), "0AFF00");
}

struct IpCase {
    const char* text;
    int length;   // -1: the whole text
    int expected;
    std::array<uint8_t, 4> bytes;
};

TEST(TextParseIPv4, CodesAndBytes)
{
    const IpCase cases[] = {
        {"10.5.10.254", -1, 0, {10, 5, 10, 254}},
        {"010.001.0.0", -1, 0, {10, 1, 0, 0}},
        {"255.255.255.255", -1, 0, {255, 255, 255, 255}},
        {"10.5.10.254", 9, 0, {10, 5, 10, 2}},
        {"256.1.1.1", -1, -1, {}},
        {"1.2.3.999", -1, -1, {}},
        {"10..5.1", -1, -2, {}},
        {".1.2.3", -1, -2, {}},
        {"1.2.3.4.", -1, -3, {}},
        {"1.2.3.4.5", -1, -3, {}},
        {"1.2.a.4", -1, -4, {}},
        {" 1.2.3.4", -1, -4, {}},
        {"1.2.3.", -1, -5, {}},
        {"10.5.10", -1, -6, {}},
        {"", -1, -6, {}},
        {"1.2.3.4", 5, -6, {}},
    };
    for (const auto& c : cases) {
        std::array<uint8_t, 4> out{};
        const auto length = static_cast<uint8_t>(c.length < 0 ? std::strlen(c.text) : static_cast<size_t>(c.length));
        EXPECT_EQ(MyUtils::ParseIPv4(c.text, length, out.data()), c.expected) << c.text;
        // The bytes are compared only after success; what a failed parse leaves in the output is
        // not fixed here.
        if (c.expected == 0) {
            EXPECT_EQ(out, c.bytes) << c.text;
        }
    }
}

} // namespace
