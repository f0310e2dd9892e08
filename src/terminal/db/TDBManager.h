#pragma once
// The DB manager module: every database access of the station is a task handed to it. Its "DB
// thread" holds the provider (the connection), takes the queued tasks one by one in queue order,
// runs each in a Firebird transaction, retries it on lock conflicts and commits or rolls it back.
// Callers wait for their task (with or without a time-out) or leave it to run; a task already
// running on the DB thread that asks for more database work gets it run at once, in place, in its
// own transaction.
//
// What a caller is told:
//  - a task's result counts only once its transaction committed (TaskResult, db/TaskResult.h);
//  - when the connection breaks before the commit, nothing of the task stays in the database and it
//    runs again once the connection is back;
//  - when the connection breaks while the commit is under way, the outcome is found out after the
//    reconnection (a marker row written in the task's own transaction is looked up once the broken
//    connection has surely ended) and only then reported; such a task never runs again;
//  - a bounded wait that ends first says NotKnownYet for a task that may still commit, and Failed
//    only for a task that never started (it is then taken out of the queue).
//
// A lost connection marks the link down (IsConnected() false), logs it once, and the DB thread
// reconnects with a growing pause; queued tasks wait for it, their callers within their own bounds.
// A request the server leaves unanswered for requestTimeoutMs cuts the connection (the client
// library has no request time-out of its own), and connects give up after connectTimeoutSec.
//
// Single-task mode (ownConnection false before Load): the DB thread holds no connection; each task
// runs on a short-lived "DB Single task" thread with a fresh connection, and the DB thread waits
// for that connection at most connectWaitMs. A thread given up that way ends by itself within the
// connect time-out; the process joins it before it exits.
//
// Threads: callers on any thread; the DB thread; single-task threads; the "DB watchdog" thread
// that cuts unanswered requests. A caller on the main or draw thread of the running station never
// waits without a bound: a wait asked without one (waitMs 0) there waits BoundedWaitMs and then
// lets the task go (LetGo), so a task left behind never touches the caller's data; it counts as
// failed unless its commit is already under way. (The start-up, which loads the modules on the
// main thread, waits for what they need.)
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/RollbackTransaction.h"
#include "db/TGameDBSrv.h"
#include "db/TaskResult.h"
#include "fwk/app/TAppModule.h"
#include "fwk/base/Semaphore.h"
#include "fwk/base/ThreadSafeProperty.h"

class TDBManager : public wsfwk_sdl2::TAppModule {
public:
    using Task = std::function<void(TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&)>;
    using ProviderFactory = std::function<TGameDBSrv*()>;
    // Told a task's final outcome once, on the thread that ran it (on the caller's thread for a task
    // taken out of the queue before it started).
    using SettleHook = std::function<void(TaskOutcome)>;

    using Semaphore = MyUtils::Semaphore;

    // One queued task.
    struct DBTransaction {
        uint64_t id = 0;
        Task task;
        bool batch = false;
        bool inTransaction = false;
        bool readCommitted = false;
        bool taken = false;   // the DB thread has started it (under queueLock)
        // Its function may be running, or may run again before the DB thread decides (under
        // queueLock): set from its start until its run has ended, or been cut short and put back.
        bool running = false;
        bool resolving = false;   // its commit's answer was lost and is being found out (under queueLock)
        // Someone learns the outcome: the task writes a marker row in its transaction, so a lost
        // answer to its commit can be found out.
        bool tracked = false;
        SettleHook settle;
        unsigned lostRuns = 0;   // runs cut short by a lost connection before the commit (DB thread)
    };

    // Start-up record of one DB thread (one per start attempt of Load). Shared with the thread, so
    // a thread given up by Load keeps its own record; it also carries copies of the connection
    // settings so such a thread never reaches back into the manager.
    struct WorkThreadData {
        std::atomic<bool> stop{false};
        Semaphore start;
        Semaphore answered;          // the connect has succeeded or failed
        bool connectedOk = false;    // written before answered is posted
        std::string failure;         // why it failed
        std::atomic<bool> ended{false};
        ProviderFactory factory;
        std::string server, databaseName, user, password;
        unsigned connectTimeoutSec = 0;
        bool ownConnection = true;
    };

