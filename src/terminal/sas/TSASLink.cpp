#include "sas/TSASLink.h"

#include "fwk/base/TLogManager.h"
#include "fwk/platform/SerialPort.h"
#include "fwk/platform/TimeSource.h"
#include "sas/protocol/TSASFramer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace sas {
std::atomic<bool> gTrace{false};
}

namespace {

speed_t SpeedCode(int baud)
{
    switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B19200;
    }
}

// The line settings of the SAS port: 8 data bits with stick parity (MARK sets the ninth bit, SPACE
// clears it), parity and framing errors ignored on input, no processing either way, reads return
// at once.
termios LineSettings(const termios& base, int baud, bool mark)
{
    termios tio = base;
    tio.c_iflag = IGNPAR;
    tio.c_oflag = 0;
    tio.c_cflag = CS8 | CREAD | PARENB | CLOCAL | CMSPAR | (mark ? PARODD : 0);
    tio.c_lflag = 0;
    std::memset(tio.c_cc, 0, sizeof tio.c_cc);
    cfsetispeed(&tio, SpeedCode(baud));
    cfsetospeed(&tio, SpeedCode(baud));
    return tio;
}

constexpr tcflag_t kParityBits = PARENB | PARODD | CMSPAR;

} // namespace

TSASLink::TSASLink(const TSASChannelSettings& settings, const std::atomic<bool>& closeRequested)
    : mSettings(settings), mCloseRequested(closeRequested)
{
}

TSASLink::~TSASLink()
{
    Close();
}

int TSASLink::Open()
{
    if (mSettings.port.empty() || mFd.load() >= 0)
        return -1;
    std::string error;
    const int fd = MyUtils::SerialPorts().Open(mSettings.port, mSettings.baud, &error);
    if (fd < 0) {
        Logf(sas::kLogError, 0, "SAS: port \"%s\" not opened: %s", mSettings.port.c_str(), error.c_str());
        mUp = false;
        return -1;
    }
    mPortName = mSettings.port;
    mFd = fd;
    {
        std::lock_guard<std::recursive_mutex> lock(mPortMutex);
        mMark = true;   // forces the SPACE settings to be applied
        ApplyParity(false);
    }
    mStop = false;
    mWriteIndex = mReadIndex = 0;
    for (Slot& slot : mRing)
        slot.full.store(false, std::memory_order_relaxed);
    mReader = std::thread([this] { ReaderLoop(); });
    return 1;
}

int TSASLink::Close()
{
    const int fd = mFd.load();
    mStop = true;
    if (mReader.joinable())
        mReader.join();
    mReading = false;
    if (fd < 0)
        return -1;
    std::lock_guard<std::recursive_mutex> lock(mPortMutex);
    ::tcflush(fd, TCIOFLUSH);
    ::close(fd);
    mFd = -1;
    return 1;
}

bool TSASLink::ApplyParity(bool mark)
{
    // Called with the port mutex held.
    if (mark == mMark)
        return true;
    const int fd = mFd.load();
    termios current{};
    bool ok = fd >= 0 && ::tcgetattr(fd, &current) == 0;
    if (ok) {
        const termios wanted = LineSettings(current, mSettings.baud, mark);
        ok = ::tcsetattr(fd, TCSADRAIN, &wanted) == 0;
        termios applied{};
        // tcsetattr succeeds when any part was applied: the parity is checked as the port has it.
        if (ok && (::tcgetattr(fd, &applied) != 0 || (applied.c_cflag & kParityBits) != (wanted.c_cflag & kParityBits)))
            ok = false;
    }
    mMark = mark;
    if (!ok && !mParityRefused.exchange(true))
        Logf(sas::kLogWarn, 0,
             "SAS: port \"%s\" refused the change to %s parity (%s); the link goes on without the wake-up bit",
             mPortName.c_str(), mark ? "MARK" : "SPACE", errno != 0 ? std::strerror(errno) : "not applied");
    if (sas::gTrace.load())
        Logf(sas::kLogTrace, 0, mark ? "Changed to MARK!" : "Changed to SPACE!");
    return ok;
}

