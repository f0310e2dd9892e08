#pragma once
// Small helpers shared by the DB manager tests.
#include <condition_variable>
#include <mutex>

namespace managertest {

// A one-shot gate a task can wait on until the test opens it.
class Gate {
public:
    void Open()
    {
        {
            std::lock_guard lock(mMutex);
            mOpen = true;
        }
        mCv.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(mMutex);
        mCv.wait(lock, [this] { return mOpen; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mCv;
    bool mOpen = false;
};

} // namespace managertest
