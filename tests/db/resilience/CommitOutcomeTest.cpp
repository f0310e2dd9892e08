// What a caller is told about a booking when the link to the server breaks at each point of the
// task's life, which rows exist afterwards (seen on a second connection) and what the log says.
// Nothing is reported booked that was not committed; nothing is booked twice.
#include "LinkFixture.h"

#include <random>
#include <vector>

using stationtest::TcpForwarder;

namespace linktest {
namespace {

enum class Cut {
    ResetAfterSql,      // the task's SQL ran, the link is reset before the commit is sent
    CloseAfterSql,      // the same with an orderly close
    CommitRequestCut,   // the commit request never reaches the server
    CommitAnswerLost,   // the commit reached the server, its answer is lost
    BeforeTransaction,  // the link is reset while the DB thread is idle
    MidTask,            // the link breaks between two statements of the task
};

struct CutCase {
    const char* name;
    Cut cut;
    TaskOutcome told;
    int64_t rows;
    const char* logged;   // a line the log must hold
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CommitOutcome : public LinkFixture, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CommitOutcome, CallerIsToldWhatTheDatabaseHolds)
{
    const CutCase& c = GetParam();
    TaskResult<int64_t> r;
    switch (c.cut) {
    case Cut::ResetAfterSql: r = Book("b", [&] { link->ResetAll(); }); break;
    case Cut::CloseAfterSql: r = Book("b", [&] { link->CloseAll(); }); break;
    case Cut::CommitRequestCut: r = Book("b", [&] { link->CutOnNextRequest(); }); break;
    case Cut::CommitAnswerLost: r = Book("b", [&] { link->LoseNextReply(); }); break;
    case Cut::BeforeTransaction:
        link->ResetAll();
        r = Book("b");
        break;
    case Cut::MidTask: {
        auto runs = std::make_shared<int>(0);
        r = mgr->Submit<TGameDBSrv, int64_t>(
            [&, runs](TGameDBSrv* p, Stmt&, Tr&) -> int64_t {
                p->RunBound("INSERT INTO RES_BOOKINGS (TAG) VALUES (?)", std::string("b"));
                if (++*runs == 1) link->ResetAll();
                p->RunBound("INSERT INTO RES_BOOKINGS (TAG) VALUES (?)", std::string("b"));
                return 2;
            },
            int64_t{-1});
        break;
    }
    }
    ASSERT_EQ(r.WaitFor(BoundMs(20000)), c.told) << TaskOutcomeName(r.Outcome());
    EXPECT_EQ(Rows("b"), c.rows);
    if (c.told == TaskOutcome::Committed)
        EXPECT_GT(r.Value(), 0) << "the caller gets the booking's own result";
    else
        EXPECT_EQ(r.Value(), -1) << "a booking that did not commit gives the default";
    EXPECT_EQ(log.Count(c.logged), 1) << c.logged;
    EXPECT_EQ(log.Count("Database connection lost"), 1);
    EXPECT_TRUE(WaitFor([&] { return mgr->IsConnected(); }));
    EXPECT_EQ(log.Count("Database connection back"), 1);
    // The DB thread goes on with the next task on the new connection.
    EXPECT_EQ(Book("after").WaitFor(BoundMs()), TaskOutcome::Committed);
    EXPECT_EQ(Rows("after"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, CommitOutcome,
    ::testing::Values(
        CutCase{"ResetAfterSql", Cut::ResetAfterSql, TaskOutcome::Failed, 0, "it was not committed"},
        CutCase{"CloseAfterSql", Cut::CloseAfterSql, TaskOutcome::Failed, 0, "it was not committed"},
        CutCase{"CommitRequestCut", Cut::CommitRequestCut, TaskOutcome::Failed, 0, "it was not committed"},
        CutCase{"CommitAnswerLost", Cut::CommitAnswerLost, TaskOutcome::Committed, 1, "it was committed"},
        // Before the commit nothing of the task stays: it runs again once the link is back.
        CutCase{"BeforeTransaction", Cut::BeforeTransaction, TaskOutcome::Committed, 1, "Database connection back"},
        CutCase{"MidTask", Cut::MidTask, TaskOutcome::Committed, 2, "Database connection back"}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST_F(LinkFixture, DoneCallbackRunsOnlyForACommittedBooking)
{
    std::atomic<int> done{0};
    auto runs = std::make_shared<int>(0);
    uint64_t lost = mgr->ExecuteAsync(
        [&, runs](TGameDBSrv* p, Stmt&, Tr&) {
            p->RunBound("INSERT INTO RES_BOOKINGS (TAG) VALUES (?)", std::string("async"));
            if (++*runs == 1) link->CutOnNextRequest();
        },
        [&] { ++done; }, false);
    ASSERT_EQ(mgr->WaitForTask(lost, BoundMs(20000)), 1);
    EXPECT_EQ(done, 0) << "a commit that did not happen must not be reported";
    EXPECT_EQ(Rows("async"), 0);
    uint64_t kept = mgr->ExecuteAsync(
        [&](TGameDBSrv* p, Stmt&, Tr&) {
            p->RunBound("INSERT INTO RES_BOOKINGS (TAG) VALUES (?)", std::string("async"));
            link->LoseNextReply();
        },
        [&] { ++done; }, false);
    ASSERT_EQ(mgr->WaitForTask(kept, BoundMs(20000)), 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Rows("async"), 1);
}

// Bookings with cuts at random points: every booking is present exactly once when the caller was
// told it committed, absent when told it failed, and one told "not known yet" is resolved later.
TEST_F(LinkFixture, RandomCutsNeverLoseOrDoubleABooking)
{
    std::mt19937 rng(12);
    struct Sent {
        std::string tag;
        TaskResult<int64_t> result;
        TaskOutcome firstTold;
    };
    std::vector<Sent> sent;
    int unknownAtFirst = 0;
    for (int i = 0; i < 40; ++i) {
        const std::string tag = "r" + std::to_string(i);
        std::function<void()> cut;
        switch (rng() % 6) {
        case 0: cut = [&] { link->ResetAll(); }; break;
        case 1: cut = [&] { link->LoseNextReply(); }; break;
        case 2: cut = [&] { link->CutOnNextRequest(); }; break;
        case 3: link->ResetAll(); break;
        default: break;
        }
        TaskResult<int64_t> r = Book(tag, cut);
        // Some callers wait long enough, some give up early.
        const TaskOutcome first = r.WaitFor(rng() % 3 == 0 ? 1 : 10000);
        unknownAtFirst += first == TaskOutcome::NotKnownYet;
        sent.push_back({tag, r, first});
    }
    for (Sent& s : sent) {
        const TaskOutcome final = s.result.WaitFor(BoundMs(20000));
        ASSERT_NE(final, TaskOutcome::NotKnownYet) << s.tag;
        if (s.firstTold != TaskOutcome::NotKnownYet) {
            EXPECT_EQ(final, s.firstTold) << s.tag;
        }
        EXPECT_EQ(Rows(s.tag), final == TaskOutcome::Committed ? 1 : 0) << s.tag;
    }
    EXPECT_GT(unknownAtFirst, 0) << "the stream should hold answers that were not known at first";
    EXPECT_GT(mgr->GetLinkStats().resolvedCommitted, 0u);
    EXPECT_GT(mgr->GetLinkStats().resolvedFailed, 0u);
}

} // namespace
} // namespace linktest
