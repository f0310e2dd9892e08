// The action bus: which handlers a posted name reaches, on which queue and thread they run,
// one-shot and owner removal, failures, and registration racing with running queues.
#include "CoreTestSupport.h"

#include "fwk/core/TActionMan.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace wsfwk_sdl2;
using coretest::CapturedLog;

namespace {

// Records the names its handlers were called with.
struct NameRecorder {
    // Guards names, so a handler adding from one thread and a test reading from another can
    // overlap.
    std::mutex mutex;
    std::vector<std::string> names;
    void Add(const std::string& n)
    {
        std::lock_guard<std::mutex> lock(mutex);
        names.push_back(n);
    }
    // Returns a copy, so the caller can compare it without holding the lock.
    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return names;
    }
};

// Builds a lambda handler for the bus to take over. It holds a reference to rec, which must
// therefore be alive whenever the handler runs. Passing 0 for persistent makes it a one-shot that
// is dropped after its first run.
TahLambda* Recording(NameRecorder& rec, int32_t persistent = 1)
{
    return new TahLambda([&rec](const std::string& name, void*) { rec.Add(name); }, persistent);
}

// A handler that reports its own destruction.
class FlaggedHandler : public TActionHandler {
public:
    // The owner is null, so RemoveOwnerHandlers(nullptr, ...) matches this handler. Both flags are
    // references to locals of the test, and the destructor writes to one of them. The tests
    // declare the flags after the bus, which means they die before it, so each of these handlers
    // has to be gone by the end of its test.
    FlaggedHandler(std::atomic<int>& runs, std::atomic<bool>& deleted, int32_t persistent = 1)
        : TActionHandler(nullptr, persistent), mRuns(runs), mDeleted(deleted)
    {
    }
    ~FlaggedHandler() override { mDeleted.store(true); }
    void Execute(std::string, void*) override { mRuns.fetch_add(1); }

private:
    std::atomic<int>& mRuns;
    std::atomic<bool>& mDeleted;
};

} // namespace

// ---- name matching ---------------------------------------------------------------------------

struct MatchCase {
    const char* posted;
    std::vector<std::string> reached;   // registered names, in the order their handlers run
};

class ActionNameMatching : public testing::TestWithParam<MatchCase> {};

