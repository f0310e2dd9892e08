/*
 * Converts between reader replies and card IDs, two characters to a byte.
 */
#include "drv/idreader/codec/PyritProtocol.h"

namespace pyrit {

CardId DecodeCardId(const uint8_t* reply)
{
    CardId id{};
    for (size_t j = 0; j < kIdSize; ++j) {
        const size_t first = 2 + 2 * j, second = 3 + 2 * j;
        // Position 17 lies past the reply and counts as 0.
        const uint8_t a = first < kReplySize ? reply[first] : 0;
        const uint8_t b = second < kReplySize ? reply[second] : 0;
        // The low digit comes first: '4' then '1' gives 0x14. The last byte is always 0, as its
        // second character is missing.
        id[j] = (a < 0x30 || b < 0x30) ? 0 : static_cast<uint8_t>((((b - 0x30) & 0x0F) << 4) | ((a - 0x30) & 0x0F));
    }
    return id;
}

std::vector<uint8_t> EncodeReply(char status, const std::string& characters)
{
    std::vector<uint8_t> reply(kReplySize, '0');
    reply[0] = kReplyStart;
    reply[1] = static_cast<uint8_t>(status);
    // Characters beyond 14 are ignored; missing ones stay '0'.
    for (size_t i = 0; i < characters.size() && i < 14; ++i) reply[2 + i] = static_cast<uint8_t>(characters[i]);
    reply[16] = 0x03;
    return reply;
}

} // namespace pyrit
