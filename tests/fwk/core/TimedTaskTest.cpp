// Timed tasks and the task manager, driven through the manual clock: schedules per mode,
// interval, repeat count and fixed rate; task operations; failures; asynchronous tasks.
#include "CoreTestSupport.h"

#include "fwk/core/TAsyncTimedTaskHandler.h"
#include "fwk/core/TTaskMan.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace wsfwk_sdl2;
using coretest::CapturedLog;
using coretest::ManualClock;

namespace {

// A nonzero start keeps the recorded values apart from the raw clock: RecordingTask subtracts it,
// so a run at tick 100501 is recorded as 501.
constexpr uint32_t kStart = 100000;

// A task that records the clock at each run and reports its destruction.
class RecordingTask : public TTimedTaskHandler {
public:
    // Both the vector and the flag belong to the test and are written through a reference and a
    // pointer. They must outlive the task, which is why the tests declare them before the TTaskMan
    // that may still delete tasks in its own destructor.
    RecordingTask(uint32_t interval, int32_t mode, std::vector<uint32_t>& runs, bool* deleted = nullptr)
        : TTimedTaskHandler(interval, mode, nullptr, "RecordingTask::Run, " + std::to_string(interval)), mRuns(runs),
          mDeleted(deleted)
    {
    }
    ~RecordingTask() override
    {
        if (mDeleted)
            *mDeleted = true;
    }
    // The body does not check the schedule. It stores the tick at which it was called, so the
    // vector shows exactly which passes the queue found due.
    void Execute(void*) override { mRuns.push_back(MyUtils::GetTicks() - kStart); }

private:
    std::vector<uint32_t>& mRuns;
    bool* mDeleted;
};

} // namespace

// ---- schedules -------------------------------------------------------------------------------

struct ScheduleCase {
    const char* what;
    int32_t mode;
    uint32_t interval;
    uint64_t repeats;   // 0 leaves the default (1)
    bool fixedRate;
    // Offsets must rise, because the test sets the clock to each one in turn and runs the queue
    // once there. A task can only run at one of these ticks, however short its interval is.
    std::vector<uint32_t> passes;   // clock (ms after the task was made) at each queue run
    std::vector<uint32_t> expected;
    // True when the manager has to delete the task itself after its last run. False means that the
    // task is still queued after the last pass and the test has to take it out.
    bool deletedAtEnd;
};

void PrintTo(const ScheduleCase& c, std::ostream* os)
{
    *os << c.what;
}

// Gives the multiples of step up to and including until, without 0: Every(50, 200) is 50, 100,
// 150, 200. A step of 0 would never end the loop.
std::vector<uint32_t> Every(uint32_t step, uint32_t until)
{
    std::vector<uint32_t> v;
    for (uint32_t t = step; t <= until; t += step)
        v.push_back(t);
    return v;
}

class TaskSchedule : public testing::TestWithParam<ScheduleCase> {};

// Plays one row of the table. The clock is set before the task is made, so the first interval
// counts from offset 0; then each pass moves the clock and runs queue 0 once.
TEST_P(TaskSchedule, RunsAtTheExpectedTicks)
{
    const ScheduleCase& c = GetParam();
    ManualClock clock(kStart);
    std::vector<uint32_t> runs;
    bool deleted = false;
    TTaskMan tasks;
    // The manager takes the task over in AddTask and may delete it during any pass. From then on
    // the pointer may be used only while the deleted flag is still false.
    auto* task = new RecordingTask(c.interval, c.mode, runs, &deleted);
    if (c.repeats)
        task->SetRepeatCount(c.repeats);
    // Count and rate are set before the task is queued, so the first pass already works with the
    // values of the row.
    task->SetFixedRate(c.fixedRate);
    ASSERT_EQ(tasks.AddTask(task, 0), task);
    for (uint32_t t : c.passes) {
        clock.Set(kStart + t);
        tasks.ProcessTask(0);
    }
    EXPECT_EQ(runs, c.expected);
    EXPECT_EQ(deleted, c.deletedAtEnd);
    // Reached only by rows whose task outlives its passes. RemoveTask just marks the task, and the
    // extra pass takes it out of the queue. A MODE_KEPT task may be left to its maker even then,
    // so the test deletes it if the manager did not.
    if (!deleted) {
        EXPECT_TRUE(tasks.IsTaskInQueue(task, 0));
        tasks.RemoveTask(task, true);
        tasks.ProcessTask(0);
        EXPECT_TRUE(deleted || c.mode == TTimedTaskHandler::MODE_KEPT);
        if (c.mode == TTimedTaskHandler::MODE_KEPT && !deleted)
            delete task;
    }
}

