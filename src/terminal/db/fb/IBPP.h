#pragma once
// The station's thin C++ layer over the Firebird client library (ibase.h). It offers the
// handful of objects the database code works with: databases, transactions, statements with
// bound parameters, event registrations and the service manager call for forced writes.
// The client library's own header stays inside the .cpp files of this folder.
//
// Conventions shared with the rest of the station:
//  - objects are held through IBPP::Ptr (a shared pointer); the factories below make them;
//  - parameters and columns are numbered from 1;
//  - IStatement::Get returns true when the column is NULL (the value is left unchanged);
//  - every failure throws IBPP::SQLException (the engine refused something, or the connection to
//    it failed; it carries the SQL and engine codes) or IBPP::LogicException (wrong use of the layer
//    itself); IsConnectionLost and IsValueRefused sort the engine's answers for the callers;
//  - every statement execution stores its SQL text in the global last-statement record before it
//    runs (see SetStatementObserver), so the DB thread can quote it when a task fails.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace IBPP {

// Interface level of this layer, encoded major, minor, sub-minor, build (one byte each).
constexpr uint32_t Version = 0x02050301;
// True when this layer serves the interface level asked for (same major, minor and sub-minor).
bool CheckVersion(uint32_t asked);
// Version of the Firebird client library as major * 10 + minor (30 for 3.0); loads the library.
int GDSVersion();
// The client library ends every connection of the process when the process receives SIGINT or
// SIGTERM. A program that closes itself in order on those signals needs its connections for that
// (its last stores, the work still queued): while it holds them, the library leaves those signals
// to the program. Counted, any thread; false when the library refused the request (the signals
// then still end the connections).
bool HoldConnectionsOnSignals();
void ReleaseConnectionsOnSignals();

template <class T>
class Ptr : public std::shared_ptr<T> {
public:
    using std::shared_ptr<T>::shared_ptr;
    Ptr() = default;
    Ptr(std::shared_ptr<T> p) : std::shared_ptr<T>(std::move(p)) {}
    T* intf() const { return this->get(); }
    void clear() { this->reset(); }
};

enum TAM { amWrite, amRead };
enum TIL { ilConcurrency, ilReadDirty, ilReadCommitted, ilConsistency };
enum TLR { lrWait, lrNoWait };
enum TFF { tfNone = 0, tfIgnoreLimbo = 1, tfAutoCommit = 2, tfNoAutoUndo = 4 };
// Column and parameter data types.
enum SDT { sdArray, sdBlob, sdDate, sdTime, sdTimestamp, sdString, sdSmallint, sdInteger, sdLargeint,
           sdFloat, sdDouble, sdBoolean };
// Statement types.
enum STT { stUnknown, stUnsupported, stSelect, stInsert, stUpdate, stDelete, stDDL, stExecProcedure,
           stSelectUpdate, stSetGenerator, stSavePoint };

// ---------------------------------------------------------------- exceptions
class Exception : public std::exception {
public:
    Exception(std::string context, std::string message);
    const char* what() const noexcept override { return mWhat.c_str(); }
    const char* Origin() const noexcept { return mContext.c_str(); }
    const std::string& ErrorMessage() const noexcept { return mMessage; }

protected:
    std::string mContext;
    std::string mMessage;
    std::string mWhat;
};

// The engine refused a request; SqlCode() is the SQL code (-901 lock conflict, -913 deadlock or
// update conflict, ...) and EngineCode() the Firebird status code (isc_*) the answer begins with;
// Codes() holds every status code of the answer in order.
class SQLException : public Exception {
public:
    SQLException(std::string context, std::string message, int sqlCode, int engineCode,
                 std::vector<int> codes = {});
    int SqlCode() const noexcept { return mSqlCode; }
    int EngineCode() const noexcept { return mEngineCode; }
    const std::vector<int>& Codes() const noexcept { return mCodes; }
    // For a refused value (IsValueRefused): what refused it and the value it refused, as far as the
    // statement can tell ("WRITE_LOG, parameter 1 (P_CLIENT): 80 characters where 64 fit"); empty
    // otherwise.
    const std::string& Refused() const noexcept { return mRefused; }
    void SetRefused(std::string refused) { mRefused = std::move(refused); }

private:
    int mSqlCode;
    int mEngineCode;
    std::vector<int> mCodes;
    std::string mRefused;
};

