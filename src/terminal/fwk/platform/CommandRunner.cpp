/*
 * Runs programs by fork and exec in three ways: waiting for the end, waiting up to a bound, or
 * detached through a grandchild. One runner object maps the interface's calls onto these. Its
 * power, clock, system and reboot calls first check an environment variable and return -1 when it
 * forbids them, while the plain Run calls and Sync go ahead without that check. Callers reach the
 * runner through an atomic pointer that can be swapped at run time.
 */
#include "fwk/platform/CommandRunner.h"

#include <SDL_timer.h>
#include <fcntl.h>
#include <sys/reboot.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace MyUtils {

namespace {

// Forks and execs argv; returns the child's exit status, or -1.
int SpawnAndWait(const std::vector<std::string>& argv, std::string* output)
{
    if (argv.empty())
        return -1;
    int pipefd[2] = {-1, -1};
    // Close-on-exec keeps the pipe out of programs other threads start meanwhile; a write end left
    // open there would hold back the end of file the read loop waits for.
    if (output && pipe2(pipefd, O_CLOEXEC) != 0)
        return -1;
    // Built before the fork: in a process with several threads, allocating in the child could
    // block on a heap lock that another thread held. The pointers refer to argv's own strings,
    // which must stay unchanged until the exec.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        if (output) { close(pipefd[0]); close(pipefd[1]); }
        return -1;
    }
    if (pid == 0) {
        if (output) {
            dup2(pipefd[1], STDOUT_FILENO);
        }
        execvp(args[0], args.data());
        // Reached only when the exec failed, so the caller sees 127 and not -1. _exit leaves out
        // the exit handlers and stdio buffers inherited from the parent.
        _exit(127);
    }
    if (output) {
        // The parent's own write end must go, or read would never report end of file.
        close(pipefd[1]);
        std::array<char, 4096> buf{};
        ssize_t n;
        // Drained before waitpid, since a child that fills the pipe would block and never exit. An
        // interrupted read is tried again.
        while ((n = read(pipefd[0], buf.data(), buf.size())) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                output->append(buf.data(), static_cast<size_t>(n));
        close(pipefd[0]);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A child ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Forks and execs argv in a process group of its own and waits at most boundMs for it; a child
// still running then is killed with its whole group. The wait looks every 20 ms (a worker's wait,
// never the main loop's).
int SpawnAndWaitBounded(const std::vector<std::string>& argv, unsigned boundMs)
{
    if (argv.empty())
        return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        setpgid(0, 0);
        execvp(args[0], args.data());
        _exit(127);
    }
    // Set on both sides of the fork, so the group exists whichever process runs first. Should this
    // call fail because the child has already exec'd, the child has made the group itself.
    setpgid(pid, pid);
    // The steady clock keeps the bound right when the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0 && errno != EINTR)
            return -1;
        // Tested after the look at the child, so even a bound of 0 looks once. With a bound of 50
        // the looks come at about 0, 20, 40 and 60 ms, and the last one ends the wait.
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A negative pid addresses the whole process group. The wait after it reaps the killed child,
    // which would otherwise stay a zombie.
    kill(-pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return ICommandRunner::kStoppedAtBound;
}

// Starts argv after delayMs in a grandchild and returns at once. Double fork, so the command runs
// on as an orphan, re-parented and never left as a zombie.
void SpawnDetached(const std::vector<std::string>& argv, unsigned delayMs)
{
    if (argv.empty())
        return;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return;
    if (pid == 0) {
        // A new session takes the command out of the caller's process group and away from its
        // controlling terminal, so signals sent to those do not reach it.
        setsid();
        pid_t grandchild = fork();
        // The middle process leaves at once, so the caller's waitpid is short even with a long
        // delay; the delay is slept in the grandchild.
        if (grandchild != 0)
            _exit(grandchild < 0 ? 1 : 0);
        if (delayMs > 0) {
            // For example, 2500 ms becomes 2 s and 500000000 ns. After a signal nanosleep leaves
            // the remaining time in ts, and the loop sleeps on with that.
            struct timespec ts{static_cast<time_t>(delayMs / 1000), static_cast<long>(delayMs % 1000) * 1000000L};
            while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

class RealCommandRunner final : public ICommandRunner {
public:
    int RunArgv(const std::vector<std::string>& argv) override { return SpawnAndWait(argv, nullptr); }

    int RunArgvBounded(const std::vector<std::string>& argv, unsigned boundMs) override
    {
        return SpawnAndWaitBounded(argv, boundMs);
    }

    int RunArgvOutput(const std::vector<std::string>& argv, std::string* output) override
    {
        std::string collected;
        const int status = SpawnAndWait(argv, &collected);
        if (output) *output = std::move(collected);
        return status;
    }

    int RunShell(const std::string& line, std::string* output) override
    {
        // Output is appended to what *output already holds, whereas RunArgvOutput replaces it.
        return SpawnAndWait({"/bin/sh", "-c", line}, output);
    }

    void RunShellDetached(const std::string& line, unsigned delayMs) override
    {
        SpawnDetached({"/bin/sh", "-c", line}, delayMs);
    }

    void RunArgvDetached(const std::vector<std::string>& argv) override { SpawnDetached(argv, 0); }

    int RunPowerCommand(const std::vector<std::string>& argv, bool detached, unsigned delayMs) override
    {
        std::string joined;
        for (const auto& a : argv)
            joined += (joined.empty() ? "" : " ") + a;
        if (RebootDisabledByEnvironment()) {
            std::fprintf(stderr, "Power command refused: DISABLE_REBOOT_ON_EXIT is set (%s)\n", joined.c_str());
            return -1;
        }
        // execvp looks a name without a slash up in PATH; asking for an absolute path rules that
        // search out.
        if (argv.empty() || argv.front().empty() || argv.front()[0] != '/') {
            std::fprintf(stderr, "Power command refused: not an absolute path (%s)\n", joined.c_str());
            return -1;
        }
        if (!detached)
            return SpawnAndWait(argv, nullptr);
        SpawnDetached(argv, delayMs);
        // 0 means only that the start was attempted; a failed fork or exec in the detached path is
        // not reported.
        return 0;
    }

    int RunClockSourceCommand(const std::vector<std::string>& argv) override
    {
        if (RebootDisabledByEnvironment()) {
            std::fprintf(stderr, "Clock source change refused: DISABLE_REBOOT_ON_EXIT is set\n");
            return -1;
        }
        return RunArgv(argv);
    }

    int RunSystemCommand(const std::vector<std::string>& argv) override
    {
        if (RebootDisabledByEnvironment()) {
            std::fprintf(stderr, "System command refused: DISABLE_REBOOT_ON_EXIT is set (%s)\n",
                         argv.empty() ? "" : argv.front().c_str());
            return -1;
        }
        return RunArgv(argv);
    }

    void Sync() override { ::sync(); }

    int Reboot(bool powerOff) override
    {
        if (RebootDisabledByEnvironment()) {
            std::fprintf(stderr, "Reboot refused: DISABLE_REBOOT_ON_EXIT is set\n");
            return -1;
        }
        ::sync();
        return ::reboot(powerOff ? RB_POWER_OFF : RB_AUTOBOOT);
    }

    int SetClock(std::time_t utc) override
    {
        if (RebootDisabledByEnvironment()) {
            std::fprintf(stderr, "Clock change refused: DISABLE_REBOOT_ON_EXIT is set\n");
            return -1;
        }
        struct timeval tv{utc, 0};
        if (settimeofday(&tv, nullptr) != 0)
            return -1;
        // Copies the system time to the hardware clock. When this fails the result is -1, though
        // the system clock has already been set.
        return RunArgv({"hwclock", "--systohc", "--utc"}) == 0 ? 0 : -1;
    }
};

RealCommandRunner gRealCommands;
std::atomic<ICommandRunner*> gCommands{&gRealCommands};

} // namespace

ICommandRunner& Commands() { return *gCommands.load(std::memory_order_acquire); }
// The release store pairs with the acquire load in Commands, so a thread that sees the new pointer
// also sees the runner fully built.
void SetCommandRunner(ICommandRunner* runner) { gCommands.store(runner ? runner : &gRealCommands, std::memory_order_release); }

bool RebootDisabledByEnvironment()
{
    const char* v = std::getenv("DISABLE_REBOOT_ON_EXIT");
    return v && *v && std::strcmp(v, "0") != 0;
}

} // namespace MyUtils
