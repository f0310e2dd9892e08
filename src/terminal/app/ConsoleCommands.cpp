/*
 * Compares a service-console line with two exact spellings, so extra spaces or capitals are
 * refused, and passes the switch to the SAS module, which is looked up afresh for each command and
 * not remembered.
 */
#include "app/ConsoleCommands.h"

#include "drv/console/TConsole.h"
#include "fwk/app/TApplication.h"
#include "sas/TSASModuleIF.h"

namespace stationconsole {

bool RunCommand(wsfwk_sdl2::TApplication* app, TConsole& console, const std::string& line)
{
    const bool on = line == "sas rxtx 1";
    if (!on && line != "sas rxtx 0") {
        console.Print("unknown command");
        return false;
    }
    auto* sas = app != nullptr ? dynamic_cast<TSASModuleIF*>(app->FindModule("SAS1")) : nullptr;
    if (sas == nullptr) {
        console.Print("sas: no SAS module");
        return true;
    }
    sas->SetRxTxLog(on);
    console.Print(on ? "sas rxtx enabled" : "sas rxtx disabled");
    return true;
}

} // namespace stationconsole
