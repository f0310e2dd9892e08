#pragma once
// The field codecs of the SAS wire format: the CRC of every framed message and packed BCD.
#include <cstddef>
#include <cstdint>
#include <string>

namespace sas {

// CRC-16/KERMIT (polynomial 0x1021 bit-reversed, initial value seed, no final inversion), four bits
// at a time. SAS sends it low byte first after the bytes it covers. "123456789" gives 0x2189.
uint16_t SASCrc16(const uint8_t* bytes, size_t n, uint16_t seed = 0);
// The CRC register after n zero bytes more, from crc. The CRC is linear, so the CRC of a text from
// any seed is SASCrc16(text, n, 0) ^ SASCrc16ZeroRun(seed, n): a ROM signature (long poll 0x21,
// the CRC of the program with the host's seed) is answered for every seed from one pass over the
// program. Takes about 2 * 16 * log2(n) steps, not n.
uint16_t SASCrc16ZeroRun(uint16_t crc, uint64_t n);

// value as n bytes of packed BCD into out, most significant byte first; digits above 10^(2n) are
// dropped. n of 0 or less writes nothing.
void EncodeBCD(uint64_t value, int n, uint8_t* out);
// Packed BCD bytes, most significant first, as an integer (a nibble above 9 counts as its value).
uint64_t DecodeBCD(const uint8_t* bytes, int n);

// The data fields of an exception text ("12#3#", "01#17"): the n-th (from 1) decimal field, ended
// by "#" or by the end of the text; false when the text has no such field or it is not a decimal
// number.
bool ExceptionField(const std::string& text, int n, uint64_t* value);

} // namespace sas
