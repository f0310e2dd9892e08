#pragma once
// The GUI module layer of the operator menu, between the framework's GUI module and the station's
// system GUI: the main attendant menu, the PIN dialog, the on-screen keyboard and the menu popup,
// built once on the draw thread when the player screen is built (LoadMenu), the three actions
// that show and hide the popup, and the entry point through which commands open the menu behind a
// PIN. Never instantiated on its own: the one instance is the system GUI "GUI1".
//
// The pieces come from the operator menu's folder through the factory the program installs
// (MenuLayer.h, SetMenuLayerFactory); the module places them, owns them and gives them up in
// Unload.
//
// Threads: LoadMenu, Unload and the handlers (queue 1) on the draw thread; OpenMenuWithPin on the
// main thread, which takes turns with the draw thread on the GUI lock.
#include "app/MenuLayer.h"
#include "drv/console/IMenuPinOpener.h"
#include "sas/ISASOperatorMenu.h"
#include "gui/TAppGuiModule.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace gcn {
class Container;
class SDLTrueTypeFont;
class Widget;
} // namespace gcn

// The value of "ShowMenuPopupMessageAt": allocated by the poster with new, deleted by the handler
// after use (also when there is no popup box). The bus also hands this action to the handlers of
// "ShowMenuPopupMessage", whose value is a text: every living request is known, so those handlers
// can tell a request from a text.
struct MenuPopupAtRequest {
    MenuPopupAtRequest();
    ~MenuPopupAtRequest();
    MenuPopupAtRequest(const MenuPopupAtRequest&) = delete;
    MenuPopupAtRequest& operator=(const MenuPopupAtRequest&) = delete;
    // True while value is a request not yet deleted.
    static bool IsRequest(const void* value);

    std::string text;    // the middle row
    int32_t x = -1;      // -1: the popup's own position
    int32_t y = -1;
    int32_t duration = 0;   // ms; below 1 the popup stays until touched
    int32_t textId = 0;     // above 0: the message of that id in place of the text
    int32_t reserved = 0;
};

class TMenuGUI : public wsfwk_sdl2::TAppGuiModule, public IMenuPinOpener, public ISASOperatorMenu {
public:
    static constexpr int kMenuWindowWidth = 820;
    static constexpr int kMenuWindowHeight = 710;
    // The box the windowed menu shows its buttons in, in the middle of its window.
    static constexpr int kMenuBoxWidth = 480;
    static constexpr int kPopupWidth = 296;
    static constexpr int kPopupHeight = 40;
    static constexpr int kPopupMs = 3500;
    // An attendant key's rights: one 'y' or 'n' per menu function.
    static constexpr size_t kRightsLength = 51;

    TMenuGUI();
    ~TMenuGUI() override;

    // Draw thread: builds the operator-menu layer into the parent: the menu (over the whole parent
    // in the layouts 1, 3, 7, 8 and 9, else an 820 x 710 window in its middle), hidden; the PIN
    // dialog over the parent; the popup box; the three handlers; the keyboard parked below the
    // screen. 0; without an installed factory it logs and builds nothing.
    virtual int32_t LoadMenu(gcn::Container* parent);
    // Removes the handlers and gives the layer up.
    int32_t Unload() override;
    // Main thread: hands the PIN and the rights to the PIN dialog. Refused, with a log line: a
    // request from a command file, rights that are not 51 'y'/'n' characters, a request before the
    // dialog exists.
    void OpenMenuWithPin(const std::string& pin, const std::string& rights, const PinRequestOrigin& origin) override;
    static bool IsRightsText(const std::string& rights);
    // The popup near the last touch point: an empty first and third row, the text in the middle.
    void ShowMenuPopupMessage(const std::string& text, int32_t ms, int32_t textId, int32_t reserved);

    // What the system GUI reads of the menu layer; false and null until the layer is built.
    // True while the menu or any of its sub-panels is visible.
    virtual bool IsMenuOpen() const;
    // The SAS module's idle check: the menu as IsMenuOpen sees it.
    bool IsOperatorMenuShown() override { return IsMenuOpen(); }
    virtual gcn::Widget* GetMenuPanelWidget() const;
    // True while the player screen shows something the player or the attendant must read: a
    // lock's box or its overlay, a message box, the payout's status box (the screen saver never
    // covers one). Read under the GUI lock.
    virtual bool IsPlayerNoticeShown() const { return false; }
    virtual gcn::Widget* GetPinDialogWidget() const;
    virtual gcn::Widget* GetKeyboardWidget() const;
    gcn::Widget* GetOnScreenKeyboard() const override { return GetKeyboardWidget(); }

    station::IOperatorMenu* GetPanelMenu() const { return mpPanelMenu.get(); }
    station::IPinDialog* GetPinDialog() const { return mpPinDialog.get(); }
    station::IOnScreenKeyboard* GetKeyboard() const { return mpKeyboard.get(); }
    station::IMenuPopup* GetMenuPopup() const { return mpMenuPopup.get(); }
    // The point size of the popup's font ("FONT_SZ_MSG_BOX" - 5); 0 before the layer is built.
    int GetPopupFontSize() const { return mPopupFontSize; }

    // The handlers (queue 1). The "ShowMenuPopupMessage" one acts on texts only: the longer name
    // "ShowMenuPopupMessageAt" reaches it too, with a request as value.
    void OnShowMenuPopupMessage(const std::string& name, void* data, void* user);
    void OnShowMenuPopupMessageAt(const std::string& name, void* data, void* user);
    void OnHideMenuMessage();

protected:
    std::unique_ptr<station::IOperatorMenu> mpPanelMenu;
    std::unique_ptr<station::IPinDialog> mpPinDialog;
    std::unique_ptr<station::IOnScreenKeyboard> mpKeyboard;
    std::unique_ptr<station::IMenuPopup> mpMenuPopup;

private:
    std::unique_ptr<gcn::SDLTrueTypeFont> mpPopupFont;
    int mPopupFontSize = 0;
};

namespace station {

// Installed by the program before the start-up (the menu folder builds on this one); read on the
// draw thread when the menu layer is built.
void SetMenuLayerFactory(std::shared_ptr<IMenuLayerFactory> factory);
std::shared_ptr<IMenuLayerFactory> GetMenuLayerFactory();

} // namespace station
