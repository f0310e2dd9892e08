#pragma once
// The eGalax serial touch controller's protocol (9600 8N1).
//  - Command frame, host to controller: 0x0A, length (command + payload), command, payload.
//    "D" (0x44) asks the firmware version, "A" (0x41) is the keep-alive.
//  - Reply frame, controller to host: the same layout. Replies of more than 126 bytes after the
//    length byte do not fit the 128-byte frame buffer and are refused, as is a length of 0.
//  - Touch packet: a first byte with the top bit set (bit 0 touching; bits 1-2 the resolution:
//    0 → 2047, 2 → 4095, 4 → 8191, 6 → 16383; bit 5 or 6 set: a 6-byte packet, else 5), then
//    x high 7 bits, x low 7 bits, y high, y low (each below 0x80).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace galax {

constexpr uint8_t kFrameStart = 0x0A;
constexpr uint8_t kVersionCommand = 0x44;     // "D"
constexpr uint8_t kKeepAliveCommand = 0x41;   // "A"
constexpr size_t kFrameBuffer = 128;
constexpr size_t kMaxFrameLength = kFrameBuffer - 2;

std::vector<uint8_t> EncodeFrame(uint8_t command, const std::vector<uint8_t>& payload = {});

struct Reply {
    uint8_t command = 0;
    std::vector<uint8_t> payload;
};

// Collects one reply frame byte by byte (bytes before 0x0A are skipped).
class ReplyAssembler {
public:
    enum class Step { Skipped, More, Done, Refused };
    Step Push(uint8_t byte);
    // Once Done: the frame's command and payload.
    Reply Take() const;
    bool Started() const { return mState != State::Start; }
    bool HaveLength() const { return mState == State::Body; }
    void Reset() { mState = State::Start; }

private:
    enum class State { Start, Length, Body };
    State mState = State::Start;
    uint8_t mLength = 0;
    std::vector<uint8_t> mBody;
};

struct TouchPacket {
    bool touching = false;
    int resolution = 2047;
    int x = 0;
    int y = 0;
};

// The packet length that the first byte announces (5 or 6); 0 when it is no first byte.
size_t TouchPacketLength(uint8_t first);
// Decodes a whole packet; false when a data byte has its top bit set (a broken packet).
bool DecodeTouchPacket(const uint8_t* data, size_t size, TouchPacket* out);
// The packet the controller sends for a touch (6 bytes with extra set).
std::vector<uint8_t> EncodeTouchPacket(const TouchPacket& touch, bool sixBytes = false);

// The firmware version text of a version reply: at most 103 characters, printable only.
std::string VersionText(const std::vector<uint8_t>& payload);

} // namespace galax
