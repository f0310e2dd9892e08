// The demo played as a person plays it: the station program on an X display of its own with the
// KORVA layout (one round also on the PALVIN and QUENDO screens), the database and our master
// simulator running rounds. One round: the test sees the
// demo credit, picks a chip and clicks a number with the mouse (xdotool), waits for the bets to
// close, the number, the win and the new credit, and checks the round's rows in the database. And
// a pause of the master, as the player is told of it; and rounds against a master that misbehaves.
#include "layouts/common/LayoutBoard.h"
#include "game/bets/BoardGrid.h"
#include "support/db/MeterRows.h"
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
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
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

// The first match of the pattern in the program's output from byte `from` on, within the seconds
// on a quiet machine (stretched as every wait on a whole program is: support/fwk/WaitFor.h); ""
// when the time is up or the program ended.
std::string WaitForMatch(const std::string& path, const std::regex& pattern, pid_t child, int seconds, size_t from = 0)
{
    return stationtest::WaitForOutput(path, pattern, child, stationtest::ProgramBound(seconds * 1000), from);
}

// Waits (real time, stretched as a wait on the program) until the condition holds, looking every
// 100 ms: each look is a database connection or a control call of the master simulator.
bool Eventually(const std::function<bool()>& condition, unsigned timeoutMs = stationtest::kWaitMs)
{
    stationtest::ProgramDeadline deadline(stationtest::ProgramBound(timeoutMs));
    while (!condition()) {
        if (deadline.Passed())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

using stationtest::ExecuteOnOwnConnection;

int64_t Value(const std::string& sql, const std::string& station)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    return stationtest::QueryNumber(db, sql, station);
}

// The station's player credit: balance meters 10, 11 and 12.
int64_t Balance(const std::string& station)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    return stationtest::ReadPlayerCredit(db, station);
}

class Mouse {
public:
    explicit Mouse(std::string display) : mDisplay(std::move(display)) {}
    void Click(int x, int y) const
    {
        const std::string command = "DISPLAY=" + mDisplay + " xdotool mousemove --sync " + std::to_string(x) + " " +
                                    std::to_string(y) + " click 1 >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    // The station window on the display (the whole 1920 x 1080 display when it cannot be found).
    struct Window {
        int x = 0, y = 0, w = 1920, h = 1080;
    };
    Window StationWindow() const
    {
        const std::string command = "DISPLAY=" + mDisplay +
                                    " xdotool search --onlyvisible --name WheelStation getwindowgeometry --shell 2>/dev/null";
        Window window;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char line[128];
            while (std::fgets(line, sizeof line, pipe) != nullptr) {
                std::sscanf(line, "X=%d", &window.x);
                std::sscanf(line, "Y=%d", &window.y);
                std::sscanf(line, "WIDTH=%d", &window.w);
                std::sscanf(line, "HEIGHT=%d", &window.h);
            }
            ::pclose(pipe);
        }
        return window;
    }
    void Key(const std::string& key) const
    {
        const std::string command = "DISPLAY=" + mDisplay + " xdotool key " + key + " >/dev/null 2>&1";
        std::system(command.c_str());
    }

private:
    std::string mDisplay;
};

