#include "db/TDBManager.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "db/LogText.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"

namespace {

constexpr int kAttempts = 10;
// A task whose runs keep ending in a lost connection is given up after this many.
constexpr unsigned kMaxLostRuns = 3;
// Committed markers are deleted in one statement once this many have gathered.
constexpr int64_t kMarkerCleanupEvery = 256;
// Markers older than this are left from runs that ended before they could look them up.
constexpr int kMarkerKeepDays = 7;
const char* const kMarkerTable = "DB_TASK_MARKERS";

void NameThread(std::thread& t, const char* name)
{
    pthread_setname_np(t.native_handle(), name);
}

// Ends the started transaction's work with step, keeping it open; a failing step is logged under
// what and the transaction dropped, so the next task starts a fresh one.
void RetainQuietly(TGameDBSrv* p, void (IBPP::ITransaction::*step)(), const char* what)
{
    if (!p->transaction || !p->transaction->Started()) return;
    try {
        ((*p->transaction).*step)();
    } catch (const std::exception& e) {
        Logf(0, 0, "%s failed: %s", what, dblog::Printable(e.what()).c_str());
        p->transaction.clear();
    }
}

// Undoes what the failed attempt did in the transaction (it holds nothing else at that point:
// every earlier task was committed, commit-retained or rolled back before this one started).
void UndoAttempt(TGameDBSrv* p)
{
    RetainQuietly(p, &IBPP::ITransaction::RollbackRetain, "Rolling back a failed DB task");
    p->RunRollbackHook();
}

// Tells the provider's hooks how a task's work ended: committed, or undone (also when its outcome
// cannot be found out: what the task did outside the database is then dropped).
void RunOutcomeHook(TGameDBSrv* p, TaskOutcome outcome)
{
    if (outcome == TaskOutcome::Committed)
        p->RunCommitHook();
    else
        p->RunRollbackHook();
}

void CommitRetainQuietly(TGameDBSrv* p)
{
    RetainQuietly(p, &IBPP::ITransaction::CommitRetain, "Commit-retaining after a failed DB task");
}

void EnsureTransaction(TGameDBSrv* p, bool readCommitted)
{
    if (p->transaction && p->transaction->Started()) return;
    p->transaction = readCommitted
        ? IBPP::TransactionFactory(p->database, IBPP::amWrite, IBPP::ilReadCommitted, IBPP::lrWait)
        : IBPP::TransactionFactory(p->database, IBPP::amWrite, IBPP::ilConcurrency, IBPP::lrNoWait);
    p->transaction->Start();
}

void DropStatement(TGameDBSrv* p)
{
    if (!p->statement) return;
    try {
        p->statement->Close();
    } catch (const std::exception&) {
        // A statement whose connection broke cannot be closed; it is dropped anyway.
    }
    p->statement.clear();
}

// Lets go of everything that belonged to a connection that broke.
void ForgetConnection(TGameDBSrv* p)
{
    p->statement.clear();
    p->transaction.clear();
    if (p->database) p->database->Abort();
    p->Disconnect();
}

// Runs fn(statement) in a transaction of its own on the provider's connection (beside a batch the
// provider may hold open) and commits it.
template <class F>
void InOwnTransaction(TGameDBSrv* p, F fn)
{
    IBPP::Transaction tr = IBPP::TransactionFactory(p->database, IBPP::amWrite, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    try {
        IBPP::Statement st = IBPP::StatementFactory(p->database, tr);
        fn(st);
        st.clear();
        tr->Commit();
    } catch (...) {
        try {
            if (tr->Started()) tr->Rollback();
        } catch (const std::exception&) {
            // The failure that brought us here is the one to report.
        }
        throw;
    }
}

// Work asked for on the DB thread while no task's transaction is open (a commit or rollback hook
// runs after its task's transaction ended): it gets a transaction of its own, committed here, and
// undone when it throws. Without this its statements met no transaction and its writes (a
// mechanical counter's counts still to go, stored from the meters' commit hook) were lost.
void RunOutsideTask(TGameDBSrv* p, const TDBManager::Task& task)
{
    IBPP::Transaction tr = IBPP::TransactionFactory(p->database, IBPP::amWrite, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    p->transaction = tr;
    try {
        IBPP::Statement st = IBPP::StatementFactory(p->database, tr);
        task(p, st, tr);
        st.clear();
        DropStatement(p);
        tr->Commit();
    } catch (...) {
        DropStatement(p);
        try {
            if (tr->Started()) tr->Rollback();
        } catch (const std::exception&) {
            // The failure that brought us here is the one to report.
        }
        p->transaction.clear();
        throw;
    }
    p->transaction.clear();
}

int64_t QueryCount(IBPP::Statement& st, const std::string& sql)
{
    st->Execute(sql);
    int64_t n = 0;
    if (st->Fetch()) st->Get(1, n);
    st->Close();
    return n;
}

// Threads whose wait was given up (connects to a server that does not answer) but that have not
// ended yet. Each ends within its connect time-out; the process joins them before its teardown, so
// none is still inside the client library while the library and the runtime are torn down.
class AbandonedThreads {
public:
    static AbandonedThreads& Get()
    {
        // Made on first use, after the client library was loaded: destroyed before it is.
        static AbandonedThreads instance;
        return instance;
    }
    void Add(std::thread t, std::shared_ptr<std::atomic<bool>> ended)
    {
        std::lock_guard lock(mMutex);
        // Ended ones are joined now, so the list stays short.
        for (auto it = mThreads.begin(); it != mThreads.end();) {
            if (it->ended->load()) {
                it->thread.join();
                it = mThreads.erase(it);
            } else {
                ++it;
            }
        }
        mThreads.push_back({std::move(t), std::move(ended)});
    }
    ~AbandonedThreads()
    {
        std::lock_guard lock(mMutex);
        for (auto& e : mThreads) e.thread.join();
    }

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    std::mutex mMutex;
    std::list<Entry> mThreads;
};

int64_t RandomRunId()
{
    std::random_device rd;
    const uint64_t v = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    return static_cast<int64_t>(v >> 1);
}

} // namespace

const char* TaskOutcomeName(TaskOutcome outcome)
{
    switch (outcome) {
    case TaskOutcome::Committed: return "committed";
    case TaskOutcome::Failed: return "failed";
    case TaskOutcome::NotKnownYet: break;
    }
    return "not known yet";
}

// A task whose commit was under way when the connection broke.
struct TDBManager::Pending {
    std::shared_ptr<DBTransaction> task;
    int64_t seq = 0;          // its marker
    int64_t attachment = 0;   // the broken connection
    bool waitLogged = false;
};

// Outcome markers: one row per tracked task, keyed by this manager's run id and a sequence number,
// written in the task's own transaction.
struct TDBManager::Marks {
    std::atomic<int> table{-1};   // -1 not checked yet, 0 missing (no tracking), 1 there
    const int64_t runId = RandomRunId();
    std::atomic<int64_t> seq{0};
    int64_t settledSeq = 0;       // every marker up to this one is settled (DB thread)
    int64_t cleanedSeq = 0;
    bool oldOnesCleaned = false;
};

// ------------------------------------------------------------------ module

TDBManager::TDBManager()
    : providerFactory([] { return new TGameDBSrv(); }),
      singleTaskThreads(std::make_shared<ThreadSafeProperty<unsigned>>(0u)), marks(std::make_unique<Marks>())
{
    if (!IBPP::CheckVersion(0x02050301)) throw "IBPP Invalid version.";
}

TDBManager::~TDBManager()
{
    StopThread();
    StopWatchdog();
}

void TDBManager::SetProviderFactory(ProviderFactory factory)
{
    providerFactory = std::move(factory);
}

void TDBManager::SetReconnectHandler(std::function<void()> handler)
{
    std::lock_guard lock(queueLock);
    reconnectHandler = std::move(handler);
}

void TDBManager::SetLossHandler(std::function<void(const std::string&)> handler)
{
    std::lock_guard lock(queueLock);
    lossHandler = std::move(handler);
}

TDBManager::LinkStats TDBManager::GetLinkStats() const
{
    std::lock_guard lock(statsLock);
    return stats;
}

unsigned TDBManager::PauseMs() const
{
    return retryPause ? retryPause() : static_cast<unsigned>(100 + random() % 400);
}

unsigned TDBManager::LoadWaitMs() const
{
    return std::max(connectWaitMs.load(), connectTimeoutSec.load() * 1000 + 1000);
}

std::shared_ptr<TDBManager::WorkThreadData> TDBManager::SnapshotSettings()
{
    auto data = std::make_shared<WorkThreadData>();
    data->factory = providerFactory;
    data->server = server;
    data->databaseName = databaseName;
    data->user = user;
    data->password = password;
    data->connectTimeoutSec = connectTimeoutSec.load();
    data->ownConnection = ownConnection.load();
    return data;
}

int TDBManager::ConnectWith(TGameDBSrv* p, const WorkThreadData& settings)
{
    if (!settings.databaseName.empty()) p->databaseName = settings.databaseName;
    p->connectTimeoutSec = static_cast<int>(settings.connectTimeoutSec);
    return p->Connect(settings.server, settings.user, settings.password) == 0 ? 0 : -1;
}

int TDBManager::ConnectProvider(TGameDBSrv* p)
{
    return ConnectWith(p, *SnapshotSettings());
}

int32_t TDBManager::Load(void* /*startData*/)
{
    auto fromParam = [](std::string& field, const char* name) {
        if (!field.empty() || !gApplication) return;
        if (auto* param = gApplication->GetParam(name, 15); param && !param->IsNull())
            field = param->AsString();
    };
    fromParam(server, "DBServer");
    fromParam(user, "DBUser");
    fromParam(password, "DBPass");

    int result = -1;
    for (unsigned i = 0; result != 0 && i < maxLoadTries; ++i) {
        if (i > 0) MyUtils::SleepMs(1000);
        provider.Set(nullptr);
        {
            std::lock_guard lock(queueLock);
            threadEnded = false;
        }
        auto data = SnapshotSettings();
        workThreadData = data;
        dbThread = std::thread(&TDBManager::WorkThread, this, data);
        NameThread(dbThread, "DB thread");
        if (!ownConnection.load()) {
            result = 0;
            continue;
        }
        // The thread answers as soon as its connect has succeeded or failed; the wait only ends
        // first when the client library overstays its own connect time-out.
        const bool answered = data->answered.WaitFor(LoadWaitMs());
        if (answered && data->connectedOk) {
            result = 0;
            {
                std::lock_guard lock(queueLock);
                threadStarted = true;
            }
            data->start.Post();
            continue;
        }
        data->stop = true;
        data->start.Post();
        const std::string cause =
            answered ? data->failure : "no answer within " + std::to_string(LoadWaitMs()) + " ms";
        // Into the station's log (echoed to the terminal): a start that ends here says why.
        mLoadFailure = dblog::Printable(cause);
        Logf(LOG_ERROR, 0, "TDBManager:: Cannot load DB manager in try %u/%u!! %s", i, maxLoadTries,
             mLoadFailure.c_str());
        if (answered)
            dbThread.join();   // it has given up already and ends at once
        else
            AbandonedThreads::Get().Add(std::move(dbThread), std::shared_ptr<std::atomic<bool>>(data, &data->ended));
        result = -1;
    }
    if (result != 0) {
        workThreadData.reset();
        return result;
    }
    mLoadFailure.clear();
    {
        std::lock_guard lock(watchLock);
        watchStop = false;
    }
    if (!watchdog.joinable()) {
        watchdog = std::thread(&TDBManager::WatchdogThread, this);
        NameThread(watchdog, "DB watchdog");
    }
    return result;
}

int32_t TDBManager::Stop()
{
    const wsfwk_sdl2::TApplication* app = GetApplication();
    if (app && app->GetState() == wsfwk_sdl2::TApplication::AS_CLOSING) return 0;
    StopThread();
    return 0;
}

void TDBManager::StopThread()
{
    if (!dbThread.joinable() || !workThreadData) return;
    uint64_t last;
    {
        std::lock_guard lock(queueLock);
        last = taskCounter;
    }
    if (WaitForTask(last, stopWaitMs.load()) == 0 && !IsTaskFinished(last)) {
        // The queue did not drain (the server is gone or silent): a request still waiting is cut.
        std::lock_guard lock(watchLock);
        if (watched && watched->BusySinceMs() != 0) watched->Abort();
    }
    workThreadData->stop = true;
    {
        std::lock_guard lock(queueLock);
    }
    queueSignal.notify_all();
    dbThread.join();
    workThreadData.reset();
    StopWatchdog();
}

int32_t TDBManager::Unload()
{
    StopThread();
    return 0;
}

bool TDBManager::IsDBThread() const
{
    return dbThreadId.Get() == std::this_thread::get_id();
}

bool TDBManager::IsTaskFinished(uint64_t id)
{
    std::lock_guard lock(queueLock);
    return lastFinishedId >= id;
}

void TDBManager::UpdateConnectionChanges()
{
    if (!ownConnection.load()) return;
    ExecuteAndWait(
        [this](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            p->server = server;
            p->user = user;
            p->password = password;
            if (!databaseName.empty()) p->databaseName = databaseName;
            p->connectTimeoutSec = static_cast<int>(connectTimeoutSec.load());
        },
        callerWaitMs.load(), false, false, false);
}

// ------------------------------------------------------------------ queue

uint64_t TDBManager::Enqueue(Task task, bool batch, bool inTransaction, bool readCommitted)
{
    auto entry = std::make_shared<DBTransaction>();
    entry->task = std::move(task);
    entry->batch = batch;
    entry->inTransaction = inTransaction;
    entry->readCommitted = readCommitted;
    return EnqueueEntry(std::move(entry));
}

uint64_t TDBManager::ExecuteAsyncBound(Task task, std::function<void()> done, bool batch, bool inTransaction,
                                       bool readCommitted)
{
    auto entry = std::make_shared<DBTransaction>();
    entry->task = std::move(task);
    entry->settle = [done = std::move(done)](TaskOutcome o) {
        if (o == TaskOutcome::Committed && done) done();
    };
    entry->tracked = true;
    entry->batch = batch;
    entry->inTransaction = inTransaction;
    entry->readCommitted = readCommitted;
    return EnqueueEntry(std::move(entry));
}

uint64_t TDBManager::EnqueueEntry(std::shared_ptr<DBTransaction> entry)
{
    uint64_t id;
    bool unrun = false;
    {
        std::lock_guard lock(queueLock);
        entry->id = id = ++taskCounter;
        // After the DB thread has ended nothing would run the task: it counts as finished unrun.
        if (threadEnded) {
            lastFinishedId = id;
            unrun = true;
        } else {
            queue.push_back(entry);
        }
    }
    if (unrun)
        Settle(entry, TaskOutcome::Failed);
    else
        queueSignal.notify_one();
    return id;
}

void TDBManager::Settle(const std::shared_ptr<DBTransaction>& task, TaskOutcome outcome)
{
    if (!task->settle) return;
    try {
        task->settle(outcome);
    } catch (const std::exception& e) {
        Logf(0, 0, "Exception thrown telling the outcome of DB task %llu: %s",
             static_cast<unsigned long long>(task->id), e.what());
    } catch (...) {
        Logf(0, 0, "Unknown exception thrown telling the outcome of DB task %llu",
             static_cast<unsigned long long>(task->id));
    }
}

bool TDBManager::Withdraw(uint64_t id)
{
    std::shared_ptr<DBTransaction> removed;
    {
        std::lock_guard lock(queueLock);
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            if ((*it)->id == id && !(*it)->taken) {
                removed = *it;
                queue.erase(it);
                break;
            }
        }
    }
    if (!removed) return false;
    finishedSignal.notify_all();
    Settle(removed, TaskOutcome::Failed);
    return true;
}

bool TDBManager::OnGuiThread() const
{
    // The start-up loads the station's modules on the main thread, each of them needing what it
    // reads (a device list, the languages): it waits for the database as a start waits. From the
    // running station on, the screen and the keys depend on these threads.
    const wsfwk_sdl2::TApplication* app = GetApplication() ? GetApplication() : gApplication;
    return app != nullptr && (app->IsMainThread() || app->IsDrawThread()) &&
           app->GetState() >= wsfwk_sdl2::TApplication::AS_RUNNING;
}

int TDBManager::WaitForTask(uint64_t id, unsigned waitMs)
{
    if (waitMs != 0 || !OnGuiThread()) return WaitUntilFinished(id, waitMs);
    // The main and draw threads must go on drawing and answering whatever the database does: a
    // caller there that asked for no bound gets the bound of the station's own callers, and its
    // task is let go, as the caller may have handed it its own data.
    // (A manager without a connection of its own knows the link only from the last task it ran.)
    const unsigned bound = ownConnection.load() ? BoundedWaitMs() : callerWaitMs.load();
    if (WaitUntilFinished(id, bound) == 1) return 1;
    LetGo(id);
    NoteGuiWaitBounded(id, bound);
    return 0;
}

void TDBManager::NoteGuiWaitBounded(uint64_t id, unsigned waitMs)
{
    constexpr int64_t kLogEveryMs = 60000;
    const int64_t now = MyUtils::SteadyMillis();
    uint64_t since = 0;
    {
        std::lock_guard lock(statsLock);
        ++stats.guiWaitsBounded;
        if (guiWaitsLoggedAtMs != 0 && now - guiWaitsLoggedAtMs < kLogEveryMs) return;
        since = stats.guiWaitsBounded - guiWaitsLogged;
        guiWaitsLogged = stats.guiWaitsBounded;
        guiWaitsLoggedAtMs = now;
    }
    Logf(LOG_WARN, 0,
         "DB task %llu: the main or draw thread stopped waiting for it after %u ms (%llu such wait(s) since the last "
         "line); the caller goes on with its default",
         static_cast<unsigned long long>(id), waitMs, static_cast<unsigned long long>(since));
}

int TDBManager::WaitUntilFinished(uint64_t id, unsigned waitMs)
{
    std::unique_lock lock(queueLock);
    if (id <= lastFinishedId) return 1;
    std::shared_ptr<DBTransaction> entry;
    for (const auto& t : queue)
        if (t->id == id) entry = t;
    if (!entry) return 0;
    auto queued = [&] {
        for (const auto& t : queue)
            if (t == entry) return true;
        return false;
    };
    // While the database is closed on purpose a task that has not started is not attempted: its
    // waiting caller is told at once instead of waiting for a reopen that may be minutes away.
    auto notConnected = [&] {
        return (closedOnPurpose || linkRequest == LinkRequest::Close) && !entry->taken;
    };
    // Tasks end in queue order, so the task has ended once lastFinishedId reached it.
    auto done = [&] { return lastFinishedId >= id || !queued() || notConnected(); };
    bool ended = true;
    if (waitMs == 0)
        finishedSignal.wait(lock, done);
    else
        ended = finishedSignal.wait_for(lock, std::chrono::milliseconds(waitMs), done);
    if (ended && lastFinishedId >= id) return 1;
    const bool closed = ended && notConnected();
    lock.unlock();
    // A task not taken yet never runs; one that is running ends normally.
    if (Withdraw(id) && closed)
        Logf(LOG_WARN, 0, "DB task %llu not run: not connected (the database is closed until it is reopened)",
             static_cast<unsigned long long>(id));
    return 0;
}

void TDBManager::LetGo(uint64_t id)
{
    std::shared_ptr<DBTransaction> removed;
    {
        std::unique_lock lock(queueLock);
        std::shared_ptr<DBTransaction> entry;
        for (const auto& t : queue)
            if (t->id == id) entry = t;
        if (!entry) return;
        auto queued = [&] { return std::find(queue.begin(), queue.end(), entry) != queue.end(); };
        // A running function works on the caller's data until its run ends: a lost link ends it at
        // once, a server fallen silent within the request time-out. A commit under way, or one
        // whose answer is being found out, needs nothing of the caller's.
        finishedSignal.wait(lock, [&] { return !queued() || (!entry->running && (!entry->taken || entry->resolving)); });
        if (!queued() || entry->taken) return;
        queue.remove(entry);
        removed = entry;
    }
    Logf(LOG_WARN, 0, "DB task %llu given up by its caller: the connection broke during it, and it is not run again",
         static_cast<unsigned long long>(id));
    finishedSignal.notify_all();
    Settle(removed, TaskOutcome::Failed);
}

void TDBManager::ExecuteAndWait(Task task, unsigned waitMs, bool batch, bool inTransaction, bool readCommitted)
{
    if (IsDBThread()) {
        // In place: the work belongs to the calling task's transaction; no attempts, no commit.
        // Only the DB thread itself changes the provider while it runs, so it is read once and
        // the provider's lock is not held over the task: the locks a task takes for its own data
        // (and the nested tasks it runs in place) never come under it, which keeps one order.
        TGameDBSrv* p = provider.Get();
        if (p && p->database && !(p->transaction && p->transaction->Started())) {
            RunOutsideTask(p, task);
            return;
        }
        IBPP::Ptr<IBPP::IStatement> st;
        IBPP::Ptr<IBPP::ITransaction> noTransaction;
        if (p && p->database) st = IBPP::StatementFactory(p->database, p->transaction);
        task(p, st, p ? p->transaction : noTransaction);
        return;
    }
    uint64_t id = Enqueue(std::move(task), batch, inTransaction, readCommitted);
    WaitForTask(id, waitMs);
}

void TDBManager::FinishTask(const std::shared_ptr<DBTransaction>& task, TaskOutcome outcome)
{
    // The outcome is told before the task counts as finished, so a waiter that wakes finds it.
    Settle(task, outcome);
    {
        std::lock_guard lock(queueLock);
        lastFinishedId = task->id;
        queue.remove(task);
    }
    finishedSignal.notify_all();
}

// ------------------------------------------------------------------ DB thread

void TDBManager::WorkThread(std::shared_ptr<WorkThreadData> data)
{
    struct MarkEnded {
        WorkThreadData& d;
        ~MarkEnded() { d.ended = true; }
    } markEnded{*data};
    IBPP::GDSVersion();   // loads the client library before anything else uses it
    TGameDBSrv* own_provider = nullptr;
    if (data->ownConnection) {
        std::unique_ptr<TGameDBSrv> p(data->factory ? data->factory() : nullptr);
        const bool ok = p && ConnectWith(p.get(), *data) == 0;
        data->connectedOk = ok;
        if (!ok) data->failure = !p ? "no provider" : p->lastError.empty() ? "connection refused" : p->lastError;
        data->answered.Post();
        data->start.Wait();
        if (data->stop) {
            if (p) p->Disconnect();
            return;
        }
        if (!ok) {
            std::printf("!!!!!!!!!!!!!!!!!!!! ERROR: DB provider could not load - this shouldn't ever happen "
                        "!!!!!!!!!!!!!!!!!!!!\n");
            return;
        }
        own_provider = p.release();
        dbThreadId.Set(std::this_thread::get_id());
        provider.Set(own_provider);
        connected = true;
        if (!BeginSession(own_provider)) MarkLinkDown(own_provider, lastLostReason);
        OwnConnectionLoop(own_provider, *data);
    } else {
        SingleTaskLoop(*data);
    }

    // Tasks queued after Stop's last wait are not run; their callers must not wait forever.
    std::vector<std::shared_ptr<DBTransaction>> unrun;
    {
        std::lock_guard lock(queueLock);
        threadEnded = true;
        unrun.assign(queue.begin(), queue.end());
        if (!queue.empty()) {
            lastFinishedId = taskCounter;
            queue.clear();
        }
    }
    std::shared_ptr<DBTransaction> unresolved = pending ? pending->task : nullptr;
    if (unresolved)
        Logf(LOG_ERROR, 0, "DB task %llu: the answer to its commit was lost and the station stopped before it "
                           "could be found out",
             static_cast<unsigned long long>(unresolved->id));
    if (!unrun.empty())
        Logf(LOG_WARN, 0, "%zu queued DB task(s) not run: the station stopped%s", unrun.size(),
             closedOnPurpose ? " while the database was closed" : "");
    for (auto& t : unrun)
        if (t != unresolved) Settle(t, TaskOutcome::Failed);
    pending.reset();
    finishedSignal.notify_all();

    if (own_provider) {
        if (!linkDown) CleanMarkers(own_provider, true);
        provider.Set(nullptr);
        markerInsert.clear();
        markerDatabase.clear();
        own_provider->transaction.clear();
        own_provider->statement.clear();
        own_provider->Disconnect();
        Watch(nullptr);
        delete own_provider;
    }
}

void TDBManager::OwnConnectionLoop(TGameDBSrv* p, WorkThreadData& data)
{
    std::unique_lock lock(queueLock);
    auto stopOrAsked = [&] { return data.stop.load() || linkRequest != LinkRequest::None; };
    while (!data.stop) {
        if (linkRequest != LinkRequest::None) {
            const LinkRequest request = linkRequest;
            linkRequest = LinkRequest::None;
            if (request == LinkRequest::Close && !closedOnPurpose) {
                lock.unlock();
                CloseOnPurpose(p);
                lock.lock();
                closedOnPurpose = true;
            } else if (request == LinkRequest::Reopen && closedOnPurpose) {
                // Opened again the way a lost connection is: tried until it succeeds.
                closedOnPurpose = false;
                linkDown = true;
                downSinceMs = MyUtils::SteadyMillis();
                reconnectAttempts = 0;
                reconnectPauseMs = reconnectMinMs.load();
                Log(LOG_INFO, 0, "Reopening the database connection closed on request");
            }
            finishedSignal.notify_all();
            continue;
        }
        if (closedOnPurpose) {
            queueSignal.wait(lock, stopOrAsked);
            continue;
        }
        if (linkDown) {
            lock.unlock();
            const bool back = Reconnect(p);
            lock.lock();
            if (back)
                finishedSignal.notify_all();
            else
                queueSignal.wait_for(lock, std::chrono::milliseconds(reconnectPauseMs), stopOrAsked);
            continue;
        }
        if (pending) {
            lock.unlock();
            const bool known = ResolvePending(p);
            lock.lock();
            if (!known && !linkDown)
                queueSignal.wait_for(lock, std::chrono::milliseconds(reconnectMaxMs.load()), stopOrAsked);
            continue;
        }
        queueSignal.wait(lock, [&] { return stopOrAsked() || !queue.empty(); });
        if (data.stop) break;
        if (linkRequest != LinkRequest::None) continue;
        std::shared_ptr<DBTransaction> task = queue.front();
        task->taken = true;
        task->running = true;
        TaskOutcome outcome = TaskOutcome::Failed;
        int64_t markerSeq = 0;
        const RunEnd end = RunOwnConnection(task, lock, outcome, markerSeq);   // releases and retakes the lock
        task->running = false;
        task->resolving = end == RunEnd::Resolve;
        finishedSignal.notify_all();
        if (end == RunEnd::Rerun) {
            // Nothing of it was committed: it runs again once the connection is back, unless its
            // caller takes it out of the queue meanwhile.
            task->taken = false;
            if (++task->lostRuns < kMaxLostRuns) continue;
            lock.unlock();
            Logf(LOG_ERROR, 0, "DB task %llu dropped: the connection broke during it %u times",
                 static_cast<unsigned long long>(task->id), task->lostRuns);
            FinishTask(task, TaskOutcome::Failed);
            lock.lock();
            continue;
        }
        if (end == RunEnd::Resolve) {
            pending = std::make_unique<Pending>();
            pending->task = task;
            pending->seq = markerSeq;
            pending->attachment = attachmentId;
            continue;
        }
        lock.unlock();
        if (markerSeq != 0) marks->settledSeq = markerSeq;
        FinishTask(task, outcome);
        if (!linkDown) CleanMarkers(p, false);
        lock.lock();
    }
}

TDBManager::RunEnd TDBManager::RunOwnConnection(const std::shared_ptr<DBTransaction>& task,
                                                std::unique_lock<std::mutex>& queueGuard, TaskOutcome& outcome,
                                                int64_t& markerSeq)
{
    TGameDBSrv* p = provider.Get();
    if (task->inTransaction && !batchOpen && task->batch && queue.size() >= 2) {
        auto it = std::next(queue.begin());
        uint64_t end = 0;
        for (; it != queue.end() && (*it)->batch; ++it) end = (*it)->id;
        if (end != 0) {
            batchOpen = true;
            batchEnd = end;
        }
    }
    queueGuard.unlock();

    RunEnd result = RunEnd::Settled;
    const AttemptEnd end = RunAttempts(p, *task, false, markerSeq);
    DropStatement(p);
    outcome = end == AttemptEnd::Ran ? TaskOutcome::Committed : TaskOutcome::Failed;
    if (end == AttemptEnd::Lost) {
        batchOpen = false;
        MarkLinkDown(p, lastLostReason);
        result = RunEnd::Rerun;
    } else if (end != AttemptEnd::Settled && p->transaction && p->transaction->Started()) {
        // A failed task's own work was undone already; its transaction still ends as a normal one,
        // so the next task starts afresh.
        try {
            // The batch closes with its last task, and also when a task outside it comes along
            // (the last batch task may have been taken out of the queue by a caller's time-out).
            if (batchOpen && (task->id >= batchEnd || !task->batch)) {
                batchOpen = false;
                p->transaction->Commit();
                p->transaction.clear();
            } else if (batchOpen) {
                p->transaction->CommitRetain();
            } else if (task->inTransaction) {
                p->transaction->Commit();
                p->transaction.clear();
            }
        } catch (const std::exception& e) {
            batchOpen = false;
            if (IBPP::IsConnectionLost(e)) {
                lastLostReason = e.what();
                MarkLinkDown(p, lastLostReason);
                if (end != AttemptEnd::Ran || !task->inTransaction) {
                    // Nothing of its own was left to commit (it failed, or it needed no commit and
                    // what broke was the batch's closing commit of tasks committed each already).
                } else if (markerSeq != 0) {
                    result = RunEnd::Resolve;
                } else {
                    // Nothing to look up: the answer is lost for good, and the task is not run
                    // again.
                    outcome = TaskOutcome::NotKnownYet;
                    Logf(LOG_ERROR, 0, "DB task %llu: the answer to its commit was lost; whether it was "
                                       "committed cannot be found out",
                         static_cast<unsigned long long>(task->id));
                }
            } else {
                Logf(0, 0, "IBPP:SQLEXCEPTION %s", dblog::Printable(e.what()).c_str());
                std::printf("IBPP:SQLEXCEPTION %s\n", e.what());
                // Whatever the commit left behind cannot be trusted; the next task starts afresh.
                UndoAttempt(p);
                p->transaction.clear();
                outcome = TaskOutcome::Failed;
            }
        }
    }
    // A commit whose answer was lost is told to the hooks once it is found out.
    if (result != RunEnd::Resolve) RunOutcomeHook(p, outcome);
    queueGuard.lock();
    return result;
}

TDBManager::AttemptEnd TDBManager::RunAttempts(TGameDBSrv* p, const DBTransaction& task, bool singleTask,
                                               int64_t& markerSeq)
{
    auto lost = [&](const std::exception& e) {
        if (!IBPP::IsConnectionLost(e)) return false;
        lastLostReason = e.what();
        return true;
    };
    // Settled: the error handling left the transaction as the caller must keep it (rolled back for a
    // rollback request, commit-retained after a lock conflict); a plain failure is ended normally.
    bool settled = false;
    auto failedEnd = [&] { return settled ? AttemptEnd::Settled : AttemptEnd::Failed; };
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        DropStatement(p);
        if (!task.task) break;
        bool failed = false;
        try {
            if (singleTask) {
                dbThreadId.Set(std::this_thread::get_id());
                provider.Set(p);
            }
            const bool inTransaction = task.inTransaction || singleTask;
            if (inTransaction) EnsureTransaction(p, !singleTask && task.readCommitted);
            markerSeq = 0;
            if (task.tracked && inTransaction && marks->table.load() == 1) {
                markerSeq = ++marks->seq;
                WriteMarker(p, markerSeq, singleTask);
            }
            p->statement = IBPP::StatementFactory(p->database, p->transaction);
            p->hookDue = true;
            task.task(p, p->statement, p->transaction);
            return AttemptEnd::Ran;
        } catch (const RollbackTransaction&) {
            if (p->transaction && p->transaction->Started()) {
                try {
                    p->transaction->RollbackRetain();
                } catch (const std::exception& e) {
                    Logf(0, 0, "Rolling back a DB task failed: %s", dblog::Printable(e.what()).c_str());
                    p->transaction.clear();
                    if (lost(e)) return AttemptEnd::Lost;
                }
            }
            return AttemptEnd::Settled;
        } catch (const IBPP::SQLException& e) {
            if (lost(e)) return AttemptEnd::Lost;
            if (IBPP::IsValueRefused(e)) {
                // The same value gets the same answer: the task is not tried again, and its caller
                // gets the failure.
                UndoAttempt(p);
                ReportRefusal(e);
                return failedEnd();
            }
            failed = true;
            UndoAttempt(p);
            if (e.SqlCode() == -913) {
                Logf(0, 0, "Error 913: deadlock detected, waiting... %s", dblog::Printable(e.what()).c_str());
                std::printf("deadlock detected, waiting...\n");
            } else if (e.SqlCode() == -901) {
                Logf(0, 0, "Error 901... %s", dblog::Printable(e.what()).c_str());
            } else {
                settled = false;
                Logf(0, 0, "IBPP:SQLEXCEPTION %s", dblog::Printable(e.what()).c_str());
                std::printf("IBPP:SQLEXCEPTION %s\n", e.what());
                continue;
            }
        } catch (const IBPP::Exception& e) {
            failed = true;
            UndoAttempt(p);
            Logf(0, 0, "Not an engine error : %s", dblog::Printable(e.what()).c_str());
        } catch (const std::exception& e) {
            if (lost(e)) return AttemptEnd::Lost;
            UndoAttempt(p);
            Logf(0, 0, "Exception thrown executing DB %s: %s (SQL is %s)!", singleTask ? "Single task" : "task",
                 dblog::Printable(e.what()).c_str(), dblog::Printable(LastSqlStatement.Get()).c_str());
            return failedEnd();
        } catch (const char* text) {
            UndoAttempt(p);
            Logf(0, 0, "Exception thrown executing DB %s: %s (SQL is %s)!", singleTask ? "Single task" : "task",
                 dblog::Printable(text ? text : "").c_str(), dblog::Printable(LastSqlStatement.Get()).c_str());
            return failedEnd();
        } catch (...) {
            UndoAttempt(p);
            Logf(0, 0, "Unknown exception thrown executing DB %s with SQL %s!", singleTask ? "Single task" : "task",
                 dblog::Printable(LastSqlStatement.Get()).c_str());
            return failedEnd();
        }
        if (failed) {
            settled = true;
            // A fresh transaction context for the next attempt, so it sees what the other side
            // committed; this attempt's own work was undone above.
            CommitRetainQuietly(p);
            MyUtils::SleepMs(PauseMs());
        }
    }
    return failedEnd();
}

