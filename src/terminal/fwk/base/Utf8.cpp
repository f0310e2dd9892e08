/*
 * Converts letter case, encodes and decodes code points, and escapes bytes that are not
 * well-formed UTF-8. Case conversion runs through Convert, which shifts ASCII letters by
 * arithmetic and looks longer sequences up in two shared maps. Those maps are read without a lock,
 * so AddCasePair has to be done before other threads convert text. Sequence length is judged in
 * two ways: Utf8CharLength looks at the lead byte alone, while Utf8SequenceLength checks the whole
 * sequence and decides what Utf8Escaped keeps.
 */
#include "fwk/base/Utf8.h"

#include <cstdio>
#include <unordered_map>

namespace MyUtils {

namespace {

// Keys and values are encoded characters, so Convert can look up the bytes of a text without
// decoding them.
struct CaseMaps {
    std::unordered_map<std::string, std::string> upper;   // small -> capital
    std::unordered_map<std::string, std::string> lower;   // capital -> small

    void Add(uint32_t capital, uint32_t small)
    {
        const std::string s = Utf8Encode(small);
        const std::string c = Utf8Encode(capital);
        upper[s] = c;
        lower[c] = s;
    }
    // Capitals first..last (every step-th), each paired with capital + offset.
    void Run(uint32_t first, uint32_t last, uint32_t step, uint32_t offset)
    {
        // The last capital is included: Run(0x0100, 0x0136, 2, 1) pairs U+0100 with U+0101 and
        // ends with U+0136 and U+0137.
        for (uint32_t c = first; c <= last; c += step)
            Add(c, c + offset);
    }

    CaseMaps()
    {
        // Split in two because U+00D7 is the multiplication sign, which has no small form.
        Run(0x00C0, 0x00D6, 1, 0x20);
        Run(0x00D8, 0x00DE, 1, 0x20);
        Run(0x0100, 0x0136, 2, 1);
        Run(0x0139, 0x0147, 2, 1);
        Run(0x014A, 0x0176, 2, 1);
        // The small form of this capital lies in the Latin-1 block, so no fixed offset run covers
        // it. After it the capitals sit on odd code points.
        Add(0x0178, 0x00FF);
        Run(0x0179, 0x017D, 2, 1);
        Run(0x0182, 0x0184, 2, 1);
        for (uint32_t c : {0x0187u, 0x018Bu, 0x0191u, 0x0198u})
            Add(c, c + 1);
        Run(0x01A0, 0x01A4, 2, 1);
        for (uint32_t c : {0x01A7u, 0x01ACu, 0x01AFu})
            Add(c, c + 1);
        Run(0x01B3, 0x01B5, 2, 1);
        for (uint32_t c : {0x01B8u, 0x01BCu})
            Add(c, c + 1);
        Run(0x01CD, 0x01DB, 2, 1);
        Run(0x01DE, 0x01EE, 2, 1);
        Add(0x01F4, 0x01F5);
        Run(0x01F8, 0x021E, 2, 1);
        Run(0x0222, 0x0232, 2, 1);
        for (uint32_t c : {0x023Bu, 0x0241u})
            Add(c, c + 1);
        Run(0x0248, 0x024E, 2, 1);
        // U+03A2 is not a letter and is left out. The final sigma U+03C2 therefore has no pair,
        // and ToUpper leaves it as it is.
        Run(0x0391, 0x03A1, 1, 0x20);
        Run(0x03A3, 0x03AB, 1, 0x20);
        Run(0x03D8, 0x03EE, 2, 1);
        for (uint32_t c : {0x03F7u, 0x03FAu})
            Add(c, c + 1);
    }
};

// Built on first use, so that code running from other static initialisers finds it filled.
CaseMaps& Maps()
{
    static CaseMaps maps;
    return maps;
}

// Filled before main so that no thread ever sees the maps being built.
const bool gMapsReady = (Maps(), true);

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Converts text[i..limit) into out; multibyte characters through map. Bytes that cannot begin
// a sequence, and a sequence cut off by the end of the text, are copied unchanged.
size_t Convert(const std::string& text, size_t i, size_t limit, const std::unordered_map<std::string, std::string>& map,
               char (*ascii)(char), std::string& out)
{
    const size_t size = text.size();
    // The limit bounds where a character may begin, not where it ends. With limit 1 and a two-byte
    // first character the loop returns 2, and ToUpper copies the rest from there.
    while (i < limit && i < size) {
        // Unsigned, because a plain char may be negative for bytes from 0x80 up and would then
        // pass as ASCII.
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += ascii(text[i]);
            ++i;
            continue;
        }
        const size_t n = static_cast<size_t>(Utf8CharLength(lead));
        if (n == 0 || i + n > size) {
            out += text[i];
            ++i;
            continue;
        }
        const std::string sequence = text.substr(i, n);
        const auto it = map.find(sequence);
        out += it != map.end() ? it->second : sequence;
        i += n;
    }
    return i;
}

} // namespace