    // Figures of the connection's life, for tests and benchmarks.
    struct LinkStats {
        uint64_t outages = 0;            // times the link went down
        uint64_t reconnects = 0;         // times it came back
        uint64_t resolvedCommitted = 0;  // lost commit answers found to have committed
        uint64_t resolvedFailed = 0;     // ... found not to have committed
        uint64_t requestsCut = 0;        // requests cut after requestTimeoutMs
        uint64_t guiWaitsBounded = 0;    // waits of the main or draw thread asked without a bound that
                                         // ended at the bound
        int64_t lastBackAtMs = 0;        // steady-clock time the link last came back
    };

    TDBManager();
    ~TDBManager() override;

    void SetProviderFactory(ProviderFactory factory);

    int32_t Load(void* startData) override;
    // Why the last Load could not connect ("" after one that did). Main thread, after Load.
    const std::string& LoadFailure() const { return mLoadFailure; }
    // Waits for the queued tasks (at most stopWaitMs), then ends and joins the DB thread. Asked by
    // the application's orderly close (state 7, the modules stopped one by one) it does nothing:
    // the modules stopped after this one and the shutdown after them (the power state, the last
    // log lines) still write to the database, and the thread ends with Unload, the shutdown's.
    int32_t Stop() override;
    int32_t Unload() override;

    // Copies databaseName (when set) into the provider and connects it. 0 connected, -1 not.
    int ConnectProvider(TGameDBSrv* provider);

    uint64_t Enqueue(Task task, bool batch, bool inTransaction, bool readCommitted);
    // 1 when the task has finished; 0 when no task of that id is queued or the wait timed out.
    // waitMs 0 waits without limit, except on the main and draw threads (see the class comment).
    // A time-out removes the task when it has not started yet.
    int WaitForTask(uint64_t id, unsigned waitMs);
    // For a caller whose bounded wait ended and whose task works on the caller's own data: returns
    // once the task's function can no longer run on it. A task not started is taken out of the
    // queue; a running one is waited for until its run ends (a broken link ends it at once, a server
    // fallen silent within requestTimeoutMs); a run cut short by the link is not made again (the
    // task fails). A commit under way, or one whose answer is being found out, goes on and tells
    // its outcome later.
    void LetGo(uint64_t id);
    void ExecuteAndWait(Task task, unsigned waitMs, bool batch, bool inTransaction, bool readCommitted);
    // Takes a task that has not started yet out of the queue; it never runs and counts as failed.
    // False when it is running, finished or unknown.
    bool Withdraw(uint64_t id);
    bool IsTaskFinished(uint64_t id);
    bool IsConnected() const { return connected.load(); }
    bool IsDBThread() const;
    // Own-connection mode: hands the current settings to the provider for its next (re)open.
    void UpdateConnectionChanges();
    // Closes the connection on purpose (own-connection mode; the master repairs the database
    // meanwhile): the running task ends first and an open batch is committed. Until ReopenDatabase no
    // task is attempted: a caller waiting for one is told at once that it failed (not connected),
    // tasks left to run wait for the reopen. True once closed within waitMs (0: no limit); never
    // called on the DB thread.
    bool CloseDatabase(unsigned waitMs);
    // Opens the closed connection again with the settings last used; the DB thread keeps trying (as
    // after a lost connection) until it succeeds. True once open within waitMs (0: no limit).
    bool ReopenDatabase(unsigned waitMs);
    bool IsClosedOnPurpose();
    // Called on the DB thread each time the connection is back after a loss, before the queued tasks
    // go on (database events posted during the outage were lost: the handler catches up).
    void SetReconnectHandler(std::function<void()> handler);
    // Called on the DB thread once each time the connection is found lost (not when it is closed on
    // purpose), with the reason; the reconnect handler follows when it is back.
    void SetLossHandler(std::function<void(const std::string&)> handler);
    LinkStats GetLinkStats() const;

