// Statements of the Firebird layer: prepare, bind by position, execute, fetch and typed reads.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "db/fb/FbObjects.h"

namespace IBPP::detail {
namespace {

// Runs SQL through the Firebird C API, using one statement handle and two descriptor areas, one
// for parameters and one for columns. Prepare has the engine describe both areas and points the
// columns at buffers the object owns; Set copies values into matching parameter buffers, Execute
// sends them, and Fetch fills the column buffers that Get and IsNull read. The calls therefore go
// Prepare, Set for each parameter, Execute, Fetch, Get. Three flags tie the steps together: cursor
// open, row valid, and row already delivered but not yet fetched. When the engine refuses a
// request that carried bound values, the parameters are checked again to name the offending one.
struct SqldaDeleter {
    void operator()(XSQLDA* p) const { std::free(p); }
};
using Sqlda = std::unique_ptr<XSQLDA, SqldaDeleter>;

// Allocates a zeroed descriptor with room for n variables. At least one is allocated, so a
// statement without parameters or columns still gets a usable area. Here sqln is the capacity
// given to the engine, while sqld, which the engine fills in, is the number it needs.
Sqlda MakeSqlda(int n)
{
    if (n < 1) n = 1;
    // XSQLDA ends in a variable-length array, so its size comes from XSQLDA_LENGTH rather than
    // sizeof; calloc is paired with the free in the deleter.
    auto* p = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    if (!p) throw std::bad_alloc();
    p->version = SQLDA_VERSION1;
    p->sqln = static_cast<ISC_SHORT>(n);
    return Sqlda(p);
}

// Powers of ten for decimal scales. Zero or a negative n gives 1, and 18 is the largest n whose
// result fits in int64_t.
int64_t Pow10(int n)
{
    int64_t r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// Integer v with a (non-positive) scale as decimal text.
std::string ScaledText(int64_t v, int scale)
{
    // A positive scale appends zeros: 12 with scale 2 becomes "1200". Zero is left as "0" rather
    // than "000".
    if (scale >= 0) {
        std::string s = std::to_string(v);
        if (v != 0) s.append(static_cast<size_t>(scale), '0');
        return s;
    }
    int digits = -scale;
    bool neg = v < 0;
    // Negating in unsigned arithmetic keeps the smallest int64_t well defined, since its magnitude
    // has no signed counterpart.
    uint64_t a = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    uint64_t p = static_cast<uint64_t>(Pow10(digits));
    std::string frac = std::to_string(a % p);
    // The remainder loses its leading zeros as a number, so they are put back: 5 with scale -3
    // gives a remainder of "5", padded to "005", and the result is "0.005". The sign is added
    // separately, which keeps it for values such as -0.05, whose whole part is 0.
    frac.insert(0, static_cast<size_t>(digits) - frac.size(), '0');
    return (neg ? "-" : "") + std::to_string(a / p) + "." + frac;
}

// Brings a scaled integer to whole units. 1250 with scale -2 divides to 12 remainder 50; twice 50
// reaches 100, so the result is 13, and -1250 gives -13 in the same way. 1249 stays at 12.
int64_t ScaledToInt(int64_t v, int scale)
{
    if (scale >= 0) return v * Pow10(scale);
    int64_t p = Pow10(-scale);
    int64_t q = v / p, r = v % p;
    // Round half away from zero, as money amounts are read in whole units.
    if (2 * std::llabs(r) >= p) q += (v < 0 ? -1 : 1);
    return q;
}

// Strips trailing blanks and nothing else; tabs and leading blanks stay. A value made up of blanks
// becomes empty.
std::string TrimRight(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Maps an engine type code to the public type. The lowest bit of the code marks a nullable
// variable, so it is masked off first. Scaled numbers are reported by their storage type, so a
// caller has to look at ColumnScale as well to know about decimals. Codes not listed are reported
// as strings.
SDT ToSdt(int type)
{
    switch (type & ~1) {
    case SQL_ARRAY: return sdArray;
    case SQL_BLOB: return sdBlob;
    case SQL_TYPE_DATE: return sdDate;
    case SQL_TYPE_TIME: return sdTime;
    case SQL_TIMESTAMP: return sdTimestamp;
    case SQL_TEXT:
    case SQL_VARYING: return sdString;
    case SQL_SHORT: return sdSmallint;
    case SQL_LONG: return sdInteger;
    case SQL_INT64: return sdLargeint;
    case SQL_FLOAT: return sdFloat;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return sdDouble;
    case SQL_BOOLEAN: return sdBoolean;
    default: return sdString;
    }
}

// A copy of what the engine described for one parameter or column. It is kept apart from the
// XSQLVAR because Bind overwrites the type, scale and length there with those of the bound value,
// while SetNull and ValueProblem still need the declared ones.
struct VarInfo {
    short type = 0, subtype = 0, scale = 0, len = 0;
    std::string name, alias, table;
};

// One statement on one database and transaction. The XSQLVAR entries hold raw pointers into
// mInData, mOutData and the indicator vectors, so those vectors must not be resized without
// setting the pointers again. Prepare can be repeated on the same object and reuses the engine
// handle.
class StatementImpl : public IStatement, public Child {
public:
    StatementImpl(Database db, Transaction tr) : mDb(std::move(db)), mTr(std::move(tr))
    {
        // The database object keeps a raw pointer to this statement from here on, which is why the
        // destructor has to unregister it.
        Impl(mDb)->Register(this);
    }
    ~StatementImpl() override
    {
        // The engine handle is dropped while mDb can still supply the connection. Free clears
        // mHandle, so running it again after OnDetach does nothing to the engine.
        Free();
        Impl(mDb)->Unregister(this);
    }

    using IStatement::Get;
    using IStatement::IsNull;
    using IStatement::Set;

    // Gives up the engine handle but leaves the object usable: Execute without text then reports
    // that the statement is not prepared, while a new Prepare allocates a fresh handle.
    void OnDetach() override { Free(); }

    // Compiles the text and builds the buffers for both directions. All earlier parameter values
    // are dropped, so they must be set again before Execute. A connection and a started
    // transaction are required.
    void Prepare(const std::string& sql) override
    {
        isc_db_handle* dbh = &Impl(mDb)->Handle();
        if (!*dbh) ThrowNotConnected("Statement::Prepare");
        isc_tr_handle* trh = TrHandleOrThrow("Statement::Prepare");
        DatabaseImpl::Busy busy(*Impl(mDb));
        ISC_STATUS_ARRAY status;
        // An existing handle can be prepared again, but its cursor must be closed first; otherwise
        // the engine would still treat the old result set as open.
        if (mHandle) {
            CloseCursor();
        } else {
            isc_dsql_allocate_statement(status, dbh, &mHandle);
            Check(status, "Statement::Prepare");
        }
        // The old text is cleared before anything can fail, so after a rejected prepare Execute
        // throws instead of running with the descriptors of another statement.
        mSql.clear();
        mType = stUnknown;
        mOut = MakeSqlda(8);
        // The length is passed to the engine as an unsigned 16-bit number; a longer text would be
        // silently cut by the cast below.
        if (sql.size() > 65535) throw LogicException("Statement::Prepare", "SQL text too long");
        // The 3 selects SQL dialect 3. This call also describes the result columns into mOut, as
        // far as its eight entries reach.
        isc_dsql_prepare(status, trh, &mHandle, static_cast<unsigned short>(sql.size()), sql.c_str(), 3, mOut.get());
        Check(status, "Statement::Prepare");
        mSql = sql;
        // With 12 columns, say, sqld comes back as 12 while sqln is 8, and the area does not
        // describe them all. A larger one is then allocated and described again. The needed count
        // is read before the assignment releases the old area.
        if (mOut->sqld > mOut->sqln) {
            mOut = MakeSqlda(mOut->sqld);
            isc_dsql_describe(status, &mHandle, 1, mOut.get());
            Check(status, "Statement::Prepare");
        }
        // Parameters are not described by the prepare call, so they take a describe of their own,
        // with the same grow-and-repeat step.
        mIn = MakeSqlda(8);
        isc_dsql_describe_bind(status, &mHandle, 1, mIn.get());
        Check(status, "Statement::Prepare");
        if (mIn->sqld > mIn->sqln) {
            mIn = MakeSqlda(mIn->sqld);
            isc_dsql_describe_bind(status, &mHandle, 1, mIn.get());
            Check(status, "Statement::Prepare");
        }
        // The buffers are sized from the descriptors, so this must follow the final describe of
        // each area.
        SetUpOutput();
        SetUpInput();
        mType = QueryType();
    }

    // Runs the prepared statement, or prepares sql first when it is not empty. Bound values stay
    // in place afterwards, so a caller can change some parameters and execute again with an empty
    // string. Preparing here clears the parameters, so a text with placeholders needs a separate
    // Prepare and Set before this call.
    void Execute(const std::string& sql) override
    {
        if (!sql.empty()) Prepare(sql);
        if (!mHandle || mSql.empty()) throw LogicException("Statement::Execute", "statement is not prepared");
        isc_tr_handle* trh = TrHandleOrThrow("Statement::Execute");
        // Each parameter needs a value or an explicit SetNull; an unset one has no data pointer
        // for the engine to read.
        for (int i = 0; i < mIn->sqld; ++i)
            if (!mInSet[static_cast<size_t>(i)])
                throw LogicException("Statement::Execute", "parameter " + std::to_string(i + 1) + " is not set");
        DatabaseImpl::Busy busy(*Impl(mDb));
        // A repeated select may still have its cursor open from the previous run, and the engine
        // does not open a second one on the same handle.
        CloseCursor();
        NotifyStatement(mSql);
        ISC_STATUS_ARRAY status;
        XSQLDA* in = mIn->sqld > 0 ? mIn.get() : nullptr;
        mRowValid = false;
        mPendingRow = false;
        // A procedure with output values returns its single row with the execute call itself,
        // without a cursor. The row is readable at once, and mPendingRow makes the first Fetch
        // report it, so callers can use the same fetch loop as for a select.
        if (mType == stExecProcedure && mOut->sqld > 0) {
            isc_dsql_execute2(status, trh, &mHandle, 3, in, mOut.get());
            CheckValues(status, "Statement::Execute");
            mRowValid = true;
            mPendingRow = true;
        } else {
            isc_dsql_execute(status, trh, &mHandle, 3, in);
            CheckValues(status, "Statement::Execute");
            // The row stays invalid until Fetch has brought the first one; Get before that throws
            // "no current row".
            if (mType == stSelect || mType == stSelectUpdate) mCursorOpen = true;
        }
    }

    // Runs a text in one call, without parameters or results. It does not touch mHandle, so a
    // statement prepared earlier on this object, along with its bound values, remains as it was.
    void ExecuteImmediate(const std::string& sql) override
    {
        isc_db_handle* dbh = &Impl(mDb)->Handle();
        if (!*dbh) ThrowNotConnected("Statement::ExecuteImmediate");
        isc_tr_handle* trh = TrHandleOrThrow("Statement::ExecuteImmediate");
        DatabaseImpl::Busy busy(*Impl(mDb));
        NotifyStatement(sql);
        ISC_STATUS_ARRAY status;
        isc_dsql_execute_immediate(status, dbh, trh, static_cast<unsigned short>(sql.size()), sql.c_str(), 3, nullptr);
        Check(status, "Statement::ExecuteImmediate");
    }

    // Moves to the next row and returns false when there is none. It also returns false, without
    // an error, when no cursor is open, for example after an insert. The column buffers are
    // overwritten by each row, so values must be read before the next call.
    bool Fetch() override
    {
        // Hands out the row that Execute already received from a procedure. The next call finds no
        // open cursor, invalidates the row and returns false, so the row is delivered once.
        if (mPendingRow) {
            mPendingRow = false;
            return true;
        }
        if (!mCursorOpen) {
            mRowValid = false;
            return false;
        }
        DatabaseImpl::Busy busy(*Impl(mDb));
        ISC_STATUS_ARRAY status;
        ISC_STATUS rc = isc_dsql_fetch(status, &mHandle, 3, mOut.get());
        // 100 is the fetch code for the end of the result set, not an error. The cursor is closed
        // right away, so further calls return false without asking the engine.
        if (rc == 100) {
            mRowValid = false;
            CloseCursor();
            return false;
        }
        if (rc != 0) {
            mRowValid = false;
            // Values can also be refused here, because a select may evaluate its expressions while
            // rows are being fetched and not during execute.
            CheckValues(status, "Statement::Fetch");
        }
        mRowValid = true;
        return true;
    }

    // Ends the current result but keeps the prepared statement and its parameter values, so
    // Execute can follow directly.
    void Close() override
    {
        CloseCursor();
        mRowValid = false;
        mPendingRow = false;
    }

    // The cursor was opened under the old transaction and has to be closed before that is
    // replaced. The prepared statement is kept and the next Execute runs in tr.
    void SetTransaction(const Transaction& tr) override
    {
        CloseCursor();
        mTr = tr;
    }

    const std::string& Sql() const override { return mSql; }
    STT Type() const override { return mType; }

    // Sums the inserted, updated and deleted row counts the engine holds for the last run. Rows
    // merely selected are not counted. Without a statement handle the result is 0.
    int AffectedRows() override
    {
        if (!mHandle) return 0;
        DatabaseImpl::Busy busy(*Impl(mDb));
        char item = isc_info_sql_records;
        char buf[128];
        ISC_STATUS_ARRAY status;
        isc_dsql_sql_info(status, &mHandle, 1, &item, sizeof buf, buf);
        Check(status, "Statement::AffectedRows");
        int total = 0;
        if (buf[0] != isc_info_sql_records) return 0;
        // The reply starts with the item byte and a two-byte length; the counters follow. Each is
        // a tag, a two-byte length and a value of that length, up to isc_info_end. For instance,
        // an update tag with 3 and an insert tag with 2 give 5.
        const char* p = buf + 3;
        while (*p != isc_info_end) {
            char tag = *p++;
            short len = static_cast<short>(isc_vax_integer(p, 2));
            p += 2;
            int count = static_cast<int>(isc_vax_integer(p, len));
            p += len;
            if (tag == isc_info_req_insert_count || tag == isc_info_req_update_count ||
                tag == isc_info_req_delete_count)
                total += count;
        }
        return total;
    }

    // ------------------------------------------------------------ parameters
    int Parameters() const override { return mIn ? mIn->sqld : 0; }
    SDT ParameterType(int param) const override { return ToSdt(InInfo(param, "Statement::ParameterType").type); }

    // Binds NULL. The declared type, scale and length are restored from mInInfo, because an
    // earlier Set may have left those of another client type in the descriptor.
    void SetNull(int param) override
    {
        XSQLVAR& v = InVar(param, "Statement::SetNull");
        const VarInfo& info = mInInfo[static_cast<size_t>(param - 1)];
        auto& buf = mInData[static_cast<size_t>(param - 1)];
        // The buffer is sized for the declared length plus the two length bytes a VARYING value
        // carries in front.
        buf.assign(static_cast<size_t>(info.len) + 2, '\0');
        v.sqltype = static_cast<short>(info.type | 1);
        v.sqlsubtype = info.subtype;
        v.sqlscale = info.scale;
        v.sqllen = info.len;
        v.sqldata = buf.data();
        // An indicator of -1 tells the engine the value is NULL, whatever the buffer holds. A
        // later Set resets it to 0 through Bind.
        mInInd[static_cast<size_t>(param - 1)] = -1;
        v.sqlind = &mInInd[static_cast<size_t>(param - 1)];
        mInSet[static_cast<size_t>(param - 1)] = true;
    }

    void Set(int param, bool value) override
    {
        const VarInfo& info = InInfo(param, "Statement::Set");
        // A boolean is sent as such where the parameter is declared so; other parameters receive
        // the 16-bit number 1 or 0, which the engine converts.
        if ((info.type & ~1) == SQL_BOOLEAN) {
            char b = value ? 1 : 0;
            Bind(param, SQL_BOOLEAN, 0, 1, &b, 1);
        } else {
            Set(param, static_cast<int16_t>(value ? 1 : 0));
        }
    }
    // A null pointer means SQL NULL, while an empty text is bound as a text of length zero.
    void Set(int param, const char* value) override
    {
        if (!value) {
            SetNull(param);
            return;
        }
        Set(param, std::string(value));
    }
    void Set(int param, const std::string& value) override
    {
        const VarInfo& info = InInfo(param, "Statement::Set");
        // The descriptor holds the length as a signed 16-bit number, and this limit keeps the cast
        // below within its range.
        if (value.size() > 32765) throw LogicException("Statement::Set", "text parameter too long");
        short type = info.type & ~1;
        // For text parameters the subtype carries the character set, so the declared one is passed
        // on with the value. For other types the subtype has a different meaning and 0 is sent.
        short subtype = (type == SQL_TEXT || type == SQL_VARYING) ? info.subtype : 0;
        Bind(param, SQL_TEXT, 0, static_cast<short>(value.size()), value.data(), value.size(), subtype);
    }
    void Set(int param, int16_t value) override { Bind(param, SQL_SHORT, 0, 2, &value, 2); }
    void Set(int param, int32_t value) override { Bind(param, SQL_LONG, 0, 4, &value, 4); }
    void Set(int param, int64_t value) override { Bind(param, SQL_INT64, 0, 8, &value, 8); }
    void Set(int param, float value) override { Bind(param, SQL_FLOAT, 0, 4, &value, 4); }
    void Set(int param, double value) override { Bind(param, SQL_DOUBLE, 0, 8, &value, 8); }
    // Goes through struct tm, which counts years from 1900 and months from 0. It has no field for
    // fractions of a second, so these are added afterwards.
    void Set(int param, const Timestamp& value) override
    {
        struct tm tm{};
        tm.tm_year = value.Year() - 1900;
        tm.tm_mon = value.Month() - 1;
        tm.tm_mday = value.Day();
        tm.tm_hour = value.Hours();
        tm.tm_min = value.Minutes();
        tm.tm_sec = value.Seconds();
        ISC_TIMESTAMP ts;
        isc_encode_timestamp(&tm, &ts);
        // Engine time counts ten-thousandths of a second, so SubSeconds is added without
        // conversion: 5000 stands for half a second.
        ts.timestamp_time += static_cast<ISC_TIME>(value.SubSeconds());
        Bind(param, SQL_TIMESTAMP, 0, sizeof ts, &ts, sizeof ts);
    }
    void Set(int param, const Date& value) override
    {
        struct tm tm{};
        tm.tm_year = value.Year() - 1900;
        tm.tm_mon = value.Month() - 1;
        tm.tm_mday = value.Day();
        ISC_DATE d;
        isc_encode_sql_date(&tm, &d);
        Bind(param, SQL_TYPE_DATE, 0, sizeof d, &d, sizeof d);
    }
    void Set(int param, const Time& value) override
    {
        struct tm tm{};
        tm.tm_hour = value.Hours();
        tm.tm_min = value.Minutes();
        tm.tm_sec = value.Seconds();
        ISC_TIME t;
        isc_encode_sql_time(&tm, &t);
        t += static_cast<ISC_TIME>(value.SubSeconds());
        Bind(param, SQL_TYPE_TIME, 0, sizeof t, &t, sizeof t);
    }

    // ------------------------------------------------------------ columns
    int Columns() const override { return mOut ? mOut->sqld : 0; }
    // Finds a column by name, ignoring case, and returns its position from 1. Aliases are searched
    // completely before the underlying names, so for "SELECT A AS B, B AS C" the name B finds
    // column 1. With duplicates the first match wins; no match throws.
    int ColumnNum(const std::string& name) const override
    {
        for (int i = 0; i < Columns(); ++i)
            if (strcasecmp(mOutInfo[static_cast<size_t>(i)].alias.c_str(), name.c_str()) == 0) return i + 1;
        for (int i = 0; i < Columns(); ++i)
            if (strcasecmp(mOutInfo[static_cast<size_t>(i)].name.c_str(), name.c_str()) == 0) return i + 1;
        throw LogicException("Statement::ColumnNum", "no column named " + name);
    }
    const char* ColumnName(int col) const override { return OutInfo(col, "Statement::ColumnName").name.c_str(); }
    const char* ColumnAlias(int col) const override { return OutInfo(col, "Statement::ColumnAlias").alias.c_str(); }
    const char* ColumnTable(int col) const override { return OutInfo(col, "Statement::ColumnTable").table.c_str(); }
    SDT ColumnType(int col) const override { return ToSdt(OutInfo(col, "Statement::ColumnType").type); }
    int ColumnSubtype(int col) const override { return OutInfo(col, "Statement::ColumnSubtype").subtype; }
    int ColumnSize(int col) const override { return OutInfo(col, "Statement::ColumnSize").len; }
    // The engine stores decimals as a negative scale; the sign is turned so that two decimal
    // places read as 2.
    int ColumnScale(int col) const override { return -OutInfo(col, "Statement::ColumnScale").scale; }

    bool IsNull(int col) const override
    {
        const XSQLVAR& v = OutVar(col, "Statement::IsNull");
        return (v.sqltype & 1) && *v.sqlind == -1;
    }

    // Like the other Get overloads, returns true for NULL and then leaves value untouched. Text
    // counts as true for 1, T, Y or "true" in either case, and any other text is false. Numbers go
    // through GetInt, so they are rounded to whole units before the comparison with zero.
    bool Get(int col, bool& value) override
    {
        int64_t n = 0;
        const XSQLVAR& v = OutVar(col, "Statement::Get");
        if (NullAt(v)) return true;
        if ((v.sqltype & ~1) == SQL_BOOLEAN) {
            value = *v.sqldata != 0;
            return false;
        }
        if ((v.sqltype & ~1) == SQL_TEXT || (v.sqltype & ~1) == SQL_VARYING) {
            std::string s = TextOf(v);
            value = s == "1" || s == "T" || s == "t" || s == "Y" || s == "y" || strcasecmp(s.c_str(), "true") == 0;
            return false;
        }
        GetInt(col, n);
        value = n != 0;
        return false;
    }

    // Renders the column as text according to its type. Scaled integers are formatted from their
    // digits without passing through floating point, so 1050 with scale -2 gives "10.50" exactly.
    // Dates and times use ISO order and leave out fractions of a second.
    bool Get(int col, std::string& value) override
    {
        const XSQLVAR& v = OutVar(col, "Statement::Get");
        if (NullAt(v)) return true;
        switch (v.sqltype & ~1) {
        case SQL_TEXT:
        case SQL_VARYING: value = TextOf(v); break;
        case SQL_SHORT: value = ScaledText(*reinterpret_cast<const int16_t*>(v.sqldata), v.sqlscale); break;
        case SQL_LONG: value = ScaledText(*reinterpret_cast<const int32_t*>(v.sqldata), v.sqlscale); break;
        case SQL_INT64: value = ScaledText(*reinterpret_cast<const int64_t*>(v.sqldata), v.sqlscale); break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d = 0;
            // NULL was handled above, so the result of the nested Get needs no check here or in
            // the date and time cases.
            Get(col, d);
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.15g", d);
            value = buf;
            break;
        }
        case SQL_BOOLEAN: value = *v.sqldata ? "true" : "false"; break;
        case SQL_TIMESTAMP: {
            Timestamp ts;
            Get(col, ts);
            char buf[40];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", ts.Year(), ts.Month(), ts.Day(),
                          ts.Hours(), ts.Minutes(), ts.Seconds());
            value = buf;
            break;
        }
        case SQL_TYPE_DATE: {
            Date d;
            Get(col, d);
            char buf[20];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.Year(), d.Month(), d.Day());
            value = buf;
            break;
        }
        case SQL_TYPE_TIME: {
            Time t;
            Get(col, t);
            char buf[20];
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.Hours(), t.Minutes(), t.Seconds());
            value = buf;
            break;
        }
        case SQL_BLOB: value = ReadBlob(*reinterpret_cast<const ISC_QUAD*>(v.sqldata)); break;
        default: throw WrongType("Statement::Get", "column " + std::to_string(col) + " cannot be read as text");
        }
        return false;
    }

