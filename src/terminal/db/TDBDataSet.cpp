/*
 * Runs a select as a task of the DB manager, copies the fetched rows into memory and serves them
 * through a cursor. Open waits for the task and OpenAsync queues it; both have Load fill a
 * separate Result on the DB thread and PutInPlace swap it in under the data set's lock. A shared
 * link, with its own mutex, tells a finished queued open whether the data set still exists and
 * whether a newer open has replaced it. Where both locks are needed, the link's mutex is taken
 * first, so Open and OpenAsync must not be called with the data set's lock held.
 */
#include "db/TDBDataSet.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/base/TextUtils.h"

// What one Open fetched, put in place as a whole once the fetch is done.
struct TDBDataSet::Result {
    std::vector<std::unique_ptr<Row>> rows;
    std::vector<Column> columns;
};

// Owned jointly by the data set and the queued callbacks, so the mutex still exists when a
// callback runs after the data set was destroyed. The mutex guards both other fields.
struct TDBDataSet::AsyncLink {
    std::mutex mutex;
    TDBDataSet* set = nullptr;
    uint64_t newest = 0;
};

namespace {

int FindColumn(const std::vector<TDBDataSet::Column>& columns, const std::string& name)
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == name || columns[i].caption == name)
            return static_cast<int>(i);
    return -1;
}

