/*
 * Runs a task's body on a thread of its own, pausing between runs on a condition variable so that
 * a stop request cuts the pause short but not a run in progress. One mutex guards the stop flag
 * and the count of finished runs, which Execute raises and WaitDone lowers.
 */
#include "fwk/core/TAsyncTimedTaskHandler.h"

#include "fwk/base/TLogManager.h"

#include <pthread.h>

#include <chrono>
#include <exception>

namespace wsfwk_sdl2 {

TAsyncTimedTaskHandler::TAsyncTimedTaskHandler(Function function, uint32_t interval, int32_t mode, std::string label,
                                               bool startNow, bool detached)
    : TtthLambda(std::move(function), interval, mode, std::move(label)), mDetached(detached)
{
    if (startNow)
        StartThread();
}

TAsyncTimedTaskHandler::~TAsyncTimedTaskHandler()
{
    // A detached task deletes itself from its own thread; a joinable one must not outlive
    // the thread that runs it.
    if (!mDetached)
        StopAndJoin();
}

void TAsyncTimedTaskHandler::Execute(void* data)
{
    try {
        TtthLambda::Execute(data);
    } catch (const std::exception& e) {
        Logf(LOG_SILENT, 0, "ExecuteConditional unhandled exception...%s (%s)", GetName().c_str(), e.what());
    } catch (...) {
        Logf(LOG_SILENT, 0, "ExecuteConditional unhandled exception...%s", GetName().c_str());
    }
    // A run that threw is counted like any other, so a caller in WaitDone is released either way.
    std::lock_guard<std::mutex> lock(mMutex);
    ++mDone;
    mDoneSignal.notify_all();
}

void TAsyncTimedTaskHandler::StartThread()
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mStarted)
        return;
    mStarted = true;
    // The lock is still held here and Execute needs it to count its run, so even a very short
    // detached task cannot reach its own deletion before detach is done.
    mThread = std::thread([this] { Body(); });
    if (mDetached)
        mThread.detach();
}

void TAsyncTimedTaskHandler::StopAndJoin()
{
    if (mDetached)
        return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopRequested = true;
        mStopSignal.notify_all();
    }
    // A body that stops its own task must not join itself; it only leaves the flag for Body to
    // find.
    if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id())
        mThread.join();
}

int TAsyncTimedTaskHandler::GetDoneCount() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mDone;
}

bool TAsyncTimedTaskHandler::WaitDone(unsigned timeoutMs)
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mDoneSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return mDone > 0; }))
        return false;
    --mDone;
    return true;
}

void TAsyncTimedTaskHandler::Body()
{
    // Thread names are cut to 15 characters by the kernel.
    const std::string name = ("async_" + GetName()).substr(0, 15);
    pthread_setname_np(pthread_self(), name.c_str());
    const int32_t mode = GetMode();
    for (;;) {
        Execute(nullptr);
        if (mode == MODE_COUNTED)
            break;
        if (mode == MODE_COUNTED_ALT || mode == MODE_KEPT) {
            // The run just made is included: with 3 allowed runs the third gives 2 + 1 >= 3 and
            // ends the loop.
            if (mRunCount.fetch_add(1) + 1 >= mAllowedRuns.load())
                break;
        }
        std::unique_lock<std::mutex> lock(mMutex);
        if (mStopSignal.wait_for(lock, std::chrono::milliseconds(mInterval.load()), [this] { return mStopRequested; }))
            break;
    }
    if (mDetached)
        delete this;
}

} // namespace wsfwk_sdl2
