// A test program for the test main's own test (TestMainTest.cpp): one case that never ends, one
// that is skipped, one that passes and one that fails, picked with --gtest_filter.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

TEST(Probe, NeverEnds)
{
    // Nothing opens it: the watchdog ends the program first (the bound only keeps a broken
    // watchdog from hanging the test that runs this).
    std::mutex m;
    std::condition_variable never;
    std::unique_lock<std::mutex> lock(m);
    never.wait_for(lock, std::chrono::seconds(60), [] { return false; });
}

TEST(Probe, IsSkipped)
{
    GTEST_SKIP() << "skipped on purpose";
}

TEST(Probe, Passes)
{
    SUCCEED();
}

TEST(Probe, Fails)
{
    ADD_FAILURE() << "failed on purpose";
}

} // namespace
