#pragma once
// What the player screen's status overlay asks of the attendant key system "AdminKeySystem1":
// which key is in and whether it still grants access. The key system implements it; the system
// GUI finds it by module name.
#include <cstdint>

class IAttendantKeyState {
public:
    virtual ~IAttendantKeyState() = default;
    // The number of the key that is in, -2 for a PIN or full access, -1 when none is in.
    virtual int32_t GetKeyNumber() = 0;
    // True while the identity in grants access (with the grace time after removal when asked).
    virtual bool IsAuthenticated(bool withGrace) = 0;
};
