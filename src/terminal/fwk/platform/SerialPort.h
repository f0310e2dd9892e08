#pragma once
// The serial-port seam: every device driver opens its port through the opener in force, so tests
// and the local run reach pseudo-terminals (pty pairs with a simulated peer) and never a real port.
//
// Port texts come from station parameters and are checked before anything is opened:
//   "AUTO" / "auto"   the driver tries the candidate ports (AutoPorts) and keeps the one its device
//                     answers on;
//   "BREXAV6"         (any case) the port is derived from the BrexaV6 board's port (the loader does that);
//   "DISABLED"        no device;
//   "/dev/..."        a path under /dev/. A symbolic link (/dev/serial/by-id/..., a link to a pty)
//                     is resolved first and accepted only when its target is a character device
//                     under /dev/.
// Anything else is refused. The real opener opens with O_NOCTTY, checks that it got a terminal,
// takes an exclusive advisory lock (a port in use by another process is refused) and sets raw
// mode at the speed asked for.
//
// With "STATION_SERIAL_PTY_ONLY" set (scripts/env.sh sets it) the real opener takes pseudo-terminals
// only, and "AUTO" scans only the ports listed in "STATION_SERIAL_AUTO_PORTS" (colon-separated,
// none by default) instead of the drivers' own lists.
#include <string>
#include <vector>

namespace MyUtils {

enum class PortTextKind { Auto, BrexaV6, Disabled, Path, Refused };

// Classifies a port text (no file system access). Leading and trailing blanks count as part of
// the text, so " /dev/ttyS0" is refused.
PortTextKind ClassifyPortText(const std::string& text);

class ISerialPortOpener {
public:
    virtual ~ISerialPortOpener() = default;
    // Opens the port (a "/dev/..." path) for reading and writing, non-blocking, raw, at the speed in
    // bit/s (0 keeps the port's speed). The file descriptor, or -1 with the reason in *error.
    virtual int Open(const std::string& path, int baud, std::string* error) = 0;
    // The ports "AUTO" tries, given the driver's own candidate list.
    virtual std::vector<std::string> AutoPorts(const std::vector<std::string>& driverList) = 0;
};

// The opener in force (the real one unless a test installed another).
ISerialPortOpener& SerialPorts();
// Installs an opener; nullptr puts the real one back. The caller keeps ownership.
void SetSerialPortOpener(ISerialPortOpener* opener);

// True while "STATION_SERIAL_PTY_ONLY" is set to anything but empty or "0".
bool SerialPtyOnly();

// The checks of the real opener on a path, without opening it: "" when the path may be opened,
// else the reason. ptyOnly as SerialPtyOnly() would answer.
std::string CheckPortPath(const std::string& path, bool ptyOnly);

} // namespace MyUtils
