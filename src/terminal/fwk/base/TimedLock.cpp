/*
 * Builds the lock from a flag guarded by a mutex that is held only briefly: lockers wait until the
 * flag is clear and set it before releasing the mutex.
 */
#include "fwk/base/TimedLock.h"

namespace MyUtils {

void TimedLock::lock()
{
    std::unique_lock<std::mutex> guard(mMutex);
    mFree.wait(guard, [this] { return !mLocked; });
    mLocked = true;
}

bool TimedLock::try_lock()
{
    std::lock_guard<std::mutex> guard(mMutex);
    if (mLocked)
        return false;
    mLocked = true;
    return true;
}

bool TimedLock::try_lock_for(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> guard(mMutex);
    if (!mFree.wait_for(guard, timeout, [this] { return !mLocked; }))
        return false;
    mLocked = true;
    return true;
}

void TimedLock::unlock()
{
    {
        std::lock_guard<std::mutex> guard(mMutex);
        mLocked = false;
    }
    // Notified outside the guard, so the woken thread does not run straight into a held mutex.
    mFree.notify_one();
}

} // namespace MyUtils
