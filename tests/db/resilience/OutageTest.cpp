// The link is down, refused or silent for a while: the DB thread marks it down, reconnects with a
// growing pause, logs the outage and the recovery once, and callers wait only within their bounds.
#include "LinkFixture.h"

#include "db/DBParamCalls.h"
#include "fwk/core/Parameter.h"
#include "support/fwk/BareApp.h"

#include <atomic>
#include <memory>
#include <thread>

using stationtest::TcpForwarder;

namespace linktest {
namespace {

// Stores the software version of a wheel, the parameter the main thread's reads ask for.
constexpr const char* kStoreWheelVersion =
    "UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) "
    "VALUES ('WHEEL_T', 'SOFTWARE_VERSION', '7.1') MATCHING (CLIENT_IP, ATTR_NAME)";

TEST_F(LinkFixture, RefusedServerIsRetriedWithAGrowingPauseAndLoggedOnce)
{
    link->SetMode(TcpForwarder::Mode::Refuse);
    link->ResetAll();
    const uint64_t acceptedBefore = link->Accepted();
    TaskResult<int64_t> r = Book("during");
    ASSERT_TRUE(WaitFor([&] { return !mgr->IsConnected(); }));
    // 20 ms doubling up to 200 ms: about a dozen attempts in 1.5 s, not thousands (a busy machine
    // only makes them fewer), and the attempts go on.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_LE(link->Accepted() - acceptedBefore, 20u);
    EXPECT_TRUE(WaitFor([&] { return link->Accepted() - acceptedBefore >= 3; }))
        << "waited for three attempts to reconnect, saw " << link->Accepted() - acceptedBefore;
    EXPECT_EQ(r.Outcome(), TaskOutcome::NotKnownYet) << "a queued task waits for the link";
    EXPECT_EQ(log.Count("Database connection lost"), 1);
    EXPECT_EQ(log.Count("IBPP:SQLEXCEPTION"), 0) << "no line per failed attempt";
    EXPECT_LE(log.Lines().size(), 5u);

    link->SetMode(TcpForwarder::Mode::Pass);
    EXPECT_EQ(r.WaitFor(BoundMs()), TaskOutcome::Committed);
    EXPECT_EQ(Rows("during"), 1);
    EXPECT_TRUE(mgr->IsConnected());
    EXPECT_EQ(log.Count("Database connection back"), 1);
    EXPECT_EQ(mgr->GetLinkStats().outages, 1u);
    EXPECT_EQ(mgr->GetLinkStats().reconnects, 1u);
}

// The server stops answering mid-request: the request is cut after the request time-out, a bounded
// caller is told "not known yet" (never "failed") for the task that may still commit, a caller whose
// task never started is told "failed", and both learn the truth once the link is back.
TEST_F(LinkFixture, SilentServerNeverFreezesABoundedCaller)
{
    mgr->requestTimeoutMs = 500;
    ASSERT_EQ(Book("before").WaitFor(BoundMs()), TaskOutcome::Committed);
    // The booking's transaction is open before the server falls silent, and its caller's bound
    // starts once it runs (a task not taken by then would be withdrawn: another case).
    TaskResult<int64_t> running;
    ASSERT_NO_FATAL_FAILURE(BookIntoTheSilence("silent", running));
    const auto t0 = std::chrono::steady_clock::now();
    mgr->WaitForTask(running.Id(), 300);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, stationtest::Bound(5000)) << "the caller waited for the link";
    EXPECT_EQ(running.Outcome(), TaskOutcome::NotKnownYet);
    TaskResult<int64_t> queued =
        mgr->ExecuteChecked<TGameDBSrv, int64_t>([](TGameDBSrv*, Stmt&, Tr&) -> int64_t { return 2; }, int64_t{-1}, 200);
    EXPECT_EQ(queued.Outcome(), TaskOutcome::Failed) << "it never started and never will";
    EXPECT_EQ((mgr->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, Stmt&, Tr&) { return 3; }, -1, 200)), -1);

    ASSERT_TRUE(WaitFor([&] { return mgr->GetLinkStats().requestsCut > 0; }));
    EXPECT_FALSE(mgr->IsConnected());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));   // still silent: connects time out
    link->SetMode(TcpForwarder::Mode::Pass);
    EXPECT_EQ(running.WaitFor(BoundMs()), TaskOutcome::Committed);
    EXPECT_EQ(Rows("silent"), 1);
    EXPECT_EQ(log.Count("Database request without answer for 500 ms"), 1);
    EXPECT_EQ(log.Count("Database connection lost"), 1);
    EXPECT_EQ(log.Count("Database connection back"), 1);
}

