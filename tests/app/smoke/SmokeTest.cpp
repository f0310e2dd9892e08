// The station program itself, started as the run command starts it: the real program against the
// test database, our master simulator and the X display. It must show the loading screen (its
// start-up runs through to the running state) and end with exit code 0 on Escape, leaving
// "APP_QUIT" stored as its power state.
#include "db/DBParamCalls.h"
#include "db/TDBManager.h"
#include "fwk/core/Parameter.h"
#include "support/db/StationProgram.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program runs as root in the suite: what it may touch outside its test folder is shut off by
// its environment, since a test's own environment does not reach it.
TEST(StationProgram, ItsEnvironmentKeepsItOffTheMachinesPortsPowerAndXConfiguration)
{
    const std::vector<std::string> env = stationtest::StationProgramEnvironment(":99", "/tmp/root-of-test");
    for (const std::string wanted : {"DISABLE_REBOOT_ON_EXIT=1", "SHELL_CMD_RESTART=true", "SHELL_CMD_SHUTDOWN=true",
                                     "STATION_SERIAL_PTY_ONLY=1", "STATION_XORG_CONF_DIR=/tmp/root-of-test/xorg.conf.d"})
        EXPECT_NE(std::find(env.begin(), env.end(), wanted), env.end()) << wanted;
}

TEST(StationProgram, ShowsTheLoadingScreenAndEndsWithZeroOnEscape)
{
    stationtest::PrivateDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "no X server (Xvfb) could be started";
    stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
    {
        auto manager = stationtest::MakeManager();
        dbparams::SetSpecificParamSync(*manager, "TERMINAL", "TEST", "TERMINAL_FLAVOUR", "KORVA", "Terminal flavour",
                                       "", false);
        dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "RNG_SERVER", "WHEEL_1", "", "", false);
    }
    stationtest::MasterSim::Options options;
    options.database = db.ConnectionString();
    options.databaseUser = db.User();
    options.databasePassword = db.Password();
    stationtest::MasterSim master(options);   // points STATION_MASTER_HOST at itself

    stationtest::TempDir dir("station-smoke");
    namespace fs = std::filesystem;
    fs::create_directories(dir / "station/KORVA");
    fs::create_directory_symlink(STATION_RESOURCES_PATH, dir / "station/KORVA/OEM_SKIN1");
    fs::create_directory_symlink(STATION_RESOURCES_PATH, dir / "station/KORVA/AUDIO");
    const std::string out = dir / "station.out";

    const pid_t child = stationtest::LaunchStationProgram(STATION_PROGRAM_PATH, display.Name(), dir.path(), out);
    ASSERT_GT(child, 0);

    // The loading screen is up and the station runs: the GUI start has loaded the input devices.
    // Loading the full-size artwork takes a minute or more on a busy machine.
    const bool running =
        !stationtest::WaitForOutput(out, std::regex("HID: no touch screen driver"), child,
                                    stationtest::StartBound(stationtest::Start::StationProgram))
             .empty();
    EXPECT_TRUE(running) << ReadFile(out);
    EXPECT_NE(ReadFile(out).find("CreateWindow OK!"), std::string::npos);
    if (running) {
        const std::string key = "DISPLAY=" + display.Name() +
                                " xdotool search --name '^WheelStation$' windowactivate --sync key Escape "
                                ">/dev/null 2>&1 || DISPLAY=" + display.Name() + " xdotool key Escape >/dev/null 2>&1";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline &&
               ReadFile(out).find("Service key: Escape") == std::string::npos) {
            EXPECT_GE(std::system(key.c_str()), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + stationtest::Bound(60000);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the station did not end on Escape\n" << ReadFile(out);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string printed = ReadFile(out);
    ASSERT_TRUE(WIFEXITED(status)) << printed;
    EXPECT_EQ(WEXITSTATUS(status), 0) << printed;
    EXPECT_NE(printed.find("========== APP EXITED SUCCESSFULLY =========="), std::string::npos) << printed;

    std::smatch id;
    ASSERT_TRUE(std::regex_search(printed, id, std::regex(R"(\*\*\* (\S+) POWER_ON V)"))) << printed;
    auto manager = stationtest::MakeManager();
    EXPECT_EQ(dbparams::GetSpecificParam(*manager, id[1].str(), "POWER_STATE").AsString(), "APP_QUIT");
    // The start-up asked the master for its time, on the clock query and through the link.
    EXPECT_FALSE(master.Calls("GetTimestamp").empty());
}

} // namespace
