/*
 * Recognises blank IDs and looks IDs up in a flat table of equal-sized entries.
 */
#include "drv/idreader/codec/KnownKeys.h"

#include <cstring>

namespace idreader {

bool IsBlankId(const uint8_t* id, size_t size)
{
    bool zeros = true, ones = true;
    for (size_t i = 0; i < size; ++i) {
        zeros = zeros && id[i] == 0x00;
        ones = ones && id[i] == 0xFF;
    }
    return zeros || ones;
}

int KnownKeyIndex(const uint8_t* table, const uint8_t* id, size_t size)
{
    if (!table) return 0;
    for (int entry = 0; entry < kKnownKeys; ++entry) {
        const uint8_t* known = table + static_cast<size_t>(entry) * size;
        bool empty = true;
        for (size_t i = 0; i < size; ++i) empty = empty && known[i] == 0;
        // Empty entries are skipped but still count: a match in the third entry gives 3 even if
        // the first two are empty.
        if (!empty && std::memcmp(known, id, size) == 0) return entry + 1;
    }
    return 0;
}

} // namespace idreader
