#pragma once
// A 1-Wire bus on a UART whose transmit and receive lines are tied to the bus: every byte sent
// comes back as its echo, changed by what a device did to the line. A reset pulse is the byte 0xF0
// at 9600 baud (a device's presence pulse turns the echo into 0x10..0xE0); a bit slot is one byte
// at 115200 baud: 0x00 writes a 0 bit (the line low all slot long), 0xFF writes a 1 or reads (a
// device answering 0 pulls the line low, so the echo is no longer 0xFF). Bytes go least
// significant bit first.
#include <cstdint>

namespace onewire {

constexpr uint8_t kResetByte = 0xF0;
constexpr uint8_t kReadRomCommand = 0x0F;   // what the DS2401 answers with its 8 ROM bytes
constexpr int kRomSize = 8;

// The slot byte that puts this bit on the bus.
constexpr uint8_t SlotByte(bool bit) { return bit ? 0xFF : 0x00; }
// The bit a read slot's echo carries (no echo: 0xFF, a 1).
constexpr bool ReadBit(uint8_t echo) { return echo == 0xFF; }
// Whether a reset's echo carries a presence pulse.
constexpr bool Presence(uint8_t echo) { return echo >= 0x10 && echo <= 0xE0; }

// The 1-Wire CRC-8 (x^8 + x^5 + x^4 + 1, reflected, initial 0) of one more byte.
uint8_t Crc8(uint8_t byte, uint8_t crc);

enum class RomCheck { Ok, Zeros, BadCrc };
// A ROM as read: bytes 0 to 6 all zero (a line held low) or a CRC (byte 7) that does not match
// bytes 0 to 6 fail.
RomCheck CheckRom(const uint8_t (&rom)[kRomSize]);

} // namespace onewire
