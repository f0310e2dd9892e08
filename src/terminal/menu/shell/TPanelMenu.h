#pragma once
// The main attendant menu: the panel that opens when an attendant key is presented (or a PIN is
// accepted, "OnAdminKeyIn") or the station asks for it ("OnShowAdminMenu"), and from which every
// other operator panel is reached. It owns the first-level panels (pay-in, payout, counters,
// lifetime totals, power menu, setup menu, hopper retry, hopper control, station overview), a grid
// of function buttons that the player keyboard's keys press too, a column of information labels
// and the menu-language selector.
//
// Opening: a request arms a show 500 ms later (a hide or a key out meanwhile cancels it). The show
// posts "AttendantMenuOnOpen", sends station event 13 to the current master, takes the modal
// focus and may send the attendant straight to the payout's confirmation (handpay lock 3) or to
// the hopper retry panel (an interrupted payout). Closing posts "AttendantMenuOnClose" and sends
// event 14; while open the menu sends event 15 and reads the CPU temperature once a second.
//
// Every frame the present key's rights decide which buttons are shown (the right of each button
// in the grid below) and the Continue button gets its function code and caption from the locks,
// the master and the rights (ContinueFunction.h). A press, touched or keyed, acts only when the
// button is shown and active at that moment (the rights are applied again first) and the menu
// holds the focus (no sub-panel is open over it); the Continue button's function checks again that
// an attendant is authenticated. "btnRepeat" unlocks the out-of-order lock only with the unlock
// right 14.
//
//   grid (origin by layout)    x0+16            x0+170              x0+324
//   y0+94                      PayIN (1)                            PayOUT (2)
//   y0+162                     Periodic (4)     Lifetime (5)        Setup
//   y0+230                     Platforms (8)    Keyboard            Power (9)
//   y0+325                     USB Load         Reset Jackpot (11)  Print Last Ticket (2)
//                                               / Hoppers (36)
//   y0+655                     Exit             Continue (294 wide)
//
// Threads: built, drawn (drawLogic) on the draw thread; Show, the delayed show, Hide, logic, action
// and the action handlers on the main loop (queue 0), which takes turns with the draw thread on
// the GUI lock; parameter listeners on the thread that changes the parameter. Two threads of its
// own: the USB stick watcher "CheckUSB" (UsbStickWatcher.h), which hands the "USB Load" button's
// state to the draw thread, and the update worker, which runs one USB update at a time and hands
// its outcome back to the main loop; the destructor ends and joins both.
#include "app/MenuLayer.h"
#include "gui/comp/TMenuPanelBase.h"
#include "menu/MenuBoxOrigin.h"

#include <cstdint>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace wsfwk_sdl2 {
class TAppParam;
class TTimedTaskHandler;
} // namespace wsfwk_sdl2
class TCountersPanel;
class TCreditPanel;
class THoperControl;
class THopperRetryPanel;
class TOtherStationsPanel;
class TPayoutPanel;
class TPowerMenuPanel;
class TSetupPanel;
class TStyleButton2;
class TStyleConfirmButton2;
class TStyleLabel;
class TStyleSlider;
class TTotalsAllLog;
class UsbStickWatcher;
namespace usbupdate {
struct Outcome;
}

class TPanelMenu : public TMenuPanelBase, public station::IOperatorMenu {
public:
    static constexpr uint32_t kShowDelayMs = 500;
    static constexpr uint32_t kLogicPeriodMs = 1000;
    static constexpr uint32_t kTotalsDelayMs = 1000;
    static constexpr uint32_t kRestartDelayMs = 100;
    // Player keyboard types whose decks have keys of their own for pay-in and payout.
    static constexpr int32_t kKeyboardOskelV2 = 0x20400;
    static constexpr int32_t kKeyboardOskel = 0x28000;
    // Rights (indexes into the key's rights text).
    enum Right : int {
        R_PAY_IN = 1, R_PAY_OUT = 2, R_PERIODIC = 4, R_LIFETIME = 5, R_PLATFORMS = 8, R_POWER = 9,
        R_RESET_JACKPOT = 11, R_CONTINUE = 13, R_UNLOCK = 14, R_HOPPERS = 36, R_CUPOLA = 45,
    };
    // Locks of the game client's table the menu reads or clears.
    enum Lock : uint32_t { LOCK_HANDPAY = 3, LOCK_OUT_OF_ORDER = 4 };

    // One page of the software information (the CORE package now).
    struct InfoPage {
        std::string name, manufacturer, version, md5;
        bool checksumOk = false;
    };

    TPanelMenu(gcn::Container* parent, int x, int y, int width, int height);
    ~TPanelMenu() override;

