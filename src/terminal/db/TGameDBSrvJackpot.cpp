// The jackpot services of the provider: contributions, the gamble for the prize, switching,
// resetting and filling levels, their status and the history of won jackpots.
#include "db/TGameDBSrv.h"

#include "db/SqlDecimal.h"
#include "fwk/base/TextUtils.h"

using StatementPtr = IBPP::Ptr<IBPP::IStatement>;
using TransactionPtr = IBPP::Ptr<IBPP::ITransaction>;

namespace {

// Reads RES_RESULT (column 1) and RES_CAPTION (column 2) of the current row.
void ReadResultAndCaption(StatementPtr& st, int& result, std::string& caption)
{
    // Reads by position, so it fits only queries that select the result first and the caption
    // second; the status queries place them last and read them on their own.
    st->Get(1, result);
    st->Get(2, caption);
}

// "YYYY-MM-DD hh:mm" of a timestamp column, built by the statement.
std::string TimeTextColumns(const std::string& column)
{
    // Padding keeps the width fixed: month 3 becomes "03", minute 7 becomes "07". A NULL timestamp
    // makes the whole concatenation NULL, and the reader's text variable then stays empty. The
    // column name is pasted into the SQL, so pass fixed names from the code.
    return "(extract(year from " + column + ")||'-'||lpad(extract(month from " + column + "), 2, '0')||'-'||lpad("
           "extract(day from " + column + "), 2, '0')||' '||lpad(extract(hour from " + column + "), 2, '0')||':'||"
           "lpad(extract(minute from " + column + "), 2, '0'))";
}

// The gamble for the prize through procedure: RES_RESULT (-4 on failure), RES_CAPTION and
// RES_WIN_CENTS of its row.
template <class Bet>
int Gamble(TGameDBSrv& db, const char* procedureQuery, const std::string& jackpotId, const std::string& clientId,
           int16_t winFlag, const Bet& bet, int64_t& winCents, std::string& caption)
{
    // Shared by jGamble and jGamble2, which differ in the procedure and in the type of the bet;
    // Bet is a 64-bit integer for one and a text for the other.
    return db.Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            // Stays -4 if the procedure returns no row; winCents and caption then keep the
            // caller's values, so the result has to be checked before the prize is used.
            int result = -4;
            sqlbind::Run(st, procedureQuery, jackpotId, clientId, static_cast<int32_t>(winFlag), bet);
            if (st->Fetch()) {
                ReadResultAndCaption(st, result, caption);
                st->Get(3, winCents);
            }
            return result;
        },
        -4);
}

} // namespace

// Unlike its neighbours this one works directly on the object's statement member, without Execute
// and its fallback value. The -4 here comes from a missing row or a NULL result.
int TGameDBSrv::jBet(const std::string& jackpotId, const std::string& clientId, int64_t betCents, std::string& caption)
{
    int result = -4;
    sqlbind::Run(statement, "select RES_RESULT, RES_CAPTION from J_BET(?, ?, ?)", jackpotId, clientId, betCents);
    if (statement->Fetch())
        ReadResultAndCaption(statement, result, caption);
    return result;
}

// Takes the bet as a whole number of credits; jGamble2 is the variant for fractions.
int TGameDBSrv::jGamble(const std::string& jackpotId, const std::string& clientId, int16_t winFlag,
                        int64_t betCredits, int64_t& winCents, std::string& caption)
{
    return Gamble(*this, "select RES_RESULT, RES_CAPTION, RES_WIN_CENTS from J_GAMBLE(?, ?, ?, ?);", jackpotId,
                  clientId, winFlag, betCredits, winCents, caption);
}

int TGameDBSrv::jGamble2(const std::string& jackpotId, const std::string& clientId, int16_t winFlag,
                         double betCredits, int64_t& winCents, std::string& caption)
{
    // The bet goes over as the same six-decimal text the procedure has always been sent.
    return Gamble(*this, "select RES_RESULT, RES_CAPTION, RES_WIN_CENTS from J_GAMBLE2(?, ?, ?, ?);", jackpotId,
                  clientId, winFlag, MyUtils::FloatToStr(6, false, betCredits), winCents, caption);
}

