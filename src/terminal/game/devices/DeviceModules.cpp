/*
 * Finds the money acceptor and system devices modules by registered name; the dynamic_cast turns a
 * module of another type into null, so callers test one pointer for every failure.
 */
#include "fwk/app/TApplication.h"
#include "game/devices/TMoneyAcceptor.h"
#include "fwk/locks/TLocks.h"
#include "game/devices/TSystemDevices.h"

TSystemDevices* TSystemDevices::Find(wsfwk_sdl2::TApplication* application)
{
    return application ? dynamic_cast<TSystemDevices*>(application->FindModule(ModuleName)) : nullptr;
}

bool TMoneyAcceptor::LocksSparePayout(const TLocks& locks) const { return locks.GetLockLevel() == 0; }

TMoneyAcceptor* TMoneyAcceptor::Find(wsfwk_sdl2::TApplication* application)
{
    return application ? dynamic_cast<TMoneyAcceptor*>(application->FindModule(ModuleName)) : nullptr;
}
