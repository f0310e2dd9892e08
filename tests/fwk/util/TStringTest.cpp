/*
 * Pins down the visible behaviour of TString: its conversions, buffer growth, searching, splitting
 * of records, and the hex and BCD forms. Most tests run a table of inputs and expected results,
 * with the edge cases beside the ordinary ones. Outputs are often preset to a value no case
 * expects, so that a result that was never written is noticed.
 */
#include "fwk/util/TString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(TString, SelfTestPrintsItsCheckLines)
{
    // Standard output is captured from here until GetCapturedStdout, which also ends the capture,
    // so the self-test's text can be compared as a whole.
    testing::internal::CaptureStdout();
    TString::SelfTest();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "aaa + bbb = aaabbb\n"
              "unsigned long long = 123456789012345678 as string = 123456789012345678\n"
              "MID = CD\n"
              "FORMAT = aaabbb 123456789012345678 CD 8F\n"
              "SUBTRACT = aaabbb\n"
              "SUBTRACT = 123456789012345678\n"
              "SUBTRACT = CD\n"
              "SUBTRACT = 8F\n"
              "STRING LEN = 2097152\n");
}

TEST(TString, ConstructionAndAssignment)
{
    TString empty;
    // A default-constructed string hands out a readable empty text, never a null pointer.
    ASSERT_NE(empty.GetString(), nullptr);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(TString(-42), "-42");
    // 4000000000 is above the largest 32-bit int, 2147483647, so it is right only if the unsigned
    // constructor is taken.
    EXPECT_EQ(TString(4000000000u), "4000000000");
    TString s("abc");
    s = s;   // self-assignment keeps the text
    EXPECT_EQ(s, "abc");
    s = 'x';
    EXPECT_EQ(s, "x");
    s = 17;
    EXPECT_EQ(s, "17");
    s = "longer text than before";
    EXPECT_EQ(s.Length(), 23);
    // A text taken from the string's own buffer survives the copy.
    s = s.GetString() + 7;
    // Offset 7 steps over "longer " with its blank. The source lies inside the buffer being
    // replaced, so it must not be released or overwritten before it is copied.
    EXPECT_EQ(s, "text than before");
    EXPECT_NE(TString("a"), TString("b"));
    EXPECT_TRUE(TString("a") == TString("a"));
    // Characters are appended as they are and numbers as decimal text: 'f' gives "f", while 7 and
    // 8u give "7" and "8".
    EXPECT_EQ(TString("abc") + TString("d") + "e" + 'f' + 7 + 8u, "abcdef78");
}

TEST(TString, ClearKeepsAValidBufferAndAppendGrowsExactly)
{
    TString s;
    EXPECT_EQ(s.Capacity(), 0);
    EXPECT_TRUE(s.Clear());
    ASSERT_NE(s.GetString(), nullptr);
    EXPECT_TRUE(s.IsEmpty());

    EXPECT_TRUE(s.Append("abc"));
    EXPECT_TRUE(s.Append('d'));
    // Appending a zero character succeeds but adds nothing, so the capacity below is still 4.
    EXPECT_TRUE(s.Append('\0'));
    EXPECT_EQ(s, "abcd");
    EXPECT_EQ(s.Capacity(), 4);
    // The source is the string's own buffer, which has to grow from 4 to 8 during the call; the
    // text must survive that move.
    EXPECT_TRUE(s.Append(s.GetString()));
    EXPECT_EQ(s, "abcdabcd");
    EXPECT_TRUE(s.Clear());
    // Clear empties the text but keeps the room already obtained.
    EXPECT_EQ(s.Capacity(), 8);
    EXPECT_EQ(s, "");
}

TEST(TString, PadLeft)
{
    // The count says how often the pad text is put in front, not the final width: "ab" twice
    // before "42" gives six characters. Zero or a negative count changes nothing and still
    // succeeds.
    struct Case {
        const char* text;
        const char* pad;
        int count;
        const char* expected;
    } cases[] = {
        {"42", "0", 3, "00042"}, {"42", "ab", 2, "abab42"}, {"", "-", 1, "-"}, {"42", "0", 0, "42"}, {"42", "0", -2, "42"},
    };
    for (const auto& c : cases) {
        TString s(c.text);
        EXPECT_TRUE(s.PadLeft(c.pad, c.count));
        EXPECT_EQ(s, c.expected) << c.text << " " << c.pad << " " << c.count;
        EXPECT_EQ(s.Length(), static_cast<int>(std::string(c.expected).size()));
    }
}

