#pragma once
// The rows of one SQL select held in memory, with a cursor, typed cells and display texts.
// Table and graph widgets, the log viewers and the last-games panel each own one: they set the
// SQL text, open it from the main thread and read it while drawing.
//
// Threads: Open runs its query on the DB thread and blocks the caller until it is done. The rows
// are fetched into a private buffer and only put in place at the end, under the data set's lock,
// so a reader never sees half a result. A reader on another thread (the draw thread) checks
// IsLoading(), then holds the lock (ScopedLock on the data set) for as long as it uses cursor,
// rows and the FieldValue pointers it got; every accessor takes the same (recursive) lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "db/fb/IBPP.h"
#include "fwk/base/ThreadSafeProperty.h"

class TDBManager;

class TDBDataSet : public Lockable<> {
public:
    // Type codes of a cell.
    enum FieldType : int32_t {
        FT_STRING = 1,
        FT_INTEGER = 2,
        FT_FLOAT = 3,
        FT_INT64 = 4,      // never produced by Open; for values made by hand
        FT_DOUBLE = 5,
        FT_TIMESTAMP = 6,
        FT_DATE = 7,
        FT_TIME = 8,
        FT_LARGEINT = 9,   // 64-bit and scaled numeric columns, held as double
        FT_NULL = 10,      // SQL NULL; also array and blob columns, whose value is not read
    };

    struct Column {
        std::string name;
        std::string caption;
    };

    struct FieldValue {
        int32_t type = FT_NULL;
        std::string text;
        int32_t intValue = 0;
        int64_t int64Value = 0;
        double floatValue = 0.0;
        double doubleValue = 0.0;
        IBPP::Date date;
        IBPP::Time time;
        IBPP::Timestamp timestamp;
        int16_t column = -1;

        // -1 for a value the conversion does not cover.
        float AsFloat() const;
        double AsDouble() const;
        int32_t AsInt() const;
        int64_t AsInt64() const;
    };

    using Row = std::vector<FieldValue>;

    static constexpr int32_t kMaxRows = 10000;   // bounds memory and the time of one Open

    TDBDataSet();
    ~TDBDataSet() override;
    TDBDataSet(const TDBDataSet&) = delete;
    TDBDataSet& operator=(const TDBDataSet&) = delete;

    // ---- set by the owner before Open
    void SetManager(TDBManager* manager) { mManager = manager; }
    TDBManager* GetManager() const { return mManager; }
    void SetSQL(const std::string& sql) { mSql = sql; }
    // Values bound to the SQL text's "?" markers, in order (none: the text runs as it is).
    using Param = std::variant<int64_t, std::string>;
    void SetParams(std::vector<Param> params) { mParams = std::move(params); }
    const std::vector<Param>& GetParams() const { return mParams; }
    const std::string& GetSQL() const { return mSql; }
    void SetSelectionColumn(const std::string& column) { mSelectionColumn = column; }
    const std::string& GetSelectionColumn() const { return mSelectionColumn; }
    // The most rows to fetch; -1 for no limit of its own (kMaxRows always applies).
    void SetMaxRows(int32_t maxRows) { mMaxRows = maxRows; }
    int32_t GetMaxRows() const { return mMaxRows; }

    // Main thread. 0 when loaded; -1 without manager or SQL text (nothing is run), or when the
    // query failed (the loading flag then stays set and the rows stay as they were).
    int Open();
    // Any thread. Queues the query as a DB task with copies of the SQL text and values and returns
    // at once: 0 when queued, -1 without manager or SQL text. Once it has run, on the DB thread, the
    // rows are put in place under the data set's lock and done (may be empty) is told: 0 loaded,
    // -1 failed (the loading flag stays set and the rows stay as they were), kSuperseded when a
    // newer Open or OpenAsync was asked for meanwhile (its rows are dropped; the newer one's count).
    // Nothing is called once the data set is gone.
    static constexpr int kSuperseded = -2;
    using OpenDone = std::function<void(int status)>;
    int OpenAsync(OpenDone done);
    // Deletes every row and puts the cursor at the start; the columns stay. Always 0.
    int Close();
    // Deletes every row and clears the loading flag: what a reader shows after a query that failed
    // or did not answer. An open still under way puts its rows in place when it comes.
    void Empty();
    bool IsOpened() const;
    bool IsLoading() const { return mLoading.Get(); }
    // Rows made in memory in place of a query's (a chart or list fed without SQL), as an Open would
    // leave them: opened, the cursor on the first row. Cells take their column from their place.
    void SetRows(std::vector<Column> columns, std::vector<Row> rows);

    int64_t RecordCount() const;
    int IsEmpty() const;
    int First();
    int64_t Last();
    // 1 when the cursor moved (also onto the end position), 0 at the end or without rows.
    int Next();
    // 1 when the cursor moved back, 0 on the first row or without rows.
    int Prior();
    // The cursor straight onto the row of that index (the rows are in memory: nothing is walked);
    // an index past the last row puts it on the end position, a negative one on the first row.
    // 1 when it stands on a row, 0 on the end position.
    int MoveTo(int64_t index);
    bool IsAtEnd() const;

    // Index of the first column whose name or caption is the text (exact); -1 when none.
    int FieldIndex(const std::string& name) const;
    // Cells of the current row; null at the end position or when nothing matches. The pointer stays
    // valid until the next Close or Open.
    FieldValue* FieldByName(const std::string& name);
    FieldValue* FieldByIndex(int index);
    // Number of values in the first row; 0 without rows.
    int64_t FieldCount() const;

    // Column enumeration: FirstColumn gives -1 without columns; NextColumn null at the end.
    int FirstColumn();
    Column* NextColumn();

    // Display text of a value; currency chooses money formatting for the number types.
    static std::string FieldAsString(const FieldValue& value, bool currency);
    std::string FieldAsString(const FieldValue* value, bool currency) const
    {
        return value ? FieldAsString(*value, currency) : std::string();
    }

private:
    struct Result;
    // Shared with queued opens: the data set while it lives and the number of the newest open.
    struct AsyncLink;
    // Rows and columns of a finished query in place of the old ones; the loading flag cleared.
    void PutInPlace(Result& result);
    // The next open's number: every open before it is superseded.
    uint64_t NextOpen();
    // DB thread: runs the query and fills result (at most maxRows rows, negative: the built-in
    // limit); false when the statement failed. Touches nothing of the data set, which may be gone
    // when a task outlives its caller's bounded wait.
    static bool Load(IBPP::Ptr<IBPP::IStatement>& statement, const std::string& sql, const std::vector<Param>& params,
                     int32_t maxRows, Result& result);

    std::vector<std::unique_ptr<Row>> mRows;
    size_t mCursor = 0;                       // index into mRows; mRows.size() is the end position
    std::vector<Column> mColumns;
    size_t mColumnCursor = 0;
    ThreadSafeProperty<bool> mLoading{false};
    TDBManager* mManager = nullptr;
    std::string mSql;
    std::vector<Param> mParams;
    std::string mSelectionColumn;
    int32_t mMaxRows = -1;
    bool mOpened = false;
    std::shared_ptr<AsyncLink> mAsync;
};
