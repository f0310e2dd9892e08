// The database objects the log viewers read, on the test database: every object answers the
// viewers' forms of query with every column they name, each procedure call is noted with its
// arguments, the computed columns mean what the station's own columns hold, and the figures come
// from the station's rows with client ids matched as they are.
#include "support/db/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace {

using SchemaValue = std::variant<int64_t, std::string>;

// What a statement gave back, with the cells as text so that a whole row can be compared with a
// list of strings. Numbers keep their decimals that way: two units of money are "2.00", not 2.
struct SchemaResult {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;   // every cell as text; "<null>" for null
};

// Runs the statements with bound values in one transaction; the columns and rows of the last.
SchemaResult SchemaRun(const std::vector<std::pair<std::string, std::vector<SchemaValue>>>& statements)
{
    // The statements share one transaction, so a select at the end sees the rows inserted just
    // before it. The commit comes after the last one; if a statement throws, it is not reached and
    // the exception goes to the caller.
    IBPP::Database connection = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(connection);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(connection, tr);
    SchemaResult result;
    for (const auto& [sql, values] : statements) {
        st->Prepare(sql);
        // IBPP counts parameters from 1 and the list from 0, hence the added one. The type held in
        // the variant picks the overload, so a whole number is bound as a number and a text as a
        // text.
        for (size_t i = 0; i < values.size(); ++i) {
            if (const auto* n = std::get_if<int64_t>(&values[i]))
                st->Set(static_cast<int>(i) + 1, *n);
            else
                st->Set(static_cast<int>(i) + 1, std::get<std::string>(values[i]));
        }
        st->Execute();
        // Cleared for each statement, so the rows of an earlier select do not mix with those of a
        // later one. If the last statement is an insert or a procedure call, the result is empty.
        result = SchemaResult();
        // Only a select has columns to describe and rows to fetch. The other kinds are done once
        // they have been executed.
        if (st->Type() != IBPP::stSelect && st->Type() != IBPP::stSelectUpdate)
            continue;
        // The alias is taken, so a computed column is listed under the name given after "as".
        for (int c = 1; c <= st->Columns(); ++c)
            result.columns.push_back(st->ColumnAlias(c));
        while (st->Fetch()) {
            std::vector<std::string> row;
            for (int c = 1; c <= st->Columns(); ++c)
                row.push_back(stationtest::ColumnText(st, c));
            result.rows.push_back(row);
        }
    }
    tr->Commit();
    connection->Disconnect();
    return result;
}

// The short form for one statement. It commits as well, so whatever a procedure wrote while it was
// being selected from is there for the next transaction.
SchemaResult SchemaQuery(const std::string& sql, const std::vector<SchemaValue>& values = {}) { return SchemaRun({{sql, values}}); }

std::string SchemaLastCallArgs(const std::string& object)
{
    const SchemaResult r =
        SchemaQuery("select first 1 ARGS from LOG_VIEWER_CALLS where OBJECT_NAME = ? order by CALL_ID descending", {object});
    return r.rows.empty() ? "<none>" : r.rows[0][0];
}