    // Reads through GetInt and narrows the result. A value outside the target range throws instead
    // of wrapping: 40000 does not fit in 16 bits. On NULL value keeps what it held.
    bool Get(int col, int16_t& value) override
    {
        int64_t n = 0;
        bool isNull = GetInt(col, n);
        if (!isNull) {
            if (n < INT16_MIN || n > INT16_MAX) throw WrongType("Statement::Get", "value out of 16-bit range");
            value = static_cast<int16_t>(n);
        }
        return isNull;
    }
    bool Get(int col, int32_t& value) override
    {
        int64_t n = 0;
        bool isNull = GetInt(col, n);
        if (!isNull) {
            if (n < INT32_MIN || n > INT32_MAX) throw WrongType("Statement::Get", "value out of 32-bit range");
            value = static_cast<int32_t>(n);
        }
        return isNull;
    }
    bool Get(int col, int64_t& value) override { return GetInt(col, value); }
    bool Get(int col, float& value) override
    {
        double d = 0;
        bool isNull = Get(col, d);
        if (!isNull) value = static_cast<float>(d);
        return isNull;
    }
    // Reads any numeric type, a boolean or numeric text as floating point. Scaled integers are
    // divided by their power of ten, so 1234 with scale -2 becomes 12.34, unlike GetInt, which
    // rounds to 12.
    bool Get(int col, double& value) override
    {
        const XSQLVAR& v = OutVar(col, "Statement::Get");
        if (NullAt(v)) return true;
        switch (v.sqltype & ~1) {
        case SQL_SHORT: value = static_cast<double>(*reinterpret_cast<const int16_t*>(v.sqldata)) / Scale(v); break;
        case SQL_LONG: value = static_cast<double>(*reinterpret_cast<const int32_t*>(v.sqldata)) / Scale(v); break;
        case SQL_INT64: value = static_cast<double>(*reinterpret_cast<const int64_t*>(v.sqldata)) / Scale(v); break;
        case SQL_FLOAT: value = *reinterpret_cast<const float*>(v.sqldata); break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT: value = *reinterpret_cast<const double*>(v.sqldata); break;
        case SQL_BOOLEAN: value = *v.sqldata ? 1.0 : 0.0; break;
        case SQL_TEXT:
        case SQL_VARYING: {
            std::string s = TextOf(v);
            char* end = nullptr;
            value = std::strtod(s.c_str(), &end);
            // strtod stops at the first character it cannot use. The end of the text or a blank
            // there is accepted, as VARYING text is not trimmed; "12abc" throws.
            if (s.empty() || (end && *end && *end != ' '))
                throw WrongType("Statement::Get", "text '" + s + "' is not a number");
            break;
        }
        default: throw WrongType("Statement::Get", "column " + std::to_string(col) + " is not a number");
        }
        return false;
    }
    // Accepts timestamp and date columns; a date is read as midnight of that day. Time columns are
    // refused because they have no day.
    bool Get(int col, Timestamp& value) override
    {
        const XSQLVAR& v = OutVar(col, "Statement::Get");
        if (NullAt(v)) return true;
        struct tm tm{};
        int sub = 0;
        switch (v.sqltype & ~1) {
        case SQL_TIMESTAMP: {
            const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(v.sqldata);
            isc_decode_timestamp(const_cast<ISC_TIMESTAMP*>(ts), &tm);
            // The remainder by 10000 is the part below one second, which struct tm cannot carry.
            sub = static_cast<int>(ts->timestamp_time % 10000);
            break;
        }
        case SQL_TYPE_DATE: isc_decode_sql_date(reinterpret_cast<const ISC_DATE*>(v.sqldata), &tm); break;
        default: throw WrongType("Statement::Get", "column " + std::to_string(col) + " is not a timestamp");
        }
        value = Timestamp(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, sub);
        return false;
    }
    // Built on the timestamp read, so it takes the same column types and drops the time of day.
    bool Get(int col, Date& value) override
    {
        Timestamp ts;
        bool isNull = Get(col, ts);
        if (!isNull) value = Date(ts.Year(), ts.Month(), ts.Day());
        return isNull;
    }
    bool Get(int col, Time& value) override
    {
        const XSQLVAR& v = OutVar(col, "Statement::Get");
        if (NullAt(v)) return true;
        if ((v.sqltype & ~1) == SQL_TYPE_TIME) {
            struct tm tm{};
            ISC_TIME t = *reinterpret_cast<const ISC_TIME*>(v.sqldata);
            isc_decode_sql_time(&t, &tm);
            value = Time(tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(t % 10000));
            return false;
        }
        // Other types go through the timestamp read: a timestamp yields its time part, a date
        // yields 00:00:00, and unsuitable columns throw there.
        Timestamp ts;
        Get(col, ts);
        value = Time(ts.Hours(), ts.Minutes(), ts.Seconds(), ts.SubSeconds());
        return false;
    }

private:
    // Returns the engine handle of a started transaction or throws under the caller's context. The
    // pointer refers to the handle inside the transaction object, since the API takes handles by
    // address.
    isc_tr_handle* TrHandleOrThrow(const char* context)
    {
        if (!mTr) throw LogicException(context, "no transaction");
        isc_tr_handle* trh = &Impl(mTr)->Handle();
        if (!*trh) throw LogicException(context, "transaction is not started");
        return trh;
    }

