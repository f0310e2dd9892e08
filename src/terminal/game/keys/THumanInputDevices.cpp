/*
 * Looks up the input devices module by name, checking its type with dynamic_cast.
 */
#include "game/keys/THumanInputDevices.h"

#include "fwk/app/TApplication.h"

THumanInputDevices* THumanInputDevices::Find(wsfwk_sdl2::TApplication* application)
{
    return application ? dynamic_cast<THumanInputDevices*>(application->FindModule(ModuleName)) : nullptr;
}
