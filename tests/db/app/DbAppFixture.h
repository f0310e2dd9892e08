#pragma once
// Shared helpers of the storage, command, instance and money tests: one loaded DB manager on the
// test database for the whole binary, services run as tasks on its DB thread, and a plain
// connection of the test's own to set up rows and read back what the services left.
#include "support/db/TestDatabase.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <variant>
#include <string>
#include <vector>

namespace dbapp {

TDBManager& Manager();

// Runs f(provider) as one task in a transaction on the DB thread and waits for its result.
template <class R, class F>
R OnDB(F f, R def = R())
{
    return Manager().ExecuteSync<TGameDBSrv, R>(
        [&f](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) -> R { return f(p); }, def,
        0, false, true, false);
}

// Statements of the test's own, each in a transaction of its own that is committed.
void Sql(const std::string& sql);
// Values bound in order: strings, int64 or std::nullopt for NULL.
using Value = std::optional<std::variant<std::string, int64_t>>;
void SqlBound(const std::string& sql, const std::vector<Value>& values);
// Column 1 of the first row as text ("<null>" for NULL, "<none>" without a row).
std::string Query(const std::string& sql, const std::vector<Value>& values = {});
// Every row, columns joined by "|" (NULL as "<null>").
std::vector<std::string> QueryRows(const std::string& sql, const std::vector<Value>& values = {});
int64_t QueryInt(const std::string& sql, const std::vector<Value>& values = {});

} // namespace dbapp
