/*
 * Lets a test announce loss and return of the SAS link; without an application the log line is
 * still written, but no action is posted.
 */
#include "support/game/SasLinkStandIn.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"

namespace stationtest {

void SasLinkStandIn::LinkLost()
{
    Log(LOG_WARN, "SAS Link Down!");
    if (GetApplication())
        GetApplication()->PostAction("SAS_LinkDown", nullptr, wsfwk_sdl2::AHT_ANY);
}

void SasLinkStandIn::LinkBack()
{
    Log(LOG_INFO, "SAS Link OK!");
    if (GetApplication())
        GetApplication()->PostAction("SAS_LinkUp", nullptr, wsfwk_sdl2::AHT_ANY);
}

} // namespace stationtest
