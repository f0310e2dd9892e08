/*
 * Makes outside text fit for logging, byte by byte for control characters and sequence by sequence
 * for UTF-8.
 */
#include "db/LogText.h"

#include "fwk/base/Utf8.h"

#include <cstdio>

namespace dblog {

std::string Printable(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test below
        // 0x20, breaking UTF-8 text.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case '\0': out += "\\0"; continue;
        case '\\': out += "\\\\"; continue;
        default: break;
        }
        if (u < 0x20 || u == 0x7F) {
            // Four characters and the ending NUL: 0x1B becomes "\x1B".
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

std::string ValidUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t len = MyUtils::Utf8SequenceLength(text, i);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            // Skips one byte only, so a valid character right after a bad byte is kept.
            ++i;
        } else {
            out.append(text, i, len);
            i += len;
        }
    }
    return out;
}

} // namespace dblog
