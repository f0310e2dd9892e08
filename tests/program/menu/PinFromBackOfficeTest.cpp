// The way into the operator menu without a key, in the real station program on the KORVA layout:
// the simulated back office (tools/backoffice) leaves its PIN request in the command queue, the
// station shows the PIN dialog on the screen (read back from the X display), the PIN typed with
// the mouse opens the attendant menu, whose Exit ends the single access; the PIN never reaches
// the station's output. Through that menu the periodic counters page reads its figures and the
// attendant pays 20.00 in, booked once.
#include "db/DBParamCalls.h"
#include "db/TDBManager.h"
#include "fwk/core/Parameter.h"
#include "support/db/MeterRows.h"
#include "support/db/StationProgram.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"
#include "support/fwk/Text.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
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

// A point of the screen and the colour it shows (8 steps of tolerance per channel).
struct Probe {
    int x, y;
    int r, g, b;
};

bool Shows(Display* display, const Probe& p)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), p.x, p.y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    auto channel = [&](unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<int>((pixel >> shift) & mask);
    };
    const bool near = std::abs(channel(image->red_mask) - p.r) <= 8 && std::abs(channel(image->green_mask) - p.g) <= 8 &&
                      std::abs(channel(image->blue_mask) - p.b) <= 8;
    XDestroyImage(image);
    return near;
}