// The station program on its own display, database and master simulator, as the demo runs it.
class DemoStation : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed";
        display = std::make_unique<stationtest::PrivateDisplay>(displayScreen);
        if (!display->Ready())
            GTEST_SKIP() << "no X server (Xvfb) could be started";
        stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
        {
            auto manager = stationtest::MakeManager();
            dbparams::SetSpecificParamSync(*manager, "TERMINAL", "TEST", "TERMINAL_FLAVOUR", layout.key,
                                           "Terminal flavour", "", false);
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "RNG_SERVER", "WHEEL_1", "", "", false);
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "ACCOUNTING_CURRENCY", "EUR", "", "", false);
            // A credit is a cent, as the database books the money.
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "BILL_CREDIT_TO_CURRENCY", "100", "", "", false);
            // A station slowed by a busy machine may save its bets some seconds after the master's
            // close of bets; the refusal of late bets is not what these rounds are about.
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "BET_CLOSE_CHECK_TIME_SECONDS", "600", "", "",
                                           false);
        }
        ExecuteOnOwnConnection("UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_MAC_ADDRESS) "
                               "VALUES ('BACKOFFICE_1', 'BACKOFFICE', 'bo1') MATCHING (INSTANCE_ID)");
        stationtest::MasterSim::Options options;
        options.database = db.ConnectionString();
        options.databaseUser = db.User();
        options.databasePassword = db.Password();
        options.cycle = true;
        master = std::make_unique<stationtest::MasterSim>(options);   // points STATION_MASTER_HOST at itself
        // Rounds at a pace a mouse can follow: betting stays open long enough for the clicks.
        master->Control("set_pace", R"([{"init": 1, "starting": 1, "bets_open": 12, "closing": 1, "reading": 1,
                                          "finishing": 1}])");

        ASSERT_TRUE(stationtest::LinkLayoutFolders(dir.path(), STATION_RESOURCES_PATH, layout.key));
        out = dir / "station.out";

        child = stationtest::LaunchStationProgram(STATION_PROGRAM_PATH, display->Name(), dir.path(), out);
        ASSERT_GT(child, 0);
        mouse = std::make_unique<Mouse>(display->Name());

        // The player screen is built and the station knows who it is.
        const std::string built = stationtest::AwaitStationStart(out, child);
        if (ReadFile(out).find("System load stopped at module GameSA1") != std::string::npos)
            GTEST_SKIP() << "the round automaton is not part of this build's station";
        ASSERT_EQ(built, "LoadGUICompleted OK!") << ReadFile(out);
        std::smatch id;
        const std::string printed = ReadFile(out);
        ASSERT_TRUE(std::regex_search(printed, id, std::regex(R"(\*\*\* (\S+) POWER_ON V)"))) << printed;
        station = id[1].str();
    }
    void TearDown() override
    {
        if (child <= 0)
            return;
        int status = 0;
        for (int i = 0; i < 100 && ::waitpid(child, &status, WNOHANG) == 0; ++i) {
            if (i % 10 == 0 && mouse)
                mouse->Key("Escape");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (::waitpid(child, &status, WNOHANG) == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
    }
    // Waits for the pattern in the program's output after byte `from`; fails the test with the output
    // when it never comes.
    void Expect(const std::string& pattern, size_t from, int seconds = 30)
    {
        ASSERT_FALSE(WaitForMatch(out, std::regex(pattern), child, seconds, from).empty()) << pattern << "\n" << ReadFile(out);
    }

    // The demo credit: once the station takes money, the back office pays 100.00 in for it alone.
    void PayIn()
    {
        ASSERT_FALSE(WaitForMatch(out, std::regex(R"(Payments enabled\.)"), child, 30).empty()) << ReadFile(out);
        const int64_t before = Balance(station);
        ExecuteOnOwnConnection("INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1, CMD_PARAM2) "
                               "VALUES ('BACKOFFICE_1', '" + station + "', 'PAYIN', 10000, '1002')");
        ASSERT_TRUE(Eventually([&] { return Balance(station) == before + 10000; }, 30000))
            << "the pay-in was never booked\n" << ReadFile(out);
    }
    // Betting opens and is held open (the master paused in it), so no click races the closing of
    // bets; the person picks the chip of 5 and clicks the number, which the held round will win.
    // The round's game id, the master going on once `resume` is called.
    int64_t PlaceBet(int number)
    {
        EXPECT_TRUE(stationtest::HoldBetsOpen(master->ControlPort(), 60000)) << "the master's bets never opened";
        const int64_t game = stationtest::MasterSimNumber(master->Control("status"), "game_id");
        master->Control("set_win_number", "[" + std::to_string(number) + ", -1]");
        // The station may have opened betting for the held round before the hold: any "PLACE YOUR
        // BETS" will do, the clicks below are repeated until the bet is on the table.
        EXPECT_FALSE(WaitForMatch(out, std::regex("Player screen: PLACE YOUR BETS"), child, 60).empty()) << ReadFile(out);
        // "btnChip4" of the layout's panel (chip index 3, the chip of 5), in the station's window.
        // The window may show the layout's screen scaled to the display.
        const Mouse::Window window = mouse->StationWindow();
        const auto place = [&](int x, int y) {
            return std::pair<int, int>{window.x + x * window.w / layout.screenW, window.y + y * window.h / layout.screenH};
        };
        const auto [chipX, chipY] = place(layout.chip4X, layout.chip4Y);
        // The first click may not reach the chip (a notice box still up, such as the pay-in's
        // amount, may take it): the chip is clicked again while it is not chosen.
        bool chosen = false;
        for (int click = 0; click < 3 && !chosen; ++click) {
            mouse->Click(chipX, chipY);
            chosen = !WaitForMatch(out, std::regex(R"(Player screen: chip 3 selected \(5\))"), child, 10).empty();
        }
        EXPECT_TRUE(chosen) << ReadFile(out);
        const layouts::LayoutBoard table = layout.board(false);
        int cellX = -1, cellY = -1, touchX = -1, touchY = -1;
        EXPECT_EQ(bets::GetNumberSpot(number, false, &cellX, &cellY), 0);
        if (!table.CellCentre(cellX, cellY, &touchX, &touchY)) {
            ADD_FAILURE() << "no board cell for " << number;
            return game;
        }
        // The board takes bets once the game client has opened them too (an earlier round's "PLACE
        // YOUR BETS" may be the one seen): a click that came early is repeated, as a person would.
        std::string bet;
        for (int attempt = 0; attempt < 5 && bet.empty(); ++attempt) {
            const size_t clicked = ReadFile(out).size();
            const auto [clickX, clickY] = place(touchX, touchY);
            mouse->Click(clickX, clickY);
            bet = WaitForMatch(out, std::regex(R"(Player screen: credit [0-9.,]+ EUR, bet (?!0[.,]00 EUR)[0-9.,]+ EUR)"),
                               child, 10, clicked);
        }
        EXPECT_FALSE(bet.empty()) << ReadFile(out);
        return game;
    }
    // The master's phase and whether a pause armed with "pause" at_phase is still to come.
    int MasterPhase() { return stationtest::MasterSimNumber(master->Control("status"), "phase"); }
    bool HeldIn(int phase)
    {
        const std::string status = master->Control("status");
        return stationtest::MasterSimNumber(status, "phase") == phase &&
               status.find(R"("pause_at": -1)") != std::string::npos;
    }
    // The held round goes on from bets open and stops again where its number is reported (phase
    // 40), until the station has shown the number and the win: a station slowed by a busy machine
    // still sees that round end, not the next round begin. "resume" lets the master go on.
    void PlayToTheWin(size_t from, const std::string& number)
    {
        master->Control("pause", R"({"at_phase": 40})");
        master->Control("resume");
        ASSERT_NO_FATAL_FAILURE(Expect("Player screen: NO MORE BETS", from, 60));
        ASSERT_NO_FATAL_FAILURE(Expect("Player screen: NUMBER " + number, from, 60));
        ASSERT_NO_FATAL_FAILURE(Expect("YOU WIN [0-9.,]+ EUR", from, 60));
        EXPECT_TRUE(HeldIn(40)) << "the master did not hold the round's end";
    }
    // What the station sent to the game and what the game paid it in one round.
    int64_t StakeIn(int64_t game)
    {
        return Value("SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE FROM_IP = ? "
                     "AND TO_IP = 'RARAVIZE' AND GAME_ID = " + std::to_string(game),
                     station);
    }
    int64_t PaidIn(int64_t game)
    {
        return Value("SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE TO_IP = ? "
                     "AND FROM_IP = 'RARAVIZE' AND GAME_ID = " + std::to_string(game),
                     station);
    }
    int64_t Registered(int64_t game)
    {
        return Value("SELECT COUNT(*) FROM GAME_CLIENTS WHERE CLIENT_IP = ? AND GAME_ID = " + std::to_string(game),
                     station);
    }
    // The station is registered in a game after `game`: it plays again.
    void AwaitPlayingAfter(int64_t game)
    {
        ASSERT_TRUE(Eventually([&] {
            return Value("SELECT COALESCE(MAX(GAME_ID), 0) FROM GAME_CLIENTS WHERE CLIENT_IP = ?", station) > game;
        }, 120000)) << "the station never played after game " << game << "\n" << ReadFile(out);
    }

    // The layout the station plays: its key, screen size, the centre of its "btnChip4" and its board.
    struct Layout {
        const char* key;
        int screenW, screenH;
        int chip4X, chip4Y;
        layouts::LayoutBoard (*board)(bool doubleZero);
    };
    Layout layout{"KORVA", 1920, 1080, 1587 + 106 / 2, 963 + 106 / 2, &layouts::MakeBoardKORVA};
    std::string displayScreen = "1920x1080x24";   // the X display's screen
    std::unique_ptr<stationtest::PrivateDisplay> display;
    std::unique_ptr<stationtest::MasterSim> master;
    stationtest::TempDir dir{"station-demo"};
    std::string out;
    pid_t child = -1;
    std::unique_ptr<Mouse> mouse;
    std::string station;
};

TEST_F(DemoStation, APersonPlaysOneRoundWithTheMouseAndIsToldOfAPause)
{
    constexpr int kNumber = 17;

    // The demo credit, as the screen shows it.
    PayIn();
    const int64_t creditBefore = Balance(station);
    char shown[64];
    std::snprintf(shown, sizeof shown, R"(Player screen: credit %lld[.,]%02lld EUR)",
                  static_cast<long long>(creditBefore / 100), static_cast<long long>(creditBefore % 100));
    Expect(shown, 0);

    const size_t bets = ReadFile(out).size();
    const int64_t game = PlaceBet(kNumber);

    // Bets close, the number comes, the win and the new credit are shown.
    PlayToTheWin(bets, "17 BLACK");
    if (HasFatalFailure())
        return;

    // The round's rows: the station registered in that game, saved its bet, sent the stake to the
    // game and was paid 36 times it; the credit grew by 35 stakes.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM BETS_HISTORY WHERE CLIENT_IP = ? AND GAME_ID = " + std::to_string(game),
                    station),
              1);
    EXPECT_EQ(Registered(game), 1);
    const int64_t stake = StakeIn(game);
    EXPECT_GT(stake, 0);
    EXPECT_EQ(PaidIn(game), 36 * stake);
    EXPECT_EQ(Balance(station), creditBefore + 35 * stake);
    master->Control("resume");

    // The next round: the master pauses the game while bets are open. The player is told, and the
    // round's state line ("PLACE YOUR BETS") is not left under the box to say otherwise; it comes
    // back with the round. (In the same run: two station programs at once would share one identity.)
    const size_t afterRound = ReadFile(out).size();
    Expect("Player screen: PLACE YOUR BETS", afterRound, 60);
    const size_t paused = ReadFile(out).size();
    master->Control("pause");
    master->Control("set_phase", "[0]");
    Expect(R"(Player screen: message box: --- GAME PAUSED --- \| The game is paused\. Please wait\.)", paused);
    Expect("Player screen: state line hidden under a status box", paused);
    const size_t resumed = ReadFile(out).size();
    master->Control("set_phase", "[22]");
    master->Control("resume");
    Expect("Player screen: state line shown", resumed);
}

