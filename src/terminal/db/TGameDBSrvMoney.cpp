// Money records, credit transfers, parameter restrictions by jurisdiction and digital counters.
#include "db/TGameDBSrv.h"

#include "db/SqlBind.h"
#include "db/TGameDBSrvPrivate.h"
#include "fwk/base/TextUtils.h"

using gamedbsrv::kMaxParamName;
using gamedbsrv::kRestrictionMask;

namespace {

// Another connection holds the row with a change it has not committed yet. Such a failure goes on
// to the DB thread, which retries the task, instead of turning into a refused booking.
bool IsRowConflict(const IBPP::SQLException& e)
{
    // The engine codes decide first, and SQL code -913 is only asked for an error under another
    // engine code. Engine code 335544451 answers true at once, while an unlisted code with SqlCode
    // -913 still counts as a conflict.
    switch (e.EngineCode()) {
    case 335544336:   // deadlock
    case 335544345:   // lock conflict on no wait transaction
    case 335544451:   // update conflicts with concurrent update
    case 335544878:   // concurrent transaction
        return true;
    default:
        return e.SqlCode() == -913;
    }
}

// Runs a counter statement: 0, or -2 when it failed for another reason than a row conflict.
template <class... A>
int RunCounterStatement(IBPP::Ptr<IBPP::IStatement>& st, const std::string& sql, const A&... args)
{
    // The arguments are bound to the question marks in the order given, so each caller has to list
    // them in the order its procedure declares them.
    try {
        sqlbind::Run(st, sql, args...);
        return 0;
    } catch (const IBPP::SQLException& e) {
        // The bare throw passes on the exception as it was caught, codes included, so whoever
        // retries can still recognise the conflict. Any other SQL error leaves the handler and
        // ends at the -2 below.
        if (IsRowConflict(e)) throw;
    } catch (...) {
    }
    return -2;
}
} // namespace

// One return value carries two meanings: a negative number is a refusal code, anything else is the
// id of the new money record. RESULT 0 with RES_MONEY_ID 812 returns 812, and RESULT -2 returns
// -2. Without a row the answer is -4 and creditValue stays untouched.
int TGameDBSrv::MoneyIn(const std::string& client, uint64_t gameId, int moneyType, double amount, int confirm,
                        int64_t* creditValue)
{
    // The amount goes as the exact decimal text of three places the database stores, not as a
    // binary double, so 0.1 arrives as 0.100.
    const std::string money = MyUtils::FloatToStr(3, false, amount);
    sqlbind::Run(statement,
                 "SELECT cast(RESULT as INTEGER), RES_MONEY_ID, RES_CREDIT_VALUE FROM C_MONEY_IN(?, ?, ?, "
                 "cast(? as NUMERIC(18,3)), ?)",
                 client, gameId, static_cast<int32_t>(moneyType), money, static_cast<int32_t>(confirm));
    int result = -4;
    if (!statement->Fetch()) return result;
    int32_t r = -4;
    statement->Get(1, r);
    result = r;
    if (result >= 0) {
        // The id replaces the RESULT only for an accepted booking. It is read into 32 bits because
        // the return type is int, with the RESULT as its starting value.
        int32_t moneyId = result;
        statement->Get(2, moneyId);
        result = moneyId;
    }
    // This read stands outside the branch above, so the credit value is fetched for a refused
    // booking as well.
    if (creditValue) statement->Get(3, *creditValue);
    return result;
}

// Both queries share the member statement, and the second run discards the first one's row, so
// creditId has to be read before the confirmation starts. A caller that asks for creditId gets -4
// for an unknown money id before C_MONEY_CONFIRM is run; one that passes null goes straight to the
// procedure.
int TGameDBSrv::MoneyConfirm(uint64_t moneyId, int64_t* creditValue, int32_t* creditId)
{
    if (creditId) {
        sqlbind::Run(statement, "select MON_C_ID from MONETARY where MON_ID=?", moneyId);
        if (!statement->Fetch()) return -4;
        statement->Get(1, *creditId);
    }
    sqlbind::Run(statement, "SELECT cast(RESULT as INTEGER), RES_CREDIT_VALUE FROM C_MONEY_CONFIRM(?)", moneyId);
    if (!statement->Fetch()) return -4;
    int32_t result = -4;
    statement->Get(1, result);
    if (creditValue) statement->Get(2, *creditValue);
    return result;
}

