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

namespace {
// A linear map of the 16-bit CRC register, as the images of its 16 unit vectors.
struct CrcMap {
    uint16_t column[16];
    uint16_t Apply(uint16_t v) const
    {
        uint16_t out = 0;
        for (int i = 0; i < 16; ++i)
            if ((v >> i) & 1)
                out ^= column[i];
        return out;
    }
    CrcMap Then(const CrcMap& next) const
    {
        CrcMap out{};
        for (int i = 0; i < 16; ++i)
            out.column[i] = next.Apply(column[i]);
        return out;
    }
};
} // namespace

uint16_t SASCrc16ZeroRun(uint16_t crc, uint64_t n)
{
    // One zero byte, then squared: the map of 2^k zero bytes applied where n has bit k.
    CrcMap step{};
    const uint8_t zero = 0;
    for (int i = 0; i < 16; ++i)
        step.column[i] = SASCrc16(&zero, 1, static_cast<uint16_t>(1u << i));
    while (n != 0) {
        if ((n & 1) != 0)
            crc = step.Apply(crc);
        n >>= 1;
        if (n != 0)
            step = step.Then(step);
    }
    return crc;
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
        size_t end = text.find('#', start);
        // The last field may end with the text: the station raises "01#17" (reel 1 at 17) and a
        // game's win without a closing "#".
        if (end == std::string::npos) {
            if (start >= text.size())
                return false;
            end = text.size();
        }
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
