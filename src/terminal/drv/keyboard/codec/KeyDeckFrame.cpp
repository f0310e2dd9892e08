/*
 * Builds and takes apart the key decks' frames, and turns the status reply's data into a
 * DeckStatus and back. EncodeFrame and FrameReceiver need the same address, seed and CRC flags at
 * the two ends of a link, because the check value and the frame's least length follow from them.
 * Received bytes go through Push; after Result::Frame the message is read with Last and can go on
 * to DecodeStatus.
 */
#include "drv/keyboard/codec/KeyDeckFrame.h"

#include "fwk/util/Checksums.h"

namespace keydeck {

bool HasCrc(int flags) { return (flags & kNoCrc) == 0; }

uint16_t FrameCrc(int flags, uint16_t seed, const uint8_t* bytes, size_t size)
{
    const uint16_t n = static_cast<uint16_t>(size);
    if (!HasCrc(flags)) return 0;
    if (flags & kCrcKermit) return CRC16_Kermit(seed, bytes, n);
    if (flags & kCrcArc) return CRC16_ARC(seed, bytes, n);
    if (flags & kCrcCcitt) return CRC16_CCITT(seed, bytes, n);
    return 0;
}

namespace {
size_t Overhead(int flags) { return HasCrc(flags) ? 5 : 3; }
} // namespace

std::vector<uint8_t> EncodeFrame(const Message& message, int flags, uint8_t address, uint16_t seed)
{
    // The length byte counts itself, the address, the command and the CRC: 2 data bytes give 7
    // with a CRC and 5 without.
    const size_t length = message.data.size() + Overhead(flags);
    if (length > kMaxFrame) return {};
    std::vector<uint8_t> frame;
    frame.reserve(length);
    frame.push_back(address);
    frame.push_back(static_cast<uint8_t>(length));
    frame.push_back(message.command);
    frame.insert(frame.end(), message.data.begin(), message.data.end());
    if (HasCrc(flags)) {
        const uint16_t crc = FrameCrc(flags, seed, frame.data(), frame.size());
        frame.push_back(static_cast<uint8_t>(crc & 0xFF));
        frame.push_back(static_cast<uint8_t>(crc >> 8));
    }
    return frame;
}

FrameReceiver::FrameReceiver(int flags, uint8_t address, uint16_t seed) : mFlags(flags), mAddress(address), mSeed(seed) {}

FrameReceiver::Result FrameReceiver::Push(uint8_t byte)
{
    if (mHave == 0) {
        if (byte == mAddress) mFrame[mHave++] = byte;
        return Result::NeedMore;
    }
    // A length below the overhead would make the data range of a finished frame run backwards.
    if (mHave == 1 && byte < Overhead(mFlags)) {
        mHave = 0;
        return Result::BadLength;
    }
    mFrame[mHave++] = byte;
    const size_t length = mFrame[1];
    if (mHave < length) return Result::NeedMore;
    // Cleared before the CRC check, so after a bad frame too the next byte is looked at as an
    // address; the bad frame's bytes are not searched again.
    mHave = 0;
    const bool crc = HasCrc(mFlags);
    if (crc && !(mFlags & kNoCrcCheck)) {
        const uint16_t expected = FrameCrc(mFlags, mSeed, mFrame.data(), length - 2);
        const uint16_t got = static_cast<uint16_t>(mFrame[length - 1] << 8 | mFrame[length - 2]);
        // A link that checks CRCs but names no CRC takes no frame.
        if (!(mFlags & (kCrcArc | kCrcCcitt | kCrcKermit)) || expected != got) return Result::BadCrc;
    }
    mMessage.command = mFrame[2];
    // With the check switched off the CRC bytes are still there and are cut off: a length of 7
    // leaves bytes 3 and 4 as data.
    mMessage.data.assign(mFrame.begin() + 3, mFrame.begin() + static_cast<long>(length - (crc ? 2 : 0)));
    return Result::Frame;
}

std::optional<DeckStatus> DecodeStatus(const Message& reply)
{
    if (reply.command != kStatusReply || reply.data.size() < kStatusSize) return std::nullopt;
    DeckStatus s;
    s.pressed = reply.data[0] & 0x01;
    s.released = reply.data[0] & 0x02;
    s.keyPresent = reply.data[0] & 0x04;
    s.key = reply.data[1];
    for (size_t i = 0; i < s.rom.size(); ++i) s.rom[i] = reply.data[2 + i];
    return s;
}

Message EncodeStatus(const DeckStatus& status)
{
    Message m{kStatusReply, std::vector<uint8_t>(kStatusSize)};
    m.data[0] = static_cast<uint8_t>((status.pressed ? 1 : 0) | (status.released ? 2 : 0) | (status.keyPresent ? 4 : 0));
    m.data[1] = status.key;
    for (size_t i = 0; i < status.rom.size(); ++i) m.data[2 + i] = status.rom[i];
    return m;
}

} // namespace keydeck
