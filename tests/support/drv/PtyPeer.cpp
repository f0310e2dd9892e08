/*
 * Plays the device's side of a serial line on the master end of a pty. A reader thread logs what
 * the host writes, feeds it to the peer and sends the peer's reply, changed by the next queued
 * fault if there is one. mIoMutex guards the descriptor and path, mMutex the faults and log; where
 * both are needed mIoMutex is taken first, and new code must keep that order. PtyCandidates wraps
 * the serial-port opener to supply the test's port list and count opens.
 */
#include "support/drv/PtyPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sched.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace stationtest {

namespace {
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
void SleepMsPty(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A device answers beside its host, not behind the host's load: the reader thread takes the lowest
// real-time priority when the process may (root, or the right to set priorities), so a machine
// busy with builds and tests does not make the simulated device miss a link's reply window (10 ms
// for a key deck, 100 ms for a validator) that a real one keeps. The thread waits in poll() and
// answers at once, so it never holds a core. Without the right it runs as before, said once.
void RunLikeADevice()
{
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    if (const int error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param); error != 0) {
        static std::once_flag said;
        std::call_once(said, [error] {
            std::fprintf(stderr, "PtyPeer: the device peers run at normal priority (%s); a busy machine may delay their "
                                 "replies\n", std::strerror(error));
        });
    }
}
} // namespace

PtyPeer::PtyPeer(drvpeers::IBytePeer& peer) : mPeer(peer), mStart(SteadyMs())
{
    // Opened before the thread starts, so Path() is valid once the constructor returns and a
    // failed openpty throws with no thread running.
    Open();
    mThread = std::thread([this] { Run(); });
}

PtyPeer::~PtyPeer()
{
    // The thread is joined before the master is closed, as it may still be in a reply. Its poll
    // lasts at most 20 ms, so it sees the flag soon unless a fault's pause is running.
    mStop.store(true);
    if (mThread.joinable()) mThread.join();
    std::lock_guard<std::mutex> lock(mIoMutex);
    if (mMaster >= 0) ::close(mMaster);
}

// Raw mode keeps the terminal layer from echoing, translating or line-buffering binary frames. The
// master is non-blocking so that WriteAll can bound its waits. mMaster is overwritten here, so an
// earlier one must be closed first.
void PtyPeer::Open()
{
    int master = -1, slave = -1;
    char name[128] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    struct termios tio {};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    // The slave is not kept open: the port must look free to the driver's in-use test.
    ::close(slave);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    std::lock_guard<std::mutex> lock(mIoMutex);
    mMaster = master;
    mPath = name;
}

std::string PtyPeer::Path() const
{
    std::lock_guard<std::mutex> lock(mIoMutex);
    return mPath;
}

void PtyPeer::GarbageBeforeNext(std::vector<uint8_t> bytes)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFaults.push_back({FaultKind::Garbage, 0, std::move(bytes)});
}
void PtyPeer::SplitNext(unsigned pauseMs)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFaults.push_back({FaultKind::Split, pauseMs, {}});
}
void PtyPeer::CorruptNext(unsigned lateMs)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFaults.push_back({FaultKind::Corrupt, lateMs, {}});
}
void PtyPeer::DelayNext(unsigned ms)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFaults.push_back({FaultKind::Delay, ms, {}});
}
void PtyPeer::DropNext()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFaults.push_back({FaultKind::Drop, 0, {}});
}
void PtyPeer::SetSilent(bool silent) { mSilent.store(silent); }

// Goes past the fault queue and the silent flag; does nothing while unplugged.
void PtyPeer::Write(const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(mIoMutex);
    if (mMaster < 0) return;
    WriteAll(mMaster, bytes.data(), bytes.size());
    Note(false, bytes.data(), bytes.size());
}

// Waits for a reply in progress, including its fault's pause, because the reader holds mIoMutex
// throughout. The -1 makes the reader idle until Replug.
void PtyPeer::Unplug()
{
    std::lock_guard<std::mutex> lock(mIoMutex);
    if (mMaster >= 0) ::close(mMaster);
    mMaster = -1;
}

void PtyPeer::Replug()
{
    Unplug();
    Open();
}

std::vector<PtyPeer::Entry> PtyPeer::Log() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLog;
}

size_t PtyPeer::HostReads() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mHostReads;
}

void PtyPeer::Note(bool fromHost, const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLog.push_back({SteadyMs() - mStart, fromHost, std::vector<uint8_t>(data, data + size)});
    // Counts reads, not requests: a request that arrives in two pieces counts twice.
    if (fromHost) ++mHostReads;
}

