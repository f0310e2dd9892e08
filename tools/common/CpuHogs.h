#pragma once
// Processes that keep cores busy for a benchmark that measures the station under load: each one
// spins until the object goes, which kills and reaps them all.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

struct Hogs {
    explicit Hogs(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                pids.push_back(pid);
        }
    }
    ~Hogs()
    {
        for (pid_t pid : pids)
            ::kill(pid, SIGKILL);
        for (pid_t pid : pids)
            ::waitpid(pid, nullptr, 0);
    }
    Hogs(const Hogs&) = delete;
    Hogs& operator=(const Hogs&) = delete;
    std::vector<pid_t> pids;
};
