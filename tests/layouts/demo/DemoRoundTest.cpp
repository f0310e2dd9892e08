// The demo played as a person plays it: the station program on an X display of its own with the
// KORVA layout, the database and our master simulator running rounds. One round: the test sees the
// demo credit, picks a chip and clicks a number with the mouse (xdotool), waits for the bets to
// close, the number, the win and the new credit, and checks the round's rows in the database. And
// a pause of the master, as the player is told of it.
#include "layouts/common/BoardTable.h"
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

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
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

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits (real time, stretched for the sanitizer builds) until the file holds a match of the pattern;
// the match, or "" when the time is up or the program ended.
// The first match of the pattern in the program's output from byte `from` on.
std::string WaitForMatch(const std::string& path, const std::regex& pattern, pid_t child, int seconds, size_t from = 0)
{
    const auto deadline = std::chrono::steady_clock::now() + stationtest::Bound(seconds * 1000);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = ReadFile(path);
        std::smatch m;
        if (text.size() > from && std::regex_search(text.cbegin() + static_cast<std::ptrdiff_t>(from), text.cend(), m, pattern))
            return m[0].str();
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

void Sql(const std::string& sql)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amWrite, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute(sql);
    st.clear();
    tr->Commit();
}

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
        display = std::make_unique<stationtest::PrivateDisplay>();
        if (!display->Ready())
            GTEST_SKIP() << "no X server (Xvfb) could be started";
        stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
        {
            auto manager = stationtest::MakeManager();
            dbparams::SetSpecificParamSync(*manager, "TERMINAL", "TEST", "TERMINAL_FLAVOUR", "KORVA", "Terminal flavour",
                                           "", false);
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "RNG_SERVER", "WHEEL_1", "", "", false);
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "ACCOUNTING_CURRENCY", "EUR", "", "", false);
            // A credit is a cent, as the database books the money.
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "BILL_CREDIT_TO_CURRENCY", "100", "", "", false);
        }
        Sql("UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_MAC_ADDRESS) "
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

        namespace fs = std::filesystem;
        fs::create_directories(dir / "station/KORVA");
        fs::create_directory_symlink(STATION_RESOURCES_PATH, dir / "station/KORVA/OEM_SKIN1");
        fs::create_directory_symlink(STATION_RESOURCES_PATH, dir / "station/KORVA/AUDIO");
        out = dir / "station.out";

        child = stationtest::LaunchStationProgram(STATION_PROGRAM_PATH, display->Name(), dir.path(), out);
        ASSERT_GT(child, 0);
        mouse = std::make_unique<Mouse>(display->Name());

        // The player screen is built and the station knows who it is.
        const std::string built =
            WaitForMatch(out, std::regex("LoadGUICompleted OK!|GUI Pointers missing!"), child, 90);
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
    Mouse& mouse = *this->mouse;

    // The demo credit: once the station takes money, the back office pays 100.00 in for it alone;
    // the screen shows it.
    ASSERT_FALSE(WaitForMatch(out, std::regex(R"(Payments enabled\.)"), child, 30).empty()) << ReadFile(out);
    Sql("INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1, CMD_PARAM2) "
        "VALUES ('BACKOFFICE_1', '" + station + "', 'PAYIN', 10000, '1002')");
    ASSERT_FALSE(WaitForMatch(out, std::regex(R"(Player screen: credit 100[.,]00 EUR)"), child, 30).empty())
        << ReadFile(out);
    const int64_t creditBefore = Balance(station);
    ASSERT_GT(creditBefore, 0);

    // Betting opens and is held open (the master paused in it), so no click races the closing of
    // bets; the person picks the chip of 5 and clicks the number.
    ASSERT_TRUE(stationtest::HoldBetsOpen(master->ControlPort(), 60000)) << "the master's bets never opened";
    master->Control("set_win_number", "[" + std::to_string(kNumber) + ", -1]");   // the held round's number
    ASSERT_FALSE(WaitForMatch(out, std::regex("Player screen: PLACE YOUR BETS"), child, 60).empty()) << ReadFile(out);
    const int chipX = (1920 - 6 * (96 + 16)) / 2 + 3 * (96 + 16) + 48;
    const int chipY = 1080 - 96 - 40 + 48;
    mouse.Click(chipX, chipY);
    ASSERT_FALSE(WaitForMatch(out, std::regex(R"(Player screen: chip 3 selected \(5\))"), child, 10).empty())
        << ReadFile(out);
    const layouts::BoardTable table = layouts::MakeBoardTable(1920, 1080, false);
    int cellX = -1, cellY = -1;
    ASSERT_EQ(bets::GetNumberSpot(kNumber, false, &cellX, &cellY), 0);
    const layouts::BoardCell* cell = table.Find(cellX, cellY);
    ASSERT_NE(cell, nullptr);
    // The board takes bets once the game client has opened them too (an earlier round's "PLACE
    // YOUR BETS" may be the one seen): a click that came early is repeated, as a person would.
    std::string bet;
    for (int attempt = 0; attempt < 5 && bet.empty(); ++attempt) {
        mouse.Click(cell->left + cell->w / 2, cell->top + cell->h / 2);
        bet = WaitForMatch(out, std::regex(R"(Player screen: credit [0-9.,]+ EUR, bet (?!0[.,]00 EUR)[0-9.,]+ EUR)"), child, 10);
    }
    ASSERT_FALSE(bet.empty()) << ReadFile(out);
    master->Control("resume");

    // Bets close, the number comes, the win and the new credit are shown.
    ASSERT_FALSE(WaitForMatch(out, std::regex("Player screen: NO MORE BETS"), child, 30).empty()) << ReadFile(out);
    ASSERT_FALSE(WaitForMatch(out, std::regex("Player screen: NUMBER 17 BLACK"), child, 30).empty()) << ReadFile(out);
    ASSERT_FALSE(WaitForMatch(out, std::regex("YOU WIN [0-9.,]+ EUR"), child, 30).empty()) << ReadFile(out);

    // The round's rows: the station registered in one game, saved its bet, sent the stake to the
    // game and was paid 36 times it; the credit grew by 35 stakes.
    const int64_t game = Value("SELECT MAX(GAME_ID) FROM BETS_HISTORY WHERE CLIENT_IP = ?", station);
    ASSERT_GT(game, 0);
    const std::string inGame = " AND GAME_ID = " + std::to_string(game);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM GAME_CLIENTS WHERE CLIENT_IP = ?" + inGame, station), 1);
    const int64_t stake =
        Value("SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE FROM_IP = ? AND TO_IP = 'RARAVIZE'" +
                  inGame,
              station);
    const int64_t win =
        Value("SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE TO_IP = ? AND FROM_IP = 'RARAVIZE'" +
                  inGame,
              station);
    EXPECT_GT(stake, 0);
    EXPECT_EQ(win, 36 * stake);
    EXPECT_EQ(Balance(station), creditBefore + 35 * stake);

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

} // namespace
