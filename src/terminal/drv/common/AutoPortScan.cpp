/*
 * Finds the serial port a device answers on, by trying candidates in order through callbacks that
 * the driver supplies. AutoPortScan skips ports in use and reports the outcome in the log and the
 * status files, while QuietPortSearch does neither and also handles a fixed port. Both stop at the
 * first device that answers and leave its link open for the driver.
 */
#include "drv/common/AutoPortScan.h"

#include "drv/common/DeviceStatusFiles.h"
#include "fwk/base/TLogManager.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/SerialPort.h"

#include <cctype>
#include <cstdio>

namespace drvcommon {

bool IsAutoPort(const std::string& port) { return port == "AUTO" || port == "auto"; }

bool IsAutoPortAnyCase(const std::string& port)
{
    static const char kAuto[] = "auto";
    if (port.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(port[i])) != kAuto[i]) return false;
    return true;
}

const std::vector<std::string>& DefaultPortCandidates()
{
    static const std::vector<std::string> list = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3",
                                                  "/dev/ttyUSB4", "/dev/ttyS0",   "/dev/ttyS1",   "/dev/ttyS2",
                                                  "/dev/ttyS3",   "/dev/ttyS4"};
    return list;
}

const std::vector<std::string>& TouchPortCandidates()
{
    static const std::vector<std::string> list = {"/dev/ttyS0",   "/dev/ttyS1",   "/dev/ttyS2", "/dev/ttyUSB0",
                                                  "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyS3", "/dev/ttyS4",
                                                  "/dev/ttyUSB3", "/dev/ttyUSB4"};
    return list;
}

bool PortIsFree(const std::string& port)
{
    // Any result other than 1 counts as not free, so a port whose state is in doubt is passed
    // over.
    return MyUtils::Commands().RunArgv({"fuser", "-s", "-n", "file", port}) == 1;
}

std::string OpenFilesListing()
{
    std::string listing;
    // Only a negative result discards the text; with any other exit status the captured output is
    // kept.
    if (MyUtils::Commands().RunArgvOutput({"lsof", "-b"}, &listing) < 0) listing.clear();
    return listing;
}

bool NamedInListing(const std::string& listing, const std::string& port)
{
    // An empty port would match at every position, so it is ruled out first.
    if (port.empty()) return false;
    auto wordEdge = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    // A hit inside a longer word does not end the search. For "/dev/ttyS1" in "/dev/ttyS10
    // /dev/ttyS1", the hit at 0 is followed by '0' and rejected; the next, at 12, follows a space
    // and ends the text, so the answer is true.
    for (size_t at = listing.find(port); at != std::string::npos; at = listing.find(port, at + 1)) {
        const size_t end = at + port.size();
        const bool startOk = at == 0 || wordEdge(listing[at - 1]);
        const bool endOk = end == listing.size() || wordEdge(listing[end]);
        if (startOk && endOk) return true;
    }
    return false;
}

std::string AutoPortScan(const char* prefix, const std::vector<std::string>& driverCandidates,
                         DeviceStatusFiles& files, const std::function<bool(const std::string&)>& openAndProbe)
{
    for (const std::string& port : MyUtils::SerialPorts().AutoPorts(driverCandidates)) {
        // The in-use test comes before the open, so a port held by another process is never
        // probed. Skipped ports leave no log line.
        if (port.size() >= 100 || !PortIsFree(port)) continue;
        if (openAndProbe(port)) {
            Logf(LOG_SILENT, 0, "%s: Autoconfig checking for device on %s - FOUND", prefix, port.c_str());
            files.Write("port", "A:" + port);
            return port;
        }
        Logf(LOG_SILENT, 0, "%s: Autoconfig checking for device on %s - NO DEVICE", prefix, port.c_str());
    }
    files.Write("status", "PORT FAILED");
    files.Write("port", "AUTO");
    std::printf("%s: AUTOCONFIG FAILED!\n", prefix);
    std::fflush(stdout);
    return {};
}

bool QuietPortSearch(const std::string& port, const std::function<bool(const std::string&)>& open,
                     const std::function<bool()>& probe, const std::function<void()>& close)
{
    // Only the two exact spellings start a search; any other text becomes a list of one port.
    const bool search = IsAutoPort(port);
    const std::vector<std::string> ports = search ? MyUtils::SerialPorts().AutoPorts(DefaultPortCandidates())
                                                  : std::vector<std::string>{port};
    for (const std::string& candidate : ports) {
        if (!open(candidate)) continue;
        // The ten attempts repeat the probe on one open link; a port that fails to open is not
        // retried.
        for (int attempt = 0; attempt < (search ? 1 : 10); ++attempt)
            if (probe()) return true;
        // Reached only when no probe was answered, so the link is closed before the next candidate
        // is opened.
        close();
    }
    return false;
}

} // namespace drvcommon
