#pragma once
// What the game core needs of the system devices module "SystemDevices1" (I/O board, doors,
// power-up and the cabinet's electromechanical counters). The game folder owns this interface;
// the device module implements it, registers under that name and posts "PowerUP",
// "doorOpenBig", "doorOpenSmall", "doorOpenLogic", "doorOpenDepositBox", "doorCloseBig",
// "doorCloseSmall" and "doorCloseLogic" as the board reports them.
#include <cstdint>

#include "fwk/app/TAppModule.h"

namespace wsfwk_sdl2 {
class TApplication;
}

class TSystemDevices : public wsfwk_sdl2::TAppModule {
public:
    static constexpr const char* ModuleName = "SystemDevices1";

    // True while the I/O board reports working communication and connected mechanical counters
    // (both true after the module's load).
    virtual bool IsBoardAndCountersOk() = 0;
    // Adds pulses to what is still to be sent to cabinet counter 1..8; the board is driven in steps
    // of at most 65535 and what is still to go survives a restart. 0 accepted; -1 for a counter
    // outside 1..8, in demo mode or while the board cannot take counts.
    virtual int32_t IncrementMechanicalCounter(int32_t counter, int64_t pulses) = 0;
    // The open-door bits (bit 0 big, 1 deposit box, 2 logic, 3 small door); with the flag only the
    // doors whose monitoring is on. A module without doors answers 0 (all closed).
    virtual int32_t GetDoorStatus(bool /*onlyMonitored*/) const { return 0; }

    // The module registered as "SystemDevices1", or null when there is none (or it is not one).
    static TSystemDevices* Find(wsfwk_sdl2::TApplication* application);
};