// The reverse of MoneyIn in its types too: the amount is a whole number and the answer a money
// value. A negative amount returns -1.0 without reaching the database, an amount of 0 is passed
// on, and no row gives 0.0.
double TGameDBSrv::MoneyOut(const std::string& client, uint64_t gameId, int moneyType, int64_t amount, int creditType)
{
    if (amount < 0) return -1.0;
    sqlbind::Run(statement, "SELECT RES_MONEY_VALUE FROM C_MONEY_OUT_2(?, ?, ?, ?, ?)", client, gameId,
                 static_cast<int32_t>(moneyType), amount, static_cast<int32_t>(creditType));
    double value = 0.0;
    if (statement->Fetch()) statement->Get(1, value);
    return value;
}

// The id is drawn from the generator before the insert because the caller needs it back.
// Generators stand outside transactions in Firebird, so a rolled back insert leaves a gap in the
// ids and its number is not handed out again.
int64_t TGameDBSrv::MoneyNotPaid(const std::string& client, uint64_t gameId, int moneyType)
{
    // A plain insert: the record needs no procedure, so a database made before it knows it too.
    sqlbind::Run(statement, "SELECT GEN_ID(GEN_MONETARY_ID, 1) FROM RDB$DATABASE");
    int64_t moneyId = 0;
    if (!statement->Fetch()) return -4;
    statement->Get(1, moneyId);
    // The direction 'UNP' is neither 'IN' nor 'OUT', so GetMoneyTotals adds this record to none of
    // its sums. The money type goes to MON_C_ID, the column MoneyConfirm reads back as creditId,
    // and the record is stored as confirmed from the start.
    sqlbind::Run(statement,
                 "INSERT INTO MONETARY (MON_ID, MON_C_ID, CLIENT_IP, GAME_ID, MON_DIRECTION, MON_AMOUNT, "
                 "MON_CREDIT_VALUE, MON_CREDIT_TYPE, MON_CONFIRMED, MON_CONFIRM_TIME) "
                 "VALUES (?, ?, ?, ?, 'UNP', 1, 0, 0, 1, CURRENT_TIMESTAMP)",
                 moneyId, static_cast<int32_t>(moneyType), client, gameId);
    return moneyId;
}

// Only looks, and leaves the writing to RecordMoneyUnit. COUNT(*) yields a row even for an unknown
// unit, so the answer is 0 there and 1 for a booked one. The unit id is matched together with the
// client, so two clients may use the same id.
int TGameDBSrv::MoneyUnitBooked(const std::string& client, int64_t unitId)
{
    sqlbind::Run(statement, "SELECT COUNT(*) FROM MONEY_UNITS WHERE CLIENT_IP = ? AND UNIT_ID = ?", client, unitId);
    int32_t count = 0;
    if (statement->Fetch()) statement->Get(1, count);
    return count > 0 ? 1 : 0;
}

// Nothing is caught here on purpose: the key violation has to reach the caller, or the booking
// made alongside would stand although its unit was already recorded.
void TGameDBSrv::RecordMoneyUnit(const std::string& client, int64_t unitId, const std::string& kind, int moneyType)
{
    // A second row of the same unit breaks the key: its booking is rolled back, never made twice.
    sqlbind::Run(statement, "INSERT INTO MONEY_UNITS (CLIENT_IP, UNIT_ID, UNIT_KIND, MON_C_ID) VALUES (?, ?, ?, ?)",
                 client, unitId, kind, static_cast<int32_t>(moneyType));
}

// The direction lies in from and to, never in the sign, so a value below 1 is refused with -1
// before the database is asked. -4 means that no row came back; otherwise the procedure's own
// RESULT is returned.
int TGameDBSrv::transfer_credit(const std::string& reason, uint64_t gameId, const std::string& from,
                                const std::string& to, int64_t value, int creditType)
{
    if (value < 1) return -1;
    sqlbind::Run(statement, "select cast(result as integer) from C_CRE_TRANS(?, ?, ?, ?, ?, ?)", reason, gameId, from,
                 to, value, static_cast<int32_t>(creditType));
    int32_t result = -4;
    if (statement->Fetch()) statement->Get(1, result);
    return result;
}

