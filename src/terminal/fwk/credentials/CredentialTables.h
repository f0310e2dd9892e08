#pragma once
// The constants and index formulas shared by the credential descrambler and its inverse.
#include <cstddef>
#include <cstdint>

namespace MyUtils::credential {

struct Tables {
    uint8_t s[256];          // substitution table
    uint32_t bitPos32[32];   // bit permutation of 4-byte blocks
    uint32_t roundA[8];      // first set of round parameters (permutation offsets)
    uint32_t roundB[8];      // second set of round parameters (substitution indexes)
    uint32_t bitPos8[8];     // bit permutation of 1-byte blocks
    uint8_t add[4];          // byte addends; all even, so a byte keeps its parity and the step inverts
};

const Tables& Get();

// S index of the mixing step for byte i of n in a pass.
inline std::size_t MixIndex(const Tables& t, std::size_t i, std::size_t n, unsigned pass)
{
    return (i * (t.bitPos32[i % 32] + 1) + n * 3 + pass * 17) & 0xFF;
}
// S index of the offset step from the smallest and largest cyclic difference.
inline std::size_t OffsetIndex(unsigned minDiff, unsigned maxDiff) { return (minDiff * 7 + maxDiff * 3) & 0xFF; }
// Swap partner of position r in a pass.
std::size_t SwapPartner(const Tables& t, std::size_t r, std::size_t n, unsigned pass);
// S index of the substitution of byte j of a block in a round.
inline std::size_t SubstIndex(const Tables& t, unsigned round, std::size_t j, std::size_t size)
{
    return (t.roundB[round] % (8 * size) + round * 31 + j * 7 + size * 13) & 0xFF;
}
// Offset of the permutation in a round.
inline std::size_t PermOffset(const Tables& t, unsigned round, std::size_t size) { return t.roundA[round] % (8 * size); }
// The cyclic-difference offset entry for n bytes (the same before and after the offset is added).
uint8_t OffsetEntry(const Tables& t, const uint8_t* buffer, std::size_t n);

} // namespace MyUtils::credential
