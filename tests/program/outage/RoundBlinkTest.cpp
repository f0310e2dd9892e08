// A database blink at each moment of a round, on the real station program: KORVA with a Velto coin
// board and an ID003 validator played by device-sim, credit paid in by the back office, bets placed
// by the station's own auto-play, the master simulator running rounds on the test database. For
// each row of the table the master's round is held at the row's moment (the simulator's control
// port), the station's database link is cut there through the test's forwarder (reset) or held
// silent, for 3 s or for 60 s, and the round goes on. Each row ends with the station playing a round
// by itself after the return; while the database was away the acceptors refused money at the
// devices, no unregistration error came, and the player's box was the database's alone; and the
// money rows are exact: the balance meters are what MONETARY and CREDIT_TRANSFERS moved, no round
// paid twice, and the credit on the screen is the database's. The rows run one after another in one
// station (two cases, each a station of its own, which ctest runs side by side).
#include "db/TDBManager.h"
#include "support/db/MeterRows.h"
#include "support/db/StationProgram.h"
#include "support/db/TcpForwarder.h"
#include "support/db/TestDatabase.h"
#include "support/drv/DeviceSim.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/Text.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

using stationtest::ReadFile;
using Clock = std::chrono::steady_clock;

// How the database goes away.
enum class Cut {
    Reset,    // every connection reset and new ones refused: the station finds it at its next request
    Silent,   // nothing answers: the station finds it when a request outlasts its time-out
};

struct Row {
    const char* moment;
    int holdPhase;            // the master's round is held when it enters this phase
    const char* stationLine;  // the station's line (after its registration in the held round) that
                              // says it stands at the moment; nullptr: it waits for that round
    Cut cut;
    unsigned seconds;         // how long the database stays away
    bool releaseOnLoss;       // the round goes on once the station found the database away (else at once)
};

std::string Describe(const Row& r)
{
    return std::string(r.moment) + ", " + (r.cut == Cut::Reset ? "reset" : "silent") + " " +
           std::to_string(r.seconds) + " s";
}

// What the station's output says at a point: where the match ends and its groups.
struct Seen {
    size_t end = std::string::npos;
    std::vector<std::string> groups;
    bool Found() const { return end != std::string::npos; }
};

