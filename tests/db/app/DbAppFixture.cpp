/*
 * Gives the tests two routes into one test database: a TDBManager for the services and a plain
 * IBPP connection for the test's own SQL. Both sit in file-level variables, are created on first
 * use and are released by a global test environment after the last test. Each SQL helper runs its
 * statement in a transaction that is committed before the helper returns, so services that start
 * later see the rows it wrote.
 */
#include "DbAppFixture.h"

namespace dbapp {
namespace {

std::unique_ptr<TDBManager> gManager;
IBPP::Database gConnection;

// Closes the binary's connections before the test database's own environment drops it (the
// environments are torn down in reverse order of their registration).
class CloseConnections : public ::testing::Environment {
public:
    void TearDown() override
    {
        gManager.reset();
        if (gConnection) gConnection->Disconnect();
        gConnection.clear();
    }
};

void EnsureEnvironment()
{
    static bool added = false;
    if (added) return;
    added = true;
    // Must come before the registration below, so that the database's environment is the older one
    // and is torn down last.
    stationtest::TestDatabase::Get();
    ::testing::AddGlobalTestEnvironment(new CloseConnections);
}

IBPP::Database& Connection()
{
    EnsureEnvironment();
    if (!gConnection) gConnection = stationtest::TestDatabase::Get().Connect();
    return gConnection;
}

void BindAll(IBPP::IStatement& st, const std::vector<Value>& values)
{
    // IBPP numbers parameters from 1, so the counter is raised before it is used.
    int i = 0;
    for (const Value& v : values) {
        ++i;
        if (!v) st.SetNull(i);
        else if (std::holds_alternative<std::string>(*v)) st.Set(i, std::get<std::string>(*v));
        else st.Set(i, std::get<int64_t>(*v));
    }
}

// Runs f on one fresh statement. A throw from f rolls back and is passed on, so bad SQL fails the
// calling test.
template <class F>
void InTransaction(F f)
{
    IBPP::Transaction tr = IBPP::TransactionFactory(Connection(), IBPP::amWrite, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    try {
        IBPP::Statement st = IBPP::StatementFactory(Connection(), tr);
        f(*st);
        // The statement is let go before the commit; on a throw, unwinding does the same before
        // the rollback.
        st.clear();
        tr->Commit();
    } catch (...) {
        tr->Rollback();
        throw;
    }
}

std::string CellText(IBPP::IStatement& st, int col)
{
    if (st.IsNull(col)) return "<null>";
    std::string s;
    switch (st.ColumnType(col)) {
    case IBPP::sdSmallint:
    case IBPP::sdInteger:
    case IBPP::sdLargeint: {
        // A scaled column is a decimal number stored as an integer; reading it as int64 would lose
        // the fraction. The text has six decimals, so 12.5 reads "12.500000".
        if (st.ColumnScale(col) != 0) {
            double d = 0;
            st.Get(col, d);
            return std::to_string(d);
        }
        int64_t v = 0;
        st.Get(col, v);
        return std::to_string(v);
    }
    case IBPP::sdDouble:
    case IBPP::sdFloat: {
        double d = 0;
        st.Get(col, d);
        return std::to_string(d);
    }
    default:
        st.Get(col, s);
        return s;
    }
}

} // namespace

TDBManager& Manager()
{
    EnsureEnvironment();
    if (!gManager) gManager = stationtest::MakeManager();
    return *gManager;
}

void Sql(const std::string& sql)
{
    InTransaction([&](IBPP::IStatement& st) { st.Execute(sql); });
}

void SqlBound(const std::string& sql, const std::vector<Value>& values)
{
    InTransaction([&](IBPP::IStatement& st) {
        st.Prepare(sql);
        BindAll(st, values);
        st.Execute();
    });
}

std::vector<std::string> QueryRows(const std::string& sql, const std::vector<Value>& values)
{
    std::vector<std::string> rows;
    InTransaction([&](IBPP::IStatement& st) {
        st.Prepare(sql);
        BindAll(st, values);
        st.Execute();
        while (st.Fetch()) {
            std::string row;
            for (int c = 1; c <= st.Columns(); ++c) {
                if (c > 1) row += '|';
                row += CellText(st, c);
            }
            rows.push_back(row);
        }
    });
    return rows;
}

std::string Query(const std::string& sql, const std::vector<Value>& values)
{
    std::string result = "<none>";
    InTransaction([&](IBPP::IStatement& st) {
        st.Prepare(sql);
        BindAll(st, values);
        st.Execute();
        if (st.Fetch()) result = CellText(st, 1);
    });
    return result;
}

int64_t QueryInt(const std::string& sql, const std::vector<Value>& values)
{
    return std::stoll(Query(sql, values));
}

} // namespace dbapp