// What a statement's SQL text says of its parameters: the procedure or table it calls or writes
// ("WRITE_LOG"), and for each parameter marker, in order, the argument position in the procedure's
// argument list (from 0) or the column the insert puts it in. Markers the text does not place get
// -1 and an empty column. Pure text work: quoted texts and comments are skipped.
struct StatementTarget {
    std::string name;
    bool procedure = false;
    std::vector<int> argument;         // per marker: procedure argument position, or -1
    std::vector<std::string> column;   // per marker: insert column, or empty
};
StatementTarget ParseStatementTarget(const std::string& sql);
// True when text is well-formed UTF-8; count receives its characters.
bool IsUtf8(const std::string& text, size_t* count = nullptr);

// The connection to the server is gone (network errors, a connection or database shut down, a
// handle without connection): every further request on it fails, and a request whose answer was
// being awaited may or may not have been carried out by the server. The SQL code -902 alone does not
// say it: the engine uses it for other failures too.
bool IsConnectionLost(const std::exception& e);
// The engine refused a value itself (text too long for its column, a number out of range, bad
// characters): sending the same value again gets the same answer.
bool IsValueRefused(const std::exception& e);

// The layer was used wrongly (no connection, column out of range, statement not prepared, ...).
class LogicException : public Exception {
public:
    using Exception::Exception;
};

// A column could not be read into the requested type.
class WrongType : public LogicException {
public:
    using LogicException::LogicException;
};

// ---------------------------------------------------------------- value types
class Date {
public:
    Date() = default;
    Date(int year, int month, int day) : mYear(year), mMonth(month), mDay(day) {}
    void GetDate(int& year, int& month, int& day) const { year = mYear; month = mMonth; day = mDay; }
    void SetDate(int year, int month, int day) { mYear = year; mMonth = month; mDay = day; }
    int Year() const { return mYear; }
    int Month() const { return mMonth; }
    int Day() const { return mDay; }

protected:
    int mYear = 1900, mMonth = 1, mDay = 1;
};

class Time {
public:
    Time() = default;
    // tenthousandths: 1/10000 of a second (Firebird's resolution).
    Time(int hour, int minute, int second, int tenthousandths = 0)
        : mHour(hour), mMinute(minute), mSecond(second), mTenThousandths(tenthousandths) {}
    void GetTime(int& hour, int& minute, int& second) const { hour = mHour; minute = mMinute; second = mSecond; }
    void GetTime(int& hour, int& minute, int& second, int& tenthousandths) const
    {
        GetTime(hour, minute, second);
        tenthousandths = mTenThousandths;
    }
    void SetTime(int hour, int minute, int second, int tenthousandths = 0)
    {
        mHour = hour; mMinute = minute; mSecond = second; mTenThousandths = tenthousandths;
    }
    int Hours() const { return mHour; }
    int Minutes() const { return mMinute; }
    int Seconds() const { return mSecond; }
    int SubSeconds() const { return mTenThousandths; }

protected:
    int mHour = 0, mMinute = 0, mSecond = 0, mTenThousandths = 0;
};

class Timestamp : public Date, public Time {
public:
    Timestamp() = default;
    Timestamp(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int tenthousandths = 0)
        : Date(year, month, day), Time(hour, minute, second, tenthousandths) {}
    // Seconds since the epoch, read as UTC (the station keeps its clock in UTC).
    static Timestamp FromUnix(int64_t seconds);
    int64_t ToUnix() const;
};

