#pragma once
// The input-device module "HID1" in an application without window: stand-ins for the modules its
// load needs ("DBManager1", a game client with the card reader lock, a GUI module whose renderer
// the test chooses), the recording seams (status files, the fuser runner, device events, the log),
// a clock the test steps for the timed tasks, the X calibration's files in a temporary folder and
// an X server without touch devices for "MOUSECALIBRATOR1".
#include "drv/input/TInputDevices.h"
#include "drv/input/calib/Calibrator.h"
#include "fwk/app/TAppGuiModuleBase.h"
#include "support/drv/CalibFakes.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/StatusWrites.h"
#include "support/fwk/BareApp.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/TestGameClient.h"

#include <SDL_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace hidtest {

using stationtest::RecordingEventSink;

class StandInGui : public wsfwk_sdl2::TAppGuiModuleBase {
public:
    int32_t Load(void* /*startData*/) override { return 0; }
    int32_t DrawFrame() override { return 0; }
    int32_t Logic() override { return 0; }
    void OnWindowSizeChanged() override {}
    SDL_Renderer* GetRenderer() override { return renderer; }
    SDL_Renderer* renderer = nullptr;
};

class StandInModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void* /*startData*/) override { return 0; }
};

inline SDL_Event UserEvent(int32_t code, intptr_t data1 = 0, intptr_t data2 = 0)
{
    SDL_Event event{};
    event.type = 0x8000;
    event.user.code = code;
    event.user.data1 = reinterpret_cast<void*>(data1);
    event.user.data2 = reinterpret_cast<void*>(data2);
    return event;
}

inline SDL_Event PointerButton(bool down, int32_t x, int32_t y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return event;
}

inline SDL_Event PointerMotion(int32_t x, int32_t y, uint32_t buttons)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.state = buttons;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// A recorded driver event as the main loop hands it out: the touch drivers' mouse buttons as SDL
// mouse events, everything else as a device event.
inline SDL_Event FromRecorded(const RecordingEventSink::Event& e)
{
    if (e.code == RecordingEventSink::kMouseDown || e.code == RecordingEventSink::kMouseUp)
        return PointerButton(e.code == RecordingEventSink::kMouseDown, static_cast<int32_t>(e.data1),
                      static_cast<int32_t>(e.data2));
    return UserEvent(e.code, e.data1, e.data2);
}

class HidFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kCardReaderLock = 13;

    HidFixture()
    {
        namespace fs = std::filesystem;
        MyUtils::SetStatusFileWriter(&files);
        MyUtils::SetCommandRunner(&runner);
        runner.result = 1;   // fuser: nobody holds a port
        dir = fs::temp_directory_path() / ("hid-test-" + std::to_string(::getpid()));
        fs::create_directories(dir / "xorg");
        CalibrationFiles::Set({(dir / "models.list").string(), (dir / "exact.list").string(), (dir / "xorg").string()});
        TInputDevices::SetXInputFactory([this] { return std::make_unique<calibtest::FakeXInput>(xinput); });
        Set("OldGamesDir", "/nonexistent/old_games");   // the status files are only recorded
        Set("ScreenW", "1024");
        Set("ScreenH", "768");
        app.SetGui(&gui);
        database->Register(&app, "DBManager1", nullptr, -1);
        client->Register(&app, "GameClient1", nullptr, -1);
        client->GetLocks().AppendLock(kCardReaderLock, "Card reader error", 327,
                                      "There was an error with the card reader.", "OnLockCard");
    }
    ~HidFixture() override
    {
        if (hid) hid->Unregister();   // unloads and deletes it
        app.CloseModules();
        app.SetGui(nullptr);
        TInputDevices::SetXInputFactory(nullptr);
        CalibrationFiles::Set({});
        MyUtils::SetCommandRunner(nullptr);
        MyUtils::SetStatusFileWriter(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    void Set(const std::string& name, const std::string& value) { app.CreateParam(name, value, 8, "", "", true); }
    std::string Param(const std::string& name) { return app.ReadTextParam(name); }
    std::string Last(const std::string& name) const { return stationtest::LastStatus(files, name); }
    // Made once the screen size is set (the component takes it at construction).
    TInputDevices& Make()
    {
        hid = new TInputDevices;
        hid->Register(&app, "HID1", nullptr, -1);
        return *hid;
    }
    int32_t Dispatch(const SDL_Event& event)
    {
        return hid->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uint64_t>(&event));
    }
    int32_t Dispatch(int32_t code, intptr_t data1 = 0, intptr_t data2 = 0) { return Dispatch(UserEvent(code, data1, data2)); }
    // The screen's steps handed to the draw thread, run here (no renderer: the texts only).
    void RunDrawSteps(SDL_Renderer* renderer = nullptr) { app.ExecuteDeferredDrawMethods(renderer); }
    // A clock the test steps, for the timed tasks (before Make: a task counts from its creation).
    // Not with serial drivers, whose threads time their links on the same clock.
    void UseManualClock() { clock = std::make_unique<MyUtils::InstalledClock>(); }
    // The main thread's timed tasks after ms more milliseconds on the manual clock.
    void Advance(uint32_t ms)
    {
        clock->Advance(ms);
        app.ProcessTask(0);
    }
    bool Locked() { return client->GetLocks().IsLocked(kCardReaderLock); }

    std::unique_ptr<MyUtils::InstalledClock> clock;
    calibtest::FakeDisplays layout{{calibtest::kLeft}, 0, 0};
    std::filesystem::path dir;
    calibtest::FakeXInput::Shared xinput;
    MyUtils::RecordingStatusFileWriter files;
    MyUtils::RecordingCommandRunner runner;
    stationtest::BareApp app;
    StandInGui gui;
    RecordingEventSink events;
    stationtest::CapturedLog log;
    StandInModule* database = new StandInModule;
    stationtest::TestGameClient* client = new stationtest::TestGameClient;
    TInputDevices* hid = nullptr;
};

} // namespace hidtest