void TDBManager::ReportRefusal(const IBPP::SQLException& e)
{
    const std::string refused = e.Refused().empty() ? std::string("a statement") : e.Refused();
    // A refused log row is reported to the file only: a report stored through the same procedure
    // could be refused again, and again.
    const bool logRow = refused.rfind("WRITE_LOG", 0) == 0;
    Logf(logRow ? 0 : LOG_ERROR, 0, "DB task refused for good, not tried again: %s. The server says: %s",
         dblog::Printable(refused).c_str(), dblog::Printable(e.ErrorMessage()).c_str());
}

void TDBManager::WriteMarker(TGameDBSrv* p, int64_t seq, bool singleTask)
{
    if (singleTask) {
        // A connection for one task: nothing to prepare for later.
        IBPP::Statement st = IBPP::StatementFactory(p->database, p->transaction);
        st->ExecuteImmediate("INSERT INTO " + std::string(kMarkerTable) + " (RUN_ID, SEQ) VALUES (" +
                             std::to_string(marks->runId) + ", " + std::to_string(seq) + ")");
        return;
    }
    // Prepared once per connection, then only executed: one round trip per task.
    if (!markerInsert || markerDatabase != p->database) {
        markerInsert = IBPP::StatementFactory(p->database, p->transaction);
        markerInsert->Prepare("INSERT INTO " + std::string(kMarkerTable) + " (RUN_ID, SEQ) VALUES (?, ?)");
        markerDatabase = p->database;
    } else {
        markerInsert->SetTransaction(p->transaction);
    }
    markerInsert->Set(1, marks->runId);
    markerInsert->Set(2, seq);
    markerInsert->Execute();
}

