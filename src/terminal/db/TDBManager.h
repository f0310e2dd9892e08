#pragma once
// The DB manager module: every database access of the station is a task handed to it. Its "DB
// thread" holds the provider (the connection), takes the queued tasks one by one in queue order,
// runs each in a Firebird transaction, retries it on lock conflicts and commits or rolls it back.
// Callers wait for their task (with or without a time-out) or leave it to run; a task already
// running on the DB thread that asks for more database work gets it run at once, in place, in its
// own transaction.
//
// Single-task mode (ownConnection false before Load): the DB thread holds no connection; each task
// runs on a short-lived "DB Single task" thread with a fresh connection, and the DB thread waits
// for that connection at most connectWaitMs.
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
#include "fwk/app/TAppModule.h"
#include "fwk/base/Semaphore.h"
#include "fwk/base/ThreadSafeProperty.h"

class TDBManager : public wsfwk_sdl2::TAppModule {
public:
    using Task = std::function<void(TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&)>;
    using ProviderFactory = std::function<TGameDBSrv*()>;

    using Semaphore = MyUtils::Semaphore;

    // One queued task.
    struct DBTransaction {
        uint64_t id = 0;
        Task task;
        bool batch = false;
        bool inTransaction = false;
        bool readCommitted = false;
        bool taken = false;   // the DB thread has started it (under queueLock)
    };

    // Start-up record of one DB thread (one per start attempt of Load). Shared with the thread, so
    // a thread given up by Load keeps its own record; it also carries copies of the connection
    // settings so such a thread never reaches back into the manager.
    struct WorkThreadData {
        std::atomic<bool> stop{false};
        Semaphore start;
        Semaphore loaded;
        ProviderFactory factory;
        std::string server, databaseName, user, password;
        bool ownConnection = true;
    };

    TDBManager();
    ~TDBManager() override;

    void SetProviderFactory(ProviderFactory factory);

    int32_t Load(void* startData) override;
    int32_t Stop() override;
    int32_t Unload() override;

    // Copies databaseName (when set) into the provider and connects it. 0 connected, -1 not.
    int ConnectProvider(TGameDBSrv* provider);

    uint64_t Enqueue(Task task, bool batch, bool inTransaction, bool readCommitted);
    // 1 when the task has finished; 0 when no task of that id is queued or the wait timed out.
    // waitMs 0 waits without limit. A time-out removes the task when it has not started yet.
    int WaitForTask(uint64_t id, unsigned waitMs);
    void ExecuteAndWait(Task task, unsigned waitMs, bool batch, bool inTransaction, bool readCommitted);
    bool IsTaskFinished(uint64_t id);
    bool IsConnected() const { return connected.load(); }
    bool IsDBThread() const;
    // Own-connection mode: hands the current settings to the provider for its next (re)open.
    void UpdateConnectionChanges();

    // Runs a task that returns a value and waits for it (waitMs 0: no limit). Any failure, a
    // time-out or a missing provider give def; a result that arrives after the caller stopped
    // waiting is dropped. Called on the DB thread, the task runs at once in the running task's
    // transaction and its exceptions go to the calling task.
    template <class P, class R, class F>
    R ExecuteSync(F&& task, const R& def, unsigned waitMs = 0, bool batch = false, bool inTransaction = true,
                  bool readCommitted = false);
    // The same without a result, waiting without limit.
    template <class P = TGameDBSrv, class F>
    void ExecuteSync(F&& task, bool batch = false, bool inTransaction = true, bool readCommitted = false);
    // Queues the task and returns its id; done (may be empty) runs on the thread that ran the task,
    // after an attempt that returned normally. Never waits, also on the DB thread.
    template <class P = TGameDBSrv, class F>
    uint64_t ExecuteAsync(F&& task, std::function<void()> done = {}, bool batch = true, bool inTransaction = true,
                          bool readCommitted = false);

    // Settings the owner sets directly (see the class comment).
    std::atomic<bool> ownConnection{true};
    std::atomic<unsigned> connectWaitMs{500};
    std::string server, databaseName, user, password;   // user and password scrambled
    unsigned maxLoadTries = 10;

