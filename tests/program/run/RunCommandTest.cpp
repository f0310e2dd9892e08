// The run command as a newcomer meets it: scripts/run.sh itself, started without a display (it
// starts its own Xvfb, window manager and VNC view), on a database and a working folder of the
// test's own so that a person's demo is left alone. The test reads what run.sh prints (the
// station's log lines pass through it), clicks a chip and a number with real X mouse events on
// run.sh's display while it holds the round through the master simulator's control port, reads the rows back on a connection of its own, and checks that nothing run.sh
// started is left once it ended (by the pids it noted and by its process group).
#include "ScriptRun.h"
#include "ScreenPixels.h"
#include "support/db/TcpForwarder.h"
#include "game/bets/BoardGrid.h"
#include "layouts/common/LayoutBoard.h"
#include "support/db/MeterRows.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"

#include "db/fb/IBPP.h"
#include "support/fwk/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <sys/time.h>
#include <cstring>
#include <sys/un.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// A bound of s seconds (on a quiet machine) for what the installation does, stretched as every
// wait on a whole program is (the sanitizer builds, the machine's load: support/fwk/WaitFor.h).
std::chrono::milliseconds Within(unsigned s)
{
    return stationtest::ProgramBound(s * 1000);
}

using toolsupport::LeftOverProcesses;

// run.sh started by a case: when the case hangs, the watchdog's report ends with the last lines
// run.sh printed, which say where the installation stood, and run.sh is asked to stop what it
// started (the watchdog ends the test program at once, without the case's own clean-up).
class ScriptRun : public toolsupport::ScriptRun {
public:
    ScriptRun(std::vector<std::string> args, const std::string& copyFile)
        : toolsupport::ScriptRun(std::move(args), copyFile)
    {
        std::lock_guard<std::mutex> lock(stationtest::CaseTimeoutReportMutex());
        mPrevious = stationtest::CaseTimeoutReport();
        stationtest::CaseTimeoutReport() = [this, previous = mPrevious] {
            std::string report = Tail(80);
            if (Pid() > 0)
                ::kill(-Pid(), SIGTERM);
            return previous ? previous() + "\n" + report : report;
        };
    }
    ~ScriptRun()
    {
        std::lock_guard<std::mutex> lock(stationtest::CaseTimeoutReportMutex());
        stationtest::CaseTimeoutReport() = mPrevious;
    }

private:
    std::function<std::string()> mPrevious;
};

std::string Env(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v != nullptr && *v != 0 ? v : fallback;
}

using stationtest::ReadFile;

// The demo database on a connection of the test's own.
class DemoDatabase {
public:
    explicit DemoDatabase(std::string name)
        : mPath(Env("STATION_DEMO_DB_DIR", "/var/lib/firebird/3.0/data") + "/" + name + ".fdb")
    {
        std::ifstream in(Env("STATION_FB_PASSWORD_FILE", "/etc/firebird/3.0/station.password"));
        std::getline(in, mPassword);
    }
    ~DemoDatabase()
    {
        try {
            IBPP::Database db = Connect();
            db->Drop();
        } catch (const std::exception&) {
            // Never created: nothing to drop.
        }
    }

    // The first column of the first row as a number (0 for NULL, -1 for no row); one parameter.
    int64_t Value(const std::string& sql, const std::string& param = "")
    {
        IBPP::Database db = Connect();
        const int64_t value = stationtest::QueryNumber(db, sql, param);
        db->Disconnect();
        return value;
    }

    // The station's player credit, in cents.
    int64_t Credit(const std::string& station)
    {
        IBPP::Database db = Connect();
        const int64_t value = stationtest::ReadPlayerCredit(db, station);
        db->Disconnect();
        return value;
    }

private:
    IBPP::Database Connect()
    {
        IBPP::Database db =
            IBPP::DatabaseFactory("127.0.0.1", mPath, Env("STATION_FB_USER", "STATION"), mPassword, "", "UTF8");
        db->Connect();
        return db;
    }

    std::string mPath;
    std::string mPassword;
};

// X input on run.sh's display, as a person's mouse and keyboard give it.
class XInput {
public:
    explicit XInput(std::string display) : mDisplay(std::move(display)) {}
    bool Click(int x, int y) const
    {
        return Run("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }
    bool Key(const std::string& key) const { return Run("key " + key); }
    // Text typed key by key (letters, digits, '_' and '=' here: no quoting needed).
    bool Type(const std::string& text) const { return Run("type --delay 40 '" + text + "'"); }

private:
    bool Run(const std::string& what) const
    {
        const std::string command = "DISPLAY=" + mDisplay + " xdotool " + what + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
    std::string mDisplay;
};

// Clicks the point until a line of the pattern follows, as a person clicks again when the station
// did not take a click (at most five clicks, 10 s each): the line's index, or -1. The lines looked
// at start at `from`, or at each click's own start when from is kEachClick.
constexpr size_t kEachClick = static_cast<size_t>(-1);
int ClickUntil(ScriptRun& run, const XInput& input, int x, int y, const std::regex& pattern, size_t from,
               std::vector<std::string>* m = nullptr)
{
    int seen = -1;
    for (int attempt = 0; attempt < 5 && seen < 0; ++attempt) {
        const size_t start = from == kEachClick ? run.LineCount() : from;
        if (!input.Click(x, y))
            return -1;
        seen = run.WaitForLine(pattern, start, Within(10), m);
    }
    return seen;
}

// Escape, pressed until the station takes it (its window may not have the focus at once) and run.sh
// ended: true then, with its status.
bool EndWithEscape(ScriptRun& run, const XInput& input, int* status)
{
    for (int press = 0; press < 30; ++press) {
        input.Key("Escape");
        if (run.WaitForEnd(Within(3), status)) return true;
    }
    return false;
}

// An amount as the player screen writes it ("275,00 EUR"): cents.
int64_t Cents(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits.empty() ? -1 : std::stoll(digits);
}

struct Names {
    std::string db;
    std::string copy;
};

Names NamesFor(const char* test)
{
    const std::string id = std::to_string(::getpid());
    return {std::string("run_test_") + id, Env("STATION_TEST_BINARY_DIR", "/tmp") + "/run-command-" + test + ".out"};
}

// The command line: run.sh on the test's database and folder, the built tree as it is, short rounds.
std::vector<std::string> Command(const std::string& db, const std::string& runDir, std::vector<std::string> more)
{
    std::vector<std::string> command = {"bash",
                                        Env("STATION_SOURCE_DIR", STATION_SOURCE_PATH) + "/scripts/run.sh",
                                        "--db",
                                        db,
                                        "--run-dir",
                                        runDir,
                                        "--no-build",
                                        "--build-dir",
                                        STATION_BUILD_PATH,
                                        "--pace",
                                        // A station slowed several times over (a sanitizer build
                                        // on a loaded machine) polls the round's state seconds
                                        // apart and would miss a brisk round's 5 s result every
                                        // round; the patient pace holds it 11 s.
                                        stationtest::kTimeFactor * stationtest::LoadFactor() >= 4 ? "patient"
                                                                                                  : "brisk",
                                        // The host waits as long as a busy test machine may take to answer.
                                        "--sas-answer-wait",
                                        "2000"};
    command.insert(command.end(), more.begin(), more.end());
    return command;
}

// The database made, the simulators, the display and the station started: on this machine.
const auto kStartBound = stationtest::StartBound(stationtest::Start::Installation);
// A line printed before run.sh ended: its end may be seen before the reader has read the last of
// its output, whose close ends the wait at once when the line never came.
const auto kPrintedBound = Within(30);
const char* const kCreditLine = R"(Player screen: credit ([0-9.,]+) EUR)";

// One command to the casino host's control socket (run/sas-host.sock): its report, up to the "."
// line; empty when the socket did not answer within the bound.
std::string HostCommand(const std::filesystem::path& socketPath, const std::string& line, int boundSeconds = 60)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    timeval limit{boundSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string sent = line + "\n";
        if (::write(fd, sent.data(), sent.size()) == static_cast<ssize_t>(sent.size())) {
            char buffer[512];
            ssize_t got = 0;
            while (reply.find("\n.\n") == std::string::npos && reply != ".\n" &&
                   (got = ::read(fd, buffer, sizeof buffer)) > 0)
                reply.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    const size_t end = reply.rfind(".\n");
    return end == std::string::npos ? reply : reply.substr(0, end);
}

// run.sh's demo as its tests wait for it: the display it started (for X input), the demo credit
// shown, and the station's name.
::testing::AssertionResult DemoStarted(ScriptRun& run, std::string* display, std::string* station)
{
    std::vector<std::string> m;
    if (run.WaitForLine(R"(run\.sh: the screen: display (:[0-9]+))", 0, kStartBound, &m) < 0)
        return ::testing::AssertionFailure() << "run.sh gave no display" << run.Tail();
    *display = m[1];
    if (run.WaitForLine(R"(Player screen: credit 100[.,]00 EUR)", 0, kStartBound) < 0)
        return ::testing::AssertionFailure() << "the demo credit did not show" << run.Tail();
    if (run.WaitForLine(R"(\*\*\* (\S+) POWER_ON V)", 0, Within(0), &m) < 0)
        return ::testing::AssertionFailure() << "the station did not name itself" << run.Tail();
    *station = m[1];
    return ::testing::AssertionSuccess();
}

// The casino host (its report run/log/sas-host.log) hears the station answer, as the station gets
// there: its SAS module loads (its load waits for the database thread as long as the station's
// start-up keeps that busy) and only then opens the channel, whereupon the host's polls bring the
// link up.
::testing::AssertionResult HostAnswered(ScriptRun& run, const std::filesystem::path& hostLog)
{
    std::vector<std::string> m;
    const int loaded = run.WaitForLine(R"(SAS: (loaded: the machine's identity read|not loaded: .*))", 0, kStartBound, &m);
    if (loaded < 0)
        return ::testing::AssertionFailure() << "the SAS module never ended its load" << run.Tail();
    if (m[1].rfind("not loaded", 0) == 0)
        return ::testing::AssertionFailure() << "the SAS module did not load: " << m[1] << run.Tail();
    if (run.WaitForLine("SAS_6.0.2 channel opened", static_cast<size_t>(loaded), Within(30)) < 0)
        return ::testing::AssertionFailure() << "the SAS channel did not open after the load" << run.Tail();
    if (stationtest::WaitForProgram([&] { return ReadFile(hostLog).find("the station answers") != std::string::npos; }, 30000))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the SAS link never came up\n" << ReadFile(hostLog);
}

class RunCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed";
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "Xvfb is not installed";
        // run.sh hands its environment on to the station.
        setenv("FPS", std::to_string(stationtest::kProgramFps).c_str(), 1);
        // The waits on run.sh's lines follow the machine's load while they wait.
        toolsupport::ScriptRun::BoundStretch() = &stationtest::ProgramStretch;
    }
};

// A fresh demo: the credit shows, a chip and a number clicked with the mouse make a bet, the round
// is settled and leaves its pictures in run/old_games, "LAST GAME" shows that round's picture, the
// credit follows the round in the rows; run.sh ends after the rounds asked for and leaves nothing
// behind.
TEST_F(RunCommandTest, AFreshDemoTakesABetWithTheMouseAndEndsAfterItsRounds)
{
    const Names names = NamesFor("fresh");
    DemoDatabase db(names.db);
    stationtest::TempDir runDir("run-command");
    ScriptRun run(Command(names.db, runDir.path(), {"--fresh", "--rounds", "4"}), names.copy);
    ASSERT_TRUE(run.Started());

    // Its own display, and the VNC view's port printed.
    std::vector<std::string> m;
    ASSERT_GE(run.WaitForLine(R"(run\.sh: the screen: display (:[0-9]+))", 0, kStartBound, &m), 0) << run.Tail();
    const XInput input(m[1]);
    if (std::system("command -v x11vnc >/dev/null 2>&1") == 0) {
        EXPECT_GE(run.WaitForLine(R"(run\.sh: the screen: a VNC viewer on 127\.0\.0\.1:[0-9]+ shows display )" +
                                      m[1],
                                  0, kStartBound),
                  0)
            << run.Tail();
    }

    // The master simulator run.sh started, reached by the control port in its ready file: the
    // test holds its round cycle while the mouse bets, so no click races the closing of bets.
    ASSERT_GE(run.WaitForLine(R"(run\.sh: master simulator of WHEEL_1 on)", 0, kStartBound), 0) << run.Tail();
    const int control = stationtest::MasterSimNumber(ReadFile(runDir / "master.ready"), "control_port");
    ASSERT_GT(control, 0) << "no control port in " << (runDir / "master.ready");

    const int open = run.WaitForLine("Player screen: PLACE YOUR BETS", 0, kStartBound);
    ASSERT_GE(open, 0) << run.Tail();

    // The demo credit shows within 60 s of the first "PLACE YOUR BETS".
    const int credited = run.WaitForLine(R"(Player screen: credit 100[.,]00 EUR)", 0, Within(60));
    ASSERT_GE(credited, 0) << run.Tail();
    EXPECT_LE(run.LineTime(credited) - run.LineTime(open), Within(60)) << run.Tail();
    ASSERT_GE(run.WaitForLine(R"(\*\*\* (\S+) POWER_ON V)", 0, Within(0), &m), 0) << run.Tail();
    const std::string station = m[1];
    EXPECT_EQ(db.Credit(station), 10000);

    // The denomination chooser the demo offers when the credit arrives: the first denomination
    // (coefficient 1, so a chip of 5 stakes 5 credits), clicked until the station takes it.
    ASSERT_GE(run.WaitForLine("Player screen: denomination chooser", 0, Within(60)), 0) << run.Tail();
    int chosen = -1;
    for (int attempt = 0; attempt < 5 && chosen < 0; ++attempt) {
        ASSERT_TRUE(input.Click(612 + 148 / 2, 526 + 80 / 2));
        chosen = run.WaitForLine(R"(Player screen: denomination 1 chosen \(coefficient 1\))", 0, Within(10));
    }
    ASSERT_GE(chosen, 0) << "the first denomination was not taken" << run.Tail();

    // Betting held open: the master is paused in the first betting time that opens after the choice
    // (the board takes no chip in the round the denomination was chosen in), or in the next one
    // when that closed already. The round with the bet is then at most the station's third.
    ASSERT_GE(run.WaitForLine("Player screen: PLACE YOUR BETS", static_cast<size_t>(chosen), kStartBound), 0)
        << run.Tail();
    ASSERT_TRUE(stationtest::HoldBetsOpen(control, 120000)) << "the master's bets never opened" << run.Tail();

    // A bet with the mouse: the chip of 5, then the number 17 (clicked again until the board takes
    // it: the station may not have opened the held round's bets yet, or its window may not have
    // the pointer's first click).
    // "btnChip4" of the KORVA panel (chip index 3, the chip of 5).
    const int chipX = 1587 + 106 / 2;
    const int chipY = 963 + 106 / 2;
    const layouts::LayoutBoard table = layouts::MakeBoardKORVA(false);
    int cellX = -1, cellY = -1, touchX = -1, touchY = -1;
    ASSERT_EQ(bets::GetNumberSpot(17, false, &cellX, &cellY), 0);
    ASSERT_TRUE(table.CellCentre(cellX, cellY, &touchX, &touchY));
    const int chip = ClickUntil(run, input, chipX, chipY, std::regex(R"(Player screen: chip 3 selected \(5\))"), kEachClick);
    ASSERT_GE(chip, 0) << "the chip of 5 was not taken" << run.Tail();
    const std::regex betLine(R"(Player screen: credit [0-9.,]+ EUR, bet (?!0[.,]00 EUR)([0-9.,]+) EUR)");
    const int bet = ClickUntil(run, input, touchX, touchY, betLine, run.LineCount(), &m);
    ASSERT_GE(bet, 0) << "no bet was made with the mouse" << run.Tail();
    EXPECT_EQ(Cents(m[1]), 5) << run.Line(bet);   // one click, the chip's 5 credits: a credit is a cent
    stationtest::ControlMasterSim(control, "resume");

    // The round is settled: bets close, the number comes, the station leaves the round. The stake
    // is what the screen showed when bets closed (a click taken late adds a chip of its own).
    const int closed = run.WaitForLine("Player screen: NO MORE BETS", bet, Within(60));
    ASSERT_GE(closed, 0) << run.Tail();
    ASSERT_GE(run.WaitForLine("Unregister OK.", closed, Within(60)), 0) << run.Tail();
    int64_t shownStake = 0;
    for (int i = bet; i < closed; ++i) {
        std::smatch b;
        const std::string text = run.Line(i);
        if (std::regex_search(text, b, betLine))
            shownStake = Cents(b[1].str());
    }

    // The round's pictures: the next round held in its betting time (the bet round is at most the
    // third of four), "LAST GAME" clicked until the viewer says what it shows: the bet round's
    // picture, in its ring slot of run/old_games, linked by its game id.
    ASSERT_TRUE(stationtest::HoldBetsOpen(control, 120000)) << "the next round's bets never opened" << run.Tail();
    const int64_t betGame = db.Value("SELECT MAX(GAME_ID) FROM BETS_HISTORY WHERE CLIENT_IP = ?", station);
    ASSERT_GT(betGame, 0);
    const int viewer = ClickUntil(run, input, 392 + 117 / 2, 213 + 47 / 2,
                                  std::regex(R"(Player screen: last games viewer: (slot ([0-9]+), game ([0-9]+)|no picture))"),
                                  kEachClick, &m);
    ASSERT_GE(viewer, 0) << "LAST GAME did not open the viewer" << run.Tail();
    ASSERT_FALSE(m[2].empty()) << "the viewer found no picture: " << run.Line(viewer);
    EXPECT_EQ(std::stoll(m[3]), betGame) << run.Line(viewer);
    const std::filesystem::path oldGames = runDir / "old_games";
    EXPECT_TRUE(std::filesystem::is_regular_file(oldGames / (m[2] + ".png"))) << oldGames;
    // Every link of the game leads to its slot (and there is one).
    int gameLinks = 0, wrongLinks = 0;
    std::error_code listed;
    std::string links;   // what byGID holds, for the failure's message
    for (const auto& entry : std::filesystem::directory_iterator(oldGames / "byGID", listed)) {
        std::error_code unread;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), unread);
        links += " " + entry.path().filename().string() + "->" + target.string();
        if (entry.path().filename().string().rfind("G" + std::to_string(betGame) + "_", 0) != 0)
            continue;
        ++gameLinks;
        if (!entry.is_symlink() || target != std::filesystem::path("./../" + m[2] + ".png"))
            ++wrongLinks;
    }
    const bool linked = gameLinks > 0 && wrongLinks == 0;
    EXPECT_TRUE(linked) << "no byGID link of game " << betGame << " to slot " << m[2] << "; byGID holds" << links
                        << run.Tail();
    stationtest::ControlMasterSim(control, "resume");

