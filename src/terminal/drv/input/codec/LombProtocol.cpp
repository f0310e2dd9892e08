/*
 * Reads card states out of decoded key deck messages by counting 0xFF bytes, and encodes status
 * frames with the same framing.
 */
#include "drv/input/codec/LombProtocol.h"

namespace lomb {

CardId IdentityOf(const uint8_t (&p)[kPayloadSize])
{
    // The XOR folds eight payload bytes into seven, so different payloads can share an identity.
    return {p[7], p[6], p[5], static_cast<uint8_t>(p[3] ^ p[4]), p[2], p[1], p[0]};
}

Status ReadStatus(const keydeck::Message& frame, CardId* id)
{
    if (frame.command > 1 || frame.data.size() != kPayloadSize) return Status::NotStatus;
    size_t ones = 0;
    for (uint8_t b : frame.data) ones += b == 0xFF ? 1 : 0;
    if (ones == kPayloadSize) return Status::NoCard;
    // Even a single 0xFF among the eight rules out a card.
    if (ones != 0) return Status::NoInformation;
    uint8_t p[kPayloadSize];
    for (size_t i = 0; i < kPayloadSize; ++i) p[i] = frame.data[i];
    // The caller may pass null to learn only the status.
    if (id) *id = IdentityOf(p);
    return Status::Card;
}

std::vector<uint8_t> StatusFrame(uint8_t type, const std::array<uint8_t, kPayloadSize>& payload)
{
    return keydeck::EncodeFrame({type, std::vector<uint8_t>(payload.begin(), payload.end())}, keydeck::kCrcArc);
}

std::array<uint8_t, kPayloadSize> NoCardPayload()
{
    std::array<uint8_t, kPayloadSize> p;
    p.fill(0xFF);
    return p;
}

} // namespace lomb