// The round against a master that misbehaves, with a bet of 5 on 17 on the table each time and
// the money read back from the database: a short reply while the ball spins pays the master's
// number, never a 0 it did not send; the phase sent as a text while bets are open closes betting
// rather than keeping it open; the master's database error window is ridden out and play goes on.
// The same round on the PALVIN screen (1024 x 768, shown scaled to the display): its chip of 5 at
// 761, 674 (85 x 85).
class PalvinDemoStation : public DemoStation {
protected:
    void SetUp() override
    {
        layout = Layout{"PALVIN", 1024, 768, 761 + 85 / 2, 674 + 85 / 2, &layouts::MakeBoardPALVIN};
        DemoStation::SetUp();
    }
};

TEST_F(PalvinDemoStation, APersonPlaysOneRoundOnThePalvinScreen)
{
    constexpr int kNumber = 17;
    PayIn();
    const int64_t creditBefore = Balance(station);
    const size_t bets = ReadFile(out).size();
    const int64_t game = PlaceBet(kNumber);
    PlayToTheWin(bets, "17 BLACK");
    if (HasFatalFailure())
        return;
    const int64_t stake = StakeIn(game);
    EXPECT_GT(stake, 0);
    EXPECT_EQ(PaidIn(game), 36 * stake);
    EXPECT_EQ(Balance(station), creditBefore + 35 * stake);
    master->Control("resume");
}

