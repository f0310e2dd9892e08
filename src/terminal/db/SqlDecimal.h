#pragma once
// Exact decimal texts for amounts that cross into the database. Amounts are integer cents in the
// station; the database holds some of them as currency units with decimals, and a few callers
// hand over amounts already written as decimal texts. Both are checked here and bound as text,
// which the server converts to the column's exact numeric type.
#include <cstdint>
#include <string>

namespace SqlDecimal {

// Integer cents written as currency units with two decimals: 12345 -> "123.45", -5 -> "-0.05".
std::string CentsToText(int64_t cents);

// True for a plain decimal number: an optional sign, digits, and optionally a point followed by
// digits ("12", "-0.500", "3."  and ".5" are refused, as are blanks, exponents and anything else).
bool IsDecimalLiteral(const std::string& text);

} // namespace SqlDecimal
