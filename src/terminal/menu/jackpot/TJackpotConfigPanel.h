#pragma once
// The "Jackpot Setup" panel of the setup menu: where the station's jackpot controller runs (here,
// "Internal (master)", or on another machine reached through the master's relay tunnel, "Linked
// (slave)"), how many levels are in play, the automatic reset after a win, the three preset
// scripts and the jackpot's share of the bets. It builds one level settings panel (TJackpotSetup)
// per level available when it is made, opens it from the level's EDIT button and listens to its
// Save.
//
// Symbols of the per-frame rules: D the logic door is open (restriction bit 4 clear), L the
// jackpot client works on the station's own database, I "JACKPOT_CONTROLLER" is 0, N the levels in
// play as chosen here, A the client's available levels, E the client's enabled levels. N is written
// to "JACKPOT_ENABLE" only by Save; while it differs from E the status line asks for a restart.
//
// Every input acts only for an authenticated attendant with right 28 ("Jackpot Setup") and only
// while the conditions that show and activate its widget hold at that moment; the player keys of
// Connect, Become and the presets press their buttons like a touch (the first press only arms).
//
// Connect and Become write the controller's address into the master's tunnel configuration and
// restart the tunnel and the jackpot client as a chain of timed steps on queue 0; what waits for
// the master or the jackpot database (the address read at show, the tunnel lines, the connection
// check, a preset script) runs on the panel's worker and comes back to the main loop, so neither
// the main loop nor the draw thread ever waits for them. One sequence runs at a time.
//
// Threads: action, the steps and the "JackpotConnectOK" handler on the main loop; drawLogic,
// OnShowBegin and OnHideBegin on the draw thread; they take turns on the GUI lock.
#include "game/master/RNGData.h"
#include "menu/setup/TSetupBase.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class TFileParamEdit;
class TJackpotClient;
class TJackpotSetup;
class TStyleButton2;
class TStyleConfirmButton2;
class TStyleLabel;
class TStyleRadioButton;
class TStyleSlider;
namespace MyUtils {
class TBackgroundQueue;
}
namespace gcn {
class SDLTrueTypeFont;
}
namespace wsfwk_sdl2 {
class TAppParam;
class TTimedTaskHandler;
}

class TJackpotConfigPanel : public TSetupBase {
public:
    static constexpr int kRightJackpotSetup = 28;
    static constexpr int kLogicDoorRestriction = 4;
    // Read from every domain, written for this station; read cache and global, written global.
    static constexpr int kControllerMask = 15 | (8 << 4);
    static constexpr int kGlobalMask = 1 | 2 | (2 << 4);
    static constexpr const char* kTunnelFile = "/WheelHost/WheelTunnel/RelayTunnel.conf";
    static constexpr const char* kTunnelKey = " serverhost";
    static constexpr const char* kTunnelRestart = "service wheeltunnel restart;";
    static constexpr unsigned kMasterWaitMs = 1000;
    static constexpr unsigned kPresetBoundMs = 60000;
    static constexpr int kLevels = 4;

    // Where a Connect or Become sequence stands.
    enum class Step { Idle, Waiting, TunnelRestart, Restarting, Checking, Settling };

    TJackpotConfigPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TJackpotConfigPanel() override;

    void drawLogic(gcn::Graphics* graphics) override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void OnHideBegin() override;
    void SetCaptions() override;
    void AfterSaveData(const std::string& domainId) override;
    void AfterRefresh() override;

    // Shows the widgets of the chosen controller mode; the argument is not used (I is read from
    // "JACKPOT_CONTROLLER").
    void UpdateControllerWidgets(int unused);
    // The sum of the increments of the levels in play, in percent, to two decimals.
    double GetTotalPercent() const;
    void OnPresetSelect(int percent);
    void OnJackpotConnectOK();

