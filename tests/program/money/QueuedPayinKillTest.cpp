// The real station program on the KORVA layout, killed (SIGKILL) at a point of a pay-in the
// simulated back office (tools/backoffice) left in the command queue, and started again: every
// queued pay-in is booked exactly once, whatever the point. The test reads the command rows,
// MONETARY and the meters on a connection of its own.
//
// The points are made exact by the database, not by timing: the test holds a row the booking has
// to write (an uncommitted change on its own connection), so the booking cannot commit before the
// kill, and kills the program
//  - after the fetch: as soon as the command's fetch is committed (marked taken, not settled),
//    while the booking is held off at the station's balance row;
//  - in the booking, before its commit: once the booking has booked the money and its meters and
//    waits at the attendant pay-in meter, the last money statement before the command is settled
//    (the station prints each lock conflict of a task);
//  - after the booking: once the command is settled (the booking committed).
// Each case kills the program ten times, each time at its point of another pay-in; after every
// restart all pay-ins so far are reconciled. The contrast: a station stopped in order (SIGTERM)
// while a booking waits ends only once the booking is settled.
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

constexpr int kKillsPerPoint = 10;
constexpr int kAttendantInMeter = 700;
constexpr int kCashableBalance = 11;

using stationtest::ReadFile;

int Occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

enum class Point { AfterTheFetch, BeforeTheCommit, AfterTheBooking };

// An uncommitted change of one meter row of the station on a connection of its own: every other
// writer of the row meets a lock conflict until it is released.
class RowHold {
public:
    RowHold(const std::string& station, int key) : mDb(stationtest::TestDatabase::Get().Connect())
    {
        mTr = IBPP::TransactionFactory(mDb, IBPP::amWrite, IBPP::ilConcurrency, IBPP::lrNoWait);
        mTr->Start();
        IBPP::Statement st = IBPP::StatementFactory(mDb, mTr);
        st->Prepare("UPDATE DIGITAL_COUNTERS SET COUNTER_VALUE = COUNTER_VALUE WHERE CLIENT_IP = ? AND "
                    "COUNTER_INDEX = ?");
        st->Set(1, station);
        st->Set(2, static_cast<int32_t>(key));
        st->Execute();
        mHeld = st->AffectedRows() == 1;
    }
    ~RowHold()
    {
        if (mTr->Started())
            mTr->Rollback();
        mDb->Disconnect();
    }
    bool Held() const { return mHeld; }

private:
    IBPP::Database mDb;
    IBPP::Transaction mTr;
    bool mHeld = false;
};

