// The semaphore and the timed lock every thread hand-shake of the station uses, and the sleep the
// loops pace themselves with.
#include "fwk/base/Semaphore.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/base/TimedLock.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using MyUtils::Semaphore;
using MyUtils::TimedLock;
using Clock = std::chrono::steady_clock;

// A zero wait takes a token if there is one and returns at once, so the false after two successes
// shows the count is back at zero.
TEST(Semaphore, CountsTokensAndCapsAtOneWhenPostedIfEmpty)
{
    Semaphore s;
    s.Post();
    s.Post();
    s.PostIfEmpty();
    EXPECT_EQ(s.Value(), 2u) << "PostIfEmpty adds nothing to a semaphore that holds tokens";
    EXPECT_TRUE(s.WaitFor(0));
    EXPECT_TRUE(s.WaitFor(0));
    EXPECT_FALSE(s.WaitFor(0));

    s.PostIfEmpty();
    s.PostIfEmpty();
    EXPECT_EQ(s.Value(), 1u);
    EXPECT_TRUE(s.WaitFor(0));
    EXPECT_FALSE(s.WaitFor(0));
}

TEST(Semaphore, WaiterOnAnotherThreadIsReleasedByAPost)
{
    Semaphore s;
    // Posted just before the waiter blocks on s, so the 20 ms check below doesn't run out before
    // that thread has even started.
    Semaphore started;
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        started.Post();
        s.Wait();
        taken = true;
    });
    EXPECT_TRUE(started.WaitFor(stationtest::BoundMs())) << "waited for the waiting thread to start";
    // This wait draws on the same tokens as the waiter, so it must come before the Post.
    // Afterwards it could take the only token and leave join() hanging.
    EXPECT_FALSE(s.WaitFor(20)) << "nothing posted yet";
    s.Post();
    waiter.join();
    EXPECT_TRUE(taken.load());
    EXPECT_EQ(s.Value(), 0u);
}

TEST(Semaphore, BoundedWaitGivesUpAfterItsTime)
{
    Semaphore s;
    const auto t0 = Clock::now();
    EXPECT_FALSE(s.WaitFor(30));
    // Only the lower bound is checked, because a busy machine may wake the thread much later than
    // 30 ms.
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(30));
}

TEST(TimedLock, IsNotRecursiveAndTimesOutWhileHeld)
{
    TimedLock lock;
    ASSERT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock()) << "the holder itself cannot take it again";
    const auto t0 = Clock::now();
    EXPECT_FALSE(lock.try_lock_for(std::chrono::milliseconds(30)));
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(30));
    lock.unlock();
    EXPECT_TRUE(lock.try_lock_for(std::chrono::milliseconds(0)));
    lock.unlock();
}

TEST(TimedLock, WaiterGetsTheLockWhenTheHolderLetsGo)
{
    TimedLock lock;
    // Taken before the thread starts, so the waiter cannot get the lock until the unlock below.
    lock.lock();
    Semaphore trying;
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        trying.Post();
        got = lock.try_lock_for(std::chrono::seconds(30));
        if (got)
            lock.unlock();
    });
    EXPECT_TRUE(trying.WaitFor(stationtest::BoundMs())) << "waited for the other thread to try the lock";
    lock.unlock();
    waiter.join();
    EXPECT_TRUE(got.load());
}

// The handler is empty but needed: the default action of SIGUSR2 ends the process, and an ignored
// signal would not interrupt a sleep.
void NoteSignal(int) {}

TEST(SleepMs, SignalDoesNotCutTheSleepShort)
{
    struct sigaction action {}, previous {};
    action.sa_handler = &NoteSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR2, &action, &previous), 0);

    std::atomic<bool> done{false};
    Clock::duration slept{};
    std::thread sleeper([&] {
        const auto t0 = Clock::now();
        MyUtils::SleepMs(150);
        slept = Clock::now() - t0;
        done = true;
    });
    // Interrupt the sleep several times while it runs.
    for (int i = 0; i < 5 && !done.load(); ++i) {
        // Five rounds of about 10 ms fall well inside the 150 ms sleep. The thread is joined only
        // after the loop, so its handle is still valid for pthread_kill.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done.load())
            pthread_kill(sleeper.native_handle(), SIGUSR2);
    }
    sleeper.join();
    // Put back only after the join, when no signal can still be on its way to the sleeper.
    sigaction(SIGUSR2, &previous, nullptr);
    EXPECT_GE(slept, std::chrono::milliseconds(150));
}

} // namespace
