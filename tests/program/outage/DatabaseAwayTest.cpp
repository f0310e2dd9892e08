// The real station program on the KORVA layout with a Velto coin board, an ID003 validator and a LOMB
// attendant card reader played by device-sim, its database reached through a forwarder the test
// cuts: while the database is away the station takes no money at the devices (their own disable
// commands, a coin put in is refused by the board) and tells the player why with its lock box; the
// attendant's card laid on the reader then opens the menu and the screen goes on changing; once the
// database is back the acceptors take money again and the station unlocks. A start that finds a torn
// line in the money journal locks the station for the attendant, says why on the screen and records
// the line in MONEY_UNITS. A start whose database is refused ends and its log says why.
// STATION_OUTAGE_PICTURE=FILE.png keeps a picture of the player screen with
// the lock box, FILE-menu.png one of the attendant's menu open during the outage and FILE-damaged.png
// one of the lock box of a damaged money record.
#include "db/TDBManager.h"
#include "support/db/MeterRows.h"
#include "support/db/StationProgram.h"
#include "support/db/TcpForwarder.h"
#include "support/db/TestDatabase.h"
#include "support/drv/DeviceSim.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"
#include "support/fwk/Text.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

using stationtest::ReadFile;

// The whole screen of a display, RGB.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

Picture Capture(const std::string& display)
{
    Picture p;
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr)
        return p;
    const Window root = DefaultRootWindow(x);
    XWindowAttributes a{};
    XGetWindowAttributes(x, root, &a);
    if (XImage* image = XGetImage(x, root, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                                  AllPlanes, ZPixmap)) {
        p.width = a.width;
        p.height = a.height;
        p.rgb.reserve(static_cast<size_t>(a.width) * static_cast<size_t>(a.height) * 3);
        for (int y = 0; y < a.height; ++y)
            for (int px = 0; px < a.width; ++px) {
                const unsigned long pixel = XGetPixel(image, px, y);
                p.rgb.push_back(static_cast<uint8_t>((pixel >> 16) & 0xFF));
                p.rgb.push_back(static_cast<uint8_t>((pixel >> 8) & 0xFF));
                p.rgb.push_back(static_cast<uint8_t>(pixel & 0xFF));
            }
        XDestroyImage(image);
    }
    XCloseDisplay(x);
    return p;
}

bool SavePng(const Picture& picture, const std::string& path)
{
    if (picture.rgb.empty())
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool saved = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < picture.height; ++y)
            png_write_row(png, picture.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width) * 3);
        png_write_end(png, nullptr);
        saved = true;
    }
    if (png != nullptr)
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    std::fclose(file);
    return saved;
}

// A picture of the screen once the message box has faded in: two pictures in a row that show the
// same box (the rows of KORVA's message box at 1920 x 1080).
bool SaveSettledPicture(const std::string& display, const std::string& path)
{
    const auto boxRows = [](const Picture& p) {
        const size_t row = static_cast<size_t>(p.width) * 3;
        return p.rgb.size() < 830 * row ? std::vector<uint8_t>()
                                        : std::vector<uint8_t>(p.rgb.begin() + static_cast<std::ptrdiff_t>(730 * row),
                                                               p.rgb.begin() + static_cast<std::ptrdiff_t>(830 * row));
    };
    Picture last = Capture(display);
    Picture now;
    const bool settled = stationtest::WaitForProgram(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));   // a few frames apart
            now = Capture(display);
            const bool same = !boxRows(now).empty() && boxRows(now) == boxRows(last);
            last = now;
            return same;
        },
        10000);
    return SavePng(settled ? now : last, path);
}

// How many pixels differ between two pictures of the same screen (all of them when the sizes differ).
size_t PixelsChanged(const Picture& a, const Picture& b)
{
    if (a.rgb.size() != b.rgb.size())
        return static_cast<size_t>(std::max(a.width * a.height, b.width * b.height));
    size_t changed = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3)
        changed += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return changed;
}

// Where STATION_OUTAGE_PICTURE asks for a picture, with the name's ending before ".png"; "" when it does not.
std::string PicturePath(const std::string& ending)
{
    const char* picture = std::getenv("STATION_OUTAGE_PICTURE");
    if (picture == nullptr)
        return "";
    std::string path = picture;
    const size_t dot = path.rfind(".png");
    return dot == std::string::npos ? path + ending : path.substr(0, dot) + ending + ".png";
}