// The same round on the screens whose panels tell only the money they show (PALVIN2 on its double-zero
// wheel and SIVRO at 1280 x 1024, OSKEL and MARLET at 1024 x 768, each on a display of its own size): the chip the screen starts
// with, a click on the number until the bet shows on the screen, and the round's money read back
// from the database once the master has reported the number.
class OwnPanelDemoStation : public DemoStation {
protected:
    void PlayOneRoundByTheBoard(bool doubleZero = false)
    {
        constexpr int kNumber = 17;
        ASSERT_NO_FATAL_FAILURE(PayIn());
        const int64_t creditBefore = Balance(station);
        ASSERT_TRUE(stationtest::HoldBetsOpen(master->ControlPort(), 60000)) << "the master's bets never opened";
        const int64_t game = stationtest::MasterSimNumber(master->Control("status"), "game_id");
        master->Control("set_win_number", "[" + std::to_string(kNumber) + ", -1]");
        const layouts::LayoutBoard table = layout.board(doubleZero);
        int cellX = -1, cellY = -1, touchX = -1, touchY = -1;
        ASSERT_EQ(bets::GetNumberSpot(kNumber, doubleZero, &cellX, &cellY), 0);
        ASSERT_TRUE(table.CellCentre(cellX, cellY, &touchX, &touchY)) << "no board cell for " << kNumber;
        const Mouse::Window window = mouse->StationWindow();
        // The board takes bets once the game client has opened them too: a click that came early is
        // repeated, as a person would.
        std::string bet;
        for (int attempt = 0; attempt < 6 && bet.empty(); ++attempt) {
            const size_t clicked = ReadFile(out).size();
            mouse->Click(window.x + touchX * window.w / layout.screenW, window.y + touchY * window.h / layout.screenH);
            bet = WaitForMatch(out, std::regex(R"(Player screen: credit [0-9.,]+ EUR, bet (?!0[.,]00 EUR)[0-9.,]+ EUR)"),
                               child, 10, clicked);
        }
        ASSERT_FALSE(bet.empty()) << "no click placed a bet\n" << ReadFile(out);
        // The round goes on and stops where its number is reported; the money is read back.
        master->Control("pause", R"({"at_phase": 40})");
        master->Control("resume");
        ASSERT_TRUE(Eventually([&] { return PaidIn(game) > 0; }, 120000)) << "no win was paid\n" << ReadFile(out);
        const int64_t stake = StakeIn(game);
        EXPECT_GT(stake, 0);
        EXPECT_EQ(PaidIn(game), 36 * stake) << "a straight win pays 36 stakes";
        EXPECT_EQ(Registered(game), 1);
        EXPECT_TRUE(Eventually([&] { return Balance(station) == creditBefore + 35 * stake; }))
            << Balance(station) << " after " << creditBefore << " with a stake of " << stake;
        master->Control("resume");
    }
};

