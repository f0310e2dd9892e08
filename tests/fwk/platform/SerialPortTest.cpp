// The serial-port seam: which port texts pass, how paths under /dev/ are checked (links resolved,
// character devices only, pseudo-terminals only when asked), and the real opener on a pty.
#include "fwk/platform/SerialPort.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace MyUtils;
namespace fs = std::filesystem;

namespace {

// A pty pair of the test's own; Path() is the station's end.
class Pty {
public:
    // Each step runs only if the one before succeeded, so a failure leaves the path empty, and a
    // test can check Path() before using it. O_NOCTTY keeps the pair from becoming the controlling
    // terminal of the test process.
    Pty()
    {
        mMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (mMaster >= 0 && ::grantpt(mMaster) == 0 && ::unlockpt(mMaster) == 0) mPath = ::ptsname(mMaster);
    }
    // The station's end is usable only while the master is open, so a Pty must outlive every use
    // of its Path().
    ~Pty()
    {
        if (mMaster >= 0) ::close(mMaster);
    }
    const std::string& Path() const { return mPath; }

private:
    int mMaster = -1;
    std::string mPath;
};

// A folder under /dev/shm (a folder under /dev/ that holds plain files) for links and files.
class DevScratch {
public:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    DevScratch() : mDir("/dev/shm/station-serial-test-" + std::to_string(::getpid()))
    {
        fs::create_directories(mDir);
    }
    ~DevScratch()
    {
        // The error_code form is used because an exception leaving a destructor would end the
        // process.
        std::error_code ec;
        fs::remove_all(mDir, ec);
    }
    std::string Link(const std::string& name, const std::string& target) const
    {
        const fs::path p = mDir / name;
        // Throws if the name is already there, so each name can be used once per DevScratch.
        fs::create_symlink(target, p);
        return p.string();
    }
    std::string File(const std::string& name) const
    {
        const fs::path p = mDir / name;
        std::ofstream(p) << "not a port\n";
        return p.string();
    }

private:
    fs::path mDir;
};

// Sets an environment variable for one scope, or removes it when the value is null, and puts the
// former state back at the end. Objects for the same name may overlap, since locals are destroyed
// in reverse order and each restores what it found.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : mName(name)
    {
        if (const char* old = std::getenv(name)) {
            // Copied before the change below, because setenv may invalidate the pointer that
            // getenv returned.
            mOld = old;
            mHad = true;
        }
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~EnvVar()
    {
        if (mHad) ::setenv(mName.c_str(), mOld.c_str(), 1);
        else ::unsetenv(mName.c_str());
    }

private:
    std::string mName, mOld;
    // Tells a variable that was unset from one that was set to an empty text; the destructor must
    // remove the first and restore the second.
    bool mHad = false;
};

// The keywords pass in all capitals or all small letters, while the mixed "Auto" is refused. A
// path needs something after "/dev/" and may hold no space, whether in front or inside. Only the
// text is judged here; whether the device exists is left to CheckPortPath.
TEST(SerialSeam, PortTexts)
{
    struct Case {
        const char* text;
        PortTextKind kind;
    } cases[] = {
        {"AUTO", PortTextKind::Auto},          {"auto", PortTextKind::Auto},
        {"Auto", PortTextKind::Refused},       {"BREXAV6", PortTextKind::BrexaV6},
        {"brexav6", PortTextKind::BrexaV6},    {"DISABLED", PortTextKind::Disabled},
        {"/dev/ttyUSB0", PortTextKind::Path},  {"/dev/serial/by-id/usb-x", PortTextKind::Path},
        {"", PortTextKind::Refused},           {"ttyS0", PortTextKind::Refused},
        {"/dev/", PortTextKind::Refused},      {" /dev/ttyS0", PortTextKind::Refused},
        {"/dev/tty S0", PortTextKind::Refused}, {"/etc/passwd", PortTextKind::Refused},
        {"/dev/ttyS0;reboot", PortTextKind::Path},   // a path: it never reaches a shell, and must exist
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyPortText(c.text), c.kind) << '"' << c.text << '"';
}

TEST(SerialSeam, PathsAreResolvedAndMustBeCharacterDevices)
{
    Pty pty;
    ASSERT_FALSE(pty.Path().empty());
    DevScratch scratch;
    const std::string plain = scratch.File("plain");
    // ptyOnly is the mode asked for. reasonPart is a piece of the expected refusal and stays empty
    // for accepted paths.
    struct Case {
        std::string path;
        bool ptyOnly;
        bool accepted;
        std::string reasonPart;
    } cases[] = {
        {pty.Path(), true, true, ""},
        {scratch.Link("to-pty", pty.Path()), true, true, ""},             // a link to a pty
        {scratch.Link("to-plain", plain), false, false, "not a character device"},
        {plain, false, false, "not a character device"},
        {scratch.Link("to-etc", "/etc/hostname"), false, false, "outside /dev/"},
        {"/dev/../etc/hostname", false, false, "outside /dev/"},
        {"/dev/null", false, true, ""},                                    // a character device...
        {"/dev/null", true, false, "not a pseudo-terminal"},               // ...but no pty
        {"/dev/no-such-port", false, false, "cannot resolve"},
        {"/tmp", false, false, "not a path under /dev/"},
    };
    for (const Case& c : cases) {
        const std::string reason = CheckPortPath(c.path, c.ptyOnly);
        // CheckPortPath answers with the reason for a refusal, so an empty text means the path was
        // accepted.
        EXPECT_EQ(reason.empty(), c.accepted) << c.path << ": " << reason;
        if (!c.reasonPart.empty()) {
            EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.path << ": " << reason;
        }
    }
}

TEST(SerialSeam, RealOpenerTakesAPtyOnceAndRefusesNonTerminals)
{
    EnvVar ptyOnly("STATION_SERIAL_PTY_ONLY", "1");
    Pty pty;
    DevScratch scratch;
    std::string error;
    // The first open goes through a link and the second names the pty itself, so the refusal has
    // to depend on the device and not on the path text.
    const int fd = SerialPorts().Open(scratch.Link("port", pty.Path()), 9600, &error);
    ASSERT_GE(fd, 0) << error;
    EXPECT_TRUE(::isatty(fd));
    // Taken: a second opener is refused.
    EXPECT_EQ(SerialPorts().Open(pty.Path(), 9600, &error), -1);
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    ::close(fd);
    // Not a pty in pty-only mode; not a terminal without it.
    EXPECT_EQ(SerialPorts().Open("/dev/null", 0, &error), -1);
    EXPECT_NE(error.find("not a pseudo-terminal"), std::string::npos) << error;
    // Hides the "1" set above until the end of the test. /dev/null is a character device and so
    // passes the path check in this mode; it is turned down later for not being a terminal.
    EnvVar anyPort("STATION_SERIAL_PTY_ONLY", "0");
    EXPECT_EQ(SerialPorts().Open("/dev/null", 0, &error), -1);
    EXPECT_NE(error.find("not a terminal"), std::string::npos) << error;
}

TEST(SerialSeam, AutoScansOnlyTheSeamsListInPtyOnlyMode)
{
    const std::vector<std::string> driverList = {"/dev/ttyUSB0", "/dev/ttyS0"};
    {
        EnvVar ptyOnly("STATION_SERIAL_PTY_ONLY", "1");
        // Null removes the variable: with no list given, pty-only mode scans nothing and does not
        // fall back to the driver's real ports.
        EnvVar list("STATION_SERIAL_AUTO_PORTS", nullptr);
        EXPECT_TRUE(SerialPorts().AutoPorts(driverList).empty());
        // The list is split at colons and the empty piece between the two colons is dropped, which
        // leaves two ports. The new value takes effect on the next call, so the list is not fixed
        // at first use.
        EnvVar some("STATION_SERIAL_AUTO_PORTS", "/dev/pts/7::/dev/pts/9");
        EXPECT_EQ(SerialPorts().AutoPorts(driverList), (std::vector<std::string>{"/dev/pts/7", "/dev/pts/9"}));
    }
    // Outside pty-only mode the driver's own list comes back unchanged and in the same order.
    EnvVar off("STATION_SERIAL_PTY_ONLY", nullptr);
    EXPECT_EQ(SerialPorts().AutoPorts(driverList), driverList);
}

TEST(SerialSeam, EnvironmentOfTheTestsIsPtyOnly)
{
    // Guards the other tests: it fails when the run was started without the variable that keeps
    // real ports closed.
    EXPECT_TRUE(SerialPtyOnly()) << "scripts/env.sh sets STATION_SERIAL_PTY_ONLY for every test and local run";
}

} // namespace
