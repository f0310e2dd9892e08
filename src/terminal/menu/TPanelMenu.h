#pragma once
// The main attendant menu as it stands in this build: a menu panel, hidden until "OnAdminKeyIn" (a
// key, or a correct PIN) or "OnShowAdminMenu" opens it, that closes on "HideAdminMenu" or its Exit
// button (which also ends a single access, "AttendantMenuOnClose"), shows the station's CORE
// checksum state and follows the operator menu's language ("MENU_LANGUAGE"). Of the operator
// menu's sub-panels it has the setup menu (its Setup button, "btn8", always active) and the power
// menu (its Power button, "btn7", active with the power right 9 of the present key); the menu is
// open while it or one of those is visible. A status line shows what the Continue function would
// do now ("Status OK", "Unlock", "Continue", "Cancel", "Restart" with their reasons).
//
// Opening: a request (a key in, "OnShowAdminMenu") shows the menu 500 ms later, unless the menu was
// hidden or the key pulled meanwhile; the opening posts "AttendantMenuOnOpen" and sends station
// event 13 to the current master, the closing posts "AttendantMenuOnClose" and sends event 14, and
// while open the menu sends event 15 once a second and shows the CPU temperature
// ("OldGamesDir"/VER/cpu.temperature, red above 80, yellow above 70).
//
// Threads: built and drawn on the draw thread; the opening and "OnIntegrityCheck" handlers run on
// queue 0 (main loop), which takes turns with the draw thread on the GUI lock; the language listener runs
// on the thread that changes the parameter.
#include "app/MenuLayer.h"
#include "gui/comp/TMenuPanelBase.h"

#include <memory>
#include <string>

namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}
class TPowerMenuPanel;
class TSetupPanel;
class TStyleButton2;
class TStyleLabel;

class TPanelMenu : public TMenuPanelBase, public station::IOperatorMenu {
public:
    TPanelMenu(gcn::Container* parent, int x, int y, int width, int height);
    ~TPanelMenu() override;

    static constexpr uint32_t kShowDelayMs = 500;
    static constexpr uint32_t kLogicPeriodMs = 1000;

    TPanelBase& Panel() override { return *this; }
    // A request to open: the show follows after kShowDelayMs. 0.
    int Show() override;
    // Closes the menu (also a show still pending). 0.
    int Hide() override;
    // Once a second while open: event 15 and the temperature.
    void logic() override;
    bool IsShowPending() const { return mpDelayedShow != nullptr; }
    std::string GetShownTemperature() const;
    std::string GetShownKey() const;
    std::string GetShownClock() const;
    bool IsNoKeysWarningShown() const;
    bool IsAnySubPanelVisible() override;
    // Exit ("btnClear", also the player keyboard's key) closes the menu; the rest navigates.
    void action(const gcn::ActionEvent& event) override;
    // The Power button's state from the present key's rights, then the panel's step.
    void drawLogic(gcn::Graphics* graphics) override;

    // What Continue would do now (code, two caption lines), from the game client's locks, the
    // current master and the present key's rights; the caller passes -1 and two empty texts.
    void GetContinueFunction(int& code, std::string& line1, std::string& line2);
    // The status line shown for it (the Continue button's press is not built yet).
    std::string GetShownStatus() const;

    TSetupPanel* GetSetupPanel() const { return mpSetupPanel.get(); }
    TPowerMenuPanel* GetPowerMenuPanel() const { return mpPowerMenuPanel.get(); }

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
    void OnAdminKeyOut() { mHideRequested = true; }
    int DelayedShow();
    void SendStationEvent(int event);
    void ShowTemperature();

    TStyleLabel* mpTitle = nullptr;
    TStyleLabel* mpChecksum = nullptr;
    TStyleLabel* mpChecksumState = nullptr;
    TStyleLabel* mpStatus = nullptr;
    TStyleLabel* mpTemperature = nullptr;
    TStyleLabel* mpKeyLine = nullptr;
    TStyleLabel* mpClock = nullptr;
    TStyleLabel* mpNoKeysWarning = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpDelayedShow = nullptr;
    bool mHideRequested = false;
    bool mOpen = false;   // shown, or a show pending, since the last close
    uint32_t mLogicTicks = 0;
    TStyleButton2* mpBtnSetup = nullptr;
    TStyleButton2* mpBtnPower = nullptr;
    std::unique_ptr<TSetupPanel> mpSetupPanel;
    std::unique_ptr<TPowerMenuPanel> mpPowerMenuPanel;
    int mLanguageListener = -1;
};
