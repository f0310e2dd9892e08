// The connection closed on request (the master repairs the database meanwhile) and opened again:
// nothing is attempted on the closed connection, a waiting caller is told at once, tasks left to
// run wait for the reopen and then run, and a stop meanwhile ends at once.
#include "LinkFixture.h"
#include "support/fwk/WaitFor.h"

#include <chrono>

namespace linktest {
namespace {

using Clock = std::chrono::steady_clock;

TEST_F(LinkFixture, ClosedOnRequestNothingIsAttemptedUntilItIsOpenedAgain)
{
    ASSERT_EQ(Book("before").WaitFor(10000), TaskOutcome::Committed);
    // Tasks left to run, in one batch, with the close coming while they are queued or running.
    for (int i = 0; i < 3; ++i)
        mgr->ExecuteAsync([](TGameDBSrv* p, Stmt&, Tr&) {
            p->RunBound("INSERT INTO RES_BOOKINGS (TAG) VALUES (?)", std::string("batch"));
        });
    ASSERT_TRUE(mgr->CloseDatabase(10000));
    EXPECT_FALSE(mgr->IsConnected());
    EXPECT_TRUE(mgr->IsClosedOnPurpose());
    ASSERT_TRUE(stationtest::WaitFor([&] { return link->LiveLinks() == 0; })) << "the connection is closed";
    const uint64_t connects = link->Accepted();

    // A caller waiting for a task is told at once that it failed (whatever its bound), and the task
    // never runs.
    const auto t0 = Clock::now();
    TaskResult<int64_t> waited = mgr->ExecuteChecked<TGameDBSrv, int64_t>(
        [](TGameDBSrv* p, Stmt&, Tr&) -> int64_t {
            p->RunBound("INSERT INTO RES_BOOKINGS (TAG) VALUES (?)", std::string("waited"));
            return 1;
        },
        int64_t{-1}, 8000);
    EXPECT_EQ(waited.Outcome(), TaskOutcome::Failed);
    EXPECT_EQ((mgr->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, Stmt&, Tr&) { return 7; }, -1, 0)), -1)
        << "an unbounded caller is told too";
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(2000));
    // One left to run waits for the reopen.
    TaskResult<int64_t> queued = Book("queued");
    EXPECT_EQ(queued.Outcome(), TaskOutcome::NotKnownYet);
    EXPECT_EQ(link->Accepted(), connects) << "nothing was tried on the server";

    ASSERT_TRUE(mgr->ReopenDatabase(10000));
    EXPECT_TRUE(mgr->IsConnected());
    EXPECT_FALSE(mgr->IsClosedOnPurpose());
    EXPECT_EQ(queued.WaitFor(10000), TaskOutcome::Committed);
    EXPECT_EQ(Rows("queued"), 1);
    EXPECT_EQ(Rows("waited"), 0);
    EXPECT_TRUE(stationtest::WaitFor([&] { return Rows("batch") == 3; })) << "the batch neither lost nor doubled";
    EXPECT_EQ(Rows("before"), 1);
    EXPECT_EQ(log.Count("Database connection closed on request"), 1);
    EXPECT_EQ(log.Count("not run: not connected"), 2);
    EXPECT_EQ(log.Count("Database connection back"), 1);
    EXPECT_EQ(log.Count("no database object"), 0);
    EXPECT_EQ(log.Count("Not an engine error"), 0);
}

TEST_F(LinkFixture, ReopenKeepsTryingWhileTheServerIsAway)
{
    ASSERT_TRUE(mgr->CloseDatabase(10000));
    link->SetMode(stationtest::TcpForwarder::Mode::Refuse);
    EXPECT_FALSE(mgr->ReopenDatabase(300)) << "not open within the bound";
    TaskResult<int64_t> queued = Book("later");
    link->SetMode(stationtest::TcpForwarder::Mode::Pass);
    EXPECT_EQ(queued.WaitFor(10000), TaskOutcome::Committed) << "opened in the background";
    EXPECT_TRUE(mgr->IsConnected());
    EXPECT_EQ(Rows("later"), 1);
}

TEST_F(LinkFixture, StopWhileClosedEndsAtOnceAndTellsTheQueuedTasks)
{
    ASSERT_TRUE(mgr->CloseDatabase(10000));
    TaskResult<int64_t> r = Book("never");
    const auto t0 = Clock::now();
    mgr->Stop();
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(2000));
    EXPECT_EQ(r.Outcome(), TaskOutcome::Failed);
    EXPECT_EQ(Rows("never"), 0);
}

} // namespace
} // namespace linktest
