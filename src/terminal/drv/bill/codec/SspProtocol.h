#pragma once
// The SSP framing of the ITL validators as data: STX 0x7F, the sequence bit (bit 7) with the slave
// address, LENGTH, the data and the CRC-16 of the address byte, LENGTH and the data, low byte first
// (no byte stuffing). A byte-by-byte frame receiver and the walk of a poll reply, event by event.
// No port, no thread.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ssp {

constexpr uint8_t kStx = 0x7F;
constexpr size_t kMaxData = 255;
constexpr size_t kMaxFrame = kMaxData + 5;

// Commands.
enum Command : uint8_t {
    CMD_RESET = 0x01, CMD_SET_INHIBITS = 0x02, CMD_03 = 0x03, CMD_POLL = 0x07, CMD_DISABLE = 0x09, CMD_ENABLE = 0x0A,
    CMD_SYNC = 0x11,
};
constexpr uint8_t kOk = 0xF0;
// Poll events.
enum Event : uint8_t {
    EV_STACKING = 0xCC, EV_CLEARED_FRONT = 0xE1, EV_CLEARED_CASHBOX = 0xE2, EV_CASSETTE_REMOVED = 0xE3,
    EV_CASSETTE_REPLACED = 0xE4, EV_FRAUD = 0xE6, EV_E7 = 0xE7, EV_JAM_E9 = 0xE9, EV_JAM_EA = 0xEA, EV_STACKED = 0xEB,
    EV_REJECTED = 0xEC, EV_REJECTING = 0xED, EV_CREDIT = 0xEE, EV_READ = 0xEF,
};

// CRC-16 of SSP: polynomial 0x8005, most significant bit first, initial 0xFFFF, no final XOR
// (CRC-16/CMS), through a 256-entry table.
uint16_t SspCrc16(const uint8_t* data, size_t size);

// The frame of the data (1 to kMaxData bytes; anything else gives an empty frame).
std::vector<uint8_t> Frame(uint8_t sequence, uint8_t address, const uint8_t* data, size_t size);
std::vector<uint8_t> Frame(uint8_t sequence, uint8_t address, const std::vector<uint8_t>& data);

// Assembles one frame for an address from bytes fed one at a time: bytes before STX are skipped,
// then bytes until one carries the address in bits 0-6.
class FrameReceiver {
public:
    enum class Result { NeedMore, Frame, BadCheck };
    explicit FrameReceiver(uint8_t address = 0) : mAddress(address) {}
    Result Feed(uint8_t byte);
    void Reset() { mCount = 0; }
    // 0 hunting STX, 1 hunting the address, 2 wants LENGTH, 3 in the body.
    int Stage() const { return mCount < 3 ? static_cast<int>(mCount) : 3; }
    uint8_t Sequence() const { return mBuffer[1] >> 7; }
    const uint8_t* Data() const { return mBuffer + 3; }
    size_t DataSize() const { return mBuffer[2]; }

private:
    const uint8_t mAddress;
    uint8_t mBuffer[kMaxFrame] = {};
    size_t mCount = 0;
};

// The bytes of data that follow an event code (the channel), or -1 for a code whose length is not
// known.
int EventDataLength(uint8_t code);

// One event of a poll reply.
struct PollEvent {
    uint8_t code = 0;
    int channel = -1;   // -1: the event carries none
};
struct PollReply {
    uint8_t status = 0;             // data 0
    std::vector<PollEvent> events;
    bool complete = true;           // false when the walk stopped at a code of unknown length or cut data
};
// Walks a poll reply event by event; a code of unknown length ends the walk (logged by the caller).
PollReply WalkPollReply(const uint8_t* data, size_t size);

} // namespace ssp