// Passes the on value through as a number and leaves its meaning to the procedure.
int TGameDBSrv::jOnOff(const std::string& jackpotId, int16_t on, std::string& caption)
{
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            int result = -4;
            sqlbind::Run(st, "select RES_RESULT, RES_CAPTION from J_ON_OFF(?, ?);", jackpotId,
                         static_cast<int32_t>(on));
            if (st->Fetch())
                ReadResultAndCaption(st, result, caption);
            return result;
        },
        -4);
}

// The caption doubles as a progress mark. If Execute gives up, the text last set tells how far it
// came: before the lambda ran, while running the statement, or while fetching.
int TGameDBSrv::jReset(const std::string& jackpotId, std::string& caption)
{
    // Each step names itself in the caption first, so a failure leaves a readable reason.
    caption = "jReset: Transaction start error";
    int result = -4;
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            // Reaching this line means Execute has called the lambda, so the start error no longer
            // applies.
            caption = "jReset: Statement execute error";
            result = -4;
            sqlbind::Run(st, "select RES_RESULT, RES_CAPTION from J_RESET(?);", jackpotId);
            caption = "jReset: Statement fetch error";
            // A row replaces the progress text with the procedure's own caption; with no row the
            // fetch2 text remains and the result is still -4.
            if (st->Fetch())
                ReadResultAndCaption(st, result, caption);
            else
                caption = "jReset: Statement fetch2 error";
            return result;
        },
        -4);
}

// Writes the pot of the row whose JACKPOT_ID is exactly this one, with no prefix match as in
// jGetHistory. Failure is reported as -2 here, not as the -4 used by the others.
int TGameDBSrv::jSetToValue(const std::string& jackpotId, int64_t potCents)
{
    // Exact currency units from the cents ("123.45"), converted by the server into the column.
    return RunBound("update JACKPOT_PHASE_DATA set POT_VALUE_MONEY=? where JACKPOT_ID=?;",
                    SqlDecimal::CentsToText(potCents), jackpotId)
               ? 0
               : -2;
}

// Status of one jackpot, delivered in separate outputs. They are written only if a row arrives, so
// on -4 for a missing row they still hold what the caller put in.
int TGameDBSrv::jGetStatus(const std::string& jackpotId, int64_t& potCents, std::string& status, int64_t& clientsIn,
                           int64_t& clientsOut, int64_t& clientsWon, int64_t& clientsTimedOut, std::string& caption)
{
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            int result = -4;
            sqlbind::Run(st,
                         "select RES_POT_VALUE_CENTS, RES_JACKPOT_STATUS, RES_CLIENTS_IN, RES_CLIENTS_OUT, "
                         "RES_CLIENTS_WIN, RES_CLIENTS_TIMEOUT, RES_RESULT, RES_CAPTION from J_STATUS(?);",
                         jackpotId);
            if (st->Fetch()) {
                st->Get(1, potCents);
                st->Get(2, status);
                st->Get(3, clientsIn);
                st->Get(4, clientsOut);
                st->Get(5, clientsWon);
                st->Get(6, clientsTimedOut);
                // Result and caption are columns 7 and 8 in this query, which rules out
                // ReadResultAndCaption.
                st->Get(7, result);
                st->Get(8, caption);
            }
            return result;
        },
        -4);
}

