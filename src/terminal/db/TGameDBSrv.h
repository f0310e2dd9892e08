#pragma once
// The database provider: holds one Firebird connection and is the object on which every SQL
// service of the station is a member. A provider is made by its DB manager's factory and used by
// one thread at a time (the DB thread or one single-task thread), so nothing in it is locked.
//
// SQL services send every value as a bound parameter (see RunBound below and db/SqlBind.h); only
// procedure names and column lists are part of the SQL text.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/RollbackTransaction.h"
#include "db/SqlBind.h"
#include "db/TDBCallBack.h"
#include "db/fb/IBPP.h"
#include "fwk/base/ThreadSafeProperty.h"

// The SQL text executed last through the database layer, on any thread.
extern ThreadSafeProperty<std::string> LastSqlStatement;

// Prefix of the database event names that announce new commands in the command queue.
inline const std::string DB_EVENT_NEW_CMD = "NEW_CMD";

class TGameDBSrv : public IBPP::EventInterface {
public:
    static const char* const DefaultDatabaseName;   // "RARAVIZE_DATA.GDB"

    using EventCallback = std::function<void(const std::string& name, int count)>;

    TGameDBSrv();
    ~TGameDBSrv() override;
    TGameDBSrv(const TGameDBSrv&) = delete;
    TGameDBSrv& operator=(const TGameDBSrv&) = delete;

    // Stores the settings (user and password in the scrambled form) and opens the database.
    // 0 connected, -1 not.
    int Connect(const std::string& server, const std::string& user, const std::string& password);
    // (Re)opens the database; an empty argument keeps the stored value. 0 connected; -2 the engine
    // refused (bad login, unknown database, refused port...), -3 another database-layer failure,
    // -4 anything else.
    int OpenDatabase(const std::string& server, const std::string& databaseName, const std::string& user,
                     const std::string& password);
    // Closes and drops the connection. Always 0.
    int Disconnect();
    bool IsDatabaseConnected() const;
    // Switches forced (synchronous) writes of the database file on or off through the server's
    // service manager. Throws what the database layer throws.
    void SetForcedWrites(bool on);

    // Doubles every single quote of the text.
    static void EscapeQuotes(std::string& text);
    // Prepares and executes sql on the current statement (results are read from it). 1 executed,
    // 0 on any failure (logged, never thrown).
    int ExecuteSQL(const std::string& sql);
    // The same with every argument bound by position (sqlbind::null, sqlbind::TextOrNull, ...).
    template <class... A>
    int RunBound(const std::string& sql, const A&... args);

    // Events: names registered on the connection (and registered again on every later connection of
    // this provider, so a reconnect keeps them); Dispatch delivers the posts that arrived since the
    // last call to eventCallback, on the calling thread.
    void ibppEventHandler(IBPP::IEvents* events, const std::string& name, int count) override;
    bool AddEvent(const std::string& name);
    void DropEvent(const std::string& name);
    void ClearEvents();
    void DispatchEvents();

    // Runs fn(statement, transaction) on this provider's statement (a fresh one when fresh is set)
    // and gives its result, or def on any failure. RollbackTransaction and a lost connection pass
    // through (the task cannot go on without its connection, and the DB thread must learn of it).
    template <class R, class F>
    R Execute(F&& fn, const R& def, bool fresh = false);
    // The first column of the first row the query gives, with every argument bound by position;
    // def when there is no row or on any failure.
    template <class R, class... A>
    R QueryValue(const R& def, const std::string& sql, const A&... args);

    // Fields used by the DB manager and the services (one thread at a time, see above).
    EventCallback eventCallback;
    IBPP::Ptr<IBPP::ITransaction> transaction;
    IBPP::Ptr<IBPP::IStatement> statement;
    IBPP::Events events;
    IBPP::Database database;
    // Hooks the DB manager runs after each commit and each rollback of a task's work (see
    // db/TDBCallBack.h); empty slots are skipped. Set and run on the thread that runs the tasks.
    std::shared_ptr<TDBCallBack> commitHook;
    std::shared_ptr<TDBCallBack> rollbackHook;
    // Run the hooks, once per attempt of a task (the DB manager sets hookDue when an attempt
    // starts; the first hook run for it clears it). A hook that throws is logged and does not stop
    // the caller.
    void RunCommitHook();
    void RunRollbackHook();
    bool hookDue = false;
    std::string server;
    std::string user;        // scrambled form
    std::string password;    // scrambled form
    std::string databaseName;
    // Seconds a connect may take before it fails (the client library's connect time-out; 0: the
    // library's own, unbounded against a server that accepts and never answers).
    int connectTimeoutSec = 5;
    // Why the last OpenDatabase failed (empty after a success).
    std::string lastError;
    // A failed OpenDatabase says why on the terminal unless this is set (the DB thread's reconnects
    // during an outage say it at the first attempt and then now and then, not every two seconds).
    bool quietConnectFailure = false;