    // run.sh ends after its four settled rounds, with success, and leaves nothing behind.
    int status = -1;
    ASSERT_TRUE(run.WaitForEnd(Within(180), &status)) << "run.sh did not end after its rounds" << run.Tail();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << run.Tail();
    EXPECT_GE(run.WaitForLine(R"(run\.sh: 4 settled round\(s\): ending the station)", 0, kPrintedBound), 0) << run.Tail();
    EXPECT_EQ(LeftOverProcesses(runDir / "log/run.pids", run.Pid()), "");

    // The rows, on a connection of the test's own: one pay-in of the demo credit for this station
    // alone; the round's stake went to the game, its win (if 17 came) back; the credit follows and
    // the screen showed it last.
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM COMMAND_QUEUE WHERE CMD_NAME = 'PAYIN'"), 1);
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM COMMAND_QUEUE WHERE CMD_NAME = 'PAYIN' AND CMD_FOR = ?", station), 1);
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'IN'", station), 1);
    const int64_t game = db.Value("SELECT MAX(GAME_ID) FROM BETS_HISTORY WHERE CLIENT_IP = ?", station);
    ASSERT_GT(game, 0);
    const std::string inGame = " AND GAME_ID = " + std::to_string(game);
    const int64_t stake = db.Value(
        "SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE FROM_IP = ? AND TO_IP = 'RARAVIZE'" + inGame,
        station);
    const int64_t win = db.Value(
        "SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE TO_IP = ? AND FROM_IP = 'RARAVIZE'" + inGame,
        station);
    const int64_t number = db.Value("SELECT GAME_WIN_NUM FROM GAME_PHASE_DATA WHERE GAME_ID = " + std::to_string(game));
    EXPECT_EQ(stake, shownStake);
    EXPECT_EQ(win, number == 17 ? 36 * stake : 0) << "winning number " << number;
    const int64_t credit = db.Credit(station);
    EXPECT_EQ(credit, 10000 - stake + win);
    std::smatch shown;
    const std::string last = run.LastLine(std::regex(kCreditLine));
    ASSERT_TRUE(std::regex_search(last, shown, std::regex(kCreditLine))) << run.Tail();
    EXPECT_EQ(Cents(shown[1].str()), credit) << last;

    // Nobody changed a setting: the change log holds none of what the station keeps for itself (the
    // round pictures' index, its power state, the counts owed to the mechanical counters, the doors'
    // state, the host link's transfer state), stored all the same, nor the defaults of its first
    // start; only the software version it runs (a new one is worth the auditor's row).
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME IN ('LAST_G_SAVE_IX', "
                       "'POWER_STATE')",
                       station),
              2);
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM CONFIGURATION_LOG WHERE CLIENT_IP IN (?, 'GLOBAL', 'TERMINAL') AND "
                       "ATTR_NAME <> 'CLIENT_SOFTWARE_VERSION'",
                       station),
              0);

    // The jackpot's list of players names the station by the demo's machine name and its number
    // (the Jackpot History Log's Client column read ".1" without a machine name).
    const std::string player = "RRV-DEMO." + station.substr(station.rfind('_') + 1);
    EXPECT_GE(db.Value("SELECT COUNT(*) FROM JACKPOT_CLIENTS WHERE CLIENT_IP = ?", player), 1) << player;
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM JACKPOT_CLIENTS WHERE CLIENT_IP STARTING WITH '.'"), 0);
}

