#pragma once
// The ID readers' known-key tables: up to ten entries of an ID each; a key's index is the first
// entry equal to its ID (1 to 10), 0 for a key no entry names. An empty entry (all bytes 0) never
// matches, and an ID of all 0x00 or all 0xFF bytes is no key at all (a shorted or open line).
#include <cstddef>
#include <cstdint>

namespace idreader {

constexpr int kKnownKeys = 10;

// True when the ID is all 0x00 or all 0xFF.
bool IsBlankId(const uint8_t* id, size_t size);
// table: kKnownKeys entries of size bytes, or null. 1..10, or 0.
int KnownKeyIndex(const uint8_t* table, const uint8_t* id, size_t size);

} // namespace idreader