    // Runs a task that returns a value and waits for it (waitMs 0: no limit). It gives the task's
    // result once its transaction committed, and def for everything else: a failure, a time-out
    // (whether or not the task may still commit: callers that must tell these apart use
    // ExecuteChecked) or a provider of another type ("Provider is not of this type!"). Called on the
    // DB thread, the task runs at once in the running task's transaction and its exceptions go to
    // the calling task.
    template <class P, class R, class F>
    R ExecuteSync(F&& task, const R& def, unsigned waitMs = 0, bool batch = false, bool inTransaction = true,
                  bool readCommitted = false);
    // The same without a result, waiting without limit.
    template <class P = TGameDBSrv, class F>
    void ExecuteSync(F&& task, bool batch = false, bool inTransaction = true, bool readCommitted = false);
    // Queues the task and returns its id; done (may be empty) runs on the thread that ran the task,
    // once its transaction committed. Never waits, also on the DB thread.
    template <class P = TGameDBSrv, class F>
    uint64_t ExecuteAsync(F&& task, std::function<void()> done = {}, bool batch = true, bool inTransaction = true,
                          bool readCommitted = false);
    // Queues the task and returns at once; the result tells its outcome and value when known.
    template <class P, class R, class F>
    TaskResult<R> Submit(F&& task, const R& def, bool batch = false, bool inTransaction = true,
                         bool readCommitted = false);
    // The same; then (may be empty) is told the outcome and the result (the default unless
    // committed) once they are final, on the thread that ran the task (on the caller's thread for a
    // task taken out of the queue before it started, and at once for a task run in place).
    template <class P, class R, class F>
    TaskResult<R> Submit(F&& task, const R& def, std::function<void(TaskOutcome, const R&)> then, bool batch = false,
                         bool inTransaction = true, bool readCommitted = false);
    // Submit, then wait at most waitMs (0: no limit) for the outcome. A task that has not started
    // when the wait ends is taken out of the queue (Failed); one that may still commit stays
    // NotKnownYet, and the result can be asked again later. On the DB thread it runs in place and
    // counts as committed with the running task (whose own outcome decides).
    template <class P, class R, class F>
    TaskResult<R> ExecuteChecked(F&& task, const R& def, unsigned waitMs, bool batch = false, bool inTransaction = true,
                                 bool readCommitted = false);
    // ExecuteChecked for a task that works on the caller's data (captured by reference), waiting at
    // most waitMs (0: no limit) and then letting it go (LetGo): once it returns the task never
    // touches that data again. NotKnownYet only for a commit whose answer is being found out.
    template <class P, class R, class F>
    TaskResult<R> ExecuteOnCallersData(F&& task, const R& def, unsigned waitMs, bool batch = false,
                                       bool inTransaction = true, bool readCommitted = false)
    {
        TaskResult<R> r = SubmitBound<R>(Bind<P, R>(std::forward<F>(task)), def, {}, batch, inTransaction, readCommitted);
        if (r.Id() == 0) return r;
        // A link that breaks and comes back within the bound runs the task again meanwhile.
        WaitForTask(r.Id(), waitMs);
        if (waitMs != 0 && r.Outcome() == TaskOutcome::NotKnownYet) LetGo(r.Id());
        return r;
    }

    // Settings the owner sets directly (see the class comment).
    std::atomic<bool> ownConnection{true};
    std::atomic<unsigned> connectWaitMs{500};
    std::string server, databaseName, user, password;   // user and password scrambled
    unsigned maxLoadTries = 10;
    // Seconds a connect may take (the client library's connect time-out). Load waits per try until
    // the connect has succeeded or failed, at most this plus a second (and never less than
    // connectWaitMs): a connect on a slow link is four round trips.
    std::atomic<unsigned> connectTimeoutSec{5};
    // A request the server leaves unanswered this long cuts the connection (0: never).
    std::atomic<unsigned> requestTimeoutMs{20000};
    // Pause before the first reconnect attempt after a loss; it doubles up to the maximum.
    std::atomic<unsigned> reconnectMinMs{100};
    std::atomic<unsigned> reconnectMaxMs{2000};
    // How long Stop waits for the queued tasks (the link may be down) before it gives up on them.
    std::atomic<unsigned> stopWaitMs{10000};
    // How long the server may take to end a broken connection before a lost commit answer is
    // looked up (the DB thread tries again after a pause when it takes longer).
    std::atomic<unsigned> resolveWaitMs{10000};