// A registered name is reached when it equals the posted one, or when it is a leading part of at
// least three characters. ABCDE reaches ABC and ABCD but not AB; SAO reaches itself but not SA.
// Matching doesn't work the other way round: XYZ does not reach the longer XYZW. An empty name
// reaches nothing.
TEST_P(ActionNameMatching, PostedNameReachesRegisteredLeadingParts)
{
    TActionMan bus;
    NameRecorder rec;
    for (const char* n : {"AB", "ABC", "ABCA", "ABCD", "SA", "SAO", "SAOpen", "SAOpenBetsEnter", "SAOpenBetsExit", "XYZW"})
        bus.AddActionListener(n, Recording(rec), AHT_MAIN);

    const MatchCase& c = GetParam();
    const int32_t pairs = bus.TriggerActionNow(c.posted, nullptr, AHT_MAIN);

    // Each handler receives the name it was registered under, not the posted one.
    EXPECT_EQ(rec.Get(), c.reached);
    // The return value counts pairs of action and queue. Each name here has one handler on one
    // queue, so it equals the number of names reached.
    EXPECT_EQ(pairs, static_cast<int32_t>(c.reached.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ActionNameMatching,
    testing::Values(MatchCase{"ABCDE", {"ABC", "ABCD"}}, MatchCase{"ABCA", {"ABC", "ABCA"}},
                    MatchCase{"ABC", {"ABC"}}, MatchCase{"AB", {"AB"}}, MatchCase{"ABX", {}},
                    MatchCase{"SAOpenBetsEnter", {"SAO", "SAOpen", "SAOpenBetsEnter"}},
                    MatchCase{"SAOpenBetsExit", {"SAO", "SAOpen", "SAOpenBetsExit"}},
                    MatchCase{"SAOpenBetsEnterNow", {"SAO", "SAOpen", "SAOpenBetsEnter"}},
                    MatchCase{"SAO", {"SAO"}}, MatchCase{"SA", {"SA"}}, MatchCase{"SAOp", {"SAO"}},
                    MatchCase{"XYZ", {}}, MatchCase{"", {}}));

// ---- queue routing ----------------------------------------------------------------------------

struct RoutingCase {
    std::vector<ActionHandleType> registered;
    ActionHandleType trigger;
    // Return value of the trigger: how many queues of the action had handlers and were addressed.
    int32_t pairs;
    // Index 0 is AHT_MAIN, 1 AHT_DRAW, 2 AHT_MAIN_END and 3 AHT_ASYNC.
    std::vector<size_t> queued;   // run-queue lengths 0..3 afterwards
};

class ActionQueueRouting : public testing::TestWithParam<RoutingCase> {};

// An entry stands for an action on a queue, not for a single handler. With two handlers on
// AHT_MAIN and one on AHT_MAIN_END, a trigger for AHT_ANY returns 2 and leaves the lengths {1, 0,
// 1, 0}.
TEST_P(ActionQueueRouting, TriggerQueuesOneEntryPerQueueWithHandlers)
{
    TActionMan bus;
    NameRecorder rec;
    const RoutingCase& c = GetParam();
    for (ActionHandleType q : c.registered)
        bus.AddActionListener("Route", Recording(rec), q);

    EXPECT_EQ(bus.TriggerAction("Route", nullptr, c.trigger, false), c.pairs);
    for (int q = 0; q < 4; ++q)
        EXPECT_EQ(bus.GetQueuedCount(static_cast<ActionHandleType>(q)), c.queued[q]) << "queue " << q;
    EXPECT_TRUE(rec.Get().empty()) << "queued triggers must not run before their queue does";
}

// AHT_ANY is valid as a trigger target but not as a place to register. In the last row the handler
// is refused, so the trigger finds no queue to fill.
INSTANTIATE_TEST_SUITE_P(
    Table, ActionQueueRouting,
    testing::Values(RoutingCase{{AHT_MAIN, AHT_DRAW}, AHT_ANY, 2, {1, 1, 0, 0}},
                    RoutingCase{{AHT_MAIN, AHT_DRAW}, AHT_MAIN, 1, {1, 0, 0, 0}},
                    RoutingCase{{AHT_MAIN, AHT_DRAW}, AHT_MAIN_END, 0, {0, 0, 0, 0}},
                    RoutingCase{{AHT_MAIN, AHT_MAIN, AHT_MAIN_END}, AHT_ANY, 2, {1, 0, 1, 0}},
                    RoutingCase{{AHT_MAIN, AHT_DRAW, AHT_MAIN_END, AHT_ASYNC}, AHT_ANY, 4, {1, 1, 1, 1}},
                    RoutingCase{{AHT_ANY}, AHT_ANY, 0, {0, 0, 0, 0}}));

TEST(ActionBus, HandlerForAnyQueueIsRefusedWithWarning)
{
    // Created before the bus so that messages from the whole life of the bus are captured.
    CapturedLog log;
    TActionMan bus;
    NameRecorder rec;
    TAction* action = bus.AddActionListener("Refused", Recording(rec), AHT_ANY);
    // The action is created and returned even though its handler was refused, so a non-null result
    // does not prove that the handler was registered.
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetHandlerCount(AHT_ANY), 0u);
    EXPECT_EQ(log.Count("Tried to use handle type ANY for action Refused will effectively trigger it 3 times"), 1);
    EXPECT_EQ(log.LevelOf("Tried to use handle type ANY"), LOG_WARN);

    // AHT_ANY is refused on both execution paths, each with its own message: here for running a
    // queue, below for executing an action directly.
    bus.ExecuteQueued(AHT_ANY);
    EXPECT_EQ(log.Count("Tried to execute actions as ANY, which is not allowed!"), 1);
    action->Execute(nullptr, AHT_ANY);
    EXPECT_EQ(log.Count("Tried to execute action Refused as ANY, which is not allowed!"), 1);
}

TEST(ActionBus, QueuedRunsOnTheQueueThatRunsWithThePostedValue)
{
    TActionMan bus;
    std::vector<std::pair<int, intptr_t>> runs;
    for (int q = 0; q < 3; ++q) {
        // q is captured by value, since each handler must remember its own queue after the loop
        // has moved on.
        bus.AddActionListener(
            "Value", new TahLambda([&runs, q](const std::string&, void* d) { runs.emplace_back(q, reinterpret_cast<intptr_t>(d)); }),
            static_cast<ActionHandleType>(q));
    }
    // The data pointer carries a plain integer and is not dereferenced. A post first waits in a
    // separate list; ProcessPostedActions moves it into the run queues, and ExecuteQueued then
    // calls the handlers.
    bus.PostAction("Value", reinterpret_cast<void*>(intptr_t{42}));
    EXPECT_EQ(bus.GetPostedCount(), 1u);
    bus.ProcessPostedActions();
    EXPECT_TRUE(runs.empty());
    // The queues run in the order 2, 0, 1, which differs from the registration order, so the
    // expected list shows that each call runs just its own queue.
    bus.ExecuteQueued(AHT_MAIN_END);
    bus.ExecuteQueued(AHT_MAIN);
    bus.ExecuteQueued(AHT_DRAW);
    EXPECT_EQ(runs, (std::vector<std::pair<int, intptr_t>>{{2, 42}, {0, 42}, {1, 42}}));
}

TEST(ActionBus, DisabledActionRunsNothingAndDropsItsQueuedTriggers)
{
    TActionMan bus;
    NameRecorder rec;
    TAction* action = bus.AddActionListener("OnAdminKeyIn", Recording(rec), AHT_MAIN);
    bus.TriggerAction("OnAdminKeyIn", nullptr, AHT_ANY, false);
    // Disabled after the trigger was queued, so the check for being enabled has to happen when the
    // queue runs, not just when the trigger is made.
    action->Disable();
    bus.ExecuteQueued(AHT_MAIN);
    EXPECT_TRUE(rec.Get().empty());
    // The entry was consumed without running. Enabling the action again therefore replays nothing,
    // and the single run counted below comes from the new trigger.
    EXPECT_EQ(bus.GetQueuedCount(AHT_MAIN), 0u);
    action->Enable();
    bus.TriggerActionNow("OnAdminKeyIn", nullptr, AHT_ANY);
    EXPECT_EQ(rec.Get().size(), 1u);
}

// Posting from a handler delays the work by a full round. First runs and posts Second, which stays
// in the posted list when ExecuteQueued returns; it takes another ProcessPostedActions and
// ExecuteQueued to run it. Compare the next test, where TriggerAction writes straight into the run
// queue.
TEST(ActionBus, PostFromHandlerRunsInNextProcessingNotInItsOwnRun)
{
    TActionMan bus;
    std::vector<std::string> order;
    bus.AddActionListener("First", new TahLambda([&](const std::string&, void*) {
                              order.push_back("First");
                              bus.PostAction("Second");
                          }),
                          AHT_MAIN);
    bus.AddActionListener("Second", new TahLambda([&](const std::string&, void*) { order.push_back("Second"); }),
                          AHT_MAIN);
    bus.PostAction("First");
    bus.ProcessPostedActions();
    bus.ExecuteQueued(AHT_MAIN);
    EXPECT_EQ(order, std::vector<std::string>{"First"});
    EXPECT_EQ(bus.GetPostedCount(), 1u);
    bus.ProcessPostedActions();
    bus.ExecuteQueued(AHT_MAIN);
    EXPECT_EQ(order, (std::vector<std::string>{"First", "Second"}));
}

TEST(ActionBus, TriggerIntoRunningQueueRunsInTheSameCall)
{
    TActionMan bus;
    int seconds = 0;
    // The handler calls back into the bus during its own run, so ExecuteQueued must not hold a
    // non-recursive lock on the queue while a handler executes. The new entry for Next is picked
    // up before the call returns.
    bus.AddActionListener("Chain", new TahLambda([&](const std::string&, void*) {
                              bus.TriggerAction("Next", nullptr, AHT_MAIN, false);
                          }),
                          AHT_MAIN);
    bus.AddActionListener("Next", new TahLambda([&](const std::string&, void*) { ++seconds; }), AHT_MAIN);
    bus.TriggerAction("Chain", nullptr, AHT_MAIN, false);
    bus.ExecuteQueued(AHT_MAIN);
    EXPECT_EQ(seconds, 1);
    EXPECT_EQ(bus.GetQueuedCount(AHT_MAIN), 0u);
}

// ---- handler lifetime --------------------------------------------------------------------------

TEST(ActionBus, OneShotHandlerRunsOnceAndIsDeleted)
{
    TActionMan bus;
    std::atomic<int> runs{0};
    std::atomic<bool> deleted{false};
    // The 0 marks a one-shot. Its first run removes and deletes it, taking the handler count from
    // 2 to 1, so after this trigger the pointer given to the bus is no longer valid.
    TAction* action = bus.AddActionListener("Once", new FlaggedHandler(runs, deleted, 0), AHT_MAIN);
    NameRecorder rec;
    bus.AddActionListener("Once", Recording(rec), AHT_MAIN);

    bus.TriggerActionNow("Once", nullptr, AHT_ANY);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(deleted.load());
    EXPECT_EQ(action->GetHandlerCount(AHT_MAIN), 1u);
    bus.TriggerActionNow("Once", nullptr, AHT_ANY);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(rec.Get().size(), 2u) << "the persistent handler beside it stays";
}

// An owner with both shapes of member callback: OnShow takes nothing, OnLarge receives the action
// name, the data of the trigger and the user pointer fixed at registration. The bus finds its
// handlers by the object's address, so they should be removed before the object goes away.
class Panel {
public:
    void OnShow() { ++shows; }
    void OnLarge(const std::string& name, void* data, void* user)
    {
        lastName = name;
        lastUser = user;
        lastData = data;
    }
    int shows = 0;
    std::string lastName;
    void* lastUser = nullptr;
    void* lastData = nullptr;
};

TEST(ActionBus, RemoveOwnerListenersTakesMemberHandlersButNotLambdas)
{
    TActionMan bus;
    Panel panel;
    int lambdaRuns = 0;
    int user = 0;
    bus.AddActionListener("Show", new TahMember<Panel>(&panel, &Panel::OnShow), AHT_MAIN);
    bus.AddActionListener("ShowLarge", new TahMemberLarge<Panel>(&panel, &Panel::OnLarge, &user), AHT_MAIN);
    bus.AddActionListener("Show", new TahLambda([&](const std::string&, void*) { ++lambdaRuns; }), AHT_MAIN);

    // Show is a leading part of ShowLarge, so this one trigger runs OnShow, the lambda and
    // OnLarge. That accounts for the single show and the first of the two lambda runs expected
    // below.
    bus.TriggerActionNow("ShowLarge", reinterpret_cast<void*>(intptr_t{7}), AHT_MAIN);
    EXPECT_EQ(panel.lastName, "ShowLarge");
    EXPECT_EQ(panel.lastUser, &user);
    EXPECT_EQ(panel.lastData, reinterpret_cast<void*>(intptr_t{7}));

    // Removes the panel's handlers from each action they were registered under, here Show and
    // ShowLarge. The lambda beside them does not have the panel as its owner and stays, although
    // the actions themselves remain registered.
    bus.RemoveOwnerListeners(&panel, true);
    bus.TriggerActionNow("ShowLarge", nullptr, AHT_MAIN);   // "Show" is a leading part: reached too
    EXPECT_EQ(panel.shows, 1) << "only the run before the removal";
    EXPECT_EQ(lambdaRuns, 2);
    // As a query, AHT_ANY asks for the handlers of the action over its queues.
    EXPECT_EQ(bus.GetAction("Show")->GetHandlerCount(AHT_ANY), 1u);
    EXPECT_EQ(bus.GetAction("ShowLarge")->GetHandlerCount(AHT_ANY), 0u);
}

// The enabled flag takes effect in the member handler, while a lambda handler runs regardless of
// it. To silence a lambda, disable its action or remove the handler.
TEST(ActionBus, DisabledMemberHandlerIsSkippedButLambdaIgnoresTheFlag)
{
    TActionMan bus;
    Panel panel;
    int lambdaRuns = 0;
    auto* member = new TahMember<Panel>(&panel, &Panel::OnShow);
    auto* lambda = new TahLambda([&](const std::string&, void*) { ++lambdaRuns; });
    bus.AddActionListener("Flag", member, AHT_MAIN);
    bus.AddActionListener("Flag", lambda, AHT_MAIN);
    member->SetEnabled(false);
    lambda->SetEnabled(false);
    bus.TriggerActionNow("Flag", nullptr, AHT_MAIN);
    EXPECT_EQ(panel.shows, 0);
    EXPECT_EQ(lambdaRuns, 1);
}

TEST(ActionBus, UnregisteredActionLeavesNoQueuedRunBehind)
{
    TActionMan bus;
    NameRecorder rec;
    bus.AddActionListener("Gone", Recording(rec), AHT_MAIN);
    bus.TriggerAction("Gone", nullptr, AHT_MAIN, false);
    // Returns 0 when the action was found and removed, and -1 for a name that is unknown or empty.
    // Removal also purges the entries already queued for the action, because they would otherwise
    // refer to a deleted object.
    EXPECT_EQ(bus.UnregisterAction("Gone", true), 0);
    EXPECT_EQ(bus.UnregisterAction("Gone", true), -1);
    EXPECT_EQ(bus.UnregisterAction("", true), -1);
    EXPECT_EQ(bus.GetQueuedCount(AHT_MAIN), 0u);
    bus.ExecuteQueued(AHT_MAIN);   // would reach the deleted action
    EXPECT_TRUE(rec.Get().empty());
}

// ---- failures ----------------------------------------------------------------------------------

TEST(ActionBus, ThrowingHandlerDoesNotStopTheOthers)
{
    CapturedLog log;
    TActionMan bus;
    std::vector<std::string> ran;
    bus.AddActionListener("Boom", new TahLambda([&](const std::string&, void*) { ran.push_back("before"); }), AHT_MAIN);
    // Sits between two recording handlers, so the list shows that handlers both before and after
    // the failing one run.
    bus.AddActionListener("Boom", new TahLambda([](const std::string&, void*) { throw std::runtime_error("bad"); }),
                          AHT_MAIN);
    bus.AddActionListener("Boom", new TahLambda([&](const std::string&, void*) { ran.push_back("after"); }), AHT_MAIN);
    bus.AddActionListener("BoomLater", new TahLambda([&](const std::string&, void*) { ran.push_back("later"); }),
                          AHT_MAIN);

    // Queued: the failing entry is logged and the next entry still runs.
    bus.TriggerAction("Boom", nullptr, AHT_MAIN, false);
    // Also reaches Boom, its leading part. The queue now holds Boom, Boom and BoomLater, which
    // gives before and after twice and then later. Each Boom entry logs one failure under its own
    // name, even the one that BoomLater caused.
    bus.TriggerAction("BoomLater", nullptr, AHT_MAIN, false);
    bus.ExecuteQueued(AHT_MAIN);
    EXPECT_EQ(ran, (std::vector<std::string>{"before", "after", "before", "after", "later"}));
    EXPECT_EQ(log.Count("ActionMan: handler Execute() threw exception [triggered by action Boom and type 0]"), 2);

    // Immediate: the walk goes on to the next matching action.
    ran.clear();
    // Two actions were reached, and a handler that throws does not lower the count. On this path
    // the message names both the failing action and the posted name.
    EXPECT_EQ(bus.TriggerActionNow("BoomLater", nullptr, AHT_MAIN), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"before", "after", "later"}));
    EXPECT_EQ(log.Count("ActionMan: handler Boom->Execute() threw exception [triggered by action BoomLater]"), 1);
    EXPECT_EQ(log.LevelOf("threw exception"), LOG_WARN);
}