class Palvin2DemoStation : public OwnPanelDemoStation {
protected:
    void SetUp() override
    {
        layout = Layout{"PALVIN2", 1280, 1024, 0, 0, &layouts::MakeBoardPALVIN2};
        displayScreen = "1280x1024x24";
        DemoStation::SetUp();
    }
};

class SivroDemoStation : public OwnPanelDemoStation {
protected:
    void SetUp() override
    {
        layout = Layout{"SIVRO", 1280, 1024, 0, 0, &layouts::MakeBoardSIVRO};
        displayScreen = "1280x1024x24";
        DemoStation::SetUp();
    }
};

class OskelDemoStation : public OwnPanelDemoStation {
protected:
    void SetUp() override
    {
        layout = Layout{"OSKEL", 1024, 768, 0, 0, &layouts::MakeBoardOSKEL};
        displayScreen = "1024x768x24";
        DemoStation::SetUp();
    }
};

class MarletDemoStation : public OwnPanelDemoStation {
protected:
    void SetUp() override
    {
        layout = Layout{"MARLET", 1024, 768, 0, 0, &layouts::MakeBoardMARLET};
        displayScreen = "1024x768x24";
        DemoStation::SetUp();
    }
};

TEST_F(Palvin2DemoStation, APersonPlaysOneRoundOnThePalvin2Screen) { PlayOneRoundByTheBoard(true); }
TEST_F(SivroDemoStation, APersonPlaysOneRoundOnTheSivroScreen) { PlayOneRoundByTheBoard(); }
TEST_F(OskelDemoStation, APersonPlaysOneRoundOnTheOskelScreen) { PlayOneRoundByTheBoard(); }
TEST_F(MarletDemoStation, APersonPlaysOneRoundOnTheMarletScreen) { PlayOneRoundByTheBoard(); }

// The same round on the QUENDO screen (1920 x 1080), its chip of 5 at 943, 940 (145 x 145), then the
// next round's bets by "Repeat" and a group bet; the screen mid-round is written out for a person to
// look at (quendo_round.xwd in the test's folder).
class QuendoDemoStation : public DemoStation {
protected:
    void SetUp() override
    {
        layout = Layout{"QUENDO", 1920, 1080, 943 + 145 / 2, 940 + 145 / 2, &layouts::MakeBoardQUENDO};
        DemoStation::SetUp();
    }
};

