/*
 * Describes which modules the station creates, as data: each entry pairs a name and a load rule
 * with a function that constructs the module. Building the roster constructs no module; that
 * happens when the start-up calls an entry's create function with the application. The wheel
 * registry and the input devices have entries of their own outside the list.
 */
#include "app/ModuleRoster.h"

#include "app/TRaravizeStandaloneApp.h"
#include "drv/cabinet/TCabinetMoneyAcceptor.h"
#include "drv/cabinet/TCabinetSystemDevices.h"
#include "drv/console/TFileCmdSrv.h"
#include "drv/input/TInputDevices.h"
#include "game/automaton/TGameSA.h"
#include "game/bets/TBets.h"
#include "game/client/TPlayboard.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/TCounterSystem.h"
#include "game/master/TRNGManager.h"
#include "jackpot/TBonusSpinClient.h"
#include "jackpot/TJackpotClient.h"
#include "lang/TLangMessages.h"
#include "sas/TStationSAS.h"

#include <algorithm>

namespace station {

namespace {

// Fits classes with a default constructor into the create signature; the application argument is
// ignored. The caller receives a raw pointer to a new object.
template <class T>
wsfwk_sdl2::TAppModule* New(TRaravizeStandaloneApp&)
{
    return new T();
}

// A class that is not part of this build yet: its engineer puts New<TheClass> here.
constexpr std::nullptr_t kNotBuiltYet = nullptr;

} // namespace

// Returns a fresh list on each call, so a caller may change its copy freely.
std::vector<RosterEntry> StationRoster(int layoutCode)
{
    using L = RosterLoad;
    // The order is the creation order, so moving a row changes the start-up. SAS1 has its own
    // lambda because its constructor needs the application's client locks. The class name is only
    // text and may differ from the class built, as with SystemDevices1.
    std::vector<RosterEntry> roster = {
        {"GameClient1", "TRaravizeStandaloneClient", L::AfterAll, true, New<TRaravizeStandaloneClient>},
        {"SAS1", "TStationSAS", L::ByOthers, false,
         [](TRaravizeStandaloneApp& app) -> wsfwk_sdl2::TAppModule* { return new TStationSAS(app.GetClientLocks()); }},
        {"SystemDevices1", "TSystemDevices", L::AfterAll, true, New<TCabinetSystemDevices>},
        {"LangMessages1", "TLangMessages", L::AtRegistration, false, New<TLangMessages>},
        {"CounterSystem1", "TCounterSystem", L::AtRegistration, false, New<TCounterSystem>},
        {"Bets1", "TBets", L::AfterAll, true, New<TBets>},
        {"Playboard1", "TPlayboard", L::ByOthers, true, New<TPlayboard>},
        {"MoneyAcceptor1", "TMoneyAcceptor", L::ByOthers, true, New<TCabinetMoneyAcceptor>},
        {"AdminKeySystem1", "TAdminKeySystem", L::AtRegistrationThenDisabled, true, New<TAdminKeySystem>},
        {"GameSA1", "TGameSA", L::AtRegistration, true, New<TGameSA>},
        {"JackpotClient1", "TJackpotClient", L::AtRegistration, true, New<TJackpotClient>},
        {"BonusSpinClient1", "TBonusSpinClient", L::AtRegistration, true, New<TBonusSpinClient>},
        {"FileCommandService1", "TFileCmdSrv", L::AtRegistration, true, New<TFileCmdSrv>},
    };
    // Code 4 keeps all 13 entries; any other code leaves 12. remove_if preserves the order of the
    // rest.
    if (layoutCode != 4) {
        roster.erase(std::remove_if(roster.begin(), roster.end(),
                                    [](const RosterEntry& e) { return e.name == "BonusSpinClient1"; }),
                     roster.end());
    }
    return roster;
}

RosterEntry WheelRegistryEntry() { return {"RNGManager1", "TRNGManager", RosterLoad::AtRegistration, true, New<TRNGManager>}; }

RosterEntry InputDevicesEntry()
{
    return {"HID1", "TInputDevices", RosterLoad::ByOthers, true, New<TInputDevices>};
}

} // namespace station
