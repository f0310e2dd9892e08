#pragma once
// Key codes as the ID reader's data gives them: each byte as a decimal number without leading
// zeros, joined by "-" in byte order ("12-0-255-7-3-9-40"). Pure functions, no module needed.
#include <cstddef>
#include <cstdint>
#include <string>

namespace adminkeys {

// Bytes the reader hands over for one key (seven; one reader type sends eight).
constexpr size_t kKeyDataBytes = 7;
constexpr size_t kMaxKeyDataBytes = 8;

// The code of the first count bytes.
std::string KeyCodeFromBytes(const uint8_t* bytes, size_t count);
// The code of a key delivered as a 64-bit value: its six low bytes, the lowest first.
std::string KeyCodeFromValue(uint64_t value);
// A code no key can have: 8 characters or fewer, or all zero bytes (a reader that read nothing).
bool IsUnreadableCode(const std::string& code);
// A code that may be stored as a programmed key: neither empty, nor "0", nor the no-key code,
// nor all zero bytes.
bool IsStorableCode(const std::string& code);
// What the log may show of a code: a reader code keeps its last byte and a tag of four hex digits
// made from the whole code ("***-40#3FA2"), so that two cards whose last byte is the same (a
// reader's family byte) can be told apart without a line giving the code away; the built-in
// identities' names are not secret and stay as they are.
std::string MaskKeyCode(const std::string& code);

} // namespace adminkeys
