#pragma once
// The millisecond timer of the SAS code, on the station's tick seam (MyUtils::GetTicks). It counts
// down a duration from its start tick (IsExpired) and measures the time since a reference tick
// (Elapsed). Ticks wrap after 2^32 ms: a stored tick that lies after now or 2^31 ms or more before
// it is taken as now, so a wrap or a clock set back never reports a huge time. One thread uses a
// timer at a time (a message's timer travels with its message).
#include <cstdint>

class TSASTimer {
public:
    void Start(uint32_t ms);
    // Running and more than the duration has passed since the start tick.
    bool IsExpired();
    uint32_t Elapsed();
    void ResetElapsed();
    // Start tick now, running; the duration stays.
    void Rearm();
    void Stop() { mRunning = false; }
    void StopAndResetElapsed();
    bool IsRunning() const { return mRunning; }
    // Sets the reference tick (the moment Elapsed counts from).
    void SetReference(uint32_t tick) { mReference = tick; }

private:
    static void Guard(uint32_t& tick, uint32_t now);

    bool mRunning = false;
    uint32_t mStartTick = 0;
    uint32_t mDuration = 0;
    uint32_t mReference = 0;
};
