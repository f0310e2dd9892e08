#pragma once
// Runs a program as a child and collects what it prints, for the test and the benchmark that
// start the frame programs. The child always gets the harmless restart and shutdown commands.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace toolsupport {

struct ChildRun {
    std::string output;
    int status = 0;
    bool started = false;
};

// prepare runs in the child before the program starts (environment, working directory); it may
// end the child with _exit. withStderr: the child's standard error goes into output as well.
inline ChildRun RunChild(const char* program, const std::function<void()>& prepare, bool withStderr)
{
    ChildRun run;
    int fds[2];
    if (pipe(fds) != 0)
        return run;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        if (withStderr)
            dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        setenv("DISABLE_REBOOT_ON_EXIT", "1", 1);
        setenv("SHELL_CMD_RESTART", "true", 1);
        setenv("SHELL_CMD_SHUTDOWN", "true", 1);
        if (prepare)
            prepare();
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    run.started = pid > 0;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    if (pid > 0)
        waitpid(pid, &run.status, 0);
    return run;
}

// The figures of the "RESULT passes_per_s=.. frames_per_s=.. cpu_per_s=.." line the frame
// programs print; false when there is none.
inline bool ParseFrameResult(const std::string& output, double& passes, double& frames, double& cpu)
{
    size_t at = output.find("RESULT ");
    return at != std::string::npos &&
           std::sscanf(output.c_str() + at, "RESULT passes_per_s=%lf frames_per_s=%lf cpu_per_s=%lf", &passes, &frames,
                       &cpu) == 3;
}

// The bare program's first frame, from its main to its first present ("first_frame_ms=" on the
// RESULT line).
inline bool ParseFirstFrame(const std::string& output, double& ms)
{
    const size_t at = output.find("first_frame_ms=");
    return at != std::string::npos && std::sscanf(output.c_str() + at, "first_frame_ms=%lf", &ms) == 1;
}

} // namespace toolsupport
