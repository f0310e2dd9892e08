// The real station program on the KORVA layout with a Velto coin board and an ID003 validator played
// by device-sim, its database reached through a forwarder the test cuts: while the database is away
// the station takes no money at the devices (their own disable commands, a coin put in is refused by
// the board) and tells the player why with its lock box; once it is back the acceptors take money
// again and the station unlocks. STATION_OUTAGE_PICTURE=FILE.png keeps a picture of the player
// screen with the lock box (needs ImageMagick's convert).
#include "db/DBParamCalls.h"
#include "db/TDBManager.h"
#include "support/db/StationProgram.h"
#include "support/db/TcpForwarder.h"
#include "support/db/TestDatabase.h"
#include "support/drv/DeviceSim.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The whole screen of the display as a PNG file (through a PPM picture and ImageMagick's convert).
bool SavePicture(const std::string& display, const std::string& png)
{
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr)
        return false;
    const Window root = DefaultRootWindow(x);
    XWindowAttributes a{};
    XGetWindowAttributes(x, root, &a);
    XImage* image = XGetImage(x, root, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    bool saved = false;
    if (image != nullptr) {
        const std::string ppm = png + ".ppm";
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << a.width << " " << a.height << "\n255\n";
        for (int y = 0; y < a.height; ++y)
            for (int px = 0; px < a.width; ++px) {
                const unsigned long pixel = XGetPixel(image, px, y);
                const char rgb[3] = {static_cast<char>((pixel >> 16) & 0xFF), static_cast<char>((pixel >> 8) & 0xFF),
                                     static_cast<char>(pixel & 0xFF)};
                out.write(rgb, 3);
            }
        out.close();
        XDestroyImage(image);
        saved = std::system(("convert '" + ppm + "' '" + png + "' >/dev/null 2>&1").c_str()) == 0;
        std::remove(ppm.c_str());
    }
    XCloseDisplay(x);
    return saved;
}

constexpr const char* kLockBox =
    "Player screen: message box: --- DATABASE CONNECTION LOST --- | Connection to the database lost. | Please wait.";

class DatabaseAway : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = std::make_unique<stationtest::PrivateDisplay>();
        if (!display->Ready())
            GTEST_SKIP() << "no X server (Xvfb) could be started";
        devices = std::make_unique<stationtest::DeviceSim>(
            std::vector<std::pair<std::string, std::string>>{{"coin", "velto"}, {"bill", "id003"}}, deviceLog);
        stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
        {
            auto manager = stationtest::MakeManager();
            const auto group = [&](const char* key, const std::string& value) {
                dbparams::SetSpecificParamSync(*manager, "TERMINAL", "TEST", key, value, key, "", false);
            };
            group("TERMINAL_FLAVOUR", "KORVA");
            group("COIN_SYS_TYPE", "528384");   // 0x81000: the Velto board
            group("COIN_SYS_PORT", devices->Path("coin"));
            group("BILL_ACC_TYPE", "266240");   // 0x41000: the JCM ID003 validator
            group("BILL_ACC_PORT", devices->Path("bill"));
            group("TICKET_TYPE", "0");
            group("IOBOARD_TYPE", "0");
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "RNG_SERVER", "WHEEL_1", "", "", false);
        }
        stationtest::MasterSim::Options options;   // the master reaches the database directly
        options.database = db.ConnectionString();
        options.databaseUser = db.User();
        options.databasePassword = db.Password();
        master = std::make_unique<stationtest::MasterSim>(options);
        ASSERT_TRUE(stationtest::LinkLayoutFolders(dir.path(), STATION_RESOURCES_PATH, "KORVA"));
        child = stationtest::LaunchStationProgram(STATION_PROGRAM_PATH, display->Name(), dir.path(), out,
                                                  {"DB_SRV=" + link.Server()});
        ASSERT_GT(child, 0);
        ASSERT_EQ(stationtest::AwaitStationStart(out, child), "LoadGUICompleted OK!") << ReadFile(out);
    }
    void TearDown() override
    {
        link.SetMode(stationtest::TcpForwarder::Mode::Pass);
        if (child <= 0)
            return;
        ::kill(child, SIGTERM);
        const bool ended = stationtest::WaitForProgram(
            [&] {
                int status = 0;
                return ::waitpid(child, &status, WNOHANG) == child;
            },
            60000);
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    // Waits (stretched as every wait on a whole program is) until the program's output holds the
    // text after byte `from`; false when the time ran out or the program ended.
    bool WaitForText(const std::string& text, size_t from = 0)
    {
        return stationtest::WaitForProgram(
            [&] {
                const std::string printed = ReadFile(out);
                if (printed.size() > from && printed.find(text, from) != std::string::npos)
                    return true;
                int status = 0;
                if (child > 0 && ::waitpid(child, &status, WNOHANG) == child) {
                    child = -1;
                    ADD_FAILURE() << "the program ended";
                }
                return child <= 0;
            },
            60000) &&
               child > 0;
    }
    // Waits until both devices say their money in is "enabled" or "inhibited".
    bool DevicesSay(const std::string& state)
    {
        return stationtest::WaitForProgram(
            [&] {
                return devices->Command("acceptor coin") == "ok " + state &&
                       devices->Command("acceptor bill") == "ok " + state;
            },
            60000);
    }

    std::unique_ptr<stationtest::PrivateDisplay> display;
    stationtest::TempDir dir{"program-outage"};
    const std::string out = dir / "station.out";
    const std::string deviceLog = dir / "devices.log";
    std::unique_ptr<stationtest::DeviceSim> devices;
    stationtest::TcpForwarder link{stationtest::TcpForwarder::LocalFirebirdPort()};
    std::unique_ptr<stationtest::MasterSim> master;
    pid_t child = -1;
};

