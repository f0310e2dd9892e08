// Run, the main loop, the draw thread and the closing sequence, with a window-less GUI module.
#include "support/fwk/AppTestSupport.h"
#include "support/fwk/CapturedLog.h"

#include "fwk/core/TActionHandler.h"
#include "support/fwk/WaitFor.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace apptest;
using AS = TApplication::ApplicationState;

namespace {

// A module that refuses to close for its first `refusals` questions.
class SlowModule : public JournalModule {
public:
    SlowModule(std::vector<std::string>* journal, std::mutex* mutex, int refusals)
        : JournalModule(journal, mutex), mRefusals(refusals)
    {
    }
    bool CanClose() override
    {
        Note("canclose");
        // Counts first, then compares: with 2 refusals the questions 1 and 2 get false and
        // question 3 gets true, so a module is asked refusals + 1 times before it agrees.
        return ++mAsked > mRefusals;
    }

private:
    int mRefusals;
    int mAsked = 0;
};

// The modules and hooks write into one journal, and some of them run on the draw thread while
// others run on the main thread. Entries are therefore added and read under journalMutex, and the
// tests judge the order of events by their places in the list.
class MainLoopTest : public CommandsFixture {
protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        // SDL_Quit closes all subsystems whatever their count of starts, including what a run of
        // the application started besides the events.
        SDL_Quit();
        CommandsFixture::TearDown();
    }
    void Journal(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(journalMutex);
        journal.push_back(entry);
    }
    // Hands out a copy so that a test can search it without holding the lock.
    std::vector<std::string> JournalCopy()
    {
        std::lock_guard<std::mutex> lock(journalMutex);
        return journal;
    }
    // Gives the first place of an entry, or -1 when it is absent. Since -1 is less than any real
    // place, an order check should first assert that the earlier entry exists, or its absence
    // would pass.
    static ptrdiff_t IndexOf(const std::vector<std::string>& list, const std::string& entry)
    {
        auto it = std::find(list.begin(), list.end(), entry);
        return it == list.end() ? -1 : it - list.begin();
    }

    // Init as the station's does it: GUI module registered and stored, state 1, GUI loaded by
    // the draw thread; the shell-command parameters in the cache.
    void WithFakeGui(TestApp& app, FakeGui*& gui, const std::string& restart = "restart-cmd")
    {
        // Must be set before the hook is built: the lambda copies the pointer as it is at that
        // moment. The caller's variable is filled too, so its own hooks can reach the module once
        // the application runs.
        gui = new FakeGui();
        app.initHook = [this, gui, restart](TestApp& a) {
            a.GetOrSet("SHELL_CMD_RESTART", restart, "Restart Shell Command", "System restart command.", 17);
            a.GetOrSet("SHELL_CMD_SHUTDOWN", "shutdown-cmd", "ShutDown Shell Command", "System shutdown command.", 17);
            gui->Register(&a, "GUI1", nullptr, -1);
            a.SetGui(gui);
            a.NextState();
            return a.LoadGui(&loadData);
        };
    }

    std::mutex journalMutex;
    std::vector<std::string> journal;
    int loadData = 0;
};