    TPanelBase& Panel() override { return *this; }
    void GetBoxCorner(int& x, int& y) const override
    {
        x = mBoxCorner.x;
        y = mBoxCorner.y;
    }
    // A request to open: the show follows after kShowDelayMs. 0.
    int Show() override;
    // Closes the menu (a show still pending too). 0.
    int Hide() override;
    // Once a second while open: event 15 and the temperature; then the focus rule.
    void logic() override;
    // The key line, the buttons by the rights, Continue, the clock, printer and frame-rate lines.
    void drawLogic(gcn::Graphics* graphics) override;
    void action(const gcn::ActionEvent& event) override;
    void SetCaptions() override;
    bool IsAnySubPanelVisible() override;
    // The totals, setup, hopper retry and station overview panels (and the overview's last-games
    // viewer), which lie in the menu's parent.
    std::vector<gcn::Widget*> GetSideLayers() const override;

    // What Continue does now (code, two caption lines), from the game client's locks, the current
    // master and the present key's rights; the caller passes -1 and two empty texts.
    void GetContinueFunction(int& code, std::string& line1, std::string& line2);
    // Carries out a Continue function code (4 .. -4).
    void OnButtonFunctionInvoke(int functionCode);
    // The task that opens the lifetime totals.
    void ShowPanel();
    // Prints the last ticket again (a test ticket when there is none); the acceptor's answer, or
    // -1 without a money acceptor.
    int ReprintLastTicket();

    // ---- what the menu shows (tests, the benchmark) ------------------------------------------
    bool IsShowPending() const { return mpDelayedShow != nullptr; }
    bool IsTotalsPending() const { return mpShowPanelTask != nullptr; }
    std::string GetShownTemperature() const;
    gcn::Color GetTemperatureColour() const;
    std::string GetShownKey() const;
    std::string GetShownClock() const;
    std::string GetShownPrinterStatus() const;
    bool IsPrinterStatusShown() const;
    std::string GetShownFrameRate() const;
    std::string GetShownJurisdiction() const;
    bool IsNoKeysWarningShown() const;
    // The Continue button's caption, a blank and its second line when it has one.
    std::string GetShownStatus() const;
    int GetContinueCode() const { return mContinueCode; }
    bool IsExitActive() const;
    // How many label texts the per-frame step changed since construction.
    uint64_t GetTextChanges() const { return mTextChanges; }

    TStyleButton2* GetButton(const std::string& id) const;
    TStyleButton2* GetPayInButton() const { return mpBtnPayIn; }
    TStyleButton2* GetPayOutButton() const { return mpBtnPayOut; }
    TStyleButton2* GetContinueButton() const { return mpBtnContinue; }
    TStyleButton2* GetExitButton() const { return mpBtnExit; }
    TStyleSlider* GetLanguageSelector() const { return mpLanguageSelector.get(); }

    TSetupPanel* GetSetupPanel() const { return mpSetupPanel.get(); }
    TPowerMenuPanel* GetPowerMenuPanel() const { return mpPowerMenuPanel.get(); }
    TPayoutPanel* GetPayoutPanel() const { return mpPayoutPanel.get(); }
    TCreditPanel* GetCreditPanel() const { return mpCreditPanel.get(); }
    TCountersPanel* GetCountersPanel() const { return mpCountersPanel.get(); }
    TTotalsAllLog* GetTotalsAllLog() const { return mpTotalsAllLog.get(); }
    THopperRetryPanel* GetHopperRetryPanel() const { return mpHopperRetryPanel.get(); }
    THoperControl* GetHopperControl() const { return mpHopperControl.get(); }
    TOtherStationsPanel* GetOtherStationsPanel() const { return mpOtherStationsPanel.get(); }

    // ---- software information pages ----------------------------------------------------------
    // Rebuilds the one page of the CORE package from "DO_INTEGRITY_CHECK", "MD5_LAST" and
    // "MD5_CORE" and shows it ("OnIntegrityCheck"; also at construction).
    void OnIntegrityCheck();
    const std::vector<InfoPage>& GetInfoPages() const { return mInfoPages; }
    void SetInfoPages(std::vector<InfoPage> pages) { mInfoPages = std::move(pages); }
    int GetInfoPageIndex() const { return mInfoPageIndex; }
    // "MD5: " with the last seen checksum, or "Integrity check disabled!".
    std::string GetChecksumText() const;
    // "Checksum OK" or "Checksum FAILED"; empty while the check is off.
    std::string GetChecksumState() const;
    // The page lines as the menu shows them now.
    std::string GetShownChecksum() const;
    std::string GetShownChecksumState() const;

private:
    void OnOpenRequest();
    void OnShowExternalMemory();
    void OnAdminKeyOut() { mHideRequested = true; }
    int DelayedShow();
    void SendStationEvent(int event);
    void ShowTemperature();
    // Shows and activates the buttons by the present key's rights and the station's state.
    void ApplyRights();
    void ApplyContinue();
    // The button may act now: shown (with its ancestors) and active.
    static bool Usable(TStyleButton2* button);
    // The menu itself, or one of its own buttons, holds the keyboard focus (or nobody does).
    bool HoldsFocus();
    int32_t KeyboardType() const;
    void SetText(TStyleLabel* label, const std::string& text);
    void SetCounterCaption(TStyleButton2* button, int id, const std::string& defaultText, const std::string& key);
    void ShowInfoPage();
    void Refuse(const std::string& text);
    void UnlockOutOfOrder();
    void PrintTestTicket();
    void UpdateFromUSB();
    // Starts the stick watcher (construction) and ends it and the update worker (destruction).
    void StartUsbWatcher();
    void StopUsbWork();
    // Main loop: the update worker's outcome.
    void OnUsbUpdateDone(const usbupdate::Outcome& outcome);

