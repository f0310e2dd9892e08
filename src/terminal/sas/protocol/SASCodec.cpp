#include "sas/protocol/SASCodec.h"

namespace sas {

uint16_t SASCrc16(const uint8_t* bytes, size_t n, uint16_t seed)
{
    uint32_t crc = seed;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = bytes[i];
        uint32_t q = (crc ^ c) & 0x0F;
        crc = (crc >> 4) ^ (q * 0x1081);
        q = (crc ^ (c >> 4)) & 0x0F;
        crc = ((crc >> 4) ^ (q * 0x1081)) & 0xFFFF;
    }
    return static_cast<uint16_t>(crc);
}

void EncodeBCD(uint64_t value, int n, uint8_t* out)
{
    for (int i = n - 1; i >= 0; --i) {
        const uint8_t low = static_cast<uint8_t>(value % 10);
        value /= 10;
        const uint8_t high = static_cast<uint8_t>(value % 10);
        value /= 10;
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
}

uint64_t DecodeBCD(const uint8_t* bytes, int n)
{
    uint64_t value = 0;
    for (int i = 0; i < n; ++i)
        value = value * 100 + (bytes[i] >> 4) * 10 + (bytes[i] & 0x0F);
    return value;
}

bool ExceptionField(const std::string& text, int n, uint64_t* value)
{
    size_t start = 0;
    for (int field = 1; field <= n; ++field) {
        const size_t end = text.find('#', start);
        if (end == std::string::npos)
            return false;
        if (field == n) {
            if (end == start || end - start > 19)
                return false;
            uint64_t v = 0;
            for (size_t i = start; i < end; ++i) {
                if (text[i] < '0' || text[i] > '9')
                    return false;
                v = v * 10 + static_cast<uint64_t>(text[i] - '0');
            }
            *value = v;
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace sas
