#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"
#include "game/credit/TBalanceManager.h"
#include "game/credit/IAdminKeyAccess.h"
#include "game/credit/IAttendantLedger.h"

IAdminKeyAccess* IAdminKeyAccess::Find(wsfwk_sdl2::TApplication* application)
{
    return application ? dynamic_cast<IAdminKeyAccess*>(application->FindModule(ModuleName)) : nullptr;
}

IAttendantLedger* IAttendantLedger::Of(TBalanceManager* balanceManager)
{
    return dynamic_cast<IAttendantLedger*>(balanceManager);
}
