/*
 * Computes the program's checksums and digests, converts between bytes and hexadecimal text, and
 * supplies random bytes and numbers. The CRCs take a byte per table lookup, except the Kermit
 * pair, which calculates each step. Digests of a buffer go through one OpenSSL helper, while a
 * file is hashed block by block. Unseeded random calls share one generator, seeded on first use
 * and guarded by its mutex; a seeded call builds its own.
 */
#include "fwk/util/Checksums.h"

#include "fwk/util/CoinLinkCrcTable.h"

#include <openssl/evp.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

namespace {

// Runs each index through eight right shifts, so that the loops can handle a whole byte with one
// lookup. With poly 0xA001, entry 1 is 0xA001 after the first shift and 0xC0C1 after the eighth.
constexpr std::array<uint16_t, 256> MakeReflectedTable(uint16_t poly)
{
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ poly : crc >> 1;
        t[i] = static_cast<uint16_t>(crc);
    }
    return t;
}

// The index starts in the high byte because this CRC shifts left. Bits pushed above bit 15 are
// ignored by the 0x8000 test and dropped by the final cast: with poly 0x1021, entry 1 reaches
// 0x8000 after seven shifts and ends as 0x1021.
constexpr std::array<uint16_t, 256> MakeMsbFirstTable(uint16_t poly)
{
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ poly : crc << 1;
        t[i] = static_cast<uint16_t>(crc);
    }
    return t;
}

constexpr std::array<uint32_t, 256> MakeCrc32Table()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        t[i] = crc;
    }
    return t;
}

// Built at compile time, so the tables need neither a lock nor an initialization order.
constexpr auto kArcTable = MakeReflectedTable(0xA001);
constexpr auto kCcittTable = MakeMsbFirstTable(0x1021);
constexpr auto kCrc32Table = MakeCrc32Table();

// The low byte of the register XORed with the data byte picks the entry, so table must have 256 of
// them. With length 0 the register comes back unchanged.
uint16_t ReflectedTableLoop(uint16_t crc, const uint8_t* data, std::size_t length, const uint16_t* table)
{
    for (std::size_t i = 0; i < length; ++i)
        crc = static_cast<uint16_t>((crc >> 8) ^ table[(crc ^ data[i]) & 0xFF]);
    return crc;
}

// Two rounds per byte, low nibble first. Multiplying a nibble by 0x1081 stands in for a 16-entry
// table: it puts copies at bits 0, 7 and 12, which cannot overlap, so nothing carries. From
// register 0, byte 0x01 gives x = 0x1081, then 0x0108 ^ 0x1081 = 0x1189.
uint16_t KermitLoop(uint16_t crc, const uint8_t* data, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned b = data[i];
        const unsigned x = (crc >> 4) ^ (((crc ^ b) & 0xF) * 0x1081u);
        crc = static_cast<uint16_t>((x >> 4) ^ ((((b >> 4) ^ x) & 0xF) * 0x1081u));
    }
    return crc;
}

// Hashes prefix and then data with nothing between them. out must have room for the whole digest
// of md, at most EVP_MAX_MD_SIZE bytes.
bool Digest(const EVP_MD* md, const std::string& prefix, const void* data, std::size_t length, unsigned char* out,
            unsigned int* outLength)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1)
        return false;
    if (!prefix.empty() && EVP_DigestUpdate(ctx.get(), prefix.data(), prefix.size()) != 1)
        return false;
    // Skipped for empty input, so data may be null when length is 0.
    if (length > 0 && EVP_DigestUpdate(ctx.get(), data, length) != 1)
        return false;
    return EVP_DigestFinal_ex(ctx.get(), out, outLength) == 1;
}

std::string DigestHex(const EVP_MD* md, const std::string& prefix, const void* data, std::size_t length)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int outLength = 0;
    if (!Digest(md, prefix, data, length, out, &outLength))
        return {};
    return HexEncode(out, outLength, false);
}

// The process-wide generator, seeded once from the random device. Every word passes through the
// 0..0x7FFFFFFF distribution, so its top bit is always clear.
struct MainEngine {
    std::mutex mutex;
    std::mt19937 engine;
    std::uniform_int_distribution<uint32_t> words{0, 0x7FFFFFFF};

    MainEngine()
    {
        std::vector<uint8_t> bytes(19968);
        const std::size_t got = ReadUrandom(bytes.data(), bytes.size());
        if (got < bytes.size()) {
            // Without the random device the generator still must not repeat between runs.
            std::random_device rd;
            for (std::size_t i = got; i < bytes.size(); ++i)
                bytes[i] = static_cast<uint8_t>(rd());
        }
        std::seed_seq seq(bytes.begin(), bytes.end());
        engine.seed(seq);
    }
};

// Built by the first call, which also reads the random device; concurrent first calls wait for it.
// Hold the mutex while using engine or words.
MainEngine& Main()
{
    static MainEngine engine;
    return engine;
}

// Takes no lock, so a caller passing the shared engine must hold its mutex. Bytes go out low first
// on any processor. A partial last group still uses up a whole word: for count 6, the second word
// gives only its two low bytes.
void FillWords(std::mt19937& engine, std::uniform_int_distribution<uint32_t>& words, uint8_t* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; i += 4) {
        const uint32_t w = words(engine);
        const uint8_t le[4] = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w >> 16),
                               static_cast<uint8_t>(w >> 24)};
        std::memcpy(out + i, le, std::min<std::size_t>(4, count - i));
    }
}

} // namespace

uint16_t CRC16_ARC(uint16_t initial, const uint8_t* data, uint16_t length)
{
    return ReflectedTableLoop(initial, data, length, kArcTable.data());
}