    // SQL services of the station follow, in blocks per service group (definitions in their own
    // source files of this folder).

    // ---- Storage, command queue, instances, money and counters ----
    // (Parameter, DBCommand and ILangStore are complete in fwk/Parameter.h, db/DBCommand.h and
    // db/ILangStore.h; only callers need those headers.)

    // The answer of a parameter write. `stored` is false for the empty answer of a failed write;
    // refusal then says why, and refusedForGood is set when the same value would be refused again
    // (a name over 40 characters, a value too long for its column or with characters it cannot
    // hold), so it must not be retried.
    struct SetParamResult {
        std::string value;
        int64_t restrictions = 0;
        std::string limits;
        bool stored = false;
        std::string refusal;
        bool refusedForGood = false;
    };
    // Restriction bits (masked with 0x407) and value-limits text of a parameter key.
    struct RestrictionsAndLimits {
        int64_t restrictions = 0;
        std::string limits;
    };
    // One INSTANCES row.
    struct Instance {
        std::string ID;
        std::string TYPE = "VOID";
        int32_t TYPE_NUMBER = -1;
        std::string STATUS = "OFFLINE";
        std::string MAC_ADDRESS;
        std::string PHYSICAL_IP;
        int32_t LISTEN_PORT = 6666;
        int32_t SSH_PORT = -1;
        std::string SCP_FOLDER;
        std::string VIDEO_URL;
        std::string AUDIO_URL;
        std::vector<std::string> SUPPORTED_FEATURES;
        int64_t LAST_UPDATE_TIMESTAMP = 0;   // ms since 1970-01-01 00:00 of the database clock
        bool VALID = false;

        bool SupportsFeature(const std::string& feature) const;
        bool IsValid() const { return VALID; }
    };

    // Parameters (CONFIGURATION through GET_PARAM / SET_PARAM); names of more than 40 characters
    // never reach the database. Reads answer an empty Parameter when nothing is stored.
    class Parameter _GetParamForIP(const std::string& client, const std::string& name, int64_t flags);
    class Parameter GetOrCreateParam(const std::string& client, const std::string& name, const std::string& defaultValue,
                                     const std::string& caption, const std::string& description);
    // The flag of a secret parameter's store: its change-log row keeps the key, the changer and the
    // time, and "*****" for the old and the new value (the one form for every secret parameter).
    static constexpr int64_t kSetParamSecret = 0x100;
    SetParamResult _SetParam(const std::string& client, const std::string& changer, const std::string& name,
                             const std::string& value, const std::string& caption, const std::string& description,
                             int64_t flags, bool logChange);
    // Every parameter stored for the client, its group or GLOBAL, each answered as _GetParamForIP
    // with flags 11 would answer it, in one query (out is filled by name). The number of names, or
    // -4 when the query failed.
    int LoadParamsForClient(const std::string& client, std::map<std::string, class Parameter>& out);
    std::string GetParamString(const std::string& client, const std::string& name);
    // Throws std::invalid_argument / std::out_of_range for a stored value that holds no number.
    int64_t GetParamInt(const std::string& client, const std::string& name);
    int DeleteParamForIP(const std::string& client, const std::string& name);   // 0, -1
    int DeleteParam(const std::string& name);                                    // 0, -1
    int DeleteParamsLike(const std::string& pattern);                            // 0, -1 short pattern, -2
    // Stores one log line as rows of about 130 bytes (db/LogRows.h), last row first. Throws on
    // database errors (the task's retries deal with them).
    int WriteLog(const std::string& client, int64_t code, int64_t level, const std::string& text);
    // Languages above 10 that are visible; -1 without a module. Database errors are thrown.
    int LoadLanguages(class ILangStore* messages);
    // -1 when the module does not list the language; throws the int -1 without a module.
    int LoadLangMessages(int32_t language, class ILangStore* messages);
    // Adds an English text (sub id 0); an empty text writes nothing. 0.
    int InsertLangMessage(int32_t id, const std::string& text);

