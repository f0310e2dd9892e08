#include "db/TDBManager.h"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"

namespace {

constexpr int kAttempts = 10;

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
        Logf(0, 0, "%s failed: %s", what, e.what());
        p->transaction.clear();
    }
}

// Undoes what the failed attempt did in the transaction (it holds nothing else at that point:
// every earlier task was committed, commit-retained or rolled back before this one started).
void UndoAttempt(TGameDBSrv* p)
{
    RetainQuietly(p, &IBPP::ITransaction::RollbackRetain, "Rolling back a failed DB task");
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

} // namespace

// ------------------------------------------------------------------ module

TDBManager::TDBManager()
    : providerFactory([] { return new TGameDBSrv(); }),
      singleTaskThreads(std::make_shared<ThreadSafeProperty<unsigned>>(0u))
{
    if (!IBPP::CheckVersion(0x02050301)) throw "IBPP Invalid version.";
}

TDBManager::~TDBManager()
{
    Stop();
}

void TDBManager::SetProviderFactory(ProviderFactory factory)
{
    providerFactory = std::move(factory);
}

unsigned TDBManager::PauseMs() const
{
    return retryPause ? retryPause() : static_cast<unsigned>(100 + random() % 400);
}

std::shared_ptr<TDBManager::WorkThreadData> TDBManager::SnapshotSettings()
{
    auto data = std::make_shared<WorkThreadData>();
    data->factory = providerFactory;
    data->server = server;
    data->databaseName = databaseName;
    data->user = user;
    data->password = password;
    data->ownConnection = ownConnection.load();
    return data;
}

int TDBManager::ConnectWith(TGameDBSrv* p, const WorkThreadData& settings)
{
    if (!settings.databaseName.empty()) p->databaseName = settings.databaseName;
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
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        provider.Set(nullptr);
        {
            std::lock_guard lock(queueLock);
            threadEnded = false;
        }
        auto data = SnapshotSettings();
        workThreadData = data;
        dbThread = std::thread(&TDBManager::WorkThread, this, data);
        NameThread(dbThread, "DB thread");
        if (ownConnection.load()) {
            if (data->loaded.WaitFor(connectWaitMs.load())) {
                result = 0;
            } else {
                data->stop = true;
                dbThread.detach();
                std::printf("TDBManager:: Cannot load DB manager in try %u/%u!!\n", i, maxLoadTries);
                result = -1;
            }
            data->start.Post();
        } else {
            result = 0;
        }
    }
    if (result != 0) workThreadData.reset();
    return result;
}

int32_t TDBManager::Stop()
{
    if (!dbThread.joinable() || !workThreadData) return 0;
    uint64_t last;
    {
        std::lock_guard lock(queueLock);
        last = taskCounter;
    }
    WaitForTask(last, 0);
    workThreadData->stop = true;
    {
        std::lock_guard lock(queueLock);
    }
    queueSignal.notify_all();
    dbThread.join();
    workThreadData.reset();
    return 0;
}

int32_t TDBManager::Unload()
{
    Stop();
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
        },
        0, false, false, false);
}

// ------------------------------------------------------------------ queue

uint64_t TDBManager::Enqueue(Task task, bool batch, bool inTransaction, bool readCommitted)
{
    uint64_t id;
    {
        std::lock_guard lock(queueLock);
        auto entry = std::make_shared<DBTransaction>();
        entry->id = id = ++taskCounter;
        entry->task = std::move(task);
        entry->batch = batch;
        entry->inTransaction = inTransaction;
        entry->readCommitted = readCommitted;
        // After the DB thread has ended nothing would run the task: it counts as finished unrun.
        if (threadEnded)
            lastFinishedId = id;
        else
            queue.push_back(std::move(entry));
    }
    queueSignal.notify_one();
    return id;
}

int TDBManager::WaitForTask(uint64_t id, unsigned waitMs)
{
    std::unique_lock lock(queueLock);
    if (id <= lastFinishedId) return 1;
    auto queued = [&] {
        for (const auto& t : queue)
            if (t->id == id) return true;
        return false;
    };
    if (!queued()) return 0;
    // Tasks end in queue order, so the task has ended once lastFinishedId reached it.
    auto done = [&] { return lastFinishedId >= id || !queued(); };
    if (waitMs == 0) {
        finishedSignal.wait(lock, done);
    } else if (!finishedSignal.wait_for(lock, std::chrono::milliseconds(waitMs), done)) {
        // A task not taken yet never runs; one that is running ends normally.
        queue.remove_if([&](const std::shared_ptr<DBTransaction>& t) { return t->id == id && !t->taken; });
        return 0;
    }
    return lastFinishedId >= id ? 1 : 0;
}