// Without a fixed rate the next interval counts from the actual run: with 500 ms and passes every
// 50, the run at 550 makes the next one due after 1050, so it comes at 1100, then 1650. With a
// fixed rate the base moves by exactly 500, giving 550, 1050, 1550. In the catch-up row the base
// goes 100, 200, 300 at passes 350, 351, 352; at 353 only 53 ms have gone by, so nothing runs.
// Without the fixed rate the single run at 350 resets the base to 350.
INSTANTIATE_TEST_SUITE_P(
    Table, TaskSchedule,
    testing::Values(
        // An interval counts as passed only when strictly more has gone by.
        ScheduleCase{"once, 500", 0, 500, 0, false, {499, 500, 501, 900, 1200}, {501}, true},
        ScheduleCase{"once, coarse passes", 0, 500, 0, false, Every(50, 2000), {550}, true},
        ScheduleCase{"three times, 500", 0, 500, 3, false, Every(50, 3000), {550, 1100, 1650}, true},
        ScheduleCase{"mode 1 twice", 1, 300, 2, false, Every(100, 2000), {400, 800}, true},
        ScheduleCase{"forever ignores the count", 2, 500, 3, false, Every(50, 2500),
                     {550, 1100, 1650, 2200}, false},
        ScheduleCase{"mode 3 stays queued", 3, 500, 2, false, Every(50, 3000), {550, 1100}, false},
        ScheduleCase{"fixed rate keeps to its grid", 2, 500, 0, true, Every(50, 2000), {550, 1050, 1550}, false},
        ScheduleCase{"not fixed drifts", 2, 500, 0, false, Every(50, 2000), {550, 1100, 1650}, false},
        ScheduleCase{"fixed rate catches up on consecutive passes", 2, 100, 0, true, {350, 351, 352, 353, 354},
                     {350, 351, 352}, false},
        ScheduleCase{"not fixed runs once after a gap", 2, 100, 0, false, {350, 351, 352, 353, 354}, {350},
                     false}));

// Calls ExecuteConditional directly, without a manager, so the tasks can live on the stack. At
// 1150 both are 150 ms past their start at 1000: the fixed one moves its base to 1000 + 100 =
// 1100, the other takes the current time.
TEST(TimedTask, FixedRateAdvancesByOneIntervalFromTheLastTime)
{
    ManualClock clock(1000);
    std::vector<uint32_t> runs;
    RecordingTask fixed(100, 2, runs);
    RecordingTask drifting(100, 2, runs);
    fixed.SetFixedRate(true);
    clock.Set(1150);
    fixed.ExecuteConditional();
    drifting.ExecuteConditional();
    EXPECT_EQ(fixed.GetLastTime(), 1100u);
    EXPECT_EQ(drifting.GetLastTime(), 1150u);
    clock.Set(1200);
    fixed.ExecuteConditional();
    EXPECT_EQ(fixed.GetRunCount(), 1u) << "exactly one interval since 1100 is not yet due";
    clock.Set(1201);
    fixed.ExecuteConditional();
    EXPECT_EQ(fixed.GetRunCount(), 2u);
}

// ---- operations -------------------------------------------------------------------------------

TEST(TimedTask, TriggerRunsAtNextPassAndRestartPostpones)
{
    ManualClock clock(kStart);
    std::vector<uint32_t> runs;
    TTaskMan tasks;
    auto* task = new RecordingTask(1000, 2, runs);
    tasks.AddTask(task, 1);
    clock.Set(kStart + 10);
    // Trigger does not call the body itself. It makes the task due, and the next ProcessTask of
    // its queue runs it, here after 10 ms of a 1000 ms interval.
    task->Trigger();
    tasks.ProcessTask(1);
    EXPECT_EQ(runs, std::vector<uint32_t>{10});

    clock.Set(kStart + 900);
    task->Restart();   // next run one interval from now, not at 1011
    // 1490 ms have passed since the run at 10, so without Restart the task would be due. Counted
    // from the restart at 900 it is only 600 ms, and the first due tick is 1901.
    clock.Set(kStart + 1500);
    tasks.ProcessTask(1);
    EXPECT_EQ(runs.size(), 1u);
    clock.Set(kStart + 1901);
    tasks.ProcessTask(1);
    EXPECT_EQ(runs, (std::vector<uint32_t>{10, 1901}));

    task->Pause();
    // 3099 ms after the last run the interval is long over, so only the pause can hold the task
    // back.
    clock.Set(kStart + 5000);
    tasks.ProcessTask(1);
    EXPECT_EQ(runs.size(), 2u);
    task->Trigger();   // also resumes a paused task
    tasks.ProcessTask(1);
    EXPECT_EQ(runs.size(), 3u);
}

