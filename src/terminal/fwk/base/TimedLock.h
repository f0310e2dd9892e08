#pragma once
// A lock that is not recursive and can be taken with a time limit (the GUI lock). Built on a
// mutex and a condition so that every tool that checks locking (the thread sanitizer among them)
// understands it. Meets the standard Lockable and TimedLockable requirements.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace MyUtils {

class TimedLock {
public:
    void lock();
    bool try_lock();
    bool try_lock_for(std::chrono::milliseconds timeout);
    void unlock();

private:
    std::mutex mMutex;
    std::condition_variable mFree;
    bool mLocked = false;
};

} // namespace MyUtils