int Utf8CharLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    if (lead < 0xFC)
        return 5;
    if (lead < 0xFE)
        return 6;
    return 0;
}

int32_t Utf8Decode(const char* position, const char** next)
{
    if (!position) {
        if (next)
            *next = position;
        return -1;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(position);
    const int n = Utf8CharLength(p[0]);
    // Set before any decoding, so a caller can step past a character that yields -1. For a byte
    // that cannot begin a sequence n is 0 and next equals position, so a loop must advance by
    // itself.
    if (next)
        *next = position + n;
    if (n == 0)
        return -1;
    // This also covers the terminating zero, which is returned as 0 and not as -1.
    if (n == 1)
        return p[0];
    // A zero byte ends the text: a sequence cut short by it is not a character.
    for (int k = 1; k < n; ++k)
        if (p[k] == 0)
            return -1;
    switch (n) {
    case 2:
        // C3 A9 gives (3 << 6) + 0x29 = 233, which is U+00E9.
        return ((p[0] - 0xC0) << 6) + (p[1] - 0x80);
    case 3:
        // With lead ED, a second byte of A0 or more reaches U+D800 and up; ED 9F BF, which is
        // U+D7FF, still passes.
        if (p[0] == 0xED && (p[1] & 0xA0) == 0xA0)
            return -1;   // UTF-16 surrogate
        return ((p[0] & 0x0F) << 12) + ((p[1] - 0x80) << 6) + (p[2] - 0x80);
    case 4:
        return ((p[0] - 0xF0) << 18) + ((p[1] - 0x80) << 12) + ((p[2] - 0x80) << 6) + (p[3] - 0x80);
    // Five- and six-byte forms have a length in Utf8CharLength but no code point here; next still
    // moves past them.
    default:
        return -1;
    }
}

std::string Utf8Encode(uint32_t cp)
{
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 leaves 3 for the lead byte and 0x29 for the second, giving C3 A9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string ToUpper(const std::string& text, bool firstOnly)
{
    std::string out;
    // Only a starting size: the built-in pairs are two bytes on both sides, but AddCasePair takes
    // pairs of unequal length.
    out.reserve(text.size());
    const size_t i = Convert(text, 0, firstOnly ? 1 : text.size(), Maps().upper, AsciiUpper, out);
    if (i < text.size())
        out.append(text, i, std::string::npos);
    return out;
}

std::string ToLower(const std::string& text, bool keepFirst)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    if (keepFirst && !text.empty()) {
        size_t n = static_cast<size_t>(Utf8CharLength(static_cast<unsigned char>(text[0])));
        // A stray or cut-off lead byte counts as one character, so the append never claims bytes
        // the text does not have.
        if (n == 0 || n > text.size())
            n = 1;
        out.append(text, 0, n);
        i = n;
    }
    Convert(text, i, text.size(), Maps().lower, AsciiLower, out);
    return out;
}

void AddCasePair(const std::string& small, const std::string& capital)
{
    // A new pair overwrites the entries under the same keys only. If a small letter gets another
    // capital, its former capital still converts to it in ToLower.
    CaseMaps& maps = Maps();
    maps.upper[small] = capital;
    maps.lower[capital] = small;
}

size_t Utf8SequenceLength(const std::string& text, size_t i)
{
    if (i >= text.size())
        return 0;
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80)
        return 1;
    size_t length = 0;
    uint32_t cp = 0, least = 0;
    // C0 and C1 could only begin overlong forms, and F5 upwards would exceed U+10FFFF. The
    // variable least holds the smallest code point that needs the given length.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, cp = b0 & 0x1F, least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, cp = b0 & 0x0F, least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, cp = b0 & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 2, 130, 8364, which is U+20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // The overlong E0 80 AF decodes to 0x2F, below its least value of 0x800, and is refused here.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

std::string Utf8Escaped(const std::string& text)
{
    // Most lines are plain ASCII: they are handed back without a second look.
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80 && text[i] != 0)
        ++i;
    if (i == text.size())
        return text;
    std::string out(text, 0, i);
    out.reserve(text.size() + 16);
    while (i < text.size()) {
        // A NUL is a well-formed single byte to Utf8SequenceLength, so it has to be singled out
        // here to be escaped.
        const size_t length = text[i] == 0 ? 0 : Utf8SequenceLength(text, i);
        if (length == 0) {
            char escaped[5];
            // The cast through unsigned char stops sign extension; without it a negative char
            // would print as eight digits and be cut off by the buffer.
            std::snprintf(escaped, sizeof escaped, "\\x%02X",
                          static_cast<unsigned>(static_cast<unsigned char>(text[i])));
            out += escaped;
            // Only the bad byte is consumed and the next is judged afresh: E2 followed by "A"
            // becomes "\xE2A".
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

} // namespace MyUtils
