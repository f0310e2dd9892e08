/*
 * Writes and checks decimal amounts with integer and character steps only, so no floating-point
 * rounding or locale can alter them.
 */
#include "db/SqlDecimal.h"

namespace SqlDecimal {

std::string CentsToText(int64_t cents)
{
    // Work on the magnitude as unsigned so the most negative value has a magnitude too.
    const bool negative = cents < 0;
    // Unsigned negation wraps by definition, so INT64_MIN gives 2^63 where a signed negation would
    // overflow.
    const uint64_t magnitude = negative ? (~static_cast<uint64_t>(cents) + 1u) : static_cast<uint64_t>(cents);
    const uint64_t units = magnitude / 100u;
    const unsigned rest = static_cast<unsigned>(magnitude % 100u);
    // The sign is written apart because units may be 0: -5 gives units 0 and rest 5, hence
    // "-0.05".
    std::string text = negative ? "-" : "";
    text += std::to_string(units);
    text += '.';
    text += static_cast<char>('0' + rest / 10);
    text += static_cast<char>('0' + rest % 10);
    return text;
}

bool IsDecimalLiteral(const std::string& text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (digits == 0)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != '.')
        return false;
    ++i;
    size_t decimals = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++decimals;
    }
    // "3." ends here with no decimals, and "1.5x" stops before the end of the text; both are
    // refused.
    return decimals > 0 && i == text.size();
}

} // namespace SqlDecimal