class QueuedPayinKill : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = std::make_unique<stationtest::PrivateDisplay>();
        if (!display->Ready())
            GTEST_SKIP() << "no X server (Xvfb) could be started";
        stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
        {
            auto manager = stationtest::MakeManager();
            dbparams::SetSpecificParamSync(*manager, "TERMINAL", "TEST", "TERMINAL_FLAVOUR", "KORVA", "Terminal flavour",
                                           "", false);
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "RNG_SERVER", "WHEEL_1", "", "", false);
        }
        IBPP::Database conn = db.Connect();
        IBPP::Transaction tr = IBPP::TransactionFactory(conn, IBPP::amWrite);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(conn, tr);
        st->Execute("UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_MAC_ADDRESS) "
                    "VALUES ('BACKOFFICE_1', 'BACKOFFICE', 'bo1') MATCHING (INSTANCE_ID)");
        st.clear();
        tr->Commit();
        conn->Disconnect();

        stationtest::MasterSim::Options options;
        options.database = db.ConnectionString();
        options.databaseUser = db.User();
        options.databasePassword = db.Password();
        master = std::make_unique<stationtest::MasterSim>(options);   // points STATION_MASTER_HOST at itself
        ASSERT_TRUE(stationtest::LinkLayoutFolders(dir.path(), STATION_RESOURCES_PATH, "KORVA"));
        rows = db.Connect();
    }
    void TearDown() override
    {
        Kill();
        if (rows)
            rows->Disconnect();
    }

    // Starts the program and waits until it takes money; its output goes to a file of this start.
    void Start()
    {
        out = dir / ("station-" + std::to_string(++starts) + ".out");
        child = stationtest::LaunchStationProgram(STATION_PROGRAM_PATH, display->Name(), dir.path(), out);
        ASSERT_GT(child, 0);
        ASSERT_TRUE(WaitForText("Payments enabled.", 120)) << "start " << starts << "\n" << ReadFile(out);
        if (station.empty()) {
            std::smatch id;
            const std::string printed = ReadFile(out);
            ASSERT_TRUE(std::regex_search(printed, id, std::regex(R"(\*\*\* (\S+) POWER_ON V)"))) << printed;
            station = id[1].str();
        }
    }
    void Kill()
    {
        if (child <= 0)
            return;
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        child = -1;
    }
    // Waits (real time, stretched as every wait on a whole program is) until the output of this
    // start holds the text; false when the time is up or the program ended.
    bool WaitForText(const std::string& text, int seconds, int atLeast = 1)
    {
        return stationtest::WaitForProgram(
            [&] {
                if (Occurrences(ReadFile(out), text) >= atLeast)
                    return true;
                int status = 0;
                if (child > 0 && ::waitpid(child, &status, WNOHANG) == child) {
                    child = -1;
                    ADD_FAILURE() << "the program ended: " << ReadFile(out);
                }
                return child <= 0;
            },
            static_cast<unsigned>(seconds * 1000)) &&
               child > 0;
    }
    // The back office queues a pay-in of the cents; the new command's id.
    int64_t Payin(int64_t cents)
    {
        const std::string& path = stationtest::TestDatabase::Get().Path();
        const size_t slash = path.rfind('/');
        std::string name = path.substr(slash + 1);
        name.resize(name.size() - 4);
        const std::string command = "STATION_DEMO_DB_DIR='" + path.substr(0, slash) + "' /usr/bin/python3 '" +
                                    STATION_SOURCE_PATH "/tools/backoffice/backoffice.py' --db '" + name +
                                    "' payin --cents " + std::to_string(cents) + " --station '" + station +
                                    "' >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        queued.push_back(cents);
        return stationtest::QueryNumber(rows, "SELECT MAX(CMD_ID) FROM COMMAND_QUEUE WHERE CMD_NAME = 'PAYIN' AND "
                                              "CMD_FOR = ?",
                                        station);
    }
    // The station's mark of the command: -1 not taken, 0 taken and open, 1 settled.
    int64_t Mark(int64_t id)
    {
        return stationtest::QueryNumber(rows, "SELECT COALESCE(MAX(COALESCE(SETTLED, -2)), -1) FROM COMMAND_EXECUTIONS "
                                              "WHERE CMD_ID = " + std::to_string(id) + " AND CLIENT_IP = ?",
                                        station);
    }
    bool WaitForMark(int64_t id, int64_t mark, int seconds)
    {
        return stationtest::WaitForProgram([&] { return Mark(id) == mark; }, static_cast<unsigned>(seconds * 1000));
    }
    int64_t Number(const std::string& sql) { return stationtest::QueryNumber(rows, sql, station); }

    // Every pay-in queued so far is settled as booked, has one money row of its amount, and the
    // meters agree with the rows.
    void ExpectEachPayinBookedOnce(const std::string& when)
    {
        for (int64_t cents : queued) {
            EXPECT_EQ(Number("SELECT COUNT(*) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'IN' AND "
                             "MON_C_ID = 1002 AND MON_CONFIRMED = 1 AND MON_AMOUNT = " +
                             std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) +
                             std::to_string(cents % 10)),
                      1)
                << "money rows of the pay-in of " << cents << " cents " << when;
        }
        EXPECT_EQ(Number("SELECT COUNT(*) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'IN'"),
                  static_cast<int64_t>(queued.size()))
            << when;
        EXPECT_EQ(Number("SELECT COUNT(*) FROM COMMAND_EXECUTIONS E JOIN COMMAND_QUEUE Q ON Q.CMD_ID = E.CMD_ID "
                         "WHERE E.CLIENT_IP = ? AND Q.CMD_NAME = 'PAYIN' AND E.SETTLED = 1 AND E.SETTLE_RESULT = 0"),
                  static_cast<int64_t>(queued.size()))
            << "every command settled as booked " << when;
        const int64_t credits =
            Number("SELECT COALESCE(SUM(MON_CREDIT_VALUE), 0) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'IN'");
        EXPECT_EQ(Number("SELECT COALESCE(SUM(SETTLE_CREDITS), 0) FROM COMMAND_EXECUTIONS WHERE CLIENT_IP = ? AND "
                         "SETTLED = 1"),
                  credits)
            << when;
        EXPECT_EQ(stationtest::ReadMeterRow(rows, station, kAttendantInMeter), credits) << "attendant pay-in meter " << when;
        EXPECT_EQ(stationtest::ReadMeterRow(rows, station, kCashableBalance), credits) << "cashable balance " << when;
    }

    // One pay-in killed at the point, then the program started again and everything reconciled.
    void KillAt(Point point, int64_t cents)
    {
        std::unique_ptr<RowHold> hold;
        if (point != Point::AfterTheBooking) {
            hold = std::make_unique<RowHold>(station, point == Point::AfterTheFetch ? kCashableBalance
                                                                                    : kAttendantInMeter);
            ASSERT_TRUE(hold->Held()) << "the row exists after the first pay-in";
        }
        const int conflicts = Occurrences(ReadFile(out), "deadlock detected, waiting...");
        const int64_t id = Payin(cents);
        switch (point) {
        case Point::AfterTheFetch:
            ASSERT_TRUE(WaitForMark(id, 0, 60)) << "the pay-in was never taken\n" << ReadFile(out);
            break;
        case Point::BeforeTheCommit: {
            char money[32];
            std::snprintf(money, sizeof money, "MonVal=%lld.%02lld0", static_cast<long long>(cents / 100),
                          static_cast<long long>(cents % 100));
            ASSERT_TRUE(WaitForText(money, 60)) << "the booking never started\n" << ReadFile(out);
            ASSERT_TRUE(WaitForText("deadlock detected, waiting...", 60, conflicts + 1))
                << "the booking never reached the held meter\n" << ReadFile(out);
            break;
        }
        case Point::AfterTheBooking:
            ASSERT_TRUE(WaitForMark(id, 1, 60)) << "the pay-in was never settled\n" << ReadFile(out);
            break;
        }
        Kill();
        EXPECT_NE(Mark(id), -1) << "killed before the fetch";
        if (point != Point::AfterTheBooking) {
            EXPECT_EQ(Mark(id), 0) << "the held row keeps the booking from committing";
        }
        hold.reset();
        Start();
        ASSERT_TRUE(WaitForMark(id, 1, 60)) << "the pay-in taken before the kill was never settled\n" << ReadFile(out);
        ExpectEachPayinBookedOnce("after a kill of pay-in " + std::to_string(queued.size()));
    }

    // The station asked to stop (SIGTERM) while a pay-in's booking waits at the held attendant
    // meter, the hold let go once the station took the signal: the orderly close waits for the
    // booking, and the station ends with the pay-in booked once and "APP_QUIT" stored. Started
    // again, it books nothing more.
    void StopWhileABookingWaits(int64_t cents)
    {
        auto hold = std::make_unique<RowHold>(station, kAttendantInMeter);
        ASSERT_TRUE(hold->Held()) << "the row exists after the first pay-in";
        const int conflicts = Occurrences(ReadFile(out), "deadlock detected, waiting...");
        const int64_t id = Payin(cents);
        ASSERT_TRUE(WaitForText("deadlock detected, waiting...", 60, conflicts + 1))
            << "the booking never reached the held meter\n" << ReadFile(out);
        ASSERT_EQ(::kill(child, SIGTERM), 0);
        ASSERT_TRUE(WaitForText("Signal 15 received. Exiting...", 60)) << ReadFile(out);
        hold.reset();
        int status = 0;
        ASSERT_TRUE(stationtest::WaitForProgram([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 60000))
            << "the station did not end after SIGTERM\n" << ReadFile(out);
        child = -1;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == SIGTERM) << status << "\n" << ReadFile(out);
        EXPECT_EQ(Mark(id), 1) << "the booking under way was settled before the end\n" << ReadFile(out);
        auto manager = stationtest::MakeManager();
        EXPECT_EQ(dbparams::GetSpecificParam(*manager, station, "POWER_STATE").AsString(), "APP_QUIT") << ReadFile(out);
        ExpectEachPayinBookedOnce("after the stop");
        Start();
        ExpectEachPayinBookedOnce("after the start that followed the stop");
    }

    void RunKills(Point point, int64_t firstCents)
    {
        Start();
        // The first pay-in makes the rows the holds take, and is killed after its booking.
        KillAt(Point::AfterTheBooking, firstCents);
        for (int i = 1; i < kKillsPerPoint && !HasFatalFailure(); ++i)
            KillAt(point, firstCents + i);
        EXPECT_EQ(static_cast<int>(queued.size()), kKillsPerPoint);
    }

    std::unique_ptr<stationtest::PrivateDisplay> display;
    std::unique_ptr<stationtest::MasterSim> master;
    stationtest::TempDir dir{"program-money"};
    IBPP::Database rows;
    std::string out;
    pid_t child = -1;
    int starts = 0;
    std::string station;
    std::vector<int64_t> queued;
};

TEST_F(QueuedPayinKill, KilledAfterTheFetch)
{
    RunKills(Point::AfterTheFetch, 10001);
}

TEST_F(QueuedPayinKill, KilledInTheBookingBeforeItsCommit)
{
    RunKills(Point::BeforeTheCommit, 20001);
}

TEST_F(QueuedPayinKill, KilledAfterTheBooking)
{
    RunKills(Point::AfterTheBooking, 30001);
}

TEST_F(QueuedPayinKill, StoppedInOrderWhileABookingWaits)
{
    Start();
    KillAt(Point::AfterTheBooking, 40001);
    StopWhileABookingWaits(40002);
}

} // namespace
