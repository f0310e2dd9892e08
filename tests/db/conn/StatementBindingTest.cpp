// The Firebird layer's statements: values bound by position come back unchanged through the
// column types the station uses, NULLs are told apart, and errors carry the engine's codes.
#include <gtest/gtest.h>

#include "support/db/TestDatabase.h"
#include "db/fb/IBPP.h"

using stationtest::TestDatabase;

namespace {

// Each test runs in a transaction started by SetUp, with one statement that it prepares or
// executes anew; parameters and columns belong to the latest Prepare or Execute. Most tests bind
// through CAST, fetch the single row and compare what Get returns. What a test leaves uncommitted
// is rolled back in TearDown, so only work it commits itself outlives it.
class Statements : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = TestDatabase::Get().Connect();
        tr = IBPP::TransactionFactory(db);
        tr->Start();
        st = IBPP::StatementFactory(db, tr);
    }
    void TearDown() override
    {
        // The fixture lets go of the statement before its transaction ends. The null check matters
        // because TearDown also runs when SetUp failed, perhaps before the transaction was made.
        st.clear();
        if (tr && tr->Started()) tr->Rollback();
    }
    IBPP::Database db;
    IBPP::Transaction tr;
    IBPP::Statement st;
};

struct TextCase {
    const char* sqlType;
    std::string value;
};

TEST_F(Statements, TextRoundTripsThroughTextColumns)
{
    const TextCase cases[] = {
        {"VARCHAR(100)", "plain"},
        {"VARCHAR(100)", "it's \"quoted\" -- and ; terminated"},
        {"VARCHAR(100)", "Ünïcödé €"},
        {"VARCHAR(100)", ""},
        {"CHAR(10)", "abc"},   // fixed-width text comes back without its padding
    };
    for (const auto& c : cases) {
        // The CAST gives the untyped marker its column type, so the value passes through that type
        // without a table. RDB$DATABASE holds exactly one row, so one Fetch is enough.
        st->Prepare(std::string("SELECT CAST(? AS ") + c.sqlType + ") FROM RDB$DATABASE");
        st->Set(1, c.value);
        st->Execute();
        ASSERT_TRUE(st->Fetch()) << c.sqlType;
        // The start value differs from every expected one, so a Get that wrote nothing would fail
        // the empty-string case too. Get returning false means "not NULL", which keeps an empty
        // string apart from NULL.
        std::string back = "unset";
        EXPECT_FALSE(st->Get(1, back));
        EXPECT_EQ(back, c.value) << c.sqlType;
    }
}

// The bound integer is the whole value, not a count of the column's smallest units: 12345 bound to
// NUMERIC(18,2) reads back as 12345.00, not 123.45.
struct NumberCase {
    const char* sqlType;
    int64_t bound;
    const char* text;   // the value read back as text
    double asDouble;
};

TEST_F(Statements, IntegersAndScaledNumericsKeepTheirExactValue)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold. The integer and text reads would
    // end in 992 if they went through a double, while the asDouble literal is itself rounded to
    // that neighbour and so still matches.
    const NumberCase cases[] = {
        {"SMALLINT", -32768, "-32768", -32768},
        {"INTEGER", 2147483647, "2147483647", 2147483647.0},
        {"BIGINT", 9007199254740993LL, "9007199254740993", 9007199254740993.0},
        {"NUMERIC(18,2)", 12345, "12345.00", 12345},
        {"NUMERIC(18,3)", -7, "-7.000", -7},
    };
    for (const auto& c : cases) {
        st->Prepare(std::string("SELECT CAST(? AS ") + c.sqlType + ") FROM RDB$DATABASE");
        st->Set(1, c.bound);
        st->Execute();
        ASSERT_TRUE(st->Fetch()) << c.sqlType;
        int64_t i = 0;
        std::string s;
        double d = 0;
        st->Get(1, i);
        st->Get(1, s);
        st->Get(1, d);
        EXPECT_EQ(i, c.bound) << c.sqlType;
        EXPECT_EQ(s, c.text) << c.sqlType;
        EXPECT_DOUBLE_EQ(d, c.asDouble) << c.sqlType;
    }
}

TEST_F(Statements, ScaledValueReadAsIntegerRoundsHalfAwayFromZero)
{
    // The halves tell the rounding rules apart: truncation would give 2 and -2, rounding to even
    // also 2 and -2, and rounding half up 3 and -2. Only rounding away from zero gives 3 and -3.
    // 2.49 must become 2.
    st->Execute("SELECT CAST(2.5 AS NUMERIC(9,1)), CAST(-2.5 AS NUMERIC(9,1)), CAST(2.49 AS NUMERIC(9,2)) "
                "FROM RDB$DATABASE");
    ASSERT_TRUE(st->Fetch());
    int32_t a = 0, b = 0, c = 0;
    st->Get(1, a);
    st->Get(2, b);
    st->Get(3, c);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, -3);
    EXPECT_EQ(c, 2);
}

TEST_F(Statements, NullIsReportedAndLeavesTheValueAlone)
{
    st->Prepare("SELECT CAST(? AS INTEGER), CAST(? AS VARCHAR(10)) FROM RDB$DATABASE");
    st->SetNull(1);
    st->Set(2, "x");
    st->Execute();
    ASSERT_TRUE(st->Fetch());
    // For a NULL, Get returns true and does not touch the variable, so 77 has to survive. A caller
    // that ignores the return value goes on with whatever it had put there before.
    int32_t v = 77;
    EXPECT_TRUE(st->Get(1, v));
    EXPECT_EQ(v, 77);
    EXPECT_TRUE(st->IsNull(1));
    EXPECT_FALSE(st->IsNull(2));
}