// The demo credit is paid once per database: a second run on the same database shows the credit
// the first left and pays nothing more; Escape ends a run and everything it started.
TEST_F(RunCommandTest, ASecondRunPaysNothingMoreAndEscapeEndsIt)
{
    const Names names = NamesFor("again");
    DemoDatabase db(names.db);
    stationtest::TempDir runDir("run-command");
    std::string station;
    for (int runNumber = 1; runNumber <= 2; ++runNumber) {
        SCOPED_TRACE("run " + std::to_string(runNumber));
        ScriptRun run(Command(names.db, runDir.path(), runNumber == 1 ? std::vector<std::string>{"--fresh"}
                                                                        : std::vector<std::string>{}),
                       names.copy + std::to_string(runNumber));
        ASSERT_TRUE(run.Started());
        std::vector<std::string> m;
        ASSERT_GE(run.WaitForLine(R"(run\.sh: the screen: display (:[0-9]+))", 0, kStartBound, &m), 0) << run.Tail();
        const XInput input(m[1]);
        const int ready = run.WaitForLine(R"(run\.sh: the (back office pays 100\.00 in|demo credit was paid in) for (\S+))",
                                          0, kStartBound, &m);
        ASSERT_GE(ready, 0) << run.Tail();
        EXPECT_EQ(m[1], runNumber == 1 ? "back office pays 100.00 in" : "demo credit was paid in") << run.Tail();
        station = m[2];
        ASSERT_GE(run.WaitForLine(R"(Player screen: credit 100[.,]00 EUR)", 0, Within(60)), 0) << run.Tail();

        int status = -1;
        ASSERT_TRUE(EndWithEscape(run, input, &status)) << "Escape did not end the run" << run.Tail();
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(LeftOverProcesses(runDir / "log/run.pids", run.Pid()), "");
    }
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'IN'", station), 1);
    EXPECT_EQ(db.Credit(station), 10000);
}

// Types a command at device-sim's prompt as a person does from another terminal: a line into the
// command pipe run.sh made.
void DeviceCommand(const std::filesystem::path& runDir, const std::string& line)
{
    std::ofstream pipe(runDir / "devices.cmd");
    pipe << line << '\n';
}

// Offers an item at device-sim's prompt until the device takes it, as a player offers it again to a
// validator that refuses items for the moment (between rounds, a menu open): device-sim answers each
// command with a line, "ok..." when the device took it. The last answer; "" when device-sim did not
// answer within 10 s.
std::string OfferUntilTaken(const std::filesystem::path& runDir, const std::string& line)
{
    const std::filesystem::path answers = runDir / "log/device-sim.out";
    const auto lastAnswer = [&] {
        std::istringstream lines(ReadFile(answers));
        std::string text, last;
        while (std::getline(lines, text))
            if (!text.empty()) last = text;
        return last;
    };
    std::string answer;
    for (int attempt = 0; attempt < 30; ++attempt) {
        const size_t before = ReadFile(answers).size();
        DeviceCommand(runDir, line);
        if (!stationtest::WaitForProgram([&] { return ReadFile(answers).size() > before; }, 10000))
            return "";
        answer = lastAnswer();
        // A device whose money in the station has off at the moment ("... is inhibited") refuses
        // the piece: offered again, as to a validator not accepting yet.
        if (answer.rfind("ok", 0) == 0 && answer.find(" is inhibited") == std::string::npos)
            break;
        ::sleep(2);
    }
    return answer;
}

// Money in and out as a person plays it: a coin and a note typed at device-sim's prompt become
// credit; CASH OUT, clicked once the denomination is chosen (the chooser takes every click while it
// shows), pays the credit through the simulated hoppers, which device-sim shows paying; the big door
// opened at the prompt locks the station with its message and reaches the master's call log; the
// meters' pulses reach device-sim's mechanical counters.
TEST_F(RunCommandTest, CoinsAndNotesTypedAtTheDeviceSimulatorBecomeCreditAndCashOutPaysThroughTheHoppers)
{
    const Names names = NamesFor("money");
    DemoDatabase db(names.db);
    stationtest::TempDir runDir("run-command");
    ScriptRun run(Command(names.db, runDir.path(), {"--fresh"}), names.copy);
    ASSERT_TRUE(run.Started());
    std::string display, station;
    ASSERT_TRUE(DemoStarted(run, &display, &station));
    const XInput input(display);
    // The denomination chooser shows when credit arrives and takes every click until a denomination
    // is chosen: the first, clicked until the station takes it.
    const std::regex chosenLine(R"(Player screen: denomination 1 chosen \(coefficient 1\))");
    const auto chooseDenomination = [&](size_t since) {
        for (int shown = run.WaitForLine("Player screen: denomination chooser", since, Within(0)); shown >= 0;) {
            int chosen = run.WaitForLine(chosenLine, static_cast<size_t>(shown), Within(0));
            if (chosen < 0)
                chosen = ClickUntil(run, input, 612 + 148 / 2, 526 + 80 / 2, chosenLine, static_cast<size_t>(shown));
            if (chosen < 0) return false;
            shown = run.WaitForLine("Player screen: denomination chooser", static_cast<size_t>(chosen), Within(0));
        }
        return true;
    };
    ASSERT_GE(run.WaitForLine("Player screen: denomination chooser", 0, Within(60)), 0) << run.Tail();
    ASSERT_TRUE(chooseDenomination(0)) << "the first denomination was not taken" << run.Tail();

    // A coin of 1.00 (channel 5) and a note of 20.00 (channel 3).
    const size_t moneyIn = run.LineCount();
    size_t from = moneyIn;
    ASSERT_EQ(OfferUntilTaken(runDir.path(), "coin coin 5"), "ok");
    ASSERT_GE(run.WaitForLine(R"(BA:Coin accepted and assigned 100 Credit\.)", from, Within(30)), 0) << run.Tail();
    ASSERT_GE(run.WaitForLine(R"(Player screen: credit 101[.,]00 EUR)", from, Within(30)), 0) << run.Tail();
    from = run.LineCount();
    DeviceCommand(runDir.path(), "bill bill 3");
    ASSERT_GE(run.WaitForLine(R"(Player screen: credit 121[.,]00 EUR)", from, Within(30)), 0) << run.Tail();


    // CASH OUT: 121 coins of 1.00 from hopper 1, booked, the credit gone. Clicked until the station
    // takes it; a chooser the money brought up is answered first.
    from = run.LineCount();
    int pressed = -1;
    for (int attempt = 0; attempt < 6 && pressed < 0; ++attempt) {
        ASSERT_TRUE(chooseDenomination(moneyIn)) << "the denomination was not taken again" << run.Tail();
        const size_t click = run.LineCount();
        ASSERT_TRUE(input.Click(1666 + 117 / 2, 213 + 47 / 2));
        pressed = run.WaitForLine("Player screen: CASH OUT pressed", click, Within(10));
    }
    ASSERT_GE(pressed, 0) << "CASH OUT was not taken" << run.Tail();
    ASSERT_GE(run.WaitForLine(R"(BA: Hopper1 pay confirmation\. Paying 121 coins with MCID=3008\.)", from, Within(30)), 0)
        << run.Tail();
    ASSERT_GE(run.WaitForLine(R"(Player screen: credit 0[.,]00 EUR)", from, Within(30)), 0) << run.Tail();
    // The booking comes at the payout's start; the coins then leave one by one.
    EXPECT_TRUE(stationtest::WaitForProgram([&] { return ReadFile(runDir / "log/devices.log").find("coin hopper 1 paid 121") != std::string::npos; },
                          60000))
        << "device-sim's hopper 1 paid the 121 coins\n" << ReadFile(runDir / "log/devices.log").substr(0, 4000);
    EXPECT_EQ(db.Credit(station), 0);
    EXPECT_EQ(db.Value("SELECT SUM(MON_CREDIT_VALUE) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'OUT'",
                       station),
              12100);

    // The casino host polls the station over the SAS link: "sas.status" reads LINK OK.
    const std::filesystem::path hostLog = runDir / "log/sas-host.log";
    ASSERT_TRUE(HostAnswered(run, hostLog));
    EXPECT_TRUE(stationtest::WaitForProgram(
        [&] { return ReadFile(runDir / "old_games/VER/sas.status") == "LINK OK\n"; }, 30000))
        << "sas.status: " << ReadFile(runDir / "old_games/VER/sas.status");

    // The big door: the door lock's message, station event 1 in the master's call log, and the
    // host hears it as the slot door's exception 0x11.
    from = run.LineCount();
    const size_t hostBefore = ReadFile(hostLog).size();
    DeviceCommand(runDir.path(), "door io 1 open");
    ASSERT_GE(run.WaitForLine(R"(Player screen: message box: --- BIG DOOR OPEN --- \| Big door is opened!)", from,
                              Within(30)),
              0)
        << run.Tail();
    const std::regex opened(R"("method": "GenerateStationEvent", "params": \[1, [0-9]+\])");
    EXPECT_TRUE(stationtest::WaitForProgram(
        [&] { return std::regex_search(ReadFile(runDir / "log/master-calls.jsonl"), opened); }, 30000))
        << "no station event 1 in the master's call log";
    EXPECT_TRUE(stationtest::WaitForProgram(
        [&] { return ReadFile(hostLog).find("exception 0x11", hostBefore) != std::string::npos; }, 30000))
        << "the opened door never reached the host\n" << ReadFile(hostLog).substr(hostBefore);
    DeviceCommand(runDir.path(), "door io 1 close");

    // The meters' pulses on device-sim's counters: money in (counter 1) and out (counter 2), one
    // pulse per 1.00 (divisor 100).
    const std::regex counters(R"(^ok 121 121 )", std::regex::multiline);
    bool pulsed = false;
    for (int i = 0; i < 20 && !pulsed; ++i) {
        DeviceCommand(runDir.path(), "counters io");
        ::sleep(1);
        pulsed = std::regex_search(ReadFile(runDir / "log/device-sim.out"), counters);
    }
    EXPECT_TRUE(pulsed) << "the counters never showed 121 in and 121 out";

    // The input devices: device-sim's ZRN1 key deck is polled ("keyboard.status" OK) and a card
    // laid on its LOMB reader is read as an attendant key ("uid.status" OK, the key system's line),
    // then taken off again.
    const std::filesystem::path ver = runDir / "old_games/VER";
    EXPECT_TRUE(stationtest::WaitForProgram([&] { return ReadFile(ver / "keyboard.status") == "OK\n"; }, 30000))
        << "keyboard.status: " << ReadFile(ver / "keyboard.status");
    EXPECT_TRUE(stationtest::WaitForProgram([&] { return ReadFile(ver / "uid.status") == "OK\n"; }, 30000))
        << "uid.status: " << ReadFile(ver / "uid.status");
    from = run.LineCount();
    DeviceCommand(runDir.path(), "card card 04A1B2C3D4E5F607");
    ASSERT_GE(run.WaitForLine(R"((Unknown key inserted|was assigned full permission|was inserted))", from, Within(30)), 0)
        << run.Tail();
    from = run.LineCount();
    DeviceCommand(runDir.path(), "nocard card");
    ASSERT_GE(run.WaitForLine(R"(removed)", from, Within(30)), 0) << run.Tail();

    int status = -1;
    ASSERT_TRUE(EndWithEscape(run, input, &status)) << "Escape did not end the run" << run.Tail();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(LeftOverProcesses(runDir / "log/run.pids", run.Pid()), "");
}