// ------------------------------------------------------------------ connection life

bool TDBManager::BeginSession(TGameDBSrv* p)
{
    Watch(p->database);
    try {
        attachmentId = p->database->AttachmentId();
        if (marks->table.load() < 0 || !marks->oldOnesCleaned) {
            bool there = false;
            // One transaction for the check and the clean-up: on a slow link every round trip counts.
            InOwnTransaction(p, [&](IBPP::Statement& st) {
                there = QueryCount(st, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" +
                                           std::string(kMarkerTable) + "'") > 0;
                if (there)
                    st->ExecuteImmediate("DELETE FROM " + std::string(kMarkerTable) +
                                         " WHERE MARKER_TIME < DATEADD(-" + std::to_string(kMarkerKeepDays) +
                                         " DAY TO CURRENT_TIMESTAMP)");
            });
            if (!there) {
                try {
                    InOwnTransaction(p, [](IBPP::Statement& st) {
                        st->ExecuteImmediate("CREATE TABLE " + std::string(kMarkerTable) +
                                             " (RUN_ID BIGINT NOT NULL, SEQ BIGINT NOT NULL, "
                                             "MARKER_TIME TIMESTAMP DEFAULT CURRENT_TIMESTAMP, "
                                             "CONSTRAINT PK_DB_TASK_MARKERS PRIMARY KEY (RUN_ID, SEQ))");
                    });
                    Logf(LOG_INFO, 0, "Created table %s: lost commit answers can be found out", kMarkerTable);
                    there = true;
                } catch (const std::exception& e) {
                    if (IBPP::IsConnectionLost(e)) throw;
                    // Another station may have made it in the meantime.
                    InOwnTransaction(p, [&](IBPP::Statement& st) {
                        there = QueryCount(st, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" +
                                                   std::string(kMarkerTable) + "'") > 0;
                    });
                    if (!there)
                        Logf(LOG_ERROR, 0, "Table %s missing and cannot be made (%s): a task whose commit answer is "
                                           "lost stays not known",
                             kMarkerTable, dblog::Printable(e.what()).c_str());
                }
            }
            marks->table = there ? 1 : 0;
            marks->oldOnesCleaned = true;
        }
    } catch (const std::exception& e) {
        if (!IBPP::IsConnectionLost(e)) {
            // Not a connection problem: the session goes on without what failed.
            Logf(0, 0, "Starting a database session: %s", e.what());
            if (marks->table.load() < 0) marks->table = 0;
            return true;
        }
        lastLostReason = e.what();
        return false;
    }
    return true;
}