void TDBManager::ExecuteAndWait(Task task, unsigned waitMs, bool batch, bool inTransaction, bool readCommitted)
{
    if (IsDBThread()) {
        // In place: the work belongs to the calling task's transaction; no attempts, no commit.
        ScopedLock guard(&provider);
        TGameDBSrv* p = provider.Value();
        IBPP::Ptr<IBPP::IStatement> st;
        IBPP::Ptr<IBPP::ITransaction> noTransaction;
        if (p && p->database) st = IBPP::StatementFactory(p->database, p->transaction);
        task(p, st, p ? p->transaction : noTransaction);
        return;
    }
    uint64_t id = Enqueue(std::move(task), batch, inTransaction, readCommitted);
    WaitForTask(id, waitMs);
}

void TDBManager::FinishTask(const std::shared_ptr<DBTransaction>& task)
{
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
    IBPP::GDSVersion();   // loads the client library before anything else uses it
    const bool own = data->ownConnection;
    TGameDBSrv* own_provider = nullptr;
    if (own) {
        std::unique_ptr<TGameDBSrv> p(data->factory ? data->factory() : nullptr);
        bool ok = p && ConnectWith(p.get(), *data) == 0;
        if (ok) data->loaded.Post();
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
    }

    std::unique_lock lock(queueLock);
    while (!data->stop) {
        queueSignal.wait(lock, [&] { return data->stop || !queue.empty(); });
        if (data->stop) break;
        std::shared_ptr<DBTransaction> task = queue.front();
        task->taken = true;
        if (own) {
            RunOwnConnection(task, lock);   // releases and retakes the lock
            lock.unlock();
        } else {
            lock.unlock();
            RunSingleTask(task);
        }
        FinishTask(task);
        lock.lock();
    }
    // Tasks queued after Stop's last wait are not run; their callers must not wait forever.
    threadEnded = true;
    if (!queue.empty()) {
        lastFinishedId = taskCounter;
        queue.clear();
    }
    lock.unlock();
    finishedSignal.notify_all();

    if (own_provider) {
        provider.Set(nullptr);
        own_provider->transaction.clear();
        own_provider->statement.clear();
        own_provider->Disconnect();
        delete own_provider;
    }
}

void TDBManager::RunOwnConnection(const std::shared_ptr<DBTransaction>& task, std::unique_lock<std::mutex>& queueGuard)
{
    TGameDBSrv* p = provider.Get();
    bool startFailed = false;
    if (task->inTransaction) {
        try {
            EnsureTransaction(p, task->readCommitted);
        } catch (const std::exception& e) {
            Logf(0, 0, "IBPP:SQLEXCEPTION %s", e.what());
            startFailed = true;
        }
        if (!batchOpen && task->batch && queue.size() >= 2) {
            auto it = std::next(queue.begin());
            uint64_t end = 0;
            for (; it != queue.end() && (*it)->batch; ++it) end = (*it)->id;
            if (end != 0) {
                batchOpen = true;
                batchEnd = end;
            }
        }
    }
    queueGuard.unlock();

    bool settled = RunAttempts(p, *task, false);
    (void)startFailed;
    DropStatement(p);
    if (!settled && p->transaction && p->transaction->Started()) {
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
            Logf(0, 0, "IBPP:SQLEXCEPTION %s", e.what());
            std::printf("IBPP:SQLEXCEPTION %s\n", e.what());
            // Whatever the commit left behind cannot be trusted; the next task starts afresh.
            UndoAttempt(p);
            p->transaction.clear();
            batchOpen = false;
        }
    }
    queueGuard.lock();
}

