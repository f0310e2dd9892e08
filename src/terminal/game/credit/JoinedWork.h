#pragma once
// Work that joins a money booking's transaction. The ledger runs it on the DB thread inside the
// booking's task, once the money is booked, with the credits the booking assigned; the meters it
// books through the counter system commit or roll back with the money, so a stop between the two
// can never separate them. A throw (RollbackTransaction) rolls the whole booking back. It may run
// more than once when the task is tried again, and must change nothing outside the database.
#include <cstdint>
#include <functional>

namespace credit {

using JoinedWork = std::function<void(int64_t credits)>;

} // namespace credit
