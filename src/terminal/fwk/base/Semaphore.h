#pragma once
// A counting semaphore whose value can be read and whose wait can be bounded: the application's
// state tokens, the Defer hand-shake and the DB thread's start-up signals all use this one.
#include <condition_variable>
#include <mutex>

namespace MyUtils {

class Semaphore {
public:
    void Post();
    // Posts only when the value is 0, so the semaphore holds at most one token.
    void PostIfEmpty();
    unsigned Value() const;
    void Wait();
    // True when a token was taken within ms milliseconds.
    bool WaitFor(unsigned ms);

private:
    mutable std::mutex mMutex;
    std::condition_variable mCond;
    unsigned mValue = 0;
};

} // namespace MyUtils