    // Pause after a lock conflict or lost connection before the next attempt, in milliseconds
    // (default 100 to 499, random). Tests shorten it.
    std::function<unsigned()> retryPause;

private:
    struct SingleTaskData;

    void WorkThread(std::shared_ptr<WorkThreadData> data);
    void RunOwnConnection(const std::shared_ptr<DBTransaction>& task, std::unique_lock<std::mutex>& queueGuard);
    void RunSingleTask(const std::shared_ptr<DBTransaction>& task);
    static int SingleTaskThread(TDBManager* self, std::shared_ptr<SingleTaskData> data);
    // Runs the attempts of a task on a provider; true when the error handling settled the
    // transaction (then it is not committed by the caller).
    bool RunAttempts(TGameDBSrv* p, const DBTransaction& task, bool singleTask);
    void FinishTask(const std::shared_ptr<DBTransaction>& task);
    static int ConnectWith(TGameDBSrv* provider, const WorkThreadData& settings);
    std::shared_ptr<WorkThreadData> SnapshotSettings();
    unsigned PauseMs() const;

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

    ProviderFactory providerFactory;
    // Single-task threads started and not yet ended; shared with them, as an abandoned thread may
    // outlive the manager.
    std::shared_ptr<ThreadSafeProperty<unsigned>> singleTaskThreads;

    bool batchOpen = false;   // DB thread only
    uint64_t batchEnd = 0;    // DB thread only
};

namespace dbtask_detail {
// Shared between a waiting caller and its queued task: the task writes its result only while the
// caller still waits.
template <class R>
struct ResultBox {
    std::mutex mutex;
    bool open = true;
    bool set = false;
    R value;
    explicit ResultBox(const R& def) : value(def) {}
};
} // namespace dbtask_detail

template <class P, class R, class F>
R TDBManager::ExecuteSync(F&& task, const R& def, unsigned waitMs, bool batch, bool inTransaction, bool readCommitted)
{
    if (IsDBThread()) {
        R result = def;
        ExecuteAndWait(
            [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>& tr) {
                P* typed = static_cast<P*>(p);
                if (!typed) throw "Provider is not of this type!";
                result = task(typed, st, tr);
            },
            waitMs, batch, inTransaction, readCommitted);
        return result;
    }
    auto box = std::make_shared<dbtask_detail::ResultBox<R>>(def);
    Task wrapper = [box, fn = std::forward<F>(task)](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st,
                                                       IBPP::Ptr<IBPP::ITransaction>& tr) mutable {
        P* typed = static_cast<P*>(p);
        if (!typed) throw "Provider is not of this type!";
        R value = fn(typed, st, tr);
        std::lock_guard lock(box->mutex);
        if (box->open) {
            box->value = std::move(value);
            box->set = true;
        }
    };
    uint64_t id = Enqueue(std::move(wrapper), batch, inTransaction, readCommitted);
    int finished = WaitForTask(id, waitMs);
    std::lock_guard lock(box->mutex);
    box->open = false;
    return (finished == 1 && box->set) ? box->value : def;
}

template <class P, class F>
void TDBManager::ExecuteSync(F&& task, bool batch, bool inTransaction, bool readCommitted)
{
    ExecuteAndWait(
        [fn = std::forward<F>(task)](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st,
                                     IBPP::Ptr<IBPP::ITransaction>& tr) mutable {
            P* typed = static_cast<P*>(p);
            if (!typed) throw "Provider is not of this type!";
            fn(typed, st, tr);
        },
        0, batch, inTransaction, readCommitted);
}

template <class P, class F>
uint64_t TDBManager::ExecuteAsync(F&& task, std::function<void()> done, bool batch, bool inTransaction,
                                  bool readCommitted)
{
    return Enqueue(
        [fn = std::forward<F>(task), done = std::move(done)](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st,
                                                             IBPP::Ptr<IBPP::ITransaction>& tr) mutable {
            P* typed = static_cast<P*>(p);
            if (!typed) throw "Provider is not of this type!";
            fn(typed, st, tr);
            if (done) done();
        },
        batch, inTransaction, readCommitted);
}
