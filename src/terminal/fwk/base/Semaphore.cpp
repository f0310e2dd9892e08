/*
 * Keeps a count of tokens under a mutex: posting raises it and wakes the waiters, and waiting
 * blocks until a token can be taken.
 */
#include "fwk/base/Semaphore.h"

#include <chrono>

namespace MyUtils {

void Semaphore::Post()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mValue;
    }
    mCond.notify_all();
}

void Semaphore::PostIfEmpty()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mValue != 0)
            return;
        mValue = 1;
    }
    mCond.notify_all();
}

unsigned Semaphore::Value() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mValue;
}

void Semaphore::Wait()
{
    std::unique_lock<std::mutex> lock(mMutex);
    // The value is tested again after each wake-up, so of several woken waiters only as many go on
    // as there are tokens.
    mCond.wait(lock, [this] { return mValue > 0; });
    --mValue;
}

bool Semaphore::WaitFor(unsigned ms)
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mCond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return mValue > 0; }))
        return false;
    --mValue;
    return true;
}

} // namespace MyUtils
