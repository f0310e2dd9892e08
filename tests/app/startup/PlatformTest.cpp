// The station's own contact with the machine: the USB device reset only on a USB device node, and
// the memory report read in the program itself.
#include "app/TRaravizeStandaloneApp.h"
#include "app/UsbReset.h"
#include "support/fwk/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

struct UsbCase {
    const char* name;
    std::string path;
    // With -1 the path itself is refused; -2 means the path has the right form but the device
    // could not be reached.
    int result;
};

void PrintTo(const UsbCase& c, std::ostream* os) { *os << c.name; }

class UsbDeviceReset : public ::testing::TestWithParam<UsbCase> {};

TEST_P(UsbDeviceReset, RefusesWhatIsNoUsbDeviceNode)
{
    std::string problem;
    EXPECT_EQ(station::ResetUsbDevice(GetParam().path, problem), GetParam().result);
    // Every failure has to explain itself in the text, whichever code it returns.
    EXPECT_FALSE(problem.empty());
}

// The climbing path begins like a USB node but leads to /dev/null, so checking only the start of
// the path would not be enough.
INSTANTIATE_TEST_SUITE_P(
    Station, UsbDeviceReset,
    ::testing::Values(UsbCase{"a character device elsewhere", "/dev/null", -1},
                      UsbCase{"a watchdog", "/dev/watchdog", -1},
                      UsbCase{"climbing out of the USB tree", "/dev/bus/usb/../../null", -1},
                      UsbCase{"a relative path", "dev/bus/usb/001/001", -1},
                      UsbCase{"empty", "", -1},
                      UsbCase{"a node that does not exist", "/dev/bus/usb/999/999", -2}));

TEST(MemoryReport, AppendsTheMemoryLinesOfTheKernel)
{
    stationtest::TempDir dir;
    TRaravizeStandaloneApp app("/nonexistent/backup.chk");
    // The history file is written to the directory named by this parameter.
    app.CreateParam("OldGamesDir", dir.path(), 1, "", "");
    app.LogMemory();
    // The second call shows that a report is added to the file and does not replace the one
    // before.
    app.LogMemory();
    std::ifstream in(dir / "mem_history");
    std::string line;
    int stars = 0, memTotal = 0;
    while (std::getline(in, line)) {
        // Each report carries one line of exactly fifty stars and one MemTotal line, so two
        // reports give two of each. Searching backwards from position 0 matches only at the start
        // of a line.
        stars += line == std::string(50, '*');
        memTotal += line.rfind("MemTotal:", 0) == 0;
        EXPECT_EQ(line.rfind("SwapTotal:", 0), std::string::npos) << "only the memory lines";
    }
    EXPECT_EQ(stars, 2);
    EXPECT_EQ(memTotal, 2);
}

} // namespace
