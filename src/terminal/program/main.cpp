// The station program: prints an empty line, seeds the random generator, keeps the whole program
// on UTC, runs the application's start-up and then its loops, and returns 0 after a normal end,
// -2 when the start-up failed, -3/-4 for an exception out of the start-up and -5/-6 for one out
// of the loops (the first of each pair for the widget library's own exceptions).
#include "app/PlayerLayout.h"
#include "app/TRaravizeStandaloneApp.h"
#include "menu/StationMenuLayer.h"
#include "screen/panels/LastGamesViewerAdapter.h"
#include "screen/widgets/StatisticsBarWidget.h"

#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

namespace {

// The station's widget library exceptions come with the widget backend; until then only the
// plain exceptions are told apart.
int RunStation()
{
    // The folders that build on the application plug in before the start-up.
    menu::InstallStationMenuLayer();
    screenwidgets::InstallStatisticsBar();
    screenpanels::InstallLastGamesViewer();
    // The layouts of the build plug into the player-screen build before the start-up.
    station::InstallPlayerLayouts();
    auto* app = new TRaravizeStandaloneApp();
    int32_t initResult = -1;
    try {
        initResult = app->Init();
    } catch (const std::exception& e) {
        std::printf("Unhadled exception occoured while loading application\n");
        std::printf("%s\n", e.what());
        return -4;
    } catch (...) {
        std::printf("Unhadled exception occoured while loading application\n");
        return -4;
    }
    if (initResult != 0) {
        // The draw thread stops first: the shutdown releases what it draws with.
        app->JoinDrawThread();
        app->Shutdown();
        delete app;
        if (TTF_WasInit() != 0)
            TTF_Quit();
        std::printf("========== APP EXITED WITH FAILURE ==========\n");
        return -2;
    }
    try {
        app->Run();
    } catch (const std::exception& e) {
        std::printf("Unhadled exception occoured\n");
        std::printf("%s\n", e.what());
        return -6;
    } catch (...) {
        std::printf("Unhadled exception occoured\n");
        return -6;
    }
    delete app;
    // The fonts' library closes with the final SDL shutdown, after every font is closed.
    if (TTF_WasInit() != 0)
        TTF_Quit();
    std::printf("========== APP EXITED SUCCESSFULLY ==========\n");
    return 0;
}

} // namespace

int main()
{
    // Line by line also into a pipe or a file: the lines are the station's progress report.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("\n");
    srandom(static_cast<unsigned>(std::time(nullptr)));
    setenv("TZ", "", 1);
    tzset();
    const int code = RunStation();
    std::fflush(stdout);
    return code;
}
