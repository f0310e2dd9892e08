#include "support/db/MeterRows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "db/TDBManager.h"
#include "support/db/TestDatabase.h"

namespace stationtest {

void ExecuteRetried(IBPP::Database& db, const std::string& sql)
{
    for (int attempt = 0;; ++attempt) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        try {
            tr->Start();
            IBPP::Statement st = IBPP::StatementFactory(db, tr);
            st->Execute(sql);
            st.clear();
            tr->Commit();
            return;
        } catch (const std::exception&) {
            if (tr->Started()) tr->Rollback();
            if (attempt == 20) throw;
        }
    }
}

int64_t ReadMeterRow(IBPP::Database& db, const std::string& station, int32_t key)
{
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("SELECT COUNTER_VALUE FROM DIGITAL_COUNTERS WHERE CLIENT_IP = ? AND COUNTER_INDEX = ?");
    st->Set(1, station);
    st->Set(2, key);
    st->Execute();
    int64_t value = -999;
    if (st->Fetch()) st->Get(1, value);
    st.clear();
    tr->Commit();
    return value;
}

int64_t QueryNumber(IBPP::Database& db, const std::string& sql, const std::string& param)
{
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare(sql);
    if (sql.find('?') != std::string::npos)
        st->Set(1, param);
    st->Execute();
    int64_t value = -1;
    if (st->Fetch()) {
        if (st->IsNull(1))
            value = 0;
        else
            st->Get(1, value);
    }
    st.clear();
    tr->Commit();
    return value;
}

int64_t ReadPlayerCredit(IBPP::Database& db, const std::string& station)
{
    return QueryNumber(db,
                       "SELECT COALESCE(SUM(COUNTER_VALUE), 0) FROM DIGITAL_COUNTERS WHERE CLIENT_IP = ? AND "
                       "COUNTER_INDEX IN (10, 11, 12)",
                       station);
}

namespace {

// The read procedure as the schema defines it, with a guard in front of its body that fails the
// read of the key the session names.
std::string FailingReadProcedure()
{
    const char* root = std::getenv("STATION_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/db/schema/020_4_money.sql");
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const std::string head = "CREATE PROCEDURE GET_DIGITAL_CNT";
    const size_t start = all.find(head);
    const size_t end = all.find("END^", start);
    if (start == std::string::npos || end == std::string::npos) return {};
    std::string body = all.substr(start, end + 3 - start);
    const size_t begin = body.find("BEGIN");
    body.insert(begin + 5, "\n    IF (RDB$GET_CONTEXT('USER_SESSION', 'METER_TEST_UNREADABLE') = CAST(P_INDEX AS "
                           "VARCHAR(12))) THEN RES_COUNTER_VALUE = 1 / 0;");
    return "CREATE OR ALTER" + body.substr(6);
}

void SetSessionValue(TDBManager& manager, const char* name, int32_t key)
{
    manager.ExecuteSync<TGameDBSrv>(
        [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
            st->Execute("SELECT RDB$SET_CONTEXT('USER_SESSION', '" + std::string(name) + "', " +
                        (key == 0 ? std::string("NULL") : "'" + std::to_string(key) + "'") + ") FROM RDB$DATABASE");
            st->Fetch();
            (void)p;
        });
}

} // namespace

void InstallFaults()
{
    static std::once_flag once;
    std::call_once(once, [] {
        IBPP::Database db = TestDatabase::Get().Connect();
        ExecuteRetried(db, "CREATE OR ALTER TRIGGER METER_TEST_REFUSE FOR DIGITAL_COUNTERS ACTIVE BEFORE INSERT OR UPDATE "
                    "POSITION 99 AS BEGIN IF (RDB$GET_CONTEXT('USER_SESSION', 'METER_TEST_REFUSE') = "
                    "CAST(NEW.COUNTER_INDEX AS VARCHAR(12))) THEN NEW.COUNTER_VALUE = 1 / 0; END");
        const std::string procedure = FailingReadProcedure();
        ASSERT_FALSE(procedure.empty()) << "the read procedure was not found in the schema";
        ExecuteRetried(db, procedure);
        db->Disconnect();
    });
}

void RefuseWrites(TDBManager& manager, int32_t key)
{
    SetSessionValue(manager, "METER_TEST_REFUSE", key);
}

void FailReads(TDBManager& manager, int32_t key)
{
    SetSessionValue(manager, "METER_TEST_UNREADABLE", key);
}

} // namespace stationtest
