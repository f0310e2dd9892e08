// The month and year slots of the meters count one period at a time: a station that books into a
// slot for a new month (months m and m + 6 share one) or a new year (years five apart share one)
// clears what the slot counted before, and its mechanical-counter timer starts the new period
// before anything is booked. A slot of a database from before the periods were kept goes on
// counting where it stands.
#include <gtest/gtest.h>

#include "MeterFixture.h"
#include "support/db/MeterRows.h"
#include "game/meters/CounterId.h"
#include "support/fwk/CapturedLog.h"

using namespace metertest;

namespace {

// 2026-06-15 12:00 UTC: June shares December's month slot (1, ids 6000..), 2026 has year slot 2.
constexpr std::time_t kJune2026 = 1781524800;
constexpr int32_t kMonthSlot1 = 6000;   // months 6 and 12
constexpr int32_t kYearSlot1 = 1000;    // 2025
constexpr int32_t kYearSlot2 = 2000;    // 2026

TEST_F(MeterTest, ANewPeriodClearsItsSlotOnceAndTheOldYearStays)
{
    ASSERT_EQ(counters->IncrementCounter(meters::TotalIn, 10), 0);
    EXPECT_EQ(Row(kMonthSlot1 + meters::TotalIn), 10);
    EXPECT_EQ(Stamp(kMonthSlot1), 202512);
    EXPECT_EQ(Stamp(kYearSlot1), 2025);

    clock.SetNow(kJune2026);
    stationtest::CapturedLog log;
    ASSERT_EQ(counters->IncrementCounter(meters::TotalIn, 3), 0);
    EXPECT_EQ(Row(kMonthSlot1 + meters::TotalIn), 3) << "June counts June, not December too";
    EXPECT_EQ(Row(kMonthSlot1 + meters::MechanicalCounter1), 3) << "every meter of the slot starts again";
    EXPECT_EQ(Stamp(kMonthSlot1), 202606);
    EXPECT_EQ(Row(kYearSlot2 + meters::TotalIn), 3);
    EXPECT_EQ(Stamp(kYearSlot2), 2026);
    EXPECT_EQ(Row(kYearSlot1 + meters::TotalIn), 10) << "2025's slot is not touched";
    EXPECT_EQ(Row(meters::TotalIn), 13) << "the lifetime meter counts on";
    EXPECT_EQ(counters->GetCounter(kMonthSlot1 + meters::TotalIn), 3) << "the cache knows the cleared slot";
    Drain();
    EXPECT_EQ(log.Count("Meters: the counter slot 6000 counts 202606 from now"), 1);

    // The same month again: nothing more is cleared.
    ASSERT_EQ(counters->IncrementCounter(meters::TotalIn, 4), 0);
    EXPECT_EQ(Row(kMonthSlot1 + meters::TotalIn), 7);
    Drain();
    EXPECT_EQ(log.Count("counts 202606 from now"), 1);
}

TEST_F(MeterTest, TheTimerStartsTheNewMonthBeforeAnythingIsBooked)
{
    ASSERT_EQ(counters->IncrementCounter(meters::TotalIn, 10), 0);
    clock.SetNow(kJune2026);
    counters->OnMechanicalCounterTimer(nullptr, nullptr);
    Settle();   // the timer queues its poll
    EXPECT_EQ(Row(kMonthSlot1 + meters::TotalIn), 0) << "the June totals read 0, not December's";
    EXPECT_EQ(Stamp(kMonthSlot1), 202606);
    EXPECT_EQ(Stamp(kYearSlot2), 2026);
}

TEST_F(MeterTest, ASlotFromBeforeThePeriodsWereKeptCountsOn)
{
    SetRow(kMonthSlot1 + meters::TotalIn, 42);
    ASSERT_EQ(counters->IncrementCounter(meters::TotalIn, 1), 0);
    EXPECT_EQ(Row(kMonthSlot1 + meters::TotalIn), 43);
    EXPECT_EQ(Stamp(kMonthSlot1), 202512);
}

TEST_F(MeterTest, ARefusedPeriodStartLeavesTheBookingUndone)
{
    // The slot's period row cannot be written: the booking is not made, so the month slot never
    // counts money of another period.
    SetRow(-1006, 202506);   // slot 6000's period row
    SetRow(kMonthSlot1 + meters::TotalIn, 5);
    stationtest::InstallFaults();
    stationtest::RefuseWrites(*manager, -1006);
    EXPECT_NE(counters->IncrementCounter(meters::TotalIn, 1), 0);
    EXPECT_EQ(Row(meters::TotalIn), -999);
    EXPECT_EQ(Row(kMonthSlot1 + meters::TotalIn), 5);
}

} // namespace