constexpr const char* kLockBox =
    "Player screen: message box: --- DATABASE CONNECTION LOST --- | Connection to the database lost. | Please wait.";

// The attendant's card of key 1: the code the station reads from the card device-sim's reader
// presents (as scripts/run.sh programs its demo card).
constexpr const char* kCard = "04A1B2C3D4E5F607";
constexpr const char* kCardCode = "7-246-229-23-178-161-4";

class DatabaseAway : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = std::make_unique<stationtest::PrivateDisplay>();
        if (!display->Ready())
            GTEST_SKIP() << "no X server (Xvfb) could be started";
        devices = std::make_unique<stationtest::DeviceSim>(
            std::vector<std::pair<std::string, std::string>>{{"coin", "velto"}, {"bill", "id003"}, {"card", "lomb"}},
            deviceLog);
        stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
        {
            auto manager = stationtest::MakeManager();
            stationtest::SetKorvaMoneyStation(*manager, devices->Path("coin"), devices->Path("bill"));
            // 0x108000: the LOMB RFID card reader.
            stationtest::SetProgramParam(*manager, "TERMINAL", "ADMIN_KEY_TYPE", "1081344");
            stationtest::SetProgramParam(*manager, "TERMINAL", "ADMIN_KEY_PORT", devices->Path("card"));
            // Key 1, the attendant's card, with every right but the 47th (as the demo's card).
            const auto key = [&](const char* name, const std::string& value) {
                stationtest::SetProgramParam(*manager, "GLOBAL", name, value);
            };
            key("KEY_1_CODE", kCardCode);
            key("KEY_1_RIGHTS", std::string(46, 'y') + "n" + std::string(4, 'y'));
            key("KEY_1_DESC", "Outage Attendant");
            key("KEY_1_COUNTER_ID", "1");
        }
        BeforeStart();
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
    // What a derived case lays in the station's folder before it starts.
    virtual void BeforeStart() {}
    void TearDown() override
    {
        link.SetMode(stationtest::TcpForwarder::Mode::Pass);
        stationtest::StopStationProgram(child);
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
    bool DevicesSay(const std::string& state) { return stationtest::AcceptorsSay(*devices, {"coin", "bill"}, state); }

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
    // The input devices load last (the card reader among them): the cut comes once they have.
    ASSERT_TRUE(WaitForText("Loading UID device LOMB_RFID on")) << ReadFile(out);

    const size_t cut = ReadFile(out).size();
    link.SetMode(stationtest::TcpForwarder::Mode::Refuse);
    link.ResetAll();
    ASSERT_TRUE(WaitForText("Database connection lost", cut)) << ReadFile(out);
    EXPECT_TRUE(DevicesSay("inhibited")) << "the acceptors still take money at the devices\n" << ReadFile(deviceLog);
    EXPECT_EQ(devices->Command("coin coin 5"), "ok rejected: the coin acceptor is inhibited");
    EXPECT_TRUE(WaitForText(kLockBox, cut)) << "no lock box told the player why\n" << ReadFile(out);
    if (const char* picture = std::getenv("STATION_OUTAGE_PICTURE")) {
        EXPECT_TRUE(SaveSettledPicture(display->Name(), picture)) << picture;
    }
    const std::string away = ReadFile(deviceLog);
    EXPECT_NE(away.find("coin coin 5 refused: money in inhibited"), std::string::npos) << away;

    // The attendant's card laid on the reader while the database is away: the menu opens over the
    // screen, and the screen goes on changing (the menu's clock runs each second): nothing the
    // opening asks of the database holds the main thread.
    const Picture beforeCard = Capture(display->Name());
    const size_t laid = ReadFile(out).size();
    devices->Command(std::string("card card ") + kCard);
    ASSERT_TRUE(WaitForText("Key 1 (", laid)) << "the card was not read\n" << ReadFile(out);
    EXPECT_TRUE(stationtest::WaitForProgram(
        [&] { return PixelsChanged(beforeCard, Capture(display->Name())) > 100000; }, 30000))
        << "the attendant's menu did not open";
    for (int window = 0; window < 4; ++window) {
        const Picture last = Capture(display->Name());
        EXPECT_TRUE(stationtest::WaitForProgram([&] { return PixelsChanged(last, Capture(display->Name())) > 0; }, 5000))
            << "the screen froze with the attendant's menu open (window " << window << ")";
    }
    if (const std::string picture = PicturePath("-menu"); !picture.empty()) {
        EXPECT_TRUE(SavePng(Capture(display->Name()), picture)) << picture;
    }
    devices->Command("nocard card");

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

// The station stopped while it wrote a coin's line of its money journal: the next start cannot read
// that line. It says so with the line as it stands, locks the station for the attendant with a box
// that says why (money stays out at the devices meanwhile), and records the line in MONEY_UNITS for
// an auditor; the journal keeps the record until the attendant has checked the cash box.
class TornJournalAtStart : public DatabaseAway {
protected:
    void BeforeStart() override
    {
        std::ofstream journal(dir / "money-units.journal", std::ios::binary | std::ios::trunc);
        journal << kTornLine;
    }
    static constexpr const char* kTornLine = "unit 4242 coin 3008 0";
};

TEST_F(TornJournalAtStart, LocksTheStationForTheAttendantAndRecordsTheLine)
{
    EXPECT_TRUE(WaitForText("line 1 is torn (the station stopped while writing it)")) << ReadFile(out);
    EXPECT_NE(ReadFile(out).find(std::string("\"") + kTornLine + "\""), std::string::npos) << "the raw line";
    EXPECT_TRUE(WaitForText("Player screen: message box: --- MONEY RECORD DAMAGED --- | A money record on the "
                            "station's disk is damaged. | Check it against the cash box."))
        << ReadFile(out);
    if (const std::string picture = PicturePath("-damaged"); !picture.empty()) {
        EXPECT_TRUE(SaveSettledPicture(display->Name(), picture)) << picture;
    }
    IBPP::Database check = stationtest::TestDatabase::Get().Connect();
    EXPECT_TRUE(stationtest::WaitForProgram(
        [&] {
            return stationtest::QueryNumber(check, "SELECT COUNT(*) FROM MONEY_UNITS WHERE UNIT_KIND = 'damaged' AND "
                                                   "MON_C_ID = 3008") == 1;
        },
        60000))
        << "no record of the damaged line\n" << ReadFile(out);
    EXPECT_TRUE(DevicesSay("inhibited")) << "the acceptors take money before the attendant came\n" << ReadFile(deviceLog);
    EXPECT_NE(ReadFile(dir / "money-units.journal").find(" damaged 3008 "), std::string::npos)
        << "the journal keeps the record until the attendant has checked it";
    EXPECT_EQ(stationtest::QueryNumber(check, "SELECT COUNT(*) FROM MONEY_UNITS WHERE UNIT_KIND = 'damaged'"), 1);
    check->Disconnect();
}

// A start that cannot reach its database ends (the station cannot run without it), and says why in
// the station's own log, not on the terminal alone: the tries, the server and the client library's
// reason.
TEST(DatabaseAwayAtStart, TheStationEndsAndItsLogSaysWhy)
{
    stationtest::PrivateDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "no X server (Xvfb) could be started";
    stationtest::TempDir dir{"program-outage-start"};
    stationtest::TcpForwarder link{stationtest::TcpForwarder::LocalFirebirdPort()};
    link.SetMode(stationtest::TcpForwarder::Mode::Refuse);
    const std::string out = dir / "station.out";
    const pid_t child =
        stationtest::LaunchStationProgram(STATION_PROGRAM_PATH, display.Name(), dir.path(), out, {"DB_SRV=" + link.Server()});
    ASSERT_GT(child, 0);
    int status = -1;
    const bool ended = stationtest::WaitForProgram([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 90000);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ASSERT_TRUE(ended) << "the station did not end\n" << ReadFile(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 254) << status;
    std::string logged;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("station", 0) == 0 && entry.path().extension() == ".log")
            logged += ReadFile(entry.path().string());
    }
    EXPECT_NE(logged.find("The station cannot start: its database " + link.Server() + " could not be opened ("),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("Cannot load DB manager in try 9/10!! "), std::string::npos) << logged;
    EXPECT_TRUE(logged.find("Unable to complete network request") != std::string::npos ||
                logged.find("connection rejected by remote interface") != std::string::npos)
        << "the reason\n" << logged;
}

} // namespace
