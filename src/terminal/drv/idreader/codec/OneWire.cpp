/*
 * Computes the bitwise CRC-8 and uses it to judge a ROM.
 */
#include "drv/idreader/codec/OneWire.h"

namespace onewire {

uint8_t Crc8(uint8_t byte, uint8_t crc)
{
    for (int i = 0; i < 8; ++i) {
        const bool mix = ((crc ^ byte) & 0x01) != 0;
        crc = static_cast<uint8_t>(crc >> 1);
        // 0x8C is the polynomial's 0x31 with its bits reversed, matching the shift towards the low
        // bit.
        if (mix) crc ^= 0x8C;
        byte = static_cast<uint8_t>(byte >> 1);
    }
    return crc;
}

RomCheck CheckRom(const uint8_t (&rom)[kRomSize])
{
    bool zeros = true;
    uint8_t crc = 0;
    for (int i = 0; i < 7; ++i) {
        zeros = zeros && rom[i] == 0;
        crc = Crc8(rom[i], crc);
    }
    // Tested before the CRC, because seven zero bytes give CRC 0 and an all-zero ROM would pass.
    if (zeros) return RomCheck::Zeros;
    return crc == rom[7] ? RomCheck::Ok : RomCheck::BadCrc;
}

} // namespace onewire