// Continues after a partial write. When the pty is full it waits up to 100 ms for room and then
// gives up, so a host that stopped reading can't hang the reader thread.
void PtyPeer::WriteAll(int fd, const uint8_t* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            struct pollfd p {fd, POLLOUT, 0};
            if (::poll(&p, 1, 100) <= 0) return;
        } else {
            return;
        }
    }
}

// Run calls this with mIoMutex held. Each reply takes one fault from the front of the queue; an
// empty or silenced reply returns earlier and leaves the fault for the next one.
void PtyPeer::Reply(int fd, std::vector<uint8_t> reply)
{
    if (reply.empty() || mSilent.load()) return;
    Fault fault{FaultKind::Drop, 0, {}};
    bool haveFault = false;
    {
        // Released before any pause, so a test can queue faults or read the log meanwhile.
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mFaults.empty()) {
            fault = mFaults.front();
            mFaults.pop_front();
            haveFault = true;
        }
    }
    if (haveFault) {
        switch (fault.kind) {
        case FaultKind::Drop: return;
        // Joined to the reply so both go out together: garbage 01 02 before reply 03 04 is sent as
        // 01 02 03 04.
        case FaultKind::Garbage: reply.insert(reply.begin(), fault.bytes.begin(), fault.bytes.end()); break;
        case FaultKind::Corrupt:
            // Flips all eight bits, so the byte surely differs: 5A becomes A5. The reply is not
            // empty, as checked above.
            reply.back() ^= 0xFF;
            if (fault.ms) SleepMsPty(fault.ms);
            break;
        case FaultKind::Delay: SleepMsPty(fault.ms); break;
        case FaultKind::Split: {
            // Five bytes go out as 2 and 3. A single byte gives an empty first part, logged as an
            // empty entry, and then the byte.
            const size_t half = reply.size() / 2;
            WriteAll(fd, reply.data(), half);
            Note(false, reply.data(), half);
            SleepMsPty(fault.ms);
            WriteAll(fd, reply.data() + half, reply.size() - half);
            Note(false, reply.data() + half, reply.size() - half);
            return;
        }
        }
    }
    WriteAll(fd, reply.data(), reply.size());
    Note(false, reply.data(), reply.size());
}

void PtyPeer::Run()
{
    RunLikeADevice();
    uint8_t buffer[512];
    while (!mStop.load()) {
        bool idle = true;
        {
            // Held from the poll to the end of the reply, so Unplug can't close the descriptor in
            // between. The idle sleep lies outside it and gives other threads a chance to take it.
            std::lock_guard<std::mutex> lock(mIoMutex);
            if (mMaster >= 0) {
                struct pollfd p {mMaster, POLLIN, 0};
                const int r = ::poll(&p, 1, 20);
                if (r > 0 && (p.revents & POLLIN)) {
                    const ssize_t n = ::read(mMaster, buffer, sizeof buffer);
                    if (n > 0) {
                        idle = false;
                        // Logged before the peer answers, so a request stands ahead of its reply
                        // in the log.
                        Note(true, buffer, static_cast<size_t>(n));
                        Reply(mMaster, mPeer.Feed(buffer, static_cast<size_t>(n)));
                    }
                }
            }
        }
        // No station end open (a hang-up) or no master: look again shortly.
        if (idle) SleepMsPty(2);
    }
}

// The current opener is fetched before this one is installed; otherwise mReal would be this object
// and Open would call itself.
PtyCandidates::PtyCandidates(std::vector<std::string> ports) : mReal(MyUtils::SerialPorts()), mPorts(std::move(ports))
{
    MyUtils::SetSerialPortOpener(this);
}

PtyCandidates::~PtyCandidates() { MyUtils::SetSerialPortOpener(nullptr); }

void PtyCandidates::Set(std::vector<std::string> ports)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPorts = std::move(ports);
}

// Noted before the attempt, so failed opens count too. The lock is dropped before the real open,
// which then can't hold up Set or Opens.
int PtyCandidates::Open(const std::string& path, int baud, std::string* error)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpened.push_back(path);
    }
    return mReal.Open(path, baud, error);
}

// The driver's own list is ignored; only the ports the test gave are offered.
std::vector<std::string> PtyCandidates::AutoPorts(const std::vector<std::string>&)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPorts;
}

int PtyCandidates::Opens(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(std::count(mOpened.begin(), mOpened.end(), path));
}

} // namespace stationtest
