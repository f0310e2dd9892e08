#pragma once
// Waiting in real time for what another thread, a link or a simulator does on its own. Every wait
// is bounded and a wait that runs out says what it waited for: a test never hangs on a thread
// that was not scheduled, and never takes "it has surely started by now" for an event.
//   ASSERT_TRUE(stationtest::WaitFor([&] { return link->IsConnected(); })) << "never connected";
//   stationtest::Gate started("the task to start");    // opened by one thread, awaited by another
//   stationtest::WaitingThread caller("the caller", [&] { ... });   // joined within a bound
//
// The bounds are generous (the machine may be busy with several builds, or CI may have two cores)
// and are stretched by kTimeFactor under the sanitizers, which run everything several times slower.
// A wait on a whole program (a station program, the run command's installation) is stretched once
// more, by the load factor scripts/test.sh finds for the machine (ProgramBound, StartBound): such a
// program shares the cores with everything else the machine runs, a thread of the test does not.
// The load may rise while the suite runs: such a wait looks at the machine's load again as it goes
// (ProgramDeadline) and grows with it, up to the factor of a machine loaded to kLoadFactorCap.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

namespace stationtest {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr unsigned kTimeFactor = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr unsigned kTimeFactor = 4;
#else
inline constexpr unsigned kTimeFactor = 1;
#endif
#else
inline constexpr unsigned kTimeFactor = 1;
#endif

// The default bound of a wait for another thread, before stretching.
inline constexpr unsigned kWaitMs = 10000;

// A bound of ms milliseconds, stretched for the sanitizer builds (BoundMs for the station's own
// calls that take a number of milliseconds). Not stretched by the machine's load: some tests hand
// it on as a length of time (a program's running seconds), not only as a limit.
constexpr unsigned BoundMs(unsigned ms = kWaitMs)
{
    return ms * kTimeFactor;
}
constexpr std::chrono::milliseconds Bound(unsigned ms = kWaitMs)
{
    return std::chrono::milliseconds(BoundMs(ms));
}

// How many times slower than on a quiet machine of its own a whole program may go in this run:
// STATION_TEST_LOAD_FACTOR, which scripts/test.sh sets from the cores the run may use and the load
// the machine already carries; 1 when it is not set (a test run by hand) or is no whole number from
// 1 to 999 (said once).
inline unsigned LoadFactor()
{
    static const unsigned factor = [] {
        const char* text = std::getenv("STATION_TEST_LOAD_FACTOR");
        if (!text || !*text)
            return 1u;
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (*end != '\0' || value < 1 || value > 999) {
            std::fprintf(stderr, "station-test: STATION_TEST_LOAD_FACTOR=\"%s\" is no whole number from 1 to 999: 1 is used\n",
                         text);
            return 1u;
        }
        return static_cast<unsigned>(value);
    }();
    return factor;
}

// The bound of a wait on what a whole program does (a line in its output, a row it writes): ms on
// a quiet machine, stretched for the sanitizer builds and by the machine's load factor. Only for
// waits that end as soon as the thing is seen, never for a length of time to wait out.
inline std::chrono::milliseconds ProgramBound(unsigned ms)
{
    return Bound(ms) * LoadFactor();
}

// The largest load factor scripts/test.sh gives, and the most a wait grows to when the load rises.
inline constexpr unsigned kLoadFactorCap = 10;

// The load factor of the machine as it is now, by scripts/test.sh's rule: 1, plus the load per
// online core (the last minute's load or the tasks running now, whichever is more), rounded, plus
// 1 when the run has fewer than four cores (STATION_TEST_CPUS, else the online ones); at most
// kLoadFactorCap. 1 when /proc/loadavg cannot be read.
inline unsigned CurrentLoadFactor()
{
    double load = 0, running = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        double five = 0, fifteen = 0;
        unsigned now = 0, all = 0;
        if (std::fscanf(f, "%lf %lf %lf %u/%u", &load, &five, &fifteen, &now, &all) == 5)
            running = static_cast<double>(now) - 1;
        else
            load = 0;
        std::fclose(f);
    }
    const long online = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
    long cores = online;
    if (const char* cpus = std::getenv("STATION_TEST_CPUS"); cpus != nullptr && std::atol(cpus) > 0)
        cores = std::atol(cpus);
    unsigned factor = 1 + static_cast<unsigned>(std::max(load, running) / static_cast<double>(online) + 0.5);
    if (cores < 4)
        ++factor;
    return std::min(factor, kLoadFactorCap);
}

// How much longer than their bound whole-program waits may take now: the machine's load factor now
// against the one the run started with (LoadFactor()), at least 1. Read again at most once a second.
inline double ProgramStretch()
{
    using Clock = std::chrono::steady_clock;
    static std::mutex mutex;
    static Clock::time_point read;
    static double stretch = 1.0;
    std::lock_guard<std::mutex> lock(mutex);
    const Clock::time_point now = Clock::now();
    if (read == Clock::time_point() || now - read >= std::chrono::seconds(1)) {
        read = now;
        stretch = std::max(1.0, static_cast<double>(CurrentLoadFactor()) / static_cast<double>(LoadFactor()));
    }
    return stretch;
}