    // Drops the engine statement and resets the row state. The status of the drop is deliberately
    // left unread: this runs from the destructor, where an exception must not escape. Text and
    // descriptors stay, but Execute checks mHandle and refuses to use them.
    void Free()
    {
        if (mHandle) {
            ISC_STATUS_ARRAY status;
            // After the connection is gone the engine reports an invalid handle; nothing to free then.
            if (Impl(mDb)->Handle()) {
                DatabaseImpl::Busy busy(*Impl(mDb));
                // DSQL_drop releases the whole statement, whereas DSQL_close in CloseCursor ends
                // the result set and keeps the statement prepared.
                isc_dsql_free_statement(status, &mHandle, DSQL_drop);
            }
            mHandle = 0;
        }
        mCursorOpen = false;
        mRowValid = false;
        mPendingRow = false;
    }

    void CloseCursor()
    {
        if (mCursorOpen && mHandle) {
            DatabaseImpl::Busy busy(*Impl(mDb));
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &mHandle, DSQL_close);
            // Cleared before the status is checked, so if Check throws, the object does not try to
            // close the same cursor again.
            mCursorOpen = false;
            Check(status, "Statement::Close");
        }
        mCursorOpen = false;
    }

    // Asks the engine what kind of statement was prepared. Execute relies on the answer to decide
    // whether a cursor opens or a procedure row comes back at once.
    STT QueryType()
    {
        char item = isc_info_sql_stmt_type;
        char buf[16];
        ISC_STATUS_ARRAY status;
        isc_dsql_sql_info(status, &mHandle, 1, &item, sizeof buf, buf);
        Check(status, "Statement::Prepare");
        if (buf[0] != isc_info_sql_stmt_type) return stUnknown;
        // The reply is the item byte, a two-byte length and then the type code in that many bytes,
        // hence the offsets 1 and 3.
        short len = static_cast<short>(isc_vax_integer(buf + 1, 2));
        switch (isc_vax_integer(buf + 3, len)) {
        case isc_info_sql_stmt_select: return stSelect;
        case isc_info_sql_stmt_insert: return stInsert;
        case isc_info_sql_stmt_update: return stUpdate;
        case isc_info_sql_stmt_delete: return stDelete;
        case isc_info_sql_stmt_ddl: return stDDL;
        case isc_info_sql_stmt_exec_procedure: return stExecProcedure;
        case isc_info_sql_stmt_select_for_upd: return stSelectUpdate;
        case isc_info_sql_stmt_set_generator: return stSetGenerator;
        case isc_info_sql_stmt_savepoint: return stSavePoint;
        default: return stUnsupported;
        }
    }

    // Saves the column descriptions and gives each column a buffer and a NULL indicator. The outer
    // vectors get their final size first, so the addresses stored in the descriptor stay valid
    // until the next Prepare.
    void SetUpOutput()
    {
        int n = mOut->sqld;
        mOutData.assign(static_cast<size_t>(n), {});
        mOutInd.assign(static_cast<size_t>(n), 0);
        mOutInfo.assign(static_cast<size_t>(n), {});
        for (int i = 0; i < n; ++i) {
            XSQLVAR& v = mOut->sqlvar[i];
            VarInfo& info = mOutInfo[static_cast<size_t>(i)];
            info.type = v.sqltype;
            info.subtype = v.sqlsubtype;
            info.scale = v.sqlscale;
            info.len = v.sqllen;
            info.name.assign(v.sqlname, static_cast<size_t>(v.sqlname_length));
            info.alias.assign(v.aliasname, static_cast<size_t>(v.aliasname_length));
            info.table.assign(v.relname, static_cast<size_t>(v.relname_length));
            // sqllen does not include the two length bytes in front of VARYING data. A column of
            // 10 bytes therefore needs 12, and the assign below adds 8 spare bytes to make 20.
            size_t size = static_cast<size_t>(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
            mOutData[static_cast<size_t>(i)].assign(size + 8, '\0');
            v.sqldata = mOutData[static_cast<size_t>(i)].data();
            v.sqlind = &mOutInd[static_cast<size_t>(i)];
            v.sqltype = static_cast<short>(v.sqltype | 1);  // always receive the NULL indicator
        }
        mRowValid = false;
        mPendingRow = false;
    }

    // Check for a request that ran with the bound values: a value the engine refused is named.
    void CheckValues(const ISC_STATUS* status, const char* context)
    {
        try {
            Check(status, context);
        } catch (SQLException& e) {
            // The exception is caught by reference and rethrown with a bare throw, so the caller
            // receives the same object with the added description and its original type.
            if (IsValueRefused(e)) e.SetRefused(DescribeRefusal());
            throw;
        }
    }

    // What refused a value and which bound value it was, as far as the parameters' declared types
    // tell; the engine's own message names neither.
    std::string DescribeRefusal()
    {
        const StatementTarget target = ParseStatementTarget(mSql);
        const std::string what = target.name.empty() ? std::string("the statement") : target.name;
        const int n = mIn ? mIn->sqld : 0;
        for (int i = 0; i < n; ++i) {
            const std::string problem = ValueProblem(i);
            if (problem.empty()) continue;
            std::string name;
            if (static_cast<size_t>(i) < target.column.size() && !target.column[static_cast<size_t>(i)].empty())
                name = target.column[static_cast<size_t>(i)];
            else if (target.procedure && static_cast<size_t>(i) < target.argument.size() &&
                     target.argument[static_cast<size_t>(i)] >= 0)
                name = ProcedureParameterName(target.name, target.argument[static_cast<size_t>(i)]);
            return what + ", parameter " + std::to_string(i + 1) + (name.empty() ? "" : " (" + name + ")") + ": " +
                   problem;
        }
        return what + ": no bound value out of its parameter's range (a value it stores or computes)";
    }

    // Why the bound value of parameter i (from 0) cannot fit its declared type; empty when it fits.
    std::string ValueProblem(int i) const
    {
        const size_t k = static_cast<size_t>(i);
        const XSQLVAR& v = mIn->sqlvar[i];
        const VarInfo& info = mInInfo[k];
        if (!mInSet[k] || mInInd[k] == -1 || mInData[k].empty()) return "";
        const short bound = static_cast<short>(v.sqltype & ~1);
        const std::vector<char>& data = mInData[k];
        if (bound == SQL_TEXT && (info.type == SQL_TEXT || info.type == SQL_VARYING)) {
            // Bind adds a zero byte after the data, which is not part of the value.
            const std::string value(data.data(), data.size() - 1);
            size_t chars = 0;
            if (!IsUtf8(value, &chars)) return "not valid UTF-8";
            const int charset = info.subtype & 0xFF;
            const int bytesPerChar = charset == 4 ? 4 : charset == 3 ? 3 : 1;   // UTF8, UNICODE_FSS, single byte
            // The declared length is in bytes. With four bytes per character, 40 bytes leave room
            // for 10 characters, so a text of 12 is reported as 12 where 10 fit.
            const size_t room = static_cast<size_t>(info.len) / static_cast<size_t>(bytesPerChar);
            if ((bytesPerChar == 1 ? value.size() : chars) > room)
                return std::to_string(bytesPerChar == 1 ? value.size() : chars) + " characters where " +
                       std::to_string(room) + " fit";
            return "";
        }
        long double value = 0;
        switch (bound) {
        case SQL_SHORT: value = *reinterpret_cast<const int16_t*>(data.data()); break;
        case SQL_LONG: value = *reinterpret_cast<const int32_t*>(data.data()); break;
        case SQL_INT64: value = static_cast<long double>(*reinterpret_cast<const int64_t*>(data.data())); break;
        case SQL_DOUBLE: value = *reinterpret_cast<const double*>(data.data()); break;
        case SQL_FLOAT: value = *reinterpret_cast<const float*>(data.data()); break;
        default: return "";
        }
        long double limit = 0;
        switch (info.type) {
        case SQL_SHORT: limit = 32767.0L; break;
        case SQL_LONG: limit = 2147483647.0L; break;
        case SQL_INT64: limit = 9223372036854775807.0L; break;
        default: return "";
        }
        // Bound numbers have scale 0, so they are raised to the declared scale before the
        // comparison. For a 32-bit parameter with scale -2, 30000000 becomes 3000000000 and
        // exceeds 2147483647, although the plain number would fit.
        const long double stored = value * static_cast<long double>(Pow10(-info.scale));
        // The negative side reaches one further than the positive: -32768 fits in 16 bits, 32768
        // does not.
        if (stored > limit || stored < -limit - 1)
            return "the number " + std::to_string(static_cast<double>(value)) + " is out of its type's range";
        return "";
    }

    // The name of a procedure's input parameter at position (from 0), read from the system tables;
    // empty when it cannot be read.
    std::string ProcedureParameterName(const std::string& procedure, int position)
    {
        try {
            StatementImpl lookup(mDb, mTr);
            lookup.Prepare("SELECT TRIM(RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$PROCEDURE_NAME = ? "
                           "AND RDB$PARAMETER_TYPE = 0 AND RDB$PARAMETER_NUMBER = ?");
            lookup.Set(1, procedure);
            lookup.Set(2, static_cast<int32_t>(position));
            // The empty text makes Execute run what was just prepared, with the two values set
            // above.
            lookup.Execute(std::string());
            std::string name;
            if (lookup.Fetch()) lookup.Get(1, name);
            return name;
        } catch (...) {
            return "";
        }
    }

    // Records the declared types while the descriptor still holds them and marks all parameters as
    // unset. No data pointers are set here; Set and SetNull supply them with the value.
    void SetUpInput()
    {
        int n = mIn->sqld;
        mInData.assign(static_cast<size_t>(n), {});
        mInInd.assign(static_cast<size_t>(n), 0);
        mInSet.assign(static_cast<size_t>(n), false);
        mInInfo.assign(static_cast<size_t>(n), {});
        for (int i = 0; i < n; ++i) {
            const XSQLVAR& v = mIn->sqlvar[i];
            VarInfo& info = mInInfo[static_cast<size_t>(i)];
            info.type = static_cast<short>(v.sqltype & ~1);
            info.subtype = v.sqlsubtype;
            info.scale = v.sqlscale;
            info.len = v.sqllen;
        }
    }

    // Checks the position, which counts from 1, and returns the descriptor entry to be changed.
    // Before the first Prepare there is no descriptor, and each position is out of range.
    XSQLVAR& InVar(int param, const char* context)
    {
        if (!mIn || param < 1 || param > mIn->sqld)
            throw LogicException(context, "parameter " + std::to_string(param) + " out of range");
        return mIn->sqlvar[param - 1];
    }
    const VarInfo& InInfo(int param, const char* context) const
    {
        if (!mIn || param < 1 || param > mIn->sqld)
            throw LogicException(context, "parameter " + std::to_string(param) + " out of range");
        return mInInfo[static_cast<size_t>(param - 1)];
    }
    const VarInfo& OutInfo(int col, const char* context) const
    {
        if (!mOut || col < 1 || col > mOut->sqld)
            throw LogicException(context, "column " + std::to_string(col) + " out of range");
        return mOutInfo[static_cast<size_t>(col - 1)];
    }
    // Gives access to the current row's data. Besides the position it requires a valid row, since
    // the buffers would otherwise hold zeros or the remains of an earlier row. OutInfo lacks that
    // check, so column names and types can be read before Execute.
    const XSQLVAR& OutVar(int col, const char* context) const
    {
        if (!mOut || col < 1 || col > mOut->sqld)
            throw LogicException(context, "column " + std::to_string(col) + " out of range");
        if (!mRowValid) throw LogicException(context, "no current row");
        return mOut->sqlvar[col - 1];
    }

    // Binds a value in the client's own type; the engine converts it to the parameter's type.
    void Bind(int param, short type, short scale, short len, const void* data, size_t size, short subtype = 0)
    {
        XSQLVAR& v = InVar(param, "Statement::Set");
        auto& buf = mInData[static_cast<size_t>(param - 1)];
        buf.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        buf.push_back('\0');
        v.sqltype = static_cast<short>(type | 1);
        v.sqlsubtype = subtype;
        v.sqlscale = scale;
        v.sqllen = len;
        // Taken after push_back, which may move the buffer to a new address.
        v.sqldata = buf.data();
        mInInd[static_cast<size_t>(param - 1)] = 0;
        v.sqlind = &mInInd[static_cast<size_t>(param - 1)];
        mInSet[static_cast<size_t>(param - 1)] = true;
    }

    // Relies on SetUpOutput having given each column an indicator.
    static bool NullAt(const XSQLVAR& v) { return *v.sqlind == -1; }
    static double Scale(const XSQLVAR& v) { return static_cast<double>(Pow10(-v.sqlscale)); }

    // VARYING data starts with a two-byte length, and exactly that many bytes are returned,
    // trailing blanks included. Fixed-length text arrives padded to sqllen, so its blanks are
    // removed: "AB" in a CHAR(5) comes back as "AB".
    static std::string TextOf(const XSQLVAR& v)
    {
        if ((v.sqltype & ~1) == SQL_VARYING) {
            auto len = static_cast<size_t>(*reinterpret_cast<const short*>(v.sqldata));
            return std::string(v.sqldata + 2, len);
        }
        return TrimRight(std::string(v.sqldata, static_cast<size_t>(v.sqllen)));
    }

    // Common base of the integer reads and of the numeric case of the boolean read. Decimals and
    // floating-point values are rounded to the nearest whole number, halves away from zero.
    // Returns true for NULL without changing value.
    bool GetInt(int col, int64_t& value)
    {
        const XSQLVAR& v = OutVar(col, "Statement::Get");
        if (NullAt(v)) return true;
        switch (v.sqltype & ~1) {
        case SQL_SHORT: value = ScaledToInt(*reinterpret_cast<const int16_t*>(v.sqldata), v.sqlscale); break;
        case SQL_LONG: value = ScaledToInt(*reinterpret_cast<const int32_t*>(v.sqldata), v.sqlscale); break;
        case SQL_INT64: value = ScaledToInt(*reinterpret_cast<const int64_t*>(v.sqldata), v.sqlscale); break;
        case SQL_BOOLEAN: value = *v.sqldata ? 1 : 0; break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d = 0;
            Get(col, d);
            value = std::llround(d);
            break;
        }
        case SQL_TEXT:
        case SQL_VARYING: {
            std::string s = TextOf(v);
            char* end = nullptr;
            // strtoll reports overflow through errno alone and does not reset it on success, so an
            // old error must be cleared first.
            errno = 0;
            long long n = std::strtoll(s.c_str(), &end, 10);
            if (s.empty() || errno != 0 || (end && *end && *end != ' '))
                throw WrongType("Statement::Get", "text '" + s + "' is not an integer");
            value = n;
            break;
        }
        default: throw WrongType("Statement::Get", "column " + std::to_string(col) + " is not an integer");
        }
        return false;
    }

    // Reads a whole blob into a string, segment by segment. The blob is opened in the statement's
    // current transaction, which must still be started when the column is read. The id is taken by
    // value because the API wants a pointer it may write through.
    std::string ReadBlob(ISC_QUAD id)
    {
        isc_db_handle* dbh = &Impl(mDb)->Handle();
        isc_tr_handle* trh = TrHandleOrThrow("Statement::Get");
        DatabaseImpl::Busy busy(*Impl(mDb));
        ISC_STATUS_ARRAY status;
        isc_blob_handle bh = 0;
        isc_open_blob2(status, dbh, trh, &bh, &id, 0, nullptr);
        Check(status, "Statement::Get");
        std::string out;
        char buf[8192];
        for (;;) {
            unsigned short got = 0;
            ISC_STATUS rc = isc_get_segment(status, &bh, &got, sizeof buf, buf);
            // isc_segment means the buffer was filled before the segment ended. The bytes are
            // valid and the next call continues with the rest, so both cases append and go on.
            if (rc == 0 || status[1] == isc_segment) {
                out.append(buf, got);
                continue;
            }
            break;
        }
        // isc_segstr_eof is the normal end of the blob; another error code that ended the loop is
        // a failure.
        bool failed = status[1] != isc_segstr_eof && status[0] == 1 && status[1] != 0;
        // Closing uses its own status array, so the read error survives, and it comes before
        // Check, so the blob handle is released even when that throws.
        ISC_STATUS_ARRAY closeStatus;
        isc_close_blob(closeStatus, &bh);
        if (failed) Check(status, "Statement::Get");
        return out;
    }

    Database mDb;
    Transaction mTr;
    isc_stmt_handle mHandle = 0;
    std::string mSql;
    STT mType = stUnknown;
    // Both are empty until the first Prepare, which is why the accessors test them before use.
    Sqlda mIn, mOut;
    std::vector<std::vector<char>> mInData, mOutData;
    std::vector<short> mInInd, mOutInd;
    // Set by Bind and SetNull and cleared by Prepare; Execute refuses to run while an entry is
    // false.
    std::vector<bool> mInSet;
    std::vector<VarInfo> mInInfo, mOutInfo;
    bool mCursorOpen = false;
    bool mRowValid = false;
    // True between an Execute that returned a procedure's row and the first Fetch, which reports
    // that row.
    bool mPendingRow = false;
};

} // namespace
} // namespace IBPP::detail

namespace IBPP {

// Creates a statement and prepares it unless sql is empty, in which case the caller prepares it
// later. If Prepare throws, the shared pointer destroys the new object, which releases its engine
// handle and unregisters it.
Statement StatementFactory(const Database& db, const Transaction& tr, const std::string& sql)
{
    detail::Impl(db);
    auto st = std::make_shared<detail::StatementImpl>(db, tr);
    if (!sql.empty()) st->Prepare(sql);
    return Statement(st);
}

} // namespace IBPP
