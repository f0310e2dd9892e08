#include "fwk/app/TApplication.h"

#include "fwk/platform/CommandRunner.h"
#include "fwk/app/TApplicationPrivate.h"

#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

// Signal and crash plumbing. The handler only writes the signal number into a pipe; the
// application's signal thread reads it and handles the signal in ordinary thread context, where
// it may take locks. The crash path stays inside the handler and uses only async-signal-safe
// calls: its back-trace file is opened beside the log when the log opens, never in the crash.

namespace wsfwk_sdl2 {

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGQUIT, SIGINT, SIGHUP};
constexpr int kCrashSignals[] = {SIGILL, SIGABRT, SIGFPE, SIGSEGV};
constexpr int kHandledSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGABRT, SIGFPE, SIGSEGV, SIGTERM, SIGUSR1, SIGUSR2};

bool IsIn(int signal, const int* begin, const int* end) { return std::find(begin, end, signal) != end; }
bool IsCrashSignal(int signal) { return IsIn(signal, std::begin(kCrashSignals), std::end(kCrashSignals)); }
bool IsQuitSignal(int signal) { return IsIn(signal, std::begin(kQuitSignals), std::end(kQuitSignals)); }

int gSignalPipe[2] = {-1, -1};
std::atomic<int> gCrashFd{-1};                      // the back-trace file beside the log, or -1
volatile sig_atomic_t gRebootOnCrash = 0;           // decided when the handlers are installed
std::atomic<TApplication*> gSignalTarget{nullptr};  // the application whose signal thread listens

void WriteAll(int fd, const char* text, size_t length)
{
    while (length > 0) {
        ssize_t n = ::write(fd, text, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        text += n;
        length -= static_cast<size_t>(n);
    }
}

void WriteText(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }

// "<prefix><number><suffix>" without stdio, for use inside the handler.
void WriteNumberLine(int fd, const char* prefix, int number, const char* suffix)
{
    char digits[16];
    int n = 0;
    unsigned value = number < 0 ? static_cast<unsigned>(-number) : static_cast<unsigned>(number);
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < 15);
    WriteText(fd, prefix);
    if (number < 0)
        WriteText(fd, "-");
    while (n > 0)
        WriteAll(fd, &digits[--n], 1);
    WriteText(fd, suffix);
}

void EndByDefaultAction(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // The signal is blocked while its handler runs; it is delivered, with its default action,
    // as soon as the handler returns.
    raise(signal);
}

// A crash: the back-trace goes to the descriptor opened at start-up, the disks are synced, then
// the machine restarts or the process ends by the signal. Nothing here takes a lock or allocates,
// since the crash may have happened inside malloc or while a lock was held.
void CrashPath(int signal)
{
    WriteNumberLine(STDERR_FILENO, "Error: signal ", signal, ":\n");
    void* frames[20];
    int count = backtrace(frames, 20);
    const int crashFd = gCrashFd.load();
    int fd = crashFd >= 0 ? crashFd : STDERR_FILENO;
    WriteNumberLine(fd, "Signal ", signal, " received. Exiting...\n");
    if (count > 1) {
        WriteText(fd, "================== BACKTRACE ==================\n");
        // The first frame is the handler itself.
        backtrace_symbols_fd(frames + 1, count - 1, fd);
        WriteText(fd, "================ BACKTRACE END ================\n");
    }
    if (gRebootOnCrash)
        WriteText(fd, "================ WILL REBOOT ON EXIT!!!!! ================\n");
    if (fd != STDERR_FILENO)
        fsync(fd);
    MyUtils::Commands().Sync();
    if (gRebootOnCrash)
        MyUtils::Commands().Reboot(false);   // returns only when refused or failed
    EndByDefaultAction(signal);
}

void EnsureSignalPipe()
{
    if (gSignalPipe[0] >= 0)
        return;
    if (pipe2(gSignalPipe, O_CLOEXEC) != 0) {
        gSignalPipe[0] = gSignalPipe[1] = -1;
        return;
    }
    fcntl(gSignalPipe[1], F_SETFL, fcntl(gSignalPipe[1], F_GETFL) | O_NONBLOCK);
}

static_assert(std::atomic<int>::is_always_lock_free, "the crash path reads the descriptor inside a signal handler");

} // namespace

// ---- signals -----------------------------------------------------------------------------------

