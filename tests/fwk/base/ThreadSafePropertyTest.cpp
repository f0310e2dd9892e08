#include "fwk/base/SharedStatusText.h"
#include "fwk/base/ThreadSafeProperty.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Starts a thread that takes the lock, and reports when it got it.
std::future<void> LockFromOtherThread(ILockable& object)
{
    return std::async(std::launch::async, [&object] {
        object.Lock();
        object.Unlock();
    });
}

// The other thread is still held back after this long; a free lock is taken in microseconds.
constexpr auto kBlockedFor = 100ms;

// Waits (bounded) until the other thread has taken the lock and let it go.
void Taken(std::future<void>&& other)
{
    stationtest::Await(std::move(other), "another thread to take the lock");
}

TEST(ThreadSafeProperty, ReaderNeverSeesHalfWrittenValue)
{
    // Two texts of different lengths and letters: a torn copy would mix them.
    const std::string a(1000, 'a');
    const std::string b(3000, 'b');
    ThreadSafeProperty<std::string> prop(a);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop.load(); ++i)
            prop.Set(i % 2 ? a : b);
    });
    for (int i = 0; i < 20000; ++i) {
        const std::string v = prop;
        ASSERT_TRUE(v == a || v == b) << "torn value of length " << v.size();
    }
    stop = true;
    writer.join();
}

TEST(ThreadSafeProperty, ValueChangesInPlaceUnderScopedLock)
{
    ThreadSafeProperty<std::vector<int>> prop;
    constexpr int kThreads = 4;
    constexpr int kEach = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                ScopedLock lock(&prop);
                prop.Value().push_back(i);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(prop.Get().size(), static_cast<size_t>(kThreads * kEach));
}

TEST(ThreadSafeProperty, SetReturnsThePropertyAndAssignsLikeSet)
{
    ThreadSafeProperty<int> prop;
    EXPECT_EQ(prop.Get(), 0);   // default-initialised
    EXPECT_EQ(prop.Set(5).Get(), 5);
    prop = 7;
    EXPECT_EQ(static_cast<int>(prop), 7);
}

TEST(ScopedLockTest, NullGuardHoldsNothing)
{
    ScopedLock empty(nullptr);
    EXPECT_TRUE(empty.IsEmpty());
    empty.Unlock();
    ScopedLock defaulted;
    EXPECT_TRUE(defaulted.IsEmpty());
}

TEST(ScopedLockTest, SecondUnlockDoesNothing)
{
    Lockable<> lockable;
    ScopedLock lock(&lockable);
    EXPECT_FALSE(lock.IsEmpty());
    EXPECT_TRUE(lockable.IsOwnedByCurrentThread());
    lock.Unlock();
    EXPECT_TRUE(lock.IsEmpty());
    EXPECT_FALSE(lockable.IsOwnedByCurrentThread());
    // A second Unlock would unlock a mutex this thread no longer holds.
    lock.Unlock();
    Taken(LockFromOtherThread(lockable));
}

TEST(ScopedLockTest, CopyHoldsASecondLevelUntilBothEnd)
{
    Lockable<> lockable;
    auto first = std::make_unique<ScopedLock>(&lockable);
    auto copy = std::make_unique<ScopedLock>(*first);
    EXPECT_FALSE(copy->IsEmpty());
    auto other = LockFromOtherThread(lockable);
    first.reset();
    EXPECT_EQ(other.wait_for(kBlockedFor), std::future_status::timeout) << "one level still held";
    copy.reset();
    Taken(std::move(other));
}

TEST(ScopedLockTest, AssignmentMovesToTheOtherObject)
{
    // Mutexes of tests that take two locks live on the heap: a freed heap block tells the
    // thread sanitizer the mutex is gone, a reused stack slot does not, and it would join the
    // lock orders of different tests.
    auto onePtr = std::make_unique<Lockable<>>();
    auto twoPtr = std::make_unique<Lockable<>>();
    Lockable<>& one = *onePtr;
    Lockable<>& two = *twoPtr;
    ScopedLock guard(&one);
    ScopedLock other(&two);
    guard = other;   // releases one, takes a second level on two
    Taken(LockFromOtherThread(one));
    auto waiter = LockFromOtherThread(two);
    other.Unlock();
    EXPECT_EQ(waiter.wait_for(kBlockedFor), std::future_status::timeout);
    guard.Unlock();
    Taken(std::move(waiter));
}

