#pragma once
// What the GUI reads of the input-device module ("HID1"): the last point the pointer touched and
// the player keyboard's type. The input drivers implement it on their module; the GUI folder owns
// the interface so that it need not know the drivers.
#include <cstdint>

namespace wsfwk_sdl2 {
class TApplication;
}

class IHumanInputDevices {
public:
    virtual ~IHumanInputDevices() = default;
    // Screen pixels of the last mouse-button press or release, or of a motion with a button held,
    // that reached the module: 0 before the module has loaded, -1 after it loaded until the first.
    virtual int32_t GetLastTouchX() = 0;
    virtual int32_t GetLastTouchY() = 0;
    virtual void SetLastTouchX(int32_t x) = 0;
    virtual void SetLastTouchY(int32_t y) = 0;
    // The player keyboard type code ("KEYBOARD_TYPE" as read at load); 0 before that.
    virtual int32_t GetKeyboardType() = 0;
    // The cabinet's door openers on the DUNEL key deck: queue the deck's small-door or big-door
    // command to its driver; with any other key deck nothing. Always -1.
    virtual int32_t OpenSmallDoor() { return -1; }
    virtual int32_t OpenBigDoor() { return -1; }
};

// The player keyboard type codes ("KEYBOARD_TYPE"); a type has all the bits of its code.
inline constexpr int32_t kKeyboardTypeDunel = 0x20800;
inline constexpr bool IsDunelKeyDeck(int32_t keyboardType)
{
    return (keyboardType & kKeyboardTypeDunel) == kKeyboardTypeDunel;
}

// The name the module registers under.
inline constexpr const char* kHumanInputDevicesName = "HID1";

// The registered "HID1" module of the application (gApplication when null), or null when there is
// none yet or it does not offer the interface.
IHumanInputDevices* FindHumanInputDevices(wsfwk_sdl2::TApplication* app = nullptr);
