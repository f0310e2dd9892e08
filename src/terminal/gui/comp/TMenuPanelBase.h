#pragma once
// The base of the operator menu's panels: a panel that is also a module (Load and Unload, nothing
// more here), which fades out on "HideAdminMenu" (the attendant's key out, the menu's time-out)
// and closes the whole menu through the same action.
//
// Threads: as TPanelBase; the "HideAdminMenu" handler runs on the draw thread (queue 1).
#include "fwk/app/TAppModule.h"
#include "gui/comp/TPanelBase.h"

class TMenuPanelBase : public TPanelBase, public wsfwk_sdl2::TAppModule {
public:
    TMenuPanelBase(gcn::Container* parent, int x, int y, int width, int height);
    ~TMenuPanelBase() override;

    int32_t Load(void* /*startData*/) override { return 0; }
    int32_t Unload() override { return 0; }

    // Asks every menu panel to close ("HideAdminMenu" to every queue).
    static void CloseMenu();

protected:
    virtual void OnHideAdminMenu() { Hide(); }
};