TEST(LockableTest, InnerUnlockClearsTheOwnerMarkWhileTheMutexIsStillHeld)
{
    ThreadSafeProperty<int> prop;
    ScopedLock outer(&prop);
    EXPECT_TRUE(prop.IsOwnedByCurrentThread());
    prop.Set(3);   // nested Lock/Unlock on the recursive mutex
    EXPECT_FALSE(prop.IsOwnedByCurrentThread());
    auto other = LockFromOtherThread(prop);
    EXPECT_EQ(other.wait_for(kBlockedFor), std::future_status::timeout);
    outer.Unlock();
    Taken(std::move(other));
}

TEST(LockableTest, LockIfNotOwnedAndUnlockIfOwned)
{
    Lockable<std::mutex> plain;
    EXPECT_FALSE(plain.UnlockIfOwned());
    EXPECT_TRUE(plain.LockIfNotOwned());
    EXPECT_FALSE(plain.LockIfNotOwned());   // a second Lock of a plain mutex would deadlock
    EXPECT_TRUE(plain.UnlockIfOwned());
    EXPECT_FALSE(plain.IsOwnedByCurrentThread());
}

TEST(LockableTest, BaseLockOnlyMarksTheOwner)
{
    ILockable mark;
    mark.Lock();
    EXPECT_TRUE(mark.IsOwnedByCurrentThread());
    // Another thread is not held back; it only takes the mark over.
    std::async(std::launch::async, [&] {
        mark.Lock();
        EXPECT_TRUE(mark.IsOwnedByCurrentThread());
    }).get();
    EXPECT_FALSE(mark.IsOwnedByCurrentThread());
}

TEST(ScopedUnlockTest, NotOwnedObjectStaysUntouched)
{
    Lockable<> lockable;
    {
        ScopedUnlock unlock(&lockable);
        EXPECT_TRUE(unlock.IsEmpty());
    }
    EXPECT_FALSE(lockable.IsOwnedByCurrentThread());
    Taken(LockFromOtherThread(lockable));   // not left locked by the guard's end
    ScopedUnlock none(nullptr);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(ScopedUnlockTest, ReleasesForTheBlockAndTakesBack)
{
    Lockable<std::mutex> lockable;
    lockable.Lock();
    {
        ScopedUnlock unlock(&lockable);
        EXPECT_FALSE(unlock.IsEmpty());
        Taken(LockFromOtherThread(lockable));   // free inside the block
    }
    EXPECT_TRUE(lockable.IsOwnedByCurrentThread());
    auto other = LockFromOtherThread(lockable);
    EXPECT_EQ(other.wait_for(kBlockedFor), std::future_status::timeout);
    lockable.Unlock();
    Taken(std::move(other));
}

TEST(ScopedUnlockTest, AssignmentRetakesTheFirstAndReleasesTheSecond)
{
    // Always "two" before "one", so the thread sanitizer sees one lock order (heap: see above).
    auto onePtr = std::make_unique<Lockable<std::mutex>>();
    auto twoPtr = std::make_unique<Lockable<std::mutex>>();
    Lockable<std::mutex>& one = *onePtr;
    Lockable<std::mutex>& two = *twoPtr;
    two.Lock();
    {
        ScopedUnlock other(&two);
        EXPECT_FALSE(two.IsOwnedByCurrentThread());
        two.Lock();   // held again, so the assignment below can release it
        one.Lock();
        {
            ScopedUnlock guard(&one);
            EXPECT_FALSE(one.IsOwnedByCurrentThread());
            guard = other;
            EXPECT_TRUE(one.IsOwnedByCurrentThread());
            EXPECT_FALSE(two.IsOwnedByCurrentThread());
            EXPECT_FALSE(guard.IsEmpty());
            Taken(LockFromOtherThread(two));
            one.Unlock();
        }
        EXPECT_TRUE(two.IsOwnedByCurrentThread());
    }
    // The first guard found two already taken back and left it as it was.
    EXPECT_TRUE(two.IsOwnedByCurrentThread());
    two.Unlock();
}

TEST(SharedStatusTextTest, DefaultsAndOwnership)
{
    SharedStatusText held(true);
    EXPECT_TRUE(held.IsOwnedByReceiver());
    EXPECT_EQ(held.GetValue(), 1000);
    EXPECT_EQ(held.GetText(), "");
    held.SetText("Ticket printed");
    held.SetValue(10000);
    EXPECT_EQ(held.GetText(), "Ticket printed");
    EXPECT_EQ(held.GetValue(), 10000);
    EXPECT_FALSE(SharedStatusText(false).IsOwnedByReceiver());
}

} // namespace