void TApplication::InstallSignalHandlers()
{
    EnsureSignalPipe();
    gRebootOnCrash = mRebootOnExit ? 1 : 0;
    // backtrace() loads its unwinder on first use; do that now, not inside a crash.
    void* warmUp[2];
    backtrace(warmUp, 2);

    gSignalTarget = this;
    d->signalStopFd = eventfd(0, EFD_CLOEXEC);
    if (gSignalPipe[0] >= 0 && d->signalStopFd >= 0) {
        d->signalThread = std::thread([this] {
            pthread_setname_np(pthread_self(), "signals");
            using Clock = std::chrono::steady_clock;
            std::optional<Clock::time_point> closeEnd;
            for (;;) {
                // After a quit signal this thread also keeps the close's bound: the close may be
                // stuck on any other thread, or in the exit after it, never on this one.
                int waitMs = -1;
                const int closeSignal = d->closeSignal.load();
                if (closeSignal != 0) {
                    if (!closeEnd)
                        closeEnd = Clock::now() + std::chrono::milliseconds(d->signalCloseBoundMs.load());
                    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*closeEnd - Clock::now());
                    waitMs = static_cast<int>(std::clamp<int64_t>(left.count(), 0, 60000));
                }
                struct pollfd fds[2] = {{gSignalPipe[0], POLLIN, 0}, {d->signalStopFd, POLLIN, 0}};
                const int ready = ::poll(fds, 2, waitMs);
                if (ready < 0) {
                    if (errno == EINTR)
                        continue;
                    return;
                }
                if (ready == 0) {
                    if (closeEnd && Clock::now() >= *closeEnd)
                        EndStuckSignalClose(closeSignal);
                    continue;
                }
                if (fds[1].revents != 0)
                    return;
                unsigned char number = 0;
                if ((fds[0].revents & POLLIN) == 0 || ::read(gSignalPipe[0], &number, 1) != 1)
                    continue;
                // The signal belongs to whichever application listens now.
                if (TApplication* target = gSignalTarget.load())
                    target->OnSignal(number);
            }
        });
    }

    struct sigaction action {};
    action.sa_handler = &SignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kHandledSignals)
        sigaction(signal, &action, nullptr);
}

void TApplication::StopSignalHandling()
{
    // Stop listening for signals before the object goes away.
    TApplication* self = this;
    if (gSignalTarget.compare_exchange_strong(self, nullptr))
        gRebootOnCrash = 0;
    if (d->signalThread.joinable()) {
        uint64_t one = 1;
        WriteAll(d->signalStopFd, reinterpret_cast<const char*>(&one), sizeof one);
        d->signalThread.join();
    }
    if (d->signalStopFd >= 0)
        ::close(d->signalStopFd);
    d->signalStopFd = -1;
    // The back-trace file goes with the application that opened it, unless a later log took over.
    int ours = d->crashFd;
    if (ours >= 0 && gCrashFd.compare_exchange_strong(ours, -1))
        ::close(ours);
    d->crashFd = -1;
}

void TApplication::OnLogOpened(const std::string& name)
{
    // The crash back-trace goes beside the log ("<log name>.backtrace"); the file is opened now,
    // as nothing may be opened inside a crash. Until a log is open a crash writes to stderr.
    const std::string crashName = name + ".backtrace";
    const int fd = ::open(crashName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        Logf(LOG_WARN, 0, "Cannot open the crash back-trace file %s: %s", crashName.c_str(), std::strerror(errno));
        return;
    }
    const int previous = gCrashFd.exchange(fd);
    if (previous >= 0)
        ::close(previous);
    d->crashFd = fd;
}

bool TApplication::OnSignal(int signal)
{
    if (signal == SIGUSR1 || signal == SIGUSR2) {
        Logf(LOG_SILENT, 0, "Signal power status(%d) received.\n", signal);
        if (signal == SIGUSR1)
            OnSignalUsr1();
        else
            OnSignalUsr2();
        return true;
    }
    Logf(LOG_SILENT, 0, "Signal %d received. Exiting...\n", signal);
    if (IsQuitSignal(signal)) {
        int none = 0;
        d->closeSignal.compare_exchange_strong(none, signal);
        // A close under way (a second signal, Escape, a restart the database ordered) goes on as
        // it began: its shell command and its exit code stay. The signal only bounds its time.
        none = 0;
        if (IsClosing() || !d->exitSignal.compare_exchange_strong(none, signal)) {
            Logf(LOG_INFO, 0, "Signal %d received while closing: the close goes on", signal);
            return true;
        }
        BeginQuit(SHELL_NONE, true);
    } else if (IsCrashSignal(signal)) {
        CrashPath(signal);
    }
    return true;
}

void TApplication::EndStuckSignalClose(int signal)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "The close after signal %d did not finish within %u ms: the program ends now, the rest of the "
                  "close undone",
                  signal, d->signalCloseBoundMs.load());
    WriteNowWithoutWaiting(LOG_ERROR, text);
    MyUtils::Commands().Sync();
    // No exit handlers: they may wait for the very thread that is stuck.
    _exit(signal);
}

void SignalHandler(int signal)
{
    int savedErrno = errno;
    if (IsCrashSignal(signal)) {
        CrashPath(signal);
        errno = savedErrno;
        return;
    }
    if (gSignalTarget.load() != nullptr && gSignalPipe[1] >= 0) {
        unsigned char number = static_cast<unsigned char>(signal);
        WriteAll(gSignalPipe[1], reinterpret_cast<const char*>(&number), 1);
        errno = savedErrno;
        return;
    }
    // No application listens: note it, flush, and let a terminating signal end the process.
    WriteNumberLine(STDERR_FILENO, ": CRITICAL: Signal ", signal, " received. Exiting...\n");
    MyUtils::Commands().Sync();
    if (signal == SIGTERM)
        abort();
    if (signal != SIGUSR1 && signal != SIGUSR2)
        EndByDefaultAction(signal);
    errno = savedErrno;
}

} // namespace wsfwk_sdl2
