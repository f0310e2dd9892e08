#pragma once
// The Elo SmartSet serial protocol (9600 8N1, RTS/CTS). Both directions carry 10-byte packets:
// lead-in 'U', a letter, seven data bytes, and a checksum of 0xAA plus the sum of the nine bytes
// before it (modulo 256). The host sends 'R' (reset, also the presence probe); the controller
// answers with byte 1 0xF6 and reports touches as 'T' packets: status (0x01 initial touch, 0x02
// stream, 0x04 untouch), X and Y little-endian 16-bit.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace elo {

constexpr uint8_t kLeadIn = 'U';
constexpr uint8_t kResetCommand = 'R';
constexpr uint8_t kTouchLetter = 'T';
constexpr uint8_t kResetAnswer = 0xF6;
constexpr uint8_t kInitialTouch = 0x01, kStream = 0x02, kUntouch = 0x04;
constexpr size_t kPacketSize = 10;

using Body = std::array<uint8_t, 8>;   // packet bytes 1 to 8

uint8_t Checksum(const uint8_t* nineBytes);
std::vector<uint8_t> EncodePacket(const Body& body);

// Collects one packet byte by byte: bytes before the lead-in are skipped, a packet whose checksum
// does not match is refused (and the hunt starts again).
class PacketAssembler {
public:
    enum class Step { Skipped, More, Done, BadChecksum };
    Step Push(uint8_t byte);
    const Body& Take() const { return mBody; }

private:
    uint8_t mBytes[kPacketSize] = {};
    size_t mHave = 0;
    Body mBody{};
};

struct TouchReport {
    uint8_t status = 0;
    uint16_t x = 0;
    uint16_t y = 0;
};

// A touch report from a packet body; false for any letter but 'T' (a reply is never a touch).
bool DecodeTouch(const Body& body, TouchReport* out);
Body EncodeTouch(const TouchReport& report);

} // namespace elo
