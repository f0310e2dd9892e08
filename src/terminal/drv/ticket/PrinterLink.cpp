/*
 * Carries bytes between a driver and its printer over one serial descriptor. Open sets the line
 * up, and Transact combines a write, a pause and a timed read into the request and reply the
 * drivers' polls are built on. Failures come back as return values, and the link does not reopen
 * itself, so the caller decides when to reconnect. The descriptor is used without a lock, so calls
 * must not overlap.
 */
#include "drv/ticket/PrinterLink.h"

#include "drv/common/DriverClock.h"
#include "fwk/platform/SerialPort.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace ticketdrv {

namespace {
speed_t SpeedBits(int baud)
{
    switch (baud) {
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B9600;
    }
}

// The steady clock keeps the read timeouts right when the system time is changed.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
} // namespace

const std::vector<std::string>& PrinterPortCandidates()
{
    static const std::vector<std::string> ports = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyS0",   "/dev/ttyS1",
                                                   "/dev/ttyS2",   "/dev/ttyS3",   "/dev/ttyUSB3", "/dev/ttyUSB4", "/dev/ttyS4"};
    return ports;
}

// Both the port opening and the termios speed go through this mapping, so they agree: 4800, for
// example, becomes 9600 in both.
int PrinterBaud(int baud)
{
    switch (baud) {
    case 19200:
    case 38400:
    case 57600:
    case 115200: return baud;
    default: return 9600;
    }
}

bool PrinterLink::Open(const std::string& path, int baud)
{
    // Reopening releases the old descriptor first, so the connect state can call this repeatedly
    // without leaking one.
    Close();
    std::string error;
    const int fd = MyUtils::SerialPorts().Open(path, PrinterBaud(baud), &error);
    if (fd < 0) {
        std::printf("%s: %s\n", path.c_str(), error.c_str());
        std::fflush(stdout);
        return false;
    }
    mFd = fd;
    // Starting from zero turns off echo, line editing, parity and output translation, so bytes
    // pass unchanged; CLOCAL then makes the line ignore modem control signals.
    struct termios tio {};
    tio.c_cflag = CS8 | CREAD | CLOCAL;
    if (mSettings.flowControl) tio.c_iflag = IXON | IXOFF;
    ::cfsetispeed(&tio, SpeedBits(PrinterBaud(baud)));
    ::cfsetospeed(&tio, SpeedBits(PrinterBaud(baud)));
    ::tcflush(fd, TCIOFLUSH);
    ::tcsetattr(fd, TCSANOW, &tio);
    return true;
}

void PrinterLink::Close()
{
    // A repeated call does nothing, so the close line is printed once per opened link. The flush
    // below discards output not yet transmitted.
    if (mFd < 0) return;
    ::tcflush(mFd, TCIOFLUSH);
    ::close(mFd);
    mFd = -1;
    std::printf("%s\n", mSettings.closeLine);
    std::fflush(stdout);
}

int PrinterLink::Write(const uint8_t* data, size_t size)
{
    if (mFd < 0 || !data || size == 0) return -1;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(mFd, data + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            // The pty or the printer's flow control holds the line: wait a little for room.
            struct pollfd p {mFd, POLLOUT, 0};
            if (::poll(&p, 1, 100) > 0) continue;
        }
        // Reached as well when the line stalls after some bytes have gone out, so -2 does not mean
        // that the printer received nothing.
        return -2;
    }
    return static_cast<int>(done);
}

std::vector<uint8_t> PrinterLink::Read()
{
    std::vector<uint8_t> reply;
    if (mFd < 0) return reply;
    int64_t last = NowMs();
    int budget = mSettings.readBudgetMs;
    for (;;) {
        // The wait ends with the budget, and never lasts past 100 ms after the last byte.
        struct pollfd p {mFd, POLLIN, 0};
        const int64_t before = NowMs();
        // With a 1000 ms budget and no reply, the first wait is min(1000, 101), so an empty read
        // ends after about 101 ms; with a 10 ms budget it ends after 10. Once the budget is spent
        // the wait is 0, which still collects bytes that have already arrived.
        const int gapLeft = static_cast<int>(std::max<int64_t>(0, 101 - (before - last)));
        const int ready = ::poll(&p, 1, std::max(0, std::min(budget, gapLeft)));
        budget -= static_cast<int>(NowMs() - before);
        if (ready <= 0 || !(p.revents & POLLIN)) break;
        uint8_t byte;
        if (::read(mFd, &byte, 1) != 1) break;
        // Bytes past the room are read and dropped, so they do not turn up at the start of the
        // next reply.
        if (reply.size() < kReplyRoom) reply.push_back(byte);
        last = NowMs();
        if (NowMs() - last > 100) break;
    }
    return reply;
}

int PrinterLink::Transact(const uint8_t* data, size_t size, int waitMs, std::vector<uint8_t>& reply)
{
    reply.clear();
    if (Write(data, size) > 0) {
        SleepMs(waitMs);
        reply = Read();
        if (!reply.empty()) return 0;
    }
    // Also reached when the write fails at once, so a caller that retries in a loop is still
    // slowed down.
    SleepMs(waitMs);
    return -1;
}

} // namespace ticketdrv
