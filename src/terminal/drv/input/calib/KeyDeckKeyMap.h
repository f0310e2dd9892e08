#pragma once
// The player key decks' key maps: raw key number (0..255) to the board position the key stands
// for (column x, row y of the board's cell grid) or, for x = y of 100 and above, the function key
// of that code. An entry of 0, 0 is no key. Four read-only maps, chosen by the deck's type.
#include <array>
#include <cstdint>

namespace keydeck {

struct KeyDeckKey {
    int16_t x = 0;
    int16_t y = 0;
};

using KeyDeckKeyMap = std::array<KeyDeckKey, 256>;

const KeyDeckKeyMap& Zrn1KeyMap();
const KeyDeckKeyMap& TrvKeyMap();
const KeyDeckKeyMap& OskelKeyMap();
const KeyDeckKeyMap& OskelV2KeyMap();

// The function key that cancels a running touch calibration.
constexpr int16_t kCancelCalibrationKey = 218;

} // namespace keydeck
