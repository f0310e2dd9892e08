/*
 * Builds and checks ten-byte packets and converts touch bodies to reports and back. Received bytes
 * go singly through PacketAssembler::Push; after Done, the body from Take can go to DecodeTouch,
 * and it holds until the next good packet replaces it.
 */
#include "drv/touch/codec/EloProtocol.h"

namespace elo {

uint8_t Checksum(const uint8_t* nineBytes)
{
    unsigned sum = 0xAA;
    for (size_t i = 0; i < kPacketSize - 1; ++i) sum += nineBytes[i];
    return static_cast<uint8_t>(sum & 0xFF);
}

std::vector<uint8_t> EncodePacket(const Body& body)
{
    std::vector<uint8_t> packet(kPacketSize);
    packet[0] = kLeadIn;
    for (size_t i = 0; i < body.size(); ++i) packet[i + 1] = body[i];
    // Must come last, since the sum covers the lead-in and the body.
    packet[9] = Checksum(packet.data());
    return packet;
}

PacketAssembler::Step PacketAssembler::Push(uint8_t byte)
{
    // The lead-in is sought only between packets; a 'U' inside one is data.
    if (mHave == 0 && byte != kLeadIn) return Step::Skipped;
    mBytes[mHave++] = byte;
    if (mHave < kPacketSize) return Step::More;
    mHave = 0;
    if (Checksum(mBytes) != mBytes[9]) return Step::BadChecksum;
    for (size_t i = 0; i < mBody.size(); ++i) mBody[i] = mBytes[i + 1];
    return Step::Done;
}

bool DecodeTouch(const Body& body, TouchReport* out)
{
    if (body[0] != kTouchLetter) return false;
    out->status = body[1];
    // Low byte first: 0x34, 0x12 gives 0x1234.
    out->x = static_cast<uint16_t>(body[2] | (body[3] << 8));
    out->y = static_cast<uint16_t>(body[4] | (body[5] << 8));
    return true;
}

Body EncodeTouch(const TouchReport& report)
{
    return Body{kTouchLetter,
                report.status,
                static_cast<uint8_t>(report.x & 0xFF),
                static_cast<uint8_t>(report.x >> 8),
                static_cast<uint8_t>(report.y & 0xFF),
                static_cast<uint8_t>(report.y >> 8),
                0,
                0};
}

} // namespace elo
