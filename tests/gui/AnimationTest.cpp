// Value animation: timing, delays, edges, easing curves and their inverses.
#include "support/fwk/FakePlatform.h"
#include "fwk/platform/TimeSource.h"
#include "gui/TAnimation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct TimedValue {
    int64_t t;
    float value;
    int32_t state;
};

// The table rows are brace-initialised, so the order of these fields must match them.
struct TimelineCase {
    const char* name;
    int64_t duration, delay;
    bool reversed;
    int32_t upperEdge;
    float from, to;
    int64_t start;
    std::vector<TimedValue> points;
};

class TimelineTest : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(TimelineTest, ValueAndStateAtTicks)
{
    const TimelineCase& c = GetParam();
    // The second argument, 0, gives the straight curve here, so expected values are plain
    // proportions.
    TAnimation a(c.duration, 0, c.from, c.to);
    a.SetDelay(c.delay);
    a.SetReversed(c.reversed);
    a.SetEdgeModes(TAnimation::EDGE_CLAMP, c.upperEdge);
    a.StartAt(c.start);
    for (const TimedValue& p : c.points) {
        EXPECT_NEAR(a.GetValueAt(p.t), p.value, 1e-3) << "t=" << p.t;
        EXPECT_EQ(a.GetStateAt(p.t), p.state) << "t=" << p.t;
    }
}

constexpr int32_t R = TAnimation::RUNNING, F = TAnimation::FINISHED;

// In Linear, tick 1250 is 250 of 500 ms, so 127.5; the end tick 1500 still counts as running and
// 1501 is finished. With a delay a cycle lasts 100 + 400 = 500 ms: tick 300 gives (300 - 100) /
// 400 = 50 %. The wrapped edge never finishes: tick 800 is 300 ms into the second cycle and reads
// 50 again.
const TimelineCase kTimelines[] = {
    {"Linear", 500, 0, false, 1, 0, 255, 1000,
     {{1000, 0, R}, {1250, 127.5f, R}, {1500, 255, R}, {1501, 255, F}, {3000, 255, F}}},
    {"Reversed", 500, 0, true, 1, 0, 255, 1000, {{1000, 255, R}, {1250, 127.5f, R}, {1500, 0, R}, {1600, 0, F}}},
    // Every cycle starts with its delay; after the first the clamped edge shows the end value.
    {"DelayClamped", 400, 100, false, 1, 0, 100, 0,
     {{0, 0, R}, {100, 0, R}, {300, 50, R}, {499, 99.75f, R}, {500, 0, R}, {599, 0, F}, {600, 100, F}}},
    {"DelayWrapped", 400, 100, false, 2, 0, 100, 0, {{500, 0, R}, {600, 0, R}, {800, 50, R}, {1100, 0, R}}},
};

// Names each test after its row; googletest needs these names unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Gui, TimelineTest, ::testing::ValuesIn(kTimelines),
                         [](const auto& info) { return std::string(info.param.name); });

class AnimationClockTest : public ::testing::Test {
protected:
    void SetUp() override { MyUtils::SetTimeSource(&clock); }
    // The time source is global and the clock is a member of the fixture, so the pointer must be
    // cleared before the clock is destroyed.
    void TearDown() override { MyUtils::SetTimeSource(nullptr); }
    MyUtils::ManualTimeSource clock{0};
};

TEST_F(AnimationClockTest, PauseAndResumeShiftTheTimeline)
{
    TAnimation a(1000, 0, 0, 1000);
    clock.SetTicks(5000);
    a.Start();
    clock.SetTicks(5200);
    a.Pause();
    EXPECT_EQ(a.GetState(), TAnimation::PAUSED);
    clock.SetTicks(5700);
    EXPECT_FLOAT_EQ(a.GetValue(), 200);   // held at the pause
    // The 500 ms from 5200 to 5700 drop out of the elapsed time: at 5900 it is 900 - 500 = 400.
    a.Resume();
    clock.SetTicks(5900);
    EXPECT_FLOAT_EQ(a.GetValue(), 400);   // as at 400 ms without the pause
}