TEST_F(QuendoDemoStation, APersonPlaysOnTheQuendoScreenWithChipsTheBoardRepeatAndAGroupBet)
{
    constexpr int kNumber = 17;
    PayIn();
    const int64_t creditBefore = Balance(station);
    const size_t bets = ReadFile(out).size();
    const int64_t game = PlaceBet(kNumber);
    const std::string shot = "DISPLAY=" + display->Name() + " xwd -root -out quendo_round.xwd >/dev/null 2>&1";
    if (std::system(shot.c_str()) == 0)
        std::printf("QUENDO screen mid-round: quendo_round.xwd\n");
    PlayToTheWin(bets, "17 BLACK");
    if (HasFatalFailure())
        return;
    const int64_t stake = StakeIn(game);
    EXPECT_GT(stake, 0);
    EXPECT_EQ(PaidIn(game), 36 * stake);
    EXPECT_EQ(Balance(station), creditBefore + 35 * stake);
    master->Control("resume");

    // The next round: "Repeat" puts the last round's bet back, a group bet along the bottom edge
    // ("Zero game") adds its chips; each click is on the table in the amounts the screen shows.
    const size_t next = ReadFile(out).size();
    ASSERT_TRUE(stationtest::HoldBetsOpen(master->ControlPort(), 60000)) << "the master's bets never opened";
    Expect("Player screen: PLACE YOUR BETS", next, 60);
    const Mouse::Window window = mouse->StationWindow();
    const auto click = [&](int x, int y, const char* what) {
        // A click before the game client has opened its betting is repeated, as a person would.
        std::string bet;
        for (int attempt = 0; attempt < 5 && bet.empty(); ++attempt) {
            const size_t clicked = ReadFile(out).size();
            mouse->Click(window.x + x * window.w / 1920, window.y + y * window.h / 1080);
            bet = WaitForMatch(out, std::regex(R"(Player screen: credit [0-9.,]+ EUR, bet (?!0[.,]00 EUR)[0-9.,]+ EUR)"),
                               child, 10, clicked);
        }
        EXPECT_FALSE(bet.empty()) << what << "\n" << ReadFile(out);
        return bet;
    };
    const std::string repeated = click(167 + 111 / 2, 834 + 111 / 2, "Repeat");
    const std::regex oneChip(R"(bet 0[.,]05 EUR)");
    EXPECT_TRUE(std::regex_search(repeated, oneChip)) << repeated << ": the chip of 5 on 17 again";
    const std::string grouped = click(1530 + 111 / 2, 977 + 50 / 2, "Zero game");
    EXPECT_FALSE(std::regex_search(grouped, oneChip)) << grouped << ": more chips on the table";
    master->Control("resume");
}

