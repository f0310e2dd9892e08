/*
 * Encodes and decodes the touch controller's bytes. Replies go through ReplyAssembler one byte at
 * a time until Push says Done, then Take splits the body. Touch packets are handled apart from
 * that, by functions without state.
 */
#include "drv/input/codec/GalaxProtocol.h"

namespace galax {

std::vector<uint8_t> EncodeFrame(uint8_t command, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> frame;
    frame.reserve(payload.size() + 3);
    frame.push_back(kFrameStart);
    // The length counts the command too: a version request without payload is 0A 01 44. The
    // payload must stay below 255 bytes to fit.
    frame.push_back(static_cast<uint8_t>(payload.size() + 1));
    frame.push_back(command);
    for (uint8_t b : payload) frame.push_back(b);
    return frame;
}

ReplyAssembler::Step ReplyAssembler::Push(uint8_t byte)
{
    switch (mState) {
    case State::Start:
        if (byte != kFrameStart) return Step::Skipped;
        mState = State::Length;
        return Step::More;
    case State::Length:
        if (byte == 0 || byte > kMaxFrameLength) {
            mState = State::Start;
            // The refused byte is used up, and the search for a start byte begins again.
            return Step::Refused;
        }
        mLength = byte;
        mBody.clear();
        mState = State::Body;
        return Step::More;
    case State::Body:
        mBody.push_back(byte);
        if (mBody.size() < mLength) return Step::More;
        // mBody is kept, so Take works until the next frame's length byte clears it.
        mState = State::Start;
        return Step::Done;
    }
    return Step::Refused;
}

Reply ReplyAssembler::Take() const
{
    Reply r;
    if (mBody.empty()) return r;
    r.command = mBody[0];
    r.payload.assign(mBody.begin() + 1, mBody.end());
    return r;
}

size_t TouchPacketLength(uint8_t first)
{
    if (!(first & 0x80)) return 0;
    return (first & 0x60) ? 6 : 5;
}

bool DecodeTouchPacket(const uint8_t* data, size_t size, TouchPacket* out)
{
    const size_t length = size ? TouchPacketLength(data[0]) : 0;
    if (length == 0 || size < length) return false;
    // Only a first byte may have the top bit, so one here means that bytes were lost.
    for (size_t i = 1; i < length; ++i)
        if (data[i] & 0x80) return false;
    static const int kResolution[4] = {2047, 4095, 8191, 16383};
    out->touching = (data[0] & 0x01) != 0;
    out->resolution = kResolution[(data[0] & 0x06) >> 1];
    // Seven bits per byte: 0x0F, 0x7F gives 15 * 128 + 127 = 2047.
    out->x = data[1] * 128 + data[2];
    out->y = data[3] * 128 + data[4];
    return true;
}

std::vector<uint8_t> EncodeTouchPacket(const TouchPacket& touch, bool sixBytes)
{
    uint8_t first = 0x80 | (touch.touching ? 0x01 : 0x00);
    // Rounds down to a known resolution; 4095 gives 2, which decodes as index 1, 4095 again.
    first |= touch.resolution >= 16383 ? 6 : touch.resolution >= 8191 ? 4 : touch.resolution >= 4095 ? 2 : 0;
    if (sixBytes) first |= 0x40;
    std::vector<uint8_t> packet{first, static_cast<uint8_t>((touch.x >> 7) & 0x7F), static_cast<uint8_t>(touch.x & 0x7F),
                                static_cast<uint8_t>((touch.y >> 7) & 0x7F), static_cast<uint8_t>(touch.y & 0x7F)};
    if (sixBytes) packet.push_back(0);
    return packet;
}

std::string VersionText(const std::vector<uint8_t>& payload)
{
    std::string text;
    for (uint8_t b : payload) {
        // Text ends at the first NUL; other unprintable bytes become dots.
        if (b == 0 || text.size() >= 103) break;
        text.push_back(b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.');
    }
    return text;
}

} // namespace galax
