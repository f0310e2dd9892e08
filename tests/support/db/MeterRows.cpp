/*
 * Reads meter values in short read-only transactions and plants switchable faults in the meter
 * store. The trigger and the altered read procedure are database objects that every connection
 * shares, but both compare the counter key with a session variable, so they stay dormant until one
 * is set. Install the faults first, then switch them through the manager, whose own connection
 * holds the variables.
 */
#include "support/db/MeterRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "db/TDBManager.h"
#include "support/db/TestDatabase.h"

namespace stationtest {

void ExecuteRetried(IBPP::Database& db, const std::string& sql)
{
    // Attempts run from 0 to 20, so a statement that keeps failing is tried 21 times, without a
    // pause, before its exception reaches the caller.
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
            // Start itself may have thrown, so the rollback is made only for a transaction that is
            // running.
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
        // NULL means a row was found without a value, which is kept apart from the -1 of no row.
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
    // The aggregate gives one row even when no meter matches, so an unknown station reads 0, not
    // -1.
    return QueryNumber(db,
                       "SELECT COALESCE(SUM(COUNTER_VALUE), 0) FROM DIGITAL_COUNTERS WHERE CLIENT_IP = ? AND "
                       "COUNTER_INDEX IN (10, 11, 12)",
                       station);
}

namespace {

// The read procedure as the schema defines it last (a later script may define it again), with a
// guard in front of its body that fails the read of the key the session names.
std::string FailingReadProcedure()
{
    const char* root = std::getenv("STATION_SOURCE_DIR");
    const std::filesystem::path dir = std::filesystem::path(root ? root : ".") / "db" / "schema";
    std::vector<std::filesystem::path> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".sql") scripts.push_back(entry.path());
    // Directory order is unspecified; sorting by path makes the last script with a definition win
    // in the loop below.
    std::sort(scripts.begin(), scripts.end());
    std::string body;
    for (const auto& script : scripts) {
        std::ifstream in(script);
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        // The trailing space keeps longer procedure names from matching, and searching backwards
        // finds the last definition within the script.
        const size_t name = all.rfind("PROCEDURE GET_DIGITAL_CNT ");
        if (name == std::string::npos) continue;
        const size_t end = all.find("END^", name);
        if (end == std::string::npos) continue;
        // Adding 3 keeps END and drops the script terminator ^, which is not part of the
        // statement.
        body = all.substr(name, end + 3 - name);
    }
    if (body.empty()) return {};
    const size_t begin = body.find("BEGIN");
    // The guard goes right after the 5 letters of the first BEGIN, so the division by zero raises
    // its error before the original body runs.
    body.insert(begin + 5, "\n    IF (RDB$GET_CONTEXT('USER_SESSION', 'METER_TEST_UNREADABLE') = CAST(P_INDEX AS "
                           "VARCHAR(12))) THEN RES_COUNTER_VALUE = 1 / 0;");
    return "CREATE OR ALTER " + body;
}

void SetSessionValue(TDBManager& manager, const char* name, int32_t key)
{
    manager.ExecuteSync<TGameDBSrv>(
        [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
            // Key 300 is stored as the text '300', matching the casts in the trigger and
            // procedure; key 0 stores NULL, which equals nothing and so switches the fault off.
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