// Each coin and note is credited exactly its channel's value in the demo (notes of 5, 10 and 20 on
// channels 1 to 3, coins of 0.20, 0.50, 1.00 and 2.00 on channels 3 to 6), a note of a channel the
// demo rejects is refused by the validator before escrow, and an attendant who saves only the audio
// volume in the Gaming Machine Setup changes no money setting: the note of 20.00 is taken again.
TEST_F(RunCommandTest, EachCoinAndNoteIsCreditedItsValueAndAVolumeSaveLeavesTheNotesTaken)
{
    const Names names = NamesFor("values");
    DemoDatabase db(names.db);
    stationtest::TempDir runDir("run-command");
    ScriptRun run(Command(names.db, runDir.path(), {"--fresh"}), names.copy);
    ASSERT_TRUE(run.Started());
    std::string display, station;
    ASSERT_TRUE(DemoStarted(run, &display, &station));
    const XInput input(display);
    std::vector<std::string> m;
    // The denomination chooser the credit brought up takes every click until one is chosen.
    const std::regex chosenLine(R"(Player screen: denomination 1 chosen \(coefficient 1\))");
    ASSERT_GE(run.WaitForLine("Player screen: denomination chooser", 0, Within(60)), 0) << run.Tail();
    ASSERT_GE(ClickUntil(run, input, 612 + 148 / 2, 526 + 80 / 2, chosenLine, 0), 0) << run.Tail();

    // Coins of 0.20 (channel 3) and 2.00 (channel 6), a note of 20.00 (channel 3), each as much credit
    // as it is worth.
    struct Money {
        const char* command;
        const char* booked;   // the acceptor's line
        const char* credit;   // the credit shown after it
    };
    const Money money[] = {
        {"coin coin 3", R"(BA:Coin accepted and assigned 20 Credit\.)", R"(Player screen: credit 100[.,]20 EUR)"},
        {"coin coin 6", R"(BA:Coin accepted and assigned 200 Credit\.)", R"(Player screen: credit 102[.,]20 EUR)"},
        {"bill bill 3", R"(BA:Bill confirmed\. MCID was assigned 2000 Credit\.)",
         R"(Player screen: credit 122[.,]20 EUR)"},
    };
    for (const Money& item : money) {
        SCOPED_TRACE(item.command);
        const size_t from = run.LineCount();
        ASSERT_EQ(OfferUntilTaken(runDir.path(), item.command), "ok");
        ASSERT_GE(run.WaitForLine(item.booked, from, Within(30)), 0) << run.Tail();
        ASSERT_GE(run.WaitForLine(item.credit, from, Within(30)), 0) << run.Tail();
    }
    // Channel 5 rejects in the demo: the validator gives the note back before escrow.
    EXPECT_EQ(OfferUntilTaken(runDir.path(), "bill bill 5"), "ok rejected: the station inhibits channel 5");

    // The demo card opens the attendant menu; "Setup" shows the Gaming Machine Setup, whose audio
    // volume is stepped up (the volume script runs) and saved.
    size_t from = run.LineCount();
    DeviceCommand(runDir.path(), "card card 04A1B2C3D4E5F607");
    ASSERT_GE(run.WaitForLine(R"(Key 1 \(\S+\) was inserted)", from, Within(30)), 0) << run.Tail();
    // The menu comes up a moment after the card (a click before it reaches the player screen), and
    // the setup page a moment after its button: each click waits until what it needs is drawn (the
    // menu's button blue at the "Setup" button, then at the volume's arrow).
    constexpr uint32_t kMenuButton = 0x2f6fb0;
    const auto drawnAt = [&](int x, int y, unsigned seconds) {
        return stationtest::WaitForProgram(
            [&] { return runtest::NearColour(runtest::ScreenPixel(display, x, y), kMenuButton); }, seconds * 1000);
    };
    ASSERT_TRUE(drawnAt(1060, 310, 30)) << "the attendant's menu did not come up" << run.Tail();
    bool page = false;
    for (int attempt = 0; attempt < 5 && !page; ++attempt) {
        ASSERT_TRUE(input.Click(1113, 328));   // "Setup"
        page = drawnAt(992, 628, 10);
    }
    ASSERT_TRUE(page) << "the Gaming Machine Setup did not open" << run.Tail();
    const int stepped =
        ClickUntil(run, input, 1005, 642, std::regex(R"(Set Audio Volume to ([0-9]+))"), kEachClick, &m);
    ASSERT_GE(stepped, 0) << "the audio volume was not stepped" << run.Tail();
    ASSERT_GE(ClickUntil(run, input, 758, 1014, std::regex(R"(Setup: "Gaming Machine Setup" saved \(PLAYBACK_VOLUME\))"),
                         kEachClick),
              0)
        << "the volume was not saved" << run.Tail();
    from = run.LineCount();
    DeviceCommand(runDir.path(), "nocard card");
    ASSERT_GE(run.WaitForLine(R"(removed)", from, Within(30)), 0) << run.Tail();

    // The note of 20.00 again, once the menu is closed and the acceptors take money again.
    from = run.LineCount();
    ASSERT_EQ(OfferUntilTaken(runDir.path(), "bill bill 3"), "ok");
    ASSERT_GE(run.WaitForLine(R"(Player screen: credit 142[.,]20 EUR)", from, Within(30)), 0) << run.Tail();

    int status = -1;
    ASSERT_TRUE(EndWithEscape(run, input, &status)) << "Escape did not end the run" << run.Tail();
    EXPECT_EQ(LeftOverProcesses(runDir / "log/run.pids", run.Pid()), "");

    // The rows on a connection of the test's own: the money as it came, the conversion rows as the
    // demo seeded them, the volume stored for the station.
    EXPECT_EQ(db.Credit(station), 14220);
    EXPECT_EQ(db.Value("SELECT SUM(MON_CREDIT_VALUE) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'IN' "
                       "AND MON_CONFIRMED = 1 AND MON_C_ID BETWEEN 2000 AND 3999",
                       station),
              4220);
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM MONETARY_CONVERSION WHERE MON_C_ID BETWEEN 2000 AND 3999"), 7);
    EXPECT_EQ(db.Value("SELECT CAST(MON_C_COEFFICIENT AS INTEGER) FROM MONETARY_CONVERSION WHERE MON_C_ID = 3004"), 20);
    EXPECT_EQ(db.Value("SELECT CAST(ATTR_STRING_VALUE AS INTEGER) FROM CONFIGURATION WHERE CLIENT_IP = ? AND "
                       "ATTR_NAME = 'PLAYBACK_VOLUME'",
                       station),
              std::stoll(m[1]))
        << "the volume saved for this station";
    // The change log: the attendant's change, replacing the 75 the station read from every station's
    // row, the only row of the volume (its first-start default went in without one).
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM CONFIGURATION_LOG WHERE ATTR_NAME = 'PLAYBACK_VOLUME'"), 1);
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM CONFIGURATION_LOG WHERE CLIENT_IP = ? AND ATTR_NAME = 'PLAYBACK_VOLUME' "
                       "AND OLD_VALUE = '75' AND CHANGED_BY = CLIENT_IP || ' (Key 1 - Demo Attendant)'",
                       station),
              1);
    // The save in the operator activity log (types 0xA00..0xAFF), with the attendant who made it.
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM LOG WHERE CLIENT_IP = ? AND LOG_TYPE_ID BETWEEN 2560 AND 2815 AND "
                       "LOG_MESSAGE CONTAINING 'saved (PLAYBACK_VOLUME) by key 1 (Demo Attendant)'",
                       station),
              1);
}

// --cashout ticket: the cash-out goes to the host, which gives the ticket its number (system
// validation answered by sas-host); device-sim's GEN2 printer prints it, the host reads its record
// back, and the ticket typed at the validator is redeemed by the host: the credit comes back.
TEST_F(RunCommandTest, ACashOutByTicketPrintsTheHostsNumberAndTheTicketIsRedeemed)
{
    const Names names = NamesFor("ticket");
    DemoDatabase db(names.db);
    stationtest::TempDir runDir("run-command");
    ScriptRun run(Command(names.db, runDir.path(), {"--fresh", "--cashout", "ticket"}), names.copy);
    ASSERT_TRUE(run.Started());
    std::string display, station;
    ASSERT_TRUE(DemoStarted(run, &display, &station));
    const XInput input(display);
    const std::regex chosenLine(R"(Player screen: denomination 1 chosen \(coefficient 1\))");
    const auto chooseDenomination = [&](size_t since) {
        for (int shown = run.WaitForLine("Player screen: denomination chooser", since, Within(0)); shown >= 0;) {
            int chosen = run.WaitForLine(chosenLine, static_cast<size_t>(shown), Within(0));
            if (chosen < 0)
                chosen = ClickUntil(run, input, 612 + 148 / 2, 526 + 80 / 2, chosenLine, static_cast<size_t>(shown));
            if (chosen < 0) return false;
            shown = run.WaitForLine("Player screen: denomination chooser", static_cast<size_t>(chosen), Within(0));
        }
        return true;
    };
    ASSERT_GE(run.WaitForLine("Player screen: denomination chooser", 0, Within(60)), 0) << run.Tail();
    ASSERT_TRUE(chooseDenomination(0)) << "the first denomination was not taken" << run.Tail();
    const std::filesystem::path hostLog = runDir / "log/sas-host.log";
    ASSERT_TRUE(HostAnswered(run, hostLog));

    // CASH OUT as soon as the host answers, the printer perhaps still starting (a printer not ready
    // yet sends the cash-out to the host first; the host does not take it, and the ticket pays it
    // once the printer is ready): no hopper pays; the host is asked for the ticket's number and
    // gives its own.
    size_t from = run.LineCount();
    int pressed = -1;
    for (int attempt = 0; attempt < 6 && pressed < 0; ++attempt) {
        ASSERT_TRUE(chooseDenomination(0)) << "the denomination was not taken again" << run.Tail();
        const size_t click = run.LineCount();
        ASSERT_TRUE(input.Click(1666 + 117 / 2, 213 + 47 / 2));
        pressed = run.WaitForLine("Player screen: CASH OUT pressed", click, Within(10));
    }
    ASSERT_GE(pressed, 0) << "CASH OUT was not taken" << run.Tail();
    const std::regex validated(
        R"(host validation: cash-out type 00 \(cashable\), amount 100\.00, code (01[0-9]{16}): validation number taken \(status 00\))");
    std::smatch found;
    std::string hostText;
    ASSERT_TRUE(stationtest::WaitForProgram([&] {
        hostText = ReadFile(hostLog);
        return std::regex_search(hostText, found, validated);
    }, 60000)) << "the host gave no number\n" << hostText << run.Tail();
    const std::string code = found[1];
    // The printed ticket shows the code in its groups (2, 4, 4, 4, 4 digits).
    const std::string grouped = code.substr(0, 2) + "-" + code.substr(2, 4) + "-" + code.substr(6, 4) + "-" +
                                code.substr(10, 4) + "-" + code.substr(14, 4);
    EXPECT_TRUE(stationtest::WaitForProgram([&] {
        const std::string devices = ReadFile(runDir / "log/devices.log");
        return devices.find("printed: TICKET") != std::string::npos && devices.find(grouped) != std::string::npos;
    }, 60000)) << "device-sim's printer printed no ticket with " << grouped << "\n"
               << ReadFile(runDir / "log/devices.log").substr(0, 4000);
    ASSERT_GE(run.WaitForLine(R"(Player screen: credit 0[.,]00 EUR)", from, Within(60)), 0) << run.Tail();
    EXPECT_EQ(run.WaitForLine("Entering HANDPAY MODE", static_cast<size_t>(pressed), Within(0)), -1)
        << "the printer pays, never the attendant" << run.Tail();
    // device-sim's GEN2 printer is the station's printer.
    EXPECT_TRUE(stationtest::WaitForProgram([&] { return ReadFile(runDir / "old_games/VER/ticket.status") == "OK\n"; }, 30000))
        << "ticket.status: " << ReadFile(runDir / "old_games/VER/ticket.status");
    EXPECT_TRUE(stationtest::WaitForProgram([&] { return ReadFile(hostLog).find("exception 0x3d") != std::string::npos; },
                                     60000))
        << "no printed exception\n" << ReadFile(hostLog);
    const std::filesystem::path socket = runDir / "sas-host.sock";
    EXPECT_NE(HostCommand(socket, "valrecord").find("amount 100.00, ticket #1, code " + code + ", as sent (0x58)"),
              std::string::npos);

    // The ticket at the validator: offered to the host, which redeems its own ticket; the credit
    // comes back.
    // The validator takes items again once the print is over.
    const int printed = run.WaitForLine("Print finish: CASHOUT TICKET", static_cast<size_t>(pressed), Within(60));
    ASSERT_GE(printed, 0) << run.Tail();
    ASSERT_GE(run.WaitForLine(R"(BillAcceptor \S+ enabled)", static_cast<size_t>(printed), Within(60)), 0)
        << run.Tail();
    from = run.LineCount();
    // A validator that refuses items for the moment (between rounds) is offered the ticket again.
    const std::string answer = OfferUntilTaken(runDir.path(), "ticket bill " + code);
    ASSERT_EQ(answer, "ok") << "the validator never took the ticket";
    const std::string redeemed = "host redemption: ticket " + code + ", amount 100.00 (redeemed): status 40";
    const std::string completed = "host redemption: status 00, amount 100.00, code " + code;
    EXPECT_TRUE(stationtest::WaitForProgram([&] {
        const std::string text = ReadFile(hostLog);
        return text.find(redeemed) != std::string::npos && text.find(completed) != std::string::npos;
    }, 90000)) << "the ticket was not redeemed through the host\n" << ReadFile(hostLog) << "\n--- device-sim:\n"
               << ReadFile(runDir / "log/device-sim.out") << run.Tail();
    ASSERT_GE(run.WaitForLine(R"(Player screen: credit 100[.,]00 EUR)", from, Within(60)), 0) << run.Tail();
    EXPECT_EQ(db.Credit(station), 10000);

    int status = -1;
    ASSERT_TRUE(EndWithEscape(run, input, &status)) << "Escape did not end the run" << run.Tail();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(LeftOverProcesses(runDir / "log/run.pids", run.Pid()), "");
}

