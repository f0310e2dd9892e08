#include "fwk/app/TApplication.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/devices/TSystemDevices.h"

TSystemDevices* TSystemDevices::Find(wsfwk_sdl2::TApplication* application)
{
    return application ? dynamic_cast<TSystemDevices*>(application->FindModule(ModuleName)) : nullptr;
}

TMoneyAcceptor* TMoneyAcceptor::Find(wsfwk_sdl2::TApplication* application)
{
    return application ? dynamic_cast<TMoneyAcceptor*>(application->FindModule(ModuleName)) : nullptr;
}