    // Sub-panels (children of the menu, but the large ones, which lie in the menu's parent).
    std::unique_ptr<TPayoutPanel> mpPayoutPanel;
    std::unique_ptr<TCreditPanel> mpCreditPanel;
    std::unique_ptr<TCountersPanel> mpCountersPanel;
    std::unique_ptr<TTotalsAllLog> mpTotalsAllLog;
    std::unique_ptr<TPowerMenuPanel> mpPowerMenuPanel;
    std::unique_ptr<TSetupPanel> mpSetupPanel;
    std::unique_ptr<THopperRetryPanel> mpHopperRetryPanel;
    std::unique_ptr<THoperControl> mpHopperControl;
    std::unique_ptr<TOtherStationsPanel> mpOtherStationsPanel;

    bool mHideRequested = false;
    bool mExitActive = false;
    // A PIN's single access forced Exit active in this opening (its saved state is mExitActive).
    bool mExitForced = false;
    bool mOpen = false;   // shown, or a show pending, since the last close

    TStyleButton2* mpBtnPayIn = nullptr;
    TStyleButton2* mpBtnPayOut = nullptr;
    TStyleButton2* mpBtnSetup = nullptr;
    TStyleButton2* mpBtnPeriodicCounters = nullptr;
    TStyleButton2* mpBtnLifetimeCounters = nullptr;
    TStyleButton2* mpBtnPower = nullptr;
    TStyleButton2* mpBtnKeyboard = nullptr;
    TStyleButton2* mpBtnPlatforms = nullptr;
    TStyleButton2* mpBtnHoppers = nullptr;
    TStyleButton2* mpBtnExit = nullptr;
    TStyleConfirmButton2* mpBtnUsbLoad = nullptr;
    std::unique_ptr<UsbStickWatcher> mpCheckUsbThread;
    std::thread mUsbWorker;
    std::atomic<bool> mUsbBusy{false};
    bool mUnsignedArmed = false;   // an unsigned package waits for a second press
    // Calls handed to the draw thread or the main loop reach the menu only while this lives.
    std::shared_ptr<TPanelMenu*> mpUsbToken;
    TStyleButton2* mpBtnContinue = nullptr;
    TStyleButton2* mpBtnResetJackpot = nullptr;
    TStyleButton2* mpBtnPrintLastTicket = nullptr;
    std::string mPayInId;
    // The grid's buttons by their own ids (an inactive button fires another id).
    std::vector<std::pair<std::string, TStyleButton2*>> mButtonIds;
    int mContinueCode = -1;
    std::string mContinueLine1, mContinueLine2;

    wsfwk_sdl2::TTimedTaskHandler* mpShowPanelTask = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpDelayedShow = nullptr;

    TStyleLabel* mpLblKeyInserted = nullptr;
    TStyleLabel* mpLblDateTime = nullptr;
    TStyleLabel* mpLblPrinterStatus = nullptr;
    TStyleLabel* mpLblFrameRate = nullptr;
    TStyleLabel* mpLblNoKeysWarning = nullptr;
    int64_t mAllowPayinByAttendant = 0;
    bool mShowExternalMemory = false;
    TStyleLabel* mpLblSerialNumber = nullptr;
    TStyleLabel* mpLblCpuTemperature = nullptr;
    TStyleLabel* mpLblRngVersion = nullptr;
    TStyleLabel* mpLblJurisdiction = nullptr;
    TStyleLabel* mpLblChecksum = nullptr;
    TStyleLabel* mpLblChecksumState = nullptr;
    std::vector<InfoPage> mInfoPages;
    int mInfoPageIndex = -1;
    std::unique_ptr<wsfwk_sdl2::TAppParam> mpCurrentLanguage;   // "CURRENT_MENU_LANGUAGE", never stored
    MenuBoxOrigin mBoxCorner{0, 0};   // the box's corner in the panel, fixed at construction
    std::unique_ptr<TStyleSlider> mpLanguageSelector;           // goes before the parameter it shows
    uint32_t mTemperatureTicks = 0;

    // The bill acceptor's status text, copied on the main loop (where the acceptor writes it).
    std::string mAcceptorStatus;
    uint64_t mTextChanges = 0;
    std::vector<std::unique_ptr<gcn::Font>> mFonts;
    // Listeners this menu put on parameters: taken off when it goes.
    std::vector<std::pair<wsfwk_sdl2::TAppParam*, int>> mParamListeners;
};