// Net credits the client gained in one game: 500 received and 200 sent give 300, and a negative
// answer means more went out than came in. The counterpart does not matter here, unlike in
// GetCreditTransfersByType.
int64_t TGameDBSrv::GetCreditTransfersForGame(const std::string& client, uint64_t gameId)
{
    if (client.empty()) return 0;
    return Execute<int64_t>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int64_t {
            // The two sums run one after the other on the same statement, so the first must be
            // read before the second starts. SUM over no rows is NULL, which COALESCE turns into
            // 0.
            int64_t out = 0, in = 0;
            sqlbind::Run(st, "select COALESCE(sum(CREDIT_VALUE), 0) from CREDIT_TRANSFERS where FROM_IP=? AND GAME_ID=?",
                         client, gameId);
            if (st->Fetch()) st->Get(1, out);
            sqlbind::Run(st, "select COALESCE(sum(CREDIT_VALUE), 0) from CREDIT_TRANSFERS where TO_IP=? AND GAME_ID=?",
                         client, gameId);
            if (st->Fetch()) st->Get(1, in);
            return in - out;
        },
        int64_t(0));
}

// Nets the transfers between the client and 'RARAVIZE' only, per credit type. With 300 received
// and 120 sent back in type 1 the map holds 180 for it. A type without transfers is absent, while
// one whose transfers cancel out is present with 0.
std::map<int32_t, int64_t> TGameDBSrv::GetCreditTransfersByType(const std::string& client, uint64_t gameId)
{
    std::map<int32_t, int64_t> net;
    // The client is bound three times, and its first use comes before the game id because it picks
    // the sign inside the sum.
    sqlbind::Run(statement,
                 "select CREDIT_TYPE, sum(iif(TO_IP = ?, CREDIT_VALUE, -CREDIT_VALUE)) from CREDIT_TRANSFERS "
                 "where GAME_ID = ? and ((FROM_IP = ? and TO_IP = 'RARAVIZE') or (FROM_IP = 'RARAVIZE' and TO_IP = ?)) "
                 "group by CREDIT_TYPE",
                 client, gameId, client, client);
    while (statement->Fetch()) {
        int32_t type = 0;
        int64_t value = 0;
        statement->Get(1, type);
        statement->Get(2, value);
        net[type] = value;
    }
    return net;
}

TGameDBSrv::MoneyTotals TGameDBSrv::GetMoneyTotals(const std::string& client)
{
    MoneyTotals t;
    // Unconfirmed 'IN' records count nowhere, while 'OUT' records count whether confirmed or not.
    // keyIn is a part of in, so the two must not be added: confirmed 'IN' records of 500 with type
    // 1001 and 200 with type 5 give in 700 and keyIn 500.
    sqlbind::Run(statement,
                 "select COALESCE(sum(iif(MON_DIRECTION = 'IN' and MON_CONFIRMED = 1, MON_CREDIT_VALUE, 0)), 0), "
                 "COALESCE(sum(iif(MON_DIRECTION = 'IN' and MON_CONFIRMED = 1 and MON_C_ID in (1001, 1002, 1009), "
                 "MON_CREDIT_VALUE, 0)), 0), "
                 "COALESCE(sum(iif(MON_DIRECTION = 'OUT', MON_CREDIT_VALUE, 0)), 0) from MONETARY where CLIENT_IP = ?",
                 client);
    if (statement->Fetch()) {
        statement->Get(1, t.in);
        statement->Get(2, t.keyIn);
        statement->Get(3, t.out);
    }
    // Rows with the reason 'Payout Abort' are kept out of gameNet so that they are not counted
    // twice. An abort of 200 and a transfer of 50 from the client to 'RARAVIZE' give payoutAborts
    // 200 and gameNet -50.
    sqlbind::Run(statement,
                 "select COALESCE(sum(iif(REASON = 'Payout Abort', CREDIT_VALUE, 0)), 0), "
                 "COALESCE(sum(iif(REASON = 'Payout Abort', 0, iif(TO_IP = ?, CREDIT_VALUE, -CREDIT_VALUE))), 0) "
                 "from CREDIT_TRANSFERS where (FROM_IP = ? and TO_IP = 'RARAVIZE') or (FROM_IP = 'RARAVIZE' and TO_IP = ?)",
                 client, client, client);
    if (statement->Fetch()) {
        statement->Get(1, t.payoutAborts);
        statement->Get(2, t.gameNet);
    }
    return t;
}

