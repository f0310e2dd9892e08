// The application object: what it reads from the environment, its ten states and their
// semaphores, quitting, and the layout keys.
#include "support/fwk/AppTestSupport.h"
#include "support/fwk/WaitFor.h"

#include <thread>

using namespace apptest;
using AS = TApplication::ApplicationState;

namespace {

// One row of the table: five variables to set, then the values the application must report.
// std::nullopt is kept apart from an empty string so that both can be tried.
struct EnvCase {
    const char* name;
    std::optional<std::string> disableReboot, vsync, fps, cpuFps, logName;
    bool rebootOnExit, vsyncOn;
    uint32_t fpsValue, cpuFpsValue;
    const char* logFile;
};

class EnvironmentTest : public CommandsFixture, public ::testing::WithParamInterface<EnvCase> {};

TEST_P(EnvironmentTest, ReadsFrameworkVariables)
{
    const EnvCase& c = GetParam();
    // Declared outside the inner block, so the variables are set before the TestApp is built and
    // stay under the guard's control until it is gone.
    ScopedEnv env;
    env.Set("DISABLE_REBOOT_ON_EXIT", c.disableReboot);
    env.Set("VSYNC", c.vsync);
    env.Set("FPS", c.fps);
    env.Set("CPU_FPS", c.cpuFps);
    env.Set("LOG_FILENAME", c.logName);
    bool reboot = false;
    {
        TestApp app;
        // Copied out while the application lives, because the check on it comes after the block
        // has destroyed the object.
        reboot = app.GetRebootOnExit();
        EXPECT_EQ(app.GetVsync(), c.vsyncOn);
        EXPECT_EQ(app.GetFps(), c.fpsValue);
        EXPECT_EQ(app.GetCpuFps(), c.cpuFpsValue);
        EXPECT_EQ(app.GetLogFileName(), c.logFile);
        // Rebooting on exit must be off again before anything could close the application.
        setenv("DISABLE_REBOOT_ON_EXIT", "1", 1);
    }
    EXPECT_EQ(reboot, c.rebootOnExit);
    // Building and destroying the application must not run a command by itself, not even in the
    // rows where rebooting on exit is on.
    EXPECT_TRUE(commands.Calls().empty());
}

// An unset, empty or "0" DISABLE_REBOOT_ON_EXIT leaves rebooting on, while other texts, even "no",
// turn it off. VSYNC is stricter: "1" turns it on, "true" and "yes" do not. Rows about other
// variables set the first one to "1" to keep rebooting out of the way.
const EnvCase kEnvCases[] = {
    {"Defaults", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, false, 60, 1000, "tmpLog.txt"},
    {"RebootZero", "0", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, false, 60, 1000, "tmpLog.txt"},
    {"RebootEmpty", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, false, 60, 1000, "tmpLog.txt"},
    {"RebootOne", "1", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, 60, 1000, "tmpLog.txt"},
    {"RebootWord", "no", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, 60, 1000, "tmpLog.txt"},
    {"VsyncOne", "1", "1", std::nullopt, std::nullopt, std::nullopt, false, true, 60, 1000, "tmpLog.txt"},
    {"VsyncTrue", "1", "true", std::nullopt, std::nullopt, std::nullopt, false, false, 60, 1000, "tmpLog.txt"},
    {"VsyncYes", "1", "yes", std::nullopt, std::nullopt, std::nullopt, false, false, 60, 1000, "tmpLog.txt"},
    {"Fps30", "1", std::nullopt, "30", "250", std::nullopt, false, false, 30, 250, "tmpLog.txt"},
    // The loops divide 1000 by these: anything below 1 falls back to the default.
    {"FpsZero", "1", std::nullopt, "0", "0", std::nullopt, false, false, 60, 1000, "tmpLog.txt"},
    {"FpsText", "1", std::nullopt, "fast", "-5", std::nullopt, false, false, 60, 1000, "tmpLog.txt"},
    // Only the space counts as a blank: a tab at either end stays part of the name.
    {"LogTrimmed", "1", std::nullopt, std::nullopt, std::nullopt, "  logs/station.log  ", false, false, 60, 1000,
     "logs/station.log"},
    {"LogTabsKept", "1", std::nullopt, std::nullopt, std::nullopt, " \tlogs/station.log \t ", false, false, 60, 1000,
     "\tlogs/station.log \t"},
};

INSTANTIATE_TEST_SUITE_P(App, EnvironmentTest, ::testing::ValuesIn(kEnvCases),
                         [](const auto& info) { return std::string(info.param.name); });

class StateTest : public CommandsFixture {};

// One call on the application and what must hold right after it. Next ignores both arg and
// orderly.
struct StateStep {
    enum Op { Set, Next, Quit } op;
    int arg;              // state for Set, shell mode for Quit
    bool orderly;         // Quit only
    int expectState;
    int expectShellMode;
};

// A step that is refused or changes nothing must leave no entry in changes, so this list can be
// shorter than the steps.
struct StateCase {
    const char* name;
    std::vector<StateStep> steps;
    std::vector<int> changes;     // OnStateChange calls, in order
};

class StateSequenceTest : public CommandsFixture, public ::testing::WithParamInterface<StateCase> {};

// State and shell mode are checked after each step, so a wrong move shows at the step that made
// it; the recorded changes are compared once at the end.
TEST_P(StateSequenceTest, MovesOnlyForward)
{
    TestApp app;
    for (const StateStep& step : GetParam().steps) {
        switch (step.op) {
        case StateStep::Set: app.SetState(static_cast<AS>(step.arg)); break;
        case StateStep::Next: app.NextState(); break;
        case StateStep::Quit: app.BeginQuit(step.arg, step.orderly); break;
        }
        EXPECT_EQ(app.GetState(), step.expectState);
        EXPECT_EQ(app.GetShellMode(), step.expectShellMode);
    }
    std::vector<int> changes;
    for (AS s : app.States())
        changes.push_back(s);
    EXPECT_EQ(changes, GetParam().changes);
}

// SkipAhead asks for 4 while in 5 and stays in 5. NextState does not go from 8 to 9, only SetState
// does. In QuitOrderlyThenAtOnce the orderly request moves 6 to 7 with shell mode 2, then the
// immediate one moves on to 8 and replaces the mode with 1.
const StateCase kStateCases[] = {
    {"SkipAhead", {{StateStep::Set, 2, false, 2, 0}, {StateStep::Set, 5, false, 5, 0}, {StateStep::Set, 4, false, 5, 0}},
     {2, 5}},
    {"NextStopsAtClosed",
     {{StateStep::Set, 8, false, 8, 0}, {StateStep::Next, 0, false, 8, 0}, {StateStep::Set, 9, false, 9, 0},
      {StateStep::Set, 9, false, 9, 0}},
     {8, 9}},
    {"QuitOrderlyThenAtOnce",
     {{StateStep::Set, 6, false, 6, 0}, {StateStep::Quit, 2, true, 7, 2}, {StateStep::Quit, 1, false, 8, 1}},
     {6, 7, 8}},
    // A request that comes later than the current state changes only the shell mode.
    {"LateQuitKeepsState", {{StateStep::Set, 8, false, 8, 0}, {StateStep::Quit, 2, true, 8, 2}}, {8}},
    {"NothingAfterFinished", {{StateStep::Set, 9, false, 9, 0}, {StateStep::Next, 0, false, 9, 0}}, {9}},
};

INSTANTIATE_TEST_SUITE_P(App, StateSequenceTest, ::testing::ValuesIn(kStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Going from AS_GUI_LOADING straight to AS_GUI_STARTING passes two states that are never entered.
// Their semaphores must still get a token, or a thread waiting for one of them would hang;
// AS_RUNNING lies ahead and gets none yet.
TEST_F(StateTest, SkippedStatesReleaseTheirSemaphoresOnce)
{
    TestApp app;
    app.SetState(AS::AS_GUI_LOADING);
    app.SetState(AS::AS_GUI_STARTING);
    for (AS s : {AS::AS_GUI_LOADED, AS::AS_POST_LOAD, AS::AS_GUI_STARTING})
        EXPECT_EQ(app.GetStateTokens(s), 1u) << s;
    EXPECT_EQ(app.GetStateTokens(AS::AS_RUNNING), 0u);
    // State 9 tops up every semaphore to one token, no more.
    app.SetState(AS::AS_FINISHED);
    // Three of these states had their token before, so a second release would show as 2 here.
    for (int s = 3; s < TApplication::kStateCount; ++s)
        EXPECT_EQ(app.GetStateTokens(static_cast<AS>(s)), 1u) << s;
}

// Closing must free a thread that waits for a state the application will no longer enter. The
// second wait has no time to spend and asks for AS_FINISHED, which lies still ahead, so it can
// succeed only through that release.
TEST_F(StateTest, WaitForStateReturnsAtOnceWhenReachedOrClosed)
{
    TestApp app;
    app.SetState(AS::AS_CLOSED);
    app.WaitForState(AS::AS_RUNNING);   // never reached, but state 8 releases every wait
    EXPECT_TRUE(app.WaitForStateFor(AS::AS_FINISHED, 0));
}

TEST_F(StateTest, WaitForStateBlocksUntilAnotherThreadMovesOn)
{
    TestApp app;
    std::atomic<bool> released{false};
    stationtest::WaitingThread waiter("the thread waiting for the running state", [&] {
        app.WaitForState(AS::AS_RUNNING);
        released = true;
    });
    // This wait does two jobs: it has to time out, and its 20 ms give the other thread a chance to
    // come back too early, which the next check would catch.
    EXPECT_FALSE(app.WaitForStateFor(AS::AS_GUI_LOADED, 20));   // nobody reaches 3 yet
    EXPECT_FALSE(released.load());
    app.SetState(AS::AS_RUNNING);
    // Joined before the flag is read, because the thread sets it only some time after SetState has
    // released it.
    waiter.Join();
    EXPECT_TRUE(released.load());
}

// The thread that builds the application counts as the main thread, and without a draw thread the
// caller must not pass for one. The destructor has to clear the pointer, or later code would
// follow it to a dead object.
TEST_F(StateTest, GlobalPointerFollowsTheObject)
{
    {
        TestApp app;
        EXPECT_EQ(gApplication, &app);
        EXPECT_TRUE(app.IsMainThread());
        EXPECT_FALSE(app.IsDrawThread());
    }
    EXPECT_EQ(gApplication, nullptr);
}

// Hooks are added through a static call but belong to one lifetime: the first destructor runs the
// hook and must drop it, so the second application's end leaves the count at 1. A hook kept longer
// would use captured locals that may be gone.
TEST_F(StateTest, DestroyHooksRunOnceWithTheApplication)
{
    int runs = 0;
    {
        TestApp app;
        TApplication::AddDestroyHook([&runs] { ++runs; });
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);
    { TestApp again; }
    EXPECT_EQ(runs, 1);
}

struct LayoutCase {
    const char* key;
    int32_t number;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, KeyGivesNumber)
{
    // LayoutVariant is a global that outlives the case; -1 is not an expected number, so a value
    // left by an earlier case cannot pass.
    LayoutVariant = -1;
    EXPECT_EQ(TApplication::SelectLayoutVariant(GetParam().key), GetParam().number);
    EXPECT_EQ(LayoutVariant, GetParam().number);
}

// Keys match exactly: lower case, a trailing blank and the empty text all give 0, the number for
// an unknown key.
INSTANTIATE_TEST_SUITE_P(App, LayoutTest,
                         ::testing::Values(LayoutCase{"TREVIX", 1}, LayoutCase{"PALVIN", 2}, LayoutCase{"PALVIN2", 3},
                                           LayoutCase{"SIVRO", 4}, LayoutCase{"OSKEL", 5}, LayoutCase{"MARLET", 6},
                                           LayoutCase{"KORVA", 7}, LayoutCase{"QUENDO", 8}, LayoutCase{"TOLVANE", 9},
                                           LayoutCase{"korva", 0}, LayoutCase{"KORVA ", 0}, LayoutCase{"", 0}));

// Setting the id must not orphan parameters made earlier: the plain name still finds the parameter
// afterwards, with the value it was given.
TEST_F(StateTest, AppIdRenamesTheParametersCreatedBefore)
{
    TestApp app;
    wsfwk_sdl2::TAppParam* early = app.GetOrSet("EARLY_PARAM", "7", "Early", "Created before the id", 17);
    ASSERT_NE(early, nullptr);
    app.SetAppId("12_3");
    EXPECT_EQ(app.GetAppId(), "12_3");
    EXPECT_EQ(app.GetOwnId(), "12_3");
    wsfwk_sdl2::TAppParam* found = app.GetParam("EARLY_PARAM", 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->AsString(), "7");
}

} // namespace
