#pragma once
// The station program's application on the test database, under the test's X display, with the
// master's clock and the wheel registry played by the test: Init, the system load and the loops
// run as in the program.
#include "app/ClockSync.h"
#include "app/TRaravizeStandaloneApp.h"
#include "support/fwk/AppTestSupport.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace stationapp {

// A time the station believes from its master: now, but never before the program's build (a
// build stamped later than the machine's clock says must not turn the master's answer away).
inline int64_t PlausibleMasterTime()
{
    return std::max<int64_t>(std::time(nullptr), station::BuildTime() + 60);
}

// A module that only records what is asked of it (a neighbour's stand-in in the roster).
class RosterModule : public wsfwk_sdl2::TAppModule {
public:
    explicit RosterModule(int32_t loadResult = 0) : mLoadResult(loadResult) {}
    int32_t Load(void*) override
    {
        ++loads;
        return mLoadResult;
    }
    int32_t Start() override { return ++starts, 0; }
    int32_t Poll() override { return ++polls, 0; }
    int loads = 0;
    int starts = 0;
    int polls = 0;

private:
    int32_t mLoadResult;
};

class TestStation : public TRaravizeStandaloneApp {
public:
    TestStation() : TRaravizeStandaloneApp("/nonexistent/backup.chk") {}

    std::function<std::vector<station::RosterEntry>()> roster;   // empty: the station's own
    std::function<wsfwk_sdl2::TAppModule*()> wheels;              // empty: a module that does nothing
    bool attendant = false;
    int64_t masterTime = PlausibleMasterTime();   // the master link's answer
    std::vector<std::string> Lines();
    bool LogHas(const std::string& part);

    using TRaravizeStandaloneApp::HandleServiceKey;
    using TRaravizeStandaloneApp::RunOnce;

    void OnWriteLog(const wsfwk_sdl2::TLogEntryPtr& entry, int remaining) override;

protected:
    void OnDBManagerCreated(TDBManager* manager) override;
    station::RosterEntry WheelRegistry() override;
    std::vector<station::RosterEntry> Roster() override;
    bool IsAttendantAuthenticated() override { return attendant; }
    int64_t FetchMasterTime() override { return masterTime; }
    bool QueryStartupClock(int64_t& seconds) override
    {
        seconds = 0;   // an answer, but no time
        return true;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

// A plain picture file of w x h pixels.
void WritePng(const std::string& path, int w, int h);

// Roster entries of stand-in modules under the roster's names; failing names a module whose load
// fails, and names in missing are left out of the build.
std::vector<station::RosterEntry> StandInRoster(const std::string& failing = "",
                                                const std::vector<std::string>& missing = {});

class StationFixture : public ::testing::Test {
public:
    apptest::ScopedEnv env;

protected:
    void SetUp() override;
    void TearDown() override;
    // Creates the station and runs its Init; the application stays for the test.
    int32_t StartStation(const std::function<void(TestStation&)>& before = {});
    // Closes a station whose Run never started, as main does after a failed Init.
    void CloseStation();
    // Polls the main loop's work as one pass would, on this (the main) thread.
    void Pass();
    // The test display is shared with other test programs: when one of their windows over the
    // station's goes away, the pointer enters the station's window, SDL reports a motion there and
    // the station takes it for a touch (an open operator menu's idle time starts again). While
    // ignored, SDL drops the window system's pointer events (events a test pushes itself still
    // come through); those read before are handled in the main loop's next pass. On the main
    // thread of a running station (the thread that reads the window system); the station's end
    // (SDL_Quit) puts them back as well.
    static void IgnoreDisplayPointer(bool ignore);
    std::string Resources() const { return mDir.path() + "/KORVA/OEM_SKIN1"; }
    std::string WorkingDir() const { return mDir.path(); }

    MyUtils::RecordingCommandRunner commands;
    std::unique_ptr<TestStation> app;

private:
    stationtest::TempDir mDir{"station-app"};
};

} // namespace stationapp