// The values the station takes only as it starts (the board's and each stake's maximum bet, which
// stakes are enabled, the value of a credit, the wheel), each set for this station at the service
// console by the demo attendant (the card on the reader, F12, "setparam"): the board's maximum bet
// changed, which asks for the restart at once; every other one to the value the station plays
// with, so that the station's own rows stand beside the global ones; the host hears the old
// maximum until the restart. The next run on the same database (the station's restart) plays a
// round with a bet and never raises the restart lock, the host hears the new maximum, and the
// station's own rows are as they were set.
TEST_F(RunCommandTest, ValuesSetForTheStationAtTheConsoleArePlayedAfterTheRestartWithoutALock)
{
    const Names names = NamesFor("restart");
    DemoDatabase db(names.db);
    stationtest::TempDir runDir("run-command");
    std::vector<std::string> watched = {"MAX_BET_35_1", "BILL_CURRENCY_TO_CREDIT", "BILL_CREDIT_TO_CURRENCY",
                                        "IS_DOUBLE_ZERO"};
    for (int n = 0; n < 8; ++n) {
        watched.push_back("STAKE" + std::to_string(n) + "_MAX_BET_35_1");
        watched.push_back("STAKE_" + std::to_string(n) + "_ENABLE");
    }
    // The restart lock raised, in what run.sh printed or in the station's log from the offset on.
    const std::filesystem::path stationLog = runDir / "log/station.log";
    const auto locked = [&](ScriptRun& run, size_t logFrom) {
        const std::string text = ReadFile(stationLog);   // a log begun anew is read from its start
        return run.WaitForLine("Restart required lock locked", 0, Within(0)) >= 0 ||
               text.find("Restart required lock locked", text.size() >= logFrom ? logFrom : 0) != std::string::npos;
    };
    std::string station;
    // What the station plays with for a name: its own row, else its group's, else the global one,
    // else the built-in default (a default is not stored).
    const auto readNow = [&](const std::string& name) {
        const int64_t stored = db.Value(
            "SELECT FIRST 1 CAST(ATTR_STRING_VALUE AS BIGINT) FROM CONFIGURATION WHERE ATTR_NAME = ? AND CLIENT_IP IN ('" +
                station + "', 'TERMINAL', 'GLOBAL') ORDER BY CASE CLIENT_IP WHEN 'GLOBAL' THEN 2 WHEN 'TERMINAL' THEN 1 "
                          "ELSE 0 END",
            name);
        if (stored >= 0) return stored;
        return name == "BILL_CURRENCY_TO_CREDIT"                            ? int64_t{1}
               : name == "BILL_CREDIT_TO_CURRENCY"                          ? int64_t{100}
               : name == "IS_DOUBLE_ZERO" || name.find("_ENABLE") != std::string::npos ? int64_t{0}
                                                                                       : int64_t{30};
    };
    const auto ownRow = [&](const std::string& name) {
        return db.Value("SELECT CAST(ATTR_STRING_VALUE AS BIGINT) FROM CONFIGURATION WHERE ATTR_NAME = ? AND CLIENT_IP = '" +
                            station + "'",
                        name);
    };
    std::map<std::string, int64_t> set;
    {
        SCOPED_TRACE("the run the values are set in");
        ScriptRun run(Command(names.db, runDir.path(), {"--fresh"}), names.copy + "1");
        ASSERT_TRUE(run.Started());
        std::string display;
        ASSERT_TRUE(DemoStarted(run, &display, &station));
        const XInput input(display);
        // What the station plays with, once it has stored the stakes' rows of its first start.
        ASSERT_TRUE(stationtest::WaitForProgram([&] {
            return db.Value("SELECT COUNT(*) FROM CONFIGURATION WHERE ATTR_NAME = 'STAKE7_MAX_BET_35_1'") > 0;
        }, 60000));
        for (const std::string& name : watched)
            set[name] = readNow(name);
        set["MAX_BET_35_1"] += 5;
        ASSERT_FALSE(locked(run, 0)) << "locked before anything changed" << run.Tail();

        // The attendant's card on the reader: the attendant's menu opens (the host hears it, 0x84),
        // which puts a console shown before it away; then the console dropped, the values typed.
        const std::filesystem::path hostLog = runDir / "log/sas-host.log";
        ASSERT_TRUE(HostAnswered(run, hostLog));
        const auto menuOpenings = [&] {
            const std::string text = ReadFile(hostLog);
            size_t count = 0;
            for (size_t at = text.find("exception 0x84"); at != std::string::npos; at = text.find("exception 0x84", at + 1))
                ++count;
            return count;
        };
        const size_t openedBefore = menuOpenings();
        size_t from = run.LineCount();
        DeviceCommand(runDir.path(), "card card 04A1B2C3D4E5F607");
        ASSERT_GE(run.WaitForLine(R"(Key 1 \(.*\) was inserted\.)", from, Within(30)), 0) << run.Tail();
        ASSERT_TRUE(stationtest::WaitForProgram([&] { return menuOpenings() > openedBefore; }, 60000))
            << "the attendant's menu did not open\n" << ReadFile(hostLog) << run.Tail();
        int shown = -1;
        for (int press = 0; press < 5 && shown < 0; ++press) {
            const size_t pressed = run.LineCount();
            ASSERT_TRUE(input.Key("F12"));
            shown = run.WaitForLine("Service key: F12", pressed, Within(10));
        }
        ASSERT_GE(shown, 0) << "F12 was not taken" << run.Tail();
        for (const std::string& name : watched) {
            SCOPED_TRACE(name);
            const std::string value = std::to_string(set[name]);
            const std::regex taken("Console: setparam " + name + ": '[^']*' -> '" + value + "' by ");
            int stored = -1;
            for (int attempt = 0; attempt < 3 && stored < 0; ++attempt) {
                const size_t typed = run.LineCount();
                ASSERT_TRUE(input.Key("--repeat 60 BackSpace"));   // what a line not taken left
                ASSERT_TRUE(input.Type("setparam " + name + "=" + value));
                ASSERT_TRUE(input.Key("Return"));
                stored = run.WaitForLine(taken, typed, Within(10));
            }
            ASSERT_GE(stored, 0) << "the console did not take the line" << run.Tail();
        }
        for (const std::string& name : watched)
            EXPECT_TRUE(stationtest::WaitForProgram([&] { return ownRow(name) == set[name]; }, 60000))
                << name << ": the station's own row holds " << ownRow(name);
        EXPECT_TRUE(stationtest::WaitForProgram([&] { return locked(run, 0); }, 30000))
            << "the changed maximum bet waits for the restart and asks for it" << run.Tail();
        // The host hears what the game plays with until the restart.
        const std::string games = HostCommand(runDir / "sas-host.sock", "games");
        EXPECT_NE(games.find("max bet " + std::to_string(set["MAX_BET_35_1"] - 5) + " paytable"), std::string::npos)
            << games;
        DeviceCommand(runDir.path(), "nocard card");

        int status = -1;
        ASSERT_TRUE(EndWithEscape(run, input, &status)) << "Escape did not end the run" << run.Tail();
        EXPECT_EQ(LeftOverProcesses(runDir / "log/run.pids", run.Pid()), "");
    }

    SCOPED_TRACE("the run after the restart");
    const size_t logFrom = ReadFile(stationLog).size();
    ScriptRun run(Command(names.db, runDir.path(), {}), names.copy + "2");
    ASSERT_TRUE(run.Started());
    std::vector<std::string> m;
    ASSERT_GE(run.WaitForLine(R"(run\.sh: the screen: display (:[0-9]+))", 0, kStartBound, &m), 0) << run.Tail();
    const XInput input(m[1]);
    ASSERT_GE(run.WaitForLine(R"(run\.sh: master simulator of WHEEL_1 on)", 0, kStartBound), 0) << run.Tail();
    const int control = stationtest::MasterSimNumber(ReadFile(runDir / "master.ready"), "control_port");
    ASSERT_GT(control, 0) << "no control port in " << (runDir / "master.ready");
    ASSERT_GE(run.WaitForLine(R"(Player screen: credit 100[.,]00 EUR)", 0, kStartBound), 0) << run.Tail();

    // A round with a chip of 5 on 17, once the denomination is chosen, in a betting time held open.
    const std::regex chosenLine(R"(Player screen: denomination 1 chosen \(coefficient 1\))");
    ASSERT_GE(run.WaitForLine("Player screen: denomination chooser", 0, Within(60)), 0) << run.Tail();
    const int chosen = ClickUntil(run, input, 612 + 148 / 2, 526 + 80 / 2, chosenLine, 0);
    ASSERT_GE(chosen, 0) << "the first denomination was not taken" << run.Tail();
    ASSERT_GE(run.WaitForLine("Player screen: PLACE YOUR BETS", static_cast<size_t>(chosen), kStartBound), 0)
        << run.Tail();
    // The station's first seconds are over (a lock raised by reading its own rows stands by now).
    ASSERT_FALSE(locked(run, logFrom)) << "locked again by the start" << run.Tail();
    ASSERT_TRUE(stationtest::HoldBetsOpen(control, 120000)) << "the master's bets never opened" << run.Tail();
    const int chip = ClickUntil(run, input, 1587 + 106 / 2, 963 + 106 / 2,
                                std::regex(R"(Player screen: chip 3 selected \(5\))"), kEachClick);
    ASSERT_GE(chip, 0) << "the chip of 5 was not taken" << run.Tail();
    const layouts::LayoutBoard table = layouts::MakeBoardKORVA(false);
    int cellX = -1, cellY = -1, touchX = -1, touchY = -1;
    ASSERT_EQ(bets::GetNumberSpot(17, false, &cellX, &cellY), 0);
    ASSERT_TRUE(table.CellCentre(cellX, cellY, &touchX, &touchY));
    const int bet = ClickUntil(run, input, touchX, touchY,
                               std::regex(R"(Player screen: credit [0-9.,]+ EUR, bet (?!0[.,]00 EUR)([0-9.,]+) EUR)"),
                               run.LineCount());
    ASSERT_GE(bet, 0) << "the station took no bet after its restart" << run.Tail();
    stationtest::ControlMasterSim(control, "resume");
    const int closed = run.WaitForLine("Player screen: NO MORE BETS", bet, Within(60));
    ASSERT_GE(closed, 0) << run.Tail();
    ASSERT_GE(run.WaitForLine("Unregister OK.", closed, Within(60)), 0) << "the round was not played" << run.Tail();
    EXPECT_FALSE(locked(run, logFrom)) << "the restart applied every value" << run.Tail();
    ASSERT_TRUE(HostAnswered(run, runDir / "log/sas-host.log"));
    const std::string games = HostCommand(runDir / "sas-host.sock", "games");
    EXPECT_NE(games.find("max bet " + std::to_string(set["MAX_BET_35_1"]) + " paytable"), std::string::npos)
        << "the game plays with the station's own maximum: " << games;
    for (const std::string& name : watched)
        EXPECT_EQ(ownRow(name), set[name]) << name;

    int status = -1;
    ASSERT_TRUE(EndWithEscape(run, input, &status)) << "Escape did not end the run" << run.Tail();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(LeftOverProcesses(runDir / "log/run.pids", run.Pid()), "");
}