bool TDBManager::RunAttempts(TGameDBSrv* p, const DBTransaction& task, bool singleTask)
{
    bool settled = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        DropStatement(p);
        if (!task.task) break;
        bool failed = false;
        try {
            if (singleTask) {
                dbThreadId.Set(std::this_thread::get_id());
                provider.Set(p);
            }
            if (task.inTransaction || singleTask) EnsureTransaction(p, !singleTask && task.readCommitted);
            p->statement = IBPP::StatementFactory(p->database, p->transaction);
            task.task(p, p->statement, p->transaction);
            // A retried task that got through is committed like any other.
            settled = false;
            return settled;
        } catch (const RollbackTransaction&) {
            if (p->transaction && p->transaction->Started()) {
                try {
                    p->transaction->RollbackRetain();
                } catch (const std::exception& e) {
                    Logf(0, 0, "Rolling back a DB task failed: %s", e.what());
                    p->transaction.clear();
                }
            }
            return true;
        } catch (const IBPP::SQLException& e) {
            failed = true;
            UndoAttempt(p);
            if (e.SqlCode() == -913) {
                Logf(0, 0, "Error 913: deadlock detected, waiting... %s", e.what());
                std::printf("deadlock detected, waiting...\n");
            } else if (e.SqlCode() == -901) {
                Logf(0, 0, "Error 901... %s", e.what());
            } else {
                Logf(0, 0, "IBPP:SQLEXCEPTION %s", e.what());
                std::printf("IBPP:SQLEXCEPTION %s\n", e.what());
                continue;
            }
            settled = true;
        } catch (const IBPP::Exception& e) {
            failed = true;
            UndoAttempt(p);
            Logf(0, 0, "Not an engine error : %s", e.what());
            settled = true;
        } catch (const std::exception& e) {
            UndoAttempt(p);
            if (singleTask)
                Logf(0, 0, "Exception thrown executing DB Single task: %s (SQL is %s)!", e.what(),
                     LastSqlStatement.Get().c_str());
            else
                Logf(0, 0, "Exception thrown executing DB task: %s (SQL is %s)!", e.what(),
                     LastSqlStatement.Get().c_str());
            return settled;
        } catch (...) {
            UndoAttempt(p);
            if (singleTask)
                Logf(0, 0, "Unknown exception thrown executing DB Single task with SQL %s!",
                     LastSqlStatement.Get().c_str());
            else
                Logf(0, 0, "Unknown exception thrown executing DB task with SQL %s!", LastSqlStatement.Get().c_str());
            return settled;
        }
        if (failed) {
            // A fresh transaction context for the next attempt, so it sees what the other side
            // committed; this attempt's own work was undone above.
            CommitRetainQuietly(p);
            std::this_thread::sleep_for(std::chrono::milliseconds(PauseMs()));
        }
    }
    return settled;
}

// ------------------------------------------------------------------ single-task mode

struct TDBManager::SingleTaskData {
    std::shared_ptr<WorkThreadData> owner;
    std::shared_ptr<WorkThreadData> settings;
    std::shared_ptr<ThreadSafeProperty<unsigned>> counter;
    Semaphore connectedSignal;
    ThreadSafeProperty<bool> abandoned{false};
    std::shared_ptr<DBTransaction> task;
};

void TDBManager::RunSingleTask(const std::shared_ptr<DBTransaction>& task)
{
    {
        ScopedLock guard(singleTaskThreads.get());
        if (singleTaskThreads->Value() >= maxLoadTries) return;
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
    } else {
        data->abandoned.Value() = true;
        t.detach();
        hold.reset();
        // Set here rather than by the abandoned thread, which must not touch the manager again.
        connected = false;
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
            bool settled = self->RunAttempts(p.get(), *data->task, true);
            DropStatement(p.get());
            if (!settled && p->transaction && p->transaction->Started()) {
                try {
                    p->transaction->Commit();
                    result = 0;
                } catch (const std::exception& e) {
                    Logf(0, 0, "IBPP:SQLEXCEPTION %s", e.what());
                }
            }
            p->transaction.clear();
            self->provider.Set(nullptr);
            // The thread is about to end and its id may be given to another thread later.
            self->dbThreadId.Set(std::thread::id());
            self->connected = true;
        } else if (!data->abandoned.Get()) {
            self->connected = false;
        }
    }
    p.reset();
    ScopedLock guard(data->counter.get());
    --data->counter->Value();
    return result;
}