// Answers received minus given as seen from the client, so 800 given and 500 received give -300.
// Only transfers with is_cachable=1 count. Subtracting an integer from a timestamp takes off days,
// so the window runs back from this moment and not from midnight.
int64_t TGameDBSrv::GetProfitCredits(const std::string& client, int days)
{
    return Execute<int64_t>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int64_t {
            // The client id is a LIKE pattern here, as the callers expect; it is still bound.
            sqlbind::Run(st,
                         " select * from(\t\t\t\t\tselect case when (sum(CREDIT_VALUE) is NULL) then 0 else "
                         "sum(CREDIT_VALUE) end as x\t\t\t\t\tfrom CREDIT_TRANSFERS\t\t\t\t\twhere to_ip like "
                         "'RARAVIZE'\t\t\t\t\tand from_ip like ?\t\t\t\t\tand time_stamp>(current_timestamp-cast(? as integer))"
                         "\t\t\t\t\tand is_cachable=1\t\t\t\tunion all\t\t\t\t\tselect case when (sum(CREDIT_VALUE) "
                         "is NULL) then 0 else sum(CREDIT_VALUE) end as x\t\t\t\t\tfrom CREDIT_TRANSFERS\t\t\t\t\t"
                         "where to_ip like ?\t\t\t\t\tand from_ip like 'RARAVIZE'\t\t\t\t\tand "
                         "time_stamp>(current_timestamp-cast(? as integer))\t\t\t\t\tand is_cachable=1\t\t\t\t)",
                         client, static_cast<int32_t>(days), client, static_cast<int32_t>(days));
            // The first row is the sum sent to 'RARAVIZE', the second the sum received from it, so
            // the branches of the query must keep their order. UNION ALL matters as well: a plain
            // UNION would merge two equal sums of 500 into one row, and the result would be -500
            // instead of 0.
            int64_t result = 0, given = 0, received = 0;
            if (st->Fetch()) {
                st->Get(1, given);
                result -= given;
                if (st->Fetch()) {
                    st->Get(1, received);
                    result += received;
                }
            }
            return result;
        },
        int64_t(0));
}

TGameDBSrv::RestrictionsAndLimits TGameDBSrv::GetRestrictionsAndLimits(const std::string& key)
{
    // A name longer than 40 characters fits no parameter row, so it gets the same default answer
    // as a name without a restriction row.
    if (key.size() > kMaxParamName) return RestrictionsAndLimits();
    return Execute<RestrictionsAndLimits>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> RestrictionsAndLimits {
            RestrictionsAndLimits r;
            sqlbind::Run(st,
                         "select first 1 coalesce(r.RESTRICTION, 0) as RESTRICTION,\n            r.ATTR_VALUE_LIMITS,\n"
                         "\t\t\t\tIIF(coalesce(r.JURISDICTION_NAME, 'DEFAULT') = 'DEFAULT', 1, 2) as PRIORITY\n"
                         "\t\tFROM CONFIGURATION_RESTRICTIONS r, \n\t\t(select first 1 coalesce((select "
                         "CONFIGURATION.ATTR_STRING_VALUE\n\t\t\tfrom   CONFIGURATION\n\t\t\twhere  "
                         "CONFIGURATION.ATTR_NAME = 'JURISDICTION'\n\t\t\tand (CONFIGURATION.CLIENT_IP = 'RARAVIZE' "
                         "or CONFIGURATION.CLIENT_IP = 'GLOBAL')), 'DEFAULT') as JURISDICTION\n\t\t\tFROM "
                         "CONFIGURATION) t\n\t\twhere ( r.JURISDICTION_NAME = coalesce(t.JURISDICTION, 'DEFAULT') or "
                         "r.JURISDICTION_NAME = 'DEFAULT')\n\t\tand r.ATTR_NAME = ? ORDER BY PRIORITY",
                         key);
            if (st->Fetch()) {
                int64_t bits = 0;
                st->Get(1, bits);
                // The mask 0x407 keeps bits 0, 1, 2 and 10, so a stored 0x418 is reported as
                // 0x400. _SetParam applies the same mask, which keeps both answers comparable.
                r.restrictions = bits & kRestrictionMask;
                st->Get(2, r.limits);
            }
            return r;
        },
        RestrictionsAndLimits(), true);
}

