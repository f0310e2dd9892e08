// The round against a master that misbehaves: the round station program (the real master link,
// round automaton, game client and ledger on the test database) plays the rounds of our master
// simulator with a bet of 5 on 17 each round, while the simulator answers "GetGameState" with too
// few items or an item of the wrong type, or goes through its database error window. What the
// rounds leave (registration, saved bets, transfers, the balance meters) is read back on a
// connection of the test's own.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "RoundRows.h"
#include "db/TDBManager.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/TempDir.h"
#include "support/game/MasterSim.h"
#include "support/fwk/Text.h"

namespace satest {
namespace {

constexpr int64_t kCredit = 500;
constexpr int64_t kStake = 5;
constexpr int64_t kWin = 36 * kStake;   // the master's number is always 17

// One simulator for these tests, running rounds and writing the master's rows.
stationtest::MasterSim& FaultSim()
{
    static stationtest::MasterSim* sim = [] {
        auto& db = stationtest::TestDatabase::Get();
        stationtest::MasterSim::Options options;
        options.database = db.ConnectionString();
        options.databaseUser = db.User();
        options.databasePassword = db.Password();
        options.cycle = true;
        options.pointEnvironment = false;
        auto* s = new stationtest::MasterSim(options);
        s->Control("set_pace", R"([{"init": 0.3, "starting": 0.6, "bets_open": 2.4, "closing": 0.6,
                                     "reading": 3, "finishing": 1.2}])");
        return s;
    }();
    return *sim;
}

using stationtest::ReadFile;

class MasterFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& sim = FaultSim();
        sim.Control("clear_faults");
        sim.Control("end_db_error");
        sim.Control("set_win_number", "[17, -1]");
        // A station name no earlier run left rows for (the test database outlives a run).
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (int run = 1; station.empty() || check.Value("SELECT COUNT(*) FROM CREDIT_TRANSFERS WHERE TO_IP = ?",
                                                         {station}, {}) > 0;
             ++run)
            station = ("MF" + std::to_string(run) + "_" + name).substr(0, 64);
        {
            auto manager = stationtest::MakeManager();
            Give(*manager, station, kCredit);
        }
        output = dir / "round.out";
        program = std::make_unique<RoundStationProgram>(station, "17:" + std::to_string(kStake), sim.Address(),
                                                        output);
        ASSERT_GT(program->Start(), 0);
        // The station plays: it has registered in a round.
        ASSERT_TRUE(WaitUntil([&] { return RegisteredRound(check, station) > 0; }, 60000))
            << "the station never registered\n" << ReadFile(output);
    }
    void TearDown() override
    {
        program.reset();
        FaultSim().Control("clear_faults");
        FaultSim().Control("end_db_error");
        // A pause a failed test left armed or begun (no round enters phase -1).
        FaultSim().Control("pause", R"({"at_phase": -1})");
        FaultSim().Control("resume");
    }

    // The round in which the fault armed with the control call began (once it has).
    int64_t Arm(const std::string& method, const std::string& json, const std::string& which)
    {
        const int64_t before = FaultRound(which);
        FaultSim().Control(method, json);
        int64_t round = 0;
        EXPECT_TRUE(WaitUntil([&] { return (round = FaultRound(which)) != before; }, 30000)) << which << " never began";
        return round;
    }
    // The database error window of SECONDS begun in phase 35 of a round whose bet the station has
    // already debited: the simulator stops in phase 35, the window starts once the debit is in the
    // database, then the round goes on. (Arming the window on the phase alone races the station's
    // debit on a loaded machine.) Returns the round, 0 if no round had a debit to wait for.
    int64_t ArmDbErrorAfterDebit(int seconds)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            FaultSim().Control("pause", R"({"at_phase": 35})");
            int64_t game = 0;
            const bool paused = WaitUntil([&] {
                const std::string status = FaultSim().Control("status");
                if (status.find("\"paused\": true") == std::string::npos)
                    return false;
                const size_t at = status.find("\"game_id\": ");
                game = at == std::string::npos ? 0 : std::atoll(status.c_str() + at + 11);
                return game > 0;
            }, 60000);
            EXPECT_TRUE(paused) << "the simulator never stopped in phase 35";
            if (!paused)
                return 0;
            // A round the station did not bet in is let go and the next one tried.
            if (WaitUntil([&] { return Facts(check, station, game).betTransfers == kStake; }, 20000)) {
                FaultSim().Control("db_error", "{\"seconds\": " + std::to_string(seconds) + ", \"code\": 51}");
                FaultSim().Control("resume");
                return game;
            }
            FaultSim().Control("resume");
        }
        ADD_FAILURE() << "the station debited no bet in three rounds\n" << ReadFile(output);
        return 0;
    }
    static int64_t FaultRound(const std::string& which)
    {
        const std::string status = FaultSim().Control("status");
        const size_t games = status.find("\"fault_games\"");
        const std::string quoted = "\"" + which + "\": ";
        const size_t at = status.find(quoted, games);
        return at == std::string::npos ? -1 : std::atoll(status.c_str() + at + quoted.size());
    }
    // The station reconnecting: it probes the master (calls without parameters) after the fault.
    void AwaitProbe(int64_t since)
    {
        ASSERT_TRUE(WaitUntil([&] {
            for (const auto& call : FaultSim().Calls("GetGameState", since))
                if (call.params == "[]")
                    return true;
            return false;
        }, 30000)) << "the station never took the master for lost\n" << ReadFile(output);
    }
    // The station has finished the round (left it) and plays a later one.
    void AwaitPlayingAfter(int64_t round)
    {
        ASSERT_TRUE(WaitUntil([&] { return RegisteredRound(check, station) > round; }, 90000))
            << "the station never played after round " << round << "\n" << ReadFile(output);
    }
    // Nothing lost or counted twice: the credit is what the game account paid less what it took.
    void ExpectBalanceMatchesTransfers() { EXPECT_EQ(Balance(check, station), NetFromGame(check, station)); }

    stationtest::TempDir dir{"master-faults"};
    std::string station;
    std::string output;
    Check check;
    std::unique_ptr<RoundStationProgram> program;
};

