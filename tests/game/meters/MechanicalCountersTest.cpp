// The cabinet's mechanical counters: what each one follows, the counter-8 modes with the carried
// hundredths, the forced poll of the timed task, unreadable meters and a cabinet without board.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/db/MeterRows.h"
#include "MeterFixture.h"
#include "fwk/core/TTaskMan.h"

using namespace metertest;
using stationtest::FailReads;
using stationtest::InstallFaults;
using stationtest::RefuseWrites;

namespace {

class Counter8 : public MeterTest {
protected:
    void SetUp() override
    {
        noCounterSystem = true;
        MeterTest::SetUp();
    }
    void StartWithMode(const char* mode)
    {
        app->GetOrSet("MCNT_8_MODE", mode, "", "", 0x23, true)->SetValue(mode);
        StartCounterSystem();
    }
};

TEST_F(Counter8, PercentageOfTheBetsCarriesTheHundredths)
{
    StartWithMode("50");
    struct Step {
        uint64_t bet;
        int64_t pulsesSoFar, remainder, meter8;
    } steps[] = {
        {3, 1, 50, 3},   // 150 hundredths: one step, 50 carried
        {1, 2, 0, 4},    // 50 + 50
        {1, 2, 50, 5},
        {7, 6, 0, 12},   // 350 + 50
    };
    for (const Step& s : steps) {
        ASSERT_EQ(counters->IncrementBetsCounters(s.bet), 0);
        EXPECT_EQ(devices->Totals()[8], s.pulsesSoFar) << "after " << s.bet;
        EXPECT_EQ(counters->GetCounter8Remainder(), s.remainder) << "after " << s.bet;
        EXPECT_EQ(Row(8), s.meter8) << "after " << s.bet;
    }
    EXPECT_EQ(devices->Totals()[3], 12) << "counter 3 counts every credit";
}

TEST_F(Counter8, OffOrUnknownModeNeverMovesIt)
{
    for (const char* mode : {"0", "150", "x"}) {
        StartWithMode(mode);
        counters->IncrementBetsCounters(40);
        counters->IncrementJackpotWinCounters(2, 500);
        Drain();
        EXPECT_EQ(Row(8), -999) << mode;
        EXPECT_EQ(devices->Totals().count(8), 0u) << mode;
        StopCounterSystem();
    }
}

TEST_F(Counter8, CountsJackpotWinsByDefault)
{
    StartCounterSystem();
    EXPECT_EQ(counters->GetCounter8Mode(), 101);
    counters->IncrementBetsCounters(40);
    counters->IncrementJackpotWinCounters(2, 500);
    counters->IncrementJackpotWinCounters(4, 700);
    Drain();
    EXPECT_EQ(devices->Totals(), (std::map<int32_t, int64_t>{{3, 40}, {7, 12}, {8, 2}}));
    EXPECT_EQ(Row(8), 2);
}

TEST_F(MeterTest, ForcedPollPassesOnWhatOthersBookedOnce)
{
    SetRow(53, 500);   // booked by another program on the station's rows
    SetRow(306, 2);
    counters->MechanicalCountersPoll(0, 0, false);
    EXPECT_TRUE(devices->Pulses().empty()) << "the cache knows nothing new";
    counters->OnMechanicalCounterTimer(nullptr, nullptr);
    Settle();   // the timer queues its poll
    EXPECT_EQ(devices->Pulses(), (Pulses{{3, 500}, {6, 2}}));
    counters->OnMechanicalCounterTimer(nullptr, nullptr);
    Settle();   // the timer queues its poll
    EXPECT_EQ(devices->Pulses().size(), 2u);
    EXPECT_EQ(Row(3), 500);
    EXPECT_EQ(Row(6), 2);
}

class FreshStart : public MeterTest {
protected:
    void SetUp() override
    {
        noCounterSystem = true;
        MeterTest::SetUp();
    }
};

TEST_F(FreshStart, UnreadableMeterHoldsBackItsCounterOnly)
{
    InstallFaults();
    SetRow(53, 500);
    SetRow(54, 70);
    FailReads(*manager, 3);   // what counter 3 was given cannot be read
    StartCounterSystem();
    EXPECT_EQ(devices->Pulses(), (Pulses{{4, 70}})) << "counter 3 waits, it is not sent the whole total";
    counters->OnMechanicalCounterTimer(nullptr, nullptr);
    Settle();   // the timer queues its poll
    EXPECT_EQ(devices->Pulses(), (Pulses{{4, 70}}));
    EXPECT_EQ(Row(3), -999);
    FailReads(*manager, 0);
    counters->OnMechanicalCounterTimer(nullptr, nullptr);
    Settle();   // the timer queues its poll
    EXPECT_EQ(devices->Pulses(), (Pulses{{4, 70}, {3, 500}}));
}

TEST_F(MeterTest, PollTaskRunsOnTheMainQueueEvery15To17Seconds)
{
    wsfwk_sdl2::TTimedTaskHandler* task = app->FindTask(counters);
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(app->IsTaskInQueue(task, 0));
    EXPECT_EQ(task->GetName(), "TCounterSystem::OnMechanicalCounterTimer, 15000+(random()%2000)");
    EXPECT_GE(task->GetInterval(), 15000u);
    EXPECT_LT(task->GetInterval(), 17000u);
    SetRow(54, 9);
    clock.Advance(task->GetInterval() + 1);
    app->ProcessTask(0);
    Settle();   // the timer queues its poll
    EXPECT_EQ(devices->Pulses(), (Pulses{{4, 9}}));
    void* owner = counters;
    StopCounterSystem();
    app->ProcessTask(0);
    EXPECT_EQ(app->FindTask(owner), nullptr);
}

class Cabinet : public MeterTest {
protected:
    void SetUp() override
    {
        noCounterSystem = true;
        MeterTest::SetUp();
        devices->Unregister();
        devices = nullptr;
    }
    void TearDown() override
    {
        unsetenv("NO_BOARD");
        MeterTest::TearDown();
    }
};

TEST_F(Cabinet, WithoutBoardMetersMoveWithoutPulses)
{
    setenv("NO_BOARD", "1", 1);
    StartCounterSystem();
    ASSERT_EQ(counters->IncrementBetsCounters(30), 0);
    EXPECT_EQ(Row(3), 30) << "what was due is not sent later";
    EXPECT_EQ(Row(53), 30);
}

TEST_F(Cabinet, LoadRefusesWithoutBoardOrDatabase)
{
    auto refused = std::make_unique<TCounterSystem>();
    int start = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(refused->Register(app.get(), "CounterSystemNoBoard", &start), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("CRITICAL: ERROR LOADING COUNTER SYSTEM"), std::string::npos);
    app->RemoveModule(refused.get());

    setenv("NO_BOARD", "1", 1);
    app->RemoveModule(manager);   // still loaded, only not found
    auto noDatabase = std::make_unique<TCounterSystem>();
    EXPECT_EQ(noDatabase->Register(app.get(), "CounterSystemNoDb", &start), -1);
    app->RemoveModule(noDatabase.get());
    EXPECT_EQ(noDatabase->IncrementCounter(51, 1), -1) << "an unloaded store books nothing";
    EXPECT_EQ(noDatabase->GetCounter(51), -1);
    manager->Register(app.get(), "DBManager1", nullptr, 100);
}

} // namespace
