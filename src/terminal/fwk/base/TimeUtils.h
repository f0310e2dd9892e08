#pragma once
// Clock-time texts, the millisecond interval test every periodic activity uses, and clocks.
// Ticks and the wall clock come from the time seam (fwk/platform/TimeSource.h).
#include <cstdint>
#include <ctime>
#include <string>

namespace MyUtils {

// Local time of the moment of the call: "hh:mm:ss".
std::string GetTimeString();
// "hh:mm:ss yyyy-mm-dd".
std::string GetDateTimeString();
// "yyyy-mm-dd"; the log manager names and switches its daily files by it.
std::string GetDateString();

// Local broken-down time of a wall-clock value (thread-safe).
std::tm LocalTime(std::time_t t);

// True when more than interval ms of ticks have passed since stamp (a stamp of 0 is due at
// once); with update the stamp then becomes now. A stamp more than 0x7FFFFFFF ms away from now
// (tick wrap or another time base) is logged, reset to now and the call answers false.
bool TimeElapsed(uint32_t& stamp, uint32_t interval, bool update = true);
inline bool TimeElapsed(uint32_t* stamp, uint32_t interval, bool update = true)
{
    return TimeElapsed(*stamp, interval, update);
}

// True when now is at or after start and, unless window is 0, now - start < window.
bool InTimeWindow(uint32_t now, uint32_t start, uint32_t window);

// Sleeps the calling thread for ms milliseconds of real time (a signal does not cut it short).
// Loops pace themselves with it; it does not follow the time seam.
void SleepMs(uint32_t ms);

int64_t SteadyMicros();
int64_t SteadyMillis();
int64_t SystemMillis();     // since 1970-01-01 UTC
int64_t SystemToSteadyMillis(int64_t t);
int64_t SteadyToSystemMillis(int64_t t);

} // namespace MyUtils
