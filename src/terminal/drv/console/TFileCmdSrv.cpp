#include "drv/console/TFileCmdSrv.h"

#include "drv/console/IMenuPinOpener.h"
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"

int32_t TFileCmdSrv::Load(void* /*startData*/)
{
    Logf(LOG_INFO, 0, "FileCommandService: no command directory watched in this build");
    return 0;
}

int32_t TFileCmdSrv::ParseCommand(const std::string& name, const std::string& field1, const std::string& field2,
                                  const std::string& file)
{
    // The PIN is never written to the log.
    Logf(LOG_INFO, 0, "File command: %s", name.c_str());
    if (name == "OPEN_ADMIN_MENU_CUSTOM_ACCESS_WITH_PIN") {
        wsfwk_sdl2::TApplication* app = GetApplication();
        if (app == nullptr || app->GetGui() == nullptr)
            return -1;
        auto* opener = dynamic_cast<IMenuPinOpener*>(app->GetGui());
        if (opener == nullptr)
            return -1;
        opener->OpenMenuWithPin(field1, field2, PinRequestOrigin{PinRequestOrigin::Source::CommandFile, file});
        return 0;
    }
    return -1;
}
