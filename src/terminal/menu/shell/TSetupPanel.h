#pragma once
// The setup menu of the operator menu: a column of buttons on the left, each opening one of the
// station's setup panels in the area to its right (at most one shown, 500 ms after the press; a
// second press within them cancels the first), a bottom row with Exit, two requests for remote
// assistance (the master's call-home scripts, at most one a minute), the service console and, on
// the DUNEL key deck, the two door openers; the station's IPv4 addresses in the lower right corner
// (hidden on "HideIPs", shown again on "ShowIPs").
//
// Rights: every button's state follows the present attendant key's rights each drawn frame, and
// again when an action arrives, so a key of the key deck opens a setup panel or asks for
// assistance only while that button is active, and the console (which has no shown button) only
// for an authenticated attendant.
//
// Threads: built and drawn on the draw thread (drawLogic and the fade hooks there); touches and
// key deck events reach action in the main loop's GUI step, the show task and the "ShowIPs" and
// "HideIPs" handlers run on queue 0 of the main loop. The two take turns on the GUI lock.
#include "gui/comp/TMenuPanelBase.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}
class TSetupBase;
class TStyleButton2;
class TStyleLabel;

class TSetupPanel : public TMenuPanelBase {
public:
    static constexpr uint32_t kShowDelayMs = 500;
    static constexpr uint32_t kAssistIntervalMs = 60000;

    // The station's IPv4 addresses in the kernel's order, loopback included.
    using AddressSource = std::function<std::vector<std::string>()>;
    // Replaces the network query for the menus made from now on; null puts the real one back.
    static void SetAddressSource(AddressSource source);

    TSetupPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TSetupPanel() override;

    // The button states of the present key, then the panel's own step; nothing while hidden.
    void drawLogic(gcn::Graphics* graphics) override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void OnShowEnd() override;
    void OnHideBegin() override;
    void SetCaptions() override;

    // Cancels a pending show, fades every setup panel out and clears the selection marks.
    void HideAllPanels();
    void ClearSelection();
    bool IsAnySubPanelVisible() const;
    void OnShowIPs();
    void OnHideIPs();

    // ---- for the operator menu and tests
    TStyleButton2* GetButton(const std::string& id) const;
    // The setup panel the button of that id opens, or null.
    TSetupBase* GetSetupPanel(const std::string& buttonId) const;
    const std::vector<TStyleLabel*>& GetAddressLabels() const { return mAddressLabels; }
    bool IsShowPending() const { return mpPendingShow != nullptr; }
    bool WasAssistanceRequested() const { return mAssistanceRequested; }

private:
    struct Slot {
        std::string buttonId;
        TStyleButton2* button = nullptr;
        std::unique_ptr<TSetupBase> panel;
        const char* taskLabel = "";
    };

    TStyleButton2* MakeButton(const std::string& id, const std::string& caption, int x, int y, int width,
                              const ButtonImageSet* images, const std::string& hint);
    // Sets every button's state from the present key's rights.
    void UpdateButtonStates();
    void OpenSetupPanel(Slot& slot);
    // The show task's body: shows the panel of its data.
    void ShowPanel(wsfwk_sdl2::TTimedTaskHandler* task, void* data);
    // Runs the call-home script on the current wheel's master when the interval has passed.
    void RequestAssistance(const char* script);
    void OpenDoor(bool bigDoor);
    void ToggleConsole();
    bool AssistIntervalPassed() const;
    Slot* FindSlot(const std::string& buttonId);
    const Slot* FindSlot(const std::string& buttonId) const;
    TSetupBase* Panel(const char* buttonId) const;

    std::vector<Slot> mSlots;   // the nine setup panels in creation order
    std::vector<std::pair<std::string, TStyleButton2*>> mButtons;   // every button by its id
    TStyleButton2* mpBtnBonusSpin = nullptr;
    TStyleButton2* mpBtnMiniGame = nullptr;
    TStyleButton2* mpBtnExit = nullptr;
    TStyleButton2* mpBtnAssist1 = nullptr;
    TStyleButton2* mpBtnAssist2 = nullptr;
    TStyleButton2* mpBtnConsole = nullptr;
    TStyleButton2* mpBtnSmallDoor = nullptr;
    TStyleButton2* mpBtnBigDoor = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpPendingShow = nullptr;
    uint32_t mLastAssistTicks = 0;   // 0: no request was queued yet
    bool mAssistanceRequested = false;
    std::vector<TStyleLabel*> mAddressLabels;
};