TEST_F(DemoStation, RoundsAgainstAMisbehavingMasterKeepTheMoneyRight)
{
    constexpr int kNumber = 17;
    PayIn();

    // Three replies of three items ([phase, item 1, game id]) while the ball spins.
    {
        const int64_t before = Balance(station);
        const size_t from = ReadFile(out).size();
        const int64_t game = PlaceBet(kNumber);
        master->Control("reply_fault", R"({"items": 3, "polls": 3, "from_phase": 30})");
        PlayToTheWin(from, "17 BLACK");
        if (HasFatalFailure())
            return;
        const std::string log = ReadFile(out).substr(from);
        EXPECT_EQ(log.find("WINNUMBER=0"), std::string::npos) << log;
        EXPECT_NE(log.find("GetGameState answer not usable (3 items)"), std::string::npos) << log;
        ASSERT_TRUE(Eventually([&] { return PaidIn(game) > 0; })) << log;
        const int64_t stake = StakeIn(game);
        EXPECT_GT(stake, 0);
        EXPECT_EQ(PaidIn(game), 36 * stake);
        EXPECT_EQ(Balance(station), before + 35 * stake);
        master->Control("clear_faults");
        master->Control("resume");
    }

    // The phase as a text while bets are open: the station takes the master for lost and closes
    // betting; the bet on the table is neither saved nor debited once the master has closed betting.
    {
        const int64_t before = Balance(station);
        const size_t from = ReadFile(out).size();
        const int64_t game = PlaceBet(kNumber);
        master->Control("reply_fault", R"({"types": {"0": "string"}, "polls": -1})");
        master->Control("resume");
        Expect(R"(GetGameState answer not usable \(item 0 is a string\))", from);
        // The station tells the player it lost the master; the fault is lifted only when the master
        // has closed betting too.
        ASSERT_TRUE(Eventually([&] {
            return ReadFile(out).find("Communication error with central computer", from) != std::string::npos &&
                   MasterPhase() >= 30;
        }, 60000)) << "the station never took the master for lost\n" << ReadFile(out).substr(from);
        master->Control("clear_faults");
        AwaitPlayingAfter(game);
        EXPECT_EQ(Value("SELECT COUNT(*) FROM BETS_HISTORY WHERE CLIENT_IP = ? AND GAME_ID = " + std::to_string(game),
                        station),
                  0)
            << ReadFile(out).substr(from);
        EXPECT_EQ(StakeIn(game), 0);
        EXPECT_EQ(PaidIn(game), 0);
        EXPECT_EQ(Registered(game), 0);
        EXPECT_EQ(Balance(station), before);
    }

    // The master's database error window after the bets were debited: the station closes its
    // connection, opens it again after the window, is given the dropped round's bet back, leaves that
    // round and plays the next ones.
    {
        const int64_t before = Balance(station);
        const size_t from = ReadFile(out).size();
        const int64_t game = PlaceBet(kNumber);
        // The window opens while the master reads the number (phase 35), and only once the station's
        // bets of the round are debited: the round stops in that phase until they are (a slow station
        // saves them late), so the window never comes before them.
        master->Control("pause", R"({"at_phase": 35})");
        master->Control("resume");
        ASSERT_TRUE(Eventually([&] { return StakeIn(game) > 0; }, 60000))
            << "the bets of game " << game << " were never debited\n" << ReadFile(out).substr(from);
        ASSERT_TRUE(Eventually([&] { return HeldIn(35); }, 60000)) << "the master never held phase 35";
        const int64_t stake = StakeIn(game);
        master->Control("db_error", R"({"seconds": 6, "code": 51})");
        master->Control("resume");
        Expect("Database connection closed on request", from, 60);
        Expect("Database connection back after", from, 60);
        AwaitPlayingAfter(game);
        ASSERT_TRUE(Eventually([&] { return Registered(game) == 0; })) << ReadFile(out);
        EXPECT_EQ(StakeIn(game), stake) << "nothing more is taken for the dropped round";
        EXPECT_EQ(PaidIn(game), stake) << "the bet of the dropped round is given back";
        EXPECT_EQ(Balance(station), before);
        const std::string log = ReadFile(out).substr(from);
        EXPECT_EQ(log.find("no database object"), std::string::npos) << log;
        EXPECT_EQ(log.find("already registred"), std::string::npos) << log;
    }
}

} // namespace

namespace {

struct ScreenPoint {
    int x, y;
};

// The demo station with the installation's lady-window scripts as run.sh makes them: each notes its
// name in scripts.log beside the station.
class LadyWindowStation : public DemoStation {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "scripts");
        for (const char* name : {"OnShowLadyWindow.sh", "OnHideLadyWindow.sh"}) {
            const std::string path = dir / (std::string("scripts/") + name);
            std::ofstream(path) << "#!/bin/sh\necho \"" << name << " $*\" >> \"" << (dir / "scripts.log") << "\"\n";
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        }
        DemoStation::SetUp();
    }
    int Scripts(const std::string& name)
    {
        const std::string log = ReadFile(dir / "scripts.log");
        int n = 0;
        for (size_t at = log.find(name); at != std::string::npos; at = log.find(name, at + 1))
            ++n;
        return n;
    }
    // The screen point of the table's cell of a number.
    ScreenPoint NumberPoint(int number)
    {
        const layouts::LayoutBoard table = layouts::MakeBoardKORVA(false);
        int cellX = -1, cellY = -1;
        ScreenPoint p{-1, -1};
        EXPECT_EQ(bets::GetNumberSpot(number, false, &cellX, &cellY), 0);
        EXPECT_TRUE(table.CellCentre(cellX, cellY, &p.x, &p.y)) << number;
        return p;
    }
    // A bet line of the player screen in the output after `from`, within the seconds.
    std::string BetShown(size_t from, int seconds)
    {
        return WaitForMatch(out, std::regex(R"(Player screen: credit [0-9.,]+ EUR, bet (?!0[.,]00 EUR)[0-9.,]+ EUR)"),
                            child, seconds, from);
    }
};

