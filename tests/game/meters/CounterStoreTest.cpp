// The meter store against the real database: what one booking writes (the meter, its game-0
// total, its yearly, monthly and invisible twins, the mechanical counter that follows it), the
// guards, reads through the cache, resets and decrements.
#include <gtest/gtest.h>

#include "support/db/MeterRows.h"
#include "MeterFixture.h"
#include "fwk/core/TParamMan.h"

using namespace metertest;
using stationtest::FailReads;
using stationtest::InstallFaults;
using stationtest::RefuseWrites;

namespace {

// Exercises bookings, reads, resets and decrements of the meter store and checks four results
// against each other: the rows in the database, the cached values, the pulses of the mechanical
// counters and the posted updates. Rows set by hand bypass the cache, which shows where a read
// came from. Faults can be switched on for one meter key and off again with 0. Queued work has to
// be settled before rows are compared, and posted updates have to be drained before they are
// taken.
struct BookingCase {
    const char* name;
    CounterId id;
    int64_t counts;
    Rows rows;
    std::vector<stationtest::Pulse> pulses;
    std::vector<int64_t> updates;
};

class Booking : public MeterTest, public ::testing::WithParamInterface<BookingCase> {};

TEST_P(Booking, WritesTheMeterItsTwinsAndTheMechanicalCounterThatFollowsIt)
{
    const BookingCase& c = GetParam();
    EXPECT_EQ(counters->IncrementCounter(c.id, c.counts), 0);
    // All rows are compared, so a stray one fails. Booking 1 on meter 300 writes 300, its twins
    // 1300 and 6300, and counter 5 with 1005, 6005 and the invisible -5.
    EXPECT_EQ(AllRows(), c.rows);
    EXPECT_EQ(devices->Pulses(), c.pulses);
    Drain();
    // Updates name the meter and the mechanical counter that follows it, not the twins. They are
    // taken before the reads below, which could post more.
    EXPECT_EQ(TakeUpdates(), c.updates);
    for (const auto& [key, value] : c.rows)
        if (key >= 0) {
            EXPECT_EQ(counters->GetCounter(key), value) << "cached " << key;
        }
}

// December 2025: the yearly slot is 1 (2025 % 5 = 0), the monthly slot 1 (12 % 6 = 0).
INSTANTIATE_TEST_SUITE_P(
    December2025, Booking,
    ::testing::Values(
        BookingCase{"games_played", 300, 1,
                    {{-5, 1}, {5, 1}, {300, 1}, {1005, 1}, {1300, 1}, {6005, 1}, {6300, 1}},
                    {{5, 1}},
                    {300, 5}},
        BookingCase{"total_in", 51, 10,
                    {{-1, 10}, {1, 10}, {51, 10}, {1001, 10}, {1051, 10}, {6001, 10}, {6051, 10}},
                    {{1, 10}},
                    {51, 1}},
        BookingCase{"balance_without_invisible_twin", 10, 7, {{10, 7}, {1010, 7}, {6010, 7}}, {}, {10}},
        BookingCase{"jackpot_level_win", 517, 50,
                    {{7, 50}, {517, 50}, {1007, 50}, {1517, 50}, {6007, 50}, {6517, 50}},
                    {{7, 50}},
                    {517, 7}},
        BookingCase{"id_900_has_no_twins", 900, 3, {{900, 3}}, {}, {900}},
        BookingCase{"highest_id", 11999, 2, {{11999, 2}}, {}, {11999}},
        BookingCase{"invisible_id_by_itself", -3, 4, {{-3, 4}}, {}, {-3}}),
    [](const ::testing::TestParamInfo<BookingCase>& info) { return std::string(info.param.name); });

TEST_F(MeterTest, GameAboveZeroBooksItsOwnRowsAndTheTotal)
{
    client->UseCounterGame(3);
    // With 12000 ids to a game, game 3 starts at 36000, so its meter 300 has the key 36300 and its
    // twins 37300 and 42300. Meter 5 is booked in game 0 only.
    const int32_t game3 = 3 * meters::kIdsPerGame;
    ASSERT_EQ(counters->IncrementCounter(300, 2), 0);
    EXPECT_EQ(AllRows(), (Rows{{-5, 2},
                               {5, 2},
                               {300, 2},
                               {1005, 2},
                               {1300, 2},
                               {6005, 2},
                               {6300, 2},
                               {game3 + 300, 2},
                               {game3 + 1300, 2},
                               {game3 + 6300, 2}}));
    // The power-up count is kept per game only.
    ASSERT_EQ(counters->IncrementCounter(meters::PowerUpCounter, 1), 0);
    EXPECT_EQ(Row(game3 + 305), 1);
    EXPECT_EQ(Row(305), -999);
    Drain();
    // The total 305 is announced although it got no row.
    EXPECT_EQ(TakeUpdates(), (std::vector<int64_t>{game3 + 300, 300, 5, game3 + 305, 305}));
    EXPECT_EQ(counters->CachedGames(), 0) << "nothing of game 3 was known, so nothing was kept";
    // This read loads the value from the database, and only then is game 3 held in the cache.
    EXPECT_EQ(counters->GetCounter(300, nullptr, false, 3), 2);
    EXPECT_EQ(counters->CachedGames(), 1);
}

TEST_F(MeterTest, TotalInLocksTheParametersOfClearedMeters)
{
    EXPECT_EQ(app->GetRestrictions() & wsfwk_sdl2::TParamMan::R_RAM_CLEAR, 0);
    // A bet alone leaves the restriction off; the pay-in after it sets it.
    counters->IncrementCounter(meters::TotalBet, 5);
    EXPECT_EQ(app->GetRestrictions() & wsfwk_sdl2::TParamMan::R_RAM_CLEAR, 0);
    counters->IncrementCounter(meters::TotalIn, 10);
    EXPECT_NE(app->GetRestrictions() & wsfwk_sdl2::TParamMan::R_RAM_CLEAR, 0);
}

TEST_F(MeterTest, NothingToBookBooksNothing)
{
    struct Case {
        CounterId id;
        int64_t counts;
        int result;
    } cases[] = {
        {300, 0, 0},        // nothing to count
        {0, 5, 0},          // no meter
        {12000, 1, -1},     // would be meter 0 of game 1
        {-16, 1, -1},       // below the invisible twins
        {300, -4, -1},      // a negative amount is no increment
    };
    for (const Case& c : cases)
        EXPECT_EQ(counters->IncrementCounter(c.id, c.counts), c.result) << c.id << " " << c.counts;
    // The queued form answers 0 for meter 900 but writes no row, although the waiting form books
    // that meter.
    EXPECT_EQ(counters->IncrementCounterAsync(900, 1), 0);
    EXPECT_EQ(counters->IncrementCounterAsync(0, 1), 0);
    EXPECT_EQ(counters->GetCounter(-3), 0) << "invisible twins are not read through the store";
    Settle();   // the queue has run
    EXPECT_TRUE(AllRows().empty());
    Drain();
    EXPECT_TRUE(TakeUpdates().empty());
}

TEST_F(MeterTest, DemoModeBooksNothingButReadsStillWork)
{
    SetRow(320, 6);
    ASSERT_EQ(client->Load(nullptr), 0);
    wsfwk_sdl2::TAppParam* demo = app->GetParam("DEMO", 15);
    ASSERT_NE(demo, nullptr);
    demo->SetValue("1");
    ASSERT_TRUE(client->IsDemo());
    EXPECT_EQ(counters->IncrementCounter(meters::TotalIn, 10), 0);
    EXPECT_EQ(counters->IncrementCounterAsync(300, 1), 0);
    EXPECT_EQ(counters->IncrementBetsCounters(5), 0);
    EXPECT_EQ(counters->MechanicalCountersPoll(0, 0, true), 0);
    Settle();
    // Only the row set by hand is left, so neither the waiting nor the queued bookings wrote in
    // demo mode.
    EXPECT_EQ(AllRows(), (Rows{{320, 6}}));
    EXPECT_EQ(counters->GetCounter(320), 6);
    EXPECT_TRUE(devices->Pulses().empty());
    Drain();
    // The one update comes from reading 320, not from a booking.
    EXPECT_EQ(TakeUpdates(), (std::vector<int64_t>{320}));
    EXPECT_EQ(app->GetRestrictions() & wsfwk_sdl2::TParamMan::R_RAM_CLEAR, 0);
    client->Unload();
}

TEST_F(MeterTest, RefusedTwinLeavesNothingOfTheBooking)
{
    InstallFaults();
    RefuseWrites(*manager, 6300);   // the monthly twin, written after the meter and its yearly twin
    EXPECT_EQ(counters->IncrementCounter(300, 1), -2);
    EXPECT_TRUE(AllRows().empty());
    EXPECT_TRUE(devices->Pulses().empty());
    Drain();
    // A booking that was rolled back announces nothing.
    EXPECT_TRUE(TakeUpdates().empty());
    EXPECT_EQ(counters->GetCounter(300), 0);
    EXPECT_EQ(counters->GetCounter(1300), 0) << "the yearly twin was not raised in the cache";

    // Key 0 lifts the refusal. The repeat then gives 1 and not 2, so the failed attempt left no
    // count behind.
    RefuseWrites(*manager, 0);
    EXPECT_EQ(counters->IncrementCounter(300, 1), 0);
    EXPECT_EQ(Row(300), 1);
    EXPECT_EQ(Row(6300), 1);
}

TEST_F(MeterTest, CachedValuesStayBelowTheCeiling)
{
    // A booking raises a cached value only if the cache already knows it, so the meter is read
    // first. The bookings then make (max - 1) + 5 = max + 4, which the cache holds as 4.
    ASSERT_EQ(counters->GetCounter(900), 0);
    ASSERT_EQ(counters->IncrementCounter(900, meters::kMaxCachedValue - 1), 0);
    ASSERT_EQ(counters->IncrementCounter(900, 5), 0);
    EXPECT_EQ(counters->GetCounter(900), 4);
    EXPECT_EQ(Row(900), meters::kMaxCachedValue + 4) << "the database keeps its own value";
}

TEST_F(MeterTest, ReadsComeFromTheCacheUntilForced)
{
    SetRow(320, 5);
    EXPECT_EQ(counters->GetCounter(320), 5);
    SetRow(320, 9);   // changed behind the station's back
    EXPECT_EQ(counters->GetCounter(320), 5);
    std::string from = "untouched";
    // The third argument forces a read from the database, which also refreshes the cached value.
    EXPECT_EQ(counters->GetCounter(320, &from, true), 9);
    EXPECT_EQ(from, "untouched") << "a row never reset has no counting start";
    Drain();
    // Two updates for the two database reads; the read answered from the cache posts none.
    EXPECT_EQ(TakeUpdates(), (std::vector<int64_t>{320, 320}));

    ASSERT_EQ(counters->ResetCounter(320, 0), 0);
    EXPECT_EQ(counters->GetCounter(320, &from), 0);
    EXPECT_EQ(from, "untouched") << "a cached answer gives no counting start";
    EXPECT_EQ(counters->GetCounter(320, &from, true), 0);
    EXPECT_NE(from, "untouched");
    EXPECT_EQ(counters->GetCounter(12000), -1);
    int64_t value = 77;
    // Meter 0 is no error, but the caller's value stays as it was.
    EXPECT_EQ(counters->ReadCounter(0, &value), 0);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(counters->ReadCounter(320, nullptr), -1);
    EXPECT_EQ(counters->ReadCounter(320, &value), 0);
    EXPECT_EQ(value, 0);
}

TEST_F(MeterTest, UnreadableMeterIsNoValue)
{
    InstallFaults();
    SetRow(320, 5);
    FailReads(*manager, 320);
    int64_t value = 0;
    EXPECT_EQ(counters->GetCounter(320), -1);
    EXPECT_EQ(counters->ReadCounter(320, &value), -1);
    // A failed read overwrites the value with -1, so a caller who ignores the result does not go
    // on with the old number.
    EXPECT_EQ(value, -1);
    EXPECT_EQ(counters->GetLastReadResult(), -4);
    FailReads(*manager, 0);
    EXPECT_EQ(counters->GetCounter(320), 5) << "the next read tries the database again";
}

TEST_F(MeterTest, ClearedMetersAreAnnouncedOnceAndTheProbeRowMade)
{
    EXPECT_EQ(counters->GetCounter(meters::BalanceCashable), 0);
    // The forced second read goes to the database again, and still the cleared meters are
    // announced only once.
    EXPECT_EQ(counters->GetCounter(meters::BalanceCashable, nullptr, true), 0);
    Drain();
    EXPECT_EQ(RamClearPosts(), 1);
    EXPECT_EQ(AllRows(), (Rows{{11, 0}}));
}

TEST_F(MeterTest, SingleResetWaitsAndRefusalChangesNothing)
{
    InstallFaults();
    counters->IncrementCounter(304, 3);
    // Puts 3 into the cache, so that the refused reset below can be seen to leave it alone.
    ASSERT_EQ(counters->GetCounter(304), 3);
    Drain();
    TakeUpdates();
    RefuseWrites(*manager, 304);
    EXPECT_EQ(counters->ResetCounter(304, 0), -2);
    EXPECT_EQ(counters->GetCounter(304), 3);
    RefuseWrites(*manager, 0);
    EXPECT_EQ(counters->ResetCounter(304, 0), 0);
    EXPECT_EQ(counters->GetCounter(304), 0);
    EXPECT_EQ(Row(304), 0);
    EXPECT_EQ(Row(1304), 3) << "twins are meters of their own";
    Drain();
    // One update for the reset that succeeded; the refused one posted none.
    EXPECT_EQ(TakeUpdates(), (std::vector<int64_t>{304}));
}

TEST_F(MeterTest, ResetOfEveryGameIsQueuedAndKeepsTheCacheSparse)
{
    counters->IncrementCounter(304, 3);
    Drain();
    TakeUpdates();
    // Game -1 stands for all games from 0 to 1000. The 0 is returned before the queued resets are
    // known to have run.
    EXPECT_EQ(counters->ResetCounter(304, -1), 0);
    Settle();   // the queued resets have run
    EXPECT_EQ(counters->GetCounter(304), 0);
    EXPECT_EQ(counters->GetCounter(304, nullptr, false, 1000), 0);
    Drain();
    const std::vector<int64_t> updates = TakeUpdates();
    ASSERT_EQ(updates.size(), 1001u + 1u) << "one per game, and the read of game 1000";
    for (int32_t game = 0; game <= 1000; ++game)
        EXPECT_EQ(updates[game], 304 + game * 12000);
    EXPECT_EQ(counters->CachedGames(), 1) << "only the game that was read";
    // The two extra rows are the twins 1304 and 6304 from the first booking, which the reset
    // leaves in place.
    EXPECT_EQ(AllRows().size(), 1001u + 2u) << "every game's row, and the twins booked before";
}

TEST_F(MeterTest, QueuedIncrementBooksLikeTheWaitingOne)
{
    EXPECT_EQ(counters->IncrementCounterAsync(300, 2), 0);
    // The queued booking must have run before the rows are read.
    Settle();
    EXPECT_EQ(AllRows(), (Rows{{-5, 2}, {5, 2}, {300, 2}, {1005, 2}, {1300, 2}, {6005, 2}, {6300, 2}}));
    EXPECT_EQ(counters->GetCounter(300), 2);
    EXPECT_EQ(devices->Pulses(), (std::vector<stationtest::Pulse>{{5, 2}}));
    Drain();
    EXPECT_EQ(TakeUpdates(), (std::vector<int64_t>{300, 5}));
}

TEST_F(MeterTest, PayoutGivenBackAndPaidByHandpayIsCountedOnce)
{
    // A payout of 100 of which the hopper paid 60: the 40 given back are paid again by handpay.
    ASSERT_EQ(counters->IncrementPayOUTCounters(100, 1004), 0);
    ASSERT_EQ(counters->DecrementPayOUTCounters(40, 1004), 0);
    // 100 - 40 = 60, so the amount given back is taken off at once.
    EXPECT_EQ(counters->GetCounter(meters::TotalOut), 60);
    ASSERT_EQ(counters->IncrementPayOUTCounters(40, 1004), 0);
    const Rows rows = AllRows();
    // 100 - 40 + 40 = 100 in the meter, its group, its twins and the invisible meters alike.
    for (int32_t key : {52, 106, 206, 501, 1052, 6052, -2, -9, 2})
        EXPECT_EQ(rows.count(key) ? rows.at(key) : -999, 100) << key;
    // Pulses for both payouts would add up to 140, so the 40 given back has to be set against the
    // later 40.
    EXPECT_EQ(devices->Totals(), (std::map<int32_t, int64_t>{{2, 100}})) << "the cabinet counted the 100 once";
    // Meter 300 has no row yet; the decrement still succeeds and leaves a row of 0, not -5.
    EXPECT_EQ(counters->DecrementCounter(300, 5), 0);
    EXPECT_EQ(Row(300), 0) << "a meter stops at 0";
}

} // namespace
