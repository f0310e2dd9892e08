#pragma once
// Faults of the meter store on demand, for the connection of the DB thread only: a row write
// refused by the database (a trigger) and a meter read that fails (the read procedure), each
// switched on for one counter key by a session variable of that connection.
#include <cstdint>

class TDBManager;
namespace IBPP {
template <class T>
class Ptr;
class IDatabase;
} // namespace IBPP

namespace metertest {

// Installs the trigger and the failing form of the read procedure once per test program.
void InstallFaults();
// Makes writes of the key fail on the manager's connection (key 0: none).
void RefuseWrites(TDBManager& manager, int32_t key);
// Makes reads of the key fail on the manager's connection (key 0: none).
void FailReads(TDBManager& manager, int32_t key);

} // namespace metertest
