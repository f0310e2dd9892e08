/*
 * Post queues jobs under mMutex, and the worker in Run takes them off one at a time and runs each
 * with the mutex released, so a job may itself post. Flush compares the counts of posted and
 * finished jobs, because the deque is already empty while the last job still runs.
 */
#include "fwk/util/TBackgroundQueue.h"

#include <pthread.h>

#include <cstdio>
#include <exception>

namespace MyUtils {

TBackgroundQueue::TBackgroundQueue(std::string threadName) : mThreadName(std::move(threadName)) {}

TBackgroundQueue::~TBackgroundQueue()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
}

void TBackgroundQueue::Post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mJobs.push_back(std::move(job));
        ++mPosted;
        if (!mThread.joinable())
            mThread = std::thread(&TBackgroundQueue::Run, this);
    }
    mWake.notify_one();
}

void TBackgroundQueue::Flush()
{
    std::unique_lock<std::mutex> lock(mMutex);
    // Jobs posted during the wait do not prolong it: with 5 posted and 3 finished it returns at 5.
    // A job must not call Flush, since it counts as finished only after it returns.
    const uint64_t target = mPosted;
    mDone.wait(lock, [&] { return mFinished >= target; });
}

void TBackgroundQueue::Run()
{
    pthread_setname_np(pthread_self(), mThreadName.substr(0, 15).c_str());
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWake.wait(lock, [&] { return mStop || !mJobs.empty(); });
        // Drain before stopping: a status write posted just before exit must still land.
        if (mJobs.empty())
            return;
        std::function<void()> job = std::move(mJobs.front());
        mJobs.pop_front();
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: background job failed: %s\n", mThreadName.c_str(), e.what());
        } catch (...) {
            std::fprintf(stderr, "%s: background job failed\n", mThreadName.c_str());
        }
        lock.lock();
        // Failed jobs count too, or Flush would never return.
        ++mFinished;
        mDone.notify_all();
    }
}

} // namespace MyUtils