// ---- threads -----------------------------------------------------------------------------------

TEST(ActionBus, AsyncHandlerRunsOnItsOwnThreadAndOneShotSurvivesItsRemoval)
{
    TActionMan bus;
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::vector<std::string> threadNames;
    std::thread::id caller = std::this_thread::get_id();
    std::vector<bool> onOtherThread;
    // Both runs block here until release is set. cv.wait gives up the mutex while it waits, so the
    // second thread can record its name too.
    auto body = [&](const std::string&, void*) {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::unique_lock<std::mutex> lock(m);
        threadNames.push_back(name);
        onOtherThread.push_back(std::this_thread::get_id() != caller);
        cv.wait(lock, [&] { return release; });
    };
    // The 0 makes this copy a one-shot. Its closure refers to locals of the test, so the runs have
    // to finish before the test leaves.
    bus.AddActionListener("Async", new TahLambda(body, 0), AHT_ASYNC);
    bus.AddActionListener("Async", new TahLambda(body, 1), AHT_ASYNC);
    bus.TriggerAction("Async", nullptr, AHT_ANY, false);
    // Must return while both bodies are still blocked. If a handler ran on this thread, the call
    // would hang, since release is set further down.
    bus.ExecuteQueued(AHT_ASYNC);   // starts the threads and drops the one-shot wrapper at once
    EXPECT_EQ(bus.GetAction("Async")->GetHandlerCount(AHT_ASYNC), 1u);
    {
        // Set under the mutex, so a thread between testing the condition and going to sleep cannot
        // miss the notification.
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    // Waits for the async runs to end, after which the two vectors can be read without the lock.
    ASSERT_TRUE(TAsyncActionHandler::WaitIdle(10000));
    EXPECT_EQ(threadNames, (std::vector<std::string>{"asyncAction", "asyncAction"}));
    EXPECT_EQ(onOtherThread, (std::vector<bool>{true, true}));
}

TEST(ActionBus, AsyncHandlerIsRemovedByTheHandlerItWasRegisteredWith)
{
    TActionMan bus;
    std::atomic<int> runs{0};
    std::atomic<bool> deletedA{false}, deletedB{false}, deletedC{false};
    auto* a = new FlaggedHandler(runs, deletedA);
    auto* b = new FlaggedHandler(runs, deletedB);
    auto* c = new FlaggedHandler(runs, deletedC);
    TAction* action = bus.AddActionListener("Bg", a, AHT_ASYNC);
    bus.AddActionListener("Bg", b, AHT_ASYNC);
    bus.AddActionListener("Bg", c, AHT_ASYNC);

    // Async handlers are stored inside a wrapper, yet they are removed by the pointer that was
    // registered. With true the handler is deleted along with its wrapper; with false it is only
    // detached, and the caller has to delete it, as happens with b below.
    bus.RemoveActionListener(a, true);
    EXPECT_TRUE(deletedA.load());
    bus.RemoveActionListener(b, false);
    EXPECT_FALSE(deletedB.load()) << "handed back to the caller";
    EXPECT_EQ(action->GetHandlerCount(AHT_ASYNC), 1u);
    bus.TriggerActionNow("Bg", nullptr, AHT_ANY);
    ASSERT_TRUE(TAsyncActionHandler::WaitIdle(10000));
    // a and b were removed before the trigger, so the one run belongs to c.
    EXPECT_EQ(runs.load(), 1);
    delete b;
    // c was built without an owner, so a null owner matches it. The return value is the number of
    // handlers removed.
    EXPECT_EQ(action->RemoveOwnerHandlers(nullptr, true), 1);
    EXPECT_TRUE(deletedC.load());
}

// Removal during a run has to take the handler out of the bus at once but delay its deletion until
// Execute returns. The gates force that overlap: the draw thread enters Execute and stops, the
// test removes the handler, and only then lets the run finish.
TEST(ActionBus, HandlerRemovedWithDeleteWhileRunningIsDeletedAfterItsRun)
{
    TActionMan bus;
    stationtest::Gate entered("the handler to start its run"), release("the test to release the handler");
    std::atomic<bool> deleted{false};
    struct Blocking : TActionHandler {
        Blocking(stationtest::Gate& entered, stationtest::Gate& release, std::atomic<bool>& deleted)
            : TActionHandler(nullptr, 1), entered(entered), release(release), deleted(deleted)
        {
        }
        ~Blocking() override { deleted.store(true); }
        void Execute(std::string, void*) override
        {
            entered.Open();
            release.Wait();
        }
        stationtest::Gate& entered;
        stationtest::Gate& release;
        std::atomic<bool>& deleted;
    };
    auto* handler = new Blocking(entered, release, deleted);
    bus.AddActionListener("Busy", handler, AHT_DRAW);
    bus.TriggerAction("Busy", nullptr, AHT_DRAW, false);
    stationtest::WaitingThread draw("the draw queue's run", [&] { bus.ExecuteQueued(AHT_DRAW); });
    // Without this wait the removal could come before the run has started, and the delayed
    // deletion would not be exercised.
    ASSERT_TRUE(entered.Wait());
    // Must not wait for the run to end, because the gate that ends it is opened by this same
    // thread two steps later.
    bus.RemoveActionListener(handler, true);
    EXPECT_FALSE(deleted.load()) << "deleted under its own run";
    release.Open();
    // The deletion is checked after the join, since it is due when the run on the draw thread has
    // ended.
    draw.Join();
    EXPECT_TRUE(deleted.load());
    EXPECT_EQ(bus.GetAction("Busy")->GetHandlerCount(AHT_ANY), 0u);
}

// Registration from one thread while another runs the queue; a queue-1 handler that registers
// while the main thread triggers must not deadlock. Run under TSan as well.
TEST(ActionBus, RegisteringWhileQueuesRunIsSafe)
{
    TActionMan bus;
    std::atomic<int> runs{0};
    std::atomic<int> registered{0};
    bus.AddActionListener("Tick", new TahLambda([&](const std::string&, void*) {
                              // Registers on the bus from within a run, on the queue being run.
                              // The remainder keeps the number of extra actions at eight: n = 9
                              // gives TickFromDraw1 again. A post of Tick does not reach these
                              // longer names.
                              runs.fetch_add(1);
                              const int n = registered.fetch_add(1);
                              bus.AddActionListener("TickFromDraw" + std::to_string(n % 8),
                                                    new TahLambda([](const std::string&, void*) {}), AHT_DRAW);
                          }),
                          AHT_DRAW);
    constexpr int kRounds = 2000;
    std::atomic<bool> done{false};
    std::thread registrar([&] {
        // Adds one-shots to the very action the draw thread is executing, so its handler list
        // grows and shrinks from two threads at once.
        for (int i = 0; i < kRounds; ++i)
            bus.AddActionListener("Tick", new TahLambda([&](const std::string&, void*) { runs.fetch_add(1); }, 0),
                                  AHT_DRAW);
    });
    std::thread draw([&] {
        while (!done.load())
            bus.ExecuteQueued(AHT_DRAW);
        // One more run after done is seen, for entries queued between the last pass of the loop
        // and the flag being set.
        bus.ExecuteQueued(AHT_DRAW);
    });
    for (int i = 0; i < kRounds; ++i) {
        bus.PostAction("Tick");
        bus.ProcessPostedActions();
    }
    registrar.join();
    // Set after the last post has been processed and the registrar has finished, so the final run
    // of the draw thread finds everything that is left.
    done.store(true);
    draw.join();
    // Each of the 2000 posts runs the persistent handler once. One-shots come on top in a number
    // that depends on timing, so just the lower bound is fixed.
    EXPECT_GE(runs.load(), kRounds);
    // Every one-shot handler the registrar added ran at most once and none is left twice.
    EXPECT_LE(bus.GetAction("Tick")->GetHandlerCount(AHT_DRAW), static_cast<uint32_t>(kRounds + 1));
}

// Four threads post 500 times each with the value 1, so the sum is also the number of posts
// delivered: 4 * 500 = 2000. Posting happens on the senders, while the handler runs on the test's
// own thread.
TEST(ActionBus, PostingFromManyThreadsLosesNothing)
{
    TActionMan bus;
    std::atomic<int> sum{0};
    bus.AddActionListener("Count", new TahLambda([&](const std::string&, void* d) {
                              sum.fetch_add(static_cast<int>(reinterpret_cast<intptr_t>(d)));
                          }),
                          AHT_MAIN);
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                bus.PostAction("Count", reinterpret_cast<void*>(intptr_t{1}));
        });
    }
    int rounds = 0;
    // The limit on rounds turns a lost post into a failed comparison at the end instead of an
    // endless loop. Yielding every 100 rounds gives the senders a chance to run on a busy machine.
    while (sum.load() < 2000 && rounds < 100000) {
        bus.ProcessPostedActions();
        bus.ExecuteQueued(AHT_MAIN);
        ++rounds;
        if (rounds % 100 == 0)
            std::this_thread::yield();
    }
    for (auto& t : senders)
        t.join();
    // A last pass after the joins collects posts that arrived once the loop had given up, so a
    // slow machine alone does not make the sum fall short.
    bus.ProcessPostedActions();
    bus.ExecuteQueued(AHT_MAIN);
    EXPECT_EQ(sum.load(), 2000);
}