// Returns -5 when the row has no counting start, and even then the counter value is read first.
// Without a row the answer is 0 and both outputs keep what the caller put there, so they need a
// starting value.
int TGameDBSrv::GetCounter(const std::string& client, int index, int64_t* value, std::string* countingFrom)
{
    return Execute<int>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int {
            sqlbind::Run(st,
                         "select cast(RES_COUNTER_VALUE as BIGINT), cast(RES_COUNTING_FROM  as VARCHAR(24)) from  "
                         "GET_DIGITAL_CNT(?, ?)",
                         client, static_cast<int32_t>(index));
            if (!st->Fetch()) return 0;
            if (value) st->Get(1, *value);
            std::string from;
            // Get answers true for a NULL column, which is why the text is copied only when it
            // returns false.
            bool fromNull = st->Get(2, from);
            if (!fromNull && countingFrom) *countingFrom = from;
            return fromNull ? -5 : 0;
        },
        -4);
}

// The range includes both ends. MIN skips NULLs and yields a single NULL when no counter matches,
// so an unknown client comes out as -5. It is taken before the cast, so the stored values are
// compared and not their text.
int TGameDBSrv::GetCountingBegan(const std::string& client, int firstIndex, int lastIndex, std::string* began)
{
    return Execute<int>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int {
            sqlbind::Run(st,
                         "select cast(min(COUNTING_BEGAN) as VARCHAR(24)) from DIGITAL_COUNTERS "
                         "where CLIENT_IP = ? and COUNTER_INDEX between ? and ?",
                         client, static_cast<int32_t>(firstIndex), static_cast<int32_t>(lastIndex));
            std::string text;
            if (!st->Fetch() || st->Get(1, text)) return -5;
            if (began) *began = text;
            return 0;
        },
        -4);
}

int TGameDBSrv::GetOpeningBalance(const std::string& client, int firstIndex, int openingIndex, int64_t* value)
{
    return Execute<int>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int {
            sqlbind::Run(st, "select RES_VALUE, RES_KNOWN from GET_OPENING_BALANCE(?, ?, ?)", client,
                         static_cast<int32_t>(firstIndex), static_cast<int32_t>(openingIndex));
            if (!st->Fetch()) return -4;
            int64_t v = 0;
            int32_t known = 0;
            st->Get(1, v);
            st->Get(2, known);
            // An unknown balance is written as 0, just like a known balance of zero; only the
            // return value, 1 or 0, tells them apart.
            if (value) *value = known != 0 ? v : 0;
            return known != 0 ? 1 : 0;
        },
        -4);
}

// The procedure returns no row, so 0 only says that the statement ran; the new value has to be
// read with GetCounter.
int TGameDBSrv::IncDigitalCounter(const std::string& client, int index, uint64_t count)
{
    return RunCounterStatement(statement, "execute procedure INC_DIGITAL_CNT(?, ?, ?)", client,
                               static_cast<int32_t>(index), count);
}

// The count is the amount to take off, given as a positive number. Whether the counter may fall
// below zero is left to the procedure, which gets the flag unchanged.
int TGameDBSrv::DecDigitalCounter(const std::string& client, int index, uint64_t count, int notBelowZero)
{
    return RunCounterStatement(statement, "execute procedure DEC_DIGITAL_CNT(?, ?, ?, ?)", client,
                               static_cast<int32_t>(index), count, static_cast<int32_t>(notBelowZero));
}

