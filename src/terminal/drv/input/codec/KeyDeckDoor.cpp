/*
 * Builds the three-byte door commands.
 */
#include "drv/input/codec/KeyDeckDoor.h"

namespace keydeck {

uint8_t CheckByte(uint8_t first, uint8_t second)
{
    // Small door: 0x4F + 0x49 = 0x98, masked 0x18, check byte 0x58.
    return static_cast<uint8_t>(((first + second) & 0x3F) | 0x40);
}

std::array<uint8_t, 3> DoorCommand(bool bigDoor)
{
    const uint8_t first = 0x4F;
    const uint8_t second = bigDoor ? 0x4A : 0x49;
    return {first, second, CheckByte(first, second)};
}

} // namespace keydeck
