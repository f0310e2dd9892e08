// The station program itself, started as the run command starts it: the real program against the
// test database, our master simulator and the X display. It must show the loading screen (its
// start-up runs through to the running state) and end with exit code 0 on Escape, leaving
// "APP_QUIT" stored as its power state. Asked to stop by SIGTERM or SIGINT (a service manager's
// stop, `kill`, Ctrl-C) it closes in order the same way and ends with the signal's number; only a
// real crash (SIGKILL) leaves "POWER_ON" for the next start to find.
#include "db/DBParamCalls.h"
#include "db/TDBManager.h"
#include "fwk/core/Parameter.h"
#include "support/db/StationProgram.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"
#include "support/fwk/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using stationtest::ReadFile;

int Occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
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

// One station program on a display, the test database and a master simulator of its own.
class StationRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = std::make_unique<stationtest::PrivateDisplay>();
        if (!display->Ready())
            GTEST_SKIP() << "no X server (Xvfb) could be started";
        stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
        manager = stationtest::MakeManager();
        dbparams::SetSpecificParamSync(*manager, "TERMINAL", "TEST", "TERMINAL_FLAVOUR", "KORVA", "Terminal flavour",
                                       "", false);
        dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "RNG_SERVER", "WHEEL_1", "", "", false);
        stationtest::MasterSim::Options options;
        options.database = db.ConnectionString();
        options.databaseUser = db.User();
        options.databasePassword = db.Password();
        master = std::make_unique<stationtest::MasterSim>(options);   // points STATION_MASTER_HOST at itself
        ASSERT_TRUE(stationtest::LinkLayoutFolders(dir.path(), STATION_RESOURCES_PATH, "KORVA"));
    }
    void TearDown() override
    {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }

    // Starts the program and waits until it runs: the GUI start has loaded the input devices and
    // the station's "POWER_ON" is stored. Loading the full-size artwork takes a minute or more on
    // a busy machine.
    void StartAndAwaitRunning(const std::string& name)
    {
        out = dir / (name + ".out");
        child = stationtest::LaunchStationProgram(STATION_PROGRAM_PATH, display->Name(), dir.path(), out);
        ASSERT_GT(child, 0);
        ASSERT_FALSE(stationtest::WaitForOutput(out, std::regex("HID: no touch screen driver"), child,
                                                stationtest::StartBound(stationtest::Start::StationProgram))
                         .empty())
            << ReadFile(out);
        EXPECT_NE(ReadFile(out).find("CreateWindow OK!"), std::string::npos);
        std::smatch id;
        const std::string printed = ReadFile(out);
        ASSERT_TRUE(std::regex_search(printed, id, std::regex(R"(\*\*\* (\S+) POWER_ON V)"))) << printed;
        station = id[1].str();
        ASSERT_TRUE(stationtest::WaitForProgram([&] { return PowerState() == "POWER_ON"; }, 30000))
            << "the running station never stored POWER_ON; it reads \"" << PowerState() << "\"\n"
            << ReadFile(out);
    }

    // Waits until the program's output holds the text, or the program ended (left to be reaped by
    // AwaitEnd, so that its status is kept); true when the text came.
    bool AwaitText(const std::string& text, unsigned ms)
    {
        auto seen = [&] { return ReadFile(out).find(text) != std::string::npos; };
        stationtest::WaitForProgram(
            [&] {
                siginfo_t info{};
                return seen() || (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                                  info.si_pid == child);
            },
            ms);
        return seen();
    }

    // The program's end within the bound; its wait status, or -1 (and the program killed) when it
    // had not ended by then.
    int AwaitEnd(unsigned ms)
    {
        int status = 0;
        const bool ended = stationtest::WaitForProgram([&] { return ::waitpid(child, &status, WNOHANG) == child; }, ms);
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        child = -1;
        return ended ? status : -1;
    }

    std::string PowerState() { return dbparams::GetSpecificParam(*manager, station, "POWER_STATE").AsString(); }

    std::unique_ptr<TDBManager> manager;   // the test's own, on the test database
    std::unique_ptr<stationtest::PrivateDisplay> display;
    std::unique_ptr<stationtest::MasterSim> master;
    stationtest::TempDir dir{"station-smoke"};
    std::string out;
    std::string station;
    pid_t child = -1;
};