// What a hung case adds to the watchdog's report (support/fwk/TestMain.cpp): the last output of
// the program it runs, say; it may also ask that program to stop, as the test program ends right
// after without the case's clean-up. A case sets it while that program runs and clears it after;
// the watchdog calls it from its own thread.
inline std::function<std::string()>& CaseTimeoutReport()
{
    static std::function<std::string()> report;
    return report;
}
inline std::mutex& CaseTimeoutReportMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The end of a wait on a whole program that follows the machine's load while it waits: the bound
// (as ProgramBound gives it) grows by ProgramStretch() whenever the load rose since the run began,
// and never shrinks again; it grows at most to what a machine loaded to kLoadFactorCap would give.
class ProgramDeadline {
public:
    explicit ProgramDeadline(std::chrono::milliseconds bound)
        : mStart(std::chrono::steady_clock::now()), mBound(bound)
    {
    }
    // The bound as it stands now.
    std::chrono::milliseconds Bound()
    {
        mStretch = std::max(mStretch, ProgramStretch());
        return std::chrono::milliseconds(static_cast<int64_t>(static_cast<double>(mBound.count()) * mStretch));
    }
    std::chrono::steady_clock::time_point End() { return mStart + Bound(); }
    bool Passed() { return std::chrono::steady_clock::now() >= End(); }

private:
    std::chrono::steady_clock::time_point mStart;
    std::chrono::milliseconds mBound;
    double mStretch = 1.0;
};

// What a test waits for when it starts a whole program, each with its bound on a quiet machine:
// the station program until its player screen is built ("LoadGUICompleted OK!", 90 s), the run
// command until its installation plays (the database made, the simulators, the display and the
// station started: 240 s).
enum class Start { StationProgram, Installation };

// The bound of such a start on this machine (ProgramBound). Every whole-program test takes its
// start bound from here.
inline std::chrono::milliseconds StartBound(Start what)
{
    return ProgramBound(what == Start::Installation ? 240000 : 90000);
}

// The frame rate ("FPS") of every whole program a test runs (a station program, the run command's
// station, the screens' visit): a test looks at what the screen shows, never at how smoothly it
// moves. A full-HD frame drawn by the software renderer takes a core for tens of milliseconds, so
// a screen that moves all the time (a countdown, a film) keeps a core busy at 30 frames a second;
// at 10 the whole-program entries take a third less CPU (measured on two cores), and below that
// nothing more is saved: the frames a program asks for itself remain.
inline constexpr int kProgramFps = 10;

// Looks at the condition every 5 ms until it holds; false when it did not within the bound
// (timeoutMs, stretched).
inline bool WaitFor(const std::function<bool()>& condition, unsigned timeoutMs = kWaitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + Bound(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Looks at the condition every 50 ms (each look may read a program's files or ask it something)
// until it holds; false when it did not within the bound of a wait on a whole program
// (ProgramBound(timeoutMs), following the load: ProgramDeadline).
inline bool WaitForProgram(const std::function<bool()>& condition, unsigned timeoutMs)
{
    ProgramDeadline deadline(ProgramBound(timeoutMs));
    while (!condition()) {
        if (deadline.Passed())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A one-shot gate: one thread opens it, others wait until it is open. A wait that runs out fails
// the running test, naming what the gate stands for, and lets the waiting thread go on.
class Gate {
public:
    explicit Gate(std::string what = "the gate to open") : mWhat(std::move(what)) {}

    void Open()
    {
        {
            std::lock_guard lock(mMutex);
            mOpen = true;
        }
        mCv.notify_all();
    }
    bool IsOpen()
    {
        std::lock_guard lock(mMutex);
        return mOpen;
    }
    // True once open; false (and a failure of the test) when it was not within the bound.
    bool Wait(unsigned timeoutMs = kWaitMs)
    {
        std::unique_lock lock(mMutex);
        if (mCv.wait_for(lock, Bound(timeoutMs), [this] { return mOpen; }))
            return true;
        ADD_FAILURE() << "waited " << Bound(timeoutMs).count() << " ms for " << mWhat;
        return false;
    }

private:
    std::mutex mMutex;
    std::condition_variable mCv;
    bool mOpen = false;
    const std::string mWhat;
};

// Ends the test program after a failed wait that leaves behind a thread the test cannot stop (it
// uses the test's objects, and joining it would hang): the failure is reported, the rest of the
// program is not run.
[[noreturn]] inline void StopAfter(const std::string& what)
{
    ADD_FAILURE() << what << "; the test program stops here";
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

// The value of a future (of another thread's work) within the bound; the test program stops, naming
// what it waited for, when it is not ready by then.
template <class T>
T Await(std::future<T>& future, const std::string& what, unsigned timeoutMs = kWaitMs)
{
    if (future.wait_for(Bound(timeoutMs)) != std::future_status::ready)
        StopAfter("waited " + std::to_string(Bound(timeoutMs).count()) + " ms for " + what);
    return future.get();
}
template <class T>
T Await(std::future<T>&& future, const std::string& what, unsigned timeoutMs = kWaitMs)
{
    return Await(future, what, timeoutMs);
}

// A thread whose end the test waits for within a bound (see StopAfter).
class WaitingThread {
public:
    template <class F>
    WaitingThread(std::string what, F&& body)
        : mWhat(std::move(what)), mThread([this, body = std::forward<F>(body)]() mutable {
              body();
              mEnded.Open();
          })
    {
    }
    ~WaitingThread() { Join(); }
    WaitingThread(const WaitingThread&) = delete;
    WaitingThread& operator=(const WaitingThread&) = delete;

    void Join(unsigned timeoutMs = kWaitMs)
    {
        if (!mThread.joinable())
            return;
        if (!mEnded.Wait(timeoutMs))
            StopAfter(mWhat + " never ended");
        mThread.join();
    }

private:
    const std::string mWhat;
    Gate mEnded{mWhat + " to end"};
    std::thread mThread;   // last: it starts once the rest is made
};

} // namespace stationtest
