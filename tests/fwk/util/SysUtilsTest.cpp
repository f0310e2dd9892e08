/*
 * Checks the MyUtils file queries against a small tree of files and links, and its shell and
 * window helpers against a recording command runner that stands in for real commands. The runner
 * is installed through a global setter, so every test that installs one must also take it out
 * again. Work given to the asynchronous helpers is flushed before the recorded calls are read. The
 * window lookup is also tested on its own, with a fixed listing as input.
 */
#include "support/fwk/TempDir.h"

#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/util/SysUtils.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FileTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a link points to it.
        std::ofstream(tmp / "file") << "x";
        fs::create_directory(tmp / "dir");
        fs::create_symlink(tmp / "file", tmp / "link");
        // A symbolic link may name a target that does not exist; "gone" is never created, which is
        // what makes this link dangle.
        fs::create_symlink(tmp / "gone", tmp / "dangling");
        fs::create_directory_symlink(tmp / "dir", tmp / "dirlink");
    }
    stationtest::TempDir tmp;
};

TEST_F(FileTests, FileExistsByFlags)
{
    // The second argument of FileExists accepts regular files, the third symbolic links; with both
    // false, bare existence is enough. "dangling" shows the difference: it fails as a regular file
    // because following it leads nowhere, yet passes as a link because the link itself is looked
    // at. "dir" passes only when neither kind is asked for.
    struct Case {
        const char* name;
        bool both, regularOnly, symlinkOnly, neither;
    } cases[] = {
        //                 reg+link regular link   neither
        {"file",           true,    true,   false, true},
        {"link",           true,    true,   true,  true},
        {"dangling",       true,    false,  true,  true},
        {"dir",            false,   false,  false, true},
        {"dirlink",        true,    false,  true,  true},
        {"missing",        false,   false,  false, false},
    };
    for (const auto& c : cases) {
        const std::string p = tmp / c.name;
        EXPECT_EQ(MyUtils::FileExists(p, true, true), c.both) << c.name;
        EXPECT_EQ(MyUtils::FileExists(p, true, false), c.regularOnly) << c.name;
        EXPECT_EQ(MyUtils::FileExists(p, false, true), c.symlinkOnly) << c.name;
        EXPECT_EQ(MyUtils::FileExists(p, false, false), c.neither) << c.name;
    }
}

TEST_F(FileTests, DirExistsFollowsLinks)
{
    // A link to a directory counts as one, while a link without a target does not.
    EXPECT_TRUE(MyUtils::DirExists(tmp / "dir"));
    EXPECT_TRUE(MyUtils::DirExists(tmp / "dirlink"));
    EXPECT_FALSE(MyUtils::DirExists(tmp / "file"));
    EXPECT_FALSE(MyUtils::DirExists(tmp / "missing"));
    EXPECT_FALSE(MyUtils::DirExists(tmp / "dangling"));
}

class ShellSeam : public ::testing::Test {
protected:
    void SetUp() override { MyUtils::SetCommandRunner(&runner); }
    // The runner is a member of the fixture and dies with it, so the global pointer must be reset
    // before that.
    void TearDown() override { MyUtils::SetCommandRunner(nullptr); }
    MyUtils::RecordingCommandRunner runner;
};

TEST_F(ShellSeam, SystemAsyncStartsTheLineDetached)
{
    MyUtils::SystemAsync("/opt/station/startup.sh --now");
    // The command is started asynchronously; without the flush the list of calls could still be
    // empty.
    MyUtils::FlushSystemAsync();
    const auto calls = runner.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "detached");
    EXPECT_EQ(calls[0].text, "/opt/station/startup.sh --now");
}

// A runner whose start of a background command takes as long as the test holds it: a fork of a
// large program on a busy machine.
class SlowStartRunner : public MyUtils::RecordingCommandRunner {
public:
    // The call is recorded only after the release, through the base class, so a held start is not
    // yet visible in Calls().
    void RunShellDetached(const std::string& line, unsigned delayMs) override
    {
        started.Open();
        release.Wait();
        MyUtils::RecordingCommandRunner::RunShellDetached(line, delayMs);
    }
    stationtest::Gate started{"a command to be started"};
    stationtest::Gate release{"the start to be let go"};
};

