#pragma once
// The service console "GUIConsole1" on a station application with the Firebird test database: the
// real attendant key system (opened by the PIN path's full access, closed by a key out past its
// grace time), a recording "SAS1" the test may leave out, and a GUI module whose renderer is a
// hidden canvas (Xvfb) of 1280 x 1024, drawn on the test's own thread.
#include "db/TDBApplication.h"
#include "drv/console/TConsole.h"
#include "sas/TSASModuleIF.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/gui/Screenshot.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TAdminKeySystem;
class TCounterSystem;

namespace consoletest {

class ConsoleStation : public TDBApplication {
public:
    int32_t Init() override;
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 0; }

protected:
    void OnDBManagerCreated(TDBManager* manager) override;
};

// "SAS1": notes each trace switch.
class RecordingSas : public TSASModuleIF {
public:
    int32_t Load(void*) override { return 0; }
    void SetRxTxLog(bool on) override { switches.push_back(on); }
    std::vector<bool> switches;
};

class ServiceConsoleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The station with its modules on the canvas, and its end (as SetUp and TearDown do); a
    // restart is the one after the other, on the same database.
    void StartStation();
    void StopStation();
    void Restart();
    // Registers "SAS1".
    void AddSas();
    void Attendant(bool present);
    // One key press handed to the console as the main loop does; its Ioctl answer.
    int32_t Key(SDL_Keycode sym, Uint16 mod = KMOD_NONE);
    void Type(const std::string& text);
    // The output lines from the newest back, n of them.
    std::vector<std::string> Newest(int n) const;
    // Prints a marker line; Printed gives the lines printed after it, oldest first.
    void MarkOutput() const;
    std::vector<std::string> Printed() const;
    // The stored value of a parameter of this station ("" when no row).
    std::string Stored(const std::string& name);
    // One frame: the console drawn into the canvas.
    void Frame();
    // The parameter stores queued so far have reached the database.
    void Flush();
    // Drops the SDL events queued so far; true when a quit event was among them.
    bool TakeQuit();

    MyUtils::InstalledClock clock{5000};
    MyUtils::RecordingCommandRunner commands;
    std::unique_ptr<stationtest::CapturedLog> log;
    std::unique_ptr<guitest::Canvas> canvas;
    std::unique_ptr<ConsoleStation> app;
    std::unique_ptr<wsfwk_sdl2::TAppGuiModuleBase> gui;
    TAdminKeySystem* keys = nullptr;      // owned by the application
    TCounterSystem* counters = nullptr;   // owned by the application
    RecordingSas* sas = nullptr;          // owned by the application
    TConsole* console = nullptr;          // owned by the application
};

} // namespace consoletest
