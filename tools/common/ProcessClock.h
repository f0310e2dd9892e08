#pragma once
// What a program measures itself with when it reports its cost: CPU seconds it has used (user and
// system) and a monotonic wall clock, both in seconds.
#include <sys/resource.h>

#include <chrono>

namespace toolsupport {

inline double CpuSeconds()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace toolsupport
