/*
 * Formats local clock time, tests tick intervals, sleeps and converts between steady and system
 * milliseconds. The text functions run from GetNow through LocalTime into a stack buffer, while
 * TimeElapsed compares GetTicks with a stamp the caller owns. The two start values are the shared
 * state behind the steady/system conversions and stay fixed after static initialisation.
 */
#include "fwk/base/TimeUtils.h"

#include "fwk/platform/TimeSource.h"
#include "fwk/base/TLogManager.h"

#include <time.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace MyUtils {

namespace {

int64_t ReadSteadyMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t ReadSystemMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Taken once at start-up; the steady/system conversions are relative to this pair.
const int64_t gSteadyStart = ReadSteadyMillis();
const int64_t gSystemStart = ReadSystemMillis();

} // namespace

void SleepMs(uint32_t ms)
{
    // The nanosecond part must stay below one billion, hence the split: 1500 ms becomes 1 s and
    // 500000000 ns.
    struct timespec request {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // An interrupted nanosleep writes the time still left into its second argument, so passing the
    // same struct continues with the remainder.
    while (nanosleep(&request, &request) != 0) {
        if (errno != EINTR) {
            std::printf("Nano sleep system call failed!\n");
            return;
        }
    }
}

std::tm LocalTime(std::time_t t)
{
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

std::string GetTimeString()
{
    const std::tm tm = LocalTime(GetNow());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string GetDateTimeString()
{
    const std::tm tm = LocalTime(GetNow());
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %04d-%02d-%02d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                  tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

std::string GetDateString()
{
    const std::tm tm = LocalTime(GetNow());
    char buf[80];
    const size_t n = std::strftime(buf, sizeof buf, "%F", &tm);
    return std::string(buf, n);
}

bool TimeElapsed(uint32_t& stamp, uint32_t interval, bool update)
{
    const uint32_t now = GetTicks();
    if (stamp > 1) {
        // Widened to 64 bits so the distance cannot wrap. Stamp 4294967000 with now 200 is
        // 4294966800 apart, so the stamp becomes 200 even when update is false, and the test below
        // then sees 0 ms elapsed.
        const int64_t distance = std::llabs(static_cast<int64_t>(now) - static_cast<int64_t>(stamp));
        if (distance >= 0x80000000LL) {
            Logf(0, 0, "SDLGetTicks overflow detected (LastTime=%u, GetTicks()=%u, overflow_constant=%u)", stamp,
                 now, 0x7FFFFFFFu);
            stamp = now;
        }
    }
    // Strictly more than interval: stamp 5000 and interval 1000 give false at 6000 and true at
    // 6001.
    if (stamp != 0 && static_cast<uint32_t>(now - stamp) <= interval)
        return false;
    if (update)
        stamp = now;
    return true;
}

bool InTimeWindow(uint32_t now, uint32_t start, uint32_t window)
{
    // Tested first because the unsigned subtraction below would wrap. Start 100 with window 50
    // accepts 100 to 149.
    if (now < start)
        return false;
    return window == 0 || now - start < window;
}

int64_t SteadyMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SteadyMillis() { return ReadSteadyMillis(); }

int64_t SystemMillis() { return ReadSystemMillis(); }

// Keeps the distance from start-up: with starts of 1000000 (system) and 5000 (steady), 1000250
// becomes 5250.
int64_t SystemToSteadyMillis(int64_t t) { return t - gSystemStart + gSteadyStart; }

int64_t SteadyToSystemMillis(int64_t t) { return t - gSteadyStart + gSystemStart; }

} // namespace MyUtils