// A task on its caller's data (captured by reference) whose run the link cuts, the link staying down:
// the caller's bounded wait ends (past its bound only while the task's run goes on: a silent server's
// request is cut after its time-out), and the task is let go: never run again on the data the caller
// has left, it fails, and nothing of it stays in the database once the link is back.
TEST_F(LinkFixture, ATaskOnItsCallersDataCutByTheLinkEndsItsWaitAndNeverRunsAgain)
{
    struct Case {
        const char* name;
        TcpForwarder::Mode mode;   // what the server does once the task has written its row
        unsigned waitMs;           // the caller's bound
    };
    // A silent server keeps the task's run going past the caller's bound: the caller waits on for
    // the run's end (the request cut after its time-out), as it must not leave the task its data.
    const Case cases[] = {{"reset", TcpForwarder::Mode::Refuse, 300}, {"silent", TcpForwarder::Mode::Silent, 100}};
    mgr->requestTimeoutMs = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Book(std::string("before ") + c.name).WaitFor(BoundMs()), TaskOutcome::Committed);
        const std::string tag = std::string("cut ") + c.name;
        auto runs = std::make_shared<std::atomic<int>>(0);   // outlives the caller's frame
        int onTheCallersFrame = 0;
        TaskResult<int64_t> r = mgr->ExecuteOnCallersData<TGameDBSrv, int64_t>(
            [&, runs](TGameDBSrv* p, Stmt&, Tr&) -> int64_t {
                ++*runs;
                ++onTheCallersFrame;
                p->RunBound("INSERT INTO RES_BOOKINGS (TAG) VALUES (?)", tag);
                if (*runs == 1) {
                    link->SetMode(c.mode);
                    if (c.mode == TcpForwarder::Mode::Refuse) link->ResetAll();
                }
                p->RunBound("INSERT INTO RES_BOOKINGS (TAG) VALUES (?)", tag);
                return 1;
            },
            int64_t{-1}, c.waitMs);
        EXPECT_EQ(r.Outcome(), TaskOutcome::Failed) << "cut before its commit, and not run again";
        EXPECT_FALSE(mgr->IsConnected());
        link->SetMode(TcpForwarder::Mode::Pass);
        ASSERT_EQ(Book(std::string("after ") + c.name).WaitFor(BoundMs()), TaskOutcome::Committed);
        EXPECT_EQ(runs->load(), 1) << "the task ran once";
        EXPECT_EQ(onTheCallersFrame, 1);
        EXPECT_EQ(Rows(tag), 0) << "nothing of it stays";
    }
}

// The server falls silent while a task runs (not yet found lost: its request time-out is far off),
// and the main thread of the running station asks without a bound: a parameter read with the
// default wait, a read and a write waited for without one. Each ends at the station's bound with
// its default, and its task is given up: the write is never made, also once the server answers.
// The same read off the main thread still waits for its answer, and gets it.
TEST_F(LinkFixture, TheMainThreadAskingWithoutABoundIsAnsweredWithinTheStationsBound)
{
    stationtest::BareApp app;   // the test's thread is its main thread
    app.SetState(wsfwk_sdl2::TApplication::AS_RUNNING);
    mgr->requestTimeoutMs = 120000;
    mgr->callerWaitMs = 300;
    ASSERT_EQ(Book("before").WaitFor(BoundMs()), TaskOutcome::Committed);
    Execute(kStoreWheelVersion);
    TaskResult<int64_t> stuck;
    ASSERT_NO_FATAL_FAILURE(BookIntoTheSilence("stuck", stuck));

    // Off the main thread the same read waits as it always did.
    std::atomic<bool> answered{false};
    std::string offMain;
    std::thread worker([&] {
        offMain = dbparams::GetSpecificParam(*mgr, "WHEEL_T", "SOFTWARE_VERSION").AsString();
        answered = true;
    });

    struct Call {
        const char* name;
        std::function<bool()> run;   // true: the caller got its default
    };
    const Call calls[] = {
        {"a parameter read with the default wait",
         [&] {
             bool known = true;
             const Parameter p = dbparams::GetSpecificParam(*mgr, "WHEEL_T", "SOFTWARE_VERSION", 0, &known);
             return p.IsNull() && !known;
         }},
        {"a read waited for without a bound",
         [&] { return mgr->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, Stmt&, Tr&) { return 5; }, -1) == -1; }},
        {"a write waited for without a bound",
         [&] {
             mgr->ExecuteSync<TGameDBSrv>([](TGameDBSrv* p, Stmt&, Tr&) {
                 p->RunBound("INSERT INTO RES_BOOKINGS (TAG) VALUES (?)", std::string("given up"));
             });
             return true;
         }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(c.run());
        EXPECT_LT(std::chrono::steady_clock::now() - t0, stationtest::Bound(5000)) << "the main thread waited on";
    }
    EXPECT_EQ(mgr->GetLinkStats().guiWaitsBounded, 3u);
    EXPECT_EQ(log.Count("the main or draw thread stopped waiting for it after 300 ms"), 1) << "said once, not per call";
    EXPECT_TRUE(mgr->IsConnected()) << "the silence is not found lost yet";
    EXPECT_FALSE(answered.load()) << "the worker's read cannot have been answered by a silent server";

    link->SetMode(TcpForwarder::Mode::Pass);
    worker.join();
    EXPECT_EQ(offMain, "7.1");
    EXPECT_EQ(stuck.WaitFor(BoundMs()), TaskOutcome::Committed);
    ASSERT_EQ(Book("after").WaitFor(BoundMs()), TaskOutcome::Committed);
    EXPECT_EQ(Rows("given up"), 0) << "a task the main thread stopped waiting for is never run";
}

