/*
 * Produces the scrambled form that UnscrambleBytes can read, by undoing its steps from last to
 * first. The block rounds are undone before the four whole-buffer passes, and inside each round
 * and pass the order is reversed as well. Both directions take their indexes from the same
 * formulas and tables, so only the order and the sign of the additions differ. The result leaves
 * as hexadecimal text through BufferToHex.
 */
#include "fwk/credentials/CredentialScrambler.h"

#include <utility>
#include <vector>

#include "fwk/credentials/CredentialDescrambler.h"
#include "fwk/credentials/CredentialTables.h"

namespace MyUtils {
namespace {

// Inverse of the descrambler's byte mapping: the addends are even, so the parity of the mapped
// byte tells which one was added.
uint8_t UnmapByte(uint8_t m, uint8_t addOdd, uint8_t addEven)
{
    // With addends 6 for odd and 10 for even, 250 was mapped to 260 - 256 = 4; 4 is even, so 4 -
    // 10 wraps back to 250.
    return static_cast<uint8_t>(m - ((m & 1) ? addOdd : addEven));
}

} // namespace

void ScrambleBlock(uint8_t* block, std::size_t size)
{
    const auto& t = credential::Get();
    const std::size_t bits = 8 * size;
    const uint32_t* perm = size == 4 ? t.bitPos32 : t.bitPos8;
    uint32_t value = 0;
    for (std::size_t j = 0; j < size; ++j) value |= static_cast<uint32_t>(block[j]) << (8 * j);
    for (int round = 7; round >= 0; --round) {
        const auto r = static_cast<unsigned>(round);
        uint32_t permuted = 0;
        for (std::size_t j = 0; j < size; ++j) {
            // The forward round ends with XOR and then mapping, so the mapping has to come off
            // before the XOR.
            auto b = UnmapByte(static_cast<uint8_t>(value >> (8 * j)), t.add[2], t.add[3]);
            b = static_cast<uint8_t>(b ^ t.s[255 - credential::SubstIndex(t, r, j, size)]);
            permuted |= static_cast<uint32_t>(b) << (8 * j);
        }
        uint32_t mid = 0;
        const std::size_t offset = credential::PermOffset(t, r, size);
        // Fetches bit j from the place the forward permutation sent it to, using the same offset.
        for (std::size_t j = 0; j < bits; ++j)
            if (permuted & (1u << perm[(offset + j) % bits])) mid |= 1u << j;
        value = 0;
        for (std::size_t j = 0; j < size; ++j) {
            auto b = UnmapByte(static_cast<uint8_t>(mid >> (8 * j)), t.add[0], t.add[1]);
            b = static_cast<uint8_t>(b ^ t.s[credential::SubstIndex(t, r, j, size)]);
            value |= static_cast<uint32_t>(b) << (8 * j);
        }
    }
    for (std::size_t j = 0; j < size; ++j) block[j] = static_cast<uint8_t>(value >> (8 * j));
}

void ScrambleBytes(uint8_t* buffer, std::size_t n)
{
    if (n == 0) return;
    const auto& t = credential::Get();
    // The descrambler's steps undone in reverse order.
    if (n % 4 == 2 || n % 4 == 3) ScrambleBlock(buffer + n - 1, 1);
    if (n % 4 == 3) ScrambleBlock(buffer + n - 2, 1);
    // Counting down to 4 keeps the unsigned offset from wrapping. For n = 7 it starts at 4 and
    // handles the one block at bytes 0 to 3.
    for (std::size_t off = (n / 4) * 4; off >= 4; off -= 4) ScrambleBlock(buffer + off - 4, 4);
    if (n % 4 != 0) ScrambleBlock(buffer, 1);
    // The forward transform gives a single byte no passes, only its block rounds.
    if (n == 1) return;
    for (int pass = 3; pass >= 0; --pass) {
        const auto p = static_cast<unsigned>(pass);
        // Each swap is its own inverse, but swaps can share positions, so the last one made has to
        // be undone first. The test before the decrement lets r reach 0 without wrapping.
        for (std::size_t r = n; r-- > 0;) std::swap(buffer[r], buffer[credential::SwapPartner(t, r, n, p)]);
        if (n < 512) {
            // Must be read after the swaps are undone, because the differences depend on the byte
            // order.
            uint8_t add = credential::OffsetEntry(t, buffer, n);
            for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<uint8_t>(buffer[i] - add);
        }
        for (std::size_t i = 0; i < n; ++i) buffer[i] ^= t.s[credential::MixIndex(t, i, n, p)];
    }
}

std::string ScrambleBufferToHex(const uint8_t* bytes, std::size_t length)
{
    std::vector<uint8_t> copy(bytes, bytes + length);
    ScrambleBytes(copy.data(), length);
    return BufferToHex(copy.data(), length);
}

std::string ScrambleCredential(const std::string& plainText)
{
    return ScrambleBufferToHex(reinterpret_cast<const uint8_t*>(plainText.data()), plainText.size());
}

} // namespace MyUtils
