// Calls deferred to the main thread and to the draw thread.
#include "support/fwk/AppTestSupport.h"
#include "support/fwk/WaitFor.h"

#include <thread>

using namespace apptest;

namespace {

class DeferTest : public CommandsFixture {
protected:
    TestApp app;
    std::vector<std::string> order;
};

struct DeferCase {
    const char* name;
    bool forceQueue;
    bool wait;
    bool fromOtherThread;
    bool runsAtOnce;
};

class DeferModeTest : public DeferTest, public ::testing::WithParamInterface<DeferCase> {};

TEST_P(DeferModeTest, RunsAtOnceOnlyOnTheMainThreadUnforced)
{
    const DeferCase& c = GetParam();
    auto defer = [&] { app.Defer([&] { order.push_back("call"); }, c.forceQueue, c.wait); };
    if (c.fromOtherThread)
        std::thread(defer).join();
    else
        defer();
    order.push_back("after");
    app.ExecuteDeferredMethods();
    std::vector<std::string> expected = c.runsAtOnce ? std::vector<std::string>{"call", "after"}
                                                     : std::vector<std::string>{"after", "call"};
    EXPECT_EQ(order, expected);
}

const DeferCase kDeferCases[] = {
    {"MainThread", false, false, false, true},
    {"MainThreadForced", true, false, false, false},
    {"OtherThread", false, false, true, false},
    // Waiting on the main thread for the main thread would never end: it runs at once.
    {"MainThreadForcedWaiting", true, true, false, true},
};

INSTANTIATE_TEST_SUITE_P(App, DeferModeTest, ::testing::ValuesIn(kDeferCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeferTest, CallDeferredFromADeferredCallIsQueuedNotNested)
{
    app.Defer(
        [&] {
            order.push_back("first");
            app.Defer([&] { order.push_back("from first"); });   // inside the run: queued, not nested
            order.push_back("first end");
        },
        true);
    app.Defer([&] { order.push_back("second"); }, true);
    app.ExecuteDeferredMethods();
    // Added while an earlier entry ran: runs in the same call, behind the rest.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "first end", "second", "from first"}));
    // Outside the run the main thread calls at once again.
    app.Defer([&] { order.push_back("direct"); });
    EXPECT_EQ(order.back(), "direct");
}

TEST_F(DeferTest, CallDeferredByTheLastEntryWaitsForTheNextRun)
{
    app.Defer([&] { app.Defer([&] { order.push_back("from last"); }); }, true);
    app.ExecuteDeferredMethods();
    EXPECT_TRUE(order.empty());
    app.ExecuteDeferredMethods();
    EXPECT_EQ(order, (std::vector<std::string>{"from last"}));
}

TEST_F(DeferTest, WaitingCallInsideADeferredCallRunsAtOnce)
{
    app.Defer(
        [&] {
            app.Defer([&] { order.push_back("waited"); }, false, true);
            order.push_back("after wait");
        },
        true);
    app.ExecuteDeferredMethods();
    EXPECT_EQ(order, (std::vector<std::string>{"waited", "after wait"}));
}

TEST_F(DeferTest, WaitingCallerIsReleasedEvenWhenTheCallThrows)
{
    std::atomic<int> released{0};
    stationtest::WaitingThread caller("the thread waiting for its deferred calls", [&] {
        app.Defer([] { throw std::runtime_error("deferred failure"); }, false, true);
        released.fetch_add(1);
        app.Defer([&] { order.push_back("second"); }, false, true);
        released.fetch_add(1);
    });
    // Run the queue until the other thread has been released twice; no sleeping on a guess.
    EXPECT_TRUE(stationtest::WaitFor([&] {
        app.ExecuteDeferredMethods();
        return released.load() >= 2;
    })) << "the waiting caller was released " << released.load() << " times of 2";
    caller.Join();
    EXPECT_EQ(order, (std::vector<std::string>{"second"}));
}

TEST_F(DeferTest, DrawCallsQueueOffTheDrawThreadAndGetTheRenderer)
{
    auto* fakeRenderer = reinterpret_cast<SDL_Renderer*>(0x1234);
    std::vector<SDL_Renderer*> seen;
    app.DeferToDraw([&](SDL_Renderer* r) { seen.push_back(r); });
    app.DeferToDraw([&] { seen.push_back(nullptr); }, false);
    app.DeferToDraw([&](SDL_Renderer*) { throw 1; });   // logged, the next still runs
    app.DeferToDraw([&](SDL_Renderer* r) { seen.push_back(r); });
    EXPECT_TRUE(seen.empty());
    app.ExecuteDeferredDrawMethods(fakeRenderer);
    EXPECT_EQ(seen, (std::vector<SDL_Renderer*>{fakeRenderer, nullptr, fakeRenderer}));
    app.ExecuteDeferredDrawMethods(fakeRenderer);
    EXPECT_EQ(seen.size(), 3u);
}

} // namespace