TEST_F(AnimationClockTest, PauseNeedsRunningResumeNeedsPaused)
{
    TAnimation a(1000, 0, 0, 1000);
    a.Pause();
    EXPECT_EQ(a.GetState(), TAnimation::STOPPED);
    a.StartAt(0);
    clock.SetTicks(300);
    // Resuming a running animation must not shift its start, so tick 300 still reads 300.
    a.Resume();
    EXPECT_EQ(a.GetState(), TAnimation::RUNNING);
    EXPECT_FLOAT_EQ(a.GetValue(), 300);
}

TEST(AnimationTest, StoppedAndFinishedValues)
{
    TAnimation a(500, 0, 10, 20);
    EXPECT_FLOAT_EQ(a.GetValueAt(12345), 10);   // stopped: the start value
    a.SetReversed(true);
    EXPECT_FLOAT_EQ(a.GetValueAt(12345), 20);
    a.SetReversed(false);
    // Finish holds the end value whatever tick is asked for, even 0.
    a.Finish();
    EXPECT_FLOAT_EQ(a.GetValueAt(0), 20);
    EXPECT_EQ(a.GetIntValueAt(0), 20);
}

// The halfway values are 127.5 and -127.5. Adding 0.5 and rounding down would turn the second into
// -127, hence the separate negative case.
TEST(AnimationTest, IntValueRoundsHalvesAwayFromZero)
{
    TAnimation a(500, 0, 0, 255);
    a.StartAt(1000);
    EXPECT_EQ(a.GetIntValueAt(1250), 128);
    TAnimation negative(500, 0, 0, -255);
    negative.StartAt(1000);
    EXPECT_EQ(negative.GetIntValueAt(1250), -128);
}

TEST(AnimationTest, ZeroDurationThrowsTheMessage)
{
    try {
        TAnimation a(0, 0, 0, 1);
        FAIL() << "no exception";
    } catch (const char* message) {
        EXPECT_STREQ(message, "TAnimation ERROR: Duration cannot be zero!");
    }
    TAnimation later(100, 0, 0, 1);
    later.SetDuration(0);
    later.StartAt(0);
    EXPECT_FLOAT_EQ(later.GetValueAt(0), 1);   // a zero duration set later reads as progress 1
}

TEST(AnimationTest, ChildFollowsItsParentsTimeline)
{
    TAnimation parent(1000, 0, 0, 1);
    TAnimation child(1000, 0, 0, 100);
    child.SetParent(&parent);
    parent.StartAt(1000);
    // The child takes the parent's start, 1000, instead of the current time; at 1300 it is 300 of
    // 1000 ms along, so 30.
    child.Start();
    EXPECT_EQ(child.GetStartTime(), 1000);
    EXPECT_EQ(child.ElapsedAt(1300), 300);
    EXPECT_FLOAT_EQ(child.GetValueAt(1300), 30);
}

// The lower mode applies to progress below 0, the upper one from 1 on.
struct EdgeCase {
    int32_t lower, upper;
    float progress, value;
};

class EdgeModeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeModeTest, ProgressOutsideZeroToOne)
{
    TAnimation a(100, 0, 0, 100);
    a.SetEdgeModes(GetParam().lower, GetParam().upper);
    EXPECT_NEAR(a.ValueAtProgress(GetParam().progress), GetParam().value, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Gui, EdgeModeTest,
                         ::testing::Values(EdgeCase{1, 1, -0.5f, 0}, EdgeCase{1, 1, 1.5f, 100},
                                           EdgeCase{2, 2, 1.25f, 25}, EdgeCase{2, 2, 1.0f, 0},
                                           EdgeCase{0, 0, 1.5f, 150}, EdgeCase{2, 1, -0.25f, -25}));

struct EasingCase {
    int32_t easing;
    float progress, value;   // from 0 to 1
};

class EasingTest : public ::testing::TestWithParam<EasingCase> {};

TEST_P(EasingTest, CurveValue)
{
    EXPECT_NEAR(TAnimation::EaseValue(GetParam().easing, 1, 1, 0, 1, GetParam().progress), GetParam().value, 1e-5);
}

// Not every curve climbs from 0 to 1: curve 1 starts and ends at 0.5 with its peak halfway, and 2,
// 4 and 9 fall from 1 to 0. An unknown number such as 42 behaves like the straight curve 0.
INSTANTIATE_TEST_SUITE_P(Gui, EasingTest,
                         ::testing::Values(EasingCase{0, 0.3f, 0.3f}, EasingCase{1, 0, 0.5f}, EasingCase{1, 0.5f, 1},
                                           EasingCase{1, 1, 0.5f}, EasingCase{2, 0, 1}, EasingCase{2, 1, 0},
                                           EasingCase{2, 0.5f, 0.5f}, EasingCase{3, 1, 1}, EasingCase{4, 0, 1},
                                           EasingCase{4, 1, 0}, EasingCase{5, 0, 1}, EasingCase{5, 0.5f, 0},
                                           EasingCase{6, 0.5f, 0.25f}, EasingCase{7, 0.25f, 0.5f},
                                           EasingCase{8, 0, 0}, EasingCase{8, 1, 1}, EasingCase{9, 0, 1},
                                           EasingCase{9, 1, 0}, EasingCase{42, 0.7f, 0.7f}));

TEST(EasingTest, CustomCurveSeesTheAnimation)
{
    TAnimation a(100, 10, 0, 100);
    // The function receives the animation itself: its to value, 100, is above 50, so progress 1
    // becomes 0.5 and the result 50.
    a.SetEasingFunction([](const TAnimation& self, float x) { return self.GetTo() > 50 ? x * 0.5f : x; });
    EXPECT_FLOAT_EQ(a.ValueAtProgress(1), 50);
}

struct InverseCase {
    int32_t easing;
    float progress;
};

class InverseTest : public ::testing::TestWithParam<InverseCase> {};

// On each curve's monotonic stretch the inverse gives the progress back.
TEST_P(InverseTest, ProgressFromValueUndoesTheCurve)
{
    float value = TAnimation::EaseValue(GetParam().easing, 1, 1, 0, 100, GetParam().progress);
    EXPECT_NEAR(TAnimation::ProgressFromValue(GetParam().easing, 0, 100, value), GetParam().progress, 2e-3);
}

// Curve 1 passes the same value on its way up and down, so the inverse can return just one of two
// progresses. Curves 1 and 5 are therefore sampled at 0.2, before their turn at 0.5.
INSTANTIATE_TEST_SUITE_P(Gui, InverseTest,
                         ::testing::Values(InverseCase{0, 0.3f}, InverseCase{2, 0.3f}, InverseCase{3, 0.3f},
                                           InverseCase{4, 0.3f}, InverseCase{6, 0.3f}, InverseCase{7, 0.3f},
                                           InverseCase{8, 0.3f}, InverseCase{9, 0.3f}, InverseCase{1, 0.2f},
                                           InverseCase{5, 0.2f}));

TEST(InverseTest, KnownValues)
{
    // Curve 6 squares the progress, so 25 of 100 leads back to the root of 0.25.
    EXPECT_FLOAT_EQ(TAnimation::ProgressFromValue(6, 0, 100, 25), 0.5f);
    EXPECT_FLOAT_EQ(TAnimation::ProgressFromValue(0, 10, 20, 15), 0.5f);
}

TEST(RetargetTest, RunningReversedAnimationKeepsItsValue)
{
    TAnimation a(1000, 0, 0, 100);
    a.SetReversed(true);
    a.StartAt(1000);
    float before = a.GetValueAt(1400);   // 60
    // Reversed, 60 on the new 0 to 200 range means progress 0.7, so the start moves to 1400 - 700
    // = 700. Rounding it to a whole millisecond can shift the value by 200 / 1000 = 0.2.
    a.Retarget(0, 200, 1000, 1400);
    EXPECT_NEAR(a.GetValueAt(1400), before, 0.2f + 0.001f);   // the start is held in whole ms
    EXPECT_EQ(a.GetState(), TAnimation::RUNNING);
    EXPECT_FLOAT_EQ(a.GetTo(), 200);
}

TEST(RetargetTest, AtTimeZeroStopsAndKeepsTheDurationForZero)
{
    TAnimation a(700, 0, 0, 100);
    a.StartAt(10);
    // Zero as the last argument stops the animation instead of holding its value; zero as the
    // duration keeps the old 700.
    a.Retarget(5, 6, 0, 0);
    EXPECT_EQ(a.GetStateAt(10), TAnimation::STOPPED);
    EXPECT_EQ(a.GetDuration(), 700);
    EXPECT_FLOAT_EQ(a.GetFrom(), 5);
}

} // namespace