// The select list of the lifetime totals viewer, as it names the procedure's columns.
std::string SchemaTotalsSelectList()
{
    // There are 89 entries here and 24 bill columns below, which makes the 113 columns the test
    // expects. The entry that ends in RES_ATTENDANT_PAID_CANCELLED is written as two literals
    // without a comma between them: they join into one column, and a comma there would break the
    // SQL.
    const char* plain[] = {
        "RES_CLIENT_IP", "RES_CLIENT_CAPTION", "RES_TOTAL_IN", "RES_TOTAL_OUT",
        "(RES_TOTAL_BETS-RES_TOTAL_WINS+RES_PAYOUT_ROUNDED_TOTAL) as RES_TOTAL_PROFIT", "RES_TOTAL_BETS",
        "RES_TOTAL_WINS", "RES_TOTAL_RES_BETS", "RES_TOTAL_NONRES_BETS", "RES_BILL_IN", "RES_BILL_OUT",
        "RES_STACKER_TOTAL", "RES_BILLS_IN_STACKER", "RES_COIN_IN", "RES_COIN_OUT", "RES_ELECTRONIC_IN",
        "RES_ELECTRONIC_OUT", "RES_ELECTRONIC_CASH_IN_CENTS", "RES_ELECTRONIC_CASH_OUT_CENTS",
        "RES_ELECTRONIC_RES_IN_CENTS", "RES_ELECTRONIC_RES_OUT_CENTS", "RES_ELECTRONIC_NONRES_IN_CENTS",
        "RES_ELECTRONIC_NONRES_OUT_CENTS", "RES_HANDPAY", "RES_ADMIN_KEY_IN",
        "(RES_HANDPAY - RES_PAYTABLE_JACKPOT_OUT - RES_INTERNAL_BONUS_JACKPOT_OUT - RES_BONUS_JACKPOT_OUT) as "
        "RES_ATTENDANT_PAID_CANCELLED",
        "RES_BONUS_CASH_IN_CENTS", "RES_BONUS_NONRES_IN_CENTS", "RES_BONUS_OUT", "RES_BONUS_JACKPOT_OUT",
        "RES_INTERNAL_BONUS_OUT", "RES_INTERNAL_BONUS_JACKPOT_OUT", "RES_PAYTABLE_OUT", "RES_PAYTABLE_JACKPOT_OUT",
        "RES_TICKET_IN", "RES_TICKET_OUT", "RES_TICKETS_IN_QTY", "RES_TICKETS_OUT_QTY", "RES_TICKET_CASH_IN",
        "RES_TICKET_CASH_OUT", "RES_TICKET_RES_IN", "RES_TICKET_RES_OUT", "RES_TICKET_NONRES_IN", "RES_JACKPOT_WIN",
        "RES_JACKPOTS_WON", "cast (RES_BET_PROFIT_PERCENT as varchar(15)) as RES_BET_PROFIT_PERCENT",
        "cast (RES_PAYIN_PROFIT_PERCENT as varchar(15)) as RES_PAYIN_PROFIT_PERCENT",
        "cast (RES_PAYBACK_PERCENT as varchar(15)) as RES_PAYBACK_PERCENT", "RES_GAMES_PLAYED", "RES_GAMES_WON",
        "RES_GAMES_LOST", "RES_GAMES_SINCE_POWER_UP", "RES_GAMES_SINCE_DOOR_CLOSE", "RES_POWER_UP_COUNT",
        "RES_DOOR_CLOSE_COUNT", "RES_LOGIC_DOOR_CLOSE_COUNT", "RES_DEPOSIT_DOOR_CLOSE_COUNT",
        "RES_STACKER_OPEN_COUNT", "RES_GAMBLE_TOTAL_BET", "RES_GAMBLE_TOTAL_WIN", "RES_GAMBLE_GAMES_PLAYED",
        "RES_GAMBLE_GAMES_WON", "RES_CREDITOS_TOTAL", "RES_RESERVA_TOTAL", "RES_BANCO_TOTAL", "RES_FICHAS_TOTAL",
        "RES_RESERVA_TO_CREDITOS", "RES_BANCO_TO_CREDITOS", "RES_FICHAS_TO_BANCO", "RES_RETURN_CHANGE_TOTAL",
        "RES_CYCLES_COMPLETED", "RES_FG_TOTAL_BET", "RES_FG_FICHAS_WIN", "RES_FG_PREMIO_WIN", "RES_FG_NADA_WIN",
        "RES_FG_RES_FICHAS_COUNT", "RES_FG_RES_PREMIO_COUNT", "RES_FG_RES_NADA_COUNT", "RES_FG_RES_MYSTERY_COUNT",
        "RES_FG_TOTAL_GAMES", "RES_FG_20_GAMES", "RES_FG_40_GAMES", "RES_FG_50_GAMES", "RES_FG_60_GAMES",
        "RES_FG_80_GAMES", "RES_FG_100_GAMES", "RES_FG_200_GAMES", "RES_FG_300_GAMES", "RES_FG_600_GAMES",
    };
    std::string list = "select ";
    for (const char* item : plain)
        list += std::string(item) + ",\t ";
    const int bills[] = {1,    2,    5,     10,    20,    25,    50,     100,    200,    250,    500,    1000,
                         2000, 2500, 5000, 10000, 20000, 25000, 50000, 100000, 200000, 250000, 500000, 1000000};
    // The entries above end in a comma because bill columns follow them. The last bill column must
    // not have one, as the callers append " from ..." directly to the list.
    for (size_t i = 0; i < std::size(bills); ++i)
        list += "RES_TOTAL_BILLS_" + std::to_string(bills[i]) + (i + 1 < std::size(bills) ? ", " : "");
    return list;
}

// Names 19 columns. RES_IN is the fourth, and the test that adds up the days reads it by that
// position, so a column put in before it would shift the sum to another figure.
const char* kSchemaPeriodList =
    "select RES_OP_DATE, RES_BET, RES_WIN, RES_IN, RES_OUT, RES_PROFIT, RES_PAYBACK_PERCENT, RES_BET_PROFIT_PERCENT,"
    " RES_BILL_IN, RES_BILL_OUT, RES_COIN_IN, RES_COIN_OUT, RES_ATTENDANT_IN, RES_ATTENDANT_OUT, RES_TICKET_IN,"
    " RES_TICKET_OUT, RES_ELECTRONIC_IN, RES_ELECTRONIC_OUT, RES_JACKPOTS_OUT";

