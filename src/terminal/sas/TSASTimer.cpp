/*
 * Keeps two separate tick anchors, one for the countdown and one for elapsed time, each passed
 * through Guard before it is subtracted.
 */
#include "sas/TSASTimer.h"

#include "fwk/platform/TimeSource.h"

void TSASTimer::Guard(uint32_t& tick, uint32_t now)
{
    // Unsigned subtraction survives the wrap: tick 0xFFFFFFF0 and now 0x10 give 32.
    if (static_cast<uint32_t>(now - tick) >= 0x80000000u)
        tick = now;
}

void TSASTimer::Start(uint32_t ms)
{
    const uint32_t now = MyUtils::GetTicks();
    mReference = now;
    mDuration = ms;
    mStartTick = now;
    mRunning = true;
}

bool TSASTimer::IsExpired()
{
    if (!mRunning)
        return false;
    const uint32_t now = MyUtils::GetTicks();
    Guard(mStartTick, now);
    // Strictly more: after Start(200), 200 ms is not yet expired, 201 is.
    return static_cast<uint32_t>(now - mStartTick) > mDuration;
}

uint32_t TSASTimer::Elapsed()
{
    const uint32_t now = MyUtils::GetTicks();
    Guard(mReference, now);
    return now - mReference;
}

void TSASTimer::ResetElapsed()
{
    mReference = MyUtils::GetTicks();
}

void TSASTimer::Rearm()
{
    // mReference stays, so Elapsed counts on across a rearm.
    mStartTick = MyUtils::GetTicks();
    mRunning = true;
}

void TSASTimer::StopAndResetElapsed()
{
    mRunning = false;
    mReference = MyUtils::GetTicks();
}
