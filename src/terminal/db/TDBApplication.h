#pragma once
// The framework application whose parameters and log lines live in the database. It creates the
// DB manager "DBManager1", registers the station in INSTANCES and takes the station's instance id
// as its application id, keeps "POWER_STATE" and "DB_ACCESS_MODE", stores parameters and log
// lines through the DB thread, listens to the "NEW_CMD..." events and runs its own commands of the
// command queue. Abstract: the station's concrete application supplies Init, RunOnce and DrawFrame
// and calls InitDB, then RegisterWithDB, from its Init.
//
// Threads: parameter hooks run on whichever thread loads or saves a parameter (loads and
// synchronous stores wait for the DB thread, at most the manager's callerWaitMs); OnWriteLog on
// the main thread (it only queues); OnDBCommand on the main thread; database events are dispatched
// on the DB thread.
//
// Parameter stores are never lost to an outage: a store that did not commit (no connection, no
// transaction, a passing refusal, a wait that ended first) stays pending and is sent again once the
// database is back; a value the database refuses for good is reported once, with the parameter's
// name, and is not sent again. A store task carries copies of what it writes, never the parameter
// itself, which may be removed before the task runs. A parameter whose load could not reach the
// database got its default from the parameter manager: before that default is stored, the layer
// asks the database again, and a value stored there wins over a default nobody has changed.
#include "db/TDBEventHandler.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/core/Parameter.h"
#include "fwk/app/TApplication.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TDBApplication : public wsfwk_sdl2::TApplication, public TDBEventHandler {
public:
    TDBApplication();
    ~TDBApplication() override;

    // Creates the DB manager with a factory of providers of type P, registers it as "DBManager1"
    // (priority 100) and loads it. -1 when it cannot be registered, else the manager's Load result.
    // Creates, registers and loads "DBManager1"; its provider is the roulette provider unless a
    // caller (a test, a tool) asks for another.
    template <class P = TRaravizeDBSrv>
    int InitDB();
    // Registers the station as an instance of the type with the features (each followed by ";"),
    // takes its id, registers the command events and the two parameters. The registration's
    // result; negative on failure (nothing below the registration is done then).
    int RegisterWithDB(const std::string& type, const std::vector<std::string>& features);

    TDBManager* GetDBManager() const { return mpDBManager.load(); }
    const TGameDBSrv::Instance& GetOwnInstance() const { return mOwnInstance; }
    void SetOwnInstance(const TGameDBSrv::Instance& instance);
    // Handler of "PowerUP": fetches and runs the commands that arrived while the station was down.
    void OnPowerUp();

    // Log manager hook: stores the line unless its level's low byte is 0 or 8.
    void OnWriteLog(const wsfwk_sdl2::TLogEntryPtr& entry, int remaining) override;
    // Queues the line as the client's LOG row on the manager's DB thread, unless its level's low
    // byte is 0 or 8 (shared with applications that log through a manager of their own).
    static void StoreLogLine(TDBManager* manager, const std::string& client, const wsfwk_sdl2::TLogEntryPtr& entry);
    // Stores "APP_QUIT" as the power state. When that is not known to be stored (the database away),
    // the orderly end is kept on the station's disk instead ("OldGamesDir/orderly-end"), and the
    // next start that reaches the database takes it from there: a stop during an outage is no
    // power failure.
    void Shutdown() override;
    // The file that keeps an orderly end the database did not take ("" without "OldGamesDir").
    std::string OrderlyEndPath();
    void OnStateChange(ApplicationState state) override;
    void OnSignalUsr1() override;
    void OnSignalUsr2() override;

    // Parameter storage hooks.
    Parameter OnRequestValue(const std::string& id, const std::string& name) override;
    // A store of the parameter's values as they are now.
    void OnStoreValue(wsfwk_sdl2::TAppParam* param, int mode) override;
    // Writes the snapshot Save took. Committed only for a synchronous store (mode & 4, or on the DB
    // thread) whose row was written within the manager's caller bound; Failed when the database
    // refused the value for good; Pending when it was queued or kept to be stored again once the
    // database answers.
    wsfwk_sdl2::TAppParam::StoreOutcome StoreValue(wsfwk_sdl2::TAppParam* param, int mode,
                                                   const wsfwk_sdl2::TAppParam::SaveSnapshot& snapshot) override;
    void OnStoreValues(const std::vector<wsfwk_sdl2::TAppParam*>& batch) override;
    void OnDeleteValue(wsfwk_sdl2::TAppParam* param) override;

    // The application's own commands; 1 handled, 0 not (subclasses call this first).
    int OnDBCommand(const DBCommand& command, const std::string& clientId) override;

    // ---- settling the money commands of the queue (see TDBEventHandler) ----
    // The work that settles a money command inside the transaction that books its money (DB
    // thread, in the booking's task), as booked with the credits it is given. A command settled
    // before (another booking got there first) sets *settledBefore and rolls the booking back, so
    // a command is never booked twice. Empty for a command that does not settle.
    std::function<void(int64_t)> SettlementWork(const DBCommand& command, const std::string& clientId,
                                                std::shared_ptr<std::atomic<bool>> settledBefore);
    // Settles a money command in a transaction of its own, for a command that books nothing (refused,
    // or nothing to book): result as COMMAND_EXECUTIONS.SETTLE_RESULT keeps it. Waits at most the
    // manager's caller bound; false when the settlement is not known to be written (the command
    // then stays open and runs again at the next start, where it is settled again).
    bool SettleCommand(const DBCommand& command, const std::string& clientId, int32_t result, int64_t credits = 0);

    // Whether start-up lookups of the station's own parameters are answered from the snapshot read
    // at registration (true until the station runs).
    bool HasParamSnapshot() const;

    // Parameters whose last store failed (or waits for its load to be checked) and wait for the
    // next retry, and deletes waiting the same way.
    size_t GetFailedStoreCount() const;
    size_t GetPendingDeleteCount() const;
    // While connected: queues every parameter whose store failed for the next batch, marked
    // unstored again, sends the pending deletes, and checks the loads that could not reach the
    // database. Never waits. The "Trigger DB events task" calls it every second.
    void RetryFailedStores();
    // The task of "Trigger DB events task" (main thread, every second): the database's notices
    // are handed on, and every kCommandLookupPasses passes after the power-up the command queue
    // is looked up too, so a command whose notice never reached the station waits at most that
    // long, not until the next command or start.
    void TriggerDBEvents();
    static constexpr unsigned kCommandLookupPasses = 10;

