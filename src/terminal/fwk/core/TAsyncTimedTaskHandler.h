#pragma once
// A timed task on a thread of its own ("async_" + label): the body runs when the thread starts
// and then every interval after the end of the previous run, until its mode's runs are used
// up or StopAndJoin. It never sits in the task manager's queues.
//
// Ownership: a joinable task is owned by its creator, who calls StopAndJoin and deletes it
// (the destructor stops and joins as well). A detached task cannot be stopped; it deletes
// itself when its runs are used up, and a detached task in mode 2 lives as long as the process.
#include "fwk/core/TTimedTaskHandler.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace wsfwk_sdl2 {

class TAsyncTimedTaskHandler : public TtthLambda {
public:
    TAsyncTimedTaskHandler(Function function, uint32_t interval, int32_t mode, std::string label, bool startNow,
                           bool detached);
    ~TAsyncTimedTaskHandler() override;

    // Runs the body and counts one finished run.
    void Execute(void* data) override;
    void* GetOwner() override { return GetUserData(); }

    // Starts the thread (once).
    void StartThread();
    // Joinable tasks: asks the thread to end and waits for it. Detached tasks: nothing.
    void StopAndJoin();
    // Runs finished and not yet taken by WaitDone.
    int GetDoneCount() const;
    // Takes one finished run, waiting at most timeoutMs; false when none came in time.
    bool WaitDone(unsigned timeoutMs);
    bool IsDetached() const { return mDetached; }

private:
    void Body();

    const bool mDetached;
    mutable std::mutex mMutex;
    std::condition_variable mStopSignal;
    std::condition_variable mDoneSignal;
    bool mStopRequested = false;
    int mDone = 0;
    std::thread mThread;
    bool mStarted = false;
};

} // namespace wsfwk_sdl2
