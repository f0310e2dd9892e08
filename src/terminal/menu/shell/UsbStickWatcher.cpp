#include "menu/shell/UsbStickWatcher.h"

#include "fwk/platform/TimeSource.h"
#include "fwk/platform/UsbStick.h"

#include <chrono>
#include <pthread.h>

UsbStickWatcher::UsbStickWatcher(std::string device, std::function<void(bool present)> show)
    : mDevice(std::move(device)), mShow(std::move(show))
{
    // The first pass is due one period after construction (taken here, not on the new thread, so
    // a clock stepped by hand right after construction always reaches it).
    mNextTicks = MyUtils::GetTicks() + kPassMs;
    mThread = std::thread([this] { Run(); });
}

UsbStickWatcher::~UsbStickWatcher()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
}

uint64_t UsbStickWatcher::Passes() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPasses;
}

void UsbStickWatcher::Run()
{
    pthread_setname_np(pthread_self(), "CheckUSB");
    bool shown = false;
    for (;;) {
        // Waits for the pass on the time seam: the real clock sleeps until it is due, a clock
        // stepped by hand is looked at every 20 ms.
        {
            std::unique_lock<std::mutex> lock(mMutex);
            for (;;) {
                const int32_t left = static_cast<int32_t>(mNextTicks - MyUtils::GetTicks());
                if (mStop || left <= 0)
                    break;
                mWake.wait_for(lock, std::chrono::milliseconds(MyUtils::IsRealTime() ? left : 20));
            }
            if (mStop)
                return;
            const uint32_t now = MyUtils::GetTicks();
            mNextTicks += kPassMs;
            // A pass that came late (a busy machine) does not make the next ones come at once.
            if (static_cast<int32_t>(mNextTicks - now) <= 0)
                mNextTicks = now + kPassMs;
        }
        const bool present = MyUtils::Stick().IsPresent(mDevice);
        if (present != shown) {
            shown = present;
            if (mShow)
                mShow(present);
        }
        std::lock_guard<std::mutex> lock(mMutex);
        ++mPasses;
    }
}
