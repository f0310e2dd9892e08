#pragma once
// The lookups of the boards' command tables: row 0 answers a lookup that finds nothing, the others
// are searched in order.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace boardcodec {

// The first row after row 0 whose name contains text.
template <class Row, size_t N>
const Row& FindRowByName(const Row (&rows)[N], const char* text)
{
    for (size_t i = 1; i < N; ++i)
        if (std::strstr(rows[i].name, text)) return rows[i];
    return rows[0];
}

// The first row after row 0 with the code.
template <class Row, size_t N>
const Row& FindRowByCode(const Row (&rows)[N], uint8_t code)
{
    for (size_t i = 1; i < N; ++i)
        if (rows[i].code == code) return rows[i];
    return rows[0];
}

} // namespace boardcodec