void TDBManager::CloseOnPurpose(TGameDBSrv* p)
{
    // An open batch holds tasks each committed already (commit-retained): its closing commit.
    if (!linkDown && p->transaction && p->transaction->Started()) {
        try {
            p->transaction->Commit();
        } catch (const std::exception& e) {
            Logf(0, 0, "Committing before the database is closed: %s", dblog::Printable(e.what()).c_str());
        }
    }
    batchOpen = false;
    Watch(nullptr);
    markerInsert.clear();
    markerDatabase.clear();
    p->statement.clear();
    p->transaction.clear();
    p->Disconnect();
    linkDown = false;
    connected = false;
    Log(LOG_WARN, 0, "Database connection closed on request; tasks wait until it is reopened");
}

bool TDBManager::CloseDatabase(unsigned waitMs)
{
    // Only a DB thread with a connection of its own can close or reopen it.
    if (!ownConnection.load() || IsDBThread()) return false;
    std::unique_lock lock(queueLock);
    if (!threadStarted || threadEnded) return false;
    if (!closedOnPurpose) {
        linkRequest = LinkRequest::Close;
        queueSignal.notify_all();
    }
    auto closed = [&] { return closedOnPurpose || threadEnded; };
    if (waitMs == 0)
        finishedSignal.wait(lock, closed);
    else
        finishedSignal.wait_for(lock, std::chrono::milliseconds(waitMs), closed);
    return closedOnPurpose;
}