// One operation applied to a task in a given state. The numbers are the task's state values as the
// rows use them: 0 paused, 1 running, 2 stopped, 3 done.
struct StateCase {
    const char* what;
    int32_t start;   // reached through the operations below
    // A plain function pointer, so the lambdas in the table cannot capture anything and must work
    // on the task they are given.
    void (*op)(TTimedTaskHandler&);
    int32_t after;
};

class TaskStateOps : public testing::TestWithParam<StateCase> {};

TEST_P(TaskStateOps, OperationMovesStateAsAllowed)
{
    ManualClock clock(kStart);
    std::vector<uint32_t> runs;
    RecordingTask task(100, 2, runs);
    const StateCase& c = GetParam();
    // A new task is already in state 1, so that start needs no step here. Stop(false) leads to
    // stopped and Stop(true) to done; the assertion below catches a start value that no branch has
    // reached.
    if (c.start == TTimedTaskHandler::STATE_PAUSED)
        task.Pause();
    if (c.start == TTimedTaskHandler::STATE_STOPPED)
        task.Stop(false);
    if (c.start == TTimedTaskHandler::STATE_DONE)
        task.Stop(true);
    ASSERT_EQ(task.GetState(), c.start);
    c.op(task);
    EXPECT_EQ(task.GetState(), c.after);
}

