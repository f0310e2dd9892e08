/*
 * Compares the checksum, digest, hex and random helpers with published check values and with each
 * other. The CRC-16 variants run as one parameterised test over a table, and the digests loop over
 * known messages. HexEncode links the parts: it turns raw digests and random bytes into text that
 * can be compared with the functions returning hex directly. The edge cases pin down what callers
 * may rely on for empty input, long input, bad digits and reversed ranges.
 */
#include "fwk/util/Checksums.h"
#include "fwk/util/CoinLinkCrcTable.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const uint8_t* Bytes(const char* s)
{
    return reinterpret_cast<const uint8_t*>(s);
}

const char kCheck[] = "123456789";

struct Crc16Case {
    const char* name;
    // CRC16_Kermit is overloaded, and this pointer type selects the form that takes the initial
    // value first.
    uint16_t (*fn)(uint16_t, const uint8_t*, uint16_t);
    uint16_t initial;
    uint16_t expected;
};

class Crc16CheckValue : public ::testing::TestWithParam<Crc16Case> {};

TEST_P(Crc16CheckValue, OfTheNineDigits)
{
    const auto& c = GetParam();
    // 9 leaves out the terminating zero of kCheck.
    EXPECT_EQ(c.fn(c.initial, Bytes(kCheck), 9), c.expected) << c.name;
}

// One function serves two standards that differ only in the initial value: CRC16_Kermit from
// 0x0000 gives KERMIT, from 0xFFFF MCRF4XX.
INSTANTIATE_TEST_SUITE_P(
    Standard, Crc16CheckValue,
    ::testing::Values(Crc16Case{"KERMIT", CRC16_Kermit, 0x0000, 0x2189},
                      Crc16Case{"MCRF4XX", CRC16_Kermit, 0xFFFF, 0x6F91},
                      Crc16Case{"ARC", CRC16_ARC, 0x0000, 0xBB3D},
                      Crc16Case{"MODBUS", CRC16_ARC, 0xFFFF, 0x4B37},
                      Crc16Case{"XMODEM", CRC16_CCITT, 0x0000, 0x31C3},
                      Crc16Case{"IBM-3740", CRC16_CCITT, 0xFFFF, 0x29B1}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Test names may hold only letters, digits and underscores, so "IBM-3740" becomes
        // "IBM_3740".
        for (auto& ch : n)
            if (ch == '-')
                ch = '_';
        return n;
    });

TEST(Crc16, NoDataGivesTheInitialValueExceptTheKermitFramingForm)
{
    EXPECT_EQ(CRC16_ARC(0x1234, Bytes(""), 0), 0x1234);
    EXPECT_EQ(CRC16_CCITT(0x1234, Bytes(""), 0), 0x1234);
    EXPECT_EQ(CRC16_CoinTable(0x1234, Bytes(""), 0), 0x1234);
    // The two Kermit forms differ on empty data: with the initial value first the result is 0,
    // with it last the initial value comes back. Swapping one form for the other changes what an
    // empty message yields.
    EXPECT_EQ(CRC16_Kermit(0x1234, Bytes(""), 0), 0);
    EXPECT_EQ(CRC16_Kermit(Bytes(""), 0, 0x1234), 0x1234);
    EXPECT_EQ(CRC16_Kermit(Bytes(kCheck), 9, 0), 0x2189);
}