// The index comes first here, while the procedures behind IncDigitalCounter and DecDigitalCounter
// take the client first.
int TGameDBSrv::ResetDigitalCounter(const std::string& client, int index)
{
    // The client goes along so that one station's reset clears its own counter only; without it
    // the procedure resets the index for every client.
    return RunCounterStatement(statement, "execute procedure  RESET_DIGITAL_CNT(?, ?)", static_cast<int32_t>(index),
                               sqlbind::TextOrNull{client});
}

// Answers 1 when the slot was started, 0 when it was not or no row came, and -2 on failure. It
// repeats the error handling of RunCounterStatement because that helper gives back no row to read.
int TGameDBSrv::StartPeriodSlot(const std::string& client, int slotBase, int32_t period)
{
    try {
        sqlbind::Run(statement, "SELECT RES_STARTED FROM C_PERIOD_SLOT_START(?, ?, ?)", client,
                     static_cast<int32_t>(slotBase), period);
        int32_t started = 0;
        // The fetch belongs inside the try block: a procedure that is selected from does its work
        // as its row is fetched, so a row conflict may show only here.
        if (statement->Fetch()) statement->Get(1, started);
        return started != 0 ? 1 : 0;
    } catch (const IBPP::SQLException& e) {
        if (IsRowConflict(e)) throw;
    } catch (...) {
    }
    return -2;
}

// Returns the procedure's row count, 0 also standing for an empty answer. Each exception ends as
// -2, a row conflict included, so unlike StartPeriodSlot nothing is thrown on to the caller.
int TGameDBSrv::CompleteMoneyConversion(const std::string& currency, int64_t money, int64_t credits)
{
    try {
        sqlbind::Run(statement, "SELECT RES_ROWS FROM C_MONEY_CONVERSION_COMPLETE(?, ?, ?)", currency, money, credits);
        int32_t rows = 0;
        if (statement->Fetch()) statement->Get(1, rows);
        return rows;
    } catch (...) {
    }
    return -2;
}

int64_t TGameDBSrv::GetGlobalCreditStatus()
{
    return Execute<int64_t>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int64_t {
            // There is no condition on the client, so counters 10 and 11 of all clients go into
            // one sum.
            st->Execute("select sum(COUNTER_VALUE) from DIGITAL_COUNTERS where COUNTER_INDEX=10 or COUNTER_INDEX=11");
            int64_t sum = 0;
            if (st->Fetch()) st->Get(1, sum);
            return sum;
        },
        int64_t(0));
}

// True only when none of the counters 51 to 54 holds a value for any client. COUNT skips NULLs but
// not zeros, so a counter standing at 0 already makes the answer false.
bool TGameDBSrv::IsMachineRamCleared()
{
    return Execute<bool>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> bool {
            st->Execute("select count(COUNTER_VALUE) from DIGITAL_COUNTERS where COUNTER_INDEX=51 or "
                        "COUNTER_INDEX=52 or COUNTER_INDEX=53 or COUNTER_INDEX=54");
            if (!st->Fetch()) return false;
            // Starts at 1 so that a count that was not read cannot pass for a cleared memory.
            int32_t count = 1;
            st->Get(1, count);
            return count == 0;
        },
        false);
}

double TGameDBSrv::GetLifetimeAverageBet()
{
    return Execute<double>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> double {
            // The cast to NUMERIC(18,4) keeps the fraction an integer division would drop: 1250
            // over 500 games gives 2.5, not 2. A games counter of 0 is replaced by 1, so a machine
            // without games answers 0 instead of failing on a division by zero.
            st->Execute("select total_bet/cast(total_games as NUMERIC(18,4)) as average_bet from \t\t\t\t (select "
                        "coalesce(RES_COUNTER_VALUE,0) as total_bet \t\t\t\t from GET_DIGITAL_CNT('TERMINAL%', 53)), "
                        "\t\t\t\t (select case RES_COUNTER_VALUE when 0 then 1 else RES_COUNTER_VALUE end as "
                        "total_games \t\t\t\t from GET_DIGITAL_CNT('TERMINAL%', 300));");
            double average = 0.0;
            if (st->Fetch()) st->Get(1, average);
            return average;
        },
        0.0);
}
