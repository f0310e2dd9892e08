#include "sas/TSASLink.h"

#include "fwk/base/TLogManager.h"
#include "fwk/platform/SerialPort.h"
#include "fwk/platform/ThreadPriority.h"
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
// clears it), no processing either way, reads return at once. With marking, a byte whose ninth bit
// differs from the parity set (SPACE: a byte the host sent with the wake-up bit) arrives marked
// (0xFF 0x00 byte, a plain 0xFF doubled); without it parity and framing errors are ignored.
termios LineSettings(const termios& base, int baud, bool mark, bool marking)
{
    termios tio = base;
    tio.c_iflag = marking ? (INPCK | PARMRK) : IGNPAR;
    tio.c_oflag = 0;
    tio.c_cflag = CS8 | CREAD | PARENB | CLOCAL | CMSPAR | (mark ? PARODD : 0);
    tio.c_lflag = 0;
    std::memset(tio.c_cc, 0, sizeof tio.c_cc);
    cfsetispeed(&tio, SpeedCode(baud));
    cfsetospeed(&tio, SpeedCode(baud));
    return tio;
}

constexpr tcflag_t kParityBits = PARENB | PARODD | CMSPAR;
constexpr tcflag_t kMarkingBits = INPCK | PARMRK | IGNPAR | ISTRIP;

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
    bool carriesNinthBit = false;
    {
        std::lock_guard<std::recursive_mutex> lock(mPortMutex);
        // A real line keeps stick parity with marking; a pseudo-terminal drops the parity bits.
        mMarking = true;
        carriesNinthBit = ApplyLine(false);
        if (!carriesNinthBit || mSettings.framing == TSASChannelSettings::Framing::Gap) {
            // Without marks a plain 0xFF must not come doubled.
            mMarking = false;
            ApplyLine(false);
        }
        mMark = false;
    }
    using Framing = TSASChannelSettings::Framing;
    mWakeUpFraming = mSettings.framing == Framing::WakeUp || (mSettings.framing == Framing::Auto && carriesNinthBit);
    Logf(sas::kLogInfo, 0,
         mWakeUpFraming.load() ? "SAS: port \"%s\" opened; polls are framed on the wake-up bit"
                               : "SAS: port \"%s\" opened; it carries no wake-up bit (a pseudo-terminal?): polls are "
                                 "framed by their length and a 30 ms gap",
         mPortName.c_str());
    mStop = false;
    {
        std::lock_guard<std::mutex> lock(mRingMutex);
        mRing.clear();
    }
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

bool TSASLink::ApplyLine(bool mark)
{
    // Called with the port mutex held.
    const int fd = mFd.load();
    termios current{};
    if (fd < 0 || ::tcgetattr(fd, &current) != 0)
        return false;
    const termios wanted = LineSettings(current, mSettings.baud, mark, mMarking);
    if (::tcsetattr(fd, TCSADRAIN, &wanted) != 0)
        return false;
    // tcsetattr succeeds when any part was applied: the settings are checked as the port has them.
    termios applied{};
    return ::tcgetattr(fd, &applied) == 0 && (applied.c_cflag & kParityBits) == (wanted.c_cflag & kParityBits) &&
           (applied.c_iflag & kMarkingBits) == (wanted.c_iflag & kMarkingBits);
}

bool TSASLink::ApplyParity(bool mark)
{
    // Called with the port mutex held.
    if (mark == mMark)
        return true;
    errno = 0;
    const bool ok = ApplyLine(mark);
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
    if (!MyUtils::SetThisThread("SASLink", MyUtils::ThreadClass::Latency))
        Logf(sas::kLogInfo, 0, "SAS: the link's reader runs at plain priority (the system refused a higher one)");
    // Line noise from before the open is discarded once the port has settled.
    for (int i = 0; i < 30 && !Stopping(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::tcflush(mFd.load(), TCIOFLUSH);
    mReading = true;
    sas::TSASFramer framer([this](sas::TSASMessage& message) { PushPoll(message); },
                           mWakeUpFraming.load() ? sas::TSASFramer::Mode::WakeUp : sas::TSASFramer::Mode::Gap);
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
        mFraming = framer.Pending();
        mBrokenPolls = framer.DroppedPartials();
        mNoiseBytes = framer.StrayBytes();
        if (mBurstDropped != 0 && got <= 0 && !framer.Pending() && Waiting() == 0)
            ReportDrops();   // the line is quiet and the channel has caught up: the burst is over
    }
    ReportDrops();
}

void TSASLink::ReportDrops()
{
    if (mBurstDropped == 0)
        return;
    Logf(sas::kLogError, 0, "RX SAS Poll discarded. Polls input buffer is full: %d dropped, the oldest first "
         "(the last: %s)", mBurstDropped, mLastDropped.HexDump().c_str());
    mBurstDropped = 0;
}

void TSASLink::PushPoll(sas::TSASMessage& message)
{
    bool dropped = false;
    {
        std::lock_guard<std::mutex> lock(mRingMutex);
        if (mRing.size() >= static_cast<size_t>(kRingSize)) {
            mLastDropped = std::move(mRing.front());
            mRing.pop_front();
            dropped = true;
        }
        mRing.push_back(message);
    }
    if (dropped) {
        ++mDropped;
        ++mBurstDropped;
    }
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
        bool taken = false;
        {
            std::lock_guard<std::mutex> lock(mRingMutex);
            if (!mRing.empty()) {
                out = mRing.front();
                mRing.pop_front();
                taken = true;
            }
        }
        if (taken) {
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