class RoundBlink : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = std::make_unique<stationtest::PrivateDisplay>();
        if (!display->Ready())
            GTEST_SKIP() << "no X server (Xvfb) could be started";
        devices = std::make_unique<stationtest::DeviceSim>(
            std::vector<std::pair<std::string, std::string>>{{"coin", "velto"}, {"bill", "id003"}}, dir / "devices.log");
        stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
        {
            auto manager = stationtest::MakeManager();
            stationtest::SetKorvaMoneyStation(*manager, devices->Path("coin"), devices->Path("bill"));
            stationtest::SetProgramParam(*manager, "TERMINAL", "AUTOPLAY_ENABLED", "1");
            stationtest::SetProgramParam(*manager, "TERMINAL", "SCREEN_SAVER", "0");
            // One currency unit is 100 credits: the screen's amounts are the credits in cents.
            stationtest::SetProgramParam(*manager, "GLOBAL", "ACCOUNTING_CURRENCY", "EUR");
            stationtest::SetProgramParam(*manager, "GLOBAL", "BILL_CREDIT_TO_CURRENCY", "100");
        }
        Sql("UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER, INSTANCE_STATUS, "
            "INSTANCE_MAC_ADDRESS, INSTANCE_PHYSICAL_IP, INSTANCE_LISTEN_PORT, INSTANCE_SSH_PORT, "
            "INSTANCE_SUPPORTED_FEATURES) VALUES ('BACKOFFICE_1', 'BACKOFFICE', 1, 'ONLINE', '02:00:00:00:00:b0', "
            "'127.0.0.1', -1, -1, 'BACKOFFICE;') MATCHING (INSTANCE_ID)");
        stationtest::MasterSim::Options options;   // the master reaches the database directly
        options.cycle = true;
        options.database = db.ConnectionString();
        options.databaseUser = db.User();
        options.databasePassword = db.Password();
        master = std::make_unique<stationtest::MasterSim>(options);
        // Short rounds the station keeps up with: bets open 6 s, the result 3 s.
        master->Control("set_pace", R"([{"init": 0.5, "starting": 1.0, "bets_open": 6.0, "closing": 0.5,
                                         "reading": 1.5, "finishing": 3.0}])");
        ASSERT_TRUE(stationtest::LinkLayoutFolders(dir.path(), STATION_RESOURCES_PATH, "KORVA"));
        child = stationtest::LaunchStationProgram(STATION_PROGRAM_PATH, display->Name(), dir.path(), out,
                                                  {"DB_SRV=" + link.Server()});
        ASSERT_GT(child, 0);
        ASSERT_EQ(stationtest::AwaitStationStart(out, child), "LoadGUICompleted OK!") << Tail();
        const Seen named = WaitForLine(R"(\*\*\* (\S+) POWER_ON V)", 0, 60000);
        ASSERT_TRUE(named.Found()) << Tail();
        station = named.groups[0];
        ASSERT_TRUE(WaitForLine("Payments enabled\\.", 0, 120000).Found()) << Tail();
        // The back office pays the credit in; the station books it as a money record.
        Sql("INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1, CMD_PARAM2) VALUES ('BACKOFFICE_1', '" +
            station + "', 'PAYIN', " + std::to_string(kCredit) + ", '1002')");
        ASSERT_TRUE(stationtest::WaitForProgram([&] { return Balance() >= kCredit; }, 60000))
            << "the pay-in was not booked" << Tail();
    }

    void TearDown() override
    {
        link.SetMode(stationtest::TcpForwarder::Mode::Pass);
        stationtest::StopStationProgram(child);
    }

    // ---- the station's output --------------------------------------------------------------------

    std::string From(size_t from) const
    {
        std::ifstream in(out);
        in.seekg(static_cast<std::streamoff>(from));
        std::stringstream read;
        read << in.rdbuf();
        return read.str();
    }
    size_t Mark() const { return ReadFile(out).size(); }
    std::string Tail() const
    {
        const std::string all = ReadFile(out);
        return "\n--- the station's last lines ---\n" + all.substr(all.size() > 6000 ? all.size() - 6000 : 0);
    }
    // The first match after byte `from` (waiting, stretched as every wait on a whole program).
    Seen WaitForLine(const std::string& pattern, size_t from, unsigned ms)
    {
        const std::regex re(pattern);
        Seen seen;
        stationtest::WaitForProgram(
            [&] {
                const std::string text = From(from);
                std::smatch m;
                if (std::regex_search(text, m, re)) {
                    seen.end = from + static_cast<size_t>(m.position(0) + m.length(0));
                    for (size_t i = 1; i < m.size(); ++i)
                        seen.groups.push_back(m[i].str());
                    return true;
                }
                int status = 0;
                if (child > 0 && ::waitpid(child, &status, WNOHANG) == child) {
                    child = -1;
                    ADD_FAILURE() << "the program ended";
                }
                return child <= 0;
            },
            ms);
        return seen;
    }
    // Waits until both devices say their money in is "enabled" or "inhibited".
    bool DevicesSay(const std::string& state) { return stationtest::AcceptorsSay(*devices, {"coin", "bill"}, state); }

    // ---- the master ----------------------------------------------------------------------------

    // Holds the round when it enters the phase and waits for the hold: the held round's id. A round
    // held already goes on to that phase (at once when it is held there).
    int64_t HoldAt(int phase)
    {
        const std::string now = master->Control("status");
        const bool paused = now.find("\"paused\": true") != std::string::npos;
        if (paused && stationtest::MasterSimNumber(now, "phase") == phase)
            return stationtest::MasterSimNumber(now, "game_id");
        master->Control("pause", "[" + std::to_string(phase) + "]");
        if (paused)
            Go();
        int64_t game = 0;
        const bool held = stationtest::WaitForProgram(
            [&] {
                const std::string s = master->Control("status");
                if (s.find("\"paused\": true") == std::string::npos || stationtest::MasterSimNumber(s, "phase") != phase)
                    return false;
                game = stationtest::MasterSimNumber(s, "game_id");
                return true;
            },
            120000);
        EXPECT_TRUE(held) << "the master never held its round at phase " << phase;
        return game;
    }
    void Go() { master->Control("resume"); }

    // ---- the rows of the database ------------------------------------------------------------------

    void Sql(const std::string& statement)
    {
        IBPP::Database db = stationtest::TestDatabase::Get().Connect();
        stationtest::ExecuteRetried(db, statement);
        db->Disconnect();
    }
    int64_t Number(const std::string& sql)
    {
        IBPP::Database db = stationtest::TestDatabase::Get().Connect();
        const int64_t value = stationtest::QueryNumber(db, sql, station);
        db->Disconnect();
        return value;
    }
    int64_t Balance()
    {
        IBPP::Database db = stationtest::TestDatabase::Get().Connect();
        const int64_t value = stationtest::ReadPlayerCredit(db, station);
        db->Disconnect();
        return value;
    }
    // The money the rows moved for the station: money records in less out, credits from the game
    // account less those to it.
    int64_t Moved()
    {
        return Number("SELECT COALESCE(SUM(IIF(MON_DIRECTION = 'IN', MON_CREDIT_VALUE, IIF(MON_DIRECTION = 'OUT', "
                      "-MON_CREDIT_VALUE, 0))), 0) FROM MONETARY WHERE CLIENT_IP = ?") +
               Number("SELECT COALESCE(SUM(IIF(TO_IP = CLIENT, CREDIT_VALUE, -CREDIT_VALUE)), 0) FROM "
                      "(SELECT CAST(? AS VARCHAR(64)) AS CLIENT FROM RDB$DATABASE) s JOIN CREDIT_TRANSFERS t ON "
                      "(t.FROM_IP = s.CLIENT AND t.TO_IP = 'RARAVIZE') OR (t.FROM_IP = 'RARAVIZE' AND t.TO_IP = s.CLIENT)");
    }
    // The credit the player screen shows last, in cents (-1: none shown).
    int64_t ShownCredit(size_t from)
    {
        const std::string text = From(from);
        const std::regex re(R"(Player screen: credit ([0-9.,]+) \S+, bet)");
        int64_t cents = -1;
        for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) {
            std::string digits;
            for (char c : (*it)[1].str())
                if (c >= '0' && c <= '9')
                    digits += c;
            cents = std::stoll(digits);
        }
        return cents;
    }

    // The money rows of everything so far are exact, at a moment the round stands still.
    void ExpectMoneyExact(const std::string& when)
    {
        SCOPED_TRACE(when);
        // What a round books is one transaction: read together they agree at any committed point.
        EXPECT_EQ(Balance(), Moved()) << "the balance meters against MONETARY and CREDIT_TRANSFERS";
        EXPECT_EQ(Number("SELECT COUNT(*) FROM (SELECT GAME_ID FROM CREDIT_TRANSFERS WHERE FROM_IP = 'RARAVIZE' AND "
                         "TO_IP = ? AND GAME_ID > 0 GROUP BY GAME_ID HAVING COUNT(*) > 1)"),
                  0)
            << "a round's win paid twice";
        EXPECT_EQ(Number("SELECT COUNT(*) FROM (SELECT GAME_ID FROM CREDIT_TRANSFERS WHERE FROM_IP = ? AND "
                         "TO_IP = 'RARAVIZE' AND GAME_ID > 0 GROUP BY GAME_ID, CREDIT_TYPE HAVING COUNT(*) > 1)"),
                  0)
            << "a round's bets taken twice";
        // The screen follows the database within a credit poll.
        const int64_t balance = Balance();
        EXPECT_TRUE(stationtest::WaitForProgram([&] { return ShownCredit(0) == balance; }, 30000))
            << "the screen shows " << ShownCredit(0) << ", the database holds " << balance;
    }

    // ---- one row ---------------------------------------------------------------------------------

    void Play(const Row& row)
    {
        SCOPED_TRACE(Describe(row));
        const auto rowStart = Clock::now();
        const size_t before = Mark();
        const int64_t game = HoldAt(row.holdPhase);
        ASSERT_GT(game, 0);
        // The station stands at the moment: registered in the held round and, where the moment is
        // within the round, past the row's line; at phase 20 it waits for the round to open.
        size_t at = before;
        if (row.holdPhase != 20) {
            const Seen registered =
                WaitForLine("Client registration OK\\. Game ID=" + std::to_string(game) + "\\b", before, 60000);
            ASSERT_TRUE(registered.Found()) << "not registered in round " << game << Tail();
            at = registered.end;
            if (row.stationLine != nullptr) {
                const Seen there = WaitForLine(row.stationLine, at, 60000);
                ASSERT_TRUE(there.Found()) << "never at " << row.moment << Tail();
                at = there.end;
            }
        }

        const size_t cut = Mark();
        const size_t devicesAtCut = ReadFile(dir / "devices.log").size();
        const auto cutAt = Clock::now();
        if (row.cut == Cut::Reset) {
            link.SetMode(stationtest::TcpForwarder::Mode::Refuse);
            link.ResetAll();
        } else {
            link.SetMode(stationtest::TcpForwarder::Mode::Silent);
        }
        if (row.releaseOnLoss) {
            ASSERT_TRUE(WaitForLine("Database connection lost", cut, 60000).Found()) << Tail();
        }
        if (row.holdPhase == 35)
            master->Control("next_phase");   // the winning number, into the station's silent database
        Go();
        // A long outage is looked at while it lasts; a blink only afterwards, from what the station
        // and the devices wrote (looking must not make it longer).
        if (row.seconds > 30) {
            EXPECT_TRUE(WaitForLine("Database connection lost", cut, 60000).Found())
                << "the station never found its database away" << Tail();
            EXPECT_TRUE(DevicesSay("inhibited")) << "the acceptors took money while the database was away";
        }
        const auto away = std::chrono::seconds(row.seconds);
        while (Clock::now() - cutAt < away)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));   // the cut's own length
        const size_t back = Mark();
        link.SetMode(stationtest::TcpForwarder::Mode::Pass);
        const size_t lostAt = From(cut).substr(0, back - cut).find("Database connection lost");
        const size_t lost = lostAt == std::string::npos ? lostAt : cut + lostAt;
        // A reset is found at the station's next request (it makes one every second); a silence only
        // when a request outlasts its time-out.
        if (row.cut == Cut::Reset) {
            EXPECT_NE(lost, std::string::npos) << "the station never found its database away" << Tail();
        }

        // Played again by itself: a round after the held one (or the held one itself, when its
        // registration still comes after the return) from registration to unregistration.
        int64_t next = 0;
        size_t from = back;
        for (int tries = 0; tries < 4 && next == 0; ++tries) {
            const Seen registered = WaitForLine(R"(Client registration OK\. Game ID=(\d+))", from, 180000);
            ASSERT_TRUE(registered.Found()) << "no round played after the return" << Tail();
            const int64_t id = std::stoll(registered.groups[0]);
            from = registered.end;
            if (id > game || (id == game && row.holdPhase == 20))
                next = id;
        }
        ASSERT_GT(next, 0) << Tail();
        ASSERT_TRUE(WaitForLine("Unregister from game\\(" + std::to_string(next) + "\\)", from, 120000).Found())
            << Tail();
        const Seen ended = WaitForLine("Unregister OK\\.", from, 60000);
        ASSERT_TRUE(ended.Found()) << Tail();

        const std::string during = From(cut).substr(0, ended.end - cut);
        for (const char* fault : {"can not unregister", "UN_RegistrationError", "Error removing the registration",
                                  "RESTART may solve", "can not register in game"})
            EXPECT_EQ(during.find(fault), std::string::npos) << "\"" << fault << "\"" << Tail();
        if (lost != std::string::npos && back > lost) {
            // One box while the database was away: the lock's, said once and not flipped to another
            // (a bet's box the auto-play raised as the loss was found may come before it).
            const std::string outage = From(lost).substr(0, back - lost);
            const size_t lockBox = outage.find("Player screen: message box: --- DATABASE CONNECTION LOST ---");
            size_t boxes = 0;
            for (size_t p = outage.find("Player screen: message box: ", lockBox == std::string::npos ? 0 : lockBox);
                 p != std::string::npos; p = outage.find("Player screen: message box: ", p + 1))
                ++boxes;
            EXPECT_LE(boxes, 1u) << outage;
            size_t lines = 0;
            for (char c : outage)
                lines += c == '\n';
            const double minutes = std::chrono::duration<double>(Clock::now() - cutAt).count() / 60.0;
            std::printf("row \"%s\": %zu lines logged while the database was away (%.1f a minute)\n",
                        Describe(row).c_str(), lines, static_cast<double>(lines) / std::max(minutes, 0.05));
        }
        if (lost != std::string::npos) {
            const std::string noted = ReadFile(dir / "devices.log").substr(devicesAtCut);
            for (const char* device : {"coin", "bill"})
                EXPECT_NE(noted.find(std::string(device) + " money in inhibited"), std::string::npos)
                    << device << " took money while the database was away\n" << noted;
        }
        EXPECT_TRUE(DevicesSay("enabled")) << "the acceptors stayed off after the return";

        // Still between rounds (the next round held at its start), the money rows.
        HoldAt(20);
        ExpectMoneyExact(Describe(row));
        std::printf("row \"%s\": %.0f s\n", Describe(row).c_str(),
                    std::chrono::duration<double>(Clock::now() - rowStart).count());
        std::fflush(stdout);
    }

    void PlayAll(const std::vector<Row>& rows)
    {
        // Every row starts from a round held at its start, as the rows after the first find it: a
        // station slow to come up (a loaded two-core machine) may have missed the registration of
        // the round that was running when it came, and a hold later in that round would wait for a
        // station that never joins it.
        ASSERT_GT(HoldAt(20), 0) << Tail();
        for (const Row& row : rows) {
            Play(row);
            if (HasFatalFailure())
                return;
        }
    }

    static constexpr int64_t kCredit = 100000;   // 1000.00

    std::unique_ptr<stationtest::PrivateDisplay> display;
    stationtest::TempDir dir{"program-blink"};
    const std::string out = dir / "station.out";
    std::unique_ptr<stationtest::DeviceSim> devices;
    stationtest::TcpForwarder link{stationtest::TcpForwarder::LocalFirebirdPort()};
    std::unique_ptr<stationtest::MasterSim> master;
    pid_t child = -1;
    std::string station;
};