// ---------------------------------------------------------------- objects
class IDatabase;
class ITransaction;
class IStatement;
class IEvents;
class IService;
using Database = Ptr<IDatabase>;
using Transaction = Ptr<ITransaction>;
using Statement = Ptr<IStatement>;
using Events = Ptr<IEvents>;
using Service = Ptr<IService>;

class IDatabase {
public:
    virtual ~IDatabase() = default;
    virtual const std::string& ServerName() const = 0;
    virtual const std::string& DatabaseName() const = 0;
    virtual const std::string& Username() const = 0;
    virtual const std::string& CharSet() const = 0;
    // Creates the database file on the server (dialect 3) and leaves it disconnected.
    virtual void Create(int dialect = 3) = 0;
    // Seconds the client library waits for the server while connecting (0: its own default, which
    // may be unbounded against a server that accepts and never answers). Set before Connect.
    virtual void SetConnectTimeout(int seconds) = 0;
    virtual void Connect() = 0;
    virtual bool Connected() const = 0;
    virtual void Disconnect() = 0;
    // Drops the connected database (file removed on the server).
    virtual void Drop() = 0;
    // The server's id of this connection (CURRENT_CONNECTION).
    virtual int64_t AttachmentId() = 0;
    // When the request now waiting for the server began (milliseconds of the steady clock); 0 while
    // no request is under way. Read from any thread.
    virtual int64_t BusySinceMs() const = 0;
    // Cuts the connection on the client side: a request waiting for the server returns at once with
    // a lost-connection failure, and the server rolls back what was not committed. Safe from any
    // thread, also while the connection's own thread is inside a request.
    virtual void Abort() = 0;
};

class ITransaction {
public:
    virtual ~ITransaction() = default;
    virtual void Start() = 0;
    virtual bool Started() const = 0;
    virtual void Commit() = 0;
    virtual void CommitRetain() = 0;
    virtual void Rollback() = 0;
    virtual void RollbackRetain() = 0;
};

class IStatement {
public:
    virtual ~IStatement() = default;
    virtual void Prepare(const std::string& sql) = 0;
    // Executes the prepared statement, or prepares and executes sql when it is given.
    virtual void Execute(const std::string& sql = std::string()) = 0;
    // Executes sql once without keeping it prepared (DDL, SET statements).
    virtual void ExecuteImmediate(const std::string& sql) = 0;
    // Next row of a select or selectable procedure; false at the end. An executable procedure's
    // single output row is available right after Execute without Fetch (Fetch returns it once).
    virtual bool Fetch() = 0;
    // Closes an open cursor; the statement stays prepared.
    virtual void Close() = 0;
    // Runs the next executions in another transaction of the same connection (a statement prepared
    // once can serve one transaction after the other).
    virtual void SetTransaction(const Transaction& tr) = 0;
    virtual const std::string& Sql() const = 0;
    virtual STT Type() const = 0;
    virtual int AffectedRows() = 0;

    virtual int Parameters() const = 0;
    virtual SDT ParameterType(int param) const = 0;
    virtual void SetNull(int param) = 0;
    virtual void Set(int param, bool value) = 0;
    virtual void Set(int param, const char* value) = 0;
    virtual void Set(int param, const std::string& value) = 0;
    virtual void Set(int param, int16_t value) = 0;
    virtual void Set(int param, int32_t value) = 0;
    virtual void Set(int param, int64_t value) = 0;
    virtual void Set(int param, float value) = 0;
    virtual void Set(int param, double value) = 0;
    virtual void Set(int param, const Timestamp& value) = 0;
    virtual void Set(int param, const Date& value) = 0;
    virtual void Set(int param, const Time& value) = 0;
    void Set(int param, long long value) { Set(param, static_cast<int64_t>(value)); }
    void Set(int param, uint32_t value) { Set(param, static_cast<int64_t>(value)); }
    void Set(int param, unsigned long value) { Set(param, static_cast<int64_t>(value)); }
    void Set(int param, unsigned long long value) { Set(param, static_cast<int64_t>(value)); }

