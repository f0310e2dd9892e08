#pragma once
// One worker thread that runs posted jobs in the order they were posted. The thread starts with
// the first job and is stopped and joined by the destructor after the queue has run dry.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace MyUtils {

class TBackgroundQueue {
public:
    explicit TBackgroundQueue(std::string threadName);
    ~TBackgroundQueue();
    TBackgroundQueue(const TBackgroundQueue&) = delete;
    TBackgroundQueue& operator=(const TBackgroundQueue&) = delete;

    void Post(std::function<void()> job);
    // Waits until every job posted before this call has run.
    void Flush();

private:
    void Run();

    const std::string mThreadName;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mDone;
    std::deque<std::function<void()>> mJobs;
    uint64_t mPosted = 0;
    uint64_t mFinished = 0;
    bool mStop = false;
    std::thread mThread;
};

} // namespace MyUtils
