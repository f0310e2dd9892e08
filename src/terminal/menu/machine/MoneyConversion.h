#pragma once
// The money conversion rows (table MONETARY_CONVERSION): for every kind of money the station takes
// in, the credits one unit of it is worth and the credit type it is booked with. The money acceptor
// pays a coin or bill in by its channel's row, and the money log shows a record's value and currency
// from the row of its money type. One set of rows serves the whole installation (no station column).
//
// Who writes which ids:
//   1001..1014  attendant key, AFT and ticket money (the gaming machine setup)
//   2000..2999  bills: channel n (1..14) has 2000 + 2 (n - 1)   (the gaming machine setup)
//   3000..3999  coins: channel n (1..8)  has 3000 + 2 (n - 1)   (the coins setup)
// A channel's id is fixed by its number whether or not it gets a row (a rejected channel, value 0,
// gets none): ids never close up.
//
// The denomination: M = "BILL_CURRENCY_TO_CREDIT" (currency units) buys C = "BILL_CREDIT_TO_CURRENCY"
// credits; both read from every domain, and 0, a negative value or a text that is not a number
// counts as 1.
//
// Numbers are kept exact: coefficients and values in millionths (the columns' six decimals), from
// integer products, rounded half up; they are bound to the statements as numbers, never as text of
// the number locale, and the currency and descriptions as bound texts.
//
// A range is rewritten all or nothing: one database task deletes the range, inserts its rows and runs
// the credit type updates in one transaction. On any failure the old rows stay and the log names the
// range. The caller is told the outcome on the main thread; the GUI never waits for it.
//
// Threads: the pure functions anywhere; ReadDenomination on the main thread (parameter manager);
// Rewrite from any thread (the task runs on the DB thread, the reply on the main thread); the In-task
// functions on the DB thread.
#include "db/TaskResult.h"
#include "db/fb/IBPP.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDBManager;
class TGameDBSrv;

namespace machine {
namespace moneyconv {

struct IdRange {
    int32_t first;
    int32_t last;
    const char* name;
};
inline constexpr IdRange kKeyAftTicketIds{1001, 1014, "key, AFT and ticket money (1001-1014)"};
inline constexpr IdRange kBillIds{2000, 2999, "bills (2000-2999)"};
inline constexpr IdRange kCoinIds{3000, 3999, "coins (3000-3999)"};
inline constexpr int kCoinChannels = 8;
inline constexpr int kBillChannels = 14;

// Credit types (the balance counter a money type books into).
inline constexpr int32_t kRestricted = 10;
inline constexpr int32_t kCashable = 11;
inline constexpr int32_t kNonRestricted = 12;

inline constexpr int64_t kMicros = 1000000;

// The id of channel n (from 1) of the range.
constexpr int32_t ChannelId(const IdRange& range, int channel) { return range.first + 2 * (channel - 1); }

struct Denomination {
    int64_t money = 1;     // M: currency units ...
    int64_t credits = 1;   // C: ... that buy this many credits
};
// A denomination parameter's text read as the rows need it: 0, negative, empty or not a whole number
// gives 1.
int64_t DenominationValue(const std::string& text);
// M and C as the station's parameter manager holds them now (read mask 15).
Denomination ReadDenomination();

// Credits one unit worth `cents` hundredths of the currency unit buys, in millionths:
// C * cents / (M * 100), rounded half up.
int64_t CoefficientMicros(const Denomination& d, int64_t cents);
// Millionths as the fixed notation of the table: a point, no grouping, six decimals ("20.000000",
// "-0.500000").
std::string FixedText(int64_t micros);

struct Row {
    int32_t id = 0;
    int64_t coefficientMicros = 0;
    std::string description;
    int64_t valueMicros = 0;
    std::string currency;
    int32_t creditType = kCashable;

    bool operator==(const Row& o) const
    {
        return id == o.id && coefficientMicros == o.coefficientMicros && description == o.description &&
               valueMicros == o.valueMicros && currency == o.currency && creditType == o.creditType;
    }
};

// A coin's description: the currency, a blank and the face (whole units "EUR 1", or cents followed
// by "cent": "EUR 20cent").
std::string CoinDescription(const std::string& currency, int64_t cents);
// The coin rows of the channel values (cents, channel 1 first; at most eight are used): one row per
// channel above 0, at the channel's id, cashable.
std::vector<Row> CoinRows(const Denomination& d, const std::string& currency, const std::vector<int64_t>& cents);

// After the rows are in: every row of the ids (every row of the table when ids is empty) gets the
// credit type.
struct CreditTypeUpdate {
    int32_t creditType = kCashable;
    std::vector<int32_t> ids;
};

// ---- DB thread (inside a task's transaction; errors are thrown to the task) ----------------------
void RewriteInTask(IBPP::Ptr<IBPP::IStatement>& st, const IdRange& range, const std::vector<Row>& rows,
                   const std::vector<CreditTypeUpdate>& updates);
// The same for several ranges at once: every range deleted, then the rows (each inside one of
// them), then the updates, all in the task's one transaction.
void RewriteInTask(IBPP::Ptr<IBPP::IStatement>& st, const std::vector<IdRange>& ranges, const std::vector<Row>& rows,
                   const std::vector<CreditTypeUpdate>& updates);
// The rows of the range, by id.
std::vector<Row> ReadInTask(IBPP::Ptr<IBPP::IStatement>& st, const IdRange& range);

// ---- any thread ----------------------------------------------------------------------------------
// Queues the rewrite as one task of its own on the manager and returns at once. A failure is logged
// with the range's name; `done` (may be empty) is then called on the main thread with true when the
// new rows committed, false when the old ones stayed.
TaskResult<int> Rewrite(TDBManager& db, const IdRange& range, std::vector<Row> rows,
                        std::vector<CreditTypeUpdate> updates, std::function<void(bool committed)> done = {});
// Several ranges rewritten as one (all or nothing); a failure is logged with every range's name.
TaskResult<int> Rewrite(TDBManager& db, const std::vector<IdRange>& ranges, std::vector<Row> rows,
                        std::vector<CreditTypeUpdate> updates, std::function<void(bool committed)> done = {});
// The rows of the range, waiting at most waitMs; empty when the read did not commit in that time.
std::vector<Row> Read(TDBManager& db, const IdRange& range, unsigned waitMs);

} // namespace moneyconv
} // namespace machine
