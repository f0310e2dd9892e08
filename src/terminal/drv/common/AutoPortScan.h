#pragma once
// The port search of the drivers that accept "AUTO" / "auto" (exactly these two spellings;
// "Auto" is a path like any other). Each candidate in order: the in-use test "fuser -s -n file
// <port>" (through the command runner, as an argument vector; only exit status 1, nobody has the
// port open, lets the port be tried), then the driver's open-and-probe. The first port whose device
// answers is kept: "<prefix>: Autoconfig checking for device on <port> - FOUND" is logged and
// "<device>.port" gets "A:<port>". None: "<device>.status" = "PORT FAILED", "<device>.port" =
// "AUTO" and "<prefix>: AUTOCONFIG FAILED!" printed.
//
// The candidates are the driver's list as the serial-port opener passes it on (in pty-only mode
// the opener's list replaces it).
#include <functional>
#include <string>
#include <vector>

namespace drvcommon {

class DeviceStatusFiles;

// Whether a port text asks for the search.
bool IsAutoPort(const std::string& port);
// The touch drivers' test: "auto" in any letter case.
bool IsAutoPortAnyCase(const std::string& port);

// The ten ports most drivers search: /dev/ttyUSB0..4, then /dev/ttyS0..4.
const std::vector<std::string>& DefaultPortCandidates();
// The serial touch screens' order: /dev/ttyS0..2, /dev/ttyUSB0..2, /dev/ttyS3, S4, /dev/ttyUSB3, USB4.
const std::vector<std::string>& TouchPortCandidates();

// True when nobody has the port open (fuser's exit status 1).
bool PortIsFree(const std::string& port);

// The key decks' in-use test: the system's list of open files ("lsof -b", run as an argument
// vector, its output kept) taken once per search, and each candidate looked for in it: a port is
// in use when a line of the list names it as a whole word ("/dev/ttyS1" is not "/dev/ttyS10"). A
// list that cannot be had (no lsof) names nothing.
std::string OpenFilesListing();
bool NamedInListing(const std::string& listing, const std::string& port);

// openAndProbe(port): opens the port into the driver's link and asks the device; true when it
// answered (the port stays open), false after closing it again. The port found, or "" when none.
std::string AutoPortScan(const char* prefix, const std::vector<std::string>& driverCandidates,
                         DeviceStatusFiles& files, const std::function<bool(const std::string&)>& openAndProbe);

// The quieter search of the MEI, BSCP and SSP validators: no in-use test, no line, no file. A
// configured port is opened and probed up to ten times; "AUTO" / "auto" tries each candidate of
// the default list (as the serial-port opener passes it on) with one probe. open(port) opens the
// driver's link, probe() asks the device (true: it answered), close() closes the link again. True
// when a device answered (its link stays open).
bool QuietPortSearch(const std::string& port, const std::function<bool(const std::string&)>& open,
                     const std::function<bool()>& probe, const std::function<void()>& close);

} // namespace drvcommon