// Pause and Restart switch between running and paused but leave a stopped task alone, and Trigger
// does not revive a done one. Stop is different: the latest call decides, so a done task can be
// turned back to stopped and a stopped one to done.
INSTANTIATE_TEST_SUITE_P(
    Table, TaskStateOps,
    testing::Values(StateCase{"pause running", 1, [](TTimedTaskHandler& t) { t.Pause(); }, 0},
                    StateCase{"pause stopped", 2, [](TTimedTaskHandler& t) { t.Pause(); }, 2},
                    StateCase{"restart paused", 0, [](TTimedTaskHandler& t) { t.Restart(); }, 1},
                    StateCase{"restart stopped", 2, [](TTimedTaskHandler& t) { t.Restart(); }, 2},
                    StateCase{"trigger done", 3, [](TTimedTaskHandler& t) { t.Trigger(); }, 3},
                    StateCase{"stop without delete on done", 3, [](TTimedTaskHandler& t) { t.Stop(false); }, 2},
                    StateCase{"stop with delete on stopped", 2, [](TTimedTaskHandler& t) { t.Stop(true); }, 3}),
    [](const testing::TestParamInfo<StateCase>& i) {
        // Test names may hold only letters, digits and underscores, so "pause running" becomes
        // pause_running. The cast is needed because isalnum is undefined for negative char values.
        std::string n = i.param.what;
        for (char& ch : n)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

// Tasks can be added to queues 0 to 2 only; 3 is accepted by ProcessTask as "all queues" but is no
// place for a task. A refusal leaves the task unchanged, so the same object can be added
// afterwards. Once queued it is refused everywhere, for its own queue and for another one.
TEST(TaskMan, AddTaskRefusals)
{
    ManualClock clock(kStart);
    std::vector<uint32_t> runs;
    TTaskMan tasks;
    auto* task = new RecordingTask(100, 2, runs);
    EXPECT_EQ(tasks.AddTask(nullptr, 0), nullptr);
    EXPECT_EQ(tasks.AddTask(task, 3), nullptr);
    EXPECT_EQ(tasks.AddTask(task, -1), nullptr);
    EXPECT_FALSE(task->IsQueued()) << "a refused task stays its caller's";
    EXPECT_EQ(tasks.AddTask(task, 2), task);
    EXPECT_EQ(tasks.AddTask(task, 2), nullptr);
    EXPECT_EQ(tasks.AddTask(task, 0), nullptr);
    EXPECT_EQ(tasks.GetTaskCount(2), 1u);
}

TEST(TaskMan, StoppedTaskIsHandedBackAndDoneTaskIsDeleted)
{
    ManualClock clock(kStart);
    std::vector<uint32_t> runs;
    bool keptDeleted = false, doneDeleted = false;
    TTaskMan tasks;
    auto* kept = new RecordingTask(100, 2, runs, &keptDeleted);
    auto* done = new RecordingTask(100, 2, runs, &doneDeleted);
    tasks.AddTask(kept, 0);
    tasks.AddTask(done, 0);
    // The second argument decides who owns the task after removal: false gives it back to the
    // caller, true lets the queue delete it.
    tasks.RemoveTask(kept, false);
    tasks.RemoveTask(done, true);
    EXPECT_TRUE(kept->IsQueued()) << "the removal happens on the queue's thread";
    // Both tasks would be due at this tick, so the empty run list shows that a removal takes
    // effect before the pass runs anything.
    clock.Set(kStart + 500);
    tasks.ProcessTask(0);
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(doneDeleted);
    EXPECT_FALSE(keptDeleted);
    EXPECT_FALSE(kept->IsQueued());
    EXPECT_EQ(tasks.GetTaskCount(0), 0u);
    tasks.RemoveTask(kept, true);   // not queued: deleted at once
    EXPECT_TRUE(keptDeleted);
}

// A counted task with the default count of 1 is normally deleted after its first run. Here the
// body calls Stop(false) during that run, and the manager must respect this instead of treating
// the task as finished.
TEST(TaskMan, BodyThatStopsItsOwnLastRunGetsItsTaskBack)
{
    ManualClock clock(kStart);
    TTaskMan tasks;
    bool deleted = false;
    struct SelfStopping : TTimedTaskHandler {
        // In the initializer the outer name is the member and the inner one the parameter, so the
        // member refers to the test's flag.
        explicit SelfStopping(bool& deleted) : TTimedTaskHandler(10, MODE_COUNTED, nullptr, "SelfStopping, 10"), deleted(deleted) {}
        ~SelfStopping() override { deleted = true; }
        void Execute(void*) override { Stop(false); }
        bool& deleted;
    };
    auto* task = new SelfStopping(deleted);
    tasks.AddTask(task, 0);
    clock.Set(kStart + 11);
    tasks.ProcessTask(0);
    EXPECT_FALSE(deleted) << "its owner stopped it to keep it";
    EXPECT_EQ(task->GetState(), TTimedTaskHandler::STATE_STOPPED);
    EXPECT_FALSE(task->IsQueued());
    delete task;
}

// A body may call AddTask on the manager that is running it. The new task must not join the pass
// in progress, otherwise a body that keeps adding tasks could keep one ProcessTask call going
// without end.
TEST(TaskMan, TaskAddedByATaskBodyWaitsForTheNextRun)
{
    ManualClock clock(kStart);
    TTaskMan tasks;
    std::vector<std::string> order;
    tasks.AddTask(new TtthLambda(
                      [&] {
                          order.push_back("outer");
                          auto* inner = new TtthLambda([&] { order.push_back("inner"); }, 0, 0, "inner, 0");
                          // The clock stays at kStart + 1 for both passes, so no time passes for
                          // the inner task. Even with interval 0 it would not be due, as more than
                          // 0 ms must have gone by; Trigger makes it due anyway.
                          inner->Trigger();
                          tasks.AddTask(inner, 0);
                      },
                      0, 0, "outer, 0"),
                  0);
    // The outer task is not triggered, so it needs this one millisecond to exceed its interval of
    // 0.
    clock.Set(kStart + 1);
    tasks.ProcessTask(0);
    EXPECT_EQ(order, std::vector<std::string>{"outer"});
    tasks.ProcessTask(0);
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner"}));
    EXPECT_EQ(tasks.GetTaskCount(0), 0u);
}

// The tasks are added in the order 2, 0, 1 but run as 0, 1, 2, so ProcessTask(3) goes through the
// queues by number. FindTask compares the owner address given to the task and searches without
// being told the queue.
TEST(TaskMan, QueueThreeRunsAllQueuesAndFindTaskByOwner)
{
    ManualClock clock(kStart);
    TTaskMan tasks;
    std::vector<int> ran;
    class Owner {
    public:
        explicit Owner(std::vector<int>& r, int q) : ran(r), queue(q) {}
        void Poll() { ran.push_back(queue); }
        std::vector<int>& ran;
        int queue;
    };
    Owner o0(ran, 0), o1(ran, 1), o2(ran, 2);
    tasks.AddTask(new TtthMember<Owner>(&o2, &Owner::Poll, 10, 2, "Owner::Poll, 10"), 2);
    tasks.AddTask(new TtthMember<Owner>(&o0, &Owner::Poll, 10, 2, "Owner::Poll, 10"), 0);
    auto* t1 = tasks.AddTask(new TtthMember<Owner>(&o1, &Owner::Poll, 10, 2, "Owner::Poll, 10"), 1);
    EXPECT_EQ(tasks.FindTask(&o1), t1);
    EXPECT_EQ(tasks.FindTask(&ran), nullptr);
    clock.Set(kStart + 11);
    tasks.ProcessTask(3);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(tasks.FindTask(&o1), t1) << "found in the active set as well";
    // Removed tasks are dropped by their queue's next run; until then they are not found again,
    // so a loop that finds and removes the owner's tasks ends.
    int removed = 0;
    // The limit of 5 is only a guard: if a removed task were still found, the test would fail on
    // the count instead of looping forever.
    for (auto* t = tasks.FindTask(&o1); t != nullptr && removed < 5; t = tasks.FindTask(&o1)) {
        tasks.RemoveTask(t, true);
        ++removed;
    }
    EXPECT_EQ(removed, 1);
    tasks.ProcessTask(1);
    EXPECT_EQ(tasks.FindTask(&o1), nullptr);
}

// The kept task reaches its count of 1 in the first pass and is skipped in the second, yet stays
// active in the queue. When the inner block ends, the manager's destructor deletes the forever
// task but leaves the MODE_KEPT one to the test.
TEST(TaskMan, ModeThreeTaskSurvivesTheManager)
{
    ManualClock clock(kStart);
    std::vector<uint32_t> runs;
    bool deleted = false, otherDeleted = false;
    auto* kept = new RecordingTask(10, TTimedTaskHandler::MODE_KEPT, runs, &deleted);
    {
        TTaskMan tasks;
        tasks.AddTask(kept, 0);
        tasks.AddTask(new RecordingTask(10, 2, runs, &otherDeleted), 0);
        clock.Set(kStart + 11);
        tasks.ProcessTask(0);
        clock.Set(kStart + 22);
        tasks.ProcessTask(0);
        EXPECT_EQ(kept->GetRunCount(), 1u);
        EXPECT_TRUE(kept->IsActive());
    }
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(otherDeleted);
    delete kept;
}

// The exception must not leave ProcessTask. Both passes are more than 10 ms apart, so the body
// throws twice; each throw counts as a run and gives one log line carrying the task's text, and
// the task stays queued.
TEST(TaskMan, ThrowingBodyIsLoggedCountedAndKept)
{
    CapturedLog log;
    ManualClock clock(kStart);
    TTaskMan tasks;
    auto* task = new TtthLambda([] { throw std::runtime_error("bad"); }, 10, 2, "TBroken::Poll, 10");
    tasks.AddTask(task, 0);
    clock.Set(kStart + 11);
    tasks.ProcessTask(0);
    clock.Set(kStart + 22);
    tasks.ProcessTask(0);
    EXPECT_EQ(task->GetRunCount(), 2u);
    EXPECT_TRUE(tasks.IsTaskInQueue(task, 0));
    EXPECT_EQ(log.Count("ExecuteConditional unhandled exception...TBroken::Poll, 10"), 2);
    EXPECT_EQ(log.LevelOf("ExecuteConditional"), LOG_SILENT);
}

// One thread adds to queue 1 while the test's thread runs that same queue. The clock never moves,
// so each task must be triggered to become due at all.
TEST(TaskMan, TasksAddedFromOtherThreadsWhileTheQueueRuns)
{
    ManualClock clock(kStart);
    TTaskMan tasks;
    std::atomic<int> runs{0};
    constexpr int kTasks = 400;
    std::thread adder([&] {
        for (int i = 0; i < kTasks; ++i) {
            auto* t = new TtthLambda([&] { runs.fetch_add(1); }, 0, 0, "adder, 0");
            t->Trigger();
            // After this call the other thread may already have run and deleted the task, so t
            // must not be touched again.
            tasks.AddTask(t, 1);
            if (i % 50 == 0)
                tasks.FindTask(nullptr);
        }
    });
    // EXPECT is used because an ASSERT would return before the join, and destroying a joinable
    // std::thread terminates the process.
    EXPECT_TRUE(stationtest::WaitFor([&] {
        tasks.ProcessTask(1);
        return runs.load() >= kTasks;
    })) << "the added tasks ran " << runs.load() << " times";
    adder.join();
    // One more pass after the last add: the exact count then shows that no task was lost or run
    // twice, and the queue is empty.
    tasks.ProcessTask(1);
    EXPECT_EQ(runs.load(), kTasks);
    EXPECT_EQ(tasks.GetTaskCount(1), 0u);
}

// ---- asynchronous tasks --------------------------------------------------------------------------

TEST(AsyncTask, RunsAtStartThenStopsOnRequest)
{
    std::atomic<int> runs{0};
    std::string threadName;
    // The last two arguments choose whether the thread starts in the constructor and whether the
    // task deletes itself at its end. With an interval of a minute, a second run cannot come
    // before the stop.
    TAsyncTimedTaskHandler task(
        [&] {
            if (runs.fetch_add(1) == 0) {
                char name[32] = {};
                pthread_getname_np(pthread_self(), name, sizeof name);
                // Written by the task's thread in the first run only and read after StopAndJoin,
                // so the join orders the two accesses and the string needs no lock.
                threadName = name;
            }
        },
        60000, TTimedTaskHandler::MODE_FOREVER, "Flush", true, false);
    ASSERT_TRUE(task.WaitDone(10000)) << "the first run comes when the thread starts";
    task.StopAndJoin();   // wakes the interval wait at once
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(threadName, "async_Flush");
}

TEST(AsyncTask, CountedModeEndsAfterItsRuns)
{
    std::atomic<int> runs{0};
    TAsyncTimedTaskHandler task([&] { runs.fetch_add(1); }, 1, TTimedTaskHandler::MODE_COUNTED_ALT, "Count", false,
                                false);
    // The count has to be set before the thread runs, which is why the constructor is told not to
    // start it.
    task.SetRepeatCount(3);
    EXPECT_EQ(runs.load(), 0) << "not started";
    task.StartThread();
    // Each successful WaitDone uses up one finished run. Three waits match three runs, so the done
    // count is back at 0 at the end.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(task.WaitDone(10000));
    task.StopAndJoin();
    EXPECT_EQ(runs.load(), 3);
    EXPECT_EQ(task.GetDoneCount(), 0);
}

TEST(AsyncTask, DetachedTaskDeletesItselfWhenDone)
{
    // Reports its own destruction. The mutex and the condition variable are static because members
    // would be destroyed together with the object that signals through them.
    struct Watched : TAsyncTimedTaskHandler {
        Watched(std::atomic<bool>& gone, std::atomic<int>& runs)
            : TAsyncTimedTaskHandler([&runs] { runs.fetch_add(1); }, 1, TTimedTaskHandler::MODE_COUNTED, "Once", false,
                                     true),
              gone(gone)
        {
        }
        ~Watched() override
        {
            // Setting the flag under the lock prevents a lost wake-up: the waiter is either before
            // its check and sees true, or already waiting and gets the notice.
            std::lock_guard<std::mutex> lock(goneMutex());
            gone.store(true);
            goneSignal().notify_all();
        }
        static std::mutex& goneMutex()
        {
            static std::mutex m;
            return m;
        }
        static std::condition_variable& goneSignal()
        {
            static std::condition_variable cv;
            return cv;
        }
        std::atomic<bool>& gone;
    };
    std::atomic<bool> gone{false};
    std::atomic<int> runs{0};
    // Started separately, since a thread launched from the base constructor could finish and
    // delete the object before Watched is fully built. After StartThread the pointer may dangle at
    // any moment and is not used again.
    auto* task = new Watched(gone, runs);
    task->StartThread();
    std::unique_lock<std::mutex> lock(Watched::goneMutex());
    ASSERT_TRUE(Watched::goneSignal().wait_for(lock, stationtest::Bound(), [&] { return gone.load(); }))
        << "waited for the finished task to delete itself";
    EXPECT_EQ(runs.load(), 1);
}
