#pragma once
// Checksums of the serial links, digests, hexadecimal texts and random bytes.
// The 16-bit CRCs take the initial value from the caller and return the register without a
// final XOR; the link layers store the result low byte first.
#include <cstddef>
#include <cstdint>
#include <string>

// Reflected, polynomial 0x8005 (0xA001 reflected). Initial 0: CRC-16/ARC, 0xFFFF: CRC-16/MODBUS.
uint16_t CRC16_ARC(uint16_t initial, const uint8_t* data, uint16_t length);
// Most significant bit first, polynomial 0x1021. Initial 0: CRC-16/XMODEM, 0xFFFF: CRC-16/IBM-3740.
uint16_t CRC16_CCITT(uint16_t initial, const uint8_t* data, uint16_t length);
// Reflected 0x1021 four bits at a time. Initial 0: CRC-16/KERMIT, 0xFFFF: CRC-16/MCRF4XX.
// No data gives 0 whatever the initial value (the keyboard and board framings rely on it).
uint16_t CRC16_Kermit(uint16_t initial, const uint8_t* data, uint16_t length);
// The same register loop; no data gives back the initial value.
uint16_t CRC16_Kermit(const uint8_t* data, int length, uint16_t initial);
// The reflected loop of CRC16_ARC over the I/O control board's own table (CoinLinkCrcTable.h).
uint16_t CRC16_CoinTable(uint16_t initial, const uint8_t* data, uint16_t length);

// CRC-32 of IEEE 802.3 (reflected 0xEDB88320, initial and final XOR 0xFFFFFFFF).
// The first argument is not used; it is kept for the callers' signature.
uint32_t CRC32(uint32_t ignored, const uint8_t* data, std::size_t length);

// The 16-byte MD5 digest of the data; false when the digest library failed.
bool MD5OfBuffer(const void* data, std::size_t length, uint8_t digest[16]);
// MD5 as 32 lower-case hexadecimal digits; empty when the digest library failed.
std::string MD5Hex(const void* data, std::size_t length);
// MD5 of a file's content; false when it cannot be opened or read.
bool MD5OfFile(const std::string& path, uint8_t digest[16]);
// MD5 of the running program's file (through /proc/self/exe); the digest is cleared first.
bool MD5OfExecutable(uint8_t digest[16]);
// SHA-1 / SHA-256 over prefix followed by data, as lower-case hexadecimal digits.
std::string SHA1WithPrefix(const void* data, std::size_t length, const std::string& prefix);
std::string SHA256WithPrefix(const void* data, std::size_t length, const std::string& prefix);

// Two hexadecimal digits per byte, high nibble first.
std::string HexEncode(const void* data, std::size_t length, bool upperCase);
// The value of one hexadecimal digit (either case); -1 for any other character.
int HexDigitOf(char c);
// Hexadecimal text to bytes; an odd-length text is read with a "0" in front. bytes must hold
// (text.size() + 1) / 2 bytes. Returns the number of bytes written.
std::size_t HexDecode(const std::string& text, uint8_t* bytes);

// Reads count bytes from /dev/urandom; returns the number of bytes read.
std::size_t ReadUrandom(void* buffer, std::size_t count);
// count random bytes, each 32-bit word drawn from 0..0x7FFFFFFF (so the top byte of each word is
// below 0x80). A seed gives a private generator: the same seed always yields the same bytes.
void RandomBytes(void* buffer, std::size_t count, const uint8_t* seed = nullptr, std::size_t seedLength = 0);
// A uniformly distributed integer between the smaller and the larger of a and b, both included.
int RandomInt(int a, int b);
// RandomBytes of count bytes as 2 x count lower-case hexadecimal digits.
std::string RandomHex(std::size_t count, const uint8_t* seed = nullptr, std::size_t seedLength = 0);