    virtual int Columns() const = 0;
    // Column number (1-based) of the column with that name or alias (case-insensitive); throws
    // LogicException when there is none.
    virtual int ColumnNum(const std::string& name) const = 0;
    virtual const char* ColumnName(int col) const = 0;
    virtual const char* ColumnAlias(int col) const = 0;
    virtual const char* ColumnTable(int col) const = 0;
    virtual SDT ColumnType(int col) const = 0;
    virtual int ColumnSubtype(int col) const = 0;
    virtual int ColumnSize(int col) const = 0;
    virtual int ColumnScale(int col) const = 0;
    virtual bool IsNull(int col) const = 0;
    bool IsNull(const std::string& name) const { return IsNull(ColumnNum(name)); }

    virtual bool Get(int col, bool& value) = 0;
    virtual bool Get(int col, std::string& value) = 0;
    virtual bool Get(int col, int16_t& value) = 0;
    virtual bool Get(int col, int32_t& value) = 0;
    virtual bool Get(int col, int64_t& value) = 0;
    virtual bool Get(int col, float& value) = 0;
    virtual bool Get(int col, double& value) = 0;
    virtual bool Get(int col, Timestamp& value) = 0;
    virtual bool Get(int col, Date& value) = 0;
    virtual bool Get(int col, Time& value) = 0;
    bool Get(int col, long long& value)
    {
        int64_t v = 0;
        bool isNull = Get(col, v);
        if (!isNull) value = v;
        return isNull;
    }
    template <class T>
    bool Get(const std::string& name, T& value) { return Get(ColumnNum(name), value); }
};

// Receives the events of an IEvents object on the thread that calls IEvents::Dispatch.
class EventInterface {
public:
    virtual ~EventInterface() = default;
    virtual void ibppEventHandler(IEvents* events, const std::string& name, int count) = 0;
};

class IEvents {
public:
    virtual ~IEvents() = default;
    // Registers a name (at most 255 bytes); the receiver gets its posts on Dispatch.
    virtual void Add(const std::string& name, EventInterface* receiver) = 0;
    virtual void Drop(const std::string& name) = 0;
    virtual void List(std::vector<std::string>& names) = 0;
    virtual void Clear() = 0;
    // Calls the receivers of the events posted since the last Dispatch, on the calling thread.
    virtual void Dispatch() = 0;
    virtual Database DatabasePtr() const = 0;
};

class IService {
public:
    virtual ~IService() = default;
    virtual void Connect() = 0;
    virtual bool Connected() const = 0;
    virtual void Disconnect() = 0;
    // Switches forced (synchronous) writes of a database file on the server on or off.
    virtual void SetSyncWrite(const std::string& databaseName, bool sync) = 0;
};

// server: host name or address, optionally with "/port"; empty opens the embedded engine.
Database DatabaseFactory(const std::string& server, const std::string& databaseName, const std::string& user,
                         const std::string& password, const std::string& role = std::string(),
                         const std::string& charSet = "UTF8");
Transaction TransactionFactory(const Database& db, TAM am = amWrite, TIL il = ilConcurrency, TLR lr = lrWait,
                               TFF flags = tfNone);
Statement StatementFactory(const Database& db, const Transaction& tr, const std::string& sql = std::string());
Events EventsFactory(const Database& db);
// connectTimeout: seconds the service manager connection may take (0: the library's default).
Service ServiceFactory(const std::string& server, const std::string& user, const std::string& password,
                       int connectTimeout = 0);

// Called with the SQL text of every statement execution, before it runs, on the executing thread.
// The database library points this at the global LastSqlStatement record.
using StatementObserver = void (*)(const std::string& sql);
void SetStatementObserver(StatementObserver observer);

} // namespace IBPP