// A RunOnce result other than 0 ends the loop and becomes the result of Run: the hook answers 0, 0
// and then 1, so there are three passes. This way out goes from AS_RUNNING to AS_FINISHED without
// the closing states.
TEST_F(MainLoopTest, WithoutGuiRunsToFinishedAndEndsWithRunOnceResult)
{
    TestApp app;
    int endOfPass = 0;
    app.AddActionListener("TestPass", new wsfwk_sdl2::TahLambda([&](const std::string&, void*) { ++endOfPass; }),
                          wsfwk_sdl2::AHT_MAIN_END);
    app.initHook = [](TestApp& a) {
        a.SetState(AS::AS_GUI_LOADED);   // no GUI to load
        return 0;
    };
    app.runOnceHook = [](TestApp& a) {
        // Each pass posts the action once and the end of the pass handles it. The third pass
        // already ends the loop, so only two handlings are certain.
        a.PostAction("TestPass", nullptr, wsfwk_sdl2::AHT_ANY);
        return a.runOnceCalls.load() >= 3 ? 1 : 0;
    };
    ASSERT_EQ(app.Init(), 0);
    EXPECT_EQ(app.Run(), 1);
    EXPECT_EQ(app.runOnceCalls.load(), 3);
    EXPECT_GE(endOfPass, 2);
    EXPECT_EQ(app.GetState(), AS::AS_FINISHED);
    EXPECT_EQ(app.shutdownRuns.load(), 1);   // without a GUI module the main thread shuts down
    std::vector<AS> expected{AS::AS_GUI_LOADED, AS::AS_POST_LOAD, AS::AS_RUNNING, AS::AS_FINISHED};
    EXPECT_EQ(app.States(), expected);
    EXPECT_TRUE(CommandKinds("detached").empty());   // nothing runs a shell command
}

// Another thread keeps the GUI lock for the whole run, so the loop can never call RunOnce. The
// action handled at the end of a pass must still come through, or nothing could close an
// application whose GUI is stuck.
TEST_F(MainLoopTest, PassWithoutTheGuiLockStillRunsQueueTwo)
{
    TestApp app;
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread holder;
    int endOfPass = 0;
    app.AddActionListener("Starved", new wsfwk_sdl2::TahLambda([&](const std::string&, void*) {
                              // The handler posts itself again for counts 1 to 4 and quits at the
                              // fifth, so it needs five handlings to end the run.
                              if (++endOfPass >= 5)
                                  app.BeginQuit(0, false);
                              else
                                  app.PostAction("Starved", nullptr, wsfwk_sdl2::AHT_ANY);
                          }),
                          wsfwk_sdl2::AHT_MAIN_END);
    app.initHook = [](TestApp& a) {
        a.SetState(AS::AS_GUI_LOADED);
        return 0;
    };
    // The lock has to be taken before the first pass; otherwise RunOnce could slip in and the
    // count of 0 below would fail. That is why the hook waits for the holder before it posts.
    app.OnRunHook = [&] {
        holder = std::thread([&] {
            app.LockGui();
            holding = true;
            while (!release.load())
                std::this_thread::yield();
            app.UnlockGui();
        });
        EXPECT_TRUE(stationtest::WaitFor([&] { return holding.load(); })) << "waited for the thread to take the lock";
        app.PostAction("Starved", nullptr, wsfwk_sdl2::AHT_ANY);
    };
    ASSERT_EQ(app.Init(), 0);
    app.Run();
    // Let go only after Run has returned, so the closing steps had to manage without the lock as
    // well; the thread must be joined before its flags go out of scope.
    release = true;
    holder.join();
    EXPECT_EQ(endOfPass, 5);
    EXPECT_EQ(app.runOnceCalls.load(), 0);   // RunOnce needs the GUI lock
}