// State commands asked faster than they can be started never hold the caller, and a burst of them
// starts the first and the latest of each kind, in the order asked, never the backlog.
TEST(ShellStates, ABurstStartsTheFirstAndTheLatestWithoutHoldingTheCaller)
{
    // This test has no fixture around it, so it installs and removes the runner itself.
    SlowStartRunner slow;
    MyUtils::SetCommandRunner(&slow);
    MyUtils::SystemAsyncState("screen", "hide 0");
    // The burst may begin only once "hide 0" is being started; before that, it could still be
    // waiting and be replaced by a later request of its kind.
    ASSERT_TRUE(slow.started.Wait());
    // The first is being started (and held there); the caller goes on with the burst.
    for (int i = 1; i <= 500; ++i) {
        // Odd numbers ask for show and even ones for hide, so the last request of the loop is
        // "hide 500", the one expected to survive.
        MyUtils::SystemAsyncState("screen", (i % 2 == 1 ? "show " : "hide ") + std::to_string(i));
        if (i == 250)
            MyUtils::SystemAsyncState("sound", "mute");
    }
    // Only this test opens the gate, so finding it closed here proves that the loop ended while
    // the first start was still held.
    EXPECT_FALSE(slow.release.IsOpen()) << "the caller never waited for a start";
    // The gate has to open before the flush, which otherwise would have a held start to wait for.
    slow.release.Open();
    MyUtils::FlushSystemAsync();
    MyUtils::SetCommandRunner(nullptr);
    std::vector<std::string> started;
    for (const auto& call : slow.Calls())
        started.push_back(call.kind + " " + call.text);
    // The sound request came at step 250, long before "hide 500", yet runs last: a newer screen
    // request takes over the place its kind already had in the queue since step 1.
    EXPECT_EQ(started, (std::vector<std::string>{"detached hide 0", "detached hide 500", "detached mute"}));
}

std::string Host()
{
    // The zeroed array and the length reduced by one keep the name terminated even when it is cut.
    char name[256] = {};
    gethostname(name, sizeof(name) - 1);
    return name;
}

TEST_F(ShellSeam, WindowStateUsesArgumentVectorsWhateverTheTitle)
{
    // The title holds quotes, a command substitution and backticks that a shell would act on. It
    // serves only to find the window id; the recorded commands carry the id instead.
    const std::string title = "Station \"$(reboot)\"; `id`";
    // The lines follow the layout of wmctrl -l: id, desktop, host, title. The real host name is
    // needed because windows of other hosts are passed over.
    runner.output = "0x01a00003  0 " + Host() + " Other window\n" + "0x03c00007  0 " + Host() + " " + title + "\n";
    MyUtils::SetWindowState(title, {"add,above", "remove,below"}, "");
    MyUtils::FlushWindowState();
    const auto calls = runner.Calls();
    // One call lists the windows and one follows for each state; the empty tail adds none.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, "shell");
    EXPECT_EQ(calls[0].text, "wmctrl -l");
    EXPECT_EQ(calls[1].kind, "argv");
    EXPECT_EQ(calls[1].text, "wmctrl -i -r 0x03c00007 -b add,above");
    EXPECT_EQ(calls[2].text, "wmctrl -i -r 0x03c00007 -b remove,below");
}

TEST_F(ShellSeam, WindowStateWithoutTheWindowRunsOnlyTheTail)
{
    runner.output = "0x01a00003  0 " + Host() + " Other window\n";
    MyUtils::SetWindowState("Station", {"add,above"}, "xset s off");
    MyUtils::FlushWindowState();
    const auto calls = runner.Calls();
    // Without a matching window the state command is dropped, but the listing has run and the tail
    // still follows.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "wmctrl -l");
    EXPECT_EQ(calls[1].kind, "shell");
    EXPECT_EQ(calls[1].text, "xset s off");
}

TEST(FindWindowId, TitleMustEndAtAWordBoundary)
{
    // "Station Menu" stands before "Station" on purpose: the first line that matches wins, so the
    // title "Station" gives 0x1 and not the exact match 0x3.
    const std::string listing = "0x1  0 box Station Menu\n"
                                "0x2  0 box Stationary\n"
                                "0x3  0 box Station\n"
                                "0x4  0 other Roulette\n"
                                "0x5  0 box Roulette\n";
    // "Statio" finds nothing because a letter follows it in each candidate; a failed search gives
    // an empty id.
    struct Case {
        const char* title;
        const char* id;
    } cases[] = {
        {"Station", "0x1"},      // "Station Menu": a blank follows
        {"Stationary", "0x2"},
        {"Station Menu", "0x1"},
        {"Roulette", "0x5"},     // only on this host
        {"Statio", ""},
        {"Nothing", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MyUtils::FindWindowId(listing, "box", c.title), c.id) << c.title;
}

} // namespace
