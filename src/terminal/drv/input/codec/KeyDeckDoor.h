#pragma once
// The DUNEL key deck's door-opener commands: two command bytes and a check byte, the sum of the
// bytes masked with 0x3F and or-ed with 0x40 (so it stays a printable character).
#include <array>
#include <cstdint>

namespace keydeck {

// 0x4F 0x49 opens the small door, 0x4F 0x4A the big one.
std::array<uint8_t, 3> DoorCommand(bool bigDoor);
uint8_t CheckByte(uint8_t first, uint8_t second);

} // namespace keydeck