TEST(TString, FormatAndNumbers)
{
    TString s;
    // Format returns the length of the finished text: five digits, the bar and one letter make 7.
    EXPECT_EQ(s.Format("%05d|%s", 42, "x"), 7);
    EXPECT_EQ(s, "00042|x");
    // Longer than the 16 KiB work buffer: the whole text, not a cut one.
    const std::string big(20000, 'q');
    EXPECT_EQ(s.Format("%s!", big.c_str()), 20001);
    EXPECT_EQ(s.Length(), 20001);

    s.SetNumber(-5L);
    EXPECT_EQ(s, "-5");
    // The argument type picks the overload, so 'Z' is stored as a letter and not as its character
    // code.
    s.SetNumber('Z');
    EXPECT_EQ(s, "Z");
    s.SetNumber(18446744073709551615UL);
    EXPECT_EQ(s, "18446744073709551615");
}

TEST(TString, MidFindAndCount)
{
    // A negative start counts as 0, so {-3, 2} gives "AB", and a count past the end is cut, so {4,
    // 10} gives "E". A count of -1 takes the rest; -2 gives nothing, as does a start at or behind
    // the end.
    struct MidCase {
        int start, count;
        const char* expected;
    } mids[] = {
        {2, 2, "CD"}, {-3, 2, "AB"}, {4, 10, "E"}, {5, 1, ""}, {1, -1, "BCDE"}, {0, 0, ""}, {1, -2, ""}, {9, -1, ""},
    };
    const TString abc("ABCDE");
    for (const auto& m : mids)
        EXPECT_EQ(abc.Mid(m.start, m.count), m.expected) << m.start << "," << m.count;

    // "ca" stands at 2 and 5, so a search from 3 finds the second one. A start of 8 equals the
    // length and finds nothing, not even an empty text.
    const TString s("abcabcab");
    EXPECT_EQ(s.Find("ca", 0), 2);
    EXPECT_EQ(s.Find("ca", 3), 5);
    EXPECT_EQ(s.Find("ca", -4), 2);
    EXPECT_EQ(s.Find("zz", 0), -1);
    EXPECT_EQ(s.Find("b", 8), -1);
    EXPECT_EQ(s.Find("", 8), -1);
    EXPECT_EQ(s.Count("ab"), 3);
    // Matches do not overlap: "aaaa" holds "aa" twice, not three times.
    EXPECT_EQ(TString("aaaa").Count("aa"), 2);
    EXPECT_EQ(s.Count(""), 0);
}

TEST(TString, SubtractYieldsEveryFieldOfARecord)
{
    // Empty fields at the front and between two delimiters are kept, but a delimiter at the very
    // end opens no further field: "x|" yields one field, "|y" yields two.
    struct Case {
        const char* record;
        const char* delimiter;
        std::vector<std::string> fields;
    } cases[] = {
        {"a|bb||c", "|", {"a", "bb", "", "c"}},
        {"single", "#", {"single"}},
        {"", "|", {}},
        {"x|", "|", {"x"}},
        {"|y", "|", {"", "y"}},
    };
    for (const auto& c : cases) {
        TString text(c.record);
        // The preset text shows that the token is cleared even for the empty record, where the
        // first call is already refused.
        TString token("stale");
        std::vector<std::string> got;
        // Each call moves the first field into the token and cuts it and its delimiter off the
        // text; false means nothing was left.
        while (text.Subtract(c.delimiter, &token))
            got.push_back(token.GetString());
        EXPECT_EQ(got, c.fields) << c.record;
        EXPECT_EQ(token, "") << "the token is cleared by the refused call";
    }
    // Without a token the text still advances.
    TString text("1 2");
    EXPECT_TRUE(text.Subtract(" ", nullptr));
    EXPECT_EQ(text, "2");
}

TEST(TString, NumberConversionsReadLikeTheCLibrary)
{
    // Leading blanks are skipped and reading stops at the first character that does not fit:
    // "2.5e1" is 2 as an integer but 25 as a double. Text without a number gives 0 and still
    // reports success.
    struct Case {
        const char* text;
        int32_t asInt;
        int64_t asLong;
        double asDouble;
    } cases[] = {
        {"123", 123, 123, 123.0},       {"  -7x", -7, -7, -7.0},
        {"abc", 0, 0, 0.0},             {"9000000000", static_cast<int32_t>(std::atoi("9000000000")), 9000000000LL, 9e9},
        {"2.5e1", 2, 2, 25.0},
    };
    for (const auto& c : cases) {
        const TString s(c.text);
        // No case expects -1, so an output left untouched fails the comparison.
        int32_t i = -1;
        int64_t l = -1;
        double d = -1;
        EXPECT_TRUE(s.ToInt(i));
        EXPECT_TRUE(s.ToLong(&l));
        EXPECT_TRUE(s.ToDouble(d));
        EXPECT_EQ(i, c.asInt) << c.text;
        EXPECT_EQ(s.ToInt(), c.asInt) << c.text;
        EXPECT_EQ(l, c.asLong) << c.text;
        EXPECT_DOUBLE_EQ(d, c.asDouble) << c.text;
    }
}

