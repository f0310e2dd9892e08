#pragma once
// The fixed short answers of the station and the stored text of the exception queue.
#include "sas/protocol/TSASMessage.h"

#include <cstdint>
#include <deque>
#include <string>

namespace sas {

// The answer is cleared and holds one byte: the acknowledge is the address itself, the negative
// acknowledge the address | 0x80.
enum class AckKind { Nack = 1, Ack = 2 };
void BuildAckResponse(TSASMessage& answer, AckKind kind, uint8_t address);
// The answer to a general poll: the exception code alone (0x00 when none is waiting).
void BuildExceptionResponse(TSASMessage& answer, uint8_t code);
// The real-time event report: address, 0xFF, code, the event's data taken from its text of
// "#"-ended decimal fields, CRC low byte first.
void BuildRealTimeEventResponse(TSASMessage& answer, uint8_t address, uint8_t code, const std::string& text);

// Exceptions a host hears only as real-time events: 0x88, a reel has stopped (the winning number).
bool IsRealTimeOnlyException(uint8_t code);

// One exception waiting to be reported: its code (0: none) and its data text.
struct ExceptionEntry {
    uint8_t code = 0;
    std::string data;
    bool operator==(const ExceptionEntry& other) const { return code == other.code && data == other.data; }
};

// The stored form of a queue: per entry, oldest first, the code and each data byte as two
// lower-case hexadecimal digits, then "#".
std::string SerializeExceptions(const std::deque<ExceptionEntry>& queue);
// Reads a stored text leniently: empty tokens are skipped, a character that is not a hexadecimal
// digit counts as 0, a token of one character gives code 0, a token of 512 characters or more
// keeps its code and loses its data, a last single data digit is ignored, an entry of code 0 is
// dropped. A text without any "#" holds nothing. Stops at a zero byte.
// *damaged (when given) tells whether anything had to be read leniently.
std::deque<ExceptionEntry> ParseExceptions(const std::string& text, bool* damaged = nullptr);

} // namespace sas
