#pragma once
// A mutex with priority inheritance: a plain thread that holds it while a latency-class thread
// (ThreadPriority.h) waits for it runs at the waiter's priority until it lets go, so a busy machine
// cannot hold the waiter up behind a preempted holder. For the few locks a latency-class thread
// shares with the rest of the station; a drop-in for std::mutex (lock_guard, unique_lock).
#include <pthread.h>

namespace MyUtils {

class PiMutex {
public:
    PiMutex()
    {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init(&mMutex, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    ~PiMutex() { pthread_mutex_destroy(&mMutex); }
    PiMutex(const PiMutex&) = delete;
    PiMutex& operator=(const PiMutex&) = delete;

    void lock() { pthread_mutex_lock(&mMutex); }
    bool try_lock() { return pthread_mutex_trylock(&mMutex) == 0; }
    void unlock() { pthread_mutex_unlock(&mMutex); }

private:
    pthread_mutex_t mMutex;
};

} // namespace MyUtils