TEST(TString, HexParsing)
{
    // One or two digits make a byte; three digits, other characters and an empty text are refused.
    struct ByteCase {
        const char* text;
        bool ok;
        unsigned value;
    } bytes[] = {{"ff", true, 255}, {"0A", true, 10}, {"7", true, 7}, {"fff", false, 0}, {"zz", false, 0}, {"", false, 0}};
    for (const auto& c : bytes) {
        unsigned char out = 0xEE;
        EXPECT_EQ(TString(c.text).ParseHexByte(out), c.ok) << c.text;
        // The output is checked only after a success; what a refused call leaves in it is not laid
        // down here.
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }
    int v = 0;
    EXPECT_TRUE(TString("1aF").ParseHex(v));
    EXPECT_EQ(v, 0x1AF);
    EXPECT_FALSE(TString("xyz").ParseHex(v));

    EXPECT_EQ(TString::HexDigitValue('7'), 7);
    EXPECT_EQ(TString::HexDigitValue('b'), 11);
    EXPECT_EQ(TString::HexDigitValue('F'), 15);
    // A character that is no hex digit gives 0, the same as '0', so the result alone cannot tell
    // them apart.
    EXPECT_EQ(TString::HexDigitValue('g'), 0);

    // Positions count digits, not bytes: position 2 reads "aB" and position 3 reads "Bf". At 4
    // only one digit is left, so the call is refused.
    const TString dump("01aBf");
    unsigned char b = 0;
    EXPECT_TRUE(dump.GetHexByteAt(2, b));
    EXPECT_EQ(b, 0xAB);
    EXPECT_TRUE(dump.GetHexByteAt(3, b));
    EXPECT_EQ(b, 0xBF);
    EXPECT_FALSE(dump.GetHexByteAt(4, b));
    EXPECT_FALSE(dump.GetHexByteAt(-1, b));

    // HexToBytes allocates the buffer and the caller must release it with free.
    char* raw = nullptr;
    ASSERT_TRUE(dump.HexToBytes(&raw));
    EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0x01);
    EXPECT_EQ(static_cast<unsigned char>(raw[1]), 0xAB);
    EXPECT_EQ(raw[2], '\0');   // the odd last digit is left out
    std::free(raw);
}

TEST(TString, HexDump)
{
    TString s("old");
    // The data begins with a zero byte, so the length has to come from the count and not from a
    // terminator.
    const char wide[] = {0x00, static_cast<char>(0xAB), 0x10};
    EXPECT_TRUE(s.SetHex(wide, 3, false));
    EXPECT_EQ(s, "00ab10");
    EXPECT_EQ(s.Length(), 6);
    const char narrow[] = {1, 2, 15};
    // The narrow form writes one digit for each byte, so 1, 2, 15 becomes "12f".
    EXPECT_TRUE(s.SetHex(narrow, 3, true));
    EXPECT_EQ(s, "12f");
    // A dump of zero bytes is refused and leaves the old text in place.
    EXPECT_FALSE(s.SetHex(narrow, 0, false));
    EXPECT_EQ(s, "12f");
    // The string keeps working after taking over the dump's buffer.
    EXPECT_TRUE(s.Append("+"));
    EXPECT_EQ(s, "12f+");
}

TEST(TString, Bcd)
{
    // The position names the lower digit and the one before it becomes the upper half: position 4
    // gives 0x45, while position 0 has nothing before it and gives 0x01. Outside the text the
    // result is 0.
    const TString digits("12345");
    EXPECT_EQ(digits.BcdByteAt(4), 0x45);
    EXPECT_EQ(digits.BcdByteAt(0), 0x01);
    EXPECT_EQ(digits.BcdByteAt(5), 0x00);
    EXPECT_EQ(digits.BcdByteAt(-1), 0x00);

    // Digits are packed from the right: "7" in two bytes is filled with zeros in front, and
    // "987654" in two bytes keeps only its last four digits.
    struct Case {
        const char* text;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"12345", {0x01, 0x23, 0x45}},
        {"7", {0x00, 0x07}},
        {"987654", {0x76, 0x54}},
        {"", {0x00, 0x00}},
    };
    for (const auto& c : cases) {
        // The filler makes any byte that ToBcd leaves unwritten show up in the comparison.
        std::vector<char> out(c.bytes.size(), 0x5A);
        TString(c.text).ToBcd(out.data(), static_cast<int>(out.size()));
        std::vector<unsigned char> got(out.begin(), out.end());
        EXPECT_EQ(got, c.bytes) << c.text;
    }
}

TEST(TString, LockedCopies)
{
    TString shared("first");
    TString copy = TString::CopyLocked(shared);
    EXPECT_TRUE(shared.SetLocked("second"));
    EXPECT_EQ(copy, "first");
    EXPECT_EQ(TString::CopyLocked(shared), "second");
}

} // namespace