// Closing has two separate holds here: the slow module refuses twice, and CanExit stays false
// until the third pass in AS_CLOSING. The run can end only after both have given way.
TEST_F(MainLoopTest, OrderlyCloseAsksStopsInOrderAndWaitsForCanExit)
{
    TestApp app;
    app.canExit = false;
    auto* db = new JournalModule(&journal, &journalMutex);
    auto* slow = new SlowModule(&journal, &journalMutex, 2);
    app.initHook = [&](TestApp& a) {
        slow->Register(&a, "Slow1", nullptr, -1);
        // Registered after the slow module, yet the journal below expects it first in the request,
        // the stop and the unload.
        db->Register(&a, "DBManager1", nullptr, 100);
        a.SetState(AS::AS_GUI_LOADED);
        return 0;
    };
    int closingPasses = 0;
    app.runOnceHook = [&](TestApp& a) {
        if (a.runOnceCalls.load() == 1)
            a.BeginQuit(0, true);
        else if (a.GetState() == AS::AS_CLOSING && ++closingPasses == 3)
            a.canExit = true;   // CanExit holds the close until now
        return 0;
    };
    ASSERT_EQ(app.Init(), 0);
    app.Run();
    EXPECT_EQ(app.GetState(), AS::AS_FINISHED);
    auto entries = JournalCopy();
    ASSERT_GE(entries.size(), 6u);
    // All modules get the request before one of them is asked whether it can close. A module that
    // agrees is stopped at once, so the stop of DBManager1 comes before the first question to
    // Slow1.
    EXPECT_EQ(entries[0], "DBManager1:request");
    EXPECT_EQ(entries[1], "Slow1:request");
    EXPECT_EQ(entries[2], "DBManager1:canclose");
    EXPECT_EQ(entries[3], "DBManager1:stop");
    EXPECT_EQ(entries[4], "Slow1:canclose");
    // The question is repeated on later passes, the request is not.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "Slow1:request"), 1);
    // Stop reaches the slow module only once it agreed, and both are unloaded afterwards.
    ptrdiff_t slowStop = IndexOf(entries, "Slow1:stop");
    ptrdiff_t dbUnload = IndexOf(entries, "DBManager1:unload");
    // IndexOf gives -1 for a missing entry, which would satisfy the comparisons below.
    ASSERT_GE(slowStop, 0);
    ASSERT_GE(dbUnload, 0);
    EXPECT_LT(slowStop, dbUnload);
    EXPECT_LT(dbUnload, IndexOf(entries, "Slow1:unload"));
    std::vector<AS> states = app.States();
    EXPECT_NE(std::find(states.begin(), states.end(), AS::AS_CLOSING), states.end());
    EXPECT_NE(std::find(states.begin(), states.end(), AS::AS_CLOSED), states.end());
}

// Init must not return before the draw thread has loaded the GUI: the state is already
// AS_GUI_LOADED, the module holds the load data and the global that carried it is null again.
TEST_F(MainLoopTest, DrawThreadLoadsTheGuiAndRunsTheGuiStartStep)
{
    TestApp app;
    FakeGui* gui = nullptr;
    WithFakeGui(app, gui);
    std::atomic<bool> guiStartOnDrawThread{false};
    app.guiStartedHook = [&] { guiStartOnDrawThread = app.IsDrawThread(); return true; };
    app.runOnceHook = [&](TestApp& a) {
        // Waits for frames as well as logic runs, which shows that drawing and the GUI's logic
        // both go on before the quit.
        if (gui->frames.load() >= 3 && gui->logicRuns.load() >= 2)
            a.BeginQuit(0, false);
        return 0;
    };
    ASSERT_EQ(app.Init(), 0);
    EXPECT_EQ(gui->loadData, &loadData);
    EXPECT_EQ(gGuiLoadData, nullptr);
    EXPECT_EQ(app.GetState(), AS::AS_GUI_LOADED);
    app.Run();
    EXPECT_TRUE(guiStartOnDrawThread.load());
    // With a GUI the start goes through AS_GUI_STARTING, which the run without one skips. An
    // immediate quit leaves out AS_CLOSING.
    std::vector<AS> expected{AS::AS_GUI_CREATED, AS::AS_GUI_LOADING, AS::AS_GUI_LOADED, AS::AS_POST_LOAD,
                             AS::AS_GUI_STARTING, AS::AS_RUNNING, AS::AS_CLOSED, AS::AS_FINISHED};
    EXPECT_EQ(app.States(), expected);
    EXPECT_EQ(app.shutdownRuns.load(), 1);
}

// One way of closing and the commands it must lead to. The same list is expected twice, once from
// the detached starts and once from the foreground runs; an empty list means that neither happens.
struct CloseCase {
    const char* name;
    bool rebootOnExit;
    const char* restartCommand;
    int shellMode;
    bool orderly;
    bool viaDrawFrame;          // the frame fails instead of a quit request
    std::vector<std::string> shellCommands;   // expected detached and then foreground command
};