// A casino host's session against the station as run.sh starts it: sas-host's scripted session of
// what a host trips on (broadcasts, game identity, ROM signature, AFT cancel and reconciliation,
// real-time-only events, noise, fragments, answer times) passes; the ROM signature is the station
// program's own; transfers in sent as a round's wins are calculated wait for the settlement and
// show in the credit the host reads at their completion (or are refused with nothing moved), the
// database agreeing; a coin meanwhile shows at once; a burst of lock and enable polls is carried
// out as it comes.
TEST_F(RunCommandTest, ACasinoHostsScriptedSessionPassesAgainstTheStation)
{
    const Names names = NamesFor("sas");
    DemoDatabase db(names.db);
    stationtest::TempDir runDir("run-command");
    ScriptRun run(Command(names.db, runDir.path(), {"--fresh"}), names.copy);
    ASSERT_TRUE(run.Started());
    std::string display, station;
    ASSERT_TRUE(DemoStarted(run, &display, &station));
    const XInput input(display);
    const std::filesystem::path hostLog = runDir / "log/sas-host.log";
    ASSERT_TRUE(HostAnswered(run, hostLog));
    const std::filesystem::path socket = runDir / "sas-host.sock";
    // The ROM signature is computed on the first ask, by a background thread a busy machine runs
    // last: asked once here, and the session starts when the station says it is ready (the
    // session's own asks are then answered at once, as on a cabinet).
    HostCommand(socket, "romsig 0000", 120);
    ASSERT_GE(run.WaitForLine("SAS: ROM signature ready", 0, Within(120)), 0)
        << "the station never finished its ROM signature" << run.Tail();

    const std::string session =
        HostCommand(socket, "script " + Env("STATION_SOURCE_DIR", STATION_SOURCE_PATH) + "/tools/sas-host/sessions/casino-host.sas",
                    900);
    EXPECT_NE(session.find("checks passed, 0 failed"), std::string::npos) << session;
    EXPECT_EQ(session.find("FAILED"), std::string::npos) << session;

    const std::string program = std::string(STATION_BUILD_PATH) + "/src/terminal/program/station";
    const std::string signature = HostCommand(socket, "romsig 5c45 " + program, 120);
    EXPECT_NE(signature.find("; matches " + program), std::string::npos) << signature;

    // Transfers in of 1.00 sent the moment a round's wins are calculated (the credit is held while
    // the win is counted up on the screen): three rounds, and up to three more while none of them
    // met the settlement (on a slow machine the host's transfer may arrive after a short one ended).
    const std::regex calculated(R"((Calculating wins with WINNUMBER|Player screen: NUMBER))");
    const std::regex held(R"(AFT: transfer .* waits: a round's settlement holds the credit)");
    std::string reports = session;
    for (int round = 0; round < 6; ++round) {
        if (round >= 3 && run.WaitForLine(held, 0, Within(0)) >= 0)
            break;
        const size_t from = run.LineCount();
        ASSERT_GE(run.WaitForLine(calculated, from, Within(120)), 0) << "no round's wins were calculated" << run.Tail();
        const std::string r = HostCommand(socket, "aftreconcile 100 SETTLE-" + std::to_string(round) + " 20000", 120);
        EXPECT_NE(r.find("holds"), std::string::npos) << r;
        reports += r;
    }
    EXPECT_GE(run.WaitForLine(held, 0, Within(0)), 0) << "no transfer met a settlement\n" << reports;
    // The database's credit: the demo's 100.00 and every transfer the host was told was booked.
    const std::regex booked(R"(aft reconcile \S+: status 0[01] )");
    const auto count = std::distance(std::sregex_iterator(reports.begin(), reports.end(), booked), std::sregex_iterator());
    EXPECT_EQ(db.Credit(station), 10000 + 100 * count) << reports;

    // A coin of 1.00 booked while a round's win is counted up (between "Calculating wins" and the
    // screens' end of the round, a few seconds) is the player's at once: the screen shows it and the
    // host reads it (0x1A) before the round is over. A coin takes a second or more from device-sim to
    // its booking: it is offered that long after betting closes, the aim corrected by how far the
    // last one missed; a round the coin missed says nothing, and the next one is tried.
    const std::regex coinPaid(R"(Payin OK\. TrID=[0-9]+\. Assigned 100 credit\(CreBef=[0-9]+, CreAft=([0-9]+)\)\.)");
    const std::regex roundOver(R"((GUI done\.|Waiting GUI Timeout))");
    int coins = 0;
    bool metSettlement = false;
    std::chrono::milliseconds aim{0};   // after "NO MORE BETS"
    for (int round = 0; round < 8 && !metSettlement; ++round) {
        const size_t from = run.LineCount();
        ASSERT_GE(run.WaitForLine("Player screen: NO MORE BETS", from, Within(120)), 0) << "no round came" << run.Tail();
        std::this_thread::sleep_for(aim);
        ASSERT_EQ(OfferUntilTaken(runDir.path(), "coin coin 5"), "ok");
        std::vector<std::string> groups;
        const int paid = run.WaitForLine(coinPaid, from, Within(30), &groups);
        ASSERT_GE(paid, 0) << "the coin was not booked" << run.Tail();
        ++coins;
        const int64_t credit = std::stoll(groups[1]);
        const std::string hostRead = HostCommand(socket, "r 1a", 30);
        const size_t readBy = run.LineCount();
        const int wins = run.WaitForLine("Calculating wins with WINNUMBER", from, Within(60));
        ASSERT_GE(wins, 0) << "the round's wins were never calculated" << run.Tail();
        const int over = run.WaitForLine(roundOver, static_cast<size_t>(wins), Within(60));
        ASSERT_GE(over, 0) << "the round never ended" << run.Tail();
        const auto at = [&](int line) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(run.LineTime(line));
        };
        if (paid < wins) {
            aim += at(wins) - at(paid) + std::chrono::milliseconds(300);
            continue;
        }
        if (paid > over) {
            aim = std::max(std::chrono::milliseconds(0), aim - (at(paid) - at(over)) - std::chrono::milliseconds(500));
            continue;
        }
        metSettlement = true;
        char shownCredit[96];
        std::snprintf(shownCredit, sizeof shownCredit, "Player screen: credit %lld[.,]%02lld EUR",
                      static_cast<long long>(credit / 100), static_cast<long long>(credit % 100));
        // The screen is told by the booking itself, so its line may come just before "Payin OK".
        const int shown = run.WaitForLine(shownCredit, from, Within(30));
        EXPECT_GE(shown, 0) << "the screen never showed the coin" << run.Tail();
        EXPECT_LT(shown, over) << "the screen showed the coin only once the round was over" << run.Tail();
        // The host's read counts when its answer came before the round was over.
        std::smatch bcd;
        ASSERT_TRUE(std::regex_search(hostRead, bcd, std::regex(R"(answer 01 1a ([0-9]{2}) ([0-9]{2}) ([0-9]{2}) ([0-9]{2}))")))
            << hostRead;
        if (readBy <= static_cast<size_t>(over)) {
            EXPECT_EQ(std::stoll(bcd.str(1) + bcd.str(2) + bcd.str(3) + bcd.str(4)), credit) << hostRead;
        }
    }
    EXPECT_TRUE(metSettlement) << "no coin was booked while a round's win was counted up";
    EXPECT_EQ(db.Credit(station), 10000 + 100 * count + 100 * coins);

    // A host's burst of lock and enable polls, 500 pairs back to back, while rounds are played: every
    // poll is carried out as it comes (all of them by the time the host has sent its last), play
    // ends enabled, and no round is given up for it.
    const size_t burstFrom = run.LineCount();
    const std::string burst = HostCommand(socket, "lockburst 500", 300);
    EXPECT_NE(burst.find("lock burst: 500 pairs, 1000 of 1000 acknowledged"), std::string::npos) << burst;
    const auto burstEnd = std::chrono::steady_clock::now();
    int enabled = 0;
    for (int at = static_cast<int>(burstFrom) - 1; enabled < 500; ++enabled) {
        at = run.WaitForLine("SAS Unlock Client request executed", static_cast<size_t>(at + 1), Within(10));
        if (at < 0)
            break;
    }
    EXPECT_EQ(enabled, 500) << burst << run.Tail();
    EXPECT_LT(std::chrono::steady_clock::now() - burstEnd, Within(5)) << "the enable polls were carried out late";
    EXPECT_GE(run.WaitForLine("Unregister OK", burstFrom, Within(120)), 0) << "no round was settled" << run.Tail();
    EXPECT_LT(run.WaitForLine("GameID error|Clearing bets and going to prepare client state", burstFrom, Within(0)), 0)
        << "a round was given up" << run.Tail();

    int status = -1;
    ASSERT_TRUE(EndWithEscape(run, input, &status)) << "Escape did not end the run" << run.Tail();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(LeftOverProcesses(runDir / "log/run.pids", run.Pid()), "");
}