// The server falls silent (not yet found lost) with the main thread's own parameter read already
// running, its request unanswered. The read holds copies only, so the main thread goes on at the
// station's bound with the default instead of waiting for the request's time-out; once the server
// answers, the same read gets the value.
TEST_F(LinkFixture, AMainThreadReadWhoseOwnRequestIsHeldEndsAtTheStationsBound)
{
    stationtest::BareApp app;   // the test's thread is its main thread
    app.SetState(wsfwk_sdl2::TApplication::AS_RUNNING);
    mgr->requestTimeoutMs = 120000;
    mgr->callerWaitMs = 300;
    Execute(kStoreWheelVersion);
    ASSERT_EQ(Book("before").WaitFor(BoundMs()), TaskOutcome::Committed);
    link->SetMode(TcpForwarder::Mode::Silent);   // the next read is taken at once and its request held

    // Should the read wait for its answer, the server answers after the test's bound: the test
    // fails instead of hanging.
    std::atomic<bool> rescued{false};
    stationtest::Gate returned("the read to return");
    std::thread rescue([&] {
        if (returned.Wait(BoundMs())) return;
        rescued = true;
        link->SetMode(TcpForwarder::Mode::Pass);
    });
    bool known = true;
    const auto t0 = std::chrono::steady_clock::now();
    const Parameter held = dbparams::GetSpecificParam(*mgr, "WHEEL_T", "SOFTWARE_VERSION", 0, &known);
    const auto took = std::chrono::steady_clock::now() - t0;
    returned.Open();
    rescue.join();
    EXPECT_FALSE(rescued.load()) << "the main thread waited for the server's answer";
    EXPECT_LT(took, stationtest::Bound(5000)) << "the main thread waited on";
    EXPECT_TRUE(held.IsNull());
    EXPECT_FALSE(known);
    EXPECT_TRUE(mgr->IsConnected()) << "the silence is not found lost yet";

    link->SetMode(TcpForwarder::Mode::Pass);
    mgr->callerWaitMs = static_cast<unsigned>(BoundMs());
    EXPECT_EQ(dbparams::GetSpecificParam(*mgr, "WHEEL_T", "SOFTWARE_VERSION", 0, &known).AsString(), "7.1");
    EXPECT_TRUE(known);
}

TEST_F(LinkFixture, StopDuringAnOutageEndsWithinItsBoundAndTellsTheQueuedTasks)
{
    mgr->stopWaitMs = 300;
    link->SetMode(TcpForwarder::Mode::Refuse);
    link->ResetAll();
    TaskResult<int64_t> r = Book("stopping");
    ASSERT_TRUE(WaitFor([&] { return !mgr->IsConnected(); }));
    const auto t0 = std::chrono::steady_clock::now();
    mgr->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, stationtest::Bound(5000)) << "the stop waited for the link";
    EXPECT_EQ(r.Outcome(), TaskOutcome::Failed);
    EXPECT_EQ(Rows("stopping"), 0);
}

} // namespace
} // namespace linktest
