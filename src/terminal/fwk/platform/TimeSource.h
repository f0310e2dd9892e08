#pragma once
// The clock seam: everything that reads ticks or the wall clock goes through the time source in
// force, so tests and tools can step time by hand.
#include <cstdint>
#include <ctime>

namespace MyUtils {

// Ticks are milliseconds of the SDL tick counter (32-bit, wraps after ~49.7 days).
class ITimeSource {
public:
    virtual ~ITimeSource() = default;
    virtual uint32_t Ticks() = 0;          // millisecond tick counter
    // The same counter without the wrap (running times of more than 49.7 days).
    virtual uint64_t Ticks64() { return Ticks(); }
    virtual std::time_t Now() = 0;         // wall clock, seconds since the epoch
};

// The time source in force (the real one unless a test installed another).
ITimeSource& Time();
// Installs a time source; nullptr puts the real one back. The caller keeps ownership.
void SetTimeSource(ITimeSource* source);
// True while the real clock is in force (threads that sleep until a tick may then sleep long;
// under a clock a test steps by hand they look again soon).
bool IsRealTime();
inline uint32_t GetTicks() { return Time().Ticks(); }
inline uint64_t GetTicks64() { return Time().Ticks64(); }
inline std::time_t GetNow() { return Time().Now(); }

} // namespace MyUtils
