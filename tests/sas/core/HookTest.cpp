// Hooks run on the main thread: queued and waiting; a waiting hook is refused once closing has
// begun and dropped when the main loop did not take it by then, so closing never waits for a SAS
// thread and nothing runs after its caller gave up.
#include "fwk/app/TApplication.h"
#include "sas/TSASModule.h"
#include "support/fwk/BareApp.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class HookModule : public TSASModule {
public:
    using TSASModule::RunQueued;
    using TSASModule::RunWaiting;
};

} // namespace

TEST(SasHooks, OnTheMainThreadBothPatternsRunAtOnce)
{
    stationtest::BareApp app;
    HookModule module;
    int runs = 0;
    EXPECT_TRUE(module.RunWaiting([&] { ++runs; }));
    EXPECT_EQ(runs, 1) << "a waiting hook on the main thread runs inline, without blocking";
    module.RunQueued([&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

TEST(SasHooks, FromAnotherThreadAWaitingHookRunsAtTheDeferredStep)
{
    stationtest::BareApp app;
    HookModule module;
    std::atomic<int> runs{0};
    std::atomic<int> result{-1};
    std::thread caller([&] { result = module.RunWaiting([&] { ++runs; }) ? 1 : 0; });
    ASSERT_TRUE(stationtest::WaitFor([&] {
        app.ExecuteDeferredMethods();
        return result.load() != -1;
    })) << "the waiting hook never returned";
    caller.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(runs.load(), 1);

    std::atomic<bool> queuedRan{false};
    std::thread([&] { module.RunQueued([&] { queuedRan = true; }); }).join();
    EXPECT_FALSE(queuedRan.load()) << "a queued hook from another thread waits for the main loop";
    app.ExecuteDeferredMethods();
    EXPECT_TRUE(queuedRan.load());
}

TEST(SasHooks, OnceClosingHasBegunAWaitingHookIsRefusedOrDropped)
{
    stationtest::BareApp app;
    HookModule module;
    std::atomic<int> runs{0};
    std::atomic<int> result{-1};
    // Asked before closing begins; the main loop never gets to it.
    std::thread caller([&] { result = module.RunWaiting([&] { ++runs; }) ? 1 : 0; });
    app.SetState(wsfwk_sdl2::TApplication::AS_CLOSING);
    ASSERT_TRUE(stationtest::WaitFor([&] { return result.load() != -1; })) << "the caller was never told";
    caller.join();
    EXPECT_EQ(result.load(), 0);
    app.ExecuteDeferredMethods();
    EXPECT_EQ(runs.load(), 0) << "a dropped hook never runs late";

    // Asked after closing began: refused before it is queued.
    std::thread([&] { result = module.RunWaiting([&] { ++runs; }) ? 1 : 0; }).join();
    EXPECT_EQ(result.load(), 0);
    app.ExecuteDeferredMethods();
    EXPECT_EQ(runs.load(), 0);
}

TEST(SasHooks, TheHostsRequestsQueueTheirHooksAndAnswerAtOnce)
{
    stationtest::BareApp app;
    struct Recording : HookModule {
        int OnLockRequest() override { return ++locks; }
        int OnRemoteHandpayReset() override { return ++resets; }
        uint64_t GetHandpayAmount() override { return handpay; }
        int locks = 0, resets = 0;
        uint64_t handpay = 0;
    } module;
    int lockAnswer = -1, resetAnswer = -1, pendingAnswer = -1;
    std::thread([&] {
        lockAnswer = module.LockRequest();
        resetAnswer = module.RemoteHandpayReset();
    }).join();
    EXPECT_EQ(lockAnswer, 0);
    EXPECT_EQ(resetAnswer, 2) << "no handpay pending";
    EXPECT_EQ(module.locks + module.resets, 0) << "queued for the main thread";
    app.ExecuteDeferredMethods();
    EXPECT_EQ(module.locks, 1);
    EXPECT_EQ(module.resets, 1) << "the hook is queued without a handpay too";
    module.handpay = 500;
    pendingAnswer = module.RemoteHandpayReset();
    EXPECT_EQ(pendingAnswer, 0);
    EXPECT_EQ(module.resets, 2) << "on the main thread the hook runs at once";
    EXPECT_EQ(module.TicketBufferFull(), 1);
}