TEST_F(DatabaseAway, TheStationTakesNoMoneyAndShowsWhyUntilItsDatabaseIsBack)
{
    ASSERT_TRUE(WaitForText("Payments enabled.")) << ReadFile(out);
    ASSERT_TRUE(DevicesSay("enabled")) << "the acceptors never took money\n" << ReadFile(out);

    const size_t cut = ReadFile(out).size();
    link.SetMode(stationtest::TcpForwarder::Mode::Refuse);
    link.ResetAll();
    ASSERT_TRUE(WaitForText("Database connection lost", cut)) << ReadFile(out);
    EXPECT_TRUE(DevicesSay("inhibited")) << "the acceptors still take money at the devices\n" << ReadFile(deviceLog);
    EXPECT_EQ(devices->Command("coin coin 5"), "ok rejected: the coin acceptor is inhibited");
    EXPECT_TRUE(WaitForText(kLockBox, cut)) << "no lock box told the player why\n" << ReadFile(out);
    if (const char* picture = std::getenv("STATION_OUTAGE_PICTURE")) {
        EXPECT_TRUE(SavePicture(display->Name(), picture)) << picture;
    }
    const std::string away = ReadFile(deviceLog);
    EXPECT_NE(away.find("coin coin 5 refused: money in inhibited"), std::string::npos) << away;

    const size_t back = ReadFile(out).size();
    link.SetMode(stationtest::TcpForwarder::Mode::Pass);
    ASSERT_TRUE(WaitForText("Database connection back", back)) << ReadFile(out);
    EXPECT_TRUE(WaitForText("=== CLIENT UNLOCKED! ===", back)) << ReadFile(out);
    EXPECT_TRUE(DevicesSay("enabled")) << "the acceptors were not switched on again\n" << ReadFile(deviceLog);
    // In device-sim's log: the board and the validator inhibited at the loss, enabled after it.
    const std::string noted = ReadFile(deviceLog);
    for (const char* device : {"coin", "bill"}) {
        const size_t off = noted.rfind(std::string(device) + " money in inhibited");
        ASSERT_NE(off, std::string::npos) << device << "\n" << noted;
        EXPECT_NE(noted.find(std::string(device) + " money in enabled", off), std::string::npos) << device << "\n"
                                                                                                 << noted;
    }
    EXPECT_EQ(ReadFile(out).find(kLockBox, back), std::string::npos) << "the lock box came again after the return";
}

} // namespace