TEST(Crc16, CoinTableRunsTheReflectedLoopOverTheBoardTable)
{
    // One byte from 0 indexes the table directly; a second byte folds the high half back in.
    for (unsigned b : {0x00u, 0x01u, 0x7Fu, 0xA5u, 0xFFu}) {
        const uint8_t one[1] = {static_cast<uint8_t>(b)};
        EXPECT_EQ(CRC16_CoinTable(0, one, 1), kCoinLinkCrcTable[b]);
    }
    const uint8_t two[2] = {0x31, 0xC7};
    // The register starts at 0, so the first byte is the index itself. For the second byte the low
    // half of the register picks the entry and the high half moves down.
    const uint16_t first = kCoinLinkCrcTable[0x31 ^ 0x00];
    const uint16_t expected = static_cast<uint16_t>((first >> 8) ^ kCoinLinkCrcTable[(first ^ 0xC7) & 0xFF]);
    EXPECT_EQ(CRC16_CoinTable(0, two, 2), expected);
    // An initial value enters the first index and the shifted register.
    const uint8_t x[1] = {0x10};
    // The low half 0x12 ^ 0x10 gives index 0x02, and the high half 0xAB moves down to 0x00AB.
    EXPECT_EQ(CRC16_CoinTable(0xAB12, x, 1), static_cast<uint16_t>(0x00AB ^ kCoinLinkCrcTable[0x02]));
}

TEST(Crc32, CheckValueAndLengthsBeyondSixteenBits)
{
    // The result is the standard CRC-32 check value although 0xDEADBEEF goes in, so the first
    // argument does not alter it.
    EXPECT_EQ(CRC32(0xDEADBEEF, Bytes(kCheck), 9), 0xCBF43926u);
    EXPECT_EQ(CRC32(0, Bytes(""), 0), 0u);
    // 40000 bytes: a length cut to a signed 16-bit count would give the CRC of nothing.
    std::vector<uint8_t> zeros(40000, 0);
    // As a signed 16-bit number 40000 would be -25536. The next line also rules out a length
    // capped at 32767.
    EXPECT_NE(CRC32(0, zeros.data(), zeros.size()), 0u);
    EXPECT_NE(CRC32(0, zeros.data(), zeros.size()), CRC32(0, zeros.data(), 32767));
}

// A null md5 skips the MD5 checks, which take no prefix; the SHA functions digest prefix and data
// as one message.
struct DigestCase {
    const char* data;
    const char* prefix;
    const char* md5;
    const char* sha1;
    const char* sha256;
};

const DigestCase kDigests[] = {
    {"", "", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    // The prefix counts as the start of the message: "a" + "bc" digests as "abc".
    {"bc", "a", nullptr, "a9993e364706816aba3e25717850c26c9cd0d89d",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"", "abc", nullptr, "a9993e364706816aba3e25717850c26c9cd0d89d",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
};

TEST(Digests, KnownVectors)
{
    for (const auto& c : kDigests) {
        SCOPED_TRACE(std::string(c.prefix) + "|" + c.data);
        const std::size_t n = std::strlen(c.data);
        if (c.md5) {
            EXPECT_EQ(MD5Hex(c.data, n), c.md5);
            uint8_t digest[16];
            // The raw digest must agree with the hex form checked above.
            ASSERT_TRUE(MD5OfBuffer(c.data, n, digest));
            EXPECT_EQ(HexEncode(digest, 16, false), c.md5);
        }
        EXPECT_EQ(SHA1WithPrefix(c.data, n, c.prefix), c.sha1);
        EXPECT_EQ(SHA256WithPrefix(c.data, n, c.prefix), c.sha256);
    }
}

TEST(Digests, FileDigestReadsPastOneBlockAndRefusesMissingFiles)
{
    const auto path = std::filesystem::temp_directory_path() / ("md5file_" + std::to_string(::getpid()));
    // 524305 bytes: two blocks of 262144 and a tail of 17, so a reader using that block size also
    // meets a short last read.
    std::string content(262144 * 2 + 17, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 31 + 7);
    // The temporary stream is closed at the end of this statement, so the whole content is in the
    // file before it is digested.
    std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));

    uint8_t fromFile[16];
    ASSERT_TRUE(MD5OfFile(path.string(), fromFile));
    EXPECT_EQ(HexEncode(fromFile, 16, false), MD5Hex(content.data(), content.size()));
    // With the file removed, the same path serves as the missing file below.
    std::filesystem::remove(path);

    EXPECT_FALSE(MD5OfFile(path.string(), fromFile));
    EXPECT_FALSE(MD5OfFile(std::filesystem::temp_directory_path().string(), fromFile)) << "a directory";

    uint8_t self[16];
    EXPECT_TRUE(MD5OfExecutable(self));
    uint8_t again[16];
    // On Linux this link leads to the running program, giving an independent way to the same
    // digest.
    ASSERT_TRUE(MD5OfFile("/proc/self/exe", again));
    EXPECT_EQ(0, std::memcmp(self, again, 16));
}