bool AllDigits(const std::string& text)
{
    // Without this an empty text would pass the loop and reach the number parser. Signs, blanks
    // and decimal points fail too, so "-5" and "1.5" are not converted.
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string TwoDigits(int value)
{
    // Two digits is a minimum width, not a cut: 7 gives "07" and 123 stays "123". The buffer holds
    // any 32-bit int.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

std::string DateText(const IBPP::Date& date)
{
    // The parts are joined with colons, so 9 March 2024 becomes "2024:03:09".
    return std::to_string(date.Year()) + ":" + TwoDigits(date.Month()) + ":" + TwoDigits(date.Day());
}

std::string TimeText(const IBPP::Time& time)
{
    return TwoDigits(time.Hours()) + ":" + TwoDigits(time.Minutes()) + ":" + TwoDigits(time.Seconds());
}

// Reads one non-null column into value by its column type.
void ReadCell(IBPP::Ptr<IBPP::IStatement>& statement, int col, TDBDataSet::FieldValue& value)
{
    switch (statement->ColumnType(col)) {
    case IBPP::sdString:
        statement->Get(col, value.text);
        value.type = TDBDataSet::FT_STRING;
        break;
    case IBPP::sdSmallint:
    case IBPP::sdInteger:
        if (statement->ColumnScale(col) != 0) {
            // A scaled numeric stored in a small integer: its value has decimals.
            statement->Get(col, value.doubleValue);
            // Shares the type code of the 64-bit columns because the value also sits in
            // doubleValue: AsDouble reads it, while AsInt and AsInt64 answer -1.
            value.type = TDBDataSet::FT_LARGEINT;
        } else {
            statement->Get(col, value.intValue);
            value.type = TDBDataSet::FT_INTEGER;
        }
        break;
    case IBPP::sdBoolean: {
        bool flag = false;
        statement->Get(col, flag);
        value.intValue = flag ? 1 : 0;
        value.type = TDBDataSet::FT_INTEGER;
        break;
    }
    case IBPP::sdFloat:
        statement->Get(col, value.floatValue);
        value.type = TDBDataSet::FT_FLOAT;
        break;
    case IBPP::sdDouble:
        statement->Get(col, value.doubleValue);
        value.type = TDBDataSet::FT_DOUBLE;
        break;
    case IBPP::sdLargeint:
        statement->Get(col, value.doubleValue);
        value.type = TDBDataSet::FT_LARGEINT;
        break;
    case IBPP::sdTimestamp:
        statement->Get(col, value.timestamp);
        value.type = TDBDataSet::FT_TIMESTAMP;
        break;
    case IBPP::sdDate:
        statement->Get(col, value.date);
        value.type = TDBDataSet::FT_DATE;
        break;
    case IBPP::sdTime:
        statement->Get(col, value.time);
        value.type = TDBDataSet::FT_TIME;
        break;
    case IBPP::sdArray:
    case IBPP::sdBlob:
    default:
        break;   // not read: the cell stays null
    }
}

} // namespace

// ---------------------------------------------------------------- FieldValue

float TDBDataSet::FieldValue::AsFloat() const
{
    switch (type) {
    case FT_FLOAT: return static_cast<float>(floatValue);
    case FT_INTEGER: return static_cast<float>(intValue);
    default: return -1.0f;
    }
}

double TDBDataSet::FieldValue::AsDouble() const
{
    switch (type) {
    case FT_DOUBLE:
    case FT_LARGEINT: return doubleValue;
    case FT_FLOAT: return floatValue;
    case FT_INTEGER: return intValue;
    default: return -1.0;
    }
}

int32_t TDBDataSet::FieldValue::AsInt() const
{
    switch (type) {
    case FT_INTEGER: return intValue;
    case FT_STRING:
        // -1 stands for both "not a number" and "not covered", so a caller cannot tell a text "-1"
        // from an unreadable one.
        if (!AllDigits(text))
            return -1;
        try {
            return static_cast<int32_t>(std::stol(text));
        } catch (const std::exception&) {
            return -1;   // too many digits for the type
        }
    default: return -1;
    }
}

int64_t TDBDataSet::FieldValue::AsInt64() const
{
    switch (type) {
    case FT_INTEGER: return intValue;
    case FT_INT64: return int64Value;
    case FT_STRING:
        if (!AllDigits(text))
            return -1;
        try {
            return std::stoll(text);
        } catch (const std::exception&) {
            return -1;
        }
    default: return -1;
    }
}

// ---------------------------------------------------------------- TDBDataSet

TDBDataSet::TDBDataSet() : mAsync(std::make_shared<AsyncLink>()) { mAsync->set = this; }

// Taking the mutex makes destruction wait for a callback that is just putting its rows in place.
TDBDataSet::~TDBDataSet()
{
    // A queued open that finishes from now on finds no data set and calls nobody.
    std::lock_guard<std::mutex> lock(mAsync->mutex);
    mAsync->set = nullptr;
}

uint64_t TDBDataSet::NextOpen()
{
    std::lock_guard<std::mutex> lock(mAsync->mutex);
    return ++mAsync->newest;
}

// Called by Open on the caller's thread and by a finished OpenAsync with the link's mutex held.
// The cursors restart at 0 because positions in the old rows and columns mean nothing in the new
// ones.
void TDBDataSet::PutInPlace(Result& result)
{
    {
        ScopedLock lock(this);
        mRows.swap(result.rows);
        mColumns.swap(result.columns);
        mCursor = 0;
        mColumnCursor = 0;
        mOpened = true;
    }
    // Cleared only after the swap, so a reader that sees the flag off finds the new rows.
    mLoading = false;
    // The previous rows go with result, outside the lock.
}

int TDBDataSet::Open()
{
    if (!mManager || mSql.empty())
        return -1;
    // Only PutInPlace and Empty clear this flag again, so each failing return below leaves it set.
    mLoading = true;
    NextOpen();   // an open still queued is older than this one

    // Shared with the task: a task still running when the bounded wait ends writes into this, not
    // into a frame that is gone.
    auto result = std::make_shared<Result>();
    {
        ScopedLock lock(this);
        result->columns = mColumns;   // columns only grow, so indexes stay stable over reopenings
    }
    // The SQL text, values and row limit are captured as copies, not through this, since the task
    // may still be running after the data set is gone.
    const int status = mManager->ExecuteSync<TGameDBSrv, int>(
        [sql = mSql, params = mParams, maxRows = mMaxRows, result](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>& statement,
                                                                   IBPP::Ptr<IBPP::ITransaction>&) {
            return Load(statement, sql, params, maxRows, *result) ? 0 : -1;
        },
        -1, mManager->callerWaitMs.load(), false, true, false);
    if (status != 0)
        return -1;
    // Reached only on success within the wait. A task that finishes later fills a Result nobody
    // puts in place, and the rows are freed with it.
    PutInPlace(*result);
    return 0;
}

int TDBDataSet::OpenAsync(OpenDone done)
{
    if (!mManager || mSql.empty())
        return -1;
    mLoading = true;
    auto result = std::make_shared<Result>();
    {
        ScopedLock lock(this);
        result->columns = mColumns;
    }
    const uint64_t number = NextOpen();
    mManager->Submit<TGameDBSrv, int>(
        [sql = mSql, params = mParams, maxRows = mMaxRows, result](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>& statement,
                                                                   IBPP::Ptr<IBPP::ITransaction>&) {
            return Load(statement, sql, params, maxRows, *result) ? 0 : -1;
        },
        -1,
        [link = mAsync, number, result, done = std::move(done)](TaskOutcome outcome, const int& value) {
            // Loaded means both that Load returned true and that the task was committed; either
            // one failing gives -1.
            int status = outcome == TaskOutcome::Committed && value == 0 ? 0 : -1;
            {
                // Held through PutInPlace, so the data set cannot be destroyed between the null
                // check and the swap.
                std::lock_guard<std::mutex> lock(link->mutex);
                if (link->set == nullptr)
                    return;
                // With opens 4 and 5 queued, newest is 5 when 4 finishes, so 4 reports kSuperseded
                // even if its query failed. The loading flag stays on for 5.
                if (number != link->newest)
                    status = kSuperseded;
                else if (status == 0)
                    link->set->PutInPlace(*result);
            }
            // Called after the mutex is released: a callback that opens the data set again goes
            // through NextOpen, which locks the same non-recursive mutex.
            if (done)
                done(status);
        },
        false, true, false);
    return 0;
}

bool TDBDataSet::Load(IBPP::Ptr<IBPP::IStatement>& statement, const std::string& sql, const std::vector<Param>& params,
                      int32_t maxRows, Result& result)
{
    // The try covers only running the statement. An exception from the fetching below leaves Load
    // and reaches the task.
    try {
        if (params.empty()) {
            statement->Execute(sql);
        } else {
            statement->Prepare(sql);
            for (size_t i = 0; i < params.size(); ++i) {
                // Statement parameters count from 1, the vector from 0.
                const int at = static_cast<int>(i) + 1;
                if (const auto* number = std::get_if<int64_t>(&params[i]))
                    statement->Set(at, *number);
                else
                    statement->Set(at, std::get<std::string>(params[i]));
            }
            statement->Execute();
        }
    } catch (const std::exception& e) {
        // A lost connection is not a result: it goes on to the task, so the DB thread learns of it
        // and runs the query again once the link is back.
        if (IBPP::IsConnectionLost(e))
            throw;
        return false;
    } catch (...) {
        return false;
    }
    result.rows.clear();
    // -1 gives 10000, 50 gives 50, 20000 gives 10000, and 0 fetches nothing.
    const size_t limit = (maxRows >= 0 && maxRows < kMaxRows) ? static_cast<size_t>(maxRows)
                                                               : static_cast<size_t>(kMaxRows);
    const int columns = statement->Columns();
    // The limit is tested before Fetch, so no row is fetched and then dropped. Columns are
    // registered inside this loop, so a query without rows adds none.
    while (result.rows.size() < limit && statement->Fetch()) {
        auto row = std::make_unique<Row>();
        row->reserve(static_cast<size_t>(columns));
        for (int col = 1; col <= columns; ++col) {
            FieldValue value;
            std::string name = statement->ColumnName(col);
            std::string alias = statement->ColumnAlias(col);
            // The alias wins when there is one; either way name and caption end up with the same
            // text.
            if (!alias.empty())
                name = alias;
            else
                alias = name;
            // Known columns keep their index and new ones are appended. If ID and NAME are 0 and 1
            // from an earlier query and this one selects NAME and TOTAL, its cells get 1 and 2,
            // and index 0 matches no cell.
            int index = FindColumn(result.columns, name);
            if (index < 0) {
                result.columns.push_back(Column{name, alias});
                index = static_cast<int>(result.columns.size()) - 1;
            }
            value.column = static_cast<int16_t>(index);
            if (!statement->IsNull(col)) {
                // A cell that cannot be read is kept as null, so the rest of the row still loads.
                try {
                    ReadCell(statement, col, value);
                } catch (const IBPP::Exception& e) {
                    std::printf("%s\n", e.what());
                    value.type = FT_NULL;
                } catch (...) {
                    std::printf("Unkown exception\n");
                    value.type = FT_NULL;
                }
            }
            row->push_back(std::move(value));
        }
        result.rows.push_back(std::move(row));
    }
    return true;
}

int TDBDataSet::Close()
{
    // Declared outside the locked block so that the rows are freed after the lock is released and
    // readers do not wait for it.
    std::vector<std::unique_ptr<Row>> old;
    {
        ScopedLock lock(this);
        old.swap(mRows);
        mCursor = 0;
        mOpened = false;
    }
    return 0;
}

void TDBDataSet::Empty()
{
    Close();
    mLoading = false;
}

// Replaces the column list outright, unlike an open, which extends it. It takes no open number and
// leaves the loading flag alone, so a queued open that finishes later still replaces these rows.
void TDBDataSet::SetRows(std::vector<Column> columns, std::vector<Row> rows)
{
    std::vector<std::unique_ptr<Row>> made;
    made.reserve(rows.size());
    for (Row& row : rows) {
        // Cell i belongs to columns[i], so both lists must be in the same order.
        for (size_t i = 0; i < row.size(); ++i)
            row[i].column = static_cast<int16_t>(i);
        made.push_back(std::make_unique<Row>(std::move(row)));
    }
    std::vector<std::unique_ptr<Row>> old;
    {
        ScopedLock lock(this);
        old.swap(mRows);
        mRows = std::move(made);
        mColumns = std::move(columns);
        mCursor = 0;
        mColumnCursor = 0;
        mOpened = true;
    }
}

bool TDBDataSet::IsOpened() const
{
    ScopedLock lock(const_cast<TDBDataSet*>(this));
    return mOpened;
}

int64_t TDBDataSet::RecordCount() const
{
    ScopedLock lock(const_cast<TDBDataSet*>(this));
    return static_cast<int64_t>(mRows.size());
}

int TDBDataSet::IsEmpty() const
{
    return RecordCount() == 0 ? 1 : 0;
}

int TDBDataSet::First()
{
    ScopedLock lock(this);
    mCursor = 0;   // equals the end position when there are no rows
    return 0;
}

int64_t TDBDataSet::Last()
{
    ScopedLock lock(this);
    // The cursor goes to the last row but the row count is returned: with 5 rows the cursor is 4
    // and the result 5.
    mCursor = mRows.empty() ? 0 : mRows.size() - 1;
    return static_cast<int64_t>(mRows.size());
}

int TDBDataSet::Next()
{
    ScopedLock lock(this);
    if (mRows.empty() || mCursor >= mRows.size())
        return 0;
    // From the last of 3 rows the cursor goes from 2 to 3, the end position, and the result is
    // still 1; a loop has to test IsAtEnd before reading cells.
    ++mCursor;
    return 1;
}

int TDBDataSet::MoveTo(int64_t index)
{
    ScopedLock lock(this);
    // Negative indexes are handled before the cast, which would turn them into huge unsigned
    // values. With 3 rows, index 7 lands on 3 and gives 0.
    mCursor = index <= 0 ? 0 : std::min(static_cast<size_t>(index), mRows.size());
    return mCursor < mRows.size() ? 1 : 0;
}

int TDBDataSet::Prior()
{
    ScopedLock lock(this);
    if (mRows.empty() || mCursor == 0)
        return 0;
    // From the end position this steps back onto the last row.
    --mCursor;
    return 1;
}

bool TDBDataSet::IsAtEnd() const
{
    ScopedLock lock(const_cast<TDBDataSet*>(this));
    return mCursor >= mRows.size();
}

int TDBDataSet::FieldIndex(const std::string& name) const
{
    ScopedLock lock(const_cast<TDBDataSet*>(this));
    return FindColumn(mColumns, name);
}

TDBDataSet::FieldValue* TDBDataSet::FieldByName(const std::string& name)
{
    ScopedLock lock(this);
    if (mCursor >= mRows.size())
        return nullptr;
    const int index = FindColumn(mColumns, name);
    // FieldByIndex locks again, which works because the lock is recursive. A known name can still
    // give null, when the column comes from an earlier query and the current row has no such cell.
    return index < 0 ? nullptr : FieldByIndex(index);
}

TDBDataSet::FieldValue* TDBDataSet::FieldByIndex(int index)
{
    ScopedLock lock(this);
    if (index < 0 || mCursor >= mRows.size())
        return nullptr;
    // Searches by the column number stored in the cell, not by its place in the row, since the two
    // differ once columns of several queries have been collected. If two cells share a column, the
    // first is returned.
    for (FieldValue& value : *mRows[mCursor])
        if (value.column == index)
            return &value;
    return nullptr;
}

int64_t TDBDataSet::FieldCount() const
{
    ScopedLock lock(const_cast<TDBDataSet*>(this));
    // Counts cells of a row, not mColumns, which may also hold columns of earlier queries.
    return mRows.empty() ? 0 : static_cast<int64_t>(mRows.front()->size());
}

int TDBDataSet::FirstColumn()
{
    ScopedLock lock(this);
    if (mColumns.empty())
        return -1;
    mColumnCursor = 0;
    return 0;
}

TDBDataSet::Column* TDBDataSet::NextColumn()
{
    ScopedLock lock(this);
    if (mColumnCursor >= mColumns.size())
        return nullptr;
    // The position is shared by all users of the data set, so two enumerations cannot be
    // interleaved. The pointer refers into mColumns and dies when an open or SetRows replaces the
    // list.
    return &mColumns[mColumnCursor++];
}

std::string TDBDataSet::FieldAsString(const FieldValue& value, bool currency)
{
    // Currency affects only the float, double and large-integer types; plain integers ignore it.
    // Null cells give an empty text.
    switch (value.type) {
    case FT_STRING:
        return value.text;
    case FT_INTEGER:
        return MyUtils::IntToStr(value.intValue);
    case FT_INT64:
        return MyUtils::IntToStr(value.int64Value);
    case FT_FLOAT:
        return currency ? MyUtils::FormatCurrency(value.floatValue) : MyUtils::FormatDouble(value.floatValue);
    case FT_DOUBLE:
        return currency ? MyUtils::FormatCurrency(value.doubleValue) : MyUtils::FormatDouble(value.doubleValue);
    case FT_LARGEINT:
        return currency ? MyUtils::FormatCurrency(value.doubleValue) : MyUtils::FloatToStr(0, true, value.doubleValue);
    case FT_TIMESTAMP:
        return DateText(value.timestamp) + " " + TimeText(value.timestamp);
    case FT_DATE:
        return DateText(value.date);
    case FT_TIME:
        // The text starts with a blank: five past eight gives " 08:05:00".
        return " " + TimeText(value.time);
    default:
        return std::string();
    }
}
