// The credential descrambler: hex decoding, output forms, and round trips through the scrambler
// over every block layout of the transform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fwk/credentials/CredentialDescrambler.h"
#include "fwk/credentials/CredentialScrambler.h"

namespace {

// Input text and the exact bytes it must decode to, including the padding nibble of an odd digit
// count.
struct HexCase {
    std::string text;
    std::vector<uint8_t> bytes;
};

TEST(HexToBuffer, DecodesPairsHighNibbleFirstAndReadsOtherCharactersAsZero)
{
    const HexCase cases[] = {
        {"", {}},
        {"00ff", {0x00, 0xFF}},
        {"A1b2", {0xA1, 0xB2}},
        {"abc", {0xAB, 0xC0}},        // odd count: the last digit is the high nibble
        {"zz7G", {0x00, 0x70}},       // not hexadecimal: 0
        {"F", {0xF0}},
    };
    for (const auto& c : cases) {
        // Starts with a wrong value, so the check fails if the function leaves the length unset,
        // even for the empty text.
        std::size_t length = 99;
        std::vector<uint8_t> bytes = MyUtils::HexToBuffer(c.text, length);
        EXPECT_EQ(length, c.bytes.size()) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

TEST(BufferToHex, WritesTwoUpperCaseDigitsPerByte)
{
    const uint8_t bytes[] = {0x00, 0x0A, 0xBC, 0xFF};
    EXPECT_EQ(MyUtils::BufferToHex(bytes, 4), "000ABCFF");
    EXPECT_EQ(MyUtils::BufferToHex(bytes, 0), "");
}

TEST(UnscrambleCredential, EmptyInputGivesEmptyResultInBothForms)
{
    EXPECT_EQ(MyUtils::UnscrambleCredential("", false), "");
    EXPECT_EQ(MyUtils::UnscrambleCredential("", true), "");
}

// Lengths 1 to 9 cover every layout of the block stage (1, 2, 3 single bytes around the 4-byte
// blocks); 255 to 257 cross the byte count of the transposition index, 511 to 513 the length up
// to which the offset step applies.
class RoundTrip : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RoundTrip, ScrambledBytesUnscrambleToTheOriginal)
{
    const std::size_t n = GetParam();
    std::vector<uint8_t> original(n);
    // The step 37 is odd, so 256 neighbouring bytes all differ and a swapped pair cannot go
    // unnoticed. The cast wraps the value: index 7 gives 270, stored as 14.
    for (std::size_t i = 0; i < n; ++i) original[i] = static_cast<uint8_t>(i * 37 + 11);
    std::string hex = MyUtils::ScrambleBufferToHex(original.data(), n);
    ASSERT_EQ(hex.size(), 2 * n);
    EXPECT_NE(hex, MyUtils::BufferToHex(original.data(), n)) << "the transform changes the data";
    // With true the result is upper-case hex instead of text, so it is compared with the hex form
    // of the original bytes.
    EXPECT_EQ(MyUtils::UnscrambleCredential(hex, true), MyUtils::BufferToHex(original.data(), n));
}

INSTANTIATE_TEST_SUITE_P(Lengths, RoundTrip,
                         ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 255, 256, 257, 511, 512, 513));

TEST(UnscrambleCredential, TextFormRestoresCredentialsAndStopsAtTheFirstZeroByte)
{
    for (const std::string plain : {"STATION", "s3cr3t pass", "x", "Ünïcödé", "a'b\"c;--"})
        EXPECT_EQ(MyUtils::UnscrambleCredential(MyUtils::ScrambleCredential(plain), false), plain) << plain;

    // The zero byte separates the two forms: text ends before it and gives "ab", while the hex
    // form keeps all four bytes.
    const uint8_t withZero[] = {'a', 'b', 0, 'c'};
    std::string hex = MyUtils::ScrambleBufferToHex(withZero, sizeof withZero);
    EXPECT_EQ(MyUtils::UnscrambleCredential(hex, false), "ab");
    EXPECT_EQ(MyUtils::UnscrambleCredential(hex, true), "61620063");
}

TEST(UnscrambleCredential, LowerCaseHexReadsLikeUpperCase)
{
    std::string hex = MyUtils::ScrambleCredential("password");
    std::string lower;
    // Only the digits A to F change. The cast keeps tolower within its defined argument range.
    for (char c : hex) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    EXPECT_EQ(MyUtils::UnscrambleCredential(lower, false), "password");
}

TEST(UnscrambleBlock, EveryByteValueOfASingleByteBlockComesBack)
{
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int v = 0; v < 256; ++v) {
        uint8_t b = static_cast<uint8_t>(v);
        MyUtils::ScrambleBlock(&b, 1);
        MyUtils::UnscrambleBlock(&b, 1);
        EXPECT_EQ(b, v);
    }
}

// 256 inputs with no repeated output fill all 256 byte values, so no two scrambled bytes can
// decode to the same one. This holds for the unscrambler alone, without relying on the scrambler.
TEST(UnscrambleBlock, SingleByteBlockIsAPermutation)
{
    std::vector<bool> seen(256, false);
    for (int v = 0; v < 256; ++v) {
        uint8_t b = static_cast<uint8_t>(v);
        MyUtils::UnscrambleBlock(&b, 1);
        EXPECT_FALSE(seen[b]) << "two inputs give " << int(b);
        seen[b] = true;
    }
}

} // namespace