TEST(LogSchema, EveryObjectAnswersTheViewersQueriesWithEveryColumnTheyName)
{
    // The statements are kept as the viewers write them, down to the odd blanks. In the machine
    // day totals, adding 100 and cutting from the second digit pads a month or a day to two
    // digits: 3 becomes 103 and then "03".
    struct Case {
        std::string name;
        std::string sql;
        size_t columns;            // how many the select list names
        std::string callOf;        // the procedure whose call is noted ("" for a table)
        // Compared with the text the database noted, so it also shows that the arguments arrived
        // in the right order and with their wildcards intact.
        std::string args;          // its arguments as noted
        // A fixed count stands where the procedure returns one row per period whether or not
        // anything happened in it: three days, two months, 21 days. The tables hold whatever other
        // tests have left, so their rows are not counted.
        int rows;                  // -1: any number
    } cases[] = {
        {"log", "select LOG_ID, LOG_TIME, CLIENT_IP, LOG_TYPE_ID, LOG_MESSAGE from LOG where log.log_type_id >= 1024 "
                "and log.log_type_id <= 1279 order by log.LOG_ID descending",
         5, "", "", -1},
        {"credit transfers", "select game_id, client_ip, from_ip, to_ip, cast (cast(CREDIT_VALUE as NUMERIC(18,0)) "
                             "as varchar(15)) as CREDIT_VALUE, credit_type, CT_ID, time_stamp from credit_transfers "
                             "order by CT_ID descending",
         8, "", "", -1},
        {"money records", "select MONETARY.MON_ID, MONETARY.MON_OPERATION_TIME, cast ((cast "
                          "(MONETARY.MON_MONEY_VALUE*MONETARY_CONVERSION.MON_VALUE as NUMERIC(18,2))) as varchar(18)) "
                          "as MONEY_VALUE, MONETARY.MON_CREDIT_VALUE, MONETARY.MON_OPERATION_TYPE, MONETARY.MON_C_ID, "
                          "MONETARY.CLIENT_IP, MONETARY.CONFIRMED, MONETARY_CONVERSION.MON_CURRENCY from MONETARY "
                          "left outer join MONETARY_CONVERSION on MONETARY.MON_C_ID=MONETARY_CONVERSION.MON_C_ID "
                          "order by MONETARY.MON_ID descending",
         9, "", "", -1},
        {"jackpot history", "select STATUS, POT_VALUE_MONEY, LAST_UPDATE, JACKPOT_ID, DESCRIPTION from "
                            "JACKPOT_PHASE_DATA where JACKPOT_ID like '%LEVEL%'",
         5, "", "", -1},
        {"jackpot clients", "select CLIENT_IP, STATUS, JACKPOT_ID, LAST_UPDATE from JACKPOT_CLIENTS", 4, "", "", -1},
        {"parameter changes", "select LOG_PARAM_C.RES_OP_TIME, LOG_PARAM_C.RES_CLIENT_IP, LOG_PARAM_C.RES_MESSAGE "
                              "as P_MESSAGE from LOG_PARAM_C(1000)",
         3, "LOG_PARAM_C", "1000", -1},
        {"old games", "select LOG_GAMES.RES_GAME_ID as GAME_NUMBER, LOG_GAMES.RES_RNG_HOST_IP, "
                      "LOG_GAMES.RES_GAME_START, LOG_GAMES.RES_GAME_BETS_CLOSED, LOG_GAMES.RES_GAME_FINISHED, case "
                      "LOG_GAMES.RES_GAME_WIN_NUMBER  when 37 then '00' else LOG_GAMES.RES_GAME_WIN_NUMBER end as "
                      "WINNUMBER, LOG_GAMES.RES_GAME_FINISH_STRING as LAST_MESSAGE from LOG_GAMES_2(1000, '%') "
                      "LOG_GAMES;",
         7, "LOG_GAMES_2", "1000|%", -1},
        {"lifetime totals", SchemaTotalsSelectList() + " from LOG_TOTALS_ALL(0)", 113, "LOG_TOTALS_ALL", "0", -1},
        {"a month's totals", SchemaTotalsSelectList() + " from LOG_TOTALS_ALL(7000)", 113, "LOG_TOTALS_ALL", "7000", -1},
        {"daily totals of all platforms", std::string(kSchemaPeriodList) + " from LOG_TOTALS_ALL_DAILY2('TERMINAL_%', 3, 1)",
         19, "LOG_TOTALS_ALL_DAILY2", "TERMINAL_%|3|1", 3},
        {"monthly totals of one", std::string(kSchemaPeriodList) + " from LOG_TOTALS_ALL_MONTHLY2('TERMINAL_7', 2, 0)", 19,
         "LOG_TOTALS_ALL_MONTHLY2", "TERMINAL_7|2|0", 2},
        {"machine day totals",
         "select extract(year from LOG_CRE_RARAVIZE.RES_OP_DATE)||'-'||substring(100+extract(month from "
         "LOG_CRE_RARAVIZE.RES_OP_DATE) from 2 for 2)||'-'||substring(100+extract(day from LOG_CRE_RARAVIZE.RES_OP_DATE) "
         "from 2 for 2) as OP_DATE, cast(LOG_CRE_RARAVIZE.RES_BET_CRE as varchar(15)) as BET_SUM, "
         "cast(LOG_CRE_RARAVIZE.RES_WIN_CRE as varchar(15)) as WIN_SUM, "
         "cast(LOG_CRE_RARAVIZE.RES_BET_CRE-LOG_CRE_RARAVIZE.RES_WIN_CRE as varchar(15)) as PROFIT from "
         "LOG_CRE_RARAVIZE(21)",
         4, "LOG_CRE_RARAVIZE", "21", 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchemaResult r;
        // A missing table or column makes the server refuse the statement with an exception. It is
        // caught for each case, so one refused query is reported by name and the remaining ones
        // still run.
        try {
            r = SchemaQuery(c.sql);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "refused: " << e.what();
            continue;
        }
        EXPECT_EQ(r.columns.size(), c.columns);
        if (c.rows >= 0) {
            EXPECT_EQ(static_cast<int>(r.rows.size()), c.rows);
        }
        // The call is looked up only for the procedures. Some names appear twice, as
        // LOG_TOTALS_ALL with 0 and with 7000, and the check still fits because it runs before the
        // next case calls the procedure again.
        if (!c.callOf.empty()) {
            EXPECT_EQ(SchemaLastCallArgs(c.callOf), c.args);
        }
    }
}

TEST(LogSchema, ComputedColumnsMeanWhatTheStationsColumnsHold)
{
    // The level goes in as hexadecimal 403, which is 1027 in decimal. That lies between 1024 and
    // 1279, the range the log viewer's query asks for, so a line written this way is one the
    // viewer lists.
    const SchemaResult log = SchemaRun({
        {"execute procedure WRITE_LOG(?, 0, ?, 'a SAS line')", {std::string("SCHEMA_T1"), int64_t{0x403}}},
        {"select LOG_TYPE_ID from LOG where CLIENT_IP = ?", {std::string("SCHEMA_T1")}},
    });
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_EQ(log.rows[0][0], "1027") << "the level with its category bits";

    // The station side of a transfer is its client.
    struct Transfer {
        const char* from;
        const char* to;
        const char* client;
    } transfers[] = {
        {"RARAVIZE", "SCHEMA_T2", "SCHEMA_T2"},   // a win
        {"SCHEMA_T2", "RARAVIZE", "SCHEMA_T2"},   // a bet
        {"MONEY_IN", "SCHEMA_T2", "MONEY_IN"},
    };
    // The transfers take 900000, 900001 and 900002. Each is read back by its own id, so the three
    // checks do not see each other's rows. CT_ID must give the same number that was stored as
    // TRANSFER_ID.
    int64_t id = 900000;
    // The three cases fix the rule: where RARAVIZE is the sender, the client is the receiver; in
    // the other two, the client is the sender, even when that is MONEY_IN and not a station.
    for (const Transfer& t : transfers) {
        const SchemaResult r = SchemaRun({
            {"insert into CREDIT_TRANSFERS (TRANSFER_ID, FROM_IP, TO_IP, CREDIT_VALUE, CREDIT_TYPE) values (?, ?, ?, 5, 12)",
             {id, std::string(t.from), std::string(t.to)}},
            {"select CT_ID, CLIENT_IP from CREDIT_TRANSFERS where TRANSFER_ID = ?", {id}},
        });
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0][0], std::to_string(id));
        EXPECT_EQ(r.rows[0][1], t.client) << t.from << " -> " << t.to;
        ++id;
    }

    // The viewers' columns are checked against the stored ones: the amount 2 shows as "2.00", the
    // direction as the operation type and MON_CONFIRMED as CONFIRMED. The credit value is stored
    // and read under the same name.
    const SchemaResult money = SchemaRun({
        {"insert into MONETARY (MON_ID, MON_C_ID, CLIENT_IP, MON_DIRECTION, MON_AMOUNT, MON_CREDIT_VALUE, "
         "MON_CONFIRMED) values (900001, 2010, 'SCHEMA_T3', 'IN', 2, 1000, 0)",
         {}},
        {"select MON_MONEY_VALUE, MON_OPERATION_TYPE, CONFIRMED, MON_CREDIT_VALUE from MONETARY where MON_ID = 900001",
         {}},
    });
    ASSERT_EQ(money.rows.size(), 1u);
    EXPECT_EQ(money.rows[0], (std::vector<std::string>{"2.00", "IN", "0", "1000"}));
}