bool TDBManager::ReopenDatabase(unsigned waitMs)
{
    // Only a DB thread with a connection of its own can close or reopen it.
    if (!ownConnection.load() || IsDBThread()) return false;
    std::unique_lock lock(queueLock);
    if (!threadStarted || threadEnded) return false;
    if (closedOnPurpose || linkRequest == LinkRequest::Close) {
        linkRequest = LinkRequest::Reopen;
        queueSignal.notify_all();
    }
    auto open = [&] {
        return threadEnded || (!closedOnPurpose && linkRequest == LinkRequest::None && connected.load());
    };
    if (waitMs == 0)
        finishedSignal.wait(lock, open);
    else
        finishedSignal.wait_for(lock, std::chrono::milliseconds(waitMs), open);
    return open() && !threadEnded;
}

bool TDBManager::IsClosedOnPurpose()
{
    std::lock_guard lock(queueLock);
    return closedOnPurpose;
}

void TDBManager::MarkLinkDown(TGameDBSrv* p, const std::string& reason)
{
    Watch(nullptr);
    markerInsert.clear();
    markerDatabase.clear();
    ForgetConnection(p);
    batchOpen = false;
    if (linkDown) return;
    linkDown = true;
    connected = false;
    downSinceMs = MyUtils::SteadyMillis();
    reconnectAttempts = 0;
    reconnectPauseMs = reconnectMinMs.load();
    {
        std::lock_guard lock(statsLock);
        ++stats.outages;
    }
    Logf(LOG_WARN, 0, "Database connection lost (%s); queued tasks wait until it is back",
         dblog::Printable(reason).c_str());
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(queueLock);
        handler = lossHandler;
    }
    if (handler) {
        try {
            handler(reason);
        } catch (const std::exception& e) {
            Logf(0, 0, "Loss handler failed: %s", e.what());
        }
    }
}

