#pragma once
// The GUI module layer of the operator menu, between the framework's GUI module and the station's
// system GUI: the main attendant menu, the PIN dialog, the on-screen keyboard and the menu popup,
// built once on the draw thread when the player screen is built (LoadMenu), and the entry point
// through which commands open the menu behind a PIN. Never instantiated on its own: the one
// instance is the system GUI "GUI1".
#include "drv/console/IMenuPinOpener.h"
#include "gui/TAppGuiModule.h"

#include <cstdint>
#include <string>

namespace gcn {
class Container;
}
class TPanelMenu;
class TPinDialog;
class TKeyboard;
class TPopupMessageBox;

class TMenuGUI : public wsfwk_sdl2::TAppGuiModule, public IMenuPinOpener {
public:
    TMenuGUI() = default;
    ~TMenuGUI() override = default;

    // Draw thread: builds the operator-menu layer into the parent through the installed menu
    // layer (ScreenHooks.h); 0, or the layer's result. Without an installed layer it logs and
    // returns 0: the screen goes on without a menu.
    virtual int32_t LoadMenu(gcn::Container* parent);
    // Main thread: hands the PIN and the command to the PIN dialog. Before the dialog exists the
    // request is logged and dropped.
    void OpenMenuWithPin(const std::string& pin, const std::string& command) override;

    TPanelMenu* GetPanelMenu() const { return mpPanelMenu; }
    TPinDialog* GetPinDialog() const { return mpPinDialog; }
    TKeyboard* GetKeyboard() const { return mpKeyboard; }
    TPopupMessageBox* GetMenuPopup() const { return mpMenuPopup; }

protected:
    // Widgets of the parent container given to LoadMenu; the container owns them.
    TPanelMenu* mpPanelMenu = nullptr;
    TPinDialog* mpPinDialog = nullptr;
    TKeyboard* mpKeyboard = nullptr;
    TPopupMessageBox* mpMenuPopup = nullptr;
};