    // Command queue. Appends the client's new commands after lastId (skipping its own posts,
    // unlogged ones and commands for it alone that already ran); the list's size.
    int64_t GetCommands(const std::string& client, int64_t lastId, std::vector<class DBCommand>& out);
    // RES_RESULT of CMD_NEW_2; -4 when it failed or answered nothing.
    int SendCommand(const class DBCommandParameters& command, int options);
    // Money commands taken from the queue (COMMAND_EXECUTIONS.SETTLED, see db/schema). Marks the
    // client's fetch of a command open: 1 marked, 0 not (no such fetch, or marked before), -1 the
    // statement failed.
    int OpenMoneyCommand(int64_t commandId, const std::string& client);
    // Settles the client's fetch of a command: 1 settled now; 0 it was not open (settled before,
    // or never opened); -1 the statement failed. open=false settles a fetch that was never opened
    // (a command refused as it was taken).
    int SettleMoneyCommand(int64_t commandId, const std::string& client, int32_t result, int64_t credits,
                           bool open = true);
    // Appends the client's open money commands, oldest first; the number appended, -1 on failure.
    int64_t GetOpenMoneyCommands(const std::string& client, std::vector<class DBCommand>& out);

    // Instances. Results: 0 success, -1 no row / statement failed, -4 failure of a wrapped call.
    int GetInstance(const std::string& id, const std::string& mac, Instance& out);
    int FindInstances(const std::string& id, std::vector<Instance>& out);
    int GetRegisteredInstances(std::vector<Instance>& out, const std::vector<std::string>& required,
                               const std::vector<std::string>& excluded);
    // 0, 1 or 2 registered (out holds the row); another value refused (logged); -1 also when the
    // registered row could not be read back.
    int RegisterInstance(const std::string& type, const std::string& mac, const std::string& ip, int32_t listenPort,
                         int32_t sshPort, const std::string& scpFolder, const std::string& videoUrl,
                         const std::string& audioUrl, const std::string& features, int32_t typeNumber, Instance& out,
                         std::string& caption);
    int UpdateInstanceStatus(const std::string& id, const std::string& type, const std::string& typeNumber,
                             const std::string& status, std::string& caption);
    int UpdateInstanceStatus2(const std::string& id, const std::string& mac, const std::string& status,
                              const std::vector<std::string>& keepStatuses);
    int UpdateInstance(const Instance& record, bool setListenPort);
    int TouchInstance(const std::string& id, const std::string& mac);
    int UpdateInstanceMac(const std::string& id, const std::string& oldMac, const std::string& newMac);
    int DeleteInstance(const std::string& id, const std::string& mac);
    int DeleteInstanceById(const std::string& id);
    int DeleteClientData(const std::string& client);   // always 0
    std::string GetMachineID();

    // Money and credit transfers. Database failures of MoneyIn, MoneyConfirm, MoneyOut and
    // transfer_credit are thrown on to the task.
    int MoneyIn(const std::string& client, uint64_t gameId, int moneyType, double amount, int confirm,
                int64_t* creditValue = nullptr);
    int MoneyConfirm(uint64_t moneyId, int64_t* creditValue = nullptr, int32_t* creditId = nullptr);
    double MoneyOut(const std::string& client, uint64_t gameId, int moneyType, int64_t amount, int creditType);
    // Records one unit of money a device took in on a channel the station does not take: a row of
    // its own kind (direction 'UNP', accepted not paid: one unit of the money type, no credit, no
    // balance moved). The new money id; failures are thrown on to the task.
    int64_t MoneyNotPaid(const std::string& client, uint64_t gameId, int moneyType);
    // The units of money the station's own journal keeps until the database holds them
    // (MONEY_UNITS): whether a unit's booking committed already (1) or not (0), and the unit's row,
    // written in its booking's own transaction. Failures are thrown on to the task.
    int MoneyUnitBooked(const std::string& client, int64_t unitId);
    void RecordMoneyUnit(const std::string& client, int64_t unitId, const std::string& kind, int moneyType);
    int transfer_credit(const std::string& reason, uint64_t gameId, const std::string& from, const std::string& to,
                        int64_t value, int creditType);
    int64_t GetCreditTransfersForGame(const std::string& client, uint64_t gameId);
    // The same per credit type: what the client received from the game account 'RARAVIZE' in that
    // game minus what it sent there, by credit type (types without transfers are absent). Failures
    // are thrown on to the task.
    std::map<int32_t, int64_t> GetCreditTransfersByType(const std::string& client, uint64_t gameId);
    int64_t GetProfitCredits(const std::string& client, int days);
    // What a station's own money rows add up to, in credits: the confirmed money in, of it the
    // attendant-key money types (1001, 1002, 1009), the money out, the credits given back from the
    // game account as aborted payouts ("Payout Abort"), and the game account's net transfers to
    // the station otherwise (wins and bets given back, less the bets). Failures are thrown on.
    struct MoneyTotals {
        int64_t in = 0;
        int64_t keyIn = 0;
        int64_t out = 0;
        int64_t payoutAborts = 0;
        int64_t gameNet = 0;
    };
    MoneyTotals GetMoneyTotals(const std::string& client);
    RestrictionsAndLimits GetRestrictionsAndLimits(const std::string& key);