TEST(LogSchema, FiguresComeFromTheStationsRowsWithClientIdsMatchedAsTheyAre)
{
    // Two stations whose ids differ only where "_" would match any character; one holds a quote.
    const std::string quoted = "TERM'X_9";
    const std::string lookalike = "TERM'XA9";
    // The amounts are chosen so that a mix-up shows at once. The first station has 500 in, 200
    // out, a bet of 400 and a win of 100; the other has 7700 in and nothing else.
    SchemaRun({
        {"insert into INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER) values (?, 'TERMINAL', 9)",
         {quoted}},
        {"insert into INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER) values (?, 'TERMINAL', 10)",
         {lookalike}},
        {"insert into MONETARY (MON_ID, MON_C_ID, CLIENT_IP, MON_DIRECTION, MON_AMOUNT, MON_CREDIT_VALUE) "
         "values (910001, 2010, ?, 'IN', 1, 500)",
         {quoted}},
        {"insert into MONETARY (MON_ID, MON_C_ID, CLIENT_IP, MON_DIRECTION, MON_AMOUNT, MON_CREDIT_VALUE) "
         "values (910002, 2010, ?, 'IN', 1, 7700)",
         {lookalike}},
        {"insert into MONETARY (MON_ID, MON_C_ID, CLIENT_IP, MON_DIRECTION, MON_AMOUNT, MON_CREDIT_VALUE) "
         "values (910003, 1001, ?, 'OUT', 1, 200)",
         {quoted}},
        {"insert into CREDIT_TRANSFERS (TRANSFER_ID, FROM_IP, TO_IP, CREDIT_VALUE, CREDIT_TYPE) values (910001, ?, "
         "'RARAVIZE', 400, 12)",
         {quoted}},
        {"insert into CREDIT_TRANSFERS (TRANSFER_ID, FROM_IP, TO_IP, CREDIT_VALUE, CREDIT_TYPE) values (910002, "
         "'RARAVIZE', ?, 100, 12)",
         {quoted}},
    });
    // The meters that counted those rows (the whole life's totals read the meters): in, out, bets,
    // wins, bills and the attendant's handpay.
    for (const auto& [client, index, value] : std::vector<std::tuple<std::string, int64_t, int64_t>>{
             {quoted, 51, 500}, {quoted, 52, 200}, {quoted, 53, 400}, {quoted, 54, 100}, {quoted, 322, 500},
             {quoted, 504, 200}, {lookalike, 51, 7700}, {lookalike, 322, 7700}}) {
        // Updates the meter if the client already has one with this index and inserts it
        // otherwise. The value is set and not added, so running the test again on the same
        // database gives the same totals.
        SchemaRun({{"update or insert into DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE) values (?, ?, ?) "
                    "matching (CLIENT_IP, COUNTER_INDEX)",
                    {client, index, value}}});
    }
    const SchemaResult totals = SchemaQuery("select RES_CLIENT_IP, RES_CLIENT_CAPTION, RES_TOTAL_IN, RES_TOTAL_OUT, RES_BILL_IN, "
                                "RES_HANDPAY, RES_TOTAL_BETS, RES_TOTAL_WINS, cast (RES_PAYBACK_PERCENT as "
                                "varchar(15)) from LOG_TOTALS_ALL(0)");
    // Sorted by client id so that a station can be found whatever its place in the list. The list
    // may hold stations of other tests too, so the test does not count its rows.
    std::map<std::string, std::vector<std::string>> byClient;
    for (const auto& row : totals.rows)
        byClient[row[0]] = row;
    // Asserted first, because the square brackets below would add an empty row for a missing
    // client instead of reporting it.
    ASSERT_TRUE(byClient.count(quoted));
    // The meters count in hundredths, so 500 shows as "5.00". The payback is wins by bets, 100 of
    // 400, which gives "25.00". In the caption the underscore of the id is shown as a blank.
    EXPECT_EQ(byClient[quoted],
              (std::vector<std::string>{quoted, "TERM'X 9", "5.00", "2.00", "5.00", "2.00", "4.00", "1.00", "25.00"}));
    EXPECT_EQ(byClient[lookalike][2], "77.00");
    ASSERT_FALSE(totals.rows.empty());
    EXPECT_EQ(totals.rows.back()[0], "TOTAL") << "the row of all of them last";

    const SchemaResult month = SchemaQuery("select RES_CLIENT_IP, RES_TOTAL_IN from LOG_TOTALS_ALL(6000) where RES_CLIENT_IP = ?",
                               {quoted});
    // The station is still listed although nothing was counted for it in that slot. A missing row
    // and a row of zeros are different answers, and the viewer gets the second.
    ASSERT_EQ(month.rows.size(), 1u);
    EXPECT_EQ(month.rows[0][1], "0.00") << "no meter of the month's slot counted it";

    // The period procedures take the id bound as it is: a quote and "_" are plain characters.
    const SchemaResult days = SchemaQuery(std::string(kSchemaPeriodList) + " from LOG_TOTALS_ALL_DAILY2(?, 400, 0)", {quoted});
    int64_t inCents = 0;
    // Turns the text back into hundredths; the half is added so that a value such as 4.9999
    // becomes 500 and not 499. Had the other station's money been taken in too, the sum would be
    // 8200.
    for (const auto& row : days.rows)
        inCents += static_cast<int64_t>(std::stod(row[3]) * 100 + 0.5);
    EXPECT_EQ(inCents, 500) << "its own pay-in only, on whichever day it fell";
    EXPECT_EQ(SchemaLastCallArgs("LOG_TOTALS_ALL_DAILY2"), quoted + "|400|0");
}

