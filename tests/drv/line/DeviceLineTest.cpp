// The line format of the stand-in device links, byte for byte: encoding, decoding with its errors,
// the typed arguments and the cutting of a byte stream into lines.
#include "drv/line/DeviceLine.h"

#include <gtest/gtest.h>

using namespace devline;

namespace {

// Encode and Decode are run over tables of cases with exact bytes and exact errors; the typed
// helpers and the splitter are then driven by hand. Encode ends a line with a newline while Decode
// takes the text without one, so the round trip cuts the last byte in between. LineSplitter does
// that cutting for a stream: it is fed pieces that need not match line ends and hands out lines
// with their ends removed.
TEST(DeviceLine, EncodesWordsAndEscapedArguments)
{
    // An empty argument is written as a lone %, which stays distinct from a real percent sign
    // because that becomes %25. An empty expected string means Encode refused the line.
    struct Case {
        Line line;
        std::string bytes;
    } cases[] = {
        {{"POLL", {}}, "POLL\n"},
        {{"REQ", {"CMD_H2_UnPAY", "0500"}}, "REQ CMD_H2_UnPAY 0500\n"},
        {{"PRINT", {"0", "Main title", ""}}, "PRINT 0 Main%20title %\n"},
        {{"T", {"50%", "a\nb", "\x7F\xC3\xA9"}}, "T 50%25 a%0Ab %7F%C3%A9\n"},
        {{"lower", {}}, ""},                          // not a word
        {{"", {}}, ""},
        {{"W", {std::string(kMaxLine, 'x')}}, ""},    // past the line's length
    };
    for (const Case& c : cases) EXPECT_EQ(Encode(c.line), c.bytes) << c.bytes;
}

TEST(DeviceLine, DecodesWhatItEncodesAndRefusesTheRest)
{
    const Line samples[] = {{"STATUS", {"00FF10"}}, {"PRINT", {"1", "", "x y", "%", "~!"}}, {"A_1", {"-3"}}};
    for (const Line& l : samples) {
        const std::string bytes = Encode(l);
        // Had Encode refused the sample, size() - 1 would wrap to the largest size_t and substr
        // would clamp it to an empty view, so the ASSERT below would stop the test.
        const Decoded d = Decode(std::string_view(bytes).substr(0, bytes.size() - 1));
        ASSERT_TRUE(d.line) << bytes;
        EXPECT_EQ(*d.line, l);
    }
    struct Bad {
        std::string text;
        DecodeError error;
    } bad[] = {
        {"", DecodeError::Empty},
        {"POLL ", DecodeError::BadSpacing},
        {" POLL", DecodeError::BadSpacing},
        {"REQ  X", DecodeError::BadSpacing},
        {"poll", DecodeError::BadWord},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", DecodeError::BadWord},   // 25 characters
        {"T a\tb", DecodeError::BadByte},
        {"T \xC3\xA9", DecodeError::BadByte},
        {"T %2", DecodeError::BadEscape},
        {"T %zz", DecodeError::BadEscape},
        {"T %0a", DecodeError::BadEscape},                     // one spelling per byte
        {"T " + std::string(kMaxLine, 'x'), DecodeError::TooLong},
    };
    for (const Bad& b : bad) {
        const Decoded d = Decode(b.text);
        EXPECT_FALSE(d.line) << b.text;
        EXPECT_EQ(d.error, b.error) << b.text;
    }
}

TEST(DeviceLine, TypedArguments)
{
    EXPECT_EQ(Int(-3), "-3");
    EXPECT_EQ(ParseInt("5"), 5);
    EXPECT_EQ(ParseInt("-12"), -12);
    // The last text has 20 digits and exceeds even a 64-bit integer, so overflow has to be
    // refused, not clamped or wrapped.
    for (const char* t : {"", "-", "+5", "5x", "0x10", "99999999999999999999"}) EXPECT_FALSE(ParseInt(t)) << t;
    const std::vector<uint8_t> bytes = {5, 0, 0xAB};
    EXPECT_EQ(Hex(bytes), "0500AB");
    // Hex writes upper case, but ParseHex takes lower case as well. A lone % is a valid empty
    // value, unlike the odd digit count and the non-hex digit refused below.
    EXPECT_EQ(ParseHex("0500ab"), bytes);
    EXPECT_EQ(ParseHex("%"), std::vector<uint8_t>());
    EXPECT_FALSE(ParseHex("050"));
    EXPECT_FALSE(ParseHex("0G"));
}

TEST(DeviceLine, SplitterCutsLinesAndDropsOverlongOnes)
{
    LineSplitter s;
    std::string line;
    bool tooLong = false;
    // Two bytes without an end give no line but must be kept: "PO" joins the "LL" of the next
    // Feed.
    s.Feed("PO", 2);
    EXPECT_FALSE(s.Next(line, &tooLong));
    const std::string rest = "LL\r\nACK\n";
    s.Feed(rest.data(), rest.size());
    ASSERT_TRUE(s.Next(line, &tooLong));
    EXPECT_EQ(line, "POLL");
    ASSERT_TRUE(s.Next(line, &tooLong));
    EXPECT_EQ(line, "ACK");
    EXPECT_FALSE(tooLong);

    // A line without an end past kMaxLine bytes is dropped up to its end, once reported.
    const std::string longLine = "ACK\n" + std::string(kMaxLine + 10, 'x') + "\nSTATUS 1\n";
    s.Feed(longLine.data(), longLine.size());
    ASSERT_TRUE(s.Next(line, &tooLong));
    EXPECT_EQ(line, "ACK");
    ASSERT_TRUE(s.Next(line, &tooLong));
    // The flag comes with the next good line: this call skips the x bytes and returns STATUS 1,
    // and the following call clears the flag although it has no line to give.
    EXPECT_TRUE(tooLong);
    EXPECT_EQ(line, "STATUS 1");
    EXPECT_FALSE(s.Next(line, &tooLong));
    EXPECT_FALSE(tooLong);
}

} // namespace
