#pragma once
// A fresh station database for one test binary, on the local Firebird server (127.0.0.1).
//
// Use:
//   #include "support/db/TestDatabase.h"                       // link station_test_db
//
//   TEST(MyServices, Something) {
//       auto& db = stationtest::TestDatabase::Get();  // created on first use from every
//                                                     // db/schema/*.sql, in name order (a
//                                                     // template per schema version is copied)
//       IBPP::Database conn = db.Connect();           // a plain connection of your own
//       auto mgr = stationtest::MakeManager();        // a loaded TDBManager ("DB thread") on it
//       int v = mgr->ExecuteSync<TGameDBSrv, int>(
//           [](TGameDBSrv* p, auto& st, auto& tr) { ...; return 1; }, -1);
//   }
//
// Forced writes are off (speed); tests that need them switch them on. The database is dropped when the test program ends (a GoogleTest environment does it). Its
// settings: Server() and Path() (the file as the server sees it; the connection string is
// Server() + ":" + Path()), the plain User()/Password() of the station's database user (made by
// scripts/firebird.sh start) and their scrambled forms as the environment would carry them in
// "DB_UNAME"/"DB_PASS" (ScrambledUser()/ScrambledPassword()).
//
// Environment knobs: STATION_TEST_DB_DIR (default /var/lib/firebird/3.0/data; the server's user
// must be able to write there; it also holds the templates "template_<hash>.fdb"), STATION_FB_USER and STATION_FB_PASSWORD_FILE (the login).
// When the server does not answer, Get() starts it once with scripts/firebird.sh start.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/fb/IBPP.h"

class TDBManager;
class TGameDBSrv;

namespace stationtest {

class TcpForwarder;

class TestDatabase {
public:
    // The database of this test binary; creates it on first call. Throws std::runtime_error when
    // the database cannot be created.
    static TestDatabase& Get();
    // A second database of this test binary, made the same way (a peer's own database on the same
    // server, such as a jackpot database kept apart from the station's); dropped with the first.
    static TestDatabase& Second();

    const std::string& Server() const { return mServer; }
    const std::string& Path() const { return mPath; }
    std::string ConnectionString() const { return mServer + ":" + mPath; }
    const std::string& User() const { return mUser; }
    const std::string& Password() const { return mPassword; }
    std::string ScrambledUser() const;
    std::string ScrambledPassword() const;

    // A new connection of its own (UTF8), already connected.
    IBPP::Database Connect() const;

    // Sets the money-conversion row of a money type (credits for one unit); a coefficient of 0 or
    // less removes the row. The database starts with every bill and coin channel at 100.
    void SetMoneyConversion(int32_t moneyType, double coefficient) const;

    // Drops the database; called at the end of the program.
    void Drop();

    // The credits every bill and coin row gives one unit when the database is made.
    static constexpr double kChannelRowCredits = 100.0;

private:
    TestDatabase() = default;
    void Create();

    std::string mServer = "127.0.0.1";
    std::string mTag;    // part of the file name that tells a second database from the first
    std::string mPath;
    std::string mUser;
    std::string mPassword;
    bool mCreated = false;
};

// Money conversion rows of this binary's database set for a test (money type, credits for one
// unit; 0 or less removes the row), put back to the database's start (kChannelRowCredits) when it
// ends, so the next test of the process finds them as made.
class ScopedMoneyRows {
public:
    explicit ScopedMoneyRows(std::vector<std::pair<int32_t, double>> rows);
    ~ScopedMoneyRows();
    ScopedMoneyRows(const ScopedMoneyRows&) = delete;
    ScopedMoneyRows& operator=(const ScopedMoneyRows&) = delete;

private:
    std::vector<std::pair<int32_t, double>> mRows;
};

// Settings of a manager made by MakeManager.
struct ManagerOptions {
    bool load = true;             // call Load (starts the DB thread and connects)
    bool ownConnection = true;    // false: single-task mode
    unsigned connectWaitMs = 2000;
};

// Points a manager at the test database: server, path and the scrambled login.
void PointAtTestDatabase(TDBManager& manager);

// Sends a manager's connection through a TCP forwarder the test can cut, with the quick connect and
// reconnect pauses such tests want.
void RouteThroughLink(TDBManager& manager, const TcpForwarder& link);

// A TDBManager on the test database (server, path and scrambled login filled in), loaded unless
// asked otherwise. The caller owns it; destroying it stops the DB thread.
std::unique_ptr<TDBManager> MakeManager(const ManagerOptions& options = ManagerOptions());

// Runs one statement in a transaction of its own on a connection of its own, committed.
void ExecuteOnOwnConnection(const std::string& sql);

// A fetched row's column as text: "<null>", a string as it is, an integer as its digits, a scaled
// number or a floating one with two decimals, anything else "<value>".
std::string ColumnText(IBPP::Statement& st, int column);

} // namespace stationtest
