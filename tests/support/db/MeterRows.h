#pragma once
// The meter rows of the test database: one row read on a connection of the test's own, and faults
// of the meter store on demand, for the connection of the DB thread only: a row write refused by
// the database (a trigger) and a meter read that fails (the read procedure), each switched on for
// one counter key by a session variable of that connection.
//
// Use (link station_test_db):
//   #include "support/db/MeterRows.h"
//   int64_t v = stationtest::ReadMeterRow(check, station, 10);   // -999: no row
//   int64_t credit = stationtest::ReadPlayerCredit(check, station);
//   stationtest::InstallFaults();
//   stationtest::RefuseWrites(*manager, 300);   // writes of meter 300 fail from now on
//   stationtest::RefuseWrites(*manager, 0);     // and are taken again
#include <cstdint>
#include <string>

#include "db/fb/IBPP.h"

class TDBManager;

namespace stationtest {

// Runs one statement in a transaction of its own. Test programs may run side by side on the same
// database: a change of the same object by two of them at once is tried again (20 times).
void ExecuteRetried(IBPP::Database& db, const std::string& sql);

// The value of the station's meter row with the key, read committed; -999 when there is no row.
int64_t ReadMeterRow(IBPP::Database& db, const std::string& station, int32_t key);

// The first column of the first row of a query with at most one text parameter ("?"), read
// committed: 0 for NULL, -1 when there is no row.
int64_t QueryNumber(IBPP::Database& db, const std::string& sql, const std::string& param = "");

// The station's player credit: the sum of its balance meters 10, 11 and 12, in credits.
int64_t ReadPlayerCredit(IBPP::Database& db, const std::string& station);

// Installs the trigger and the failing form of the read procedure once per test program.
void InstallFaults();
// Makes writes of the key fail on the manager's connection (key 0: none).
void RefuseWrites(TDBManager& manager, int32_t key);
// Makes reads of the key fail on the manager's connection (key 0: none).
void FailReads(TDBManager& manager, int32_t key);

} // namespace stationtest
