#pragma once
// The setup panel "Game Control": the attendant's remote control of the wheel the master runs
// (swallow, blow, pause and resume of the master's automaton, continue, reset, the cupola cover,
// eight motor speeds, and the keys 14 and 21 for game start and restart), the cylinder's state as
// the master reports it (polled every 200 ms while the panel shows) and the master's log in a
// console beside the buttons, fetched once a second.
//
// Rights are checked when a command is given, from a button or a key alike: "Game Control" (the
// menu's 32) for every command, "Cupola open/close" for the cupola; the master's phases 24 to 40
// lock every command, the keys without a button (14 and 21) included. No GUI thread waits on the
// master: "GameContinue" (which waits up to 3 s for its answer) and the log fetch run on a worker of
// the panel's, one job at a time, and hand their results to the main loop. A command that was not
// queued says so in the log ("... signal NOT sent to wheelhost (code N).").
//
// Threads: logic and action on the main loop, draw on the draw thread, under the GUI lock; the
// worker only calls the master link and defers what it got to the main loop.
#include "game/master/RNGData.h"
#include "menu/setup/TSetupBase.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class TStyleButton2;
class TStyleLabel;
class TStyleListBox;
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

namespace machine {

class TTmpPanel;

class TCylinderControl : public TSetupBase {
public:
    static constexpr int kLogLevel = 2561;
    static constexpr uint32_t kConfirmMs = 3000;
    static constexpr uint32_t kLogPeriodMs = 1000;
    // The fetch waits on the worker, not on a GUI thread: long enough for the link to send it at its
    // next pass and the master to answer, so the lines the master hands over are not dropped by a
    // station that stopped waiting.
    static constexpr unsigned kLogWaitMs = 2000;
    static constexpr int kStatePeriodMs = 200;
    static constexpr int kRightGameControl = 32;
    static constexpr int kRightCupola = 7;
    static constexpr int kRightContinueConfirm = 45;

    // The link of the wheel the commands go to; by default the wheel registry's current one.
    using LinkSource = std::function<MasterLinkPtr()>;

    TCylinderControl(gcn::Container* parent, int x, int y, int width, int height, LinkSource links = {});
    ~TCylinderControl() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void OnHideBegin() override;
    void SetCaptions() override;

    // The log feed's task: starts a fetch unless one is still running.
    void FetchLogHistory();
    void ShowConsole();
    void HideConsole();

    // Where the cylinder status (its title over a list of 15 rows) stands in a panel of the given
    // height: under the motor speed buttons where the panel leaves its rows kStatusRowMin lines or
    // more, else (768 lines) in the right column under the console, which then ends above it.
    struct StatusPlace {
        int x;          // the title's left; the list starts 40 right of it
        int titleY;
        int listY;
        int listHeight;
        int consoleBottom;   // the console ends here (the panel's height: no limit)
    };
    static constexpr int kStatusRowMin = 19;
    static StatusPlace PlaceStatus(int height);

    TStyleListBox* GetStatusList() const { return mpStatusList; }
    TStyleLabel* GetStatusTitle() const { return mpCylinderStatusTitle; }
    TStyleLabel* GetDoorWarning() const { return mpDoorWarningLabel; }
    TStyleButton2* GetButton(const std::string& id) const;
    TTmpPanel* GetConsoleSurface() const { return mpConsoleSurface; }
    // Jobs given to the worker and not yet handed back to the main loop.
    int PendingJobs() const { return mPending.load(); }

private:
    struct Command {
        const char* id;
        const char* signal;   // "..._signal sent to wheelhost."
    };

    MasterLinkPtr Link() const;
    bool HasRight(int position) const;
    // The master's phases 24 to 40 (its round under way) lock every command, keys 14 and 21 too.
    static bool PhaseLocks(int phase);
    bool PhaseLocksCommands() const;
    void Send(const std::string& id);
    void PressAgain(const std::string& id, int flag);
    void LogSent(const std::string& signal, int result);
    void RunOnWorker(std::function<void()> job);
    void WorkerLoop();
    void PrintLog(const std::string& answer);
    void RefreshStatus(MasterLinkClient* link);

    LinkSource mLinks;
    std::array<TStyleButton2*, 17> mCommandButtons{};
    TStyleLabel* mpGameControlTitle = nullptr;
    TStyleLabel* mpCupolaTitle = nullptr;
    TStyleLabel* mpMotorSpeedTitle = nullptr;
    TStyleLabel* mpCylinderStatusTitle = nullptr;
    TStyleLabel* mpDoorWarningLabel = nullptr;
    TStyleListBox* mpStatusList = nullptr;
    TTmpPanel* mpConsoleSurface = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpLogTask = nullptr;
    uint32_t mConfirmTime = 0;
    std::array<bool, 2> mConfirmArmed{};
    std::string mBallText = "IN EJECT";

    // The worker and what it shares with the main loop.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    std::atomic<int> mPending{0};
    std::atomic<bool> mFetching{false};
    std::atomic<bool> mContinuing{false};
    std::mutex mJobsMutex;
    std::condition_variable mJobsWake;
    std::deque<std::function<void()>> mJobs;
    bool mStopping = false;
    std::thread mWorker;
};

} // namespace machine