// Like jGetStatus, but for several levels in one query, with one entry per row and the reload pot
// added.
int TGameDBSrv::jGetStatus2(int32_t levels, std::vector<JackpotStatus>& rows)
{
    // Emptied ahead of the query, so rows from an earlier call do not survive a failure.
    rows.clear();
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            int result = -4;
            sqlbind::Run(st,
                         "select RES_POT_VALUE_CENTS, RES_RELOAD_POT_VALUE_CENTS, RES_JACKPOT_STATUS, RES_CLIENTS_IN, "
                         "RES_CLIENTS_OUT, RES_CLIENTS_WIN, RES_CLIENTS_TIMEOUT, RES_RESULT, RES_CAPTION from "
                         "J_STATUS2(?);",
                         std::to_string(levels));
            while (st->Fetch()) {
                JackpotStatus row;
                st->Get(1, row.potCents);
                st->Get(2, row.reloadPotCents);
                st->Get(3, row.status);
                st->Get(4, row.clientsIn);
                st->Get(5, row.clientsOut);
                st->Get(6, row.clientsWon);
                st->Get(7, row.clientsTimedOut);
                st->Get(8, row.result);
                st->Get(9, row.caption);
                // Every row carries its own result, and the last one fetched becomes the return
                // value: rows with 0, 0 and -1 give -1, while 0, -1 and 0 give 0. Look at the
                // entries to judge a single level. No rows at all gives -4.
                result = row.result;
                rows.push_back(std::move(row));
            }
            return result;
        },
        -4);
}

// The pot and the reload pot are passed in cents and in this order; both are plain integers, so a
// swap would go unnoticed by the compiler.
int TGameDBSrv::jAddToPot(const std::string& jackpotId, int64_t potCents, int64_t reloadPotCents, std::string& caption)
{
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            int result = -4;
            sqlbind::Run(st, "select RES_RESULT, RES_CAPTION from J_ADD_TO_POT(?, ?, ?);", jackpotId, potCents,
                         reloadPotCents);
            if (st->Fetch())
                ReadResultAndCaption(st, result, caption);
            return result;
        },
        -4);
}

// Fills three parallel lists, newest win first: index i in each belongs to the same jackpot. They
// must be extended together.
int TGameDBSrv::jGetHistory(const std::string& jackpotId, std::vector<int32_t>& potCents,
                            std::vector<std::string>& descriptions, std::vector<std::string>& times)
{
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            // The column holds currency units, so 123.45 is multiplied by 100 and cast to 12345.
            // Both branches below append the description as third column, which the fetch loop
            // expects.
            std::string sql = "select cast(POT_VALUE_MONEY*100 as bigint) as POT_VALUE, " +
                              TimeTextColumns("LAST_UPDATE") + " as LAST_UPDATE2";
            // Cleared inside the lambda, right before the query is put together; if Execute fails
            // before calling it, the caller's old lists remain.
            potCents.clear();
            descriptions.clear();
            times.clear();
            // An empty id selects all completed jackpots. There "A. B. C. Players: 2" shrinks to
            // "A. B. Players: 2"; without a second full stop the first part is empty, and without
            // the word Players the last part is.
            if (jackpotId.empty()) {
                // Every level: the description up to its second full stop, then the players part.
                sql += ", substring(DESCRIPTION FROM 1 FOR position('.', DESCRIPTION, position('.' in DESCRIPTION)+1))"
                       "||' '|| iif (position('Players' in DESCRIPTION) > 0,substring(DESCRIPTION FROM "
                       "position('Players' in DESCRIPTION)), '') as DESCRIPTION from JACKPOT_PHASE_DATA where "
                       "STATUS='COMPLETED' ORDER BY LAST_UPDATE descending;";
                sqlbind::Run(st, sql);
            } else {
                // One level: its phase ids start with the level id and "_" (a literal prefix, so
                // LEVEL1 does not take in LEVEL10); the description shrinks to the winner.
                sql += ", trim(substring(DESCRIPTION FROM position('by' in DESCRIPTION) + 2 FOR(position('with' in "
                       "DESCRIPTION) - position('by' in DESCRIPTION)) - 2)) as DESCRIPTION from JACKPOT_PHASE_DATA "
                       "where STATUS = 'COMPLETED' and JACKPOT_ID starting with ? ORDER BY LAST_UPDATE descending;";
                // In "Won by BOX7 with 5", 'by' is at 5 and 'with' at 13: 13 - 5 - 2 = 6
                // characters from position 7 give " BOX7 ", and trim leaves "BOX7". The bound
                // prefix for LEVEL1 is "LEVEL1_".
                sqlbind::Run(st, sql, jackpotId + "_");
            }
            while (st->Fetch()) {
                // Declared inside the loop, so a NULL column yields 0 or an empty text and not the
                // previous row's value. As a 32-bit number the pot can reach 2147483647 cents,
                // that is 21474836.47.
                int32_t pot = 0;
                std::string time;
                std::string description;
                st->Get(1, pot);
                st->Get(2, time);
                st->Get(3, description);
                potCents.push_back(pot);
                descriptions.push_back(description);
                times.push_back(time);
            }
            // No completed jackpots is not an error: the lists are empty and the result is 0.
            return 0;
        },
        -4);
}

