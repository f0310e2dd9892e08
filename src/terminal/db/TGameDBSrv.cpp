/*
 * Opens and drops a Firebird connection, runs SQL on its current statement, relays database events
 * and runs the commit and rollback hooks. Connect stores the settings and leaves the work to
 * OpenDatabase, which builds a new connection and registers the remembered event names on it. User
 * and password stay scrambled in the members and are unscrambled where a connection is made. The
 * text of each executed statement goes through an observer into LastSqlStatement, from which
 * failures are logged.
 */
#include "db/TGameDBSrv.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "db/LogText.h"
#include "fwk/credentials/CredentialDescrambler.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"

// Defined ahead of gObserverInstalled because statics of one source file are built in order: the
// text must exist before the hook can write to it.
ThreadSafeProperty<std::string> LastSqlStatement;

const char* const TGameDBSrv::DefaultDatabaseName = "RARAVIZE_DATA.GDB";

namespace {

void RecordStatement(const std::string& sql)
{
    LastSqlStatement.Set(sql);
}

// Points the database layer's per-execution hook at LastSqlStatement once per program.
const bool gObserverInstalled = [] {
    IBPP::SetStatementObserver(&RecordStatement);
    return true;
}();

} // namespace

TGameDBSrv::TGameDBSrv() : databaseName(DefaultDatabaseName)
{
    (void)gObserverInstalled;
}

TGameDBSrv::~TGameDBSrv()
{
    // Connection first: closing it rolls back a transaction still open and frees the rest.
    database.clear();
    events.clear();
    statement.clear();
    transaction.clear();
}

namespace {

void RunHook(const std::shared_ptr<TDBCallBack>& hook, const char* which)
{
    if (!hook) return;
    try {
        hook->Run();
    } catch (const std::exception& e) {
        Logf(LOG_ERROR, 0, "The %s hook of a DB task failed: %s", which, e.what());
    } catch (...) {
        Logf(LOG_ERROR, 0, "The %s hook of a DB task failed", which);
    }
}

} // namespace

void TGameDBSrv::RunCommitHook()
{
    // Both hooks share this flag, and it is cleared before the hook runs, even for an empty slot.
    // A rollback that follows a commit in the same attempt therefore runs nothing.
    if (!hookDue) return;
    hookDue = false;
    RunHook(commitHook, "commit");
}

void TGameDBSrv::RunRollbackHook()
{
    if (!hookDue) return;
    hookDue = false;
    RunHook(rollbackHook, "rollback");
}

int TGameDBSrv::Connect(const std::string& serverName, const std::string& userName, const std::string& pass)
{
    if (!IBPP::CheckVersion(0x02050301)) {
        // 33882881 is 0x02050301 in decimal, so the two have to change together.
        std::printf("\nIBPP Invalid version. Required %d\n", 33882881);
        return -1;
    }
    server = serverName;
    user = userName;
    password = pass;
    try {
        // Empty arguments make OpenDatabase use the values just stored. They stay stored after a
        // failure, so a later call with empty arguments can retry.
        return OpenDatabase("", "", "", "") == 0 ? 0 : -1;
    } catch (const IBPP::Exception& e) {
        std::printf("DBConnect IBPP:EXCEPTION %s\n", e.what());
    } catch (...) {
        std::printf("DBConnect unknown Error!\n");
    }
    return -1;
}

namespace {

// The client library words a connect that its time-out ended like a refusal ("connection rejected
// by remote interface", SQL code -923); one that took the whole time-out is told as what it was.
std::string ConnectFailure(const char* what, int64_t elapsedMs, int timeoutSec)
{
    constexpr int64_t kSlackMs = 250;
    // With a time-out of 5 s, a failure after 4800 ms counts as no answer (4800 + 250 >= 5000),
    // while one after 3000 ms keeps the library's text. A time-out of 0 never rewords it.
    if (timeoutSec > 0 && elapsedMs + kSlackMs >= static_cast<int64_t>(timeoutSec) * 1000)
        return "the database server did not answer within " + std::to_string(timeoutSec) + " s (" + what + ")";
    return what;
}

} // namespace

