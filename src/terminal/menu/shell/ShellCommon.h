#pragma once
// What the setup, power and unfinished-game panels share: the menu language's texts, the present
// attendant's rights, the modules they reach through the panel base, actions with a value, and
// the application's command handler for the restart and power-off records.
#include "fwk/core/TParamMan.h"

#include <cstdint>
#include <string>

class TAdminKeySystem;
class TRNGManager;

namespace menushell {

// The message of the menu language, defaultText when there is none.
std::string MenuText(int id, const std::string& defaultText);
// "AdminKeySystem1", or null.
TAdminKeySystem* KeySystem();
// "RNGManager1", or null.
TRNGManager* WheelRegistry();
// The present key's right at that index (false without a key system or an authenticated key).
bool HasRight(int index);
// An attendant is present (or pulled the key within the keep-authenticated delay).
bool IsAttendantAuthenticated();
// Who the present attendant is, for logs and the parameters' change log ("Key 3 - Name"); "attendant"
// without a key system.
std::string AttendantAuthor();
// Who the present attendant is, as the operator activity lines name it: "key 3 (Name)" (the key
// pulled within the keep-authenticated delay: ", just removed" after it); "attendant" without a key
// system.
std::string AttendantForLog();
// The present attendant as the author of the parameter stores of its lifetime (see
// wsfwk_sdl2::TParamMan::ChangeAuthorScope): what a panel stores at the attendant's touch goes into
// the change log under the attendant's name.
class AttendantChange : public wsfwk_sdl2::TParamMan::ChangeAuthorScope {
public:
    AttendantChange() : ChangeAuthorScope(AttendantAuthor()) {}
};
// The action to every queue with the number as its value.
void PostValue(const char* name, intptr_t value);
// Posts "ShutDown", logs "*** <station> RESTART ***" (or POWER_OFF) and hands the application's
// command handler the record "RESTART" (or "SHUTDOWN") 100 ms later, on queue 0, as if the
// command queue had delivered it.
void QuitWithCommand(bool powerOff);

} // namespace menushell
