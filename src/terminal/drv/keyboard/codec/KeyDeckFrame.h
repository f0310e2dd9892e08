#pragma once
// The ZRN1 family key decks' link framing: address 0xFC, the length of the whole frame (data + 5,
// data + 3 without a CRC), the command, the data and the CRC of everything before it, low byte
// first, from a seed of 0. The link's flags, fixed when it is opened, choose the CRC; the deck
// link uses CRC-16/ARC alone. The status reply of the deck's poll and the deck's commands.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace keydeck {

constexpr uint8_t kAddress = 0xFC;

// Link flags. With several CRC flags set, 0x20 wins over 0x04 and 0x04 over 0x08.
enum LinkFlag : int {
    kNoCrcCheck = 0x01,   // received frames' CRC not checked
    kNoCrc = 0x02,        // frames carry no CRC
    kCrcArc = 0x04,
    kCrcCcitt = 0x08,     // polynomial 0x1021, not reflected
    kCrcKermit = 0x20,
};
constexpr int kDeckLinkFlags = kCrcArc;

// Deck commands and replies.
constexpr uint8_t kPoll = 0x11;          // answered by kStatusReply
constexpr uint8_t kStatusReply = 0x12;
constexpr uint8_t kReset = 0xC0;         // answered by kResetReply ('P')
constexpr uint8_t kResetReply = 0x50;
constexpr uint8_t kSettings = 0xA0;      // repeat delay, repeat interval, poll interval (10 ms units)
constexpr uint8_t kLampMode = 0xB0;      // one byte
constexpr uint8_t kIdle = 0xD0;
constexpr uint8_t kActive = 0xE0;

constexpr size_t kMaxFrame = 255;

struct Message {
    uint8_t command = 0;
    std::vector<uint8_t> data;
    bool operator==(const Message& o) const { return command == o.command && data == o.data; }
};

bool HasCrc(int flags);
// The CRC the flags choose over the bytes; 0 when the frames carry none.
uint16_t FrameCrc(int flags, uint16_t seed, const uint8_t* bytes, size_t size);
// The frame's bytes; empty when the data do not fit a frame.
std::vector<uint8_t> EncodeFrame(const Message& message, int flags, uint8_t address = kAddress, uint16_t seed = 0);

// Builds frames from received bytes one at a time: bytes before the address are skipped, a length
// below the frame's least (5, or 3 without a CRC) is refused and the search starts again.
class FrameReceiver {
public:
    enum class Result { NeedMore, Frame, BadCrc, BadLength };
    explicit FrameReceiver(int flags, uint8_t address = kAddress, uint16_t seed = 0);
    Result Push(uint8_t byte);
    // True once the address byte was seen (a frame is under way).
    bool Started() const { return mHave > 0; }
    // How many more bytes the frame under way needs at least (1 while searching).
    size_t Needed() const { return mHave < 2 ? 1 : mFrame[1] - mHave; }
    // The last complete frame (after Result::Frame).
    const Message& Last() const { return mMessage; }
    void Reset() { mHave = 0; }

private:
    int mFlags;
    uint8_t mAddress;
    uint16_t mSeed;
    std::array<uint8_t, kMaxFrame> mFrame{};
    size_t mHave = 0;
    Message mMessage;
};

// The status data of reply 0x12: flags (bit 0 pressed, bit 1 released, bit 2 key ID present), key
// number, the 1-Wire key's ROM bytes 0 to 6 (family code first).
struct DeckStatus {
    bool pressed = false;
    bool released = false;
    bool keyPresent = false;
    uint8_t key = 0;
    std::array<uint8_t, 7> rom{};
};
constexpr size_t kStatusSize = 9;
// None when the reply is no status reply or carries fewer than 9 data bytes.
std::optional<DeckStatus> DecodeStatus(const Message& reply);
Message EncodeStatus(const DeckStatus& status);

} // namespace keydeck