    // Digital counters.
    // 0; -5 when the counting-from time is NULL (the value is still delivered); 0 with untouched
    // outputs when there is no such counter; -4 on failure.
    int GetCounter(const std::string& client, int index, int64_t* value = nullptr, std::string* countingFrom = nullptr);
    // When the first of the client's counters firstIndex..lastIndex began counting (its row's
    // creation, or for a row older than that record the client's first money record or transfer),
    // as text. 0; -5 when none of them has a row; -4 on failure.
    int GetCountingBegan(const std::string& client, int firstIndex, int lastIndex, std::string* began);
    // The opening balance of the periodic set whose four meters begin at firstIndex and whose
    // opening-balance meter is openingIndex (GET_OPENING_BALANCE; "GLOBAL" sums the stations): 1
    // known, with the value; 0 not known (the set was reset before opening balances were kept, its
    // profit is not known until its next reset); -4 on failure.
    int GetOpeningBalance(const std::string& client, int firstIndex, int openingIndex, int64_t* value);
    // 0, or -2 when the statement failed; a conflict with another connection's uncommitted change
    // of the row is thrown on (the DB thread retries the task).
    int IncDigitalCounter(const std::string& client, int index, uint64_t count);                    // 0, -2
    int DecDigitalCounter(const std::string& client, int index, uint64_t count, int notBelowZero);  // 0, -2
    int ResetDigitalCounter(const std::string& client, int index);                                  // 0, -2
    // Makes the rotating period slot that starts at slotBase (a month's or a year's twins) count the
    // period (year x 100 + month, or the year, kept in the slot's period row -1000 - slotBase / 1000):
    // when it still holds another one, its rows are set to 0 first. 1 when that happened, 0 when the
    // slot already counted the period, -2 when the statement failed (a row conflict is thrown on, as
    // for the increments).
    int StartPeriodSlot(const std::string& client, int slotBase, int32_t period);
    // Gives the money-conversion rows that lack them the money value of one unit (from its credits
    // a unit, `money` currency units buying `credits` credits) and the currency (nothing for an
    // empty one). The values and currencies filled in; -2 when the statement failed.
    int CompleteMoneyConversion(const std::string& currency, int64_t money, int64_t credits);
    int64_t GetGlobalCreditStatus();
    bool IsMachineRamCleared();
    double GetLifetimeAverageBet();
    // ---- end ----

    // ---- Jackpot, server rounds and game logs ----
    // Jackpot levels are named "LEVEL" and their number; amounts are cents. Unless said otherwise
    // the result is the procedure's RES_RESULT, -4 without an answer row or on failure.
    struct JackpotStatus {
        int64_t potCents = 0;
        int64_t reloadPotCents = 0;
        std::string status;
        int64_t clientsIn = 0;
        int64_t clientsOut = 0;
        int64_t clientsWon = 0;
        int64_t clientsTimedOut = 0;
        int32_t result = -4;
        std::string caption;
    };
    // A line of the database log of one station and round: the time of its first row and its text.
    using LogEntry = std::pair<IBPP::Timestamp, std::string>;