// --layout: the key is written as the stations' "TERMINAL_FLAVOUR" and the image folder the
// station reads for it is linked to the key's own resource folder; the station loads its player
// screen from there, and a click on a number of the TREVIX board places a bet. Stopped then.
TEST_F(RunCommandTest, ALayoutKeyIsWrittenAndItsImageFolderLinked)
{
    const Names names = NamesFor("layout");
    DemoDatabase db(names.db);
    stationtest::TempDir runDir("run-command");
    ScriptRun run(Command(names.db, runDir.path(), {"--fresh", "--layout", "TREVIX"}), names.copy);
    ASSERT_TRUE(run.Started());
    ASSERT_GE(run.WaitForLine(R"(run\.sh: layout TREVIX: TERMINAL_FLAVOUR TREVIX, images from )", 0, kStartBound), 0)
        << run.Tail();
    const std::filesystem::path images = runDir / "station/TREVIX/OEM_SKIN1";
    ASSERT_TRUE(std::filesystem::is_symlink(images)) << images;
    EXPECT_EQ(std::filesystem::read_symlink(images), std::filesystem::path(STATION_BUILD_PATH) / "resources/layouts/TREVIX");
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM CONFIGURATION WHERE CLIENT_IP = 'TERMINAL' AND "
                       "ATTR_NAME = 'TERMINAL_FLAVOUR' AND ATTR_STRING_VALUE = ?",
                       "TREVIX"),
              1);
    ASSERT_GE(run.WaitForLine(R"(Loading images from ".*/station/TREVIX/OEM_SKIN1/")", 0, kStartBound), 0) << run.Tail();
    ASSERT_GE(run.WaitForLine("LoadGUICompleted OK!", 0, kStartBound), 0) << run.Tail();

    // The bet: the chip of 5 (TREVIX's fourth chip button, 1028, 923, 95 x 95), then 17 on the TREVIX
    // board, with the master's betting held open.
    std::vector<std::string> m;
    ASSERT_GE(run.WaitForLine(R"(run\.sh: the screen: display (:[0-9]+))", 0, Within(0), &m), 0) << run.Tail();
    const XInput input(m[1]);
    const int control = stationtest::MasterSimNumber(ReadFile(runDir / "master.ready"), "control_port");
    ASSERT_GT(control, 0);
    ASSERT_GE(run.WaitForLine(R"(Player screen: credit 100[.,]00 EUR)", 0, kStartBound), 0) << run.Tail();
    // The denomination chooser the demo offers when the credit arrives (and again when bets open)
    // takes every click until a denomination is chosen: the first (TREVIX's place, 292, 499, 148 x 80).
    const std::regex chosenLine(R"(Player screen: denomination 1 chosen \(coefficient 1\))");
    const auto chooseDenomination = [&](size_t since) {
        for (int shown = run.WaitForLine("Player screen: denomination chooser", since, Within(0)); shown >= 0;) {
            int chosen = run.WaitForLine(chosenLine, static_cast<size_t>(shown), Within(0));
            if (chosen < 0)
                chosen = ClickUntil(run, input, 292 + 148 / 2, 499 + 80 / 2, chosenLine, static_cast<size_t>(shown));
            if (chosen < 0)
                return false;
            shown = run.WaitForLine("Player screen: denomination chooser", static_cast<size_t>(chosen), Within(0));
        }
        return true;
    };
    ASSERT_GE(run.WaitForLine("Player screen: denomination chooser", 0, Within(60)), 0) << run.Tail();
    // The master is held only once the station plays its rounds: held in a round the station came
    // too late for, it would wait for the next one, which never comes.
    ASSERT_GE(run.WaitForLine("Player screen: PLACE YOUR BETS", 0, kStartBound), 0) << run.Tail();
    ASSERT_TRUE(stationtest::HoldBetsOpen(control, 120000)) << "the master's bets never opened" << run.Tail();
    ASSERT_GE(run.WaitForLine("Bets are allowed.", 0, kStartBound), 0) << run.Tail();
    ASSERT_TRUE(chooseDenomination(0)) << "the first denomination was not taken" << run.Tail();
    const int chipX = 1028 + 95 / 2;
    const int chipY = 923 + 95 / 2;
    const int chip = ClickUntil(run, input, chipX, chipY, std::regex(R"(Player screen: chip 3 selected \(5\))"), kEachClick);
    ASSERT_GE(chip, 0) << "the chip of 5 was not taken" << run.Tail();
    ASSERT_TRUE(chooseDenomination(0)) << "the first denomination was not taken" << run.Tail();
    const layouts::LayoutBoard trevix = layouts::MakeBoardTREVIX(false);
    int cellX = -1, cellY = -1;
    ASSERT_EQ(bets::GetNumberSpot(17, false, &cellX, &cellY), 0);
    const layouts::BoardSpot* spot = trevix.Spot(cellX, cellY);
    ASSERT_NE(spot, nullptr);
    const std::regex betLine(R"(Player screen: credit [0-9.,]+ EUR, bet (?!0[.,]00 EUR)([0-9.,]+) EUR)");
    const int bet = ClickUntil(run, input, trevix.boardX + spot->left + spot->w / 2, trevix.boardY + spot->top + spot->h / 2,
                               betLine, run.LineCount(), &m);
    ASSERT_GE(bet, 0) << "no bet was made with the mouse on the TREVIX board" << run.Tail();
    EXPECT_EQ(Cents(m[1]), 5) << run.Line(bet);
    stationtest::ControlMasterSim(control, "resume");

    ::kill(run.Pid(), SIGTERM);
    int status = -1;
    ASSERT_TRUE(run.WaitForEnd(Within(90), &status)) << run.Tail();
    EXPECT_EQ(LeftOverProcesses(runDir / "log/run.pids", run.Pid()), "");
}

// A key that is not one of the station's is refused before anything starts, with the keys there are;
// the text is never used as a folder.
TEST_F(RunCommandTest, AnUnknownLayoutIsRefusedWithTheListOfKeys)
{
    struct Case {
        const char* key;
        const char* said;
    };
    const Case cases[] = {
        {"NOPE", R"(run\.sh: unknown layout NOPE; the layouts: TREVIX PALVIN PALVIN2 SIVRO OSKEL MARLET KORVA QUENDO TOLVANE)"},
        {"oskel", R"(run\.sh: unknown layout oskel; the layouts: TREVIX .*OSKEL)"},
        {"../KORVA", R"(run\.sh: --layout wants a layout key)"},
        {"", R"(run\.sh: --layout wants a layout key)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Names names = NamesFor("unknown-layout");
        stationtest::TempDir runDir("run-command");
        ScriptRun run(Command(names.db, runDir.path(), {"--layout", c.key}), names.copy);
        ASSERT_TRUE(run.Started());
        int status = -1;
        ASSERT_TRUE(run.WaitForEnd(Within(60), &status)) << run.Tail();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status << run.Tail();
        EXPECT_GE(run.WaitForLine(c.said, 0, kPrintedBound), 0) << run.Tail();
        EXPECT_FALSE(std::filesystem::exists(runDir / "log/run.pids")) << "something was started";
        EXPECT_FALSE(std::filesystem::exists(runDir / "station")) << "a folder was made";
    }
}

// --cashout takes its two kinds only, and a cash-out by ticket needs the casino host: refused before
// anything starts.
TEST_F(RunCommandTest, ACashOutKindIsCheckedBeforeAnythingStarts)
{
    struct Case {
        std::vector<std::string> options;
        const char* said;
    };
    const Case cases[] = {
        {{"--cashout", "coins"}, R"(run\.sh: --cashout wants hopper or ticket: coins)"},
        {{"--cashout", "ticket", "--no-sas"}, R"(run\.sh: --cashout ticket needs the casino host)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[1]);
        const Names names = NamesFor("cashout-kind");
        stationtest::TempDir runDir("run-command");
        ScriptRun run(Command(names.db, runDir.path(), c.options), names.copy);
        ASSERT_TRUE(run.Started());
        int status = -1;
        ASSERT_TRUE(run.WaitForEnd(Within(60), &status)) << run.Tail();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status << run.Tail();
        EXPECT_GE(run.WaitForLine(c.said, 0, kPrintedBound), 0) << run.Tail();
        EXPECT_FALSE(std::filesystem::exists(runDir / "log/run.pids")) << "something was started";
    }
}

// Every option is checked before anything is written or started: a bad one ends run.sh with its
// reason and leaves no run folder, no database, no build folder and no process behind, whether the
// tree is built first or used as it is.
TEST_F(RunCommandTest, EveryBadOptionIsRefusedBeforeAnythingIsWrittenOrStarted)
{
    struct Case {
        std::vector<std::string> options;
        bool build;    // without --no-build (the build would come first)
        int status;
        const char* said;
        bool deadDisplay = false;   // run with a DISPLAY that names no X server
    };
    // A display number no server listens at on this machine (no socket of its own).
    std::string deadDisplay = ":4999";
    for (int n = 4999; n < 5100 && std::filesystem::exists("/tmp/.X11-unix/X" + deadDisplay.substr(1)); ++n)
        deadDisplay = ":" + std::to_string(n + 1);
    const std::string longName(300, 'd');
    const Case cases[] = {
        {{"--pace", "slow"}, false, 2, R"(run\.sh: --pace wants one of the master simulator's paces \(brisk demo fast patient\): slow)"},
        {{"--pace", "slow"}, true, 2, R"(run\.sh: --pace wants one of the master simulator's paces)"},
        {{"--layout", "NOPE"}, true, 2, R"(run\.sh: unknown layout NOPE; the layouts: TREVIX .*KORVA)"},
        {{"--wheels", "3"}, false, 2, R"(run\.sh: --wheels wants 1 or 2: 3)"},
        {{"--bill", "coins"}, false, 2, R"(run\.sh: --bill wants id003, ict, mei, bscp or ssp: coins)"},
        {{"--io-board", "velto"}, false, 2, R"(run\.sh: --io-board wants cntswbat or brexav6: velto)"},
        {{"--rounds", "many"}, false, 2, R"(run\.sh: --rounds wants a number of rounds: many)"},
        // No rounds at all would run until Escape, as a run without the option does.
        {{"--rounds", "0"}, false, 2, R"(run\.sh: --rounds wants 1 round or more \(without it the station runs until Escape\): 0)"},
        {{"--rounds", "000"}, true, 2, R"(run\.sh: --rounds wants 1 round or more)"},
        {{"--db", "../demo"}, false, 2, R"(run\.sh: --db wants a plain name)"},
        // Letters only, but longer than a file name of the server's may be: its length is the reason.
        {{"--db", longName}, false, 2, R"(run\.sh: --db wants a name of at most 63 characters, not 300: d{20}\.\.\.$)"},
        // The station would start and play on a screen nobody sees.
        {{"--kiosk"}, false, 2, R"(run\.sh: DISPLAY=:[0-9]+ cannot be opened \(no X server answers there.*\): leave DISPLAY out)", true},
        {{"--kiosk"}, true, 2, R"(run\.sh: DISPLAY=:[0-9]+ cannot be opened)", true},
        {{"--sas-answer-wait", "5"}, false, 2, R"(run\.sh: --sas-answer-wait takes 10\.\.10000)"},
        {{"--fresh=yes"}, false, 2, R"(run\.sh: --fresh takes no value)"},
        {{"--frobnicate"}, false, 2, R"(run\.sh: unknown option --frobnicate)"},
        {{"--db"}, false, 2, R"(run\.sh: --db needs a value)"},
        // An option where the value was left out is no value: no database named "--kiosk".
        {{"--db", "--kiosk"}, false, 2, R"(run\.sh: --db needs a value, not the option --kiosk)"},
        {{"--run-dir=--fresh"}, false, 2, R"(run\.sh: --run-dir needs a value, not the option --fresh)"},
        {{"--restart-master", "--fresh"}, false, 2, R"(run\.sh: --restart-master takes --run-dir only: --fresh)"},
        {{"--restart-master"}, false, 1, R"(run\.sh: no run plays in )"},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& o : c.options)
            what += o + " ";
        SCOPED_TRACE(what + (c.build ? "(with the build)" : "(--no-build)"));
        const Names names = NamesFor("bad-option");
        stationtest::TempDir scratch("run-command");
        const std::filesystem::path runDir = scratch / "run";
        const std::filesystem::path buildDir = scratch / "build";
        std::vector<std::string> command;
        if (c.options[0] == "--restart-master") {
            command = {"bash", Env("STATION_SOURCE_DIR", STATION_SOURCE_PATH) + "/scripts/run.sh", "--run-dir",
                       runDir.string()};
            command.insert(command.end(), c.options.begin(), c.options.end());
        } else if (c.build) {
            command = {"bash", Env("STATION_SOURCE_DIR", STATION_SOURCE_PATH) + "/scripts/run.sh", "--db", names.db,
                       "--run-dir", runDir.string(), "--build-dir", buildDir.string()};
            command.insert(command.end(), c.options.begin(), c.options.end());
        } else {
            command = Command(names.db, runDir.string(), c.options);
        }
        // The script runs without the test's display; this one gets a dead one.
        if (c.deadDisplay)
            command.insert(command.begin(), {"env", "DISPLAY=" + deadDisplay});
        ScriptRun run(command, names.copy);
        ASSERT_TRUE(run.Started());
        int status = -1;
        ASSERT_TRUE(run.WaitForEnd(Within(60), &status)) << run.Tail();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status << run.Tail();
        EXPECT_GE(run.WaitForLine(c.said, 0, kPrintedBound), 0) << run.Tail();
        EXPECT_FALSE(std::filesystem::exists(runDir)) << "the run folder was made";
        EXPECT_FALSE(std::filesystem::exists(buildDir)) << "the build began";
        EXPECT_FALSE(std::filesystem::exists(Env("STATION_DEMO_DB_DIR", "/var/lib/firebird/3.0/data") + "/" + names.db +
                                             ".fdb"))
            << "the database was made";
        EXPECT_EQ(run.WaitForLine("run\\.sh: (the build|creating the|camera simulator|master simulator)", 0,
                                  std::chrono::milliseconds(0)),
                  -1)
            << run.Tail();
    }
}

// A fault drill: `run.sh --restart-master` stops the running demo's master simulator and starts it
// again on the ports of run/master.ready; the station plays on with it, and the run's end stops
// the new one too. A run with --no-build says the build was skipped, not that it is ready.
TEST_F(RunCommandTest, TheMasterRestartsOnItsOwnPortsForAFaultDrillAndTheStationPlaysOn)
{
    const Names names = NamesFor("restart-master");
    DemoDatabase db(names.db);
    stationtest::TempDir runDir("run-command");
    ScriptRun run(Command(names.db, runDir.path(), {"--fresh", "--no-sas"}), names.copy);
    ASSERT_TRUE(run.Started());
    EXPECT_GE(run.WaitForLine(R"(run\.sh: the build was skipped \(--no-build\): )", 0, kStartBound), 0) << run.Tail();
    ASSERT_GE(run.WaitForLine(R"(run\.sh: master simulator of WHEEL_1 on)", 0, kStartBound), 0) << run.Tail();
    EXPECT_EQ(run.WaitForLine("the build is ready", 0, std::chrono::milliseconds(0)), -1) << run.Tail();
    ASSERT_GE(run.WaitForLine("Player screen: PLACE YOUR BETS", 0, kStartBound), 0) << run.Tail();
    const std::string before = ReadFile(runDir / "master.ready");
    const int oldPid = stationtest::MasterSimNumber(before, "pid");
    ASSERT_GT(oldPid, 0) << before;

    ScriptRun restart({"bash", Env("STATION_SOURCE_DIR", STATION_SOURCE_PATH) + "/scripts/run.sh", "--restart-master",
                       "--run-dir", runDir.path()},
                      names.copy + ".restart");
    ASSERT_TRUE(restart.Started());
    int status = -1;
    ASSERT_TRUE(restart.WaitForEnd(Within(90), &status)) << restart.Tail();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << restart.Tail() << run.Tail();
    EXPECT_GE(restart.WaitForLine(R"(run\.sh: the master simulator of WHEEL_1 was restarted)", 0, kPrintedBound), 0)
        << restart.Tail();
    const size_t restarted = run.LineCount();
    const std::string after = ReadFile(runDir / "master.ready");
    for (const char* port : {"game_port", "clock_port", "control_port"})
        EXPECT_EQ(stationtest::MasterSimNumber(after, port), stationtest::MasterSimNumber(before, port)) << port;
    EXPECT_NE(stationtest::MasterSimNumber(after, "pid"), oldPid);
    EXPECT_NE(::kill(oldPid, 0), 0) << "the old master still runs";
    EXPECT_GE(run.WaitForLine(R"(run\.sh: restarting the master simulator of WHEEL_1 on its ports)", 0, kPrintedBound), 0)
        << run.Tail();

    // The station plays on with the master that came back: a new round opens its bets.
    EXPECT_GE(run.WaitForLine("Player screen: PLACE YOUR BETS", restarted, Within(120)), 0) << run.Tail();

    ::kill(run.Pid(), SIGTERM);
    ASSERT_TRUE(run.WaitForEnd(Within(90), &status)) << run.Tail();
    EXPECT_EQ(LeftOverProcesses(runDir / "log/run.pids", run.Pid()), "");
    EXPECT_NE(::kill(stationtest::MasterSimNumber(after, "pid"), 0), 0) << "the restarted master was left running";
}


// The station's pid as run.sh noted it (run/log/run.pids); -1 when not there.
pid_t StationPid(const std::filesystem::path& runDir)
{
    std::istringstream lines(ReadFile(runDir / "log/run.pids"));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.substr(space + 1) == "the station")
            return static_cast<pid_t>(std::stol(line.substr(0, space)));
    }
    return -1;
}

