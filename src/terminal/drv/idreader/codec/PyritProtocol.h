#pragma once
// The PYRIT RFID card reader (9600 8N1): the host asks with one fixed six-byte request; the reader
// answers 17 bytes: 0x02, the card status ('1' a card, '0' none) and the card's ID as 14 characters,
// two per ID byte (the first of a pair the low nibble, only the low four bits of each character
// counting, so 'A'..'F' read as '1'..'6'; a character below '0' makes its byte 0), and a last byte
// that pairs with nothing, so ID byte 7 is always 0.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pyrit {

constexpr size_t kReplySize = 17;
constexpr size_t kIdSize = 8;
constexpr uint8_t kReplyStart = 0x02;
inline const std::vector<uint8_t>& Request()
{
    static const std::vector<uint8_t> request{0x80, 0x02, 0x2C, 0x52, 0x03, 0x7D};
    return request;
}

using CardId = std::array<uint8_t, kIdSize>;

// The ID of a whole reply (kReplySize bytes).
CardId DecodeCardId(const uint8_t* reply);
// A reply as the reader sends it: status and up to 14 ID characters (padded with '0'), then a
// closing byte.
std::vector<uint8_t> EncodeReply(char status, const std::string& characters);

} // namespace pyrit
