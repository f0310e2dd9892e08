/*
 * Switches modules on and off and ties their lifetime to the application's registry, from Register
 * to the deletion in Unregister.
 */
#include "fwk/app/TAppModule.h"

#include "fwk/app/TApplication.h"

namespace wsfwk_sdl2 {

void TAppModule::Enable()
{
    // The hook runs only on a real change, and before the flag is set.
    if (mEnabled == 0)
        OnEnable();
    mEnabled = 1;
}

void TAppModule::Disable()
{
    if (mEnabled != 0)
        OnDisable();
    mEnabled = 0;
}

int32_t TAppModule::Register(TApplication* application, const std::string& name, void* startData, int32_t priority)
{
    if (application == nullptr || name.empty())
        return -1;
    mpApplication = application;
    mName = name;
    mEnabled = 1;
    // A taken name leaves the module unlisted; it is still loaded, as callers expect.
    application->AddModule(this, priority);
    if (startData != nullptr)
        return Load(startData);
    return 0;
}

int32_t TAppModule::Unregister()
{
    if (mpApplication == nullptr)
        return -1;
    Unload();
    mpApplication->RemoveModule(this);
    // The module must have been created with new, and callers must drop their pointers.
    delete this;
    return 0;
}

} // namespace wsfwk_sdl2