// The database taken away from the station alone for 60 s (its connection runs through a forwarder
// the test refuses and resets): the screen keeps changing (the wheel's video), a key is answered,
// the casino host's polls are answered; a coin of 1.00 and a coin of a channel the station does not
// take, in flight at the cut, are kept in the station's money journal. Stopped (SIGTERM) with the
// database still away, the station ends within its close's bound; started again with the database
// there, it books each coin once: one money row each, the credit and the cashable balance meter up
// by exactly the coin.
TEST_F(RunCommandTest, TheDatabaseAwayForAMinuteLeavesTheStationAliveAndLosesNoCoinThroughAStop)
{
    const Names names = NamesFor("outage");
    DemoDatabase db(names.db);
    stationtest::TempDir runDir("run-command");
    stationtest::TcpForwarder link(stationtest::TcpForwarder::LocalFirebirdPort());
    std::string station;
    {
        ScriptRun run(Command(names.db, runDir.path(), {"--fresh", "--db-port", std::to_string(link.Port())}),
                      names.copy);
        ASSERT_TRUE(run.Started());
        std::string display;
        ASSERT_TRUE(DemoStarted(run, &display, &station));
        ASSERT_TRUE(HostAnswered(run, runDir / "log/sas-host.log"));
        ASSERT_EQ(db.Credit(station), 10000);
        const XInput input(display);
        const auto screenMoves = [&](unsigned seconds) {
            const std::vector<uint32_t> first = runtest::ScreenPixels(display);
            if (first.empty()) return false;
            return stationtest::WaitForProgram(
                [&] { return runtest::PixelsChanged(first, runtest::ScreenPixels(display)) > 0; }, seconds * 1000);
        };
        ASSERT_TRUE(screenMoves(10)) << "the screen does not change even with the database there" << run.Tail();

        // The cut, and two coins in flight at it.
        const size_t cut = run.LineCount();
        const auto cutAt = std::chrono::steady_clock::now();
        const size_t hostLogAtCut = ReadFile(runDir / "log/sas-host.log").size();
        link.SetMode(stationtest::TcpForwarder::Mode::Refuse);
        link.ResetAll();
        DeviceCommand(runDir.path(), "coin coin 5 anyway");
        DeviceCommand(runDir.path(), "coin coin 1 anyway");
        ASSERT_GE(run.WaitForLine("Database connection lost", cut, Within(60)), 0) << run.Tail();
        for (const char* mcid : {"3008", "3000"})
            EXPECT_GE(run.WaitForLine(std::string("BA: coin.* \\(MCID=") + mcid + "\\) in the cash box is kept in the money journal",
                                      cut, Within(30)),
                      0)
                << mcid << run.Tail();

        // A minute without the database: the screen changes all along, a key and the host are answered.
        int keyAnswered = -1;
        std::string hostAnswer;
        int windows = 0;
        while (std::chrono::steady_clock::now() - cutAt < std::chrono::seconds(60)) {
            ASSERT_TRUE(screenMoves(15)) << "the screen froze " << std::chrono::duration_cast<std::chrono::seconds>(
                                                                       std::chrono::steady_clock::now() - cutAt)
                                                                       .count()
                                         << " s into the outage" << run.Tail();
            ++windows;
            if (keyAnswered < 0 && std::chrono::steady_clock::now() - cutAt > std::chrono::seconds(30)) {
                const size_t pressed = run.LineCount();
                input.Key("F5");
                keyAnswered = run.WaitForLine("Service key: F5", pressed, Within(15));
                hostAnswer = HostCommand(runDir / "sas-host.sock", "gp", 30);
            }
        }
        EXPECT_GE(windows, 2);
        EXPECT_GE(keyAnswered, 0) << "F5 was not answered 30 s into the outage" << run.Tail();
        EXPECT_NE(hostAnswer.find("exception"), std::string::npos) << "the host's general poll: " << hostAnswer;
        // Every poll of the outage answered (what the host wrote since the cut).
        const std::string hostLog = ReadFile(runDir / "log/sas-host.log");
        EXPECT_EQ(hostLog.find("no answer from the station", hostLogAtCut), std::string::npos)
            << "before the cut:\n" << hostLog.substr(0, hostLogAtCut) << "since the cut:\n" << hostLog.substr(hostLogAtCut);

        // The stop, the database still away: within the close's bound, the coins left in the journal.
        const pid_t stationPid = StationPid(runDir.path());
        ASSERT_GT(stationPid, 0) << ReadFile(runDir / "log/run.pids");
        const size_t stop = run.LineCount();
        ASSERT_EQ(::kill(stationPid, SIGTERM), 0);
        int status = -1;
        ASSERT_TRUE(run.WaitForEnd(Within(90), &status)) << run.Tail();
        EXPECT_GE(run.WaitForLine(R"(run\.sh: the station ended with 15)", stop, kPrintedBound), 0) << run.Tail();
        EXPECT_EQ(run.WaitForLine("did not finish within", stop, std::chrono::milliseconds(0)), -1) << run.Tail();
        EXPECT_EQ(db.Value("SELECT COUNT(*) FROM MONETARY WHERE CLIENT_IP = ? AND MON_C_ID IN (3000, 3008)", station), 0);
        EXPECT_NE(ReadFile(runDir / "old_games/money-units.journal"), "") << "the journal keeps the coins";
    }

    // The next start, the database there: each coin booked once.
    link.SetMode(stationtest::TcpForwarder::Mode::Pass);
    ScriptRun again(Command(names.db, runDir.path(), {}), names.copy + "2");
    ASSERT_TRUE(again.Started());
    ASSERT_GE(again.WaitForLine(R"(BA:Coin accepted and assigned 100 Credit\.)", 0, kStartBound), 0) << again.Tail();
    ASSERT_GE(again.WaitForLine(R"(a coin of channel 1 \(MCID=3000\), which this station does not take, is in the cash box: recorded)",
                                0, Within(60)),
              0)
        << again.Tail();
    EXPECT_GE(again.WaitForLine(R"(Player screen: credit 101[.,]00 EUR)", 0, Within(60)), 0) << again.Tail();
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM MONETARY WHERE CLIENT_IP = ? AND MON_C_ID = 3008 AND MON_DIRECTION = 'IN'",
                       station),
              1);
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM MONETARY WHERE CLIENT_IP = ? AND MON_C_ID = 3000 AND MON_DIRECTION = 'UNP'",
                       station),
              1);
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM MONEY_UNITS WHERE CLIENT_IP = ?", station), 2);
    EXPECT_EQ(db.Credit(station), 10100);
    EXPECT_EQ(db.Value("SELECT COUNTER_VALUE FROM DIGITAL_COUNTERS WHERE CLIENT_IP = ? AND COUNTER_INDEX = 11", station),
              10100)
        << "the cashable balance meter";
    EXPECT_EQ(ReadFile(runDir / "old_games/money-units.journal"), "") << "nothing left in the journal";
    ::kill(again.Pid(), SIGTERM);
    int status = -1;
    ASSERT_TRUE(again.WaitForEnd(Within(90), &status)) << again.Tail();
    EXPECT_EQ(LeftOverProcesses(runDir / "log/run.pids", again.Pid()), "");
}

} // namespace
