/*
 * Turns scrambled hexadecimal text back into the plain credential. The text becomes bytes, a copy
 * of them goes through four whole-buffer passes and then through block rounds, and the result is
 * returned as text or as hexadecimal. The tables are shared and constant, and the index formulas
 * depend on the buffer length, so the bytes must be unscrambled with exactly the length they were
 * scrambled with. Any change to a step or its order needs the mirrored change in ScrambleBytes or
 * ScrambleBlock.
 */
#include "fwk/credentials/CredentialDescrambler.h"

#include <utility>

#include "fwk/credentials/CredentialTables.h"

namespace MyUtils {
namespace {

int Nibble(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

uint8_t MapByte(uint8_t b, uint8_t addOdd, uint8_t addEven)
{
    return static_cast<uint8_t>(b + ((b & 1) ? addOdd : addEven));
}

} // namespace

std::vector<uint8_t> HexToBuffer(const std::string& hexText, std::size_t& length)
{
    // An odd last digit still gets a byte, as its high nibble: "ABC" gives (3 + 1) / 2 = 2 bytes,
    // 0xAB and 0xC0.
    length = (hexText.size() + 1) / 2;
    std::vector<uint8_t> bytes(length, 0);
    for (std::size_t i = 0; i < hexText.size(); ++i) {
        int v = Nibble(hexText[i]);
        bytes[i / 2] = static_cast<uint8_t>(bytes[i / 2] | ((i % 2 == 0) ? v << 4 : v));
    }
    return bytes;
}

std::string BufferToHex(const uint8_t* bytes, std::size_t length)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

void UnscrambleBlock(uint8_t* block, std::size_t size)
{
    const auto& t = credential::Get();
    const std::size_t bits = 8 * size;
    const uint32_t* perm = size == 4 ? t.bitPos32 : t.bitPos8;
    uint32_t value = 0;
    for (std::size_t j = 0; j < size; ++j) value |= static_cast<uint32_t>(block[j]) << (8 * j);
    for (unsigned round = 0; round < 8; ++round) {
        uint32_t mid = 0;
        for (std::size_t j = 0; j < size; ++j) {
            auto b = static_cast<uint8_t>((value >> (8 * j)) ^ t.s[credential::SubstIndex(t, round, j, size)]);
            mid |= static_cast<uint32_t>(MapByte(b, t.add[0], t.add[1])) << (8 * j);
        }
        uint32_t permuted = 0;
        const std::size_t offset = credential::PermOffset(t, round, size);
        // perm holds each bit number once, so whatever the offset, no two bits land in the same
        // place and the step can be undone.
        for (std::size_t j = 0; j < bits; ++j)
            if (mid & (1u << j)) permuted |= 1u << perm[(offset + j) % bits];
        value = 0;
        for (std::size_t j = 0; j < size; ++j) {
            // The second substitution reads the table from the other end: where the first used
            // index 10, this one uses 245.
            auto b = static_cast<uint8_t>((permuted >> (8 * j)) ^ t.s[255 - credential::SubstIndex(t, round, j, size)]);
            value |= static_cast<uint32_t>(MapByte(b, t.add[2], t.add[3])) << (8 * j);
        }
    }
    for (std::size_t j = 0; j < size; ++j) block[j] = static_cast<uint8_t>(value >> (8 * j));
}

void UnscrambleBytes(uint8_t* buffer, std::size_t n)
{
    if (n == 0) return;
    const auto& t = credential::Get();
    if (n != 1) {
        for (unsigned pass = 0; pass < 4; ++pass) {
            // The index depends on position, length and pass but not on the data, so the same XOR
            // also undoes this step.
            for (std::size_t i = 0; i < n; ++i) buffer[i] ^= t.s[credential::MixIndex(t, i, n, pass)];
            if (n < 512) {
                // The entry is chosen by differences between neighbouring bytes, which a common
                // addend leaves alone: 10, 20 and 15, 25 both give 246 and 10. The inverse can
                // therefore find the same entry from the shifted bytes.
                uint8_t add = credential::OffsetEntry(t, buffer, n);
                for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<uint8_t>(buffer[i] + add);
            }
            for (std::size_t r = 0; r < n; ++r) std::swap(buffer[r], buffer[credential::SwapPartner(t, r, n, pass)]);
        }
    }
    // For n = 7 the order is byte 0, bytes 0 to 3 as a block, byte 5, byte 6. Byte 0 is changed
    // twice, so the single step must stay ahead of the block.
    if (n % 4 != 0) UnscrambleBlock(buffer, 1);
    for (std::size_t off = 0; off + 4 <= n; off += 4) UnscrambleBlock(buffer + off, 4);
    if (n % 4 == 3) UnscrambleBlock(buffer + n - 2, 1);
    if (n % 4 == 2 || n % 4 == 3) UnscrambleBlock(buffer + n - 1, 1);
}

std::string UnscrambleBuffer(const uint8_t* bytes, std::size_t length, bool asHex)
{
    std::vector<uint8_t> copy(bytes, bytes + length);
    copy.push_back(0);
    // The appended zero lies beyond length and takes no part in the transform.
    UnscrambleBytes(copy.data(), length);
    if (asHex) return BufferToHex(copy.data(), length);
    std::size_t end = 0;
    while (end < length && copy[end] != 0) ++end;
    return std::string(reinterpret_cast<const char*>(copy.data()), end);
}

std::string UnscrambleCredential(const std::string& hexText, bool asHex)
{
    if (hexText.empty()) return std::string();
    std::size_t length = 0;
    std::vector<uint8_t> bytes = HexToBuffer(hexText, length);
    return UnscrambleBuffer(bytes.data(), length, asHex);
}

} // namespace MyUtils
