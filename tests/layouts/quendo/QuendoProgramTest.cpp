// The QUENDO screen in the station program, as the run command starts it: the program on an X
// display of its own with the layout "QUENDO", the database and our master simulator; the player
// screen is built group by group to its end, plays the master's rounds (its history bar fills),
// and the screen at 1920 x 1080 is written out for a person to look at (quendo_screen.xwd in the
// test's build folder, named in the log). Needs the Firebird server and Xvfb.
#include "support/db/StationProgram.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"

#include "db/DBParamCalls.h"
#include "db/TDBManager.h"
#include "db/fb/IBPP.h"
#include "support/fwk/Text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using stationtest::ReadFile;

// The first match of the pattern in the program's output; "" when the time is up or the program ended.
std::string WaitForMatch(const std::string& path, const std::regex& pattern, pid_t child, int seconds)
{
    return stationtest::WaitForOutput(path, pattern, child, stationtest::ProgramBound(seconds * 1000));
}

class QuendoProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = std::make_unique<stationtest::PrivateDisplay>();
        if (!display->Ready())
            GTEST_SKIP() << "no X server (Xvfb) could be started";
        stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
        {
            auto manager = stationtest::MakeManager();
            dbparams::SetSpecificParamSync(*manager, "TERMINAL", "TEST", "TERMINAL_FLAVOUR", "QUENDO",
                                           "Terminal flavour", "", false);
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "RNG_SERVER", "WHEEL_1", "", "", false);
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "ACCOUNTING_CURRENCY", "EUR", "", "", false);
        }
        stationtest::MasterSim::Options options;
        options.database = db.ConnectionString();
        options.databaseUser = db.User();
        options.databasePassword = db.Password();
        options.cycle = true;
        master = std::make_unique<stationtest::MasterSim>(options);   // points STATION_MASTER_HOST at itself
        master->Control("set_pace", R"([{"init": 1, "starting": 1, "bets_open": 3, "closing": 1, "reading": 1,
                                          "finishing": 1}])");
        ASSERT_TRUE(stationtest::LinkLayoutFolders(dir.path(), STATION_RESOURCES_PATH, "QUENDO"));
        out = dir / "station.out";
        child = stationtest::LaunchStationProgram(STATION_PROGRAM_PATH, display->Name(), dir.path(), out);
        ASSERT_GT(child, 0);
    }
    void TearDown() override
    {
        if (child <= 0)
            return;
        int status = 0;
        for (int i = 0; i < 100 && ::waitpid(child, &status, WNOHANG) == 0; ++i) {
            if (i % 10 == 0)
                std::system(("DISPLAY=" + display->Name() + " xdotool key Escape >/dev/null 2>&1").c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (::waitpid(child, &status, WNOHANG) == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
    }

    std::unique_ptr<stationtest::PrivateDisplay> display;
    std::unique_ptr<stationtest::MasterSim> master;
    stationtest::TempDir dir{"quendo-program"};
    std::string out;
    pid_t child = -1;
};

TEST_F(QuendoProgram, TheScreenIsBuiltGroupByGroupAndPlaysTheMastersRounds)
{
    const std::string built = stationtest::AwaitStationStart(out, child);
    ASSERT_EQ(built, "LoadGUICompleted OK!") << ReadFile(out);
    // Every group's line, in the construction's order.
    const std::vector<std::string> groups = {
        "BottomPanel start OK!", "PlayerPayout OK!", "BoardGraphics OK!", "BoardPanel OK!",
        "BoardSquareButtons OK!", "Min/max label OK!", "MiniTrackLights OK!", "RNGButtons OK!", "Jackpot OK!",
        "BtnChips OK!", "Main Buttons OK!", "Credit values OK!",
        "Registration/Malfunction/Bill/Ticket/Coin labels OK!", "WinNumbers OK!", "Statistics OK!",
        "BottomPanel Init OK!"};
    const std::string text = ReadFile(out);
    size_t at = 0;
    for (const std::string& line : groups) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " (in order)\n" << text;
        at = found + line.size();
    }
    // The master's rounds reach the screen: a winning number is announced and stored.
    EXPECT_FALSE(WaitForMatch(out, std::regex("Calculating wins with WINNUMBER=[0-9]+"), child, 120).empty())
        << ReadFile(out);

    // The screen as a person sees it, in the test's build folder.
    const std::string shot = "quendo_screen.xwd";
    const std::string command = "xwd -root -display " + display->Name() + " -out " + shot + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0)
        std::printf("QUENDO screen at 1920 x 1080: %s\n", shot.c_str());
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the station runs on\n" << ReadFile(out);
}

} // namespace
