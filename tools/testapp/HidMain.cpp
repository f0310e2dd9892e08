// The framework's test application with the input-device module "HID1" loaded on serial devices:
// the same window, states and measurement as station_testapp, plus the touch screen, key deck and
// attendant card reader a station's "HID1" drives (their driver threads, its timed tasks and the
// device events through the main loop's event list). The frame benchmark runs it beside the plain
// test application to show what the module costs.
//
// Environment as station_testapp's, and: TESTAPP_HID_TOUCH_PORT (an eGalax controller),
// TESTAPP_HID_DECK_PORT (a ZRN1 key deck), TESTAPP_HID_READER_PORT (a LOMB card reader), each
// optional; TESTAPP_HID_DIR, a folder for the devices' status files (required).
#include "TestStationApp.h"

#include "drv/input/TInputDevices.h"
#include "fwk/app/TAppModule.h"
#include "support/game/TestGameClient.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace {

// "HID1" only needs the database module to be there; the devices never ask it anything.
class StandInDatabase : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void* /*startData*/) override { return 0; }
};

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

void Set(TestStationApp& app, const std::string& name, const std::string& value)
{
    app.CreateParam(name, value, 8, "", "", true);
}

// Registers the stand-ins and "HID1" and loads it; the module, or null when it would not load.
TInputDevices* LoadInputDevices(TestStationApp& app, const std::string& dir)
{
    Set(app, "OldGamesDir", dir);
    const std::string touch = Env("TESTAPP_HID_TOUCH_PORT");
    const std::string deck = Env("TESTAPP_HID_DECK_PORT");
    const std::string reader = Env("TESTAPP_HID_READER_PORT");
    Set(app, "TOUCH_TYPE", touch.empty() ? "1" : "81920");   // 0x14000: the eGalax controller
    Set(app, "TOUCH_PORT", touch);
    // A stored calibration, so that no calibration screen opens during the measurement.
    const int x[4] = {100, 900, 100, 900}, y[4] = {100, 100, 700, 700};
    for (int n = 1; n <= 4; ++n) {
        Set(app, "TOUCH_CALIB_" + std::to_string(n) + "X", std::to_string(x[n - 1]));
        Set(app, "TOUCH_CALIB_" + std::to_string(n) + "Y", std::to_string(y[n - 1]));
    }
    Set(app, "KEYBOARD_TYPE", deck.empty() ? "0" : "135168");       // 0x21000: ZRN1
    Set(app, "KEYBOARD_PORT", deck);
    Set(app, "ADMIN_KEY_TYPE", reader.empty() ? "0" : "1081344");   // 0x108000: LOMB
    Set(app, "ADMIN_KEY_PORT", reader);

    (new StandInDatabase)->Register(&app, "DBManager1", nullptr, -1);
    auto* client = new stationtest::TestGameClient;
    client->Register(&app, "GameClient1", nullptr, -1);
    client->GetLocks().AppendLock(13, "Card reader error", 327, "There was an error with the card reader.",
                                  "OnLockCard");
    auto* hid = new TInputDevices;
    hid->Register(&app, "HID1", nullptr, -1);
    if (hid->Load(nullptr) != 0) {
        hid->Unregister();
        return nullptr;
    }
    app.AddEventListener(hid);
    return hid;
}

} // namespace

int main()
{
    // A test program never restarts or powers off the machine, whatever the caller's shell says.
    setenv("DISABLE_REBOOT_ON_EXIT", "1", 1);
    std::printf("\n");
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    setenv("TZ", "", 1);
    const std::string dir = Env("TESTAPP_HID_DIR");
    if (dir.empty()) {
        std::printf("TESTAPP_HID_DIR names no folder for the devices' status files\n");
        return -2;
    }
    // The touch calibration's files stay in that folder too (never the X server's own).
    setenv("STATION_XORG_CONF_DIR", dir.c_str(), 1);
    setenv("STATION_TOUCH_MODELS_LIST", (dir + "/models.list").c_str(), 1);
    setenv("STATION_TOUCH_MODELS_EXACT_LIST", (dir + "/exact.list").c_str(), 1);

    TestStationApp::Options options;
    if (const char* seconds = std::getenv("TESTAPP_SECONDS"))
        options.runSeconds = static_cast<unsigned>(std::atoi(seconds));
    if (const char* size = std::getenv("TESTAPP_SIZE"))
        std::sscanf(size, "%dx%d", &options.width, &options.height);
    options.emptyScreen = std::getenv("TESTAPP_EMPTY") != nullptr;

    auto app = std::make_unique<TestStationApp>(options);
    const bool started = app->Init() == 0;
    if (!started || LoadInputDevices(*app, dir) == nullptr) {
        if (started)
            std::printf("HID1 did not load\n");
        app->Shutdown();
        app.reset();
        std::printf("========== APP EXITED WITH FAILURE ==========\n");
        return -2;
    }
    app->Run();
    std::printf("RESULT passes_per_s=%.1f frames_per_s=%.1f cpu_per_s=%.3f\n", app->PassesPerSecond(),
                app->FramesPerSecond(), app->CpuPerSecond());
    // The close unloaded every module ("HID1" stopped its driver threads) and deleted it.
    app.reset();
    std::printf("========== APP EXITED SUCCESSFULLY ==========\n");
    return 0;
}
