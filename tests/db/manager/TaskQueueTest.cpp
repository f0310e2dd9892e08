// The DB thread's queue: order and ids, waiting with and without time-outs, typed results,
// batches sharing a transaction, nested tasks in place, asynchronous tasks and the life cycle.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "support/db/TestDatabase.h"
#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/WaitFor.h"

using stationtest::Gate;
using Stmt = IBPP::Ptr<IBPP::IStatement>;
using Tr = IBPP::Ptr<IBPP::ITransaction>;

namespace {

int64_t Scalar(Stmt& st, const std::string& sql)
{
    st->Execute(sql);
    int64_t v = -1;
    if (st->Fetch()) st->Get(1, v);
    return v;
}

class TaskQueue : public ::testing::Test {
protected:
    void SetUp() override { mgr = stationtest::MakeManager(); }
    std::unique_ptr<TDBManager> mgr;
};

TEST_F(TaskQueue, TasksRunInQueueOrderWithAscendingIds)
{
    Gate gate;
    std::vector<int> order;
    uint64_t first = mgr->ExecuteAsync([&](TGameDBSrv*, Stmt&, Tr&) { gate.Wait(); });
    std::vector<uint64_t> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(mgr->ExecuteAsync([&order, i](TGameDBSrv*, Stmt&, Tr&) { order.push_back(i); }));
    gate.Open();
    EXPECT_EQ(mgr->WaitForTask(ids.back(), 0), 1);
    EXPECT_EQ(first, 1u);
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], first + 1 + i);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(mgr->IsTaskFinished(ids.back()));
}

TEST_F(TaskQueue, WaitForTaskAnswersAtOnceForFinishedAndUnknownIds)
{
    uint64_t id = mgr->ExecuteAsync([](TGameDBSrv*, Stmt&, Tr&) {});
    ASSERT_EQ(mgr->WaitForTask(id, 0), 1);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(mgr->WaitForTask(id, 60000), 1);         // finished already
    EXPECT_EQ(mgr->WaitForTask(id + 100, 60000), 0);   // never queued
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30)) << "neither call waited";
}

TEST_F(TaskQueue, ExecuteSyncGivesTheTaskResultRunOnTheDBThread)
{
    std::thread::id ranOn;
    int v = mgr->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv*, Stmt& st, Tr&) {
            ranOn = std::this_thread::get_id();
            return static_cast<int>(Scalar(st, "SELECT RES_VALUE FROM STATION_PING(5)"));
        },
        -1);
    EXPECT_EQ(v, 5);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(mgr->IsDBThread());
    EXPECT_TRUE(mgr->IsConnected());
}

TEST_F(TaskQueue, TimedOutWaiterRemovesATaskNotYetRunAndTheNextOneStillRuns)
{
    Gate gate;
    mgr->ExecuteAsync([&](TGameDBSrv*, Stmt&, Tr&) { gate.Wait(); });
    std::atomic<bool> ranB{false};
    auto t0 = std::chrono::steady_clock::now();
    int b = mgr->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv*, Stmt&, Tr&) {
            ranB = true;
            return 1;
        },
        -1, 100);
    auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(b, -1);
    EXPECT_GE(waited, std::chrono::milliseconds(100));
    std::atomic<bool> ranC{false};
    uint64_t c = mgr->ExecuteAsync([&](TGameDBSrv*, Stmt&, Tr&) { ranC = true; });
    gate.Open();
    EXPECT_EQ(mgr->WaitForTask(c, 0), 1);
    EXPECT_TRUE(ranC);
    EXPECT_FALSE(ranB) << "a task removed by its waiter's time-out must never run";
}

TEST_F(TaskQueue, LateResultOfARunningTaskNeverReachesTheCaller)
{
    // The caller must time out while its task runs. Whether the DB thread takes the task before the
    // caller's time-out is up to the scheduler: a task it had not taken yet is removed (see above)
    // and the test tries again with a longer time-out, until one try sees its task run.
    bool ranLate = false;
    for (unsigned waitMs = 100; !ranLate && waitMs <= 12800; waitMs *= 2) {
        Gate started("the task to start"), release("the test to release the task");
        auto box = std::make_shared<int>(0);
        int r = 0;
        stationtest::WaitingThread caller("the caller of ExecuteSync", [&] {
            r = mgr->ExecuteSync<TGameDBSrv, int>(
                [&, box](TGameDBSrv*, Stmt&, Tr&) {
                    started.Open();
                    release.Wait();
                    return 42;
                },
                -7, waitMs);
        });
        caller.Join(waitMs + stationtest::kWaitMs);   // timed out: its task runs (or was removed untouched)
        EXPECT_EQ(r, -7);
        release.Open();
        // The task ends normally and counts as finished; the task after it runs, so the task
        // before it has either run or been removed by now.
        int next = mgr->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, Stmt&, Tr&) { return 3; }, -1);
        EXPECT_EQ(next, 3);
        EXPECT_EQ(r, -7);
        ranLate = started.IsOpen();
    }
    EXPECT_TRUE(ranLate) << "the DB thread never took a task within its caller's time-out";
}

