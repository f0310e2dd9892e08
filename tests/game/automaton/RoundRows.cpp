/*
 * Gives round tests a view of what a station left in the database and runs the station as a
 * separate process. Check holds one connection, and its Value method fetches a single number; the
 * helpers for bets, wins, counters and registrations are queries built on it. Credits are given
 * through the game database service instead, by a real transfer. RoundStationProgram prepares the
 * child's environment when constructed, and Start launches it. It remembers one process id, so
 * Kill or Terminate must end the running child before Start is called again.
 */
#include "RoundRows.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace satest {

bool WaitUntil(const std::function<bool()>& condition, unsigned timeoutMs)
{
    return stationtest::WaitFor(condition, timeoutMs);
}

Check::Check() : mDb(stationtest::TestDatabase::Get().Connect()) {}

Check::~Check() { mDb->Disconnect(); }

// Parameters are bound by position, texts first and numbers after them, so the text placeholders
// must come first in the SQL. The result -999 means no row and -998 a NULL value.
int64_t Check::Value(const std::string& sql, const std::vector<std::string>& texts, const std::vector<int64_t>& numbers)
{
    // Each call opens its own read-committed transaction, so it sees what the station process has
    // committed up to then.
    IBPP::Transaction tr = IBPP::TransactionFactory(mDb, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(mDb, tr);
    st->Prepare(sql);
    int i = 1;
    for (const auto& t : texts)
        st->Set(i++, t);
    for (int64_t n : numbers)
        st->Set(i++, n);
    st->Execute();
    int64_t value = -999;
    // Get returns true when the column is NULL, which is why true selects the special value.
    if (st->Fetch() && st->Get(1, value))
        value = -998;
    st.clear();
    tr->Commit();
    return value;
}

RoundFacts Facts(Check& check, const std::string& station, int64_t game)
{
    RoundFacts f{};
    f.registered = check.Value("SELECT COUNT(*) FROM GAME_CLIENTS WHERE CLIENT_IP = ? AND GAME_ID = ?", {station}, {game});
    f.savedRows = check.Value("SELECT COUNT(*) FROM BETS_HISTORY WHERE CLIENT_IP = ? AND GAME_ID = ?", {station}, {game});
    // SUM over no rows is NULL and would come back as -998; COALESCE turns a round without
    // transfers into a plain 0.
    f.betTransfers = check.Value(
        "SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE FROM_IP = ? AND TO_IP = 'RARAVIZE' AND GAME_ID = ?",
        {station}, {game});
    f.winTransfers = check.Value(
        "SELECT COALESCE(SUM(CREDIT_VALUE), 0) FROM CREDIT_TRANSFERS WHERE FROM_IP = 'RARAVIZE' AND TO_IP = ? AND GAME_ID = ?",
        {station}, {game});
    // Counting the rows as well as summing them tells one payment of 36 from two of 18.
    f.winRows = check.Value("SELECT COUNT(*) FROM CREDIT_TRANSFERS WHERE FROM_IP = 'RARAVIZE' AND TO_IP = ? AND GAME_ID = ?",
                            {station}, {game});
    return f;
}

// A counter the station does not have yet gives -999, not 0.
int64_t Meter(Check& check, const std::string& station, int32_t key)
{
    return check.Value("SELECT COUNTER_VALUE FROM DIGITAL_COUNTERS WHERE CLIENT_IP = ? AND COUNTER_INDEX = ?", {station},
                       {key});
}

int64_t Balance(Check& check, const std::string& station)
{
    return check.Value("SELECT COALESCE(SUM(COUNTER_VALUE), 0) FROM DIGITAL_COUNTERS WHERE CLIENT_IP = ? AND "
                       "COUNTER_INDEX IN (10, 11, 12)",
                       {station}, {});
}

// Credits paid to the station count as positive and its bets as negative: a bet of 10 and a win of
// 36 give 26. The station is passed three times because each placeholder is filled separately.
int64_t NetFromGame(Check& check, const std::string& station)
{
    return check.Value("SELECT COALESCE(SUM(IIF(TO_IP = ?, CREDIT_VALUE, -CREDIT_VALUE)), 0) FROM CREDIT_TRANSFERS "
                       "WHERE (FROM_IP = ? AND TO_IP = 'RARAVIZE') OR (FROM_IP = 'RARAVIZE' AND TO_IP = ?)",
                       {station, station, station}, {});
}

int64_t RegisteredRound(Check& check, const std::string& station)
{
    // MAX over no registrations is NULL, so Value gives -998, which the next line turns into 0.
    const int64_t game = check.Value("SELECT MAX(GAME_ID) FROM GAME_CLIENTS WHERE CLIENT_IP = ?", {station}, {});
    return game > 0 ? game : 0;
}

void Give(TDBManager& db, const std::string& station, int64_t credits)
{
    const int r = db.ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, auto&, auto&) { return p->transfer_credit("Test credit", 0, "RARAVIZE", station, credits, 11); },
        -9);
    // A fatal assertion needs a void function and only returns from this one; the calling test
    // goes on unless it checks for the failure itself.
    ASSERT_EQ(r, 0);
}

