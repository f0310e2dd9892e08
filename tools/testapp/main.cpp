// The framework's test application: starts like the station (empty line, random seed, UTC),
// runs through every state to an orderly close and reports what the loops achieved.
//
// Environment: TESTAPP_SECONDS (time in the running state, default 2), TESTAPP_SIZE (WxH,
// default 640x480), TESTAPP_EMPTY=1 (draw nothing but the cleared frame), TESTAPP_PLACE=1 (move
// the window onto the display chosen by "SCREEN_INDEX"), FPS, CPU_FPS, VSYNC, LOG_FILENAME.
#include "TestStationApp.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

int main()
{
    // A test program never restarts or powers off the machine, whatever the caller's shell says.
    setenv("DISABLE_REBOOT_ON_EXIT", "1", 1);
    std::printf("\n");
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    setenv("TZ", "", 1);

    TestStationApp::Options options;
    if (const char* seconds = std::getenv("TESTAPP_SECONDS"))
        options.runSeconds = static_cast<unsigned>(std::atoi(seconds));
    if (const char* size = std::getenv("TESTAPP_SIZE"))
        std::sscanf(size, "%dx%d", &options.width, &options.height);
    options.emptyScreen = std::getenv("TESTAPP_EMPTY") != nullptr;
    options.placeOnDisplay = std::getenv("TESTAPP_PLACE") != nullptr;

    auto app = std::make_unique<TestStationApp>(options);
    if (app->Init() != 0) {
        app->Shutdown();
        app.reset();
        std::printf("========== APP EXITED WITH FAILURE ==========\n");
        return -2;
    }
    app->Run();
    std::printf("RESULT passes_per_s=%.1f frames_per_s=%.1f cpu_per_s=%.3f\n", app->PassesPerSecond(),
                app->FramesPerSecond(), app->CpuPerSecond());
    app.reset();
    std::printf("========== APP EXITED SUCCESSFULLY ==========\n");
    return 0;
}