    // ---- for tests ---------------------------------------------------------------------------
    int GetEnabledLevels() const { return mEnabledLevels; }
    TStyleRadioButton* GetLevelButton(int i) const { return mpLevelButtons[static_cast<size_t>(i)]; }
    TStyleButton2* GetEditButton(int i) const { return mpEditButtons[static_cast<size_t>(i)]; }
    TJackpotSetup* GetLevelPanel(int i) const { return mpLevelPanels[static_cast<size_t>(i)]; }
    TStyleConfirmButton2* GetPresetButton(int i) const { return mpPresetButtons[static_cast<size_t>(i)]; }
    TStyleSlider* GetAutoResetSelector() const { return mpAutoResetSelector; }
    TStyleSlider* GetControllerSelector() const { return mpControllerSelector; }
    TFileParamEdit* GetAddressEdit() const { return mpServerHostEdit; }
    TStyleConfirmButton2* GetConnectButton() const { return mpConnectButton; }
    TStyleConfirmButton2* GetBecomeButton() const { return mpBecomeButton; }
    TStyleLabel* GetNotControllerLabel(int n) const { return n == 0 ? mpNotControllerLabel : mpRemoteConfigLabel; }
    TStyleLabel* GetTotalPercentLabel() const { return mpTotalPercentLabel; }
    TStyleLabel* GetRtpNoteLabel() const { return mpRtpNoteLabel; }
    TStyleLabel* GetLogicDoorLabel() const { return mpLogicDoorLabel; }
    TStyleLabel* GetStatusLabel() const { return mpStatusLabel; }
    TStyleLabel* GetPresetLabel() const { return mpPresetLabel; }
    TStyleLabel* GetPotCaption(int j) const { return mpPotCaptionLabels[static_cast<size_t>(j)]; }
    TStyleLabel* GetPotValue(int j) const { return mpPotValueLabels[static_cast<size_t>(j)]; }
    Step GetStep() const { return mStep; }
    bool IsPresetRunning() const { return mPresetRunning; }
    // The bound of a preset script (tests shorten it).
    void SetPresetBoundMs(unsigned ms) { mPresetBoundMs = ms; }
    // Waits until the worker has run every job handed to it so far (tests, teardown).
    void FlushWorker();
    // The master link to use instead of the wheel registry's default one (the address field's
    // too).
    void SetMasterLink(MasterLinkPtr link);

private:
    struct AddressEdit;

    TJackpotClient* Client() const;
    MasterLinkPtr Link() const;
    bool HasRight(int position) const;
    bool LogicDoorOpen() const;
    bool IsLocal() const;
    bool IsInternal() const;
    int Available() const;
    int ClientEnabled() const;
    // Right 28 and an authenticated key now; otherwise the key box and false.
    bool MayAct(const char* what);
    // A player key on a confirm button: presses it like a touch when it may act.
    bool PressedByKey(const gcn::ActionEvent& event, TStyleConfirmButton2* button, bool mayAct);
    void Save();
    void PublishRtp();
    void Connect(bool become);
    // Runs on the worker; then `done` on the main loop while the panel lives.
    void OffMainLoop(std::function<void()> job, std::function<void()> done);
    // The next step of the sequence after ms on queue 0.
    void After(unsigned ms, void (TJackpotConfigPanel::*step)(), const char* label);
    void DropPendingTask();
    void StepStop();
    void StepTunnelRestart();
    void StepStart();
    void StepResult(bool connected);
    void StepFinish();
    void ShowNotices(bool shown);
    void OnPresetSelectDelayed();

    int mEnabledLevels = 0;
    std::array<TStyleRadioButton*, kLevels + 1> mpLevelButtons{};
    std::array<TStyleButton2*, kLevels> mpEditButtons{};
    std::array<TJackpotSetup*, kLevels> mpLevelPanels{};
    TStyleLabel* mpPresetLabel = nullptr;
    std::array<TStyleConfirmButton2*, 3> mpPresetButtons{};
    TStyleSlider* mpAutoResetSelector = nullptr;
    TStyleSlider* mpControllerSelector = nullptr;
    TFileParamEdit* mpServerHostEdit = nullptr;
    TStyleConfirmButton2* mpConnectButton = nullptr;
    TStyleLabel* mpNotControllerLabel = nullptr;
    TStyleLabel* mpRemoteConfigLabel = nullptr;
    TStyleConfirmButton2* mpBecomeButton = nullptr;
    TStyleLabel* mpTotalPercentLabel = nullptr;
    TStyleLabel* mpRtpNoteLabel = nullptr;
    TStyleLabel* mpLogicDoorLabel = nullptr;
    TStyleLabel* mpStatusLabel = nullptr;
    wsfwk_sdl2::TAppParam* mpControllerParam = nullptr;
    std::array<TStyleLabel*, kLevels> mpPotCaptionLabels{};
    std::array<TStyleLabel*, kLevels> mpPotValueLabels{};
    std::string mPresetScript;

    int mAvailable = 0;
    // The two labels only point at them; nothing is drawn once the panel goes.
    std::unique_ptr<gcn::SDLTrueTypeFont> mpPresetFont;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpNoticeFont;
    std::unique_ptr<TFileParamEdit> mpOwnedAddressEdit;
    std::array<std::unique_ptr<TJackpotSetup>, kLevels> mOwnedLevelPanels;
    // The one pending step of a sequence or preset (a one-shot task on queue 0); cleared by its run.
    wsfwk_sdl2::TTimedTaskHandler* mpPendingTask = nullptr;
    Step mStep = Step::Idle;
    bool mPresetRunning = false;
    std::string mConnectAuthor;   // the attendant who asked for the controller change under way
    unsigned mPresetBoundMs = kPresetBoundMs;
    // Bumped by every address read, so that only the latest answer fills the field.
    unsigned mReadGeneration = 0;
    MasterLinkPtr mLink;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
    std::unique_ptr<MyUtils::TBackgroundQueue> mpWorker;
};