class CloseCommandTest : public MainLoopTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseCommandTest, DrawThreadRunsTheCommandAroundTheShutdownStep)
{
    const CloseCase& c = GetParam();
    ScopedEnv env;
    // The case's value has to be there only while the TestApp is built. The variable goes back to
    // "1" right after, and PlainExitRebootsByRestart still expects its restart, so the application
    // must go by the value it read at the start.
    env.Set("DISABLE_REBOOT_ON_EXIT", c.rebootOnExit ? std::optional<std::string>() : std::optional<std::string>("1"));
    TestApp app;
    env.Set("DISABLE_REBOOT_ON_EXIT", std::string("1"));
    FakeGui* gui = nullptr;
    WithFakeGui(app, gui, c.restartCommand);
    std::atomic<bool> shutdownOnDrawThread{false};
    app.shutdownHook = [&] {
        shutdownOnDrawThread = app.IsDrawThread();
        Journal("shutdown");
    };
    app.runOnceHook = [&](TestApp& a) {
        // Acts in the second pass, so that one ordinary pass has gone through first. In the
        // failed-frame case nobody calls BeginQuit: the frame's result 1 alone must close the
        // application.
        if (a.runOnceCalls.load() == 2) {
            if (c.viaDrawFrame)
                gui->frameResult = 1;
            else
                a.BeginQuit(c.shellMode, c.orderly);
        }
        return 0;
    };
    ASSERT_EQ(app.Init(), 0);
    app.Run();
    EXPECT_TRUE(shutdownOnDrawThread.load());
    EXPECT_EQ(app.shutdownRuns.load(), 1);
    EXPECT_EQ(CommandKinds("detached"), std::vector<std::string>(c.shellCommands.begin(), c.shellCommands.end()));
    EXPECT_EQ(CommandKinds("shell"), std::vector<std::string>(c.shellCommands.begin(), c.shellCommands.end()));
    // Order: the detached start, the shutdown step's sync, the foreground run.
    auto calls = commands.Calls();
    // A case without a command has no first and last entry to compare.
    if (!c.shellCommands.empty()) {
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.front().kind, "detached");
        EXPECT_EQ(calls.back().kind, "shell");
    }
    // The shutdown step syncs once in all the cases, with or without a command, and restarting
    // goes through the shell command, never through a direct reboot call.
    EXPECT_EQ(CommandKinds("sync").size(), 1u);
    EXPECT_TRUE(CommandKinds("reboot").empty());
}

// Shell mode 2 picks the restart command, 1 the shutdown command and 0 none, unless rebooting on
// exit is on: then a plain exit uses the restart command as well. An empty restart command runs
// nothing rather than an empty shell line. The last case has quotes and a semicolon, which must
// arrive unchanged in one piece.
const CloseCase kCloseCases[] = {
    {"RestartOrderly", false, "restart-cmd", 2, true, false, {"restart-cmd"}},
    {"PowerOffAtOnce", false, "restart-cmd", 1, false, false, {"shutdown-cmd"}},
    {"PlainExitNoReboot", false, "restart-cmd", 0, false, false, {}},
    {"PlainExitRebootsByRestart", true, "restart-cmd", 0, false, false, {"restart-cmd"}},
    {"EmptyRestartRunsNothing", true, "", 0, true, false, {}},
    {"FailedFrameClosesAtOnce", false, "restart-cmd", 0, false, true, {}},
    {"CommandWithQuotesStaysOneArgument", false, "echo 'it''s' \"x\"; true", 2, false, false,
     {"echo 'it''s' \"x\"; true"}},
};

