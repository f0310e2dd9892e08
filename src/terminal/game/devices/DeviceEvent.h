#pragma once
// Device events: SDL user events whose type is kDeviceEventType and whose code is a device class
// bit combined with event bits. The input drivers push them; the play board and the attendant key
// system read them from the events their Ioctl receives.
#include <cstdint>

namespace devices {

constexpr uint32_t kDeviceEventType = 0x8000;

// Device classes.
constexpr int32_t kClassKeyboard = 0x20000;   // the player keyboard
constexpr int32_t kClassIdReader = 0x100000;  // the attendant key reader

// Event bits.
constexpr int32_t kKeyboardKey = 0x1;         // a board key: data1 = cell x, data2 = cell y
constexpr int32_t kIdKeyPresented = 0x2;      // data1 = length of the key data, data2 = the key (64 bits) when not 0
constexpr int32_t kIdKeyRemoved = 0x4;

constexpr bool IsDeviceEvent(int32_t code, int32_t deviceClass, int32_t eventBit)
{
    return (code & deviceClass) != 0 && (code & eventBit) != 0;
}

} // namespace devices
