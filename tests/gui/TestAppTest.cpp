// The test application as a program: every state in order, an orderly close, a clean exit.
#include <gtest/gtest.h>

#include <cstdio>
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
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        setenv("DISABLE_REBOOT_ON_EXIT", "1", 1);
        setenv("SHELL_CMD_RESTART", "true", 1);
        setenv("SHELL_CMD_SHUTDOWN", "true", 1);
        setenv("TESTAPP_SECONDS", "1", 1);
        setenv("LOG_FILENAME", log.c_str(), 1);
        // Under the address sanitizer the X, GL and D-Bus libraries leave allocations behind at
        // exit that are theirs, not the program's; they must not turn a clean exit into a failure.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
        if (chdir(testing::TempDir().c_str()) != 0)
            _exit(126);
        execl(STATION_TESTAPP_PATH, STATION_TESTAPP_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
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
    // About one running second at 60 frames per second (loose: a loaded machine draws fewer).
    double passes = 0, frames = 0, cpu = 0;
    size_t result = output.find("RESULT ");
    ASSERT_NE(result, std::string::npos);
    ASSERT_EQ(std::sscanf(output.c_str() + result, "RESULT passes_per_s=%lf frames_per_s=%lf cpu_per_s=%lf", &passes,
                          &frames, &cpu),
              3);
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 70);
}

} // namespace
