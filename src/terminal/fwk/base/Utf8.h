#pragma once
// UTF-8 text: case conversion (ASCII letters as in the classic locale, accented Latin and Greek
// letters through built-in case maps, everything else unchanged) and the test for well-formed
// sequences that text from outside (a file, a device, the network) must pass before a log line
// or the database takes it.
#include <cstdint>
#include <string>

namespace MyUtils {

// Length of the sequence a lead byte begins (1 to 6), 0 for a byte that cannot begin one.
int Utf8CharLength(unsigned char lead);
// Code point at position, or -1; next (when given) receives position + sequence length, also
// when the character cannot be decoded.
int32_t Utf8Decode(const char* position, const char** next = nullptr);

// With firstOnly only the first character is converted and the rest copied as it is.
std::string ToUpper(const std::string& text, bool firstOnly = false);
// With keepFirst the first character is copied unchanged ("DOOR" -> "Door").
std::string ToLower(const std::string& text, bool keepFirst = false);

// Adds one small/capital pair to both case maps. Start-up only: the maps are read without a lock.
void AddCasePair(const std::string& small, const std::string& capital);

// UTF-8 bytes of a code point (for the case tables and the tests).
std::string Utf8Encode(uint32_t codePoint);

// Length (1 to 4) of the well-formed sequence that begins at text[i], 0 when none does: a byte
// that cannot begin one, a sequence cut short, an overlong form, a surrogate or a code point
// above U+10FFFF.
size_t Utf8SequenceLength(const std::string& text, size_t i);
// The text with every byte that is not part of a well-formed sequence, and every NUL, written as
// "\xNN" (two upper-case hex digits); the rest, multi-byte characters included, is kept as it is.
// What comes out is text to grep and to the database: valid UTF-8 without a NUL.
std::string Utf8Escaped(const std::string& text);

} // namespace MyUtils