TEST_F(TaskQueue, BatchTasksShareOneTransactionUntilTheLastOfTheRun)
{
    Gate gate;
    mgr->ExecuteAsync([&](TGameDBSrv*, Stmt&, Tr&) { gate.Wait(); }, {}, false, false, false);
    // The transactions are kept alive here, so a new one cannot reuse an old one's address.
    std::vector<Tr> trs;
    std::mutex m;
    auto record = [&](TGameDBSrv*, Stmt&, Tr& tr) {
        std::lock_guard lock(m);
        trs.push_back(tr);
    };
    for (int i = 0; i < 3; ++i) mgr->ExecuteAsync(record, {}, true, true, false);
    uint64_t last = mgr->ExecuteAsync(record, {}, false, true, false);   // not part of the batch
    gate.Open();
    ASSERT_EQ(mgr->WaitForTask(last, 0), 1);
    ASSERT_EQ(trs.size(), 4u);
    EXPECT_EQ(trs[0], trs[1]);
    EXPECT_EQ(trs[1], trs[2]);
    EXPECT_NE(trs[2], trs[3]) << "the batch's transaction is committed and dropped with its last task";
}

TEST_F(TaskQueue, BatchWorkIsCommittedWhenTheBatchEnds)
{
    IBPP::Database check = stationtest::TestDatabase::Get().Connect();
    mgr->ExecuteSync<TGameDBSrv>([](TGameDBSrv* p, Stmt&, Tr&) {
        p->ExecuteSQL("RECREATE TABLE BATCH_ROWS (N INTEGER)");
    }, false, true, false);
    Gate gate;
    mgr->ExecuteAsync([&](TGameDBSrv*, Stmt&, Tr&) { gate.Wait(); }, {}, false, false, false);
    uint64_t id = 0;
    for (int i = 1; i <= 3; ++i)
        id = mgr->ExecuteAsync([i](TGameDBSrv* p, Stmt&, Tr&) { p->RunBound("INSERT INTO BATCH_ROWS VALUES (?)", i); });
    gate.Open();
    ASSERT_EQ(mgr->WaitForTask(id, 0), 1);
    auto tr = IBPP::TransactionFactory(check);
    tr->Start();
    auto st = IBPP::StatementFactory(check, tr);
    EXPECT_EQ(Scalar(st, "SELECT SUM(N) FROM BATCH_ROWS"), 6);
}

TEST_F(TaskQueue, NestedTaskRunsAtOnceInTheCallersTransaction)
{
    struct Seen {
        int64_t outerTr = 0, innerTr = 0;
        int inner = 0;
        bool innerOnDbThread = false;
    } seen;
    mgr->ExecuteSync<TGameDBSrv>([&](TGameDBSrv*, Stmt& st, Tr&) {
        seen.outerTr = Scalar(st, "SELECT CURRENT_TRANSACTION FROM RDB$DATABASE");
        seen.inner = mgr->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv*, Stmt& inner, Tr&) {
                seen.innerOnDbThread = mgr->IsDBThread();
                seen.innerTr = Scalar(inner, "SELECT CURRENT_TRANSACTION FROM RDB$DATABASE");
                return 11;
            },
            -1, 50);
    });
    EXPECT_EQ(seen.inner, 11);
    EXPECT_TRUE(seen.innerOnDbThread);
    EXPECT_EQ(seen.innerTr, seen.outerTr);
}

TEST_F(TaskQueue, NestedFailureGoesToTheCallingTask)
{
    bool caught = false;
    mgr->ExecuteSync<TGameDBSrv>([&](TGameDBSrv*, Stmt&, Tr&) {
        try {
            mgr->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, Stmt& st, Tr&) -> int {
                st->Execute("SELECT 1 FROM NO_SUCH_TABLE");
                return 1;
            }, -1);
        } catch (const IBPP::SQLException&) {
            caught = true;
        }
    });
    EXPECT_TRUE(caught);
}

