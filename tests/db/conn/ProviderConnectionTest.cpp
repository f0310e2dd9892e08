// The provider's connection side against the real server: opening with good and bad settings,
// reconnecting, forced writes, and the SQL utilities.
#include <gtest/gtest.h>

#include <string>

#include "support/db/TestDatabase.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/credentials/CredentialScrambler.h"

using stationtest::TestDatabase;

namespace {

// Opens, drops and reopens real server connections through TGameDBSrv, then runs SQL on an open
// one. Opening reports failures as return codes, while switching forced writes throws. Connection
// ids and monitoring values are read from the server itself, so the tests don't depend only on
// what the provider says about itself. The SQL tests share a fixture that opens the connection and
// starts a transaction first, because the provider's current statement runs inside it.
int64_t QueryInt(const IBPP::Database& db, const std::string& sql)
{
    // A transaction of its own for each call matters for the MON$ tables: Firebird freezes their
    // content at the first read in a transaction, so a reused one would keep showing the old
    // value.
    auto tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    auto st = IBPP::StatementFactory(db, tr);
    st->Execute(sql);
    int64_t v = -1;
    EXPECT_TRUE(st->Fetch());
    st->Get(1, v);
    st->Close();
    tr->Commit();
    return v;
}

// The server gives each attachment its own number, so a changed number proves a real reconnect.
// The query has to run on the provider's own handle.
int64_t ProviderConnectionId(TGameDBSrv& p)
{
    return QueryInt(p.database, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
}

// An empty field stands for the working setting of the test database, so a case names only what it
// wants to break.
struct OpenCase {
    const char* name;
    std::string server;      // empty: the test database's server
    std::string database;    // empty: the test database
    std::string plainUser;   // empty: the station user
    std::string plainPassword;
    int expected;
};

class OpenDatabaseResults : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenDatabaseResults, ReportsTheKindOfFailure)
{
    const OpenCase& c = GetParam();
    TestDatabase& db = TestDatabase::Get();
    TGameDBSrv p;
    // The user and password are scrambled here because OpenDatabase expects them in that form.
    int rc = p.OpenDatabase(c.server.empty() ? db.Server() : c.server, c.database.empty() ? db.Path() : c.database,
                            MyUtils::ScrambleCredential(c.plainUser.empty() ? db.User() : c.plainUser),
                            MyUtils::ScrambleCredential(c.plainPassword.empty() ? db.Password() : c.plainPassword));
    EXPECT_EQ(rc, c.expected);
    // A failed open must not leave the provider looking connected.
    EXPECT_EQ(p.IsDatabaseConnected(), c.expected == 0);
}

// The four failing cases share the code -2, so a caller can't tell a bad login from a missing file
// or a refused port by the number.
INSTANTIATE_TEST_SUITE_P(
    Settings, OpenDatabaseResults,
    ::testing::Values(OpenCase{"good", "", "", "", "", 0},
                      OpenCase{"wrong_password", "", "", "", "not-the-password", -2},
                      OpenCase{"unknown_user", "", "", "NOSUCHUSER", "x", -2},
                      OpenCase{"missing_database", "", "/var/lib/firebird/3.0/data/no_such_station.fdb", "", "", -2},
                      // Port 1 on loopback: nothing listens, the connection is refused at once.
                      OpenCase{"refused_port", "127.0.0.1/1", "", "", "", -2}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

TEST(ProviderConnect, ConnectKeepsTheScrambledSettingsAndReconnectsWithThem)
{
    TestDatabase& db = TestDatabase::Get();
    TGameDBSrv p;
    // Connect has no argument for the database, so the name must be set before the call.
    p.databaseName = db.Path();
    ASSERT_EQ(p.Connect(db.Server(), db.ScrambledUser(), db.ScrambledPassword()), 0);
    EXPECT_EQ(p.user, db.ScrambledUser());          // never the plain text
    EXPECT_EQ(p.password, db.ScrambledPassword());
    // Taken before the reopen, since the old connection can't be asked afterwards.
    int64_t first = ProviderConnectionId(p);

    // Empty arguments keep the stored values; a connected provider disconnects first.
    ASSERT_EQ(p.OpenDatabase("", "", "", ""), 0);
    EXPECT_TRUE(p.IsDatabaseConnected());
    EXPECT_NE(ProviderConnectionId(p), first);
}

// Connect reports a failed login as -1, where OpenDatabase gives -2. The new password stays stored
// even though it failed, so a later open with empty arguments would use it again.
TEST(ProviderConnect, ConnectFailureGivesMinusOneAndKeepsNewSettings)
{
    TestDatabase& db = TestDatabase::Get();
    TGameDBSrv p;
    p.databaseName = db.Path();
    EXPECT_EQ(p.Connect(db.Server(), db.ScrambledUser(), MyUtils::ScrambleCredential("wrong")), -1);
    EXPECT_FALSE(p.IsDatabaseConnected());
    EXPECT_EQ(p.password, MyUtils::ScrambleCredential("wrong"));
}

// This is the name a new provider starts with. The other tests replace it with the path of the
// test database.
TEST(ProviderConnect, DefaultDatabaseNameIsTheInstallationAlias)
{
    TGameDBSrv p;
    EXPECT_EQ(p.databaseName, "RARAVIZE_DATA.GDB");
}

TEST(ProviderConnect, DisconnectDropsTheConnectionAndAlwaysGivesZero)
{
    TestDatabase& db = TestDatabase::Get();
    TGameDBSrv p;
    EXPECT_EQ(p.Disconnect(), 0);   // nothing to drop
    ASSERT_EQ(p.OpenDatabase(db.Server(), db.Path(), db.ScrambledUser(), db.ScrambledPassword()), 0);
    EXPECT_EQ(p.Disconnect(), 0);
    EXPECT_FALSE(p.IsDatabaseConnected());
    // The handle itself is empty too, not just the connected state.
    EXPECT_FALSE(p.database);
}

// Switched from a DB task, as the station does when power fails and comes back. (Called on a bare
// provider without a transaction, the second switch was at times refused by the server with "Database
// already opened with engine instance, incompatible with current".)
TEST(ProviderForcedWrites, SwitchesTheDatabaseFileAndReadsBackFromMonitoring)
{
    TestDatabase& db = TestDatabase::Get();
    auto mgr = stationtest::MakeManager();
    // A second connection does the checking, so the result doesn't come from the one that made the
    // switch.
    IBPP::Database check = db.Connect();
    // Going on, off and on again makes at least two real changes whatever the starting state, and
    // leaves forced writes switched on.
    for (bool on : {true, false, true}) {
        int done = mgr->ExecuteSync<TGameDBSrv, int>(
            [on](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                p->SetForcedWrites(on);
                return 1;
            },
            -1);
        // The callback returns 1 only after SetForcedWrites came back without throwing, which
        // keeps a finished task apart from the -1 passed in above.
        ASSERT_EQ(done, 1) << (on ? "switching on" : "switching off");
        EXPECT_EQ(QueryInt(check, "SELECT MON$FORCED_WRITES FROM MON$DATABASE"), on ? 1 : 0) << "on=" << on;
    }
}

// The settings are put straight into the fields and no connection is opened first. SetForcedWrites
// works from them, and the wrong password surfaces as an exception, not as a code.
TEST(ProviderForcedWrites, FailuresReachTheCaller)
{
    TestDatabase& db = TestDatabase::Get();
    TGameDBSrv p;
    p.server = db.Server();
    p.databaseName = db.Path();
    p.user = db.ScrambledUser();
    p.password = MyUtils::ScrambleCredential("wrong");
    EXPECT_THROW(p.SetForcedWrites(true), IBPP::SQLException);
}

struct EscapeCase {
    std::string in, out;
};

// Quotes that are already doubled are doubled again: two become four. Escaping the same text twice
// therefore changes it twice.
TEST(ProviderEscapeQuotes, DoublesEverySingleQuoteOnce)
{
    const EscapeCase cases[] = {
        {"", ""}, {"plain", "plain"}, {"O'Brien", "O''Brien"}, {"''", "''''"}, {"'", "''"}, {"a'b'c'", "a''b''c''"},
    };
    for (const auto& c : cases) {
        // EscapeQuotes changes its argument in place, so it works on a copy of the constant case.
        std::string s = c.in;
        TGameDBSrv::EscapeQuotes(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

class ProviderSql : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestDatabase& db = TestDatabase::Get();
        // A fatal failure here keeps the test body from running on a provider without a
        // connection.
        ASSERT_EQ(p.OpenDatabase(db.Server(), db.Path(), db.ScrambledUser(), db.ScrambledPassword()), 0);
        // Needs the open database, so it can't move above the OpenDatabase call.
        p.transaction = IBPP::TransactionFactory(p.database);
        p.transaction->Start();
    }
    TGameDBSrv p;
};

TEST_F(ProviderSql, ExecuteSqlRunsOnTheCurrentStatementAndRecordsTheText)
{
    const std::string sql = "SELECT RES_VALUE FROM STATION_PING(42)";
    EXPECT_EQ(p.ExecuteSQL(sql), 1);
    EXPECT_EQ(LastSqlStatement.Get(), sql);
    // The result set stays open on the provider's statement, and the caller fetches from there.
    // STATION_PING hands back the number it was given.
    ASSERT_TRUE(p.statement->Fetch());
    int64_t v = 0;
    p.statement->Get(1, v);
    EXPECT_EQ(v, 42);
}

// The first text fails as SQL, the second names an unknown table. Both give 0, and the same
// transaction still serves the valid query that follows.
TEST_F(ProviderSql, ExecuteSqlWithInvalidSqlGivesZeroWithoutThrowing)
{
    EXPECT_EQ(p.ExecuteSQL("SELEKT nothing FROM nowhere"), 0);
    EXPECT_EQ(p.ExecuteSQL("SELECT 1 FROM NO_SUCH_TABLE"), 0);
    // The provider stays usable.
    EXPECT_EQ(p.ExecuteSQL("SELECT RES_VALUE FROM STATION_PING(1)"), 1);
}

TEST_F(ProviderSql, RunBoundSendsValuesAsParametersNotAsSql)
{
    const std::string hostile = "x'); DELETE FROM SCHEMA_SCRIPTS; --";
    // The cast gives the placeholder a type, which Firebird can't work out for a bare parameter in
    // a select list.
    ASSERT_EQ(p.RunBound("SELECT CAST(? AS VARCHAR(100)) FROM RDB$DATABASE", hostile), 1);
    ASSERT_TRUE(p.statement->Fetch());
    std::string back;
    p.statement->Get(1, back);
    EXPECT_EQ(back, hostile);
    // Had the text run as SQL, the table would now be empty. The count must still be above 0.
    EXPECT_EQ(p.ExecuteSQL("SELECT COUNT(*) FROM SCHEMA_SCRIPTS"), 1);
    ASSERT_TRUE(p.statement->Fetch());
    int64_t n = 0;
    p.statement->Get(1, n);
    EXPECT_GT(n, 0);
}

// An ordinary SQL error is swallowed and replaced by the default, here -4. RollbackTransaction
// must get through instead, or the caller would never learn that the work has to be undone.
TEST_F(ProviderSql, ExecuteGivesTheDefaultOnFailureAndPassesRollbackRequestsOn)
{
    auto failing = [](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
        st->Execute("SELECT 1 FROM NO_SUCH_TABLE");
        return 5;
    };
    EXPECT_EQ(p.Execute(failing, -4), -4);
    // The return type is written out because a lambda that only throws would otherwise be deduced
    // as void.
    auto rollback = [](IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) -> int {
        throw RollbackTransaction("payout FAILURE");
    };
    EXPECT_THROW(p.Execute(rollback, -4), RollbackTransaction);
}

TEST_F(ProviderSql, ExecuteWithFreshStatementLeavesTheCurrentOneInPlace)
{
    ASSERT_EQ(p.ExecuteSQL("SELECT RES_VALUE FROM STATION_PING(7)"), 1);
    // Holds its own reference to the outer statement, so the pointer comparisons below stay
    // meaningful.
    auto current = p.statement;
    // The last argument, true, asks for a fresh statement. Without it the query for 9 would run on
    // the outer statement and destroy its unread row with the 7.
    int got = p.Execute(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
            EXPECT_NE(st.get(), current.get());
            st->Execute("SELECT RES_VALUE FROM STATION_PING(9)");
            int64_t v = 0;
            st->Fetch();
            st->Get(1, v);
            return static_cast<int>(v);
        },
        -1, true);
    EXPECT_EQ(got, 9);
    EXPECT_EQ(p.statement.get(), current.get());
    // The outer result set is untouched.
    ASSERT_TRUE(p.statement->Fetch());
    int64_t v = 0;
    p.statement->Get(1, v);
    EXPECT_EQ(v, 7);
}

} // namespace