    // The bound the station's own callers wait for a task they need an answer from (parameter
    // loads, registration, status updates): the main and draw threads never wait without one.
    std::atomic<unsigned> callerWaitMs{5000};
    // The wait of such a caller now: callerWaitMs while the link is up; with it down next to nothing
    // (the task would only wait in the queue for the link, and is taken out of it again).
    unsigned BoundedWaitMs() const { return IsConnected() ? callerWaitMs.load() : kLinkDownWaitMs; }
    static constexpr unsigned kLinkDownWaitMs = 1;
    // Failed reconnects per line on the terminal while the link is down (the first one always).
    static constexpr unsigned kReconnectsPerReport = 30;
    // The calling thread is the main or draw thread of the running (or closing) station: a caller
    // there never waits without a bound (false without an application, and during the start-up).
    bool OnGuiThread() const;

    // Pause after a lock conflict before the next attempt, in milliseconds (default 100 to 499,
    // random). Tests shorten it.
    std::function<unsigned()> retryPause;

private:
    struct SingleTaskData;
    std::string mLoadFailure;   // main thread (Load)
    struct Pending;
    struct Marks;
    // How a run of a task on the DB thread ended.
    enum class RunEnd { Settled, Rerun, Resolve };
    enum class AttemptEnd { Ran, Failed, Settled, Lost };

    template <class P>
    static P* Typed(TGameDBSrv* p);
    // The caller's function bound to its provider type: the one piece of a task made per caller.
    // Everything after it is made once per result type, so a unit with many tasks compiles
    // one small wrapper for each instead of the whole queueing path.
    template <class R>
    using BoundTask = std::function<R(TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&)>;
    template <class P, class R, class F>
    static BoundTask<R> Bind(F&& task);
    template <class R>
    TaskResult<R> SubmitBound(BoundTask<R> task, const R& def, std::function<void(TaskOutcome, const R&)> then,
                              bool batch, bool inTransaction, bool readCommitted);
    template <class R>
    TaskResult<R> ExecuteCheckedBound(BoundTask<R> task, const R& def, unsigned waitMs, bool batch,
                                      bool inTransaction, bool readCommitted);
    template <class R>
    R ExecuteSyncBound(BoundTask<R> task, const R& def, unsigned waitMs, bool batch, bool inTransaction,
                       bool readCommitted);
    uint64_t ExecuteAsyncBound(Task task, std::function<void()> done, bool batch, bool inTransaction,
                               bool readCommitted);
    uint64_t EnqueueEntry(std::shared_ptr<DBTransaction> entry);

    void WorkThread(std::shared_ptr<WorkThreadData> data);
    void OwnConnectionLoop(TGameDBSrv* p, WorkThreadData& data);
    void SingleTaskLoop(WorkThreadData& data);
    RunEnd RunOwnConnection(const std::shared_ptr<DBTransaction>& task, std::unique_lock<std::mutex>& queueGuard,
                            TaskOutcome& outcome, int64_t& markerSeq);
    void RunSingleTask(const std::shared_ptr<DBTransaction>& task);
    static int SingleTaskThread(TDBManager* self, std::shared_ptr<SingleTaskData> data);
    // Runs the attempts of a task on a provider (markers written for tracked tasks).
    AttemptEnd RunAttempts(TGameDBSrv* p, const DBTransaction& task, bool singleTask, int64_t& markerSeq);
    // Logs once what the server refused for good: the service, the parameter and its text.
    static void ReportRefusal(const IBPP::SQLException& e);
    // Writes the marker of a tracked task in the provider's transaction.
    void WriteMarker(TGameDBSrv* p, int64_t seq, bool singleTask);
    void FinishTask(const std::shared_ptr<DBTransaction>& task, TaskOutcome outcome);
    static void Settle(const std::shared_ptr<DBTransaction>& task, TaskOutcome outcome);

    // Connection life on the DB thread.
    void CloseOnPurpose(TGameDBSrv* p);
    bool BeginSession(TGameDBSrv* p);
    void MarkLinkDown(TGameDBSrv* p, const std::string& reason);
    bool Reconnect(TGameDBSrv* p);
    // Finds out the outcome of the pending task; false when it cannot be known yet.
    bool ResolvePending(TGameDBSrv* p);
    void CleanMarkers(TGameDBSrv* p, bool force);
    TaskOutcome ResolveMarker(TGameDBSrv* p, int64_t seq, int64_t attachment);