class PinFromBackOffice : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed";
        display = std::make_unique<stationtest::PrivateDisplay>();
        if (!display->Ready())
            GTEST_SKIP() << "no X server (Xvfb) could be started";
        stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
        {
            auto manager = stationtest::MakeManager();
            dbparams::SetSpecificParamSync(*manager, "TERMINAL", "TEST", "TERMINAL_FLAVOUR", "KORVA", "Terminal flavour",
                                           "", false);
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "RNG_SERVER", "WHEEL_1", "", "", false);
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "ALLOW_PAYIN_BY_ATTENDANT", "1", "", "",
                                           false);
        }
        IBPP::Database conn = db.Connect();
        IBPP::Transaction tr = IBPP::TransactionFactory(conn, IBPP::amWrite);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(conn, tr);
        st->Execute("UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_MAC_ADDRESS) "
                    "VALUES ('BACKOFFICE_1', 'BACKOFFICE', 'bo1') MATCHING (INSTANCE_ID)");
        st.clear();
        tr->Commit();

        stationtest::MasterSim::Options options;
        options.database = db.ConnectionString();
        options.databaseUser = db.User();
        options.databasePassword = db.Password();
        master = std::make_unique<stationtest::MasterSim>(options);   // points STATION_MASTER_HOST at itself
        ASSERT_TRUE(stationtest::LinkLayoutFolders(dir.path(), STATION_RESOURCES_PATH, "KORVA"));
        out = dir / "station.out";
        child = stationtest::LaunchStationProgram(STATION_PROGRAM_PATH, display->Name(), dir.path(), out);
        ASSERT_GT(child, 0);
        ASSERT_EQ(stationtest::AwaitStationStart(out, child), "LoadGUICompleted OK!") << ReadFile(out);
        std::smatch id;
        const std::string printed = ReadFile(out);
        ASSERT_TRUE(std::regex_search(printed, id, std::regex(R"(\*\*\* (\S+) POWER_ON V)"))) << printed;
        station = id[1].str();
        x = XOpenDisplay(display->Name().c_str());
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override
    {
        if (x != nullptr)
            XCloseDisplay(x);
        if (child <= 0)
            return;
        int status = 0;
        for (int i = 0; i < 200 && ::waitpid(child, &status, WNOHANG) == 0; ++i) {
            if (i % 20 == 0)
                Xdotool("key Escape");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (::waitpid(child, &status, WNOHANG) == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
    }
    // Waits (real time, stretched as every wait on a whole program is) until the program's output
    // holds the text; false when the time is up or the program ended.
    bool WaitForText(const std::string& text, int seconds)
    {
        stationtest::ProgramDeadline deadline(stationtest::ProgramBound(seconds * 1000));
        while (!deadline.Passed()) {
            if (ReadFile(out).find(text) != std::string::npos)
                return true;
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) {
                child = -1;
                return ReadFile(out).find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Waits (stretched as a wait on the program) until every probe shows its colour on the
    // station's display.
    bool WaitForScreen(const std::vector<Probe>& probes, int seconds)
    {
        return stationtest::WaitForProgram(
            [&] {
                for (const Probe& p : probes)
                    if (!Shows(x, p))
                        return false;
                return true;
            },
            static_cast<unsigned>(seconds * 1000));
    }
    void Xdotool(const std::string& args)
    {
        const std::string command = "DISPLAY=" + display->Name() + " xdotool " + args + " >/dev/null 2>&1";
        EXPECT_GE(std::system(command.c_str()), 0);
    }
    // The X server queues the presses and releases in order; the station reads them in that order.
    void Click(int px, int py) { Xdotool("mousemove " + std::to_string(px) + " " + std::to_string(py) + " click 1"); }

    std::unique_ptr<stationtest::PrivateDisplay> display;
    std::unique_ptr<stationtest::MasterSim> master;
    stationtest::TempDir dir{"program-menu"};
    std::string out;
    pid_t child = -1;
    std::string station;
    Display* x = nullptr;
};

// KORVA's keypad box stands at (720, 140) of the 1920 x 1080 screen; a key's middle is 70 right and
// 27 below its corner.
struct Key {
    int x, y;
};
constexpr Key kDigit2{720 + 170 + 70, 140 + 328 + 27};
constexpr Key kDigit4{720 + 16 + 70, 140 + 396 + 27};
constexpr Key kDigit6{720 + 324 + 70, 140 + 396 + 27};
constexpr Key kDigit8{720 + 170 + 70, 140 + 464 + 27};
constexpr Key kOk{720 + 324 + 70, 140 + 690 + 27};

// The menu the PIN opened at work: the periodic counters of its access, then the attendant's
// pay-in (PayIN, "+10" twice, OK), booked once.
constexpr Key kPayIn{720 + 16 + 70, 140 + 94 + 27};
constexpr Key kPlusTen{720 + 170 + 40, 140 + 410 + 27};
constexpr Key kPayinOk{720 + 170 + 70, 140 + 655 + 27};
constexpr Key kPeriodic{720 + 16 + 70, 140 + 162 + 27};
constexpr Key kCountersExit{720 + 16 + 70, 140 + 655 + 27};

TEST_F(PinFromBackOffice, ThePinsMenuShowsItsCountersAndPaysInTwentyOnce)
{
    const stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
    const std::string path = db.Path();
    const size_t slash = path.rfind('/');
    ASSERT_NE(slash, std::string::npos);
    std::string name = path.substr(slash + 1);
    name.resize(name.size() - 4);
    ASSERT_TRUE(WaitForText("Payments enabled.", 60)) << ReadFile(out);
    const std::string command = "STATION_DEMO_DB_DIR='" + path.substr(0, slash) + "' /usr/bin/python3 '" +
                                STATION_SOURCE_PATH "/tools/backoffice/backoffice.py' --db '" + name +
                                "' open-menu --pin 2468 --station '" + station + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The keys are read beside their captions, never at a caption's middle (the keypad's bold
    // captions cover it).
    const std::vector<Probe> dialog = {{800, 300, 36, 48, 64}, {940, 480, 47, 111, 176}, {1075, 857, 47, 111, 176}};
    ASSERT_TRUE(WaitForScreen(dialog, 60)) << "the PIN dialog never showed\n" << ReadFile(out);
    for (const Key& k : {kDigit2, kDigit4, kDigit6, kDigit8, kOk})
        Click(k.x, k.y);
    ASSERT_TRUE(WaitForText("Key 9 (_SINGLE_ACCESS_) was inserted.", 30)) << ReadFile(out);
    const std::vector<Probe> menu = {{300, 600, 28, 36, 48}, {760, 810, 47, 111, 176}, {1040, 822, 47, 111, 176}};
    ASSERT_TRUE(WaitForScreen(menu, 30)) << "the attendant menu never showed\n" << ReadFile(out);

    // The periodic counters of the PIN's access (counter id 6), read for the station and the
    // machine; Exit goes back to the menu.
    Click(kPeriodic.x, kPeriodic.y);
    ASSERT_TRUE(WaitForText("Periodic counters page: meters 205-208 of counter id 6 read", 30)) << ReadFile(out);
    Click(kCountersExit.x, kCountersExit.y);
    ASSERT_TRUE(WaitForScreen(menu, 30)) << "the attendant menu did not come back\n" << ReadFile(out);

    // The pay-in panel over the menu: its "+10" button where the menu has none. The counters page
    // fades out, and the menu's keys show through before its last faint frame is gone; a touch in
    // that frame still belongs to the page. So PayIN is pressed again while no pay-in panel came;
    // a press that lands on the pay-in panel itself hits its "Money" caption and does nothing.
    const Probe payinPanel{kPlusTen.x, kPlusTen.y, 47, 111, 176};
    bool payinShown = false;
    for (int press = 0; press < 3 && !payinShown; ++press) {
        Click(kPayIn.x, kPayIn.y);
        payinShown = WaitForScreen({payinPanel}, 10);
    }
    ASSERT_TRUE(payinShown) << "no pay-in panel\n" << ReadFile(out);
    Click(kPlusTen.x, kPlusTen.y);
    Click(kPlusTen.x, kPlusTen.y);
    Click(kPayinOk.x, kPayinOk.y);
    // In the station's number format, as the rest of the operator activity log.
    ASSERT_TRUE(WaitForText("Attendant pay-in of 20,00", 30)) << ReadFile(out);

    IBPP::Database conn = db.Connect();
    EXPECT_EQ(stationtest::QueryNumber(conn, "SELECT COUNT(*) FROM MONETARY WHERE CLIENT_IP = ? AND MON_C_ID = 1002",
                                       station),
              1)
        << "one attendant pay-in row";
    EXPECT_EQ(Occurrences(ReadFile(out), "Attendant pay-in of"), 1) << ReadFile(out);
    conn->Disconnect();
}

TEST_F(PinFromBackOffice, TheRequestShowsTheDialogAndThePinOpensTheMenu)
{
    // The dialog is up: the box's plain face and two of its blue keys, where the board was.
    const std::vector<Probe> dialog = {{800, 300, 36, 48, 64}, {940, 480, 47, 111, 176}, {1075, 857, 47, 111, 176}};
    ASSERT_FALSE(WaitForScreen(dialog, 1)) << "the dialog shows before anyone asked for it";

    const stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
    const std::string path = db.Path();
    const size_t slash = path.rfind('/');
    ASSERT_NE(slash, std::string::npos);
    std::string name = path.substr(slash + 1);
    ASSERT_EQ(name.substr(name.size() - 4), ".fdb");
    name.resize(name.size() - 4);
    const std::string command = "STATION_DEMO_DB_DIR='" + path.substr(0, slash) + "' /usr/bin/python3 '" +
                                STATION_SOURCE_PATH "/tools/backoffice/backoffice.py' --db '" + name +
                                "' open-menu --pin 2468 --station '" + station + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    ASSERT_TRUE(WaitForText("Operator menu behind a PIN requested by 'BACKOFFICE_1'", 60)) << ReadFile(out);
    ASSERT_TRUE(WaitForScreen(dialog, 30)) << "the PIN dialog never showed\n" << ReadFile(out);

    for (const Key& k : {kDigit2, kDigit4, kDigit6, kDigit8, kOk})
        Click(k.x, k.y);
    ASSERT_TRUE(WaitForText("Key 9 (_SINGLE_ACCESS_) was inserted.", 30)) << ReadFile(out);
    std::string printed = ReadFile(out);
    EXPECT_EQ(Occurrences(printed, "PIN dialog: operator menu access granted, requested by the command queue "
                                   "(sender 'BACKOFFICE_1')"),
              1)
        << printed;
    EXPECT_EQ(Occurrences(printed, "wrong PIN"), 0) << printed;

    // The attendant menu covers the screen (KORVA's menu is as large as the screen): its grid
    // stands at (720, 140), the Exit and status buttons side by side near its foot. Exit closes it
    // and takes the single access out.
    const std::vector<Probe> menu = {{300, 600, 28, 36, 48}, {760, 810, 47, 111, 176}, {1040, 822, 47, 111, 176}};
    ASSERT_TRUE(WaitForScreen(menu, 30)) << "the attendant menu never showed\n" << ReadFile(out);
    Click(770, 822);
    ASSERT_TRUE(WaitForText("Key 9(_SINGLE_ACCESS_) removed.", 30)) << ReadFile(out);

    printed = ReadFile(out);
    EXPECT_EQ(Occurrences(printed, "Operator menu behind a PIN requested"), 1) << "the request ran once";
    EXPECT_EQ(printed.find("2468"), std::string::npos) << "the PIN reached the station's output";
    EXPECT_EQ(ReadFile(dir / "station.log").find("2468"), std::string::npos) << "the PIN reached the station's log";
}

} // namespace