INSTANTIATE_TEST_SUITE_P(App, CloseCommandTest, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An exception from the shutdown step must stay inside the draw thread's closing sequence: it is
// logged with its text as an error, and the restart goes on. Otherwise a failed step would leave
// the station neither running nor restarted.
TEST_F(MainLoopTest, FailedShutdownStepIsLoggedAndTheCommandStillRuns)
{
    stationtest::CapturedLog log;
    TestApp app;
    FakeGui* gui = nullptr;
    WithFakeGui(app, gui);
    app.shutdownHook = [] { throw std::runtime_error("disk gone"); };
    app.runOnceHook = [](TestApp& a) {
        if (a.runOnceCalls.load() == 1)
            a.BeginQuit(2, false);
        return 0;
    };
    ASSERT_EQ(app.Init(), 0);
    app.Run();
    EXPECT_EQ(log.LevelOf("Shutdown step failed: disk gone"), LOG_ERROR);
    EXPECT_EQ(CommandKinds("shell"), (std::vector<std::string>{"restart-cmd"}));
    app.CloseModules();   // what the failed step left
}

TEST_F(MainLoopTest, OrderlyCloseFinishesBeforeTheCommandAndTheShutdown)
{
    TestApp app;
    FakeGui* gui = nullptr;
    WithFakeGui(app, gui);
    auto* slow = new SlowModule(&journal, &journalMutex, 5);
    app.stateHook = [&](AS state) {
        if (state == AS::AS_CLOSED)
            Journal("state8");
    };
    app.shutdownHook = [&] { Journal("shutdown"); };
    app.runOnceHook = [&](TestApp& a) {
        if (a.runOnceCalls.load() == 1) {
            // Registered from inside the first pass, just before the quit, so a module added while
            // the loop runs must be part of the close too.
            slow->Register(&a, "Slow1", nullptr, -1);
            a.BeginQuit(2, true);
        }
        return 0;
    };
    ASSERT_EQ(app.Init(), 0);
    app.Run();
    auto entries = JournalCopy();
    ptrdiff_t stop = IndexOf(entries, "Slow1:stop");
    ptrdiff_t closed = IndexOf(entries, "state8");
    ptrdiff_t shutdown = IndexOf(entries, "shutdown");
    ASSERT_GE(stop, 0);
    ASSERT_GE(closed, 0);
    ASSERT_GE(shutdown, 0);
    // The close has to be over before AS_CLOSED is announced, and the shutdown step comes after
    // that; the other way round, a module could still be working while it is being torn down.
    EXPECT_LT(stop, closed);
    EXPECT_LT(closed, shutdown);
    // Five refusals and one consent make six questions.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "Slow1:canclose"), 6);
    EXPECT_EQ(CommandKinds("detached"), (std::vector<std::string>{"restart-cmd"}));
}

// The bound protects the way out: after 150 ms a module that still refuses is no longer waited
// for. It gets no stop, since it never agreed, but it is unloaded, and the shutdown step and the
// power-off command still follow.
TEST_F(MainLoopTest, ModuleThatNeverClosesIsCutOffAfterTheBound)
{
    TestApp app;
    FakeGui* gui = nullptr;
    WithFakeGui(app, gui);
    app.SetOrderlyCloseTimeout(150);
    // 1 << 30 is over a billion refusals, far more than the loop can ask for within the bound.
    auto* stuck = new SlowModule(&journal, &journalMutex, 1 << 30);
    app.shutdownHook = [&] { Journal("shutdown"); };
    app.runOnceHook = [&](TestApp& a) {
        if (a.runOnceCalls.load() == 1) {
            stuck->Register(&a, "Stuck1", nullptr, -1);
            a.BeginQuit(1, true);
        }
        return 0;
    };
    ASSERT_EQ(app.Init(), 0);
    app.Run();
    auto entries = JournalCopy();
    EXPECT_EQ(IndexOf(entries, "Stuck1:stop"), -1);
    EXPECT_GE(IndexOf(entries, "Stuck1:unload"), 0);
    EXPECT_GE(IndexOf(entries, "shutdown"), 0);
    EXPECT_EQ(CommandKinds("detached"), (std::vector<std::string>{"shutdown-cmd"}));
    EXPECT_EQ(app.GetState(), AS::AS_FINISHED);
}

// The period is 1000 divided by cpuFps in whole numbers: "1000" gives 1 ms, "100" gives 10 ms, and
// "2000" gives 0, so the loop runs without a pause.
struct PacingCase {
    const char* name;
    const char* cpuFps;
    unsigned periodMs;   // 0: the loop never sleeps
    int passes;          // how many passes are watched
};

class PacingTest : public MainLoopTest, public ::testing::WithParamInterface<PacingCase> {};

// Voluntary context switches of the calling thread so far: one for each sleep.
long VoluntarySwitches()
{
    // RUSAGE_THREAD counts the calling thread alone, so both readings must be taken on the thread
    // that runs the loop. The action handler below does that, which keeps the draw thread and
    // others out of the figure.
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// The loop sleeps out its period: a number of passes lasts at least that many periods, however busy
// the machine is, and not many times more. At period 0 it never sleeps: the main thread hardly ever
// gives up the processor on its own (a busy machine only takes it away).
TEST_P(PacingTest, PassesFollowCpuFps)
{
    const PacingCase& c = GetParam();
    ScopedEnv env;
    env.Set("CPU_FPS", std::string(c.cpuFps));
    TestApp app;
    int passes = 0;
    std::chrono::steady_clock::time_point start, end;
    long switchesAtStart = 0, switchesAtEnd = 0;
    app.AddActionListener("Count", new wsfwk_sdl2::TahLambda([&](const std::string&, void*) {
                              // The clock starts inside the first handled pass, so starting up is
                              // not measured. 100 counted passes therefore span 99 periods.
                              if (passes == 0) {
                                  start = std::chrono::steady_clock::now();
                                  switchesAtStart = VoluntarySwitches();
                              }
                              // Posting again from the handler brings one call for each pass; the
                              // last pass takes the end readings before it asks to quit, so
                              // closing is not measured either.
                              if (++passes < c.passes) {
                                  app.PostAction("Count", nullptr, wsfwk_sdl2::AHT_ANY);
                                  return;
                              }
                              end = std::chrono::steady_clock::now();
                              switchesAtEnd = VoluntarySwitches();
                              app.BeginQuit(0, false);
                          }),
                          wsfwk_sdl2::AHT_MAIN_END);
    app.initHook = [](TestApp& a) {
        a.SetState(AS::AS_GUI_LOADED);
        return 0;
    };
    app.OnRunHook = [&] { app.PostAction("Count", nullptr, wsfwk_sdl2::AHT_ANY); };
    ASSERT_EQ(app.Init(), 0);
    app.Run();
    // Asserted first, because after a run cut short the end readings would still be unset and the
    // times below meaningless.
    ASSERT_EQ(passes, c.passes);
    const auto took = end - start;
    const long sleeps = switchesAtEnd - switchesAtStart;
    if (c.periodMs == 0) {
        // With 1000 passes fewer than 100 voluntary switches are allowed. A loop that slept in
        // each pass would show about 1000, and the margin leaves room for a lock that now and then
        // makes the thread wait.
        EXPECT_LT(sleeps, c.passes / 10) << "the loop slept at period 0";
        return;
    }
    // For Period10ms the 30 passes must take at least 15 * 10 = 150 ms, and less than 4 * 30 * 10
    // = 1200 ms plus the extra bound.
    const auto period = std::chrono::milliseconds(c.periodMs);
    // The loop sleeps to deadlines, so a late pass is made up by the next ones: half the periods is
    // what a loop that sleeps shows on any machine, and a loop that does not sleep shows nearly none.
    EXPECT_GE(took, (c.passes / 2) * period) << "the loop did not sleep out its period";
    EXPECT_LT(took, 4 * c.passes * period + stationtest::Bound(2000)) << "the loop slept far longer than its period";
}

// The shorter the period, the more passes are watched, so that each case has enough to measure and
// still ends soon.
INSTANTIATE_TEST_SUITE_P(App, PacingTest,
                         ::testing::Values(PacingCase{"Period1ms", "1000", 1, 100},
                                           PacingCase{"Period10ms", "100", 10, 30},
                                           PacingCase{"PeriodZero", "2000", 0, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
