#include "fwk/base/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using MyUtils::Utf8Encode;

TEST(Utf8CharLength, ByLeadByte)
{
    const struct {
        unsigned lead;
        int length;
    } cases[] = {{0x00, 1}, {0x41, 1}, {0x7F, 1}, {0x80, 0}, {0xBF, 0}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},
                 {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5}, {0xFC, 6}, {0xFD, 6}, {0xFE, 0}, {0xFF, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MyUtils::Utf8CharLength(static_cast<unsigned char>(c.lead)), c.length) << std::hex << c.lead;
}

TEST(Utf8Decode, CodePointsAndAdvance)
{
    const struct {
        const char* bytes;
        int32_t codePoint;
        long advance;
    } cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},                       // euro sign
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xED\xA0\x80", -1, 3},                           // UTF-16 surrogate
        {"\xED\x9F\xBF", 0xD7FF, 3},                       // the last code point before them
        {"\x80", -1, 0},                                   // lone continuation byte
        {"\xF8\x88\x80\x80\x80", -1, 5},                   // five-byte form
        {"\xC0\x81", 0x01, 2},                             // over-long forms are accepted
        {"\xE2\x82", -1, 3},                               // cut short by the end of the text
    };
    for (const auto& c : cases) {
        const char* next = nullptr;
        EXPECT_EQ(MyUtils::Utf8Decode(c.bytes, &next), c.codePoint) << c.bytes;
        EXPECT_EQ(next - c.bytes, c.advance) << c.bytes;
    }
    EXPECT_EQ(MyUtils::Utf8Decode("\xC3\xA9"), 0xE9);   // next is optional
}

TEST(Utf8Escaped, KeepsWellFormedTextAndEscapesEveryOtherByte)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"PAYOUT 5", "PAYOUT 5"},
        {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC 5 \xF0\x9F\x98\x80", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC 5 \xF0\x9F\x98\x80"},
        {"a\x80" "b", "a\\x80b"},                          // a lone continuation byte
        {"\xFF\xFE", "\\xFF\\xFE"},                        // never a lead byte
        {"\xC0\xAF", "\\xC0\\xAF"},                        // an over-long "/"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},               // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},      // above U+10FFFF
        {"cut \xE2\x82", "cut \\xE2\\x82"},                // cut short by the end
        {"\xE2\x82" "A", "\\xE2\\x82" "A"},                // cut short by the next character
        {"\xC3\xA9\xC3", "\xC3\xA9\\xC3"},                 // a good character, then half of one
        {std::string("a\0b", 3), "a\\x00b"},               // a NUL would make the log binary
    };
    for (const auto& c : cases)
        EXPECT_EQ(MyUtils::Utf8Escaped(c.in), c.out) << c.in;
}

struct CaseConversion {
    const char* in;
    bool flag;
    const char* upper;   // ToUpper(in, flag)
    const char* lower;   // ToLower(in, flag)
};

TEST(Utf8CaseConversion, Texts)
{
    const CaseConversion cases[] = {
        {"àéîõü ÿ", false, "ÀÉÎÕÜ Ÿ", "àéîõü ÿ"},
        {"hello world", true, "Hello world", "hello world"},
        {"ébène noire", true, "Ébène noire", "ébène noire"},
        {"DOOR OPEN", true, "DOOR OPEN", "Door open"},
        {"ÉCRAN", true, "ÉCRAN", "Écran"},
        {"ПРИВЕТ", false, "ПРИВЕТ", "ПРИВЕТ"},           // Cyrillic has no entry
        {"привет", false, "привет", "привет"},
        {"ı", false, "İ", "ı"},                          // dotless i and capital I with dot
        {"İ", false, "İ", "ı"},
        {"Straße", false, "STRAßE", "straße"},           // sharp s has no capital in the maps
        {"αβγ ΑΒΓ", false, "ΑΒΓ ΑΒΓ", "αβγ αβγ"},
        {"ά", false, "ά", "ά"},                          // Greek with tonos is not in the maps
        {"", false, "", ""},
        {"x\x80y", false, "X\x80Y", "x\x80y"},             // stray bytes pass through
        {"\xC3", false, "\xC3", "\xC3"},                   // text ending inside a sequence
        {"a1-Z_ü", false, "A1-Z_Ü", "a1-z_ü"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MyUtils::ToUpper(c.in, c.flag), c.upper) << c.in;
        EXPECT_EQ(MyUtils::ToLower(c.in, c.flag), c.lower) << c.in;
    }
    EXPECT_EQ(MyUtils::ToUpper("", true), "");
    EXPECT_EQ(MyUtils::ToLower("", true), "");
}

// Every letter pair of the tables: the capital of the small letter and back again, and nothing
// else below U+0400 changes.
TEST(Utf8CaseConversion, EveryPairRoundTrips)
{
    int pairs = 0;
    for (uint32_t cp = 0x80; cp < 0x400; ++cp) {
        const std::string ch = Utf8Encode(cp);
        const std::string up = MyUtils::ToUpper(ch);
        if (up == ch)
            continue;
        ++pairs;
        EXPECT_EQ(MyUtils::ToLower(up), ch) << std::hex << "U+" << cp;
        EXPECT_NE(MyUtils::ToLower(ch), up);
    }
    EXPECT_EQ(pairs, 202);
    for (uint32_t cp : {0x00FFu, 0x0131u, 0x01F5u, 0x03CBu, 0x03EFu, 0x024Fu})
        EXPECT_NE(MyUtils::ToUpper(Utf8Encode(cp)), Utf8Encode(cp)) << std::hex << cp;
    for (uint32_t cp : {0x00D7u, 0x00F7u, 0x0138u, 0x0149u, 0x0181u, 0x01C4u, 0x01F1u, 0x03A2u, 0x03C2u, 0x0386u})
        EXPECT_EQ(MyUtils::ToUpper(Utf8Encode(cp)), Utf8Encode(cp)) << std::hex << cp;
    EXPECT_EQ(MyUtils::ToLower(Utf8Encode(0x0178)), Utf8Encode(0x00FF));
}

TEST(Utf8CaseConversion, AddedPairIsUsedBothWays)
{
    // A pair outside the built-in tables, as the start-up code would add one.
    MyUtils::AddCasePair(Utf8Encode(0x0446), Utf8Encode(0x0426));   // Cyrillic tse
    EXPECT_EQ(MyUtils::ToUpper(Utf8Encode(0x0446)), Utf8Encode(0x0426));
    EXPECT_EQ(MyUtils::ToLower(Utf8Encode(0x0426)), Utf8Encode(0x0446));
}

} // namespace
