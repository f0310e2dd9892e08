#include "app/TMenuGUI.h"

#include "app/ScreenHooks.h"
#include "fwk/base/TLogManager.h"

int32_t TMenuGUI::LoadMenu(gcn::Container* parent)
{
    const station::MenuLayerBuilder& build = station::GetMenuLayerBuilder();
    if (!build) {
        Logf(LOG_WARN, 0, "Operator menu: not part of this build");
        return 0;
    }
    return build(*this, parent);
}

void TMenuGUI::OpenMenuWithPin(const std::string& /*pin*/, const std::string& /*command*/)
{
    if (mpPinDialog == nullptr) {
        Logf(LOG_WARN, 0, "Operator menu: no PIN dialog yet, request dropped");
        return;
    }
    // The dialog's Open comes with the operator menu's PIN dialog (TPinDialog::Open); the menu
    // layer sets mpPinDialog and takes over this call.
}
