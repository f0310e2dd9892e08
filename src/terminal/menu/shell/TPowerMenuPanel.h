#pragma once
// The power menu, a sub-panel of the main attendant menu: restart or power off the installation
// after the current game (the wheel master's after-game state, sent to every online master),
// start or cancel the money collect mode on the current master, and the station's running time.
// "btn1" and "btn2" restart or power off at once through the application's command handler (the
// records "RESTART" and "SHUTDOWN", 100 ms after "ShutDown"); "btn3" asks the masters for a hard
// restart of the play boards; the hidden Undo ("btnRepeat") cancels what was asked. Its messages
// appear in the main menu's box.
//
// Every id that acts needs, at that moment, an authenticated attendant (IsAuthenticated with the
// keep-authenticated delay) whose key has the power right (index 9), for touches and for the key
// deck's ids alike, the ones without a button included. Exit needs nothing.
//
// What the station says where the master cannot act: nothing sent because no master is online is
// "no master reached"; a restart while the current master is in an error or service phase (above
// 49) is not sent and is refused with message 1902. The running time counts on 64-bit ticks.
//
// Threads: built on the draw thread; logic and action run in the main loop's GUI step, the
// restart and shutdown tasks on queue 0 of the main loop.
#include "gui/comp/TMenuPanelBase.h"

#include <cstdint>
#include <string>

class TStyleButton2;
class TStyleConfirmButton2;
class TStyleLabel;

class TPowerMenuPanel : public TMenuPanelBase {
public:
    static constexpr int kMessageMs = 5000;
    static constexpr int kPowerRight = 9;
    static constexpr int kMoneyCollectRight = 10;
    // After-game codes of the master.
    enum AfterGame : int { AG_CANCEL = 20, AG_RESTART = 100, AG_POWER_OFF = 106, AG_RESTART_BOARDS = 107,
                           AG_MONEY_COLLECT = 120 };

    TPowerMenuPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TPowerMenuPanel() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void SetCaptions() override;

    // "2h 5m 9s " for 7509 seconds.
    static std::string FormatUptime(uint64_t seconds);
    // The uptime label's text for that many milliseconds of running time.
    static std::string UptimeText(uint64_t runningMs);

    TStyleLabel* GetUptimeLabel() const { return mpLblUptime; }
    TStyleButton2* GetMoneyCollectButton() const { return mpBtnMoneyCollect; }
    TStyleConfirmButton2* GetRestartButton() const { return mpBtnRestart; }
    TStyleConfirmButton2* GetPowerOffButton() const { return mpBtnPowerOff; }
    TStyleButton2* GetUndoButton() const { return mpBtnUndo; }

private:
    enum class Collect { Idle, Waiting, Finished };

    // An authenticated attendant with the power right, now.
    bool MayAct() const;
    // The command to every online master; how many took it.
    int SendToOnlineMasters(int code);
    // The command to the current master only; true when queued.
    bool SendToCurrentMaster(int code);
    void AfterGameLog(int code, bool sent);
    void Restart(int code);
    void MoneyCollect();
    void SetMoneyCollectCaption(const std::string& text);

    TStyleLabel* mpLblTitle = nullptr;
    TStyleLabel* mpLblUptime = nullptr;
    TStyleButton2* mpBtnMoneyCollect = nullptr;
    TStyleConfirmButton2* mpBtnPowerOff = nullptr;
    TStyleConfirmButton2* mpBtnRestart = nullptr;
    TStyleButton2* mpBtnExit = nullptr;
    TStyleButton2* mpBtnUndo = nullptr;
    int64_t mMoneyCollectAvailable = 0;
    Collect mCollect = Collect::Idle;
    uint64_t mShownUptimeSeconds = UINT64_MAX;
};