RoundStationProgram::RoundStationProgram(const std::string& station, const std::string& bet,
                                         const std::string& master, const std::string& output)
    : mOutput(output)
{
    // Made before the fork: the child only executes.
    auto& database = stationtest::TestDatabase::Get();
    // With a master given, an inherited STATION_MASTER_HOST is skipped so that the child finds
    // only the new entry. Without one, the inherited value is passed on.
    for (char** e = environ; *e; ++e)
        if (master.empty() || std::string(*e).rfind("STATION_MASTER_HOST=", 0) != 0)
            mEnv.emplace_back(*e);
    if (!master.empty())
        mEnv.push_back("STATION_MASTER_HOST=" + master);
    mEnv.push_back("ROUND_STATION_ID=" + station);
    if (!bet.empty())
        mEnv.push_back("ROUND_STATION_BET=" + bet);
    if (!output.empty())
        mEnv.push_back("ROUND_STATION_LOG=" + output + ".log");
    mEnv.push_back("ROUND_STATION_DB_SERVER=" + database.Server());
    mEnv.push_back("ROUND_STATION_DB_PATH=" + database.Path());
    mEnv.push_back("ROUND_STATION_DB_USER=" + database.ScrambledUser());
    mEnv.push_back("ROUND_STATION_DB_PASS=" + database.ScrambledPassword());
}

RoundStationProgram::~RoundStationProgram() { Kill(); }

pid_t RoundStationProgram::Start()
{
    const std::string program = ROUND_STATION_PROGRAM;
    std::vector<char*> envp;
    // The pointers refer to the strings inside mEnv, so mEnv must not change between here and
    // execve.
    for (auto& e : mEnv)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
    // Appending keeps the output of earlier starts. The descriptor itself closes on execve, while
    // the copies made by dup2 stay open as the child's output and error streams.
    const int out = mOutput.empty() ? -1 : ::open(mOutput.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    mPid = fork();
    // Between fork and execve the child may make only async-signal-safe calls if the test process
    // has other threads, so everything that allocates is done above.
    if (mPid == 0) {
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and buffered output copied
        // from the parent; 127 is the shell's usual code for a command that cannot be run.
        _exit(127);
    }
    if (out >= 0)
        ::close(out);
    return mPid;
}

void RoundStationProgram::Kill()
{
    // Does nothing if no child was started, fork failed or the child has already been collected,
    // so the destructor can call it in every case.
    if (mPid <= 0)
        return;
    kill(mPid, SIGKILL);
    // SIGKILL cannot be caught, so the blocking wait comes to an end; it also removes the zombie
    // entry.
    waitpid(mPid, nullptr, 0);
    mPid = -1;
}

bool RoundStationProgram::Terminate(unsigned timeoutMs)
{
    if (mPid <= 0)
        return true;
    kill(mPid, SIGTERM);
    // Checks without blocking until the child has been collected or the time is up. After a
    // timeout mPid is kept, so Kill or the destructor can still end the process.
    const bool ended = WaitUntil([&] { return waitpid(mPid, nullptr, WNOHANG) == mPid; }, timeoutMs);
    if (ended)
        mPid = -1;
    return ended;
}

} // namespace satest
