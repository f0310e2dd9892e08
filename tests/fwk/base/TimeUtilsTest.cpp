/*
 * Runs the elapsed-time, time-window, clock-text and clock-conversion helpers against expected
 * answers. A stepped clock supplies the tick count and wall time, so those results don't depend on
 * when the test runs; the last test reads the real clocks and therefore allows for small
 * differences. The elapsed-time cases share a fixture that also opens a log, because a detected
 * tick wrap shows up there as well as in the moved stamp.
 */
#include "TestSupport.h"
#include "support/fwk/TempDir.h"

#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using stationtest::TempDir;
using testsupport::SteppedClock;

struct ElapsedCase {
    const char* name;
    uint32_t now;
    uint32_t stamp;
    uint32_t interval;
    bool update;
    bool expected;
    uint32_t stampAfter;
    bool overflowLogged;
};

// An interval has passed when the distance is strictly greater than it: 5000 - 4000 = 1000 is not
// enough, 5000 - 3999 = 1001 is. The wrap test takes the absolute distance, not the modular one:
// stamp 0x80000100 at tick 10 lies 0x800000F6 apart, above 2147483647, so the call answers false,
// logs, and restarts the stamp at 10. Stamp 1 skips that test.
const ElapsedCase kElapsedCases[] = {
    {"FirstRunIsDueAtOnce", 5000, 0, 1000, true, true, 5000, false},
    {"FirstRunWithoutUpdateKeepsStamp", 5000, 0, 1000, false, true, 0, false},
    {"ExactlyTheIntervalIsNotYetPassed", 5000, 4000, 1000, true, false, 4000, false},
    {"OneMillisecondMoreHasPassed", 5000, 3999, 1000, true, true, 5000, false},
    {"AskOnlyLeavesStamp", 5000, 3999, 1000, false, true, 3999, false},
    {"ZeroIntervalNeedsOneTick", 5000, 5000, 0, true, false, 5000, false},
    {"TickCounterWrappedRestartsInterval", 100, 0xFFFFFF00u, 50, true, false, 100, true},
    {"StampFromAnotherTimeBaseAhead", 10, 0x80000100u, 50, true, false, 10, true},
    {"DistanceOfExactly2Pow31IsAWrap", 0x80000002u, 2, 50, true, false, 0x80000002u, true},
    {"DistanceJustBelow2Pow31IsNormal", 0x80000001u, 2, 50, true, true, 0x80000001u, false},
    {"StampOneIsExemptFromWrapTest", 0x90000000u, 1, 50, true, true, 0x90000000u, false},
};

class TimeElapsedTest : public ::testing::TestWithParam<ElapsedCase> {
protected:
    // Members are destroyed in reverse order, so the log goes before the directory that holds its
    // file.
    SteppedClock clock;
    TempDir dir{"fwkbase"};
    wsfwk_sdl2::TLogManager log;
};

TEST_P(TimeElapsedTest, AnswersAndMovesStamp)
{
    const ElapsedCase& c = GetParam();
    log.Open(dir / "time.log", nullptr, nullptr, false);
    clock->SetTicks(c.now);
    uint32_t stamp = c.stamp;
    EXPECT_EQ(MyUtils::TimeElapsed(stamp, c.interval, c.update), c.expected);
    EXPECT_EQ(stamp, c.stampAfter);
    const std::string last = GetLastLogLine();
    if (c.overflowLogged) {
        char expected[160];
        // Uses c.stamp because the local stamp has already been moved to the current tick by the
        // call.
        std::snprintf(expected, sizeof expected,
                      "SDLGetTicks overflow detected (LastTime=%u, GetTicks()=%u, overflow_constant=2147483647)", c.stamp,
                      c.now);
        EXPECT_EQ(last, expected);
    } else {
        EXPECT_EQ(last, "");
    }
    log.Close();
}

// gtest requires these names to be unique and made of letters, digits or underscores, which limits
// what the name column may hold.
INSTANTIATE_TEST_SUITE_P(TimeElapsedCases, TimeElapsedTest, ::testing::ValuesIn(kElapsedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimeElapsedPointer, SameAnswerThroughPointer)
{
    SteppedClock clock(7000);
    uint32_t stamp = 5000;
    EXPECT_TRUE(MyUtils::TimeElapsed(&stamp, 1000));
    EXPECT_EQ(stamp, 7000u);
    EXPECT_FALSE(MyUtils::TimeElapsed(&stamp, 1000));
}

struct WindowCase {
    uint32_t now, start, window;
    bool expected;
};

// The window is half open: start 100 with length 10 accepts 100 to 109 and refuses 110. Length 0
// means no end, so even 0xFFFFFFFF is inside, while a time before the start is still outside.
TEST(TimeInTimeWindow, Cases)
{
    const WindowCase cases[] = {
        {100, 100, 0, true},      {0xFFFFFFFFu, 100, 0, true}, {99, 100, 0, false}, {99, 100, 10, false},
        {100, 100, 10, true},     {109, 100, 10, true},        {110, 100, 10, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MyUtils::InTimeWindow(c.now, c.start, c.window), c.expected)
            << "now " << c.now << " start " << c.start << " window " << c.window;
}

struct ClockTextCase {
    std::time_t now;
    const char* time;
    const char* dateTime;
    const char* date;
};

// The expected texts match a zero offset from UTC: 1797253507 is 47107 seconds past midnight,
// which is 13:05:07. The second row checks that single digits are padded.
TEST(TimeClockTexts, LocalTimeOfTheSeam)
{
    const ClockTextCase cases[] = {
        {1797253507, "13:05:07", "13:05:07 2026-12-14", "2026-12-14"},
        {1798859045, "03:04:05", "03:04:05 2027-01-02", "2027-01-02"},
    };
    for (const auto& c : cases) {
        SteppedClock clock(1000, c.now);
        EXPECT_EQ(MyUtils::GetTimeString(), c.time);
        EXPECT_EQ(MyUtils::GetDateTimeString(), c.dateTime);
        EXPECT_EQ(MyUtils::GetDateString(), c.date);
    }
}

TEST(TimeClocks, SteadyAndSystemConvertIntoEachOther)
{
    const int64_t steady = MyUtils::SteadyMillis();
    // Exact equality needs both directions to apply the same offset between the clocks.
    EXPECT_EQ(MyUtils::SystemToSteadyMillis(MyUtils::SteadyToSystemMillis(steady)), steady);
    // Both clocks run at the same rate, so "now" converts to "now" within scheduling noise.
    EXPECT_LT(std::llabs(MyUtils::SteadyToSystemMillis(steady) - MyUtils::SystemMillis()), 1000);
    EXPECT_LE(MyUtils::SteadyMicros() / 1000 - MyUtils::SteadyMillis(), 1);
}

} // namespace