    // Request time-out.
    void Watch(const IBPP::Database& db);
    void WatchdogThread();
    void StopWatchdog();
    // Stop's work, whoever asks.
    void StopThread();

    // WaitForTask's wait itself, waitMs 0 without limit.
    int WaitUntilFinished(uint64_t id, unsigned waitMs);
    // Counts (and now and then logs) a main or draw thread wait that ended at its default bound.
    void NoteGuiWaitBounded(uint64_t id, unsigned waitMs);

    static int ConnectWith(TGameDBSrv* provider, const WorkThreadData& settings);
    std::shared_ptr<WorkThreadData> SnapshotSettings();
    unsigned PauseMs() const;
    unsigned LoadWaitMs() const;

    std::shared_ptr<WorkThreadData> workThreadData;
    ThreadSafeProperty<TGameDBSrv*> provider{nullptr};
    std::thread dbThread;
    ThreadSafeProperty<std::thread::id> dbThreadId;
    std::atomic<bool> connected{false};

    std::mutex queueLock;                  // guards queue, taskCounter, lastFinishedId
    std::condition_variable queueSignal;   // a task was queued, or Stop asks the thread to look
    std::condition_variable finishedSignal;
    uint64_t lastFinishedId = 0;
    uint64_t taskCounter = 0;
    std::list<std::shared_ptr<DBTransaction>> queue;
    bool threadEnded = false;   // the DB thread has left its loop (under queueLock)
    bool threadStarted = false; // Load started a DB thread with its own connection (under queueLock)
    // Closing and reopening on request (under queueLock): what was asked, and whether the
    // connection is closed on purpose now.
    enum class LinkRequest { None, Close, Reopen };
    LinkRequest linkRequest = LinkRequest::None;
    bool closedOnPurpose = false;

    ProviderFactory providerFactory;
    // Single-task threads started and not yet ended; shared with them, as an abandoned thread may
    // outlive the manager.
    std::shared_ptr<ThreadSafeProperty<unsigned>> singleTaskThreads;

    bool batchOpen = false;   // DB thread only
    uint64_t batchEnd = 0;    // DB thread only

    // Connection life (DB thread only, except where said).
    bool linkDown = false;
    int64_t downSinceMs = 0;
    unsigned reconnectAttempts = 0;
    unsigned reconnectPauseMs = 0;
    int64_t attachmentId = 0;             // the server's id of the current connection
    // The marker insert, prepared once per connection (the DB thread's own).
    IBPP::Statement markerInsert;
    IBPP::Database markerDatabase;
    std::unique_ptr<Pending> pending;     // a task whose commit answer was lost
    std::unique_ptr<Marks> marks;         // outcome markers (shared with single-task threads)
    std::string lastLostReason;
    mutable std::mutex statsLock;
    LinkStats stats;
    int64_t guiWaitsLoggedAtMs = 0;   // under statsLock
    uint64_t guiWaitsLogged = 0;      // under statsLock
    std::function<void()> reconnectHandler;
    std::function<void(const std::string&)> lossHandler;

    // Request time-out.
    std::mutex watchLock;
    std::condition_variable watchSignal;
    IBPP::Database watched;   // the connection whose requests are timed (under watchLock)
    bool watchStop = false;
    std::thread watchdog;
};

template <class P>
P* TDBManager::Typed(TGameDBSrv* p)
{
    P* typed = dynamic_cast<P*>(p);
    if (!typed) throw "Provider is not of this type!";
    return typed;
}

template <class P, class R, class F>
TDBManager::BoundTask<R> TDBManager::Bind(F&& task)
{
    return [fn = std::forward<F>(task)](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st,
                                         IBPP::Ptr<IBPP::ITransaction>& tr) mutable -> R {
        return fn(Typed<P>(p), st, tr);
    };
}

template <class P, class R, class F>
TaskResult<R> TDBManager::Submit(F&& task, const R& def, bool batch, bool inTransaction, bool readCommitted)
{
    return SubmitBound<R>(Bind<P, R>(std::forward<F>(task)), def, {}, batch, inTransaction, readCommitted);
}

