/*
 * Looks the key system up under IAdminKeyAccess's module name and cross-casts it to the command
 * interface.
 */
#include "game/keys/IAdminKeyCommands.h"

#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"
#include "game/credit/IAdminKeyAccess.h"

IAdminKeyCommands* IAdminKeyCommands::Find(wsfwk_sdl2::TApplication* application)
{
    return application ? dynamic_cast<IAdminKeyCommands*>(application->FindModule(IAdminKeyAccess::ModuleName))
                       : nullptr;
}
