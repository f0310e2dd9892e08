#include "drv/common/DriverClock.h"

#include "fwk/platform/TimeSource.h"

#include <algorithm>
#include <chrono>

namespace drvcommon {

namespace {
std::atomic<uint32_t> gScale{1};
} // namespace

void SetTimeScale(uint32_t divisor) { gScale.store(divisor == 0 ? 1 : divisor); }
uint32_t TimeScale() { return gScale.load(); }

uint32_t Scaled(uint32_t ms)
{
    if (ms == 0) return 0;
    return std::max<uint32_t>(1, ms / gScale.load());
}

uint32_t Now()
{
    // A stamp of 0 means "due at once" to TimeElapsed; the tick counter starts at 0.
    const uint32_t ticks = MyUtils::GetTicks();
    return ticks == 0 ? 1 : ticks;
}

bool ElapsedUnscaled(uint32_t stamp, uint32_t ms)
{
    // TimeElapsed's rule on the same ticks, read once: Now() never answers 0, where the tick
    // counter does in its first millisecond (a stamp taken then would look far in the future).
    return stamp == 0 || static_cast<uint32_t>(Now() - stamp) > ms;
}

bool Elapsed(uint32_t stamp, uint32_t ms) { return ElapsedUnscaled(stamp, Scaled(ms)); }

void StopSignal::Set()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSet.store(true);
    }
    mChanged.notify_all();
}

bool StopSignal::Wait(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(mMutex);
    return !mChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return mSet.load(); });
}

bool SleepUnscaled(uint32_t ms, StopSignal& stop) { return ms == 0 ? !stop.IsSet() : stop.Wait(ms); }

bool Sleep(uint32_t ms, StopSignal& stop) { return SleepUnscaled(Scaled(ms), stop); }

} // namespace drvcommon
