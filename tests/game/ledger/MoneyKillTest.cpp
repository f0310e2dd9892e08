// The money station program (MoneyStationMain.cpp) killed at chosen points around its money
// movements and started again: after every restart the station's money rows and its meters, read
// on a connection of the test's own, agree to the credit. The kill points are counted in the
// statements that move money or meters, so each point is the same in every run; a seed picks them,
// and the check must hold for whichever it picks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/fb/IBPP.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/TempDir.h"

namespace {

// Reads on a connection of its own, read committed.
class Rows {
public:
    Rows() : mDb(stationtest::TestDatabase::Get().Connect()) {}
    ~Rows() { mDb->Disconnect(); }
    int64_t Value(const std::string& sql, const std::string& station)
    {
        IBPP::Transaction tr = IBPP::TransactionFactory(mDb, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(mDb, tr);
        st->Prepare(sql);
        for (int i = 1; i <= st->Parameters(); ++i)
            st->Set(i, station);
        st->Execute();
        int64_t value = 0;
        if (st->Fetch()) st->Get(1, value);
        st.clear();
        tr->Commit();
        return value;
    }
    int64_t Meter(const std::string& station, int32_t key)
    {
        return Value("SELECT COALESCE(SUM(COUNTER_VALUE), 0) FROM DIGITAL_COUNTERS WHERE CLIENT_IP = ? AND "
                     "COUNTER_INDEX = " + std::to_string(key),
                     station);
    }

private:
    IBPP::Database mDb;
};

// Every meter of the script and what the station's rows say it must read.
struct MeterRule {
    int32_t key;
    const char* fromRows;   // one value, the station's id bound to every marker
};

const std::vector<MeterRule>& Rules()
{
    static const std::vector<MeterRule> rules = {
        // Money in: every confirmed record; of it the attendant's (1002) and the bills' (2004).
        {51, "SELECT COALESCE(SUM(MON_CREDIT_VALUE), 0) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'IN' "
             "AND MON_CONFIRMED = 1"},
        {-1, "SELECT COALESCE(SUM(MON_CREDIT_VALUE), 0) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'IN' "
             "AND MON_CONFIRMED = 1"},
        {700, "SELECT COALESCE(SUM(MON_CREDIT_VALUE), 0) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'IN' "
              "AND MON_CONFIRMED = 1 AND MON_C_ID = 1002"},
        {500, "SELECT COALESCE(SUM(MON_CREDIT_VALUE), 0) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'IN' "
              "AND MON_CONFIRMED = 1 AND MON_C_ID = 1002"},
        {320, "SELECT COUNT(*) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'IN' AND MON_CONFIRMED = 1 "
              "AND MON_C_ID = 2004"},
        {323, "SELECT 10 * COUNT(*) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'IN' AND MON_CONFIRMED = 1 "
              "AND MON_C_ID = 2004"},
        // Money out, less what an aborted payout gave back; of it the attendant's handpay.
        {52, "SELECT (SELECT COALESCE(SUM(MON_CREDIT_VALUE), 0) FROM MONETARY WHERE CLIENT_IP = ? AND "
             "MON_DIRECTION = 'OUT') - (SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE TO_IP = ? "
             "AND REASON = 'Payout Abort') FROM RDB$DATABASE"},
        {-2, "SELECT (SELECT COALESCE(SUM(MON_CREDIT_VALUE), 0) FROM MONETARY WHERE CLIENT_IP = ? AND "
             "MON_DIRECTION = 'OUT') - (SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE TO_IP = ? "
             "AND REASON = 'Payout Abort') FROM RDB$DATABASE"},
        {504, "SELECT COALESCE(SUM(MON_CREDIT_VALUE), 0) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'OUT' "
              "AND MON_C_ID = 1002"},
        {501, "SELECT COALESCE(SUM(MON_CREDIT_VALUE), 0) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'OUT' "
              "AND MON_C_ID IN (1003, 1004, 1011)"},
        // Bets: every transfer to the game account; rounds played: the rounds with bets.
        {53, "SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE FROM_IP = ? AND TO_IP = 'RARAVIZE'"},
        {-3, "SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE FROM_IP = ? AND TO_IP = 'RARAVIZE'"},
        {300, "SELECT COUNT(DISTINCT GAME_ID) FROM CREDIT_TRANSFERS WHERE FROM_IP = ? AND TO_IP = 'RARAVIZE'"},
        // Wins: every transfer from the game account but the aborted payouts; by kind.
        {54, "SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE TO_IP = ? AND FROM_IP = 'RARAVIZE' "
             "AND REASON <> 'Payout Abort'"},
        {-4, "SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE TO_IP = ? AND FROM_IP = 'RARAVIZE' "
             "AND REASON <> 'Payout Abort'"},
        {565, "SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE TO_IP = ? AND FROM_IP = 'RARAVIZE' "
              "AND REASON = 'Raravize'"},
        {563, "SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE TO_IP = ? AND FROM_IP = 'RARAVIZE' "
              "AND REASON = 'Jackpot Win'"},
        {517, "SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE TO_IP = ? AND FROM_IP = 'RARAVIZE' "
              "AND REASON = 'Jackpot Win'"},
        {518, "SELECT COUNT(*) FROM CREDIT_TRANSFERS WHERE TO_IP = ? AND FROM_IP = 'RARAVIZE' AND REASON = 'Jackpot Win'"},
    };
    return rules;
}

class MoneyKill : public ::testing::Test {
protected:
    // Starts the program with the script (or only its start-up) and waits for it to end, at most
    // 60 s; its exit status, or -1 when it had to be stopped.
    int Run(bool movements, int pass, long killAt)
    {
        auto& database = stationtest::TestDatabase::Get();
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back("MONEY_STATION_ID=" + station);
        env.push_back("MONEY_STATION_DB_SERVER=" + database.Server());
        env.push_back("MONEY_STATION_DB_PATH=" + database.Path());
        env.push_back("MONEY_STATION_DB_USER=" + database.ScrambledUser());
        env.push_back("MONEY_STATION_DB_PASS=" + database.ScrambledPassword());
        env.push_back("MONEY_STATION_PASS=" + std::to_string(pass));
        env.push_back("MONEY_STATION_KILL_AT=" + std::to_string(killAt));
        env.push_back(std::string("MONEY_STATION_SCRIPT=") + (movements ? "movements" : "start"));
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string program = MONEY_STATION_PROGRAM;
        const std::string out = dir / "station.out";
        std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
        const pid_t pid = fork();
        if (pid == 0) {
            FILE* f = std::fopen(out.c_str(), "w");
            if (f) {
                dup2(fileno(f), 1);
                dup2(fileno(f), 2);
            }
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        if (pid < 0) return -1;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the money station did not end within 60 s";
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        output = text.str();
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Every meter of the script equals what the rows say.
    void ExpectMetersAgreeWithRows(const std::string& when)
    {
        for (const MeterRule& rule : Rules())
            EXPECT_EQ(rows.Meter(station, rule.key), rows.Value(rule.fromRows, station))
                << "meter " << rule.key << " " << when;
    }

    stationtest::TempDir dir{"money-kill"};
    std::string station = "MK_" + std::to_string(getpid());
    std::string output;
    Rows rows;
};

TEST_F(MoneyKill, MetersAgreeWithTheMoneyRowsWhereverTheStationIsKilled)
{
    // A whole run tells how many statements move money or meters in one script.
    ASSERT_EQ(Run(true, 0, 0), 0) << output;
    const auto at = output.find("money statements: ");
    ASSERT_NE(at, std::string::npos) << output;
    const long statements = std::atol(output.c_str() + at + 18);
    ASSERT_GT(statements, 20);
    ExpectMetersAgreeWithRows("after a whole run");
    const int64_t inAfterOne = rows.Meter(station, 51);
    EXPECT_EQ(inAfterOne, 6600) << "the attendant's 50.00, the bill's 10.00 and the transfer's 6.00 in credits";

    std::mt19937 seed(117);
    std::uniform_int_distribution<long> point(1, statements);
    for (int pass = 1; pass <= 6; ++pass) {
        const long killAt = point(seed);
        const int status = Run(true, pass, killAt);
        EXPECT_EQ(status, 128 + SIGKILL) << "killed before money statement " << killAt << ": " << output;
        ASSERT_EQ(Run(false, pass, 0), 0) << "restart after a kill at " << killAt << ": " << output;
        ExpectMetersAgreeWithRows("after a kill before money statement " + std::to_string(killAt));
    }
    // A run after all of them still books everything.
    ASSERT_EQ(Run(true, 7, 0), 0) << output;
    ExpectMetersAgreeWithRows("after a whole run following the kills");
}

// Killed at statements inside a transfer of three kinds (in, then out): each movement is booked
// with all its kinds or with none, never with some, and the meters agree with the rows.
TEST_F(MoneyKill, AStopBetweenTheKindsOfATransferLeavesNoKindBookedAlone)
{
    ASSERT_EQ(Run(true, 20, 0), 0) << output;
    const auto from = output.find("kinds from: ");
    const auto to = output.find("kinds to: ");
    ASSERT_NE(from, std::string::npos) << output;
    ASSERT_NE(to, std::string::npos) << output;
    const long first = std::atol(output.c_str() + from + 12) + 1;
    // A run on rows an earlier run left may send a statement fewer before the transfer (a meter row
    // that is there already): the last point stays clear of the script's end.
    const long last = std::atol(output.c_str() + to + 10) - 2;
    ASSERT_GT(last - first, 6) << "the transfer's statements";
    // Up to twelve points, spread over both movements, from the transfer's first statement on.
    std::vector<long> points;
    const long span = last - first;
    for (long i = 0; i < 12; ++i)
        points.push_back(first + span * i / 11);
    points.erase(std::unique(points.begin(), points.end()), points.end());
    int pass = 21;
    for (long killAt : points) {
        EXPECT_EQ(Run(true, pass, killAt), 128 + SIGKILL) << "killed before money statement " << killAt << ": " << output;
        ASSERT_EQ(Run(false, pass, 0), 0) << "restart after a kill at " << killAt << ": " << output;
        ++pass;
        // The transfer's rows by money type and credits: in 300/200/100, out 100/50/30.
        const struct {
            const char* direction;
            const char* kinds[3];
        } movements[] = {{"IN", {"1004 AND MON_CREDIT_VALUE = 300", "1003 AND MON_CREDIT_VALUE = 200",
                                 "1011 AND MON_CREDIT_VALUE = 100"}},
                         {"OUT", {"1004 AND MON_CREDIT_VALUE = 100", "1003 AND MON_CREDIT_VALUE = 50",
                                  "1011 AND MON_CREDIT_VALUE = 30"}}};
        for (const auto& [direction, kinds] : movements) {
            std::vector<int64_t> counts;
            for (const char* kind : kinds)
                counts.push_back(rows.Value(std::string("SELECT COUNT(*) FROM MONETARY WHERE CLIENT_IP = ? AND "
                                                        "MON_DIRECTION = '") +
                                                direction + "' AND MON_C_ID = " + kind,
                                            station));
            EXPECT_TRUE(counts[0] == counts[1] && counts[1] == counts[2])
                << direction << " rows by kind " << counts[0] << "/" << counts[1] << "/" << counts[2]
                << " after a kill before money statement " << killAt;
        }
        ExpectMetersAgreeWithRows("after a kill before money statement " + std::to_string(killAt));
    }
}

} // namespace
