/*
 * Looks up the input module by its registered name; the cast gives null for one without the
 * interface.
 */
#include "gui/IHumanInputDevices.h"

#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"

IHumanInputDevices* FindHumanInputDevices(wsfwk_sdl2::TApplication* app)
{
    if (app == nullptr)
        app = gApplication;
    if (app == nullptr)
        return nullptr;
    return dynamic_cast<IHumanInputDevices*>(app->FindModule(kHumanInputDevicesName));
}
