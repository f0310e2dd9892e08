/*
 * Opens a port through the serial-port seam, puts the driver's own settings on it, moves bytes in
 * single attempts and restores the port's settings on closing. The descriptor mFd carries the
 * state: while it is negative, Read, Write and WaitReadable report nothing done and Close returns
 * at once. A failed Open leaves the line closed, because it closes any earlier port first.
 */
#include "drv/common/SerialLine.h"

#include "fwk/platform/SerialPort.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace drvcommon {

namespace {
speed_t SpeedBits(int baud)
{
    switch (baud) {
    case 19200: return B19200;
    case 38400: return B38400;
    case 115200: return B115200;
    case 4800: return B4800;
    default: return B9600;
    }
}
} // namespace

bool SerialLine::Open(const std::string& path, int baud, tcflag_t controlFlags, const char* prefix)
{
    // Must come before mPrefix changes, so the old port's closing line still carries the old
    // prefix.
    Close();
    mPrefix = prefix;
    std::string error;
    const int fd = MyUtils::SerialPorts().Open(path, baud, &error);
    if (fd < 0) {
        std::printf("%s: %s: %s\n", prefix, path.c_str(), error.c_str());
        std::fflush(stdout);
        return false;
    }
    mFd = fd;
    mPath = path;
    std::printf("%s: Port %s opened.\n", prefix, path.c_str());
    std::fflush(stdout);
    // Read before the driver's settings go on; Close restores them only if this succeeded.
    mHaveSaved = ::tcgetattr(fd, &mSaved) == 0;
    struct termios tio {};
    tio.c_cflag = controlFlags;
    ::cfsetispeed(&tio, SpeedBits(baud));
    ::cfsetospeed(&tio, SpeedBits(baud));
    ::tcflush(fd, TCIFLUSH);
    ::tcsetattr(fd, TCSANOW, &tio);
    return true;
}

void SerialLine::Close()
{
    if (mFd < 0) return;
    // Needs the descriptor, so it precedes close().
    if (mHaveSaved) ::tcsetattr(mFd, TCSANOW, &mSaved);
    mHaveSaved = false;
    const bool closed = ::close(mFd) == 0;
    mFd = -1;
    std::printf("%s: %s\n", mPrefix.c_str(), closed ? "Serial device file closed." : "Can not close device file.");
    std::fflush(stdout);
}

size_t SerialLine::Read(void* buffer, size_t size)
{
    if (mFd < 0 || size == 0) return 0;
    const ssize_t n = ::read(mFd, buffer, size);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t SerialLine::Write(const void* data, size_t size)
{
    if (mFd < 0 || size == 0) return 0;
    const ssize_t n = ::write(mFd, data, size);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

void SerialLine::DiscardInput()
{
    if (mFd >= 0) ::tcflush(mFd, TCIFLUSH);
}

bool SerialLine::WaitReadable(int ms)
{
    if (mFd < 0) return false;
    struct pollfd p {mFd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, ms);
    } while (r < 0 && errno == EINTR);
    // A hang-up or error alone also makes r positive, hence the POLLIN test.
    return r > 0 && (p.revents & POLLIN);
}

} // namespace drvcommon