template <class P, class R, class F>
TaskResult<R> TDBManager::Submit(F&& task, const R& def, std::function<void(TaskOutcome, const R&)> then, bool batch,
                                 bool inTransaction, bool readCommitted)
{
    return SubmitBound<R>(Bind<P, R>(std::forward<F>(task)), def, std::move(then), batch, inTransaction,
                          readCommitted);
}

template <class R>
TaskResult<R> TDBManager::SubmitBound(BoundTask<R> task, const R& def, std::function<void(TaskOutcome, const R&)> then,
                                      bool batch, bool inTransaction, bool readCommitted)
{
    auto state = std::make_shared<dbtask_detail::TaskState<R>>(def);
    if (IsDBThread()) {
        ExecuteAndWait(
            [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>& tr) {
                state->Stage(task(p, st, tr));
            },
            0, batch, inTransaction, readCommitted);
        state->Settle(TaskOutcome::Committed);
        TaskResult<R> result(state);
        if (then) then(TaskOutcome::Committed, result.Value());
        return result;
    }
    auto entry = std::make_shared<DBTransaction>();
    entry->task = [state, fn = std::move(task)](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st,
                                                 IBPP::Ptr<IBPP::ITransaction>& tr) { state->Stage(fn(p, st, tr)); };
    entry->settle = [state, then = std::move(then)](TaskOutcome o) {
        state->Settle(o);
        if (then) then(o, TaskResult<R>(state).Value());
    };
    entry->tracked = true;
    entry->batch = batch;
    entry->inTransaction = inTransaction;
    entry->readCommitted = readCommitted;
    state->id = EnqueueEntry(std::move(entry));
    return TaskResult<R>(state);
}

template <class P, class R, class F>
TaskResult<R> TDBManager::ExecuteChecked(F&& task, const R& def, unsigned waitMs, bool batch, bool inTransaction,
                                         bool readCommitted)
{
    return ExecuteCheckedBound<R>(Bind<P, R>(std::forward<F>(task)), def, waitMs, batch, inTransaction,
                                  readCommitted);
}

template <class R>
TaskResult<R> TDBManager::ExecuteCheckedBound(BoundTask<R> task, const R& def, unsigned waitMs, bool batch,
                                              bool inTransaction, bool readCommitted)
{
    TaskResult<R> result = SubmitBound<R>(std::move(task), def, {}, batch, inTransaction, readCommitted);
    if (result.Id() != 0) WaitForTask(result.Id(), waitMs);
    return result;
}

template <class P, class R, class F>
R TDBManager::ExecuteSync(F&& task, const R& def, unsigned waitMs, bool batch, bool inTransaction, bool readCommitted)
{
    return ExecuteSyncBound<R>(Bind<P, R>(std::forward<F>(task)), def, waitMs, batch, inTransaction, readCommitted);
}

template <class R>
R TDBManager::ExecuteSyncBound(BoundTask<R> task, const R& def, unsigned waitMs, bool batch, bool inTransaction,
                               bool readCommitted)
{
    if (IsDBThread()) {
        R result = def;
        ExecuteAndWait(
            [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>& tr) {
                result = task(p, st, tr);
            },
            waitMs, batch, inTransaction, readCommitted);
        return result;
    }
    TaskResult<R> r = ExecuteCheckedBound<R>(std::move(task), def, waitMs, batch, inTransaction, readCommitted);
    return r.Committed() ? r.Value() : def;
}

template <class P, class F>
void TDBManager::ExecuteSync(F&& task, bool batch, bool inTransaction, bool readCommitted)
{
    ExecuteAndWait(
        [fn = std::forward<F>(task)](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st,
                                     IBPP::Ptr<IBPP::ITransaction>& tr) mutable { fn(Typed<P>(p), st, tr); },
        0, batch, inTransaction, readCommitted);
}

template <class P, class F>
uint64_t TDBManager::ExecuteAsync(F&& task, std::function<void()> done, bool batch, bool inTransaction,
                                  bool readCommitted)
{
    return ExecuteAsyncBound(
        [fn = std::forward<F>(task)](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st,
                                     IBPP::Ptr<IBPP::ITransaction>& tr) mutable { fn(Typed<P>(p), st, tr); },
        std::move(done), batch, inTransaction, readCommitted);
}
