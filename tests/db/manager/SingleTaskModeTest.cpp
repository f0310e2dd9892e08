// Single-task mode: every task on a short-lived thread with a fresh connection, and a bounded
// wait for that connection against refused and silent servers.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>

#include "support/db/TestDatabase.h"
#include "db/TDBManager.h"

using Stmt = IBPP::Ptr<IBPP::IStatement>;
using Tr = IBPP::Ptr<IBPP::ITransaction>;
using Clock = std::chrono::steady_clock;

namespace {

// A loopback listener that takes connections (the kernel completes them) and never answers.
class SilentListener {
public:
    // Binding to port 0 lets the kernel choose a free port, which getsockname then writes back
    // into the address. Nothing calls accept, so connections stay in the backlog; 64 leaves ample
    // room for the ten connecting threads used below.
    SilentListener()
    {
        mFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(mFd, 64);
        socklen_t len = sizeof a;
        getsockname(mFd, reinterpret_cast<sockaddr*>(&a), &len);
        mPort = ntohs(a.sin_port);
    }
    ~SilentListener() { close(mFd); }
    int Port() const { return mPort; }

private:
    int mFd = -1;
    int mPort = 0;
};

// Builds a manager without a connection of its own. Loading is held back in the options so that
// the server can be replaced before Load; an empty server keeps the one MakeManager set.
std::unique_ptr<TDBManager> SingleTaskManager(const std::string& server, unsigned waitMs)
{
    stationtest::ManagerOptions o;
    o.ownConnection = false;
    o.connectWaitMs = waitMs;
    o.load = false;
    auto mgr = stationtest::MakeManager(o);
    if (!server.empty()) mgr->server = server;
    EXPECT_EQ(mgr->Load(nullptr), 0);   // cannot fail in this mode
    return mgr;
}

TEST(SingleTaskMode, EachTaskRunsOnItsOwnThreadAndConnectionAndIsCommitted)
{
    auto mgr = SingleTaskManager("", 5000);
    // RECREATE drops a table left by an earlier run, so the count at the end covers only this
    // test's rows.
    mgr->ExecuteSync<TGameDBSrv>([](TGameDBSrv* p, Stmt&, Tr&) {
        p->ExecuteSQL("RECREATE TABLE SINGLE_ROWS (N INTEGER)");
    });
    // Three different connection numbers among three tasks show that none of them reused a
    // connection.
    std::set<int64_t> connections;
    for (int i = 0; i < 3; ++i) {
        // The default of -1 comes back if the task does not run, which the check for a positive
        // number below catches. The lambda may capture locals by reference because the call waits
        // for it without a time-out.
        int64_t conn = mgr->ExecuteSync<TGameDBSrv, int64_t>(
            [&](TGameDBSrv* p, Stmt& st, Tr&) -> int64_t {
                char name[32] = {};
                // Linux limits thread names to 15 characters and a terminator; "DB Single task"
                // has 14, so it is not cut short.
                pthread_getname_np(pthread_self(), name, sizeof name);
                EXPECT_STREQ(name, "DB Single task");
                EXPECT_TRUE(mgr->IsDBThread());
                p->RunBound("INSERT INTO SINGLE_ROWS VALUES (?)", i);
                st->Execute("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
                int64_t c = 0;
                st->Fetch();
                st->Get(1, c);
                return c;
            },
            int64_t{-1});
        EXPECT_GT(conn, 0);
        connections.insert(conn);
    }
    EXPECT_EQ(connections.size(), 3u);
    EXPECT_TRUE(mgr->IsConnected());
    // A separate connection sees only committed rows, so a count of 3 proves that each task's
    // insert was committed.
    IBPP::Database check = stationtest::TestDatabase::Get().Connect();
    auto tr = IBPP::TransactionFactory(check);
    tr->Start();
    auto st = IBPP::StatementFactory(check, tr);
    st->Execute("SELECT COUNT(*) FROM SINGLE_ROWS");
    int64_t n = 0;
    st->Fetch();
    st->Get(1, n);
    EXPECT_EQ(n, 3);
}

TEST(SingleTaskMode, RollbackRequestIsNotCommitted)
{
    auto mgr = SingleTaskManager("", 5000);
    mgr->ExecuteSync<TGameDBSrv>([](TGameDBSrv* p, Stmt&, Tr&) {
        p->ExecuteSQL("RECREATE TABLE SINGLE_ROLLBACK (N INTEGER)");
    });
    int r = mgr->ExecuteSync<TGameDBSrv, int>(
        [](TGameDBSrv* p, Stmt&, Tr&) -> int {
            p->ExecuteSQL("INSERT INTO SINGLE_ROLLBACK VALUES (1)");
            // The exception stays inside the manager: the caller sees only the default value, not
            // a throw.
            throw RollbackTransaction("Credit check failed");
        },
        -1);
    EXPECT_EQ(r, -1);
    // Neither the start value nor the default is 0, so a result of 0 can only come from a count
    // that was really read.
    int64_t n = mgr->ExecuteSync<TGameDBSrv, int64_t>(
        [](TGameDBSrv*, Stmt& st, Tr&) {
            st->Execute("SELECT COUNT(*) FROM SINGLE_ROLLBACK");
            int64_t v = -1;
            st->Fetch();
            st->Get(1, v);
            return v;
        },
        int64_t{-1});
    EXPECT_EQ(n, 0);
}

TEST(SingleTaskMode, RefusedServerLeavesTasksUnrunAfterTheConnectionWait)
{
    // A loopback connect to a port nobody listens on is refused at once, yet the call must still
    // last the full 150 ms: the manager uses up the wait instead of giving up at the first
    // refusal. The upper bound is loose to allow for a busy machine.
    auto mgr = SingleTaskManager("127.0.0.1/1", 150);
    std::atomic<bool> ran{false};
    auto t0 = Clock::now();
    int r = mgr->ExecuteSync<TGameDBSrv, int>([&](TGameDBSrv*, Stmt&, Tr&) {
        ran = true;
        return 1;
    }, -1);
    auto took = Clock::now() - t0;
    EXPECT_EQ(r, -1);
    EXPECT_FALSE(ran);
    EXPECT_GE(took, std::chrono::milliseconds(150));
    EXPECT_LT(took, std::chrono::milliseconds(3000));
    EXPECT_FALSE(mgr->IsConnected());
}

TEST(SingleTaskMode, SilentServerCapsTheConnectingThreadsAtTen)
{
    // Declared before the manager, so the port stays open until the manager is gone; closing it
    // earlier would end the pending connects and free their places under the cap.
    SilentListener silent;
    auto mgr = SingleTaskManager("127.0.0.1/" + std::to_string(silent.Port()), 60);
    std::atomic<int> ran{0};
    // Both loops share this task, so one counter shows at the end that none of the 13 calls ran
    // it.
    auto task = [&](TGameDBSrv*, Stmt&, Tr&) {
        ++ran;
        return 1;
    };
    // Ten tasks each wait the full connection time and leave a thread still connecting.
    for (int i = 0; i < 10; ++i) {
        auto t0 = Clock::now();
        EXPECT_EQ((mgr->ExecuteSync<TGameDBSrv, int>(task, -1)), -1);
        EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(60)) << "task " << i;
    }
    // With ten threads still connecting, further tasks are finished at once, unrun.
    for (int i = 0; i < 3; ++i) {
        // The time tells the two cases apart, as both give -1: a call below the cap takes at least
        // 60 ms, while one over it must return before that wait could have passed.
        auto t0 = Clock::now();
        EXPECT_EQ((mgr->ExecuteSync<TGameDBSrv, int>(task, -1)), -1);
        EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(60)) << "capped task " << i;
    }
    EXPECT_EQ(ran, 0);
    mgr->Stop();
}

} // namespace
