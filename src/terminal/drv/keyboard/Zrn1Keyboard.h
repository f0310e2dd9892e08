#pragma once
// The ZRN1 family key decks' driver (ZRN1, TRV, OSKEL, OSKEL V2; thread "keyboard_drv"): it finds
// and resets the deck, polls it, turns key reports into key-pressed / key-released events carrying
// the key's board position from the key map (data1 x, data2 y), watches the 1-Wire key plugged into
// the deck (key inserted / removed with its index, the ID kept for keyboard1_GetId) and passes
// lamp and mode commands on. A deck silent for 1500 ms is lost: the link-lost event (0, 0), "ERROR"
// in "keyboard.status", and the reconnection goes on for ever. Status files "keyboard.status",
// "keyboard.version", "keyboard.port".
//
// Known keys: an empty slot (all 0x00 or all 0xFF) never matches; a key whose ID is all 0x00 or all
// 0xFF raises no key-inserted event.
//
// Threads: keyboard1_GetId and the queued commands from any thread; everything else on the driver
// thread; create and destroy on the loader's.
#include "drv/input/calib/KeyDeckKeyMap.h"

#include <cstdint>

namespace keydeck {
struct Keyboard1Context;
}
using Keyboard1Handle = keydeck::Keyboard1Context*;

// port: a device path, or "AUTO" / "auto" for the search (/dev/ttyUSB0..4, /dev/ttyS0..4, each
// unless the list of open files names it). keyMap is borrowed. knownKeys: ten entries of 7 bytes
// (ROM order), or null. The three settings are in units of 10 ms. Null without port or key map.
Keyboard1Handle keyboard1_Create(const char* port, const keydeck::KeyDeckKeyMap* keyMap, int32_t pressedCode,
                                 int32_t releasedCode, int32_t linkLostCode, int32_t keyInCode, int32_t keyOutCode,
                                 const uint8_t* knownKeys, uint8_t repeatDelay, uint8_t repeatInterval,
                                 uint8_t pollInterval);
void keyboard1_Destroy(Keyboard1Handle handle);
// -1 no handle, or both outputs null; 1 no key; 0 with the index and the 7 ID bytes (most
// significant first: the reverse of ROM order).
int keyboard1_GetId(Keyboard1Handle handle, int16_t* index, uint8_t* id);
// Queued deck commands: 0 queued, -1 without handle.
int keyboard1_Reset(Keyboard1Handle handle);                  // 0xC0
int keyboard1_SetLed(Keyboard1Handle handle, uint8_t value);  // 0xB0 value
int keyboard1_SetIdle(Keyboard1Handle handle);                // 0xD0
int keyboard1_SetActive(Keyboard1Handle handle);              // 0xE0