// The help opened from the KORVA panel's HELP button ("btnHelp" posts "ShowHelp") over open bets:
// it hides the lady window, the board under it takes no click, its close area (over the panel's
// chips) closes it and shows the lady window again, and the board then takes the same click.
TEST_F(LadyWindowStation, TheHelpFromTheKorvaHelpButtonTakesNoBoardClick)
{
    constexpr int kNumber = 17;
    PayIn();
    ASSERT_TRUE(stationtest::HoldBetsOpen(master->ControlPort(), 60000)) << "the master's bets never opened";
    ASSERT_NO_FATAL_FAILURE(Expect("Player screen: PLACE YOUR BETS", 0, 60));
    // "btnChip4" of the KORVA panel (chip index 3, the chip of 5).
    mouse->Click(1587 + 106 / 2, 963 + 106 / 2);
    ASSERT_NO_FATAL_FAILURE(Expect(R"(Player screen: chip 3 selected \(5\))", 0, 10));

    // HELP in the top bar (264, 213, 117 x 47).
    const int hidden = Scripts("OnHideLadyWindow.sh");
    mouse->Click(264 + 117 / 2, 213 + 47 / 2);
    ASSERT_TRUE(Eventually([&] { return Scripts("OnHideLadyWindow.sh") > hidden; }, 20000))
        << "the help never hid the lady window\n" << ReadFile(out);

    // Clicks on the board under the help place nothing.
    const ScreenPoint number = NumberPoint(kNumber);
    const size_t under = ReadFile(out).size();
    mouse->Click(number.x, number.y);
    mouse->Click(number.x, number.y);
    EXPECT_TRUE(BetShown(under, 5).empty()) << "a bet was placed under the help\n" << ReadFile(out).substr(under);

    // The help's close area of the KORVA screen (1415..1541, 949..1006) closes it; the chip button
    // beneath is not pressed, and the lady window comes back.
    const int shown = Scripts("OnShowLadyWindow.sh");
    const size_t closing = ReadFile(out).size();
    mouse->Click(1478, 977);
    EXPECT_TRUE(Eventually([&] { return Scripts("OnShowLadyWindow.sh") > shown; }, 20000))
        << "closing the help never showed the lady window";
    EXPECT_TRUE(WaitForMatch(out, std::regex(R"(Player screen: chip 1 selected)"), child, 2, closing).empty())
        << "the close click reached the chip under it";
    std::string bet;
    for (int attempt = 0; attempt < 5 && bet.empty(); ++attempt) {
        const size_t clicked = ReadFile(out).size();
        mouse->Click(number.x, number.y);
        bet = BetShown(clicked, 10);
    }
    EXPECT_FALSE(bet.empty()) << "the board took no bet after the help closed\n" << ReadFile(out);
    std::printf("scripts.log:\n%s", ReadFile(dir / "scripts.log").c_str());
    master->Control("resume");
}

// The screen saver after 2 s without input and without credit; the click that wakes it is swallowed.
class ScreenSaverStation : public LadyWindowStation {
protected:
    void SetUp() override
    {
        {
            auto manager = stationtest::MakeManager();
            dbparams::SetSpecificParamSync(*manager, "TERMINAL", "TEST", "SCREEN_SAVER", "2",
                                           "Screen Saver Start Delay", "", false);
        }
        LadyWindowStation::SetUp();
    }
    void TearDown() override
    {
        LadyWindowStation::TearDown();
        auto manager = stationtest::MakeManager();
        dbparams::SetSpecificParamSync(*manager, "TERMINAL", "TEST", "SCREEN_SAVER", "100",
                                       "Screen Saver Start Delay", "", false);
    }
};

TEST_F(ScreenSaverStation, TheSaverComesUpWithoutCreditAndTheWakingClickPlacesNoBet)
{
    // Two seconds without input; the station's off-minute may hold it back for a minute.
    ASSERT_NO_FATAL_FAILURE(Expect("Showing ScreenSaver", 0, 150));
    const size_t saved = ReadFile(out).size();
    const int64_t betsBefore = Value("SELECT COUNT(*) FROM BETS_HISTORY WHERE CLIENT_IP = ?", station);
    const int shown = Scripts("OnShowLadyWindow.sh");
    const ScreenPoint number = NumberPoint(17);
    mouse->Click(number.x, number.y);
    EXPECT_TRUE(Eventually([&] { return Scripts("OnShowLadyWindow.sh") > shown; }, 20000))
        << "the waking click never ended the saver\n" << ReadFile(out).substr(saved);
    EXPECT_TRUE(BetShown(saved, 3).empty()) << ReadFile(out).substr(saved);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM BETS_HISTORY WHERE CLIENT_IP = ?", station), betsBefore);
    std::printf("scripts.log:\n%s", ReadFile(dir / "scripts.log").c_str());
}

} // namespace