TEST_F(TaskQueue, ExecuteAsyncReturnsAtOnceAndCallsDoneOnTheDBThreadAfterSuccessOnly)
{
    Gate gate;
    std::atomic<int> doneCalls{0};
    std::thread::id doneThread;
    uint64_t ok = mgr->ExecuteAsync([&](TGameDBSrv*, Stmt&, Tr&) { gate.Wait(); },
                                    [&] {
                                        doneThread = std::this_thread::get_id();
                                        ++doneCalls;
                                    });
    EXPECT_EQ(doneCalls, 0);   // returned before the task ran
    gate.Open();
    uint64_t failing = mgr->ExecuteAsync([](TGameDBSrv*, Stmt&, Tr&) { throw std::runtime_error("boom"); },
                                         [&] { ++doneCalls; });
    ASSERT_EQ(mgr->WaitForTask(failing, 0), 1);
    EXPECT_EQ(mgr->WaitForTask(ok, 0), 1);
    EXPECT_EQ(doneCalls, 1);
    EXPECT_NE(doneThread, std::this_thread::get_id());
}

TEST_F(TaskQueue, MissingProviderGivesTheDefault)
{
    int v = mgr->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, Stmt&, Tr&) { return 1; }, -1);
    ASSERT_EQ(v, 1);
    // A task on a manager without provider (single-task mode with no reachable server) never runs.
    TDBManager idle;
    idle.ownConnection = false;
    idle.server = "127.0.0.1/1";
    idle.connectWaitMs = 50;
    ASSERT_EQ(idle.Load(nullptr), 0);
    EXPECT_EQ((idle.ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, Stmt&, Tr&) { return 1; }, -9)), -9);
}

// A task for a provider type the manager does not hold fails with "Provider is not of this type!"
// instead of working on a provider of another type.
TEST_F(TaskQueue, ProviderOfAnotherTypeIsRefused)
{
    stationtest::CapturedLog log;
    std::atomic<bool> ran{false};
    const int queued = mgr->ExecuteSync<TRaravizeDBSrv, int>(
        [&](TRaravizeDBSrv*, Stmt&, Tr&) {
            ran = true;
            return 1;
        },
        -1);
    EXPECT_EQ(queued, -1);
    EXPECT_FALSE(ran);
    EXPECT_EQ(log.Count("Provider is not of this type!"), 1);
    std::string thrown;
    mgr->ExecuteSync<TGameDBSrv>([&](TGameDBSrv*, Stmt&, Tr&) {
        try {
            mgr->ExecuteSync<TRaravizeDBSrv, int>([&](TRaravizeDBSrv*, Stmt&, Tr&) { return 1; }, -1);
        } catch (const char* text) {
            thrown = text;
        }
    });
    EXPECT_EQ(thrown, "Provider is not of this type!") << "in place, the calling task gets the refusal";
    EXPECT_FALSE(ran);
}

TEST(ManagerLifeCycle, StopBeforeLoadDoesNothingAndStopWaitsForQueuedTasks)
{
    TDBManager never;
    EXPECT_EQ(never.Stop(), 0);
    EXPECT_EQ(never.Unload(), 0);

    auto mgr = stationtest::MakeManager();
    std::atomic<int> ran{0};
    for (int i = 0; i < 5; ++i) mgr->ExecuteAsync([&](TGameDBSrv*, Stmt&, Tr&) { ++ran; });
    EXPECT_EQ(mgr->Stop(), 0);
    EXPECT_EQ(ran, 5);
    EXPECT_EQ(mgr->Stop(), 0);   // a second stop finds nothing to do

    // Nothing runs tasks any more: a caller gets its default at once instead of waiting forever.
    std::atomic<bool> ranLate{false};
    int late = mgr->ExecuteSync<TGameDBSrv, int>([&](TGameDBSrv*, Stmt&, Tr&) {
        ranLate = true;
        return 1;
    }, -1);
    EXPECT_EQ(late, -1);
    EXPECT_FALSE(ranLate);
}

TEST(ManagerLifeCycle, LoadGivesUpOnAnUnreachableServer)
{
    TDBManager mgr;
    mgr.server = "127.0.0.1/1";   // nothing listens on port 1
    mgr.user = "00";
    mgr.password = "00";
    mgr.connectWaitMs = 100;
    mgr.maxLoadTries = 2;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(mgr.Load(nullptr), -1);
    auto took = std::chrono::steady_clock::now() - t0;
    // A refused connect ends its try at once; the tries are a second apart.
    EXPECT_GE(took, std::chrono::milliseconds(1000));
    EXPECT_LT(took, std::chrono::milliseconds(1000 + 2 * 1000));
    EXPECT_FALSE(mgr.IsConnected());
}

TEST(ManagerLifeCycle, UpdateConnectionChangesReachesTheProviderForItsNextOpen)
{
    auto mgr = stationtest::MakeManager();
    mgr->server = "127.0.0.1/1";
    mgr->UpdateConnectionChanges();
    std::string seen = mgr->ExecuteSync<TGameDBSrv, std::string>(
        [](TGameDBSrv* p, Stmt&, Tr&) { return p->server; }, std::string(), 0, false, false, false);
    EXPECT_EQ(seen, "127.0.0.1/1");
}

} // namespace
