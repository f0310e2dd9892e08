// The main of every test binary: GoogleTest's, with two additions for ctest, which runs the cases
// of one test suite in one process (cmake/StationTestRegister.cmake):
// - a case that hangs fails alone and by name: when STATION_TEST_CASE_TIMEOUT (seconds) is set, a
//   case, the time before the first case and the program's end after the last one may each take
//   that long; then the program prints what was still running and exits with status 1. A
//   whole-program test's entry (STATION_TEST_FOLLOW_LOAD=1) lets that time grow as the machine's load
//   rises while a case runs, as its waits do (support/fwk/WaitFor.h, ProgramStretch);
// - when every case that ran was skipped and nothing failed, the last line says so, and ctest
//   counts the entry as skipped instead of passed (a skipped case among passed ones only shows
//   in the output).
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// What runs now and since when; a thread of its own fails the program when it ran too long. It is
// never destroyed: the thread keeps looking while the program's static objects are destroyed
// (GoogleTest's listeners among them).
class Watchdog {
public:
    Watchdog(std::chrono::seconds limit, bool followLoad) : mLimit(limit), mFollowLoad(followLoad)
    {
        std::thread([this] { Watch(); }).detach();
    }

    void Begin(std::string what)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mWhat = std::move(what);
            mSince = Clock::now();
        }
        mChanged.notify_one();
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        double stretch = 1.0;
        for (;;) {
            const Clock::time_point since = mSince;
            const auto limit = std::chrono::duration_cast<Clock::duration>(mLimit * stretch);
            // The case's own waits grow by the largest stretch the load gave while they waited, and
            // so does its limit: the load is looked at every few seconds, not only at the end.
            const Clock::time_point end = since + limit;
            const Clock::time_point next = mFollowLoad ? std::min(end, Clock::now() + std::chrono::seconds(2)) : end;
            if (mChanged.wait_until(lock, next, [&] { return mSince != since; })) {
                stretch = 1.0;
                continue;
            }
            if (mFollowLoad && stationtest::ProgramStretch() > stretch) {
                stretch = stationtest::ProgramStretch();
                continue;
            }
            if (Clock::now() < end)
                continue;
            std::string text = "\n[  TIMEOUT ] " + mWhat + ": still running after " +
                               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) +
                               " s (STATION_TEST_CASE_TIMEOUT" +
                               (stretch > 1.0 ? ", stretched by the machine's load" : "") + ")\n";
            {
                std::unique_lock<std::mutex> report(stationtest::CaseTimeoutReportMutex(), std::try_to_lock);
                if (report.owns_lock() && stationtest::CaseTimeoutReport()) {
                    try {
                        text += stationtest::CaseTimeoutReport()() + "\n";
                    } catch (...) {
                        // The report is a help only; the time-out is told all the same.
                    }
                }
            }
            std::fflush(stdout);
            if (write(STDERR_FILENO, text.data(), text.size()) < 0) {
                // Nothing left to tell it with; the exit status still fails the run.
            }
            _exit(1);
        }
    }

    const std::chrono::seconds mLimit;
    const bool mFollowLoad;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::string mWhat = "the time before the first case";
    Clock::time_point mSince = Clock::now();
};

// Tells the watchdog where the run is.
class WatchdogFeed : public ::testing::EmptyTestEventListener {
public:
    explicit WatchdogFeed(Watchdog& watchdog) : mWatchdog(watchdog) {}

    void OnTestStart(const ::testing::TestInfo& info) override
    {
        mWatchdog.Begin(std::string(info.test_suite_name()) + "." + info.name());
    }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        mWatchdog.Begin(std::string("the time after ") + info.test_suite_name() + "." + info.name());
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { mWatchdog.Begin("the program's end"); }

private:
    Watchdog& mWatchdog;
};

class SkipReport : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override
    {
        if (unit.Passed() && unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count())
            std::printf("station-test: every case skipped\n");
    }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    if (const char* limit = std::getenv("STATION_TEST_CASE_TIMEOUT"); limit && std::atoi(limit) > 0) {
        const char* follow = std::getenv("STATION_TEST_FOLLOW_LOAD");
        const bool followLoad = follow != nullptr && std::string(follow) == "1";
        listeners.Append(new WatchdogFeed(*new Watchdog(std::chrono::seconds(std::atoi(limit)), followLoad)));
    }
    listeners.Append(new SkipReport);
    return RUN_ALL_TESTS();
}