// Summarises the completed jackpots by level, where the level is the part of JACKPOT_ID before its
// first underscore: "LEVEL1_7" counts towards "LEVEL1". The inner query supplies the number of
// wins and the latest time, the outer one the pot and the winner.
int TGameDBSrv::jGetHistory2(std::map<std::string, std::vector<std::string>>& history)
{
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            sqlbind::Run(
                st,
                "select jp2.J_ID, jp2.C_COUNT, " + TimeTextColumns("jp2.LAST_UPDATE2") +
                    " as LAST_UPDATE2, cast(jp.POT_VALUE_MONEY*100 as bigint) as POT_VALUE, trim(substring("
                    "jp.DESCRIPTION FROM position('by' in jp.DESCRIPTION) + 2 FOR(position('with' in jp.DESCRIPTION) - "
                    "position('by' in jp.DESCRIPTION)) - 2)) as WINNER from JACKPOT_PHASE_DATA jp, \t\t\t\t\t\t( select "
                    "count(*) as C_COUNT, substring(JACKPOT_ID FROM 1 FOR position('_', JACKPOT_ID)-1) as J_ID, "
                    "max(LAST_UPDATE) as LAST_UPDATE2 from JACKPOT_PHASE_DATA where STATUS = 'COMPLETED' group by "
                    "J_ID ) jp2 WHERE jp.LAST_UPDATE = jp2.LAST_UPDATE2 ORDER BY jp2.J_ID;");
            while (st->Fetch()) {
                std::string key;
                int32_t count = 0;
                std::string time;
                int32_t pot = 0;
                std::string winner;
                st->Get(1, key);
                st->Get(2, count);
                st->Get(3, time);
                st->Get(4, pot);
                st->Get(5, winner);
                // The position in the list is the contract with the caller: count, time, pot,
                // winner. Dividing by 100.0 keeps the cents, so 12345 is formatted from 123.45,
                // where an integer division would give 123. Assignment replaces an existing entry
                // for the key; keys that do not occur in the result are left in the map.
                history[key] = {std::to_string(count), time, MyUtils::FormatCurrency(pot / 100.0), winner};
            }
            return 0;
        },
        -4);
}

// Looks up the most recently updated jackpot in state WIN and the client entry marked WIN for it.
int TGameDBSrv::jGetWinData(int32_t& potCents, std::string& clientId, std::string& jackpotId)
{
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            sqlbind::Run(st,
                         "SELECT jd.POT_VALUE, jc.CLIENT_IP, jc.JACKPOT_ID FROM JACKPOT_CLIENTS jc, (SELECT FIRST 1 "
                         "JACKPOT_ID, cast(POT_VALUE_MONEY*100 as bigint) as POT_VALUE FROM JACKPOT_PHASE_DATA WHERE "
                         "STATUS='WIN' ORDER BY LAST_UPDATE descending) jd WHERE jc.JACKPOT_ID = jd.JACKPOT_ID AND "
                         "jc.STATUS='WIN'");
            // Should several clients match, the last row fetched stays in the outputs. With no
            // match they are left unchanged and the result is still 0, so preset clientId to be
            // able to tell.
            while (st->Fetch()) {
                st->Get(1, potCents);
                st->Get(2, clientId);
                st->Get(3, jackpotId);
            }
            return 0;
        },
        -4);
}
