#pragma once
// The station's modules by name and class, in the order the start-up creates them. Each entry
// constructs its module by its real class; an entry whose class is not part of this build yet has
// no constructor, and the system load stops there as for a module that cannot be registered.
#include <functional>
#include <string>
#include <vector>

namespace wsfwk_sdl2 {
class TAppModule;
}
class TRaravizeStandaloneApp;

namespace station {

enum class RosterLoad {
    AtRegistration,               // registered with start data: loaded by the registration
    AtRegistrationThenDisabled,   // as above, then disabled until the GUI starts
    AfterAll,                     // loaded once every module is registered
    ByOthers,                     // loaded by another module (system devices, player screen)
};

struct RosterEntry {
    std::string name;        // "GameClient1"
    std::string className;   // for the log
    RosterLoad load = RosterLoad::AtRegistration;
    bool held = false;       // the application keeps a reference
    std::function<wsfwk_sdl2::TAppModule*(TRaravizeStandaloneApp& app)> create;   // empty: not built yet
};

// The system load's roster for the layout code ("BonusSpinClient1" with SIVRO, code 4, only).
std::vector<RosterEntry> StationRoster(int layoutCode);

// The wheel registry "RNGManager1" and the input-device module "HID1" of the start-up.
RosterEntry WheelRegistryEntry();
RosterEntry InputDevicesEntry();

} // namespace station
