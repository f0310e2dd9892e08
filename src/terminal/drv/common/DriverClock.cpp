#include "drv/common/DriverClock.h"

#include "fwk/base/TimeUtils.h"
#include "fwk/platform/TimeSource.h"


#include <algorithm>

namespace drvcommon {

namespace {
std::atomic<uint32_t> gScale{1};
constexpr uint32_t kSliceMs = 10;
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

bool SleepUnscaled(uint32_t ms, const std::atomic<bool>& stop)
{
    while (ms > 0) {
        if (stop.load()) return false;
        const uint32_t slice = std::min(ms, kSliceMs);
        MyUtils::SleepMs(slice);
        ms -= slice;
    }
    return !stop.load();
}

bool Sleep(uint32_t ms, const std::atomic<bool>& stop) { return SleepUnscaled(Scaled(ms), stop); }

} // namespace drvcommon