TEST_F(StationRun, ShowsTheLoadingScreenAndEndsWithZeroOnEscape)
{
    ASSERT_NO_FATAL_FAILURE(StartAndAwaitRunning("escape"));
    const std::string key = "DISPLAY=" + display->Name() +
                            " xdotool search --name '^WheelStation$' windowactivate --sync key Escape "
                            ">/dev/null 2>&1 || DISPLAY=" + display->Name() + " xdotool key Escape >/dev/null 2>&1";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && ReadFile(out).find("Service key: Escape") == std::string::npos) {
        EXPECT_GE(std::system(key.c_str()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const int status = AwaitEnd(60000);
    const std::string printed = ReadFile(out);
    ASSERT_NE(status, -1) << "the station did not end on Escape\n" << printed;
    ASSERT_TRUE(WIFEXITED(status)) << printed;
    EXPECT_EQ(WEXITSTATUS(status), 0) << printed;
    EXPECT_NE(printed.find("========== APP EXITED SUCCESSFULLY =========="), std::string::npos) << printed;
    EXPECT_EQ(PowerState(), "APP_QUIT");
    EXPECT_EQ(Occurrences(printed, "Power state APP_QUIT stored: the station ends in order"), 1) << printed;
    // The start-up asked the master for its time, on the clock query and through the link.
    EXPECT_FALSE(master->Calls("GetTimestamp").empty());
}

struct StopSignal {
    const char* name;
    int number;
};

class StoppedBySignal : public StationRun, public ::testing::WithParamInterface<StopSignal> {};

// A stop asked for from outside is an orderly end, not a power failure: the station closes its
// modules, stores "APP_QUIT" and says why it ended. A second signal while it closes changes
// nothing of that.
TEST_P(StoppedBySignal, ClosesInOrderAndStoresAppQuit)
{
    ASSERT_NO_FATAL_FAILURE(StartAndAwaitRunning(GetParam().name));
    const std::string number = std::to_string(GetParam().number);
    ASSERT_EQ(::kill(child, GetParam().number), 0);
    ASSERT_TRUE(AwaitText("Signal " + number + " received. Exiting...", 30000)) << ReadFile(out);
    // The second one, as an impatient operator or a service manager sends it (an ended program is
    // not reaped yet: the pid is still its own).
    ::kill(child, GetParam().number);
    const int status = AwaitEnd(60000);
    const std::string printed = ReadFile(out);
    ASSERT_NE(status, -1) << "the station did not end after " << GetParam().name << "\n" << printed;
    ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status << "\n" << printed;
    EXPECT_EQ(WEXITSTATUS(status), GetParam().number) << printed;
    EXPECT_EQ(PowerState(), "APP_QUIT") << printed;
    EXPECT_EQ(Occurrences(printed, "Power state APP_QUIT stored: the station ends in order"), 1) << printed;
    // The database stayed with the station to its end (a busy server may have cut a connection
    // before the signal: only the close counts here).
    const std::string closing = printed.substr(printed.find("Signal " + number + " received. Exiting..."));
    EXPECT_EQ(closing.find("connection shutdown"), std::string::npos) << printed;
    EXPECT_EQ(closing.find("Database connection lost"), std::string::npos) << printed;
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedBySignal,
                         ::testing::Values(StopSignal{"Sigterm", SIGTERM}, StopSignal{"Sigint", SIGINT}),
                         [](const ::testing::TestParamInfo<StopSignal>& info) { return info.param.name; });

// The contrast: a program that cannot close (killed outright) leaves "POWER_ON", and its next start
// takes it for a power failure.
TEST_F(StationRun, KilledOutrightLeavesPowerOnForTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(StartAndAwaitRunning("killed"));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    const int status = AwaitEnd(30000);
    ASSERT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(PowerState(), "POWER_ON");
}

} // namespace