bool TDBManager::Reconnect(TGameDBSrv* p)
{
    ++reconnectAttempts;
    ForgetConnection(p);
    p->connectTimeoutSec = static_cast<int>(connectTimeoutSec.load());
    // The first failed attempt says why, then one in kReconnectsPerReport: an outage of a minute is
    // a few lines, not one every pause.
    p->quietConnectFailure = reconnectAttempts > 1 && reconnectAttempts % kReconnectsPerReport != 0;
    const bool opened = p->OpenDatabase("", "", "", "") == 0;
    p->quietConnectFailure = false;
    if (!opened || !BeginSession(p)) {
        reconnectPauseMs = std::min(reconnectMaxMs.load(), std::max(1u, reconnectPauseMs) * 2);
        return false;
    }
    linkDown = false;
    connected = true;
    const int64_t now = MyUtils::SteadyMillis();
    {
        std::lock_guard lock(statsLock);
        ++stats.reconnects;
        stats.lastBackAtMs = now;
    }
    Logf(LOG_INFO, 0, "Database connection back after %.1f s (%u attempts)",
         static_cast<double>(now - downSinceMs) / 1000.0, reconnectAttempts);
    std::function<void()> handler;
    {
        std::lock_guard lock(queueLock);
        handler = reconnectHandler;
    }
    if (handler) {
        try {
            handler();
        } catch (const std::exception& e) {
            Logf(0, 0, "Reconnect handler failed: %s", e.what());
        }
    }
    return true;
}

