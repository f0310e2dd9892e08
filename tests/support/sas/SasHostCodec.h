#pragma once
// The host's side of the SAS wire format, written for the host alone (it shares no code with the
// station, so a test of the two against each other checks both).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sashost {

// The SAS CRC (CRC-16/KERMIT), bit by bit; sent low byte first.
uint16_t Crc(const uint8_t* bytes, size_t n, uint16_t seed = 0);
void AppendCrc(std::vector<uint8_t>& bytes);
bool CrcHolds(const std::vector<uint8_t>& bytes);

// What the station sent back after a poll.
struct Answer {
    enum class Kind { None, Ack, Nack, Exception, RealTime, Framed, BadCrc, Garbled };
    Kind kind = Kind::None;
    std::vector<uint8_t> bytes;
    uint8_t code = 0;        // the exception code, or the framed answer's poll code
    int ms = -1;             // from the end of the poll to the first byte of the answer
    int us = -1;             // the same in microseconds
};

// Classifies the bytes that answered a poll. generalPoll: the poll was a general poll (a one-byte
// answer is then an exception code, and address 0xFF code ... CRC a real-time event). A one-byte
// answer to a long poll is the acknowledge (the address) or the negative one (address | 0x80).
Answer ParseAnswer(const std::vector<uint8_t>& bytes, uint8_t address, bool generalPoll);
std::string KindName(Answer::Kind kind);
std::string Hex(const std::vector<uint8_t>& bytes);
// n packed BCD bytes from `at` as a number; -1 when a nibble is no digit or the bytes are not there.
long long BcdNumber(const std::vector<uint8_t>& bytes, size_t at, size_t n);
// "01 1f a0" or "011fa0" → bytes; false on anything that is not hexadecimal pairs.
bool ParseHex(const std::string& text, std::vector<uint8_t>* bytes);

} // namespace sashost
