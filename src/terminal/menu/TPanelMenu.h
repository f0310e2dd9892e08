#pragma once
// The main attendant menu as it stands in this build: a menu panel, hidden until "OnAdminKeyIn" (a
// key, or a correct PIN) or "OnShowAdminMenu" opens it, that closes on "HideAdminMenu" or its Exit
// button (which also ends a single access, "AttendantMenuOnClose"), shows the station's CORE
// checksum state and follows the operator menu's language ("MENU_LANGUAGE"). The menu's other
// buttons and sub-panels come with the operator menu's panels; until then it has none, so it is
// open exactly while it is visible.
//
// Threads: built and drawn on the draw thread; the opening and "OnIntegrityCheck" handlers run on
// queue 0 (main loop), which takes turns with the draw thread on the GUI lock; the language listener runs
// on the thread that changes the parameter.
#include "app/MenuLayer.h"
#include "gui/comp/TMenuPanelBase.h"

#include <string>

class TStyleLabel;

class TPanelMenu : public TMenuPanelBase, public station::IOperatorMenu {
public:
    TPanelMenu(gcn::Container* parent, int x, int y, int width, int height);
    ~TPanelMenu() override;

    TPanelBase& Panel() override { return *this; }
    bool IsAnySubPanelVisible() override;
    // Exit ("btnClear", also the player keyboard's key) closes the menu; the rest navigates.
    void action(const gcn::ActionEvent& event) override;

    // Rereads "DO_INTEGRITY_CHECK", "MD5_LAST" and "MD5_CORE" into the checksum lines.
    void OnIntegrityCheck();
    // "MD5: " with the last seen checksum, or "Integrity check disabled!".
    std::string GetChecksumText() const;
    // "Checksum OK" or "Checksum FAILED"; empty while the check is off.
    std::string GetChecksumState() const;
    // The two lines as the menu shows them now.
    std::string GetShownChecksum() const;
    std::string GetShownChecksumState() const;

private:
    // "OnAdminKeyIn", "OnShowAdminMenu": shows the menu unless it is open.
    void OnOpenRequest();

    TStyleLabel* mpTitle = nullptr;
    TStyleLabel* mpChecksum = nullptr;
    TStyleLabel* mpChecksumState = nullptr;
    int mLanguageListener = -1;
};
