#include "TestSupport.h"
#include "support/fwk/TempDir.h"

#include "fwk/base/TLogManager.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::ReadLines;
using stationtest::TempDir;
using testsupport::SteppedClock;
using wsfwk_sdl2::TLogManager;

// Checks that every line of one writer arrived whole, once, and in the order it was written.
void CheckLines(const std::vector<std::string>& lines, const std::string& prefix, int threads, int perThread,
                const char* where)
{
    const std::regex shape(prefix + "thread (\\d+) line (\\d+) (x+) end");
    std::map<int, int> next;
    int matched = 0;
    for (const auto& line : lines) {
        std::smatch m;
        if (line.find("thread ") == std::string::npos)
            continue;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << where << ": broken line: " << line;
        const int t = std::stoi(m[1]);
        const int n = std::stoi(m[2]);
        ASSERT_EQ(m[3].length(), static_cast<size_t>(10 + n % 50)) << where << ": " << line;
        ASSERT_EQ(n, next[t]) << where << ": thread " << t << " out of order";
        next[t] = n + 1;
        ++matched;
    }
    EXPECT_EQ(matched, threads * perThread) << where;
}

TEST(LogManagerThreads, ManyWritersAndTwoPollersEveryLineWholeInFileAndEcho)
{
    SteppedClock clock(1000, 1797253507);
    TempDir dir{"fwkbase"};
    constexpr int kThreads = 8;
    constexpr int kPerThread = 3000;
    const std::string echoPath = dir / "echo.txt";

    TLogManager log;
    log.Open(dir / "busy.log", nullptr, nullptr, false);
    log.SetEcho(true);

    // The echo goes to standard output; send it to a file for the duration.
    std::fflush(stdout);
    const int savedFd = dup(STDOUT_FILENO);
    const int echoFd = open(echoPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(savedFd, 0);
    ASSERT_GE(echoFd, 0);
    dup2(echoFd, STDOUT_FILENO);
    close(echoFd);

    std::atomic<int> running{kThreads};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                Logf(LOG_INFO, t, "thread %d line %d %s end", t, i, std::string(10 + i % 50, 'x').c_str());
            --running;
        });
    // The main thread polls while they write, as the main loop does; long work on another
    // thread writes the log out as well (LogPoll), which must not tangle the file.
    std::thread otherPoller([&] {
        while (running.load() > 0)
            LogPoll();
    });
    // The clock moves a millisecond a poll, but never past the hour however long the writers are
    // kept waiting for a processor (the main thread may poll millions of times meanwhile).
    uint32_t moved = 0;
    while (running.load() > 0) {
        if (moved < 40 * 60 * 1000) {
            clock->Advance(1);
            ++moved;
        }
        log.Poll();
    }
    for (auto& w : writers)
        w.join();
    otherPoller.join();
    log.Poll();
    log.Close();
    std::fflush(stdout);
    dup2(savedFd, STDOUT_FILENO);
    close(savedFd);

    // The clock moves while they write, so any second of that day.
    const std::string prefix = R"(Mon Dec 14 13:\d\d:\d\d 2026: INFO: )";
    CheckLines(ReadLines(dir / "busy_2026-12-14.log"), prefix, kThreads, kPerThread, "file");
    CheckLines(ReadLines(echoPath), prefix, kThreads, kPerThread, "echo");
}

} // namespace
