#pragma once
// Case conversion of UTF-8 text: ASCII letters as in the classic locale, accented Latin and
// Greek letters through built-in case maps, everything else unchanged.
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

} // namespace MyUtils
