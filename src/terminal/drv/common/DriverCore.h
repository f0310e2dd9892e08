#pragma once
// The skeleton of a serial driver: one thread whose current state is a member function called in a
// loop, a request queue of states under the queue mutex, the per-state record a state allocates
// on its first call and that every hand-over frees, and a stop signal that ends the loop (and every
// sleep of the driver clock) after the current state call. A driver's destructor calls Stop()
// first, so the thread never runs a state of a half-destroyed driver.
//
// Driver entry points keep the usual results: 0 accepted, -1 missing handle or argument, -2 device
// not connected / not ready / busy, -3 queue full.
//
// Threads: Queue, RequestsWaiting from any thread; everything else on the driver thread, except
// Start and Stop (the loader's thread, create and destroy).
#include "drv/common/DriverClock.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace drvcommon {

enum RequestResult : int { kAccepted = 0, kBadHandle = -1, kNotReady = -2, kQueueFull = -3 };

// One line about the driver's own machinery (thread started and stopped, status texts) on standard
// output; the log gets only what the drivers log through Logf.
inline void PrintLine(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// What a state keeps while it is current: entry time, a last-progress (or last-response) time, four
// step flags and the last code seen.
struct StateRecord {
    uint32_t entry = 0;
    uint32_t last = 0;
    bool step[4] = {};
    int lastCode = 0xFF;
};

template <class Driver>
class DriverCore {
public:
    using State = int (Driver::*)();

    DriverCore(const char* threadName, uint32_t periodMs) : mThreadName(threadName), mPeriodMs(periodMs) {}
    virtual ~DriverCore() { Stop(); }
    DriverCore(const DriverCore&) = delete;
    DriverCore& operator=(const DriverCore&) = delete;

    // Chooses the first state and starts the thread.
    void Start(State first)
    {
        mCurrent = first;
        mStop.Clear();
        mThread = std::thread([this] { Run(); });
        pthread_setname_np(mThread.native_handle(), mThreadName.substr(0, 15).c_str());
    }
    // Sets the stop flag and waits for the thread: the state call in progress finishes (its
    // sleeps end at once), then the loop ends.
    void Stop()
    {
        mStop.Set();
        if (mThread.joinable()) mThread.join();
    }

    // Any thread: appends a state to the request queue.
    int Queue(State state)
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        mRequests.push_back(state);
        return kAccepted;
    }
    bool RequestsWaiting() const
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        return !mRequests.empty();
    }

protected:
    // Driver thread from here on.
    // An empty state changes nothing; else the previous state becomes the current one's and the
    // per-state record goes, so the new state starts with its entry step.
    void SetState(State state)
    {
        if (!state) return;
        mPrevious = mCurrent;
        mCurrent = state;
        mRecord.reset();
    }
    // Takes the first queued request and makes it current; false when none waits.
    bool TakeRequest()
    {
        State next = nullptr;
        {
            std::lock_guard<std::mutex> lock(mQueueMutex);
            if (mRequests.empty()) return false;
            next = mRequests.front();
            mRequests.pop_front();
        }
        SetState(next);
        return true;
    }
    // The current state's record; *entered tells whether this call made it (the entry step).
    StateRecord& Record(bool* entered)
    {
        *entered = !mRecord;
        if (!mRecord) {
            mRecord = std::make_unique<StateRecord>();
            mRecord->entry = mRecord->last = Now();
        }
        return *mRecord;
    }
    State Previous() const { return mPrevious; }
    State Current() const { return mCurrent; }
    // Sleeps ms of the driver clock (scaled); false when the driver is stopping.
    bool Pause(uint32_t ms) { return Sleep(ms, mStop); }
    bool PauseUnscaled(uint32_t ms) { return SleepUnscaled(ms, mStop); }
    // The stop signal, for a link whose retries should end when the driver stops.
    const StopSignal& StopFlag() const { return mStop; }
    // The thread skips its next pause once.
    void SkipNextPause() { mFastPass = true; }
    // After each state call (the ID003 driver prints its status text here).
    virtual void AfterPass() {}

private:
    void Run()
    {
        while (!mStop.IsSet()) {
            try {
                if (mCurrent) (static_cast<Driver*>(this)->*mCurrent)();
            } catch (const std::exception& e) {
                std::printf("%s: state failed: %s\n", mThreadName.c_str(), e.what());
            } catch (...) {
                std::printf("%s: state failed\n", mThreadName.c_str());
            }
            AfterPass();
            if (!mFastPass) SleepUnscaled(mPeriodMs, mStop);
            mFastPass = false;
        }
    }

    const std::string mThreadName;
    const uint32_t mPeriodMs;
    State mCurrent = nullptr;
    State mPrevious = nullptr;
    std::unique_ptr<StateRecord> mRecord;
    mutable std::mutex mQueueMutex;
    std::deque<State> mRequests;
    StopSignal mStop;
    bool mFastPass = false;
    std::thread mThread;
};

// A request queued as a driver's next state; kBadHandle without a driver.
template <class Driver, class State>
int QueueState(Driver* handle, State state)
{
    return handle ? handle->Queue(state) : kBadHandle;
}

// A driver's destroy function: its thread stopped and joined, then the driver deleted, each step
// said on standard output with the driver's prefix.
template <class Driver>
void DestroyDriver(Driver* handle, const char* prefix = "ebadrv")
{
    if (!handle) return;
    PrintLine(std::string(prefix) + ": Waiting for thread to finish.");
    handle->Stop();
    PrintLine(std::string(prefix) + ": Thread terminated.");
    delete handle;
}

} // namespace drvcommon
