#pragma once
// The base of the operator menu's panels and of the player panels that take orders: a panel that
// is also a module (Load and Unload, nothing more here), which fades out on "HideAdminMenu" (the
// attendant's key out, the menu's time-out) and closes the whole menu through the same action. Its
// buttons click with "menu_select.wav", and it has a message box of its own, made on its first
// message and centred on the panel.
//
// Threads: as TPanelBase; the "HideAdminMenu" handler runs on the draw thread (queue 1).
#include "fwk/app/TAppModule.h"
#include "gui/comp/TPanelBase.h"

#include <memory>
#include <string>

class TMessageBox;

class TMenuPanelBase : public TPanelBase, public wsfwk_sdl2::TAppModule {
public:
    static constexpr int kMessageBoxWidth = 640;
    static constexpr int kMessageBoxHeight = 240;

    TMenuPanelBase(gcn::Container* parent, int x, int y, int width, int height);
    ~TMenuPanelBase() override;

    int32_t Load(void* /*startData*/) override { return 0; }
    int32_t Unload() override { return 0; }

    // Closes the message box, then fades the panel out.
    int Hide() override;

    // TPanelBase::AddButton with the click sound "menu_select.wav" and an image border of 10.
    TStyleButton2* AddButton(const std::string& id, const std::string& caption, int x, int y, int width, int height,
                             const ButtonImageSet* images, const std::string& caption2, const gcn::Color& colour);

    // Shows the panel's message box with a title and two lines for ms milliseconds (below 1: until
    // touched away).
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2, int ms);
    // Null until the first message.
    TMessageBox* GetMessageBox() const { return mpMessageBox.get(); }

    // Asks every menu panel to close ("HideAdminMenu" to every queue).
    static void CloseMenu();

protected:
    virtual void OnHideAdminMenu() { Hide(); }

private:
    std::unique_ptr<gcn::Font> mpMessageFont;
    std::unique_ptr<TMessageBox> mpMessageBox;
};
