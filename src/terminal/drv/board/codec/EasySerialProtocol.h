#pragma once
// The framed serial link of the control boards (the BrexaV6 I/O board, the Velto coin board): one
// frame = address byte, length of the whole frame, sequence number, command or reply code, 0 to 249
// data bytes and a 16-bit check over everything before it, low byte first. A reply whose sequence
// byte is 0 answers a request the board had already seen. Pure: frames in and out, no port.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace easyserial {

// Link flags.
enum : uint8_t {
    EASYSERIAL_NO_RX_CHECK = 0x01,   // received frames carry a check that is not verified
    EASYSERIAL_NO_CHECK = 0x02,      // no check bytes at all (length = data + 4)
    EASYSERIAL_CRC_ARC = 0x04,
    EASYSERIAL_CRC_XMODEM = 0x08,
    EASYSERIAL_CRC_KERMIT = 0x20,
    EASYSERIAL_CRC_TABLE = 0x40,
};

constexpr size_t kMaxFrame = 255;
constexpr size_t kMaxData = 249;
constexpr uint8_t kBoardAddress = 0xFC;

// One request and, after an exchange, the board's answer.
struct BoardPacket {
    uint8_t cmd = 0;
    uint8_t seq = 0;
    std::vector<uint8_t> data;
    uint16_t timeout = 200;   // reply wait in ms
};

// The check of the link's kind (Kermit, ARC, the table check, XMODEM: the first flag set in this
// order wins; none gives 0), started from 0.
uint16_t FrameCheck(uint8_t flags, const uint8_t* bytes, size_t size);
// Header (4) plus check bytes (2, none with EASYSERIAL_NO_CHECK).
size_t FrameOverhead(uint8_t flags);

// The frame of a packet into out (kMaxFrame bytes); its length, or 0 for 250 or more data bytes.
size_t EncodeFrame(uint8_t address, uint8_t flags, const BoardPacket& packet, uint8_t* out);

// Assembles one frame from bytes as they come: the address byte hunted (other bytes dropped), then
// the length byte, then the rest.
class FrameReceiver {
public:
    enum class Result { NeedMore, Frame, BadLength, BadCheck };
    FrameReceiver(uint8_t address, uint8_t flags) : mAddress(address), mFlags(flags) {}
    void Reset() { mHave = 0; }
    Result Feed(uint8_t byte);
    bool Hunting() const { return mHave == 0; }
    bool HaveLength() const { return mHave >= 2; }
    // Bytes still missing of a frame whose length byte came (0 before it).
    size_t Missing() const { return mHave < 2 ? 0 : mFrame[1] - mHave; }
    // The last complete frame (after Result::Frame or BadCheck).
    const uint8_t* Frame() const { return mFrame; }
    size_t Length() const { return mLength; }

private:
    const uint8_t mAddress;
    const uint8_t mFlags;
    uint8_t mFrame[kMaxFrame + 1] = {};
    size_t mHave = 0;
    size_t mLength = 0;
};

// The reply of a complete frame into packet: its code, sequence number and data. A sequence byte
// of 0 answering a request whose sequence is not 0 takes the request's number (*duplicate set).
void TakeReply(const uint8_t* frame, size_t length, uint8_t flags, BoardPacket& packet, bool* duplicate);

} // namespace easyserial
