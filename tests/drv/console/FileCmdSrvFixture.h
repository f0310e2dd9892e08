#pragma once
// The file command service "FileCommandService1" on a station with the Firebird test database: the
// real attendant key system, the stand-alone ledger with its lock table, recording devices, a GUI
// module that notes PIN requests, a temporary old-games directory, the manual clock and a command
// runner that records the stick's mount and unmount (answering what the test sets) instead of
// running them. The service's threads scan every 20 ms; their work reaches the main queue when the
// test pumps it (Pump), as the main loop would.
#include "db/TDBApplication.h"
#include "drv/console/IMenuPinOpener.h"
#include "drv/console/TFileCmdSrv.h"
#include "fwk/app/TAppGuiModuleBase.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/game/TestGameClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TAdminKeySystem;
class TCounterSystem;

namespace stationtest {
class ActionLog;
class MasterSim;
class RecordingSystemDevices;
} // namespace stationtest

namespace filecmdtest {

class FileStation : public TDBApplication {
public:
    int32_t Init() override;
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 0; }

protected:
    void OnDBManagerCreated(TDBManager* manager) override;
};

// The GUI module: no window; notes each PIN request.
class PinGui : public wsfwk_sdl2::TAppGuiModuleBase, public IMenuPinOpener {
public:
    struct Request {
        std::string pin, rights, origin;
    };
    int32_t Load(void*) override { return 0; }
    int32_t DrawFrame() override { return 0; }
    int32_t Logic() override { return 0; }
    void OnWindowSizeChanged() override {}
    SDL_Renderer* GetRenderer() override { return nullptr; }
    void OpenMenuWithPin(const std::string& pin, const std::string& rights, const PinRequestOrigin& origin) override
    {
        requests.push_back({pin, rights, origin.Describe()});
    }
    std::vector<Request> requests;
};

class LedgerClient : public stationtest::TestGameClient {
public:
    TBalanceManager* GetBalanceManager() override { return &ledger; }
    TStandaloneBalanceManager ledger;
};

// Records the stick's commands; a mount of a device the test names fails, an unmount fails while
// the test says so.
class StickRunner : public MyUtils::RecordingCommandRunner {
public:
    int RunSystemCommand(const std::vector<std::string>& argv) override;
    std::vector<std::string> System() const;   // the "system" calls, argv joined by blanks
    void ClearSystem();

    std::mutex mutex;
    std::vector<std::string> failingDevices;   // "/dev/sdb": its mount fails
    bool unmountFails = false;
};

class FileCmdSrvTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers and loads the service (stick settings first, when the test wants a stick).
    void LoadService(const std::string& stickName = "", int fileMs = 20, int stickMs = 20);
    // Hands the posted actions to the main queue and runs it and the timed tasks, as one pass of
    // the main loop does.
    void Pump();
    // Writes a command file the way the station overview does (temporary name, then rename).
    void Command(const std::string& text, const std::string& name = "command_file");
    // Waits until the directory thread made two more scans (so a file written before is read),
    // then pumps.
    void Scans(int n = 2);
    // The same for the stick thread.
    void StickPasses(int n = 2);
    bool Locked(uint32_t id);
    void Attendant(bool present);
    // Credits on the station (cashable), in the database and the ledger.
    void Give(int64_t credits);
    std::string Cmd() const { return oldGames / "CMD"; }
    // The master simulator as the current wheel ("RNGManager1").
    void AddWheel();
    // The actions seen since the last call (pumped first).
    std::vector<std::pair<std::string, int64_t>> Seen();

    MyUtils::InstalledClock clock{5000};
    StickRunner runner;
    stationtest::TempDir oldGames{"filecmd"};
    stationtest::TempDir stickDir{"filecmdstick"};
    std::string diskstats;
    std::unique_ptr<stationtest::CapturedLog> log;
    std::unique_ptr<FileStation> app;
    std::unique_ptr<PinGui> gui;
    std::unique_ptr<stationtest::ActionLog> actions;
    std::vector<std::pair<std::string, int64_t>> seen;
    std::unique_ptr<stationtest::MasterSim> sim;
    LedgerClient* client = nullptr;            // owned by the application
    TAdminKeySystem* keys = nullptr;           // owned by the application
    TCounterSystem* counters = nullptr;        // owned by the application
    stationtest::RecordingSystemDevices* devices = nullptr;
    TFileCmdSrv* service = nullptr;            // owned by the application
};

} // namespace filecmdtest
