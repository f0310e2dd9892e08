/*
 * Checks that the clock and the command runner can be swapped for a test's own object, and how the
 * real runner treats shell text and argument vectors. SetTimeSource and SetCommandRunner change
 * state shared by the whole process. A test that installs a local object therefore passes nullptr
 * before that object goes out of scope.
 */
#include "support/fwk/FakePlatform.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/TimeSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace MyUtils;

TEST(TimeSeam, ManualSourceStepsTicksAndWallClock)
{
    ManualTimeSource t(500, 1000);
    SetTimeSource(&t);
    EXPECT_EQ(GetTicks(), 500u);
    t.Advance(1500);
    EXPECT_EQ(GetTicks(), 2000u);
    // Ticks count milliseconds and the wall clock whole seconds: 1500 ms moves 1000 to 1001, and
    // the half second does not show.
    EXPECT_EQ(GetNow(), 1001);
    SetTimeSource(nullptr);
    EXPECT_NE(&Time(), static_cast<ITimeSource*>(&t));
}

TEST(CommandSeam, ShellLineIsOneArgumentNotSpliced)
{
    // A line with quotes and substitutions runs as the shell would read it, once.
    auto dir = std::filesystem::temp_directory_path() / ("seam_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string out;
    int rc = Commands().RunShell("printf '%s' \"a'b\"", &out);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, "a'b");
    // Arguments given as a vector are never interpreted by a shell.
    auto marker = dir / "touched";
    // A shell would run the substitution and create the marker; echo just prints the text.
    rc = Commands().RunArgv({"/bin/echo", "$(touch " + marker.string() + ")"});
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(std::filesystem::exists(marker));
    std::filesystem::remove_all(dir);
}

TEST(CommandSeam, RealRunnerRefusesRebootAndClockWhenDisabled)
{
    // ASSERT, not EXPECT: without the variable the test must stop here, before the calls below
    // reach the real machine.
    ASSERT_TRUE(RebootDisabledByEnvironment()) << "tests must run with DISABLE_REBOOT_ON_EXIT set";
    EXPECT_EQ(Commands().Reboot(false), -1);
    EXPECT_EQ(Commands().Reboot(true), -1);
    EXPECT_EQ(Commands().SetClock(0), -1);
    // Mounting and the installation's scripts: a harmless command shows the refusal, not a failure.
    EXPECT_EQ(Commands().RunSystemCommand({"/bin/true"}), -1);
}

TEST(CommandSeam, RecordingRunnerRecordsInOrder)
{
    RecordingCommandRunner rec;
    SetCommandRunner(&rec);
    Commands().RunShell("echo hi");
    Commands().RunShellDetached("/sbin/init 6", 2000);
    Commands().Sync();
    Commands().Reboot(true);
    SetCommandRunner(nullptr);
    auto calls = rec.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, "shell");
    EXPECT_EQ(calls[1].text, "/sbin/init 6");
    EXPECT_EQ(calls[2].kind, "sync");
    EXPECT_EQ(calls[3].kind, "poweroff");
}
