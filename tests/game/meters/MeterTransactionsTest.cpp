// Bookings inside the ledger's transactions: what they change outside the database (cache,
// "CounterUpdated", pulses) follows the transaction's outcome, also when the DB thread retries it
// after a lock conflict; and many threads booking at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "MeterFixture.h"

using namespace metertest;

namespace {

// Books amounts through the shared counters object and compares what each outcome leaves behind:
// database rows, cached values, device pulses and announced meter ids. A lambda given to
// ExecuteSync runs as one transaction, and bookings made inside it join that transaction. Updates
// are collected after Drain, so a test drains first and then takes them. The last fixture repeats
// the check with a connection per task.
TEST_F(MeterTest, RolledBackTaskLeavesMemoryAndCabinetAsTheyWere)
{
    ASSERT_EQ(counters->GetCounter(meters::TotalIn), 0);
    Drain();
    // Throws away the updates gathered so far, so the final comparison sees only what the rollback
    // caused.
    TakeUpdates();
    int seenInside = -1;
    manager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv*, Stmt&, Tr&) {
        counters->IncrementPayINCounters(100, 1002);
        seenInside = static_cast<int>(counters->GetCounter(meters::TotalIn));
        // The exception undoes the transaction but does not reach the test, which goes on after
        // ExecuteSync.
        throw RollbackTransaction("pay-in refused");
    });
    EXPECT_EQ(seenInside, 100) << "the task sees its own booking";
    EXPECT_EQ(counters->GetCounter(meters::TotalIn), 0);
    EXPECT_EQ(counters->GetCounter(1), 0);
    EXPECT_TRUE(AllRows().count(meters::TotalIn) == 0 || Row(meters::TotalIn) == 0);
    EXPECT_TRUE(devices->Pulses().empty());
    // A rollback the task asked for must not raise this restriction; the mask tests that bit
    // alone.
    EXPECT_EQ(app->GetRestrictions() & wsfwk_sdl2::TParamMan::R_RAM_CLEAR, 0);
    Drain();
    EXPECT_EQ(TakeUpdates(), (std::vector<int64_t>{51, 1})) << "the meters the task touched were read again";
}

TEST_F(MeterTest, CommittedTaskPublishesItsBookingsOnce)
{
    manager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv*, Stmt&, Tr&) {
        counters->IncrementBetsCounters(30);
        counters->IncrementWinsCounters(20);
        EXPECT_TRUE(devices->Pulses().empty()) << "nothing leaves before the commit";
    });
    EXPECT_EQ(devices->Pulses(), (Pulses{{3, 30}, {4, 20}}));
    EXPECT_EQ(counters->GetCounter(meters::TotalBet), 30);
    Drain();
    // Six ids come from the bet and six from the win, in booking order. Comparing whole vectors
    // also catches a meter announced twice.
    EXPECT_EQ(TakeUpdates(), (std::vector<int64_t>{53, 3, 103, 107, 203, 207, 54, 4, 104, 108, 204, 208}));
}

TEST_F(MeterTest, RetriedAfterALockConflictEachMeterIsBookedOnce)
{
    // The row has to exist, because an UPDATE that matches no row would lock nothing.
    SetRow(meters::TotalIn, 0);
    // A second connection holds the station's row of meter 51 with an uncommitted change.
    struct Holder {
        IBPP::Database db = stationtest::TestDatabase::Get().Connect();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        // Rolls back before disconnecting if the transaction is still open; once the task has
        // released it, Started() is false and only the disconnect is left.
        ~Holder()
        {
            if (tr->Started()) tr->Rollback();
            db->Disconnect();
        }
    } holder;
    holder.tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(holder.db, holder.tr);
    // Writing the value back to itself changes no amount but keeps the row locked until this
    // transaction ends.
    st->Execute("UPDATE DIGITAL_COUNTERS SET COUNTER_VALUE = COUNTER_VALUE WHERE CLIENT_IP = '" + Client() +
                "' AND COUNTER_INDEX = 51");
    IBPP::Transaction& holding = holder.tr;

    std::atomic<int> attempts{0};
    manager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv*, Stmt&, Tr&) {
        // Attempts 1 and 2 run into the lock; the third frees it before booking. The counter lives
        // outside the transaction, so rollbacks do not reset it.
        if (++attempts == 3) holding->Rollback();
        counters->IncrementPayINCounters(100, 1002);
    });
    EXPECT_EQ(attempts, 3);
    const Rows rows = AllRows();
    // A meter booked again by a retry would show 200 or 300, and a missing row shows -999.
    for (int32_t key : {51, 101, 105, 201, 205, 500, 530, -1, -8, 1, 1051, 6051})
        EXPECT_EQ(rows.count(key) ? rows.at(key) : -999, 100) << key;
    EXPECT_EQ(devices->Pulses(), (Pulses{{1, 100}}));
    EXPECT_EQ(counters->GetCounter(meters::TotalIn), 100);
    Drain();
    // The rows -1, -8, 1051 and 6051 are written too, but not announced.
    EXPECT_EQ(TakeUpdates(), (std::vector<int64_t>{51, 1, 101, 105, 201, 205, 500, 530}));
}

TEST_F(MeterTest, ThreadsBookingAtOnceLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 15;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            const int64_t v = counters->GetCounter(300);
            // A failed ASSERT in a lambda leaves only that lambda, so it ends this thread and not
            // the test.
            ASSERT_GE(v, 0);
            ASSERT_LE(v, kThreads * kEach);
        }
    });
    std::vector<std::thread> bookers;
    for (int t = 0; t < kThreads; ++t)
        bookers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Odd threads book synchronously and even ones asynchronously, mixing both paths:
                // 4 x 15 = 60 in total.
                if (t % 2) {
                    ASSERT_EQ(counters->IncrementCounter(300, 1), 0);
                } else {
                    ASSERT_EQ(counters->IncrementCounterAsync(300, 1), 0);
                }
            }
        });
    for (auto& t : bookers)
        t.join();
    // An empty synchronous task waits behind the queued asynchronous bookings; without it the rows
    // could be read too early.
    manager->ExecuteSync<TGameDBSrv>([](TGameDBSrv*, Stmt&, Tr&) {});
    stop = true;
    reader.join();
    EXPECT_EQ(Row(300), kThreads * kEach);
    EXPECT_EQ(Row(5), kThreads * kEach);
    EXPECT_EQ(counters->GetCounter(300), kThreads * kEach);
    EXPECT_EQ(devices->Totals()[5], kThreads * kEach);
}

class SingleTaskMeters : public MeterTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that the fixture is built with it.
        ownConnection = false;
        MeterTest::SetUp();
    }
};

TEST_F(SingleTaskMeters, EachConnectionGetsTheHooks)
{
    // Every task runs on a connection of its own; the bookings are published after each commit.
    EXPECT_EQ(counters->IncrementBetsCounters(25), 0);
    EXPECT_EQ(counters->GetCounter(meters::TotalBet), 25);
    EXPECT_EQ(counters->IncrementBetsCounters(5), 0);
    EXPECT_EQ(counters->GetCounter(meters::TotalBet), 30);
    // Each commit sends its own amount, 25 and then 5, not the running total of 30.
    EXPECT_EQ(devices->Pulses(), (Pulses{{3, 25}, {3, 5}}));
}

} // namespace