TEST(LogSchema, GamesAndParameterChangesAsTheViewersList)
{
    // Two rounds belong to WHEEL_S1 and one to WHEEL_S2, so a filter by wheel has something to
    // leave out. The parameter changes cover five ways of naming, or not naming, who made them.
    SchemaRun({
        {"insert into GAME_PHASE_DATA (GAME_ID, RNG_ID, GAME_WIN_NUM, GAME_PHASE) values (920001, 'WHEEL_S1', 37, 50)",
         {}},
        {"insert into GAME_PHASE_DATA (GAME_ID, RNG_ID, GAME_WIN_NUM, GAME_PHASE) values (920002, 'WHEEL_S2', 5, 50)",
         {}},
        {"insert into GAME_PHASE_DATA (GAME_ID, RNG_ID, GAME_WIN_NUM, GAME_PHASE) values (920003, 'WHEEL_S1', 12, 30)",
         {}},
        {"insert into INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER) values ('PARAM_T4', 'TERMINAL', 4)",
         {}},
        {"insert into CONFIGURATION_LOG (CHANGE_ID, CLIENT_IP, ATTR_NAME, CHANGED_BY, OLD_VALUE, NEW_VALUE) values "
         "(930001, 'PARAM_T4', 'VOLUME', 'ATTENDANT', '3', '5')",
         {}},
        {"insert into CONFIGURATION_LOG (CHANGE_ID, CLIENT_IP, ATTR_NAME, OLD_VALUE, NEW_VALUE) values "
         "(930002, 'WHEEL_S1', 'SPEED', '1', '2')",
         {}},
        // Who changed it, as the station writes the changer: the station and the person in brackets.
        {"insert into CONFIGURATION_LOG (CHANGE_ID, CLIENT_IP, ATTR_NAME, CHANGED_BY, OLD_VALUE, NEW_VALUE) values "
         "(930003, 'PARAM_T4', 'LANG', 'PARAM_T4 (Key 1 - Demo Attendant)', 'en', 'de')",
         {}},
        {"insert into CONFIGURATION_LOG (CHANGE_ID, CLIENT_IP, ATTR_NAME, CHANGED_BY, OLD_VALUE, NEW_VALUE) values "
         "(930004, 'GLOBAL', 'TIME', 'PARAM_T4 (Key 2 - Floor)', '20', '25')",
         {}},
        {"insert into CONFIGURATION_LOG (CHANGE_ID, CLIENT_IP, ATTR_NAME, CHANGED_BY, OLD_VALUE, NEW_VALUE) values "
         "(930005, 'PARAM_T4', 'MODE', 'PARAM_T4', 'a', 'b')",
         {}},
    });
    // With an exclamation mark as escape character this pattern would mean the plain id and find
    // two rounds. Taken as an ordinary character it matches no wheel, so the empty result tells
    // the two readings apart.
    const SchemaResult games =
        SchemaQuery("select RES_GAME_ID, case RES_GAME_WIN_NUMBER  when 37 then '00' else RES_GAME_WIN_NUMBER end, "
              "RES_GAME_FINISH_STRING from LOG_GAMES_2(1000, ?)",
              {std::string("WHEEL!_S1")});
    EXPECT_TRUE(games.rows.empty()) << "the pattern is LIKE's: no escape character";
    const SchemaResult wheel = SchemaQuery("select RES_GAME_ID, case RES_GAME_WIN_NUMBER  when 37 then '00' else "
                               "RES_GAME_WIN_NUMBER end from LOG_GAMES_2(1000, 'WHEEL_S1')");
    // Round 920002 is missing because it ran on the other wheel. The stored 37 is shown as "00" by
    // the case expression in the query, while 12 passes through as it is.
    EXPECT_EQ(wheel.rows, (std::vector<std::vector<std::string>>{{"920003", "12"}, {"920001", "00"}}))
        << "that wheel's rounds, newest first";
    const SchemaResult one = SchemaQuery("select RES_GAME_ID from LOG_GAMES_2(1, '%')");
    EXPECT_EQ(one.rows.size(), 1u) << "the count bounds the rows";

    // Who comes first, so that a cut row still shows it; a person at the row's own station is named
    // alone, a change made at another station names that station too.
    const SchemaResult changes = SchemaQuery("select RES_CLIENT_IP, RES_MESSAGE from LOG_PARAM_C(5)");
    // The number in "Playboard 4" is the INSTANCE_TYPE_NUMBER stored for PARAM_T4. GLOBAL and
    // WHEEL_S1 get no such prefix. In the LANG row the station in front of the brackets is left
    // out because it is the row's own; in the TIME row it stays. The SPEED row has no changer, so
    // its text is turned round to "changed from".
    EXPECT_EQ(changes.rows, (std::vector<std::vector<std::string>>{
                                {"PARAM_T4", "Playboard 4: PARAM_T4 set MODE from 'a' to 'b'"},
                                {"GLOBAL", "PARAM_T4 (Key 2 - Floor) set TIME from '20' to '25'"},
                                {"PARAM_T4", "Playboard 4: Key 1 - Demo Attendant set LANG from 'en' to 'de'"},
                                {"WHEEL_S1", "SPEED changed from '1' to '2'"},
                                {"PARAM_T4", "Playboard 4: ATTENDANT set VOLUME from '3' to '5'"},
                            }));
}