protected:
    // Called with the new manager before it is loaded (a test or an installation may point it at
    // another database here).
    virtual void OnDBManagerCreated(TDBManager* /*manager*/) {}
    // Whether registration reads the start-up snapshot of the station's parameters (see below).
    virtual bool UseParamSnapshot() const { return true; }

private:
    using ParamKey = std::pair<std::string, std::string>;   // (id, name)
    struct FailedStore {
        int flags = 0;               // change flags the failed write carried
        std::string previousStored;  // stored value before the failed write
        std::string value;           // the value that could not be stored
        // The parameter's load could not reach the database: its value may be a default over a
        // stored one, and is only stored after the database was asked again.
        bool unverified = false;
        std::string createdValue;    // its stored value then (the default, for a parameter made then)
        std::optional<TaskResult<Parameter>> check;   // that question, while under way
        std::string author;          // who made the change, stored again under the same name
    };
    // What one parameter store writes, copied when the store is asked for.
    struct StoreRequest {
        ParamKey key;
        std::string client, changer, value, caption, description, previousStored;
        std::string author;   // the change author of the store (see TParamMan::GetChangeAuthor)
        int flags = 0;
        bool skipLog = false;
        bool secret = false;   // the change log gets "*****" for the values
        std::shared_ptr<ParameterData> record;   // the answer goes here, whatever became of the parameter
    };

    // DB thread, once the connection is found lost: "OnDatabaseLost" (value 0) goes to every queue,
    // so the modules that take money or bets stop taking them until "OnDatabaseBack".
    void OnDatabaseLost(const std::string& reason);
    // DB thread, after the connection came back: the command events posted meanwhile were lost,
    // so the commands are fetched once; "OnDatabaseBack" follows a loss announced before (a
    // connection reopened after its close on purpose announces nothing).
    void OnDatabaseBack();
    void RecordFailedStore(const ParamKey& key, int flags, const std::string& previousStored, const std::string& value,
                           const std::string& author, bool unverified = false);
    int TakeFailedFlags(const ParamKey& key);
    // Sends the stores as one task (a batch unless sync); sync waits at most callerWaitMs.
    // The outcome of the first store when sync (Pending when not).
    wsfwk_sdl2::TAppParam::StoreOutcome SubmitStores(std::vector<StoreRequest> requests, bool sync);
    // DB thread (or the caller's, for a store that never started): what became of one store.
    void SettleStore(const StoreRequest& request, TaskOutcome outcome, const TGameDBSrv::SetParamResult& answer);
    void SubmitDelete(const ParamKey& key);
    // Loads that could not reach the database, by name.
    void MarkUnread(const std::string& name);
    bool IsUnread(const std::string& name) const;
    // Main thread: a parameter whose load was checked again; true when the stored value won and
    // nothing is to be stored.
    bool TakeStoredValue(const ParamKey& key, const Parameter& stored, const std::string& createdValue);
    void QuitForCommand(int shellMode);
    // At the registration: an orderly end kept on the disk by the last run makes the power state
    // read "APP_QUIT" (stored) instead of the "POWER_ON" the database still holds; the record is
    // removed once read.
    void TakeKeptOrderlyEnd(wsfwk_sdl2::TAppParam* power);
    // Start-up snapshot of every parameter GET_PARAM would answer for the own id: hundreds of
    // modules look their parameters up during start-up, and one query replaces a round trip each.
    void LoadParamSnapshot();
    void DropParamSnapshot();
    // The snapshot's answer for a lookup; nullopt when the snapshot cannot answer it.
    std::optional<Parameter> FromParamSnapshot(const std::string& id, const std::string& name);
    void ForgetSnapshotEntry(const std::string& name);

    // Owned by the module list once registered; cleared when the shutdown unloads the modules, so
    // log lines written after that are not handed to a manager that is gone.
    std::atomic<TDBManager*> mpDBManager{nullptr};
    std::atomic<bool> mLossAnnounced{false};   // "OnDatabaseLost" posted, "OnDatabaseBack" not yet
    std::atomic<bool> mPoweredUp{false};       // OnPowerUp ran: the station takes money and commands
    unsigned mEventPasses = 0;                 // main thread: TriggerDBEvents since the last look-up
    bool mHoldsConnections = false;   // IBPP::HoldConnectionsOnSignals took effect
    wsfwk_sdl2::TAppParam* mpAccessMode = nullptr;
    TGameDBSrv::Instance mOwnInstance;
    // The stores OnStoreValue builds while OnStoreValues saves a batch on this thread (null
    // otherwise): the batch goes to the database as one task.
    static thread_local std::vector<StoreRequest>* tCollectedStores;
    mutable std::mutex mFailedMutex;   // guards the four below
    std::map<ParamKey, FailedStore> mFailedStores;
    std::set<ParamKey> mPendingDeletes;
    std::set<std::string> mUnreadNames;
    // Stores refused for good: the parameter is unmarked as stored again at the next round, as a
    // synchronous store is settled before its Save marks it stored.
    std::vector<StoreRequest> mUnmark;
    mutable std::mutex mSnapshotMutex;
    bool mSnapshotActive = false;
    std::string mSnapshotId;
    std::map<std::string, Parameter> mSnapshot;
    std::set<std::string> mSnapshotStale;   // names written or deleted since: asked of the database
};

template <class P>
int TDBApplication::InitDB()
{
    auto manager = std::make_unique<TDBManager>();
    OnDBManagerCreated(manager.get());
    if (manager->Register(this, "DBManager1", nullptr, 100) != 0) return -1;
    TDBManager* registered = manager.release();   // the module list owns it from here
    registered->SetProviderFactory([]() -> TGameDBSrv* { return new P(); });
    registered->SetReconnectHandler([this] { OnDatabaseBack(); });
    registered->SetLossHandler([this](const std::string& reason) { OnDatabaseLost(reason); });
    mpDBManager.store(registered);
    const int result = registered->Load(nullptr);
    TLogManager::Poll();
    return result;
}
