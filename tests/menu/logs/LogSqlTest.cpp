// The log viewers' shared query pieces run on the test database: timestamps as text (zero-padded
// fields, fractions of a second dropped), writers' client ids as their readable names; and the
// titles with their filter phrase and the player keyboard's hint.
#include "menu/logs/LogSql.h"
#include "support/db/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the statements in one transaction of their own; the first column of every row of the last.
std::vector<std::string> RunSql(const std::vector<std::string>& statements)
{
    IBPP::Database connection = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(connection);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(connection, tr);
    std::vector<std::string> rows;
    for (const std::string& sql : statements)
        st->Execute(sql);
    if (st->Type() == IBPP::stSelect) {
        while (st->Fetch()) {
            std::string text;
            st->Get(1, text);
            rows.push_back(text);
        }
    }
    tr->Commit();
    connection->Disconnect();
    return rows;
}

using Cases = std::vector<std::pair<std::string, std::string>>;

// Stores each case's input in a table of its own (column V of the type) and reads it back through
// the select list the expression makes of the column "L.V"; each must read as the case's text.
void ExpectReadAs(const std::string& table, const std::string& type,
                  const std::function<std::string(const std::string&)>& selectList, const Cases& cases)
{
    RunSql({"recreate table " + table + " (N integer, V " + type + ")"});
    for (size_t i = 0; i < cases.size(); ++i)
        RunSql({"insert into " + table + " values (" + std::to_string(i) + ", '" + cases[i].first + "')"});
    const std::vector<std::string> texts =
        RunSql({"select " + selectList("L.V") + " from " + table + " L order by L.N"});
    ASSERT_EQ(texts.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(texts[i], cases[i].second) << cases[i].first;
}

TEST(LogSqlTest, TimestampsReadAsZeroPaddedText)
{
    EXPECT_EQ("select " + logsql::TimeText("LOG.LOG_TIME") + " as LOG_TIME,",
              "select extract(year from LOG.LOG_TIME)||'-'||substring(100+extract(month from LOG.LOG_TIME) from 2 for 2)"
              "||'-'||substring(100+extract(day from LOG.LOG_TIME) from 2 for 2) ||' '||substring(100+extract(hour from "
              "LOG.LOG_TIME) from 2 for 2)||':'||substring(100+extract(minute from LOG.LOG_TIME) from 2 for 2)||':'||"
              "substring(100+extract(second from LOG.LOG_TIME) from 2 for 2) as LOG_TIME,")
        << "the log viewers' first piece";
    ExpectReadAs("LOGSQL_TIMES", "timestamp", logsql::TimeText,
                 {
                     {"2026-01-05 07:08:09.1234", "2026-01-05 07:08:09"},
                     {"2026-12-31 23:59:59.9999", "2026-12-31 23:59:59"},   // dropped, not rounded
                     {"0999-10-20 00:00:00", "999-10-20 00:00:00"},          // the year as it is
                 });
}

TEST(LogSqlTest, ClientIdsReadAsTheirNames)
{
    ExpectReadAs("LOGSQL_CLIENTS", "varchar(40)", [](const std::string& c) { return logsql::ClientName(c) + " L.N"; },
                 {
                     {"192.168.0.254", "WHEEL"},
                     {"192.168.0.253", "REMOTE ADMIN"},
                     {"192.168.0.7", "PLAYBOARD 7"},
                     {"192.168.0.0", "192.168.0.0"},
                     {"DB", "DATABASE"},
                     {"PLATFORM_3", "PLATFORM 3"},
                     {"10.0.0.7", "10.0.0.7"},
                 });
}

TEST(LogSqlTest, TitlesNameTheFilterAndTheKeyThatChangesIt)
{
    struct Case {
        std::string phrase;
        bool keyboard;
        std::string title;
    } cases[] = {
        {logsql::OnlyPlatform("", "3"), false, "EVENTS [ Showing only PLATFORM 3 ]"},
        {logsql::OnlyPlatform("errors of ", "12"), true,
         "EVENTS [ Showing only errors of PLATFORM 12 ] - press [ PAY ] button to change filter"},
        {logsql::ShowingAll("events"), false, "EVENTS [ Showing ALL events - Filter is OFF ]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logsql::TitleWithFilter("EVENTS", c.phrase, c.keyboard), c.title);
}

} // namespace
