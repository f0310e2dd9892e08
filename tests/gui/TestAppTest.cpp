// The test application as a program: every state in order, an orderly close, a clean exit.
#include "ChildProgram.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(TestApplicationTest, RunsThroughEveryStateToACleanClose)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
    std::string log = std::string(testing::TempDir()) + "testapp.log";
    toolsupport::ChildRun run = toolsupport::RunChild(
        STATION_TESTAPP_PATH,
        [&log] {
            // One running second, more under the sanitizers, whose start alone can take longer.
            setenv("TESTAPP_SECONDS", std::to_string(stationtest::BoundMs(1000) / 1000).c_str(), 1);
            setenv("LOG_FILENAME", log.c_str(), 1);
            // Under the address sanitizer the X, GL and D-Bus libraries leave allocations behind at
            // exit that are theirs, not the program's; they must not turn a clean exit into a failure.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
            if (chdir(testing::TempDir().c_str()) != 0)
                _exit(126);
        },
        true);
    ASSERT_TRUE(run.started);
    const std::string& output = run.output;
    const int status = run.status;
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;

    size_t at = 0;
    for (int state = 1; state <= 9; ++state) {
        size_t found = output.find("STATE " + std::to_string(state) + "\n", at);
        ASSERT_NE(found, std::string::npos) << "state " << state << " missing or out of order:\n" << output;
        at = found;
    }
    EXPECT_NE(output.find("Module GUI1 shut down successfully!"), std::string::npos) << output;
    EXPECT_NE(output.find("========== APP EXITED SUCCESSFULLY =========="), std::string::npos) << output;
    // About one running second at 60 frames per second: frames were drawn and the pacing held them
    // below the rate. How many a loaded or sanitized machine manages is the benchmark's business.
    double passes = 0, frames = 0, cpu = 0;
    ASSERT_TRUE(toolsupport::ParseFrameResult(output, passes, frames, cpu)) << output;
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 70);
}

} // namespace