TEST_F(Statements, TimestampsRoundTrip)
{
    // Firebird keeps time in ten-thousandths of a second, so 1234 stands for 0.1234 s and has to
    // come back exactly.
    IBPP::Timestamp ts(2026, 12, 14, 6, 30, 15, 1234);
    st->Prepare("SELECT CAST(? AS TIMESTAMP) FROM RDB$DATABASE");
    st->Set(1, ts);
    st->Execute();
    ASSERT_TRUE(st->Fetch());
    IBPP::Timestamp back;
    st->Get(1, back);
    EXPECT_EQ(back.Year(), 2026);
    EXPECT_EQ(back.Month(), 12);
    EXPECT_EQ(back.Day(), 14);
    EXPECT_EQ(back.Hours(), 6);
    EXPECT_EQ(back.Minutes(), 30);
    EXPECT_EQ(back.Seconds(), 15);
    EXPECT_EQ(back.SubSeconds(), 1234);
    EXPECT_EQ(IBPP::Timestamp::FromUnix(back.ToUnix()).Seconds(), 15);
}

TEST_F(Statements, ColumnsAreFoundByAliasAndDescribed)
{
    // The first column has no alias of its own and is found under its column name. Column numbers
    // start at 1, and the lookup ignores case: "conn" finds CONN as column 2.
    st->Execute("SELECT RES_VALUE, RES_CONNECTION_ID AS CONN FROM STATION_PING(3)");
    EXPECT_EQ(st->Columns(), 2);
    EXPECT_EQ(st->ColumnNum("conn"), 2);
    EXPECT_STREQ(st->ColumnAlias(1), "RES_VALUE");
    EXPECT_EQ(st->ColumnType(1), IBPP::sdLargeint);
    EXPECT_THROW(st->ColumnNum("NOPE"), IBPP::LogicException);
    ASSERT_TRUE(st->Fetch());
    int64_t v = 0;
    st->Get("RES_VALUE", v);
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(st->Fetch());
}

TEST_F(Statements, UnboundParameterIsRefusedBeforeExecution)
{
    st->Prepare("SELECT RES_VALUE FROM STATION_PING(?)");
    // The marker was never set. The expected type is LogicException, not the SQLException that
    // carries engine codes in the tests below.
    EXPECT_THROW(st->Execute(), IBPP::LogicException);
}

TEST_F(Statements, EngineErrorsCarryTheirCodes)
{
    try {
        st->Execute("SELECT 1 FROM NO_SUCH_TABLE");
        // FAIL records the failure and returns from the test; it does not throw, so the handler
        // below cannot swallow it.
        FAIL() << "no exception";
    } catch (const IBPP::SQLException& e) {
        // The SQL code names a broad class of errors and the engine code the general DSQL error,
        // so the missing table can be told only from the message text.
        EXPECT_EQ(e.SqlCode(), -204);
        EXPECT_EQ(e.EngineCode(), 335544569);   // dsql error
        EXPECT_NE(std::string(e.what()).find("NO_SUCH_TABLE"), std::string::npos);
    }
}

// A second writer of the same row without waiting: the engine reports it as a deadlock (-913)
// with the update conflict as detail; this is what the DB thread's retries see.
TEST_F(Statements, ConcurrentUpdateOfOneRowIsSqlCode913)
{
    st->ExecuteImmediate("CREATE TABLE LOCK_PROBE (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)");
    // The new table has to be committed before rows can go into it. The row is then committed as
    // well, so that the second connection can see it, and the update after that stays uncommitted
    // to keep the row held.
    tr->Commit();
    tr->Start();
    st = IBPP::StatementFactory(db, tr);
    st->Execute("INSERT INTO LOCK_PROBE VALUES (1, 0)");
    tr->Commit();
    tr->Start();
    st->Execute("UPDATE LOCK_PROBE SET V = 1 WHERE ID = 1");

    IBPP::Database other = TestDatabase::Get().Connect();
    // No-wait is essential: a waiting transaction would block until tr ends, and tr belongs to
    // this same thread, so the test would hang.
    auto otr = IBPP::TransactionFactory(other, IBPP::amWrite, IBPP::ilConcurrency, IBPP::lrNoWait);
    otr->Start();
    auto ost = IBPP::StatementFactory(other, otr);
    try {
        ost->Execute("UPDATE LOCK_PROBE SET V = 2 WHERE ID = 1");
        FAIL() << "no conflict";
    } catch (const IBPP::SQLException& e) {
        EXPECT_EQ(e.SqlCode(), -913);
        EXPECT_EQ(e.EngineCode(), 335544336);   // deadlock
    }
}

TEST_F(Statements, ExecutableProcedureOutputIsReadWithoutACursor)
{
    st->Execute("EXECUTE PROCEDURE STATION_PING(5)");
    EXPECT_EQ(st->Type(), IBPP::stExecProcedure);
    // The procedure's single output row is handed out by the first Fetch, as if from a cursor; the
    // second Fetch reports the end.
    ASSERT_TRUE(st->Fetch());
    int32_t r = 0;
    st->Get(1, r);
    EXPECT_EQ(r, 5);
    EXPECT_FALSE(st->Fetch());
}

} // namespace
