/*
 * Reads the parameter change log over a fresh connection and a read-only transaction per call, so
 * it sees only committed rows. The filter on the new value runs in memory over the rows read.
 */
#include "support/db/ChangeLogRows.h"

#include "support/db/TestDatabase.h"

namespace stationtest {

std::vector<ChangeLogRow> ReadChangeLog(const std::string& client, const std::string& name)
{
    IBPP::Database db = TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    // The second placeholder exists only for a non-empty client, so the bind of parameter 2 below
    // must keep the same condition.
    st->Prepare(std::string("SELECT CHANGED_BY, OLD_VALUE, NEW_VALUE FROM CONFIGURATION_LOG WHERE ATTR_NAME = ?") +
                (client.empty() ? "" : " AND CLIENT_IP = ?") + " ORDER BY CHANGE_ID");
    st->Set(1, name);
    if (!client.empty()) st->Set(2, client);
    st->Execute();
    std::vector<ChangeLogRow> rows;
    while (st->Fetch()) {
        ChangeLogRow row;
        if (!st->IsNull(1)) st->Get(1, row.changer);
        if (!st->IsNull(2)) st->Get(2, row.oldValue);
        if (!st->IsNull(3)) st->Get(3, row.newValue);
        rows.push_back(row);
    }
    st.clear();
    tr->Commit();
    db->Disconnect();
    return rows;
}

std::vector<std::string> ChangersOf(const std::string& client, const std::string& name, const std::string& newValue)
{
    std::vector<std::string> changers;
    // The comparison is exact, and since a NULL column leaves its field empty, an empty newValue
    // matches NULL rows too.
    for (const ChangeLogRow& row : ReadChangeLog(client, name))
        if (row.newValue == newValue) changers.push_back(row.changer);
    return changers;
}

} // namespace stationtest
