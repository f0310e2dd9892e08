// Meters booked in a task whose connection breaks: whatever the outcome the DB layer finds out,
// the cache, the cabinet's pulses and "CounterUpdated" follow it, once.
#include <gtest/gtest.h>

#include <algorithm>

#include "MeterFixture.h"
#include "support/fwk/WaitFor.h"

using namespace metertest;
using stationtest::TcpForwarder;

namespace {

enum class Cut {
    CommitAnswerLost,   // the commit reached the server, its answer is lost: found out committed
    ResetAfterSql,      // the link is reset before the commit is sent: found out not committed
    MidTask,            // the link breaks inside the task: it runs again on the new connection
};

struct OutageCase {
    const char* name;
    Cut cut;
    bool committed;
};

class MeterOutage : public MeterTest, public ::testing::WithParamInterface<OutageCase> {
protected:
    void SetUp() override
    {
        throughLink = true;
        MeterTest::SetUp();
    }
};

TEST_P(MeterOutage, BookingsFollowTheOutcomeOnce)
{
    const OutageCase& c = GetParam();
    auto runs = std::make_shared<std::atomic<int>>(0);
    // The ledger's commit of a round: its bets group inside its own task.
    TaskResult<int> r = manager->Submit<TGameDBSrv, int>(
        [&, runs](TGameDBSrv*, Stmt& st, Tr&) {
            counters->IncrementBetsCounters(40);
            if (++*runs == 1) {
                switch (c.cut) {
                case Cut::CommitAnswerLost: link->LoseNextReply(); break;
                case Cut::ResetAfterSql: link->ResetAll(); break;
                case Cut::MidTask:
                    link->ResetAll();
                    st->Execute("SELECT 1 FROM RDB$DATABASE");
                    break;
                }
            }
            return 1;
        },
        -1);
    const TaskOutcome outcome = r.WaitFor(20000);
    EXPECT_EQ(outcome == TaskOutcome::Committed, c.committed) << TaskOutcomeName(outcome);
    const int64_t bet = c.committed ? 40 : 0;
    EXPECT_EQ(counters->GetCounter(meters::TotalBet), bet);
    EXPECT_EQ(counters->GetCounter(3), bet);
    EXPECT_EQ(Row(meters::TotalBet), c.committed ? 40 : -999);
    EXPECT_EQ(Row(3), c.committed ? 40 : -999);
    EXPECT_EQ(devices->Totals()[3], bet) << "the cabinet counts what the database holds, once";
    Drain();
    const std::vector<int64_t> updates = TakeUpdates();
    EXPECT_GE(std::count(updates.begin(), updates.end(), meters::TotalBet), 1)
        << "listeners hear of the meter: from the commit, or from the read after the rollback";
}

INSTANTIATE_TEST_SUITE_P(Cuts, MeterOutage,
                         ::testing::Values(OutageCase{"commit_answer_lost", Cut::CommitAnswerLost, true},
                                           OutageCase{"reset_after_sql", Cut::ResetAfterSql, false},
                                           OutageCase{"mid_task", Cut::MidTask, true}),
                         [](const ::testing::TestParamInfo<OutageCase>& info) { return std::string(info.param.name); });

// The timed poll of the mechanical counters runs on the main thread: with the database silent it
// queues one poll and goes on (a second tick does not queue another), and once the database
// answers again that one poll passes on what is due, once.
class MeterLinkDown : public MeterTest {
protected:
    void SetUp() override
    {
        throughLink = true;
        MeterTest::SetUp();
    }
};

TEST_F(MeterLinkDown, TheTimedPollIsQueuedOnceAndPassesOnWhenTheDatabaseAnswers)
{
    SetRow(meters::TotalWin, 9);   // booked by another program on the station's rows
    link->SetMode(TcpForwarder::Mode::Silent);
    {
        stationtest::WaitingThread ticks("three timer ticks while the database does not answer", [&] {
            for (int i = 0; i < 3; ++i)
                counters->OnMechanicalCounterTimer(nullptr, nullptr);
        });
        ticks.Join();
    }
    EXPECT_TRUE(devices->Pulses().empty()) << "nothing is passed on before the database has it";
    link->SetMode(TcpForwarder::Mode::Pass);
    Settle();
    EXPECT_EQ(devices->Pulses(), (Pulses{{4, 9}}));
    EXPECT_EQ(Row(4), 9);
    counters->OnMechanicalCounterTimer(nullptr, nullptr);
    Settle();
    EXPECT_EQ(devices->Pulses(), (Pulses{{4, 9}})) << "passed on once";
}

} // namespace
