#pragma once
// The ID readers' known-key tables: up to ten entries of an ID each; a key's index is the first
// entry equal to its ID (1 to 10), 0 for a key no entry names. An empty entry (all bytes 0) never
// matches, and an ID of all 0x00 or all 0xFF bytes is no key at all (a shorted or open line).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace idreader {

constexpr int kKnownKeys = 10;

// True when the ID is all 0x00 or all 0xFF.
bool IsBlankId(const uint8_t* id, size_t size);
// table: kKnownKeys entries of size bytes, or null. 1..10, or 0.
int KnownKeyIndex(const uint8_t* table, const uint8_t* id, size_t size);

// The readers' ID getter: -1 when both outputs are null; 1 when no key is held (index below 0);
// 0 with the index and the ID bytes, all read under the reader's ID lock.
template <size_t N>
int ReadHeldId(std::mutex& idMutex, const int16_t& heldIndex, const std::array<uint8_t, N>& heldId, int16_t* index,
               uint8_t* id)
{
    if (!index && !id) return -1;
    std::lock_guard<std::mutex> lock(idMutex);
    if (heldIndex < 0) return 1;
    if (index) *index = heldIndex;
    if (id) std::copy(heldId.begin(), heldId.end(), id);
    return 0;
}

} // namespace idreader