    // A station's contribution to a level. A database failure is thrown on to the task.
    int jBet(const std::string& jackpotId, const std::string& clientId, int64_t betCents, std::string& caption);
    // The station's claim on a triggered level; winCents receives the prize.
    int jGamble(const std::string& jackpotId, const std::string& clientId, int16_t winFlag, int64_t betCredits,
                int64_t& winCents, std::string& caption);
    int jGamble2(const std::string& jackpotId, const std::string& clientId, int16_t winFlag, double betCredits,
                 int64_t& winCents, std::string& caption);
    int jOnOff(const std::string& jackpotId, int16_t on, std::string& caption);
    // The caption tells how far a failed reset got ("jReset: Statement ... error").
    int jReset(const std::string& jackpotId, std::string& caption);
    // Sets a level's pot to exactly the given cents. 0, or -2 when the update failed.
    int jSetToValue(const std::string& jackpotId, int64_t potCents);
    int jGetStatus(const std::string& jackpotId, int64_t& potCents, std::string& status, int64_t& clientsIn,
                   int64_t& clientsOut, int64_t& clientsWon, int64_t& clientsTimedOut, std::string& caption);
    // One entry per row for the first `levels` levels (rows is emptied first); the last row's result.
    int jGetStatus2(int32_t levels, std::vector<JackpotStatus>& rows);
    int jAddToPot(const std::string& jackpotId, int64_t potCents, int64_t reloadPotCents, std::string& caption);
    // Completed phases, newest first: of one level, or of every level for an empty id. The lists
    // are emptied first. 0, or -4.
    int jGetHistory(const std::string& jackpotId, std::vector<int32_t>& potCents,
                    std::vector<std::string>& descriptions, std::vector<std::string>& times);
    // Per level id: {completed phases, time of the latest, its pot in currency units, its winner}.
    // Entries of other levels stay. 0, or -4.
    int jGetHistory2(std::map<std::string, std::vector<std::string>>& history);
    // The latest won phase and its winner; without a row the outputs stay. 0, or -4.
    int jGetWinData(int32_t& potCents, std::string& clientId, std::string& jackpotId);

    // Server-side rounds; the result is the procedure's, -4 without an answer or on failure.
    int OpenGame(uint64_t* gameId, const std::string& gameName);
    int CloseGame(const std::string& gameName, uint64_t gameId);
    int CountClientsInGame(const std::string& gameName, uint64_t gameId, bool onlyWithCredit);
    int SaveGameState(uint64_t gameId, int16_t first, int16_t second);
    int CountOpenGames();
    // Appends the log lines one station wrote in one round, long lines joined again. 0, or -4.
    int GetLogByGameId(const std::string& clientId, uint64_t gameId, std::vector<LogEntry>& entries);
    // ---- end ----

private:
    void LogServiceFailure(const char* what) const;
    std::vector<std::string> mEventNames;   // registered names, in order
    // Runs fn on the current statement (made when missing): 1 when it returned, 0 when it threw
    // (logged).
    template <class F>
    int RunLogged(F&& fn);
};

template <class F>
int TGameDBSrv::RunLogged(F&& fn)
{
    try {
        if (!statement) statement = IBPP::StatementFactory(database, transaction);
        fn();
        return 1;
    } catch (const std::exception& e) {
        if (IBPP::IsConnectionLost(e)) throw;
        LogServiceFailure(e.what());
    } catch (...) {
        LogServiceFailure("unknown exception");
    }
    return 0;
}

template <class... A>
int TGameDBSrv::RunBound(const std::string& sql, const A&... args)
{
    return RunLogged([&] { sqlbind::Run(statement, sql, args...); });
}

template <class R, class F>
R TGameDBSrv::Execute(F&& fn, const R& def, bool fresh)
{
    IBPP::Ptr<IBPP::IStatement> kept = statement;
    try {
        if (fresh || !statement) statement = IBPP::StatementFactory(database, transaction);
        R result = fn(statement, transaction);
        if (fresh) statement->Close();
        statement = kept;
        return result;
    } catch (const RollbackTransaction& e) {
        throw RollbackTransaction(e.what());
    } catch (const std::exception& e) {
        if (IBPP::IsConnectionLost(e)) throw;
        LogServiceFailure(e.what());
    } catch (...) {
        LogServiceFailure("unknown exception");
    }
    return def;
}

template <class R, class... A>
R TGameDBSrv::QueryValue(const R& def, const std::string& sql, const A&... args)
{
    return Execute<R>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
            R result = def;
            sqlbind::Run(st, sql, args...);
            if (st->Fetch())
                st->Get(1, result);
            return result;
        },
        def);
}
