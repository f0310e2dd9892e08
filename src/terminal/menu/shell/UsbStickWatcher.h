#pragma once
// The main menu's stick watcher, thread "CheckUSB": every 2000 ms (on the time seam) it asks the
// stick helper whether the device is plugged in and, when that differs from what the button
// shows, hands the change to its owner's callback (the menu passes it to the draw thread; the
// watcher never touches widgets). The destructor wakes and joins the thread.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class UsbStickWatcher {
public:
    static constexpr uint32_t kPassMs = 2000;

    // Starts the thread; show is called on it with the new state of the button.
    UsbStickWatcher(std::string device, std::function<void(bool present)> show);
    ~UsbStickWatcher();
    UsbStickWatcher(const UsbStickWatcher&) = delete;
    UsbStickWatcher& operator=(const UsbStickWatcher&) = delete;

    // Passes made so far (tests await them).
    uint64_t Passes() const;

private:
    void Run();

    const std::string mDevice;
    const std::function<void(bool)> mShow;
    mutable std::mutex mMutex;
    std::condition_variable mWake;
    bool mStop = false;
    uint64_t mPasses = 0;
    uint32_t mNextTicks = 0;   // when the next pass is due (ticks of the time seam)
    std::thread mThread;
};