TaskOutcome TDBManager::ResolveMarker(TGameDBSrv* p, int64_t seq, int64_t attachment)
{
    // The broken connection is ended by the server on request; once it is gone, its transaction
    // has surely ended one way or the other, and a transaction started after that sees its marker
    // exactly when it committed.
    InOwnTransaction(p, [&](IBPP::Statement& st) {
        st->ExecuteImmediate("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + std::to_string(attachment));
    });
    const int64_t deadline = MyUtils::SteadyMillis() + resolveWaitMs.load();
    for (;;) {
        int64_t still = 0;
        InOwnTransaction(p, [&](IBPP::Statement& st) {
            still = QueryCount(st, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " +
                                       std::to_string(attachment));
        });
        if (still == 0) break;
        if (MyUtils::SteadyMillis() >= deadline || (workThreadData && workThreadData->stop.load()))
            return TaskOutcome::NotKnownYet;
        MyUtils::SleepMs(50);
    }
    int64_t found = 0;
    InOwnTransaction(p, [&](IBPP::Statement& st) {
        found = QueryCount(st, "SELECT COUNT(*) FROM " + std::string(kMarkerTable) + " WHERE RUN_ID = " +
                                   std::to_string(marks->runId) + " AND SEQ = " + std::to_string(seq));
    });
    return found > 0 ? TaskOutcome::Committed : TaskOutcome::Failed;
}

bool TDBManager::ResolvePending(TGameDBSrv* p)
{
    TaskOutcome outcome;
    try {
        outcome = ResolveMarker(p, pending->seq, pending->attachment);
    } catch (const std::exception& e) {
        if (IBPP::IsConnectionLost(e)) {
            lastLostReason = e.what();
            MarkLinkDown(p, lastLostReason);
        } else {
            Logf(0, 0, "Looking up the outcome of DB task %llu: %s",
                 static_cast<unsigned long long>(pending->task->id), e.what());
        }
        return false;
    }
    if (outcome == TaskOutcome::NotKnownYet) {
        if (!pending->waitLogged)
            Logf(LOG_WARN, 0, "DB task %llu: waiting for the server to end the broken connection before its "
                              "outcome is looked up",
                 static_cast<unsigned long long>(pending->task->id));
        pending->waitLogged = true;
        return false;
    }
    {
        std::lock_guard lock(statsLock);
        ++(outcome == TaskOutcome::Committed ? stats.resolvedCommitted : stats.resolvedFailed);
    }
    Logf(LOG_WARN, 0, "DB task %llu: the answer to its commit was lost; it %s",
         static_cast<unsigned long long>(pending->task->id),
         outcome == TaskOutcome::Committed ? "was committed" : "was not committed");
    std::unique_ptr<Pending> done = std::move(pending);
    marks->settledSeq = done->seq;
    RunOutcomeHook(p, outcome);
    FinishTask(done->task, outcome);
    return true;
}

void TDBManager::CleanMarkers(TGameDBSrv* p, bool force)
{
    if (marks->table.load() != 1 || marks->settledSeq <= marks->cleanedSeq) return;
    if (!force && marks->settledSeq - marks->cleanedSeq < kMarkerCleanupEvery) return;
    const int64_t upTo = marks->settledSeq;
    try {
        InOwnTransaction(p, [&](IBPP::Statement& st) {
            st->ExecuteImmediate("DELETE FROM " + std::string(kMarkerTable) + " WHERE RUN_ID = " +
                                 std::to_string(marks->runId) + " AND SEQ <= " + std::to_string(upTo));
        });
        marks->cleanedSeq = upTo;
    } catch (const std::exception& e) {
        // They are deleted with the next ones; a lost connection shows with the next task.
        Logf(0, 0, "Deleting settled task markers: %s", e.what());
    }
}

// ------------------------------------------------------------------ request time-out

void TDBManager::Watch(const IBPP::Database& db)
{
    {
        std::lock_guard lock(watchLock);
        watched = db;
    }
    watchSignal.notify_all();
}

void TDBManager::WatchdogThread()
{
    std::unique_lock lock(watchLock);
    while (!watchStop) {
        const unsigned limit = requestTimeoutMs.load();
        if (!watched || limit == 0) {
            watchSignal.wait_for(lock, std::chrono::milliseconds(1000));
            continue;
        }
        const int64_t since = watched->BusySinceMs();
        if (since != 0 && MyUtils::SteadyMillis() - since > static_cast<int64_t>(limit)) {
            IBPP::Database cut = watched;
            lock.unlock();
            cut->Abort();
            {
                std::lock_guard s(statsLock);
                ++stats.requestsCut;
            }
            Logf(LOG_WARN, 0, "Database request without answer for %u ms: connection cut", limit);
            lock.lock();
            // The DB thread notices the cut with the failed request and publishes the next connection.
            if (watched == cut) watched.clear();
            continue;
        }
        watchSignal.wait_for(lock, std::chrono::milliseconds(std::clamp(limit / 4, 10u, 1000u)));
    }
}

void TDBManager::StopWatchdog()
{
    {
        std::lock_guard lock(watchLock);
        watchStop = true;
        watched.clear();
    }
    watchSignal.notify_all();
    if (watchdog.joinable()) watchdog.join();
}

// ------------------------------------------------------------------ single-task mode

struct TDBManager::SingleTaskData {
    std::shared_ptr<WorkThreadData> owner;
    std::shared_ptr<WorkThreadData> settings;
    std::shared_ptr<ThreadSafeProperty<unsigned>> counter;
    Semaphore connectedSignal;
    ThreadSafeProperty<bool> abandoned{false};
    std::shared_ptr<DBTransaction> task;
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    TaskOutcome outcome = TaskOutcome::Failed;   // set by a joined thread
};

void TDBManager::SingleTaskLoop(WorkThreadData& data)
{
    std::unique_lock lock(queueLock);
    while (!data.stop) {
        queueSignal.wait(lock, [&] { return data.stop || !queue.empty(); });
        if (data.stop) break;
        std::shared_ptr<DBTransaction> task = queue.front();
        task->taken = true;
        task->running = true;
        lock.unlock();
        RunSingleTask(task);
        lock.lock();
        task->running = false;
        finishedSignal.notify_all();
    }
}

void TDBManager::RunSingleTask(const std::shared_ptr<DBTransaction>& task)
{
    {
        ScopedLock guard(singleTaskThreads.get());
        if (singleTaskThreads->Value() >= maxLoadTries) {
            FinishTask(task, TaskOutcome::Failed);
            return;
        }
        ++singleTaskThreads->Value();
    }
    auto data = std::make_shared<SingleTaskData>();
    data->owner = workThreadData;
    data->settings = SnapshotSettings();
    data->counter = singleTaskThreads;
    data->task = task;
    std::unique_ptr<ScopedLock> hold = std::make_unique<ScopedLock>(&data->abandoned);
    std::thread t(&TDBManager::SingleTaskThread, this, data);
    NameThread(t, "DB Single task");
    if (data->connectedSignal.WaitFor(connectWaitMs.load())) {
        hold.reset();
        t.join();
        FinishTask(task, data->outcome);
    } else {
        data->abandoned.Value() = true;
        hold.reset();
        // Set here rather than by the abandoned thread, which must not touch the manager again.
        connected = false;
        AbandonedThreads::Get().Add(std::move(t), data->ended);
        FinishTask(task, TaskOutcome::Failed);
    }
}

int TDBManager::SingleTaskThread(TDBManager* self, std::shared_ptr<SingleTaskData> data)
{
    int result = -1;
    std::unique_ptr<TGameDBSrv> p(data->settings->factory ? data->settings->factory() : nullptr);
    if (p && ConnectWith(p.get(), *data->settings) == 0) {
        data->connectedSignal.Post();
        // Waits until the DB thread has decided between joining this thread and abandoning it;
        // only a joined thread may touch the manager.
        bool skip = data->abandoned.Get() || (data->owner && data->owner->stop.load());
        if (!skip) {
            int64_t attachment = 0;
            try {
                attachment = p->database->AttachmentId();
                if (self->marks->table.load() < 0) self->BeginSession(p.get());
            } catch (const std::exception& e) {
                Logf(0, 0, "Starting a database session: %s", e.what());
            }
            self->Watch(p->database);
            int64_t markerSeq = 0;
            const AttemptEnd end = self->RunAttempts(p.get(), *data->task, true, markerSeq);
            DropStatement(p.get());
            if (end != AttemptEnd::Settled && end != AttemptEnd::Lost && p->transaction &&
                p->transaction->Started()) {
                try {
                    p->transaction->Commit();
                    if (end == AttemptEnd::Ran) {
                        data->outcome = TaskOutcome::Committed;
                        result = 0;
                    }
                } catch (const std::exception& e) {
                    Logf(0, 0, "IBPP:SQLEXCEPTION %s", dblog::Printable(e.what()).c_str());
                    data->outcome = TaskOutcome::Failed;
                    if (end == AttemptEnd::Ran && IBPP::IsConnectionLost(e)) {
                        data->outcome = TaskOutcome::NotKnownYet;
                        // Found out on a connection of its own, as the task's one is broken.
                        std::unique_ptr<TGameDBSrv> q(data->settings->factory());
                        if (markerSeq != 0 && q && ConnectWith(q.get(), *data->settings) == 0) {
                            try {
                                data->outcome = self->ResolveMarker(q.get(), markerSeq, attachment);
                            } catch (const std::exception& r) {
                                Logf(0, 0, "Looking up the outcome of DB task %llu: %s",
                                     static_cast<unsigned long long>(data->task->id), r.what());
                            }
                        }
                        if (data->outcome == TaskOutcome::NotKnownYet)
                            Logf(LOG_ERROR, 0, "DB task %llu: the answer to its commit was lost and could not be "
                                               "found out",
                                 static_cast<unsigned long long>(data->task->id));
                    }
                }
            }
            RunOutcomeHook(p.get(), data->outcome);
            p->statement.clear();
            p->transaction.clear();
            p->Disconnect();
            self->Watch(nullptr);
            self->provider.Set(nullptr);
            // The thread is about to end and its id may be given to another thread later.
            self->dbThreadId.Set(std::thread::id());
            self->connected = true;
        } else if (!data->abandoned.Get()) {
            self->connected = false;
        }
    }
    p.reset();
    {
        ScopedLock guard(data->counter.get());
        --data->counter->Value();
    }
    *data->ended = true;
    return result;
}
