/*
 * Checks and opens serial device paths. A path is resolved through its links and must still lie
 * under /dev/; the opened descriptor is then checked, locked and switched to raw mode. Open and
 * CheckPortPath share the resolving and the device check, so they refuse a path there for the same
 * reasons. Two environment variables can narrow the choice to pseudo-terminals and supply the
 * ports for the automatic search.
 */
#include "fwk/platform/SerialPort.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace MyUtils {

namespace {

// Unix98 pseudo-terminal slaves.
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;

bool IsPty(const struct stat& st)
{
    return S_ISCHR(st.st_mode) && major(st.st_rdev) >= kPtySlaveMajorFirst && major(st.st_rdev) <= kPtySlaveMajorLast;
}

// The size test refuses the bare "/dev/". This looks at the text alone, so "/dev/../tmp/x" passes
// here and is caught by the second test in Resolve.
bool UnderDev(const std::string& path) { return path.rfind("/dev/", 0) == 0 && path.size() > 5; }

speed_t SpeedOf(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    // B0 tells Open to leave the port's speed alone. A rate not listed, such as 14400, ends here
    // just as 0 does.
    default: return B0;
    }
}

// The resolved path of a "/dev/..." text, or "" with the reason.
std::string Resolve(const std::string& path, std::string* error)
{
    if (!UnderDev(path)) {
        *error = "not a path under /dev/";
        return {};
    }
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) {
        *error = std::string("cannot resolve: ") + std::strerror(errno);
        return {};
    }
    std::string real(buffer);
    // Tested again on the real path, because a link under /dev/ may point elsewhere.
    if (!UnderDev(real)) {
        *error = "resolves to " + real + ", outside /dev/";
        return {};
    }
    return real;
}

std::string CheckStat(const struct stat& st, const std::string& real, bool ptyOnly)
{
    if (!S_ISCHR(st.st_mode)) return real + " is not a character device";
    if (ptyOnly && !IsPty(st)) return real + " is not a pseudo-terminal (STATION_SERIAL_PTY_ONLY is set)";
    return {};
}

std::vector<std::string> SplitColons(const char* text)
{
    std::vector<std::string> out;
    if (!text) return out;
    std::string item;
    // The closing null counts as a separator too, so the last item is stored before the loop ends.
    // Empty items are dropped: "a::b" gives "a" and "b".
    for (const char* p = text;; ++p) {
        if (*p == ':' || *p == '\0') {
            if (!item.empty()) out.push_back(item);
            item.clear();
            if (*p == '\0') break;
        } else {
            item.push_back(*p);
        }
    }
    return out;
}

class RealSerialPortOpener final : public ISerialPortOpener {
public:
    int Open(const std::string& path, int baud, std::string* error) override
    {
        std::string reason;
        const bool ptyOnly = SerialPtyOnly();
        const std::string real = Resolve(path, &reason);
        if (real.empty()) return Fail(error, reason);
        // Non-blocking, so the open does not wait for a carrier signal. Close-on-exec matters for
        // the lock as well: a started program that kept the descriptor would keep the port locked
        // after it is closed here.
        const int fd = ::open(real.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return Fail(error, real + ": " + std::strerror(errno));
        // Checked on what was opened, so a path swapped after the resolve cannot slip through.
        struct stat st {};
        // From here on the first failure fills reason, and each later step runs only while it is
        // empty, so the caller gets the earliest cause.
        if (::fstat(fd, &st) != 0) reason = real + ": " + std::strerror(errno);
        else reason = CheckStat(st, real, ptyOnly);
        if (reason.empty() && !::isatty(fd)) reason = real + " is not a terminal";
        // The lock is advisory and holds off only programs that also call flock. It goes when the
        // descriptor is closed.
        if (reason.empty() && ::flock(fd, LOCK_EX | LOCK_NB) != 0) reason = real + " is in use by another process";
        if (reason.empty()) {
            struct termios tio {};
            if (::tcgetattr(fd, &tio) != 0) {
                reason = real + ": " + std::strerror(errno);
            } else {
                ::cfmakeraw(&tio);
                // CLOCAL ignores the modem control lines and CREAD turns the receiver on.
                tio.c_cflag |= CLOCAL | CREAD;
                if (const speed_t speed = SpeedOf(baud); speed != B0) {
                    ::cfsetispeed(&tio, speed);
                    ::cfsetospeed(&tio, speed);
                }
                if (::tcsetattr(fd, TCSANOW, &tio) != 0) reason = real + ": " + std::strerror(errno);
            }
        }
        if (!reason.empty()) {
            ::close(fd);
            return Fail(error, reason);
        }
        return fd;
    }

    std::vector<std::string> AutoPorts(const std::vector<std::string>& driverList) override
    {
        // The driver's own list is ignored in this mode; with the variable unset the result is
        // empty and no port is tried.
        if (SerialPtyOnly()) return SplitColons(std::getenv("STATION_SERIAL_AUTO_PORTS"));
        return driverList;
    }

private:
    static int Fail(std::string* error, const std::string& reason)
    {
        if (error) *error = reason;
        return -1;
    }
};

RealSerialPortOpener gRealOpener;
std::atomic<ISerialPortOpener*> gOpener{&gRealOpener};

} // namespace

PortTextKind ClassifyPortText(const std::string& text)
{
    // Only these two spellings count: "Auto" falls through to the path test and is refused, as is
    // "disabled" in lower case.
    if (text == "AUTO" || text == "auto") return PortTextKind::Auto;
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "BREXAV6") return PortTextKind::BrexaV6;
    if (text == "DISABLED") return PortTextKind::Disabled;
    if (!UnderDev(text)) return PortTextKind::Refused;
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return PortTextKind::Refused;
    return PortTextKind::Path;
}

ISerialPortOpener& SerialPorts() { return *gOpener.load(std::memory_order_acquire); }

void SetSerialPortOpener(ISerialPortOpener* opener)
{
    gOpener.store(opener ? opener : &gRealOpener, std::memory_order_release);
}

bool SerialPtyOnly()
{
    const char* v = std::getenv("STATION_SERIAL_PTY_ONLY");
    return v && *v && std::strcmp(v, "0") != 0;
}

// Neither the terminal test nor the lock is made here, so Open can still refuse a path that
// passes.
std::string CheckPortPath(const std::string& path, bool ptyOnly)
{
    std::string reason;
    const std::string real = Resolve(path, &reason);
    if (real.empty()) return reason;
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0) return real + ": " + std::strerror(errno);
    return CheckStat(st, real, ptyOnly);
}

} // namespace MyUtils
