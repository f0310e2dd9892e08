#include "fwk/credentials/CredentialTables.h"

#include <utility>

namespace MyUtils::credential {
namespace {

// The tables come from a fixed generator seed, so the station and the scramble tool agree
// without a table listing in the source.
uint32_t Next(uint32_t& x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

Tables Build()
{
    Tables t{};
    uint32_t x = 0x5A17C3E1u;
    for (auto& b : t.s) b = static_cast<uint8_t>(Next(x) >> 11);
    for (uint32_t i = 0; i < 32; ++i) t.bitPos32[i] = i;
    for (uint32_t i = 31; i > 0; --i) std::swap(t.bitPos32[i], t.bitPos32[Next(x) % (i + 1)]);
    for (auto& v : t.roundA) v = Next(x);
    for (auto& v : t.roundB) v = Next(x);
    for (uint32_t i = 0; i < 8; ++i) t.bitPos8[i] = i;
    for (uint32_t i = 7; i > 0; --i) std::swap(t.bitPos8[i], t.bitPos8[Next(x) % (i + 1)]);
    for (auto& a : t.add) a = static_cast<uint8_t>((Next(x) >> 7) & 0xFE);
    return t;
}

} // namespace

const Tables& Get()
{
    static const Tables tables = Build();
    return tables;
}

std::size_t SwapPartner(const Tables& t, std::size_t r, std::size_t n, unsigned pass)
{
    // k = ceil(log2(n) / 8), the bytes needed to count to n: the bit length of n - 1, in bytes.
    std::size_t bits = 0;
    for (std::size_t v = n - 1; v > 0; v >>= 1) ++bits;
    std::size_t k = (bits + 7) / 8;
    uint64_t p = 1;
    for (std::size_t m = 0; m < k; ++m) p *= t.s[(r * 5 + m * 53 + n + pass * 29) & 0xFF];
    return static_cast<std::size_t>(p % n);
}

uint8_t OffsetEntry(const Tables& t, const uint8_t* buffer, std::size_t n)
{
    unsigned lo = 255, hi = 0;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned d = static_cast<uint8_t>(buffer[i] - buffer[i == 0 ? n - 1 : i - 1]);
        if (d < lo) lo = d;
        if (d > hi) hi = d;
    }
    return t.s[OffsetIndex(lo, hi)];
}

} // namespace MyUtils::credential
