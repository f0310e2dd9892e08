#pragma once
// The station program's application object: the start-up (environment, clock, log, SDL, database,
// layout, the first modules and the GUI load), the system load with the module roster, and the
// run-time hooks with the station's service keys.
//
// Threads: Init, ReadEnvironment, SetupFlavour, LoadSystem, OnRun, RunOnce and the timed tasks on
// the main thread; OnGuiStarted and DrawFrame on the draw thread; OnWriteLog from the log's poll on
// the main thread. The master link's clock of the system load is waited for on a thread of its own
// ("master clock"), which Shutdown stops and joins.
#include "app/ModuleRoster.h"
#include "app/TRaravizeApp.h"
#include "app/TStandaloneApplication.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

union SDL_Event;
struct MasterLinkClient;
class TConsole;
class TInputDevices;
class TSystemGUI;
namespace MyUtils {
class TBackgroundQueue;
}

class TRaravizeStandaloneApp : public TRaravizeApp, public TStandaloneApplication {
public:
    static constexpr const char* kVersion = "6.4";
    static constexpr const char* kBuildDate = "Aug 30 2023";

    explicit TRaravizeStandaloneApp(const std::string& backupDocumentPath = kBackupDocumentPath);
    ~TRaravizeStandaloneApp() override;

    // ---- start-up ---------------------------------------------------------------------------
    // 0 when the station may run, -1 when the start-up must end.
    int32_t Init() override;
    // The environment into parameters; -1 when a required variable is missing.
    int32_t ReadEnvironment();
    // The layout's defaults (working and image directories, double zero, screen size, commands,
    // currency); LayoutVariant is set.
    void SetupFlavour();
    // The wheel the master answered at start-up (a 00 pocket or not): SetupFlavour makes
    // "IS_DOUBLE_ZERO" follow it over the layout's forced value and the stored one, so that no
    // board shows or takes a cell the wheel cannot pay. Not called: the parameter holds.
    void TakeMasterWheel(bool doubleZero) { mMasterDoubleZero = doubleZero ? 1 : 0; }
    // Starts decoding the player screen's pictures for a screen of that width (ImagePreload.h).
    void StartImagePreload(int width);
    int32_t LoadSystem() override;
    int32_t RegisterMachineParams();

    // ---- run time ---------------------------------------------------------------------------
    void OnRun() override;
    bool OnGuiStarted() override;
    int32_t RunOnce() override;
    int32_t DrawFrame() override;
    void OnWriteLog(const wsfwk_sdl2::TLogEntryPtr& entry, int remaining) override;
    // The shutdown step, with the GUI module unloaded after every module that draws through it.
    void Shutdown() override;
    // The wheel's service commands, passed to the master on the current wheel's link; every other
    // command goes on to the station's (WheelCommands.cpp). Main thread.
    int OnDBCommand(const DBCommand& command, const std::string& clientId) override;
    IMenuPinOpener* GetMenuPinOpener() override;
    void ResetUSBDevice();
    void RunTerminalRc();
    void LogMemory();

    std::string GetVersion() override;
    std::string GetReleaseInfo() override;
    // "RNG version: " and the current master's version; "not reported" (said in the log once per
    // master) while the master has stored none.
    std::string GetRNGVersion();
    TAnyGameClient* GetGameClient() override;
    TLocks* GetClientLocks() override;

    // The built-in version text.
    static std::string BuiltInVersion();
    bool IsFlipped() const { return mFlip; }
    void SetFlip(bool flip);
    TSystemGUI* GetSystemGUI() const { return mpSystemGUI; }
    TInputDevices* GetInputDevices() const { return mpHID; }
    // A module of the system load that the application keeps (see the roster); null when none.
    wsfwk_sdl2::TAppModule* GetHeldModule(const std::string& name) const;
    // Whether the system load ran to its end.
    bool IsSystemLoaded() const { return mSystemLoaded; }

protected:
    wsfwk_sdl2::TAppGuiModuleBase* CreateGuiModule() override;
    // The roster of the system load (tests give their own).
    virtual std::vector<station::RosterEntry> Roster();
    // The wheel registry "RNGManager1" of the start-up.
    virtual station::RosterEntry WheelRegistry();
    // A development machine names its own database with "STATION_DB_NAME" (a path or an alias on
    // the server); an installation uses the server's alias of the station database.
    void OnDBManagerCreated(TDBManager* manager) override;
    // Whether an attendant is authenticated (F5, F7, F9 and Ctrl+F10 need one).
    virtual bool IsAttendantAuthenticated();
    // One try of the master's time through the master link (system load); above 100 is a time.
    virtual int64_t FetchMasterTime();
    // The master's clock query at start-up; false when it failed or answered a fault.
    virtual bool QueryStartupClock(int64_t& seconds);
    // The master's wheel query at start-up ("GetDoubleZero"); false when it failed.
    virtual bool QueryStartupWheel(bool& doubleZero);
    // Handles one polled event as a service key; 1 when the program must stop.
    int32_t HandleServiceKey(const SDL_Event& event);
    // The body of the Ctrl+F10 key: re-registers the station without network data, quits later.
    void ReRegisterAndQuit();
    void QuitNow() { Quit(); }
    // Registers one roster entry; the registration's result (-1 when the class is not built).
    int32_t RegisterRosterModule(const station::RosterEntry& entry);
    // Queues the completion of the money conversion rows without a money value or currency from the
    // station's denomination and currency (system load; does not wait).
    void CompleteMoneyValues();
    // Sets the clocks from the master link, waiting at most 5 s (the clock thread; tests call it
    // on their own). A stop request ends the wait after the try in progress.
    void SyncClockWithMasterLink();
    // Starts the wait for the master link's clock on the clock thread: the start-up goes on and the
    // clocks are set when the time comes.
    void StartClockSync();
    // Ends the wait for the master's clock and joins its thread (at most one try of up to 3 s).
    void StopClockSync();
    // The current wheel's master link; null without a wheel.
    virtual std::shared_ptr<MasterLinkClient> GetWheelLink();

private:
    TSystemGUI* mpSystemGUI = nullptr;
    TConsole* mpConsole = nullptr;
    TInputDevices* mpHID = nullptr;
    wsfwk_sdl2::TAppModule* mpRNGManager = nullptr;
    std::map<std::string, wsfwk_sdl2::TAppModule*> mHeld;
    bool mFlip = true;
    bool mSystemLoaded = false;
    std::mutex mRngVersionMutex;          // the menu asks on the draw thread and on the main thread
    std::string mRngVersionMissingSaid;   // the master whose missing version was logged last
    std::string mRngVersionReadOf;        // the master whose version was last read ...
    std::string mRngVersionRead;          // ... and the version (empty: none stored)
    int mMasterDoubleZero = -1;   // -1: the master did not answer
    std::atomic<bool> mClockSyncStop{false};
    std::unique_ptr<MyUtils::TBackgroundQueue> mpClockSync;
};