int TGameDBSrv::OpenDatabase(const std::string& serverName, const std::string& name, const std::string& userName,
                             const std::string& pass)
{
    const int64_t started = MyUtils::SteadyMillis();
    try {
        if (database && database->Connected()) Disconnect();
        if (!serverName.empty()) server = serverName;
        if (!name.empty()) databaseName = name;
        if (!userName.empty()) user = userName;
        if (!pass.empty()) password = pass;
        // The plain credentials live only for the duration of this call.
        database = IBPP::DatabaseFactory(server, databaseName, MyUtils::UnscrambleCredential(user, false),
                                         MyUtils::UnscrambleCredential(password, false), "", "UTF8");
        database->SetConnectTimeout(connectTimeoutSec);
        database->Connect();
        // The events object belongs to one connection, so a new one is made and filled from
        // mEventNames each time.
        events = IBPP::EventsFactory(database);
        for (const std::string& name : mEventNames) events->Add(name, this);
        lastError.clear();
        return 0;
    } catch (const IBPP::SQLException& e) {
        // SQLException derives from IBPP::Exception, so it has to be caught first or -2 would
        // never be returned.
        lastError = ConnectFailure(e.what(), MyUtils::SteadyMillis() - started, connectTimeoutSec);
        if (!quietConnectFailure) std::printf("IBPP:SQLEXCEPTION %s\n", lastError.c_str());
        return -2;
    } catch (const IBPP::Exception& e) {
        lastError = ConnectFailure(e.what(), MyUtils::SteadyMillis() - started, connectTimeoutSec);
        std::printf("%s\nNot an engine error\n", lastError.c_str());
        return -3;
    } catch (...) {
        lastError = "unknown failure";
        std::printf("Unknown exception while connecting to %s\n", serverName.c_str());
        return -4;
    }
}

int TGameDBSrv::Disconnect()
{
    if (database) {
        try {
            database->Disconnect();
        } catch (const IBPP::SQLException&) {
            // The connection is dropped below whatever the server said.
        }
    }
    // Only the connection is released here; the statement, transaction and events members keep
    // their objects.
    database.clear();
    return 0;
}

bool TGameDBSrv::IsDatabaseConnected() const
{
    return database && database->Connected();
}

void TGameDBSrv::SetForcedWrites(bool on)
{
    IBPP::Service svc = IBPP::ServiceFactory(server, MyUtils::UnscrambleCredential(user, false),
                                             MyUtils::UnscrambleCredential(password, false), connectTimeoutSec);
    svc->Connect();
    svc->SetSyncWrite(databaseName, on);
    svc->Disconnect();
}

void TGameDBSrv::EscapeQuotes(std::string& text)
{
    // The search resumes two characters on, past the quote and its new twin: "it's" becomes
    // "it''s" with quotes at 2 and 3, and goes on at 4. One step less would find the same quote
    // for ever.
    for (std::size_t pos = text.find('\''); pos != std::string::npos; pos = text.find('\'', pos + 2))
        text.insert(pos, 1, '\'');
}

int TGameDBSrv::ExecuteSQL(const std::string& sql)
{
    // RunLogged makes the statement if there is none. A lost connection is thrown on and not
    // turned into 0.
    return RunLogged([&] { statement->Execute(sql); });
}

void TGameDBSrv::ibppEventHandler(IBPP::IEvents* /*events*/, const std::string& name, int count)
{
    if (eventCallback) eventCallback(name, count);
}

bool TGameDBSrv::AddEvent(const std::string& name)
{
    if (!events) return false;
    std::vector<std::string> names;
    events->List(names);
    for (const auto& n : names)
        if (n == name) return false;
    events->Add(name, this);
    // Remembered after Add has succeeded, and just once, since OpenDatabase registers each entry
    // of this list again.
    if (std::find(mEventNames.begin(), mEventNames.end(), name) == mEventNames.end()) mEventNames.push_back(name);
    return true;
}

void TGameDBSrv::DropEvent(const std::string& name)
{
    // Forgotten even without an events object, so that the next connection does not register the
    // name again.
    mEventNames.erase(std::remove(mEventNames.begin(), mEventNames.end(), name), mEventNames.end());
    if (events) events->Drop(name);
}

void TGameDBSrv::ClearEvents()
{
    mEventNames.clear();
    if (events) events->Clear();
}

void TGameDBSrv::DispatchEvents()
{
    if (events) events->Dispatch();
}

// The SQL shown is the program's latest, which may come from another provider when several threads
// run statements.
void TGameDBSrv::LogServiceFailure(const char* what) const
{
    // Level 0: the DB thread's own errors never go into the database log.
    Logf(0, 0, "SQL failed: %s (SQL is %s)", dblog::Printable(what).c_str(),
         dblog::Printable(LastSqlStatement.Get()).c_str());
}