// A database of an earlier build is brought up to date as the run command brings its demo
// database up: the whole life's totals read the meters, and every counter row knows when it began
// counting: a row made before gets the client's first money record or transfer (never later than
// its own last reset or change), a row made afterwards is stamped as it is made. A second run finds
// nothing left to apply.
TEST(SchemaUpgrade, AnEarlierDatabaseGetsTheMeterTotalsAndWhenEachCounterBeganCounting)
{
    const char* source = std::getenv("STATION_SOURCE_DIR");
    if (source == nullptr || *source == '\0')
        GTEST_SKIP() << "STATION_SOURCE_DIR is not set";
    stationtest::TestDatabase& database = stationtest::TestDatabase::Get();
    // Runs the upgrade script and collects what it prints. It returns -1 if the shell could not be
    // started, and otherwise the status from pclose, which is 0 when the script ended without an
    // error.
    const auto upgrade = [&](std::string& said) {
        // The error output is joined to the normal one, so that a failed run shows its reason in
        // the assertion's message.
        const std::string command = "ISC_USER='" + database.User() + "' ISC_PASSWORD='" + database.Password() +
                                    "' bash '" + std::string(source) + "/scripts/db-create.sh' --server '" +
                                    database.Server() + "' --upgrade '" + database.Path() + "' 2>&1";
        FILE* run = ::popen(command.c_str(), "r");
        if (run == nullptr)
            return -1;
        char buffer[256];
        // Reads until the script closes its output. Longer lines arrive in pieces and are joined
        // again here, and pclose is called only once nothing is left to read.
        while (std::fgets(buffer, sizeof buffer, run) != nullptr)
            said += buffer;
        return ::pclose(run);
    };
    // What the earlier build left: neither script recorded, no column of when counting began.
    SchemaRun({{"delete from SCHEMA_SCRIPTS where SCRIPT_NAME in ('090_meter_totals.sql', '091_counting_began.sql')", {}}});
    // Done before the counter rows are inserted. They are then rows made without the column, which
    // is the case the upgrade has to fill in.
    SchemaRun({{"alter table DIGITAL_COUNTERS drop COUNTING_BEGAN", {}}});
    // Four counter rows for four ways of finding the start. U2 gets neither a money record nor a
    // transfer, so its last change is all there is to go by. U1 has an entry in INSTANCES, and it
    // is the one whose totals are read below.
    SchemaRun({
        {"insert into INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER) values ('TERMINAL_U1', 'TERMINAL', 91)", {}},
        // U1: a transfer before its first money record; U3: a money record before its first transfer.
        {"insert into CREDIT_TRANSFERS (TRANSFER_ID, FROM_IP, TO_IP, CREDIT_VALUE, CREDIT_TYPE, TIME_STAMP) values "
         "(940001, 'TERMINAL_U1', 'RARAVIZE', 400, 11, '2025-02-15 09:00:00')",
         {}},
        {"insert into MONETARY (MON_ID, CLIENT_IP, MON_DIRECTION, MON_CREDIT_VALUE, MON_TIME) values "
         "(940001, 'TERMINAL_U1', 'IN', 500, '2025-03-01 10:00:00')",
         {}},
        {"insert into MONETARY (MON_ID, CLIENT_IP, MON_DIRECTION, MON_CREDIT_VALUE, MON_TIME) values "
         "(940002, 'TERMINAL_U3', 'IN', 500, '2025-01-20 08:00:00')",
         {}},
        {"insert into CREDIT_TRANSFERS (TRANSFER_ID, FROM_IP, TO_IP, CREDIT_VALUE, CREDIT_TYPE, TIME_STAMP) values "
         "(940002, 'RARAVIZE', 'TERMINAL_U3', 100, 11, '2025-04-01 00:00:00')",
         {}},
        {"insert into DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE, COUNTING_FROM, LAST_UPDATE) values "
         "('TERMINAL_U1', 53, 400, null, '2025-06-01 00:00:00')",
         {}},
        {"insert into DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE, COUNTING_FROM, LAST_UPDATE) values "
         "('TERMINAL_U1', 108, 0, '2025-01-10 00:00:00', '2025-06-01 00:00:00')",
         {}},
        {"insert into DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE, COUNTING_FROM, LAST_UPDATE) values "
         "('TERMINAL_U2', 51, 7, null, '2025-07-01 00:00:00')",
         {}},
        {"insert into DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE, COUNTING_FROM, LAST_UPDATE) values "
         "('TERMINAL_U3', 105, 500, null, '2025-06-01 00:00:00')",
         {}},
    });

    std::string said;
    // Asserted, because the checks that follow read the column this run has to add.
    ASSERT_EQ(upgrade(said), 0) << said;
    EXPECT_NE(said.find("applied 2 new schema script(s)"), std::string::npos) << said;
    // The order matters as well as the names: the scripts are expected to be applied by their
    // leading number.
    EXPECT_NE(said.find("090_meter_totals.sql 091_counting_began.sql"), std::string::npos) << "in name order: " << said;

    // The time is cut to 19 characters, which leaves the seconds and drops the fraction. The index
    // is sorted as a number, so 53 comes before 108.
    const SchemaResult began = SchemaQuery(
        "select CLIENT_IP, COUNTER_INDEX, substring(cast(COUNTING_BEGAN as varchar(24)) from 1 for 19) "
        "from DIGITAL_COUNTERS where CLIENT_IP starting with 'TERMINAL_U' order by 1, 2");
    // The earliest date known for the row wins. For index 53 the transfer of 15 February comes
    // before the money record of 1 March. Index 108 of the same client was reset on 10 January,
    // before both, and keeps that date.
    EXPECT_EQ(began.rows, (std::vector<std::vector<std::string>>{
                              {"TERMINAL_U1", "53", "2025-02-15 09:00:00"},    // its first transfer
                              {"TERMINAL_U1", "108", "2025-01-10 00:00:00"},   // reset before that
                              {"TERMINAL_U2", "51", "2025-07-01 00:00:00"},    // no record: its last change
                              {"TERMINAL_U3", "105", "2025-01-20 08:00:00"},   // its first money record
                          }));
    // Index 54 has no row for this client yet, so the procedure has to make one. The date compared
    // with is the last change of the older rows, and a row stamped now lies after it.
    const SchemaResult stamped = SchemaRun({
        {"execute procedure INC_DIGITAL_CNT('TERMINAL_U1', 54, 3)", {}},
        {"select count(*) from DIGITAL_COUNTERS where CLIENT_IP = 'TERMINAL_U1' and COUNTER_INDEX = 54 and "
         "COUNTING_BEGAN > '2025-06-01 00:00:00'",
         {}},
    });
    EXPECT_EQ(stamped.rows, (std::vector<std::vector<std::string>>{{"1"}})) << "a new row is stamped as it is made";
    const SchemaResult totals =
        SchemaQuery("select RES_TOTAL_BETS, RES_TOTAL_WINS from LOG_TOTALS_ALL(0) where RES_CLIENT_IP = 'TERMINAL_U1'");
    // Index 53 holds 400 and index 54 the 3 just added, which show as "4.00" and "0.03". The win
    // is the telling figure: U1 has no transfer for it, so it can come only from the meter.
    EXPECT_EQ(totals.rows, (std::vector<std::vector<std::string>>{{"4.00", "0.03"}})) << "the whole life reads the meters";

    // Emptied so that the text searched is that of the second run alone; the helper appends to
    // what is already there.
    said.clear();
    ASSERT_EQ(upgrade(said), 0) << said;
    EXPECT_NE(said.find("is up to date"), std::string::npos) << said;
    // The tests work on one shared database, so the rows made here are taken out again. The added
    // column and the two recorded scripts stay, as they belong to the current state of the
    // database.
    SchemaRun({
        {"delete from DIGITAL_COUNTERS where CLIENT_IP starting with 'TERMINAL_U'", {}},
        {"delete from MONETARY where MON_ID in (940001, 940002)", {}},
        {"delete from CREDIT_TRANSFERS where TRANSFER_ID in (940001, 940002)", {}},
        {"delete from INSTANCES where INSTANCE_ID = 'TERMINAL_U1'", {}},
    });
}

} // namespace
