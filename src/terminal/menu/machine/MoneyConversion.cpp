/*
 * Builds, stores and reads back the rows of MONETARY_CONVERSION, which give coins and the like a
 * credit coefficient and a money value. ReadDenomination supplies the ratio from which CoinRows
 * computes its rows; Rewrite then replaces whole id ranges through RewriteInTask, and Read fetches
 * one range through ReadInTask. Both run their SQL inside a database task, so the InTask functions
 * expect a statement whose transaction the caller owns. Amounts travel as integer millionths to
 * keep floating point out of the stored numbers.
 */
#include "menu/machine/MoneyConversion.h"

#include "db/SqlBind.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <utility>

namespace machine {
namespace moneyconv {
namespace {

// Read mask of the denomination parameters: cache, global, group and the station's own.
constexpr int kDenominationMask = 15;

// The numeric columns get their six decimals from exact integer millionths: the bound integer is
// multiplied by a scale-6 literal, which keeps the product exact in the column's type.
const char* const kInsertSql =
    "INSERT INTO MONETARY_CONVERSION (MON_C_ID, MON_C_COEFFICIENT, MON_DESCRIPTION, MON_VALUE, MON_CURRENCY, "
    "MON_CREDIT_TYPE) VALUES (?, CAST(? AS BIGINT) * 0.000001, ?, CAST(? AS BIGINT) * 0.000001, ?, ?)";
const char* const kDeleteSql = "DELETE FROM MONETARY_CONVERSION WHERE MON_C_ID >= ? AND MON_C_ID <= ?";
const char* const kSelectSql =
    "SELECT MON_C_ID, MON_C_COEFFICIENT, MON_DESCRIPTION, MON_VALUE, MON_CURRENCY, MON_CREDIT_TYPE "
    "FROM MONETARY_CONVERSION "
    "WHERE MON_C_ID >= ? AND MON_C_ID <= ? ORDER BY MON_C_ID";

// "UPDATE ... WHERE MON_C_ID IN (?, ?, ...)", or without WHERE for every row.
std::string CreditTypeUpdateSql(size_t ids)
{
    // With no ids the statement has no WHERE and reaches the whole table, including rows outside
    // the ranges being rewritten.
    std::string sql = "UPDATE MONETARY_CONVERSION SET MON_CREDIT_TYPE = ?";
    if (ids == 0)
        return sql;
    sql += " WHERE MON_C_ID IN (";
    for (size_t i = 0; i < ids; ++i)
        sql += i == 0 ? "?" : ", ?";
    return sql + ")";
}

// A decimal text of the database ("20.000000", "-0.5", "3") in millionths; digits beyond the sixth
// decimal are dropped.
int64_t MicrosOfText(const std::string& text)
{
    // The sign is kept apart from the digits because a whole part of 0 cannot carry it. Reading
    // stops at the first unexpected character, and a text without digits gives 0.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t whole = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        whole = whole * 10 + (text[i] - '0');
    int64_t fraction = 0;
    int digits = 0;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            if (digits < 6) {
                fraction = fraction * 10 + (text[i] - '0');
                ++digits;
            }
    // Pads the fraction to six places: "-0.5" arrives with fraction 5 and one digit, becomes
    // 500000 and is returned as -500000.
    for (; digits < 6; ++digits)
        fraction *= 10;
    const int64_t micros = whole * kMicros + fraction;
    return negative ? -micros : micros;
}

} // namespace

// Accepts a positive whole number with blanks or tabs around it; anything else counts as 1, so the
// result can be used as a divisor. "100" gives 100, while "2.5", "0" and an empty text give 1.
int64_t DenominationValue(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos)
        return 1;
    const std::string trimmed = text.substr(begin, end - begin + 1);
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    char* stop = nullptr;
    const long long value = std::strtoll(trimmed.c_str(), &stop, 10);
    if (errno != 0 || stop == trimmed.c_str() || *stop != '\0' || value <= 0)
        return 1;
    return value;
}

// Each half is read on its own: without a parameter manager, or where a parameter is absent or
// null, the default of Denomination stays.
Denomination ReadDenomination()
{
    Denomination d;
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    if (params == nullptr)
        return d;
    if (wsfwk_sdl2::TAppParam* m = params->GetParam("BILL_CURRENCY_TO_CREDIT", kDenominationMask); m && !m->IsNull())
        d.money = DenominationValue(m->AsString());
    if (wsfwk_sdl2::TAppParam* c = params->GetParam("BILL_CREDIT_TO_CURRENCY", kDenominationMask); c && !c->IsNull())
        d.credits = DenominationValue(c->AsString());
    return d;
}

// Credits per coin, in millionths. With 100 credits for 1 unit of money, a 20 cent coin gives 100
// * 20 * 10000 / 1 = 20000000, which is 20.000000 credits.
int64_t CoefficientMicros(const Denomination& d, int64_t cents)
{
    const __int128 money = d.money > 0 ? d.money : 1;
    const __int128 credits = d.credits > 0 ? d.credits : 1;
    // C * cents * 10^6 / (M * 100), rounded half away from zero.
    const __int128 numerator = credits * static_cast<__int128>(cents) * 10000;
    // Adding half the divisor before an integer division does the rounding, with everything
    // doubled so that an odd divisor has an exact half. For 1 credit per 6 money and 100 cents:
    // (2000000 + 6) / 12 = 166667.
    const __int128 twice = numerator * 2 + (numerator >= 0 ? money : -money);
    return static_cast<int64_t>(twice / (money * 2));
}

std::string FixedText(int64_t micros)
{
    const bool negative = micros < 0;
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(micros) : static_cast<unsigned long long>(micros);
    std::string fraction = std::to_string(magnitude % kMicros);
    // Restores the leading zeros lost by to_string: 20000 millionths must read "0.020000", not
    // "0.20000".
    fraction.insert(0, 6 - fraction.size(), '0');
    return (negative ? "-" : "") + std::to_string(magnitude / kMicros) + "." + fraction;
}

std::string CoinDescription(const std::string& currency, int64_t cents)
{
    // From 100 cents on the text names whole units: 200 becomes the currency and "2", while 50
    // becomes the currency and "50cent".
    if (cents > 99)
        return currency + " " + std::to_string(cents / 100);
    return currency + " " + std::to_string(cents) + "cent";
}

std::vector<Row> CoinRows(const Denomination& d, const std::string& currency, const std::vector<int64_t>& cents)
{
    std::vector<Row> rows;
    for (size_t i = 0; i < cents.size() && i < static_cast<size_t>(kCoinChannels); ++i) {
        const int64_t v = cents[i];
        // An unused channel is skipped without moving the others, because the id comes from the
        // position: {10, 0, 50} fills channels 1 and 3.
        if (v <= 0)
            continue;
        Row row;
        row.id = ChannelId(kCoinIds, static_cast<int>(i) + 1);
        row.coefficientMicros = CoefficientMicros(d, v);
        row.description = CoinDescription(currency, v);
        row.valueMicros = v * (kMicros / 100);
        row.currency = currency;
        row.creditType = kCashable;
        rows.push_back(std::move(row));
    }
    return rows;
}

void RewriteInTask(IBPP::Ptr<IBPP::IStatement>& st, const IdRange& range, const std::vector<Row>& rows,
                   const std::vector<CreditTypeUpdate>& updates)
{
    RewriteInTask(st, std::vector<IdRange>{range}, rows, updates);
}

// Old rows are deleted first, so that new rows can reuse their ids. The credit type updates come
// last and therefore also apply to rows inserted here.
void RewriteInTask(IBPP::Ptr<IBPP::IStatement>& st, const std::vector<IdRange>& ranges, const std::vector<Row>& rows,
                   const std::vector<CreditTypeUpdate>& updates)
{
    for (const IdRange& range : ranges)
        sqlbind::Run(st, kDeleteSql, range.first, range.last);
    for (const Row& row : rows) {
        bool inside = false;
        for (const IdRange& range : ranges)
            inside = inside || (row.id >= range.first && row.id <= range.last);
        // A row outside the ranges had no old counterpart deleted; throwing stops the work before
        // it is inserted.
        if (!inside)
            throw std::runtime_error("money conversion row " + std::to_string(row.id) + " is outside the ranges rewritten");
        sqlbind::Run(st, kInsertSql, row.id, row.coefficientMicros, row.description, row.valueMicros, row.currency,
                     row.creditType);
    }
    for (const CreditTypeUpdate& update : updates) {
        // Prepared anew for each update, since the number of placeholders follows the number of
        // ids.
        st->Prepare(CreditTypeUpdateSql(update.ids.size()));
        st->Set(1, update.creditType);
        // Parameter 1 is the credit type, so the ids start at 2.
        for (size_t i = 0; i < update.ids.size(); ++i)
            st->Set(static_cast<int>(i) + 2, update.ids[i]);
        st->Execute();
    }
}

// Rows come back in ascending id order. A null column leaves the field at its default in Row,
// except the credit type, which is set to 0 explicitly.
std::vector<Row> ReadInTask(IBPP::Ptr<IBPP::IStatement>& st, const IdRange& range)
{
    sqlbind::Run(st, kSelectSql, range.first, range.last);
    std::vector<Row> rows;
    while (st->Fetch()) {
        Row row;
        std::string number;
        st->Get(1, row.id);
        if (!st->IsNull(2)) {
            // Fetched as text and parsed by MicrosOfText, so the decimals do not pass through a
            // double.
            st->Get(2, number);
            row.coefficientMicros = MicrosOfText(number);
        }
        if (!st->IsNull(3))
            st->Get(3, row.description);
        if (!st->IsNull(4)) {
            st->Get(4, number);
            row.valueMicros = MicrosOfText(number);
        }
        if (!st->IsNull(5))
            st->Get(5, row.currency);
        row.creditType = 0;
        if (!st->IsNull(6))
            st->Get(6, row.creditType);
        rows.push_back(std::move(row));
    }
    return rows;
}

TaskResult<int> Rewrite(TDBManager& db, const IdRange& range, std::vector<Row> rows,
                        std::vector<CreditTypeUpdate> updates, std::function<void(bool committed)> done)
{
    return Rewrite(db, std::vector<IdRange>{range}, std::move(rows), std::move(updates), std::move(done));
}

// Submits the rewrite and reports its end through done, which may be empty. done gets true only
// for a committed task; any other outcome is logged first.
TaskResult<int> Rewrite(TDBManager& db, const std::vector<IdRange>& ranges, std::vector<Row> rows,
                        std::vector<CreditTypeUpdate> updates, std::function<void(bool committed)> done)
{
    // The task keeps its own copy of the ranges and does not depend on the caller's vector.
    const std::vector<IdRange> kept = ranges;
    std::string names;
    for (const IdRange& range : ranges)
        names += (names.empty() ? "" : " and ") + std::string(range.name);
    auto then = [names, done = std::move(done)](TaskOutcome outcome, const int&) {
        const bool committed = outcome == TaskOutcome::Committed;
        if (!committed)
            Logf(LOG_ERROR, 0, "Money conversion: the rows of %s were not rewritten (%s); the old rows stay",
                 names.c_str(), TaskOutcomeName(outcome));
        if (!done)
            return;
        // With an application present, done is handed to its Defer; without one it runs directly
        // in the task's callback.
        if (gApplication != nullptr)
            gApplication->Defer([done, committed] { done(committed); }, true);
        else
            done(committed);
    };
    // A task of its own (not batched with others), in its own transaction: all or nothing.
    return db.Submit<TGameDBSrv, int>(
        [kept, rows = std::move(rows), updates = std::move(updates)](
            TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
            RewriteInTask(st, kept, rows, updates);
            return 1;
        },
        0, std::function<void(TaskOutcome, const int&)>(std::move(then)), false, true, false);
}

// An outcome other than committed gives an empty vector, just like a range without rows, so an
// empty result does not prove that the range is empty.
std::vector<Row> Read(TDBManager& db, const IdRange& range, unsigned waitMs)
{
    const IdRange kept = range;
    TaskResult<std::vector<Row>> result = db.ExecuteChecked<TGameDBSrv, std::vector<Row>>(
        [kept](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
            return ReadInTask(st, kept);
        },
        std::vector<Row>(), waitMs, false, true, true);
    return result.Committed() ? result.Value() : std::vector<Row>();
}

} // namespace moneyconv
} // namespace machine
