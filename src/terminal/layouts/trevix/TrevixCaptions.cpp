/*
 * Small stateless rules that turn caption text and parameter values into decisions for the panel.
 */
#include "layouts/trevix/TrevixCaptions.h"

#include <cerrno>
#include <cstdlib>

namespace trevix {

std::pair<std::string, std::string> SplitCaption(const std::string& text)
{
    const size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return {text, std::string()};
    return {text.substr(0, blank), text.substr(blank + 1)};
}

int FontSize(const std::string& value, int fallback, bool* rejected)
{
    // strtol reports overflow only through errno, so an old error must be cleared first. "24"
    // gives 24, while "24px", an empty text and "101" give the fallback.
    errno = 0;
    char* end = nullptr;
    const long size = std::strtol(value.c_str(), &end, 10);
    const bool number = end != value.c_str() && *end == '\0' && errno == 0;
    if (number && size >= 5 && size <= 100) {
        if (rejected != nullptr)
            *rejected = false;
        return static_cast<int>(size);
    }
    if (rejected != nullptr)
        *rejected = true;
    return fallback;
}

int64_t AllowDenominationSelect(int64_t value, int denominations)
{
    return value != 0 && denominations > 1 ? 1 : 0;
}

bool PayCaptionIsLong(const std::string& caption)
{
    size_t characters = 0;
    // Skips UTF-8 continuation bytes, so five letters stored in six bytes still count as five.
    for (unsigned char c : caption)
        if ((c & 0xC0) != 0x80)
            ++characters;
    return characters > 5;
}

} // namespace trevix
