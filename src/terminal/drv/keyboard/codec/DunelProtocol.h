#pragma once
// The DUNEL key deck: one byte per key press from the deck, looked up in the deck's key table;
// towards the deck short frames with a check byte (the sum of the bytes before it, masked or
// marked): door outputs, all 64 lamps at once, lamp brightness. Lamps 1 to 64 live two to a byte
// of a 32-byte lamp state: an odd lamp in bits 0 to 2, an even one in bits 3 to 5.
#include "drv/input/calib/KeyDeckKeyMap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dunel {

constexpr size_t kLampBytes = 32;
constexpr int kLamps = 64;
using LampState = std::array<uint8_t, kLampBytes>;

// The chip lamps of chips 0 to 3.
constexpr int kChipLamps[4] = {62, 58, 59, 60};

std::vector<uint8_t> SmallDoorFrame();   // 'O' 'I' check
std::vector<uint8_t> BigDoorFrame();     // 'O' 'J' check
std::vector<uint8_t> OutputLFrame();     // 'O' 'L', no check
std::vector<uint8_t> LampsFrame(const LampState& lamps);
// Level 0 to 100; empty for any other level.
std::vector<uint8_t> BrightnessFrame(int level);

// Writes a, b, c into the lamp's three bits; a value other than 0 or 1 leaves its bit alone. False
// for a lamp outside 1 to 64.
bool SetLampBits(LampState& lamps, int lamp, int a, int b, int c);
// The lamp of a roulette number: 0 → 1, 37 → 2, 1..36 → number + 2; others come back unchanged.
int NumberLamp(int number);

// The key table: the deck's byte to the board position (or function key code) it stands for.
const keydeck::KeyDeckKeyMap& KeyTable();

// The frames a deck receives, taken apart (the device peers).
struct Frame {
    enum class Kind { SmallDoor, BigDoor, OutputL, Lamps, Brightness, Bad } kind = Kind::Bad;
    LampState lamps{};   // Lamps
    int level = 0;       // Brightness: the byte's low seven bits (0 to 40)
};
class FrameReader {
public:
    // The frames completed by these bytes; a frame whose check is wrong, or a byte that starts no
    // frame, gives Kind::Bad.
    std::vector<Frame> Feed(const uint8_t* data, size_t size);

private:
    std::vector<uint8_t> mPending;
};

} // namespace dunel
