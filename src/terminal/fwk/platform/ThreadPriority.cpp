#include "fwk/platform/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace MyUtils {

namespace {
// Low among real-time priorities (1..99): above every plain thread, below the kernel's own
// real-time work and anything an installation sets up on purpose.
constexpr int kLatencyPriority = 5;
constexpr int kBackgroundNice = 10;
constexpr int kLatencyNice = -10;

bool Nice(int value)
{
    // setpriority on a thread id moves that thread alone (Linux).
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), value) == 0;
}
} // namespace

bool SetThisThread(const char* name, ThreadClass cls)
{
    if (name != nullptr)
        ::pthread_setname_np(::pthread_self(), std::string(name).substr(0, 15).c_str());
    switch (cls) {
    case ThreadClass::Normal: {
        sched_param param{};
        return ::pthread_setschedparam(::pthread_self(), SCHED_OTHER, &param) == 0 && Nice(0);
    }
    case ThreadClass::Latency: {
        sched_param param{};
        param.sched_priority = kLatencyPriority;
        // Threads this one starts (a writer queue it posts to first, say) begin as plain threads.
        if (::sched_setscheduler(static_cast<pid_t>(::syscall(SYS_gettid)), SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0)
            return true;
        return Nice(kLatencyNice);
    }
    case ThreadClass::Background:
        return Nice(kBackgroundNice);
    }
    return false;
}

} // namespace MyUtils