struct ShortCase {
    const char* name;
    const char* fault;   // reply_fault arguments
    bool stream;         // long enough for the station to take the master for lost
};

void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.name; }

class ShortReplies : public MasterFaults, public ::testing::WithParamInterface<ShortCase> {};

// Three items ([phase, item 1, game id]) while the ball spins: the winning number is missing, and
// a missing number is no number 0. The round is paid with the master's number.
TEST_P(ShortReplies, DuringTheSpinNeverPayANumberTheMasterDidNotSend)
{
    const ShortCase& c = GetParam();
    const int64_t since = FaultSim().LastSeq();
    const int64_t round = Arm("reply_fault", c.fault, "reply");
    if (c.stream) {
        AwaitProbe(since);
        FaultSim().Control("clear_reply_fault");
    }
    AwaitPlayingAfter(round);
    ASSERT_TRUE(WaitUntil([&] { return Facts(check, station, round).registered == 0; })) << ReadFile(output);
    const RoundFacts f = Facts(check, station, round);
    EXPECT_EQ(f.betTransfers, kStake);
    EXPECT_EQ(f.winTransfers, kWin) << ReadFile(output);
    EXPECT_EQ(f.winRows, 1);
    const std::string log = ReadFile(output);
    EXPECT_EQ(log.find("WINNUMBER=0"), std::string::npos) << log;
    EXPECT_NE(log.find("GetGameState answer not usable (3 items)"), std::string::npos) << log;
    ExpectBalanceMatchesTransfers();
}

INSTANTIATE_TEST_SUITE_P(
    Master, ShortReplies,
    ::testing::Values(ShortCase{"ThreeReplies", R"({"items": 3, "polls": 3, "from_phase": 30})", false},
                      ShortCase{"UntilTheLinkDrops", R"({"items": 3, "polls": -1, "from_phase": 35})", true}),
    [](const ::testing::TestParamInfo<ShortCase>& info) { return std::string(info.param.name); });

// The phase sent as a text while bets are open: the station does not keep betting open on its last
// phase; once no usable answer came for 5 s it takes the master for lost and closes betting, and the
// bets on the table are never saved nor debited after the master closed betting.
TEST_F(MasterFaults, PhaseAsATextClosesBettingInsteadOfKeepingItOpen)
{
    const int64_t since = FaultSim().LastSeq();
    const int64_t round = Arm("reply_fault", R"({"types": {"0": "string"}, "polls": -1, "from_phase": 22})", "reply");
    AwaitProbe(since);
    FaultSim().Control("clear_reply_fault");
    AwaitPlayingAfter(round);
    const RoundFacts f = Facts(check, station, round);
    EXPECT_EQ(f.savedRows, 0);
    EXPECT_EQ(f.betTransfers, 0);
    EXPECT_EQ(f.winTransfers, 0);
    EXPECT_EQ(f.registered, 0);
    EXPECT_NE(ReadFile(output).find("GetGameState answer not usable (item 0 is a string)"), std::string::npos);
    ExpectBalanceMatchesTransfers();
}

// The master's database error window after the bets were debited: the station closes its database
// connection, attempts nothing on it, opens it again after the window, gives the bets of the round
// the master dropped back, clears its registration in that round and plays the next ones.
TEST_F(MasterFaults, DatabaseErrorWindowIsRiddenOutAndPlayGoesOn)
{
    const int64_t round = ArmDbErrorAfterDebit(6);
    ASSERT_GT(round, 0);
    AwaitPlayingAfter(round);
    ASSERT_TRUE(WaitUntil([&] { return Facts(check, station, round).registered == 0; })) << ReadFile(output);
    const RoundFacts f = Facts(check, station, round);
    EXPECT_EQ(f.betTransfers, kStake);
    EXPECT_EQ(f.winTransfers, kStake) << "the bet of the dropped round is given back\n" << ReadFile(output);
    EXPECT_EQ(f.savedRows, 0);
    const std::string log = ReadFile(output);
    EXPECT_NE(log.find("Database connection closed on request"), std::string::npos) << log;
    EXPECT_NE(log.find("Database connection back after"), std::string::npos) << log;
    EXPECT_EQ(log.find("no database object"), std::string::npos) << log;
    EXPECT_EQ(log.find("already registred"), std::string::npos) << log;
    ExpectBalanceMatchesTransfers();
}

// Stopped in the middle of the window: the station ends within its normal bound and leaves its rows
// as they were.
TEST_F(MasterFaults, DatabaseErrorWindowDoesNotHoldTheShutdown)
{
    const int64_t round = ArmDbErrorAfterDebit(120);
    ASSERT_GT(round, 0);
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(output).find("Database connection closed on request") != std::string::npos; },
                          30000))
        << ReadFile(output);
    // The database's own stop waits at most 10 s for queued tasks; nothing should come near that.
    EXPECT_TRUE(program->Terminate(10000)) << "still running\n" << ReadFile(output);
    FaultSim().Control("end_db_error");
    const RoundFacts f = Facts(check, station, round);
    EXPECT_EQ(f.betTransfers, kStake);
    EXPECT_EQ(f.registered, 1) << "the round is left to the recovery of the next start";
    ExpectBalanceMatchesTransfers();
}

} // namespace
} // namespace satest
