#pragma once
// A device-event sink that records what the drivers push, installed for the life of the object, with
// a bounded wait for an event to arrive.
#include "fwk/platform/DeviceEventSink.h"
#include "support/fwk/WaitFor.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace stationtest {

class RecordingEventSink : public MyUtils::IDeviceEventSink {
public:
    struct Event {
        int32_t code = 0;
        intptr_t data1 = 0;
        intptr_t data2 = 0;
        std::string text;   // data1's text when the code is one whose data1 is a text (set by the test)
        bool operator==(const Event& o) const { return code == o.code && data1 == o.data1 && data2 == o.data2; }
    };

    RecordingEventSink() { MyUtils::SetDeviceEventSink(this); }
    ~RecordingEventSink() override { MyUtils::SetDeviceEventSink(nullptr); }
    RecordingEventSink(const RecordingEventSink&) = delete;
    RecordingEventSink& operator=(const RecordingEventSink&) = delete;

    void Push(int32_t code, intptr_t data1, intptr_t data2) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEvents.push_back({code, data1, data2, {}});
        mChanged.notify_all();
    }
    // A touch driver's mouse button event: recorded under code kMouseDown or kMouseUp with x in
    // data1 and y in data2.
    static constexpr int32_t kMouseDown = -1, kMouseUp = -2;
    void PushMouseButton(bool pressed, int32_t x, int32_t y) override { Push(pressed ? kMouseDown : kMouseUp, x, y); }
    std::vector<Event> Events() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mEvents;
    }
    size_t Count(int32_t code) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        size_t n = 0;
        for (const Event& e : mEvents) n += e.code == code ? 1 : 0;
        return n;
    }
    // Waits (real time, at most timeoutMs, stretched for the sanitizer builds) until count events of
    // the code were pushed; the last of them, or a code-0 event when the wait ran out.
    Event WaitFor(int32_t code, size_t count = 1, unsigned timeoutMs = stationtest::kWaitMs) const
    {
        std::unique_lock<std::mutex> lock(mMutex);
        Event found;
        mChanged.wait_for(lock, stationtest::Bound(timeoutMs), [&] {
            size_t n = 0;
            for (const Event& e : mEvents)
                if (e.code == code && ++n == count) {
                    found = e;
                    return true;
                }
            return false;
        });
        return found;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEvents.clear();
    }

private:
    mutable std::mutex mMutex;
    mutable std::condition_variable mChanged;
    std::vector<Event> mEvents;
};

} // namespace stationtest