bool TSASLink::WriteAll(const uint8_t* bytes, int n)
{
    const int fd = mFd.load();
    int done = 0;
    // A write the port cannot take within a second (a peer that reads nothing) fails the answer.
    const uint32_t start = MyUtils::GetTicks();
    while (done < n) {
        const ssize_t w = ::write(fd, bytes + done, static_cast<size_t>(n - done));
        if (w > 0) {
            done += static_cast<int>(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (static_cast<uint32_t>(MyUtils::GetTicks() - start) > 1000)
            return false;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 10);
    }
    return true;
}

int TSASLink::Send(const sas::TSASMessage& message, bool wakeUp)
{
    if (mFd.load() < 0 || message.Empty())
        return 0;
    std::lock_guard<std::recursive_mutex> lock(mPortMutex);
    const uint8_t* bytes = message.Data();
    int n = message.Length();
    if (wakeUp) {
        ApplyParity(true);
        if (!WriteAll(bytes, 1))
            return 0;
        // Back to SPACE as soon as the byte with the wake-up bit has left (TCSADRAIN waits for it).
        ApplyParity(false);
        ++bytes;
        --n;
    } else if (mMark) {
        ApplyParity(false);
    }
    if (n > 0 && !WriteAll(bytes, n))
        return 0;
    ::tcdrain(mFd.load());
    return 1;
}

void TSASLink::ReaderLoop()
{
    // Line noise from before the open is discarded once the port has settled.
    for (int i = 0; i < 30 && !Stopping(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::tcflush(mFd.load(), TCIOFLUSH);
    mReading = true;
    sas::TSASFramer framer([this](sas::TSASMessage& message) { PushPoll(message); });
    uint8_t buffer[64];
    while (!Stopping()) {
        // Idle, the thread sleeps until a byte comes (looking at the close request now and then);
        // inside a message it wakes for the gap.
        pollfd p{mFd.load(), POLLIN, 0};
        ::poll(&p, 1, framer.Pending() ? 1 : 50);
        const ssize_t got = (p.revents & POLLIN) != 0 ? ::read(mFd.load(), buffer, sizeof buffer) : 0;
        const uint32_t now = MyUtils::GetTicks();
        for (ssize_t i = 0; i < got; ++i)
            framer.Feed(buffer[i], now);
        if (got <= 0 && (p.revents & (POLLHUP | POLLERR)) != 0) {
            // The peer end is gone (a pty whose host closed): nothing to read until it comes back.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        framer.CheckGap(now);
    }
}

void TSASLink::PushPoll(sas::TSASMessage& message)
{
    Slot& slot = mRing[static_cast<size_t>(mWriteIndex)];
    if (slot.full.load(std::memory_order_acquire)) {
        ++mDropped;
        Logf(sas::kLogError, 0, "RX SAS Poll discarded. Polls input buffer is full: %s", message.HexDump().c_str());
        return;
    }
    slot.message = message;
    slot.full.store(true, std::memory_order_release);
    mWriteIndex = (mWriteIndex + 1) % kRingSize;
    mArrived.PostIfEmpty();
}

int TSASLink::WaitPoll(sas::TSASMessage& out)
{
    if (mFd.load() < 0)
        return 0;
    out.Clear();
    TSASTimer silence, stall;
    silence.Start(mSettings.linkDownMs);
    TSASTimer silenceB;
    silenceB.Start(mSettings.linkDownMs);
    stall.Start(1000);
    while (!Stopping()) {
        if (stall.IsExpired()) {
            // This loop did not run for more than a second: not the host's silence.
            silenceB.Rearm();
        }
        stall.Rearm();
        Slot& slot = mRing[static_cast<size_t>(mReadIndex)];
        if (slot.full.load(std::memory_order_acquire)) {
            out = slot.message;
            slot.full.store(false, std::memory_order_release);
            mReadIndex = (mReadIndex + 1) % kRingSize;
            if (sas::gTrace.load())
                Logf(sas::kLogTrace, 0, "SAS RX: %s (%u ms)", out.HexDump().c_str(), out.endTick);
            mBrokenReported = false;
            return 1;
        }
        if (silence.IsExpired() && silenceB.IsExpired()) {
            mUp = false;
            if (!mBrokenReported) {
                mBrokenReported = true;
                Logf(sas::kLogError, 0, "SAS communication broken.");
            }
            sas::TSASMessage chirp;
            chirp.Append(mSettings.address);
            Send(chirp, true);
            if (sas::gTrace.load())
                Logf(sas::kLogTrace, 0, "TX SAS: %s (%u ms) wake-up 1", chirp.HexDump().c_str(), MyUtils::GetTicks());
            silence.Start(kChirpMs);
        }
        mArrived.WaitFor(MyUtils::IsRealTime() ? 5 : 1);
    }
    return 1;
}
