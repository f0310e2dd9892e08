// The USB update's paths through the command seam: which commands run (the installation's script,
// the mounts, the unmount), what the box says and for how long, what is logged, which install
// script goes to the master, and that hostile device names and mount points run nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "menu/shell/UsbUpdate.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"

namespace {

// Goes into the configuration as well as into the script the test builds for comparison, so both
// sides name the same signer.
const std::string kSigner = "0123456789ABCDEF0123456789ABCDEF01234567";

// Records the system commands and answers each from a table (0 when not in it).
class ScriptedRunner : public MyUtils::RecordingCommandRunner {
public:
    // Puts itself in place as the process-wide command runner for as long as it lives, and the
    // destructor takes it out. Only one may exist at a time, so the tests create it inside the
    // loop.
    ScriptedRunner() { MyUtils::SetCommandRunner(this); }
    ~ScriptedRunner() override { MyUtils::SetCommandRunner(nullptr); }
    // The base class records the call first, so a command made to fail is listed too. The key is
    // the arguments joined by single spaces and must match exactly, for example "/bin/mount -n
    // /dev/sda " and then the mount point.
    int RunSystemCommand(const std::vector<std::string>& argv) override
    {
        RecordingCommandRunner::RunSystemCommand(argv);
        std::string joined;
        for (const auto& a : argv)
            joined += (joined.empty() ? "" : " ") + a;
        const auto it = results.find(joined);
        return it == results.end() ? 0 : it->second;
    }
    // Lists the recorded calls of any kind with the kind in front, so a command run by another
    // route than the system call would show up in the comparison too.
    std::vector<std::string> System() const
    {
        std::vector<std::string> out;
        for (const auto& c : Calls())
            out.push_back(c.kind + " " + c.text);
        return out;
    }
    std::map<std::string, int> results;
};

struct Case {
    const char* name;
    // Called after the defaults are set and the directories exist, so it can override both. As no
    // mount really happens, the mount point directory itself plays the stick and packages are put
    // straight into it.
    std::function<void(usbupdate::Config&, ScriptedRunner&, const std::string& stick)> arrange;
    std::vector<std::string> commands;   // "M" stands for the mount point
    std::array<const char*, 3> lines;    // all "" when nothing is shown
    int ms;
    const char* log;                     // a line that must be logged, at level
    int level;
    const char* sent;                    // "signed", "unsigned" or "" (nothing queued)
    // What the sending callback returns: 0 means that the script was taken, -1 that no master took
    // it.
    int sendResult = 0;
};

// The leading "system " is the kind that System() writes, seven characters long; NoScript cuts it
// off to get the key for the results table.
const char* kScript = "system /RaravizeFiles/client_update_from_USB.sh";
const char* kMountDev = "system /bin/mount -n /dev/sda M";
const char* kMountPart = "system /bin/mount -n /dev/sda1 M";
const char* kUmount = "system /bin/umount M";

void Put(const std::string& path) { std::ofstream(path) << "package"; }

// 127 is the shell's status for a command that was not found. It makes the update go on to its own
// mounting, whereas the runner's usual 0 counts as the script having done the work.
void NoScript(usbupdate::Config&, ScriptedRunner& r, const std::string&)
{
    r.results[std::string(kScript).substr(7)] = 127;
}

// With the installation's script absent, the path is mount the device, else its first partition,
// copy the package, unmount, and hand the install script to the sender. Each case turns off or
// breaks one step of it and checks what remains.
TEST(UsbUpdate, EachPathRunsItsCommandsAndShowsItsMessage)
{
    const auto signedOnly = [](usbupdate::Config& c, ScriptedRunner& r, const std::string& stick) {
        NoScript(c, r, stick);
        Put(stick + "/update.tar.gz.gpg");
    };
    const auto unsignedOnly = [](usbupdate::Config& c, ScriptedRunner& r, const std::string& stick) {
        NoScript(c, r, stick);
        Put(stick + "/update.tar.gz");
    };
    const char* success[3] = {"SUCCESS!", "Thank you. You may remove the USB stick NOW.",
                              "Please allow 1 minute for the USB Package to install."};
    const Case cases[] = {
        {"the installation's script does it", [](auto&, auto&, auto&) {}, {kScript}, {"", "", ""}, 0, "", 0, ""},
        {"both mounts fail",
         [](usbupdate::Config& c, ScriptedRunner& r, const std::string& s) {
             NoScript(c, r, s);
             // The key is put together here because the mount point is a temporary path that
             // differs between cases. With both mounts failing nothing is mounted, so no unmount
             // is expected, and the status 32 appears in the box.
             r.results["/bin/mount -n /dev/sda " + c.mountPoint] = 32;
             r.results["/bin/mount -n /dev/sda1 " + c.mountPoint] = 32;
         },
         {kScript, kMountDev, kMountPart},
         {"ERROR", "Can not connect with USB device.", "Result = 32"}, 3000,
         "Update from USB - cannot connect with USB device.", 4, ""},
        {"the device fails, partition 1 mounts, signed package",
         [&](usbupdate::Config& c, ScriptedRunner& r, const std::string& s) {
             signedOnly(c, r, s);
             r.results["/bin/mount -n /dev/sda " + c.mountPoint] = 32;
         },
         {kScript, kMountDev, kMountPart, kUmount}, {success[0], success[1], success[2]}, 6000,
         "Copy update from USB - SUCCESS!", 1, "signed"},
        {"signed beside unsigned: the signed one",
         [&](usbupdate::Config& c, ScriptedRunner& r, const std::string& s) {
             signedOnly(c, r, s);
             // Both packages lie on the stick and everything the unsigned one needs is switched
             // on, yet the signed one has to win.
             Put(s + "/update.tar.gz");
             c.allowUnsigned = 1;
             c.unsignedBuild = true;
             c.unsignedConfirmed = true;
         },
         {kScript, kMountDev, kUmount}, {success[0], success[1], success[2]}, 6000, "Copy update from USB - SUCCESS!",
         1, "signed"},
        {"unsigned only, not allowed", unsignedOnly, {kScript, kMountDev, kUmount},
         {"ERROR:", "Unsinged packages are not enabled.", "USB does not contain valid data."}, 6000,
         "USB does not contain valid data.", 6, ""},
        {"unsigned only, allowed, but not a development build",
         [&](usbupdate::Config& c, ScriptedRunner& r, const std::string& s) {
             unsignedOnly(c, r, s);
             // The setting alone does not open the way: without a development build the box says
             // the same as when it is off.
             c.allowUnsigned = 1;
             c.unsignedBuild = false;
         },
         {kScript, kMountDev, kUmount},
         {"ERROR:", "Unsinged packages are not enabled.", "USB does not contain valid data."}, 6000,
         "USB does not contain valid data.", 6, ""},
        {"unsigned only, allowed in a development build, not yet confirmed",
         [&](usbupdate::Config& c, ScriptedRunner& r, const std::string& s) {
             // The confirmation is left out, so the package is found and the stick unmounted, but
             // no script is sent; the box asks for a second press instead.
             unsignedOnly(c, r, s);
             c.allowUnsigned = 1;
             c.unsignedBuild = true;
         },
         {kScript, kMountDev, kUmount}, {"Unsigned package found.", "Press USB Load again to install it.", ""}, 6000,
         "waits for the attendant's confirmation", 4, ""},
        {"unsigned only, allowed in a development build and confirmed",
         [&](usbupdate::Config& c, ScriptedRunner& r, const std::string& s) {
             unsignedOnly(c, r, s);
             c.allowUnsigned = 1;
             c.unsignedBuild = true;
             // All three conditions hold together here: the setting, the development build and the
             // attendant's confirmation. Leaving out the last two is tried in the cases above.
             c.unsignedConfirmed = true;
         },
         {kScript, kMountDev, kUmount}, {success[0], success[1], success[2]}, 6000,
         "an unsigned package is installed on the attendant's confirmation", 4, "unsigned"},
        {"no package, unsigned allowed",
         [&](usbupdate::Config& c, ScriptedRunner& r, const std::string& s) {
             // No package of either kind is put on the stick. The second line of the box changes
             // with the setting, while the third and the log stay the same.
             NoScript(c, r, s);
             c.allowUnsigned = 1;
             c.unsignedBuild = true;
         },
         {kScript, kMountDev, kUmount},
         {"ERROR:", "Unsinged packages are enabled, but still", "USB does not contain valid data."}, 6000,
         "USB does not contain valid data.", 6, ""},
        {"the copy fails",
         [&](usbupdate::Config& c, ScriptedRunner& r, const std::string& s) {
             signedOnly(c, r, s);
             // The copy directory was created before arrange ran, so the longer path names one
             // that does not exist and the copy fails. The stick is still unmounted.
             c.copyDir += "/missing";
         },
         {kScript, kMountDev, kUmount}, {"ERROR:", "", "Error copying file from USB to gaming machine."}, 6000,
         "Error copying file from USB to gaming machine.", 6, ""},
        {"no master takes the script", signedOnly, {kScript, kMountDev, kUmount},
         {"ERROR", "The wheel master did not take the update.", "Nothing was installed."}, 6000,
         "did not take the install script", 5, "signed", -1},
        {"no pinned signer",
         [&](usbupdate::Config& c, ScriptedRunner& r, const std::string& s) {
             signedOnly(c, r, s);
             // A signed package without a signer to check it against yields no install script, so
             // nothing may be sent even though the mount went well.
             c.signer = "";
         },
         {kScript, kMountDev, kUmount}, {"ERROR:", "The update signer is not configured.", "Nothing was installed."},
         6000, "no install script", 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Directory tree, log and runner are new for each case, so neither files nor recorded
        // commands carry over from the one before.
        stationtest::TempDir root{"usbupdate"};
        stationtest::CapturedLog log;
        ScriptedRunner runner;
        usbupdate::Config config;
        config.device = "sda";
        config.mountPoint = root / "stick";
        config.copyDir = root / "tmp";
        config.appId = "TERMINAL_1";
        config.signer = kSigner;
        // Set outright, so the outcome does not depend on the kind of build the tests are compiled
        // as; the cases that need a development build turn it on themselves.
        config.unsignedBuild = false;
        std::filesystem::create_directories(config.mountPoint);
        std::filesystem::create_directories(config.copyDir);
        c.arrange(config, runner, config.mountPoint);

        std::vector<std::string> sent;
        // Takes the place of the queue to the master: keeps each script it is handed and answers
        // with the case's result.
        const usbupdate::Outcome out = usbupdate::RunUsbUpdate(config, [&](const std::string& script) {
            sent.push_back(script);
            return c.sendResult;
        });

        std::vector<std::string> expected;
        for (std::string command : c.commands) {
            // Replaces the M only when it is the last word, so the script's own line passes
            // unchanged and "/bin/umount M" gets the real mount point.
            if (const auto at = command.find(" M"); at != std::string::npos && at + 2 == command.size())
                command.replace(at + 1, 1, config.mountPoint);
            expected.push_back(command);
        }
        EXPECT_EQ(runner.System(), expected);
        // The box is expected exactly when the case's first line has text; testing the first
        // character is enough for that.
        EXPECT_EQ(out.show, *c.lines[0] != 0);
        EXPECT_EQ(out.lines[0], c.lines[0]);
        EXPECT_EQ(out.lines[1], c.lines[1]);
        EXPECT_EQ(out.lines[2], c.lines[2]);
        EXPECT_EQ(out.ms, c.ms);
        if (*c.log) {
            EXPECT_EQ(log.LevelOf(c.log), c.level) << c.log;
        }
        if (*c.sent == 0) {
            EXPECT_TRUE(sent.empty() || c.sendResult != 0);
        } else {
            // Holds for the refused case too: the script is offered once and not tried again after
            // the -1.
            ASSERT_EQ(sent.size(), 1u);
            const bool isSigned = std::string(c.sent) == "signed";
            EXPECT_EQ(sent[0], usbupdate::InstallScript(isSigned, "TERMINAL_1", kSigner));
            // The package has to be in the copy directory under its own name, also when no master
            // took the script.
            EXPECT_TRUE(std::filesystem::exists(config.copyDir + "/" +
                                                (isSigned ? "update.tar.gz.gpg" : "update.tar.gz")));
        }
    }
}

TEST(UsbUpdate, HostileDeviceNamesAndMountPointsRunNothing)
{
    // Each pair has one bad half beside a good one, so the refusal can be traced to it. Device
    // names fail for shell characters, capitals, or being empty, too short or too long; mount
    // points for a blank, a missing leading slash, a ".." step or shell characters.
    const std::pair<const char*, const char*> cases[] = {
        {"sda;reboot", "/mnt/tmp1"}, {"$(id)", "/mnt/tmp1"}, {"SDA", "/mnt/tmp1"}, {"s", "/mnt/tmp1"},
        {"sdabcdefghijklmnopq", "/mnt/tmp1"}, {"sda", "/mnt/a b"},  {"sda", "mnt/tmp1"},  {"sda", "/mnt/../etc"},
        {"sda", "/mnt/x;rm -rf /"},  {"sda", "/mnt/`id`"}, {"", "/mnt/tmp1"},
    };
    for (const auto& [device, mountPoint] : cases) {
        SCOPED_TRACE(std::string(device) + " " + mountPoint);
        stationtest::CapturedLog log;
        ScriptedRunner runner;
        // Without this the script would count as having done the update, and the names would never
        // be reached.
        runner.results["/RaravizeFiles/client_update_from_USB.sh"] = 127;
        usbupdate::Config config;
        config.device = device;
        config.mountPoint = mountPoint;
        config.appId = "TERMINAL_1";
        config.signer = kSigner;
        bool sent = false;
        const auto out = usbupdate::RunUsbUpdate(config, [&](const std::string&) {
            sent = true;
            return 0;
        });
        // The script still runs because it is called without the device or the mount point; the
        // names are checked before the first command that would contain them.
        EXPECT_EQ(runner.System(), std::vector<std::string>{kScript}) << "nothing mounted";
        EXPECT_FALSE(sent);
        // The same text covers both values, so the box does not tell which of the two was refused.
        EXPECT_EQ(out.lines[1], "USB device name or mount point is not valid.");
    }
}

} // namespace
