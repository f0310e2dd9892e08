#pragma once
// The drivers' clock: ticks from the time seam (fwk/platform/TimeSource.h) tested by the rule of
// MyUtils::TimeElapsed (more than the interval since the stamp, a stamp of 0 due at once), and sleeps cut into short slices that look at a stop flag, so a destroy
// never waits for a long pause to end.
//
// The state waits of the drivers (the 8 s time-outs, the 5 s reject pause, the escrow wait, the
// link-lost second and the like) go through Scaled(): a test divides them by a factor so that
// they pass in milliseconds on real threads and ptys. The protocol windows of the links (a reply
// within 60 ms, a frame within 1 s) are never scaled.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace drvcommon {

// The divisor of the state waits (1 on a station). Tests set it for their lifetime.
void SetTimeScale(uint32_t divisor);
uint32_t TimeScale();
// ms divided by the scale (at least 1 ms when ms was not 0).
uint32_t Scaled(uint32_t ms);

// The tick count of the time seam (never 0, which stamps use for "due at once").
uint32_t Now();
// True when more than ms (scaled) have passed since stamp; a stamp of 0 is due at once.
bool Elapsed(uint32_t stamp, uint32_t ms);
// Like Elapsed, for a protocol window that is never scaled.
bool ElapsedUnscaled(uint32_t stamp, uint32_t ms);

// A driver's stop flag: set once by destroy; every sleep on it ends then.
class StopSignal {
public:
    void Set();
    void Clear() { mSet.store(false); }
    bool IsSet() const { return mSet.load(); }
    // Sleeps ms of real time; false (at once or early) when the signal is set.
    bool Wait(uint32_t ms);

private:
    std::atomic<bool> mSet{false};
    std::mutex mMutex;
    std::condition_variable mChanged;
};

// Sleeps ms (scaled) of real time; returns early, false, once stop is set.
bool Sleep(uint32_t ms, StopSignal& stop);
// The same without scaling (protocol pauses).
bool SleepUnscaled(uint32_t ms, StopSignal& stop);

// Sets the scale for the life of the object (tests).
class ScopedTimeScale {
public:
    explicit ScopedTimeScale(uint32_t divisor) : mOld(TimeScale()) { SetTimeScale(divisor); }
    ~ScopedTimeScale() { SetTimeScale(mOld); }
    ScopedTimeScale(const ScopedTimeScale&) = delete;
    ScopedTimeScale& operator=(const ScopedTimeScale&) = delete;

private:
    uint32_t mOld;
};

} // namespace drvcommon
