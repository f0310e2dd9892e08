// The station program's exit codes and lines for a start-up that cannot go on, run as the
// program itself.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// The code stays -1 when the program could not be started or did not end by a normal exit, a value
// no real exit status can have.
struct RunResult {
    int code = -1;
    std::string output;
};

// Builds one shell command line, runs it and collects everything it prints until it ends. The call
// blocks until the program has finished.
RunResult RunStation(const std::vector<std::string>& environment)
{
    const char* program = STATION_PROGRAM_PATH;
    RunResult result;
    if (program == nullptr)
        return result;
    // The -i option drops the inherited environment, so a case sees only these settings and its
    // own variables. The restart and shutdown commands become true, which does nothing, and SDL's
    // dummy drivers spare the need for a screen or sound device.
    std::string line = "env -i PATH=/usr/bin:/bin DISABLE_REBOOT_ON_EXIT=1 SHELL_CMD_RESTART=true "
                       "SHELL_CMD_SHUTDOWN=true STATION_MASTER_HOST=127.0.0.1 SDL_VIDEODRIVER=dummy "
                       "SDL_AUDIODRIVER=dummy LOG_FILENAME=/tmp/station-exitcode-test.log";
    // The quotes keep a value with spaces in one piece. A value must not contain a single quote
    // itself, since that would end the quoting early.
    for (const std::string& variable : environment)
        line += " '" + variable + "'";
    // popen hands over standard output only, so standard error is joined to it; the expected lines
    // are found whichever stream they were written to.
    line += " '" + std::string(program) + "' 2>&1";
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr)
        return result;
    std::array<char, 4096> buffer{};
    size_t n;
    // Reads until the program closes its output. The buffer size is only the size of one piece and
    // does not limit the collected text.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // pclose returns a wait status, not the exit code. An end by a signal has no exit code and is
    // reported as -1.
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

struct ExitCase {
    const char* name;
    std::vector<std::string> environment;
    int code;   // as the shell sees it: -2 is 254
    std::vector<const char*> lines;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ProgramExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ProgramExit, EndsWithTheFailureCode)
{
    const ExitCase& c = GetParam();
    const RunResult run = RunStation(c.environment);
    EXPECT_EQ(run.code, c.code) << run.output;
    for (const char* text : c.lines)
        EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
}

// An exit status keeps only the low eight bits, so -2 arrives as 256 - 2 = 254. In the second case
// only DB_PASS is missing, which shows that the last of the required variables given here is
// enough to stop the start.
INSTANTIATE_TEST_SUITE_P(
    Station, ProgramExit,
    ::testing::Values(
        ExitCase{"no environment",
                 {},
                 254,
                 {"**********RARAVIZE_CLIENT_INIT**************",
                  "PARAMS ERROR: Please set 'TERMINAL_PORT' environment variable",
                  "Can not read basic configuration parameters from shell environment!", "Application cannot continue",
                  "========== APP EXITED WITH FAILURE =========="}},
        ExitCase{"password missing",
                 {"TERMINAL_PORT=7777", "TERMINAL_SSH_PORT=22", "WORKING_DIR=/tmp", "OLD_GAMES_DIR=/tmp",
                  "DB_SRV=127.0.0.1", "DB_UNAME=x"},
                 254,
                 {"PARAMS ERROR: Please set 'DB_PASS' environment variable",
                  "========== APP EXITED WITH FAILURE =========="}}));

} // namespace
