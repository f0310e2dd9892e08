#pragma once
// The database user name and password reach the station scrambled, as hexadecimal text
// ("DB_UNAME", "DB_PASS"). These functions undo the installation's scrambling; the inverse lives
// in CredentialScrambler.h for the tool that prepares the environment values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace MyUtils {

// Hex text -> bytes -> unscrambled; the result as text (up to the first zero byte) or, with
// asHex, again as upper-case hexadecimal text. Empty input gives an empty result.
std::string UnscrambleCredential(const std::string& hexText, bool asHex);

// ceil(n / 2) bytes for n characters, the first character of each pair the high nibble; any
// character that is not a hexadecimal digit counts as 0. length receives the byte count.
std::vector<uint8_t> HexToBuffer(const std::string& hexText, std::size_t& length);
// Unscrambles a copy of the bytes; text up to the first zero byte, or hexadecimal with asHex.
std::string UnscrambleBuffer(const uint8_t* bytes, std::size_t length, bool asHex);
// Two upper-case hexadecimal digits per byte, high nibble first.
std::string BufferToHex(const uint8_t* bytes, std::size_t length);
// The transform, in place: four passes of mixing, offset and transposition, then block rounds.
void UnscrambleBytes(uint8_t* buffer, std::size_t length);
// Eight rounds on a 1- or 4-byte block, in place.
void UnscrambleBlock(uint8_t* block, std::size_t size);

} // namespace MyUtils