// The moments of the round itself: betting, bets closed, the win shown (paid into a database that
// has fallen silent).
TEST_F(RoundBlink, DuringTheRoundTheStationPlaysAgainByItselfWithTheMoneyExact)
{
    const std::vector<Row> rows = {
        {"betting", 22, nullptr, Cut::Reset, 3, false},
        {"bets closed", 30, "Bets are denied\\.", Cut::Reset, 3, false},
        {"win shown", 35, "Bets are denied\\.", Cut::Silent, 3, false},
        {"betting", 22, nullptr, Cut::Reset, 60, false},
        {"bets closed", 30, "Bets are denied\\.", Cut::Reset, 60, false},
        {"win shown", 35, "Bets are denied\\.", Cut::Silent, 60, false},
    };
    PlayAll(rows);
}

// The moments of the round's end and the next one's start: waiting for the screens (the database
// reset), the unregistration (the database fallen silent while the screens finish), the registration
// (the database found away before betting opens).
TEST_F(RoundBlink, AtTheRoundsEndAndStartTheStationPlaysAgainByItselfWithTheMoneyExact)
{
    const std::vector<Row> rows = {
        {"waiting for the GUI", 40, "Waiting for GUI to finish", Cut::Reset, 3, false},
        {"unregistration", 40, "Waiting for GUI to finish", Cut::Silent, 3, false},
        {"registration", 20, nullptr, Cut::Reset, 3, true},
        {"waiting for the GUI", 40, "Waiting for GUI to finish", Cut::Reset, 60, false},
        {"unregistration", 40, "Waiting for GUI to finish", Cut::Silent, 60, false},
        {"registration", 20, nullptr, Cut::Reset, 60, true},
    };
    PlayAll(rows);
}

} // namespace