// Here the high byte of the register picks the entry, and the cast cuts off what the left shift
// pushes out. From initial 0, the single byte 0x01 gives 0x1021.
uint16_t CRC16_CCITT(uint16_t initial, const uint8_t* data, uint16_t length)
{
    uint16_t crc = initial;
    for (uint16_t i = 0; i < length; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ kCcittTable[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

// The early return is the difference from the other overload: KermitLoop alone would give back
// initial for no data.
uint16_t CRC16_Kermit(uint16_t initial, const uint8_t* data, uint16_t length)
{
    if (length == 0)
        return 0;
    return KermitLoop(initial, data, length);
}

uint16_t CRC16_Kermit(const uint8_t* data, int length, uint16_t initial)
{
    // Tested before the cast, which would turn a negative length into a huge one.
    if (length <= 0)
        return initial;
    return KermitLoop(initial, data, static_cast<std::size_t>(length));
}

uint16_t CRC16_CoinTable(uint16_t initial, const uint8_t* data, uint16_t length)
{
    return ReflectedTableLoop(initial, data, length, kCoinLinkCrcTable);
}

// Each call starts afresh, so a message must be passed whole. Length 0 gives 0, as the two XORs
// cancel out.
uint32_t CRC32(uint32_t /*ignored*/, const uint8_t* data, std::size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ kCrc32Table[(crc ^ data[i]) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}

bool MD5OfBuffer(const void* data, std::size_t length, uint8_t digest[16])
{
    unsigned int outLength = 0;
    return Digest(EVP_md5(), {}, data, length, digest, &outLength);
}

std::string MD5Hex(const void* data, std::size_t length)
{
    return DigestHex(EVP_md5(), {}, data, length);
}

bool MD5OfFile(const std::string& path, uint8_t digest[16])
{
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        return false;
    // Reading in blocks keeps memory use the same for a file of any size.
    std::vector<unsigned char> block(262144);
    std::size_t n;
    while ((n = std::fread(block.data(), 1, block.size(), f.get())) > 0) {
        if (EVP_DigestUpdate(ctx.get(), block.data(), n) != 1)
            return false;
    }
    // A read error part way (a directory, a failing disk) must not pass as the digest of the part read.
    if (std::ferror(f.get()))
        return false;
    unsigned int outLength = 0;
    return EVP_DigestFinal_ex(ctx.get(), digest, &outLength) == 1;
}

bool MD5OfExecutable(uint8_t digest[16])
{
    std::memset(digest, 0, 16);
    char path[256];
    // readlink writes no terminator; asking for one byte less than the array leaves room for it at
    // path[n].
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    return MD5OfFile(path, digest);
}

std::string SHA1WithPrefix(const void* data, std::size_t length, const std::string& prefix)
{
    return DigestHex(EVP_sha1(), prefix, data, length);
}

std::string SHA256WithPrefix(const void* data, std::size_t length, const std::string& prefix)
{
    return DigestHex(EVP_sha256(), prefix, data, length);
}

std::string HexEncode(const void* data, std::size_t length, bool upperCase)
{
    static constexpr char kLower[] = "0123456789abcdef";
    static constexpr char kUpper[] = "0123456789ABCDEF";
    const char* digits = upperCase ? kUpper : kLower;
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string out(length * 2, '0');
    for (std::size_t i = 0; i < length; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0xF];
    }
    return out;
}

int HexDigitOf(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The returned count depends only on the length of the text, not on whether its characters are
// digits. "abc" is read as "0abc" and gives 0x0A, 0xBC and the count 2.
std::size_t HexDecode(const std::string& text, uint8_t* bytes)
{
    const std::string padded = (text.size() % 2) ? "0" + text : text;
    const std::size_t count = padded.size() / 2;
    for (std::size_t i = 0; i < count; ++i) {
        const int hi = HexDigitOf(padded[2 * i]);
        const int lo = HexDigitOf(padded[2 * i + 1]);
        // As a base-16 read of the pair: a bad first digit reads nothing, a bad second stops after one.
        if (hi < 0)
            bytes[i] = 0;
        else if (lo < 0)
            bytes[i] = static_cast<uint8_t>(hi);
        else
            bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return count;
}

std::size_t ReadUrandom(void* buffer, std::size_t count)
{
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen("/dev/urandom", "rb"), &std::fclose);
    if (!f)
        return 0;
    return std::fread(buffer, 1, count, f.get());
}

void RandomBytes(void* buffer, std::size_t count, const uint8_t* seed, std::size_t seedLength)
{
    auto* out = static_cast<uint8_t*>(buffer);
    if (seed && seedLength) {
        // Only the first 624 bytes of the seed take part. The private engine needs no lock and
        // leaves the shared sequence where it was.
        std::seed_seq seq(seed, seed + std::min<std::size_t>(seedLength, 624));
        std::mt19937 engine(seq);
        std::uniform_int_distribution<uint32_t> words{0, 0x7FFFFFFF};
        FillWords(engine, words, out, count);
        return;
    }
    MainEngine& m = Main();
    std::lock_guard<std::mutex> lock(m.mutex);
    FillWords(m.engine, m.words, out, count);
}

int RandomInt(int a, int b)
{
    MainEngine& m = Main();
    // The distribution requires its lower bound first, so the arguments are sorted: RandomInt(6,
    // 1) draws from 1 to 6.
    std::uniform_int_distribution<int> range(std::min(a, b), std::max(a, b));
    std::lock_guard<std::mutex> lock(m.mutex);
    return range(m.engine);
}

std::string RandomHex(std::size_t count, const uint8_t* seed, std::size_t seedLength)
{
    std::vector<uint8_t> bytes(count);
    RandomBytes(bytes.data(), count, seed, seedLength);
    return HexEncode(bytes.data(), count, false);
}