TEST(Hex, EncodeAndDecode)
{
    const uint8_t bytes[] = {0x0A, 0xFF};
    EXPECT_EQ(HexEncode(bytes, 2, false), "0aff");
    EXPECT_EQ(HexEncode(bytes, 2, true), "0AFF");
    EXPECT_EQ(HexEncode(bytes, 0, true), "");

    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"0aFF", {0x0A, 0xFF}},
        {"abc", {0x0A, 0xBC}},   // odd length reads with a 0 in front
        {"x1", {0x00}},          // bad first digit reads nothing
        {"7z", {0x07}},          // bad second digit stops after the first
        {"", {}},
    };
    for (const auto& c : cases) {
        // Room for one byte per two digits, rounded up: "abc" gets 2. The 0xEE filling shows up in
        // the comparison if the decoder leaves a byte unwritten, so the zero for "x1" must really
        // be stored. "7z" gives 0x07, not 0x70.
        std::vector<uint8_t> out((std::strlen(c.text) + 1) / 2, 0xEE);
        EXPECT_EQ(HexDecode(c.text, out.data()), c.bytes.size()) << c.text;
        EXPECT_EQ(out, c.bytes) << c.text;
    }
}

TEST(Random, SeededBytesRepeatAndKeepTheTopBitOfEachWordClear)
{
    const uint8_t seed[] = {1, 2, 3, 4, 5};
    std::vector<uint8_t> a(64), b(64), other(64);
    RandomBytes(a.data(), a.size(), seed, sizeof(seed));
    RandomBytes(b.data(), b.size(), seed, sizeof(seed));
    const uint8_t seed2[] = {1, 2, 3, 4, 6};
    RandomBytes(other.data(), other.size(), seed2, sizeof(seed2));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);
    // Bytes 3, 7, 11 and so on are the top bytes of little-endian 4-byte words; a value below 0x80
    // means the highest bit is clear.
    for (std::size_t i = 3; i < a.size(); i += 4)
        EXPECT_LT(a[i], 0x80) << i;

    // A count of 5 writes exactly 5 bytes (the first of the second word).
    uint8_t guard[8];
    std::memset(guard, 0xCC, sizeof(guard));
    RandomBytes(guard, 5, seed, sizeof(seed));
    EXPECT_EQ(0, std::memcmp(guard, a.data(), 5));
    EXPECT_EQ(guard[5], 0xCC);
    EXPECT_EQ(guard[6], 0xCC);

    // The count is in bytes, so 4 gives 8 hex digits, and the same seed gives the same first bytes
    // as a.
    EXPECT_EQ(RandomHex(4, seed, sizeof(seed)), HexEncode(a.data(), 4, false));
}

TEST(Random, IntegersStayInTheRangeWhicheverWayItIsGiven)
{
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        // The larger bound comes first on purpose. Both ends belong to the range, which makes 9
        // values, so 2000 draws should meet -3 and 5 with near certainty.
        const int v = RandomInt(5, -3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 5);
        sawLow |= v == -3;
        sawHigh |= v == 5;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(RandomInt(7, 7), 7);

    std::vector<uint8_t> x(32), y(32);
    // Without a seed two calls must differ; 32 equal random bytes by chance are out of the
    // question in practice.
    RandomBytes(x.data(), x.size());
    RandomBytes(y.data(), y.size());
    EXPECT_NE(x, y);
    EXPECT_EQ(ReadUrandom(x.data(), x.size()), x.size());
}

} // namespace
