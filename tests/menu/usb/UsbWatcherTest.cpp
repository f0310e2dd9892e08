// The stick watcher on the time seam: a stick appearing in the disk list shows the button within
// two passes, and leaving hides it; the stick helper's probe matches the device and its partitions
// only; destroying the watcher ends its thread.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "fwk/platform/UsbStick.h"
#include "menu/shell/UsbStickWatcher.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"

namespace {

// Neither listing is empty, so a stick counts as absent while other disks, loop0 and vda, are
// still listed.
const char* kNoStick = "   7       0 loop0 1 0 2 0 0 0 0 0 0 0 0\n 252       0 vda 10 0 20 0 0 0 0 0 0 0 0\n";
const char* kStick = "   7       0 loop0 1 0 2 0 0 0 0 0 0 0 0\n   8       0 sda 5 0 9 0 0 0 0 0 0 0 0\n"
                     "   8       1 sda1 5 0 9 0 0 0 0 0 0 0 0\n";

class UsbWatcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        Disks(kNoStick);
        MyUtils::Stick().SetDiskStatsPath(stats);
    }
    void TearDown() override { MyUtils::Stick().SetDiskStatsPath(""); }
    // The temporary stream truncates the file and closes at the end of the statement, so the new
    // listing is fully written before the call returns.
    void Disks(const std::string& text) { std::ofstream(stats) << text; }

    // Must stay declared before stats, whose initialiser builds its path from this folder.
    stationtest::TempDir dir{"usbwatcher"};
    std::string stats = dir / "diskstats";
};

TEST_F(UsbWatcher, TheProbeMatchesTheDeviceAndItsPartitionsOnly)
{
    // The near misses matter most: sdab begins with the wanted name but goes on with a letter
    // rather than a partition number, and xsda merely ends with it.
    const std::pair<const char*, bool> cases[] = {
        {"   8       0 sda 1 2 3\n", true},        {"   8       1 sda1 1 2 3\n", true},
        {"   8      16 sdab 1 2 3\n", false},      {" 252       0 vda 1 2 3\n", false},
        {"   8       0 xsda 1 2 3\n", false},      {"", false},
    };
    for (const auto& [text, present] : cases) {
        SCOPED_TRACE(text);
        Disks(text);
        EXPECT_EQ(MyUtils::Stick().IsPresent("sda"), present);
    }
    // With sda listed, "sd." would be found if the name were used as a regular expression, so
    // false shows it is taken literally.
    Disks(kStick);
    EXPECT_FALSE(MyUtils::Stick().IsPresent("sd.")) << "no pattern";
    EXPECT_FALSE(MyUtils::Stick().IsPresent("")) << "no name, no stick";
}

TEST_F(UsbWatcher, AStickAppearingAndLeavingShowsAndHidesTheButtonWithinTwoPasses)
{
    // Clock, mutex and list are declared outside the inner block, so they outlive the watcher
    // whose callback uses the last two.
    MyUtils::InstalledClock clock;
    std::mutex mutex;
    std::vector<bool> shown;
    auto changes = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return shown;
    };
    {
        UsbStickWatcher watcher("sda", [&](bool present) {
            std::lock_guard<std::mutex> lock(mutex);
            shown.push_back(present);
        });
        // One pass at a time: the clock moves a pass on, and the test waits until the watcher made it.
        auto pass = [&] {
            // Read before the clock moves: a quick pass could otherwise be counted already, and
            // the wait would be for another one that the standing clock never brings.
            const uint64_t before = watcher.Passes();
            clock.Advance(UsbStickWatcher::kPassMs);
            ASSERT_TRUE(stationtest::WaitFor([&] { return watcher.Passes() > before; })) << "the pass never came";
        };
        pass();
        EXPECT_TRUE(changes().empty()) << "no stick, nothing to change";
        Disks(kStick);
        pass();
        pass();
        EXPECT_EQ(changes(), std::vector<bool>{true});
        Disks(kNoStick);
        pass();
        pass();
        // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
        EXPECT_EQ(changes(), (std::vector<bool>{true, false}));
    }
    // The watcher is gone, and with it its thread: nothing more arrives.
    clock.Advance(10 * UsbStickWatcher::kPassMs);
    EXPECT_EQ(changes().size(), 2u);
}

TEST_F(UsbWatcher, MountTriesTheDeviceThenItsFirstPartitionAndUnmountsThePoint)
{
    MyUtils::RecordingCommandRunner runner;
    MyUtils::SetCommandRunner(&runner);
    // The runner answers 32 to each command, so both the device and its first partition fail, and
    // Mount hands that status back with the mounted name left empty.
    runner.result = 32;
    std::string mounted;
    EXPECT_EQ(MyUtils::Stick().Mount("sda", "/mnt/tmp1", &mounted), 32);
    EXPECT_EQ(mounted, "");
    // Now the first command succeeds, so sdb1 is not tried.
    runner.result = 0;
    EXPECT_EQ(MyUtils::Stick().Mount("sdb", "/mnt/tmp1", &mounted), 0);
    EXPECT_EQ(mounted, "/dev/sdb");
    EXPECT_EQ(MyUtils::Stick().Unmount("/mnt/tmp1"), 0);
    // The runner would still answer 0, so -1 comes from the helper itself, and neither refused
    // call appears in the list below.
    EXPECT_EQ(MyUtils::Stick().Mount("sd;b", "/mnt/tmp1", &mounted), -1);
    EXPECT_EQ(MyUtils::Stick().Unmount("/mnt/../"), -1);
    // The runner is a local, so it is unhooked before it goes out of scope.
    MyUtils::SetCommandRunner(nullptr);
    std::vector<std::string> calls;
    for (const auto& c : runner.Calls())
        calls.push_back(c.kind + " " + c.text);
    EXPECT_EQ(calls, (std::vector<std::string>{"system /bin/mount -n /dev/sda /mnt/tmp1",
                                               "system /bin/mount -n /dev/sda1 /mnt/tmp1",
                                               "system /bin/mount -n /dev/sdb /mnt/tmp1", "system /bin/umount /mnt/tmp1"}));
}

} // namespace
