/*
 * Drives one device over a serial port with text lines, on a thread of its own. Start opens the
 * port, for an automatic port after a HELLO exchange, and starts Run; Queue hands requests to that
 * thread through mQueue and wakes it through a pipe. Run writes one request at a time, sends POLL
 * when none is queued, and passes received bytes to HandleBytes, which raises the link, settles
 * the outstanding request and gives other lines to OnLine. A write failure, silence or a hang-up
 * ends in SetLinkDown. Stop must join the thread before the descriptors are closed.
 */
#include "drv/link/TLineDriver.h"

#include "fwk/base/TLogManager.h"
#include "fwk/platform/DeviceEventSink.h"
#include "fwk/platform/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace drvlink {

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Writes all of bytes, waiting at most waitMs for room. False on an error or no room in time.
bool WriteAll(int fd, const std::string& bytes, int waitMs)
{
    size_t done = 0;
    const Clock::time_point start = Clock::now();
    while (done < bytes.size()) {
        // One write may take just part of the bytes; the limit covers the whole text, so each wait
        // gets only what is left of it. With 200 ms allowed and 150 gone, poll waits 50.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        const long long left = waitMs - MsSince(start);
        if (left <= 0) return false;
        struct pollfd p {fd, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
    return true;
}

} // namespace

// One set of times shared by all callers. Run reads the poll and silence times anew on each pass,
// so a change acts without a restart.
LinkTiming& Timing()
{
    static LinkTiming timing;
    return timing;
}

const std::vector<std::string>& SerialScanList()
{
    static const std::vector<std::string> list = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3",
                                                  "/dev/ttyUSB4", "/dev/ttyS0",   "/dev/ttyS1",   "/dev/ttyS2",
                                                  "/dev/ttyS3",   "/dev/ttyS4"};
    return list;
}

TLineDriver::TLineDriver(std::string name, std::string kind) : mName(std::move(name)), mKind(std::move(kind)) {}

TLineDriver::~TLineDriver() { Stop(); }

std::string TLineDriver::GetPort() const
{
    std::lock_guard<std::mutex> lock(mQueueMutex);
    return mPort;
}

int TLineDriver::OpenProbed(const std::string& port, int baud, bool probe)
{
    std::string error;
    const int fd = MyUtils::SerialPorts().Open(port, baud, &error);
    if (fd < 0) {
        Logf(LOG_WARN, 0, "%s: cannot open %s: %s", mName.c_str(), port.c_str(), error.c_str());
        return -1;
    }
    if (!probe) return fd;
    // The device must say what it is before the port is kept.
    if (WriteAll(fd, devline::Encode("HELLO"), static_cast<int>(Timing().probeMs.load()))) {
        devline::LineSplitter splitter;
        const Clock::time_point start = Clock::now();
        char buffer[256];
        // The time left is counted from the one start, so a port that keeps sending other lines
        // cannot stretch the probe.
        for (long long left = Timing().probeMs.load(); left > 0; left = Timing().probeMs.load() - MsSince(start)) {
            struct pollfd p {fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0 || (p.revents & POLLIN) == 0) break;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            splitter.Feed(buffer, static_cast<size_t>(n));
            std::string text;
            while (splitter.Next(text, nullptr)) {
                const devline::Decoded d = devline::Decode(text);
                if (d.line && d.line->word == "HELLO" && d.line->Arg(0) == mKind) return fd;
            }
        }
    }
    ::close(fd);
    return -1;
}

bool TLineDriver::Start(const std::string& port, int baud, const std::vector<std::string>& autoList)
{
    // A second call while running keeps the present port, whatever port is asked for.
    if (mRunning.load()) return true;
    int fd = -1;
    std::string opened;
    switch (MyUtils::ClassifyPortText(port)) {
    case MyUtils::PortTextKind::Auto:
        for (const std::string& candidate : MyUtils::SerialPorts().AutoPorts(autoList)) {
            fd = OpenProbed(candidate, baud, true);
            if (fd >= 0) {
                opened = candidate;
                break;
            }
        }
        if (fd < 0) Logf(LOG_ERROR, 0, "%s: AUTOCONFIG FAILED!", mName.c_str());
        break;
    case MyUtils::PortTextKind::Path:
        // A named port is kept without a probe, so the driver starts even if no device answers;
        // the link comes up later with the first valid line.
        fd = OpenProbed(port, baud, false);
        opened = port;
        break;
    default:
        Logf(LOG_ERROR, 0, "%s: port \"%s\" refused", mName.c_str(), port.c_str());
        break;
    }
    if (fd < 0) return false;
    // Non-blocking at both ends: Run empties the pipe until read finds nothing, and Wake must not
    // hang on a full one.
    if (::pipe2(mWake, O_CLOEXEC | O_NONBLOCK) != 0) {
        Logf(LOG_ERROR, 0, "%s: cannot make the wake-up pipe", mName.c_str());
        ::close(fd);
        return false;
    }
    mFd = fd;
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        mPort = opened;
    }
    // Set before the thread starts, since Stop leaves it true and Run would end at once.
    mStopping.store(false);
    mRunning.store(true);
    mThread = std::thread([this] { Run(); });
    Logf(LOG_INFO, 0, "%s: driver started on %s", mName.c_str(), opened.c_str());
    return true;
}

void TLineDriver::Stop()
{
    if (mThread.joinable()) {
        mStopping.store(true);
        Wake();
        mThread.join();
    }
    mRunning.store(false);
    mLinkUp.store(false);
    // Only after the join, because Run polls and reads these descriptors. The -1 lets a second
    // Stop pass over them.
    for (int* fd : {&mFd, &mWake[0], &mWake[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

// Returns 0, or -3 when kMaxQueued requests are waiting; always skips that limit. A 0 does not
// promise delivery, as SetLinkDown empties the queue.
int TLineDriver::Queue(devline::Line line, bool always)
{
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        if (!always && mQueue.size() >= kMaxQueued) return -3;
        mQueue.push_back(std::move(line));
    }
    Wake();
    return 0;
}

size_t TLineDriver::QueuedCount() const
{
    std::lock_guard<std::mutex> lock(mQueueMutex);
    return mQueue.size();
}

void TLineDriver::Push(int32_t code, intptr_t data1, intptr_t data2)
{
    if (code != 0) MyUtils::DeviceEvents().Push(code, data1, data2);
}

void TLineDriver::Wake()
{
    if (mWake[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(mWake[1], &c, 1);
    }
}

bool TLineDriver::WriteLine(const std::string& bytes)
{
    // Encode's empty result means the line could not be put into the format, which says nothing
    // about the link, so its state is left alone.
    if (bytes.empty()) return false;
    if (WriteAll(mFd, bytes, 200)) return true;
    SetLinkDown("write failed");
    return false;
}

void TLineDriver::SetLinkDown(const char* why)
{
    // Done even when the link is already down. A request still marked outstanding would hold back
    // every later request and POLL.
    mOutstanding = false;
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        dropped = mQueue.size();
        mQueue.clear();
    }
    // The exchange lets the report and OnLinkDown through once per loss, although a port that
    // stays hung up comes here again and again.
    if (!mLinkUp.exchange(false)) return;
    Logf(LOG_WARN, 0, "%s: link down (%s), %zu request(s) dropped", mName.c_str(), why, dropped);
    OnLinkDown();
}

void TLineDriver::HandleBytes(const char* data, size_t size)
{
    mSplitter.Feed(data, size);
    std::string text;
    bool tooLong = false;
    while (true) {
        // Next can set tooLong and still return false, so the report comes before the break.
        const bool got = mSplitter.Next(text, &tooLong);
        if (tooLong) Logf(LOG_WARN, 0, "%s: malformed line dropped (%s)", mName.c_str(), "line too long");
        if (!got) break;
        const devline::Decoded d = devline::Decode(text);
        if (!d.line) {
            Logf(LOG_WARN, 0, "%s: malformed line dropped (%s)", mName.c_str(), devline::ErrorText(d.error));
            continue;
        }
        // Raised by a valid line of whatever word, before it is handled, so OnLinkUp runs before
        // OnLine gets that line.
        if (!mLinkUp.exchange(true)) {
            Logf(LOG_INFO, 0, "%s: link up", mName.c_str());
            OnLinkUp();
        }
        const std::string& word = d.line->word;
        if (word == "ACK" || word == "NAK") {
            if (word == "NAK")
                Logf(LOG_WARN, 0, "%s: the device refused %s (%s)", mName.c_str(), mOutstandingWord.c_str(),
                     d.line->Arg(0).c_str());
            mOutstanding = false;
        } else if (word == "ERROR") {
            Logf(LOG_WARN, 0, "%s: the device did not understand a line (%s)", mName.c_str(), d.line->Arg(0).c_str());
            mOutstanding = false;
        } else if (word != "HELLO") {
            OnLine(*d.line);
        }
    }
}

void TLineDriver::Run()
{
    const Clock::time_point start = Clock::now();
    Clock::time_point lastRx = start;
    // An hour back, so the first pass sends a POLL at once if nothing is queued.
    Clock::time_point lastPoll = lastRx - std::chrono::hours(1);
    bool hungUp = false;
    bool silentStartReported = false;
    char buffer[1024];
    while (!mStopping.load()) {
        const long long pollMs = Timing().pollMs.load();
        const long long silenceMs = Timing().silenceMs.load();
        if (!mOutstanding && !hungUp) {
            devline::Line next;
            bool have = false;
            {
                std::lock_guard<std::mutex> lock(mQueueMutex);
                if (!mQueue.empty()) {
                    next = std::move(mQueue.front());
                    mQueue.pop_front();
                    have = true;
                }
            }
            if (have) {
                mOutstandingWord = next.word;
                const std::string bytes = devline::Encode(next);
                if (bytes.empty())
                    Logf(LOG_ERROR, 0, "%s: request %s does not fit a line; dropped", mName.c_str(), next.word.c_str());
                else
                    mOutstanding = WriteLine(bytes);
            } else if (MsSince(lastPoll) >= pollMs) {
                lastPoll = Clock::now();
                WriteLine(devline::Encode("POLL"));
            }
        }
        if (mLinkUp.load() && MsSince(lastRx) >= silenceMs) SetLinkDown("no answer");
        if (!mLinkUp.load() && lastRx == start && !silentStartReported && MsSince(start) >= silenceMs) {
            // A device that never answered is reported lost once, as a lost link would be.
            silentStartReported = true;
            Logf(LOG_WARN, 0, "%s: the device does not answer", mName.c_str());
            // Called directly: with the link never up, SetLinkDown would return before this call.
            OnLinkDown();
        }

        // At least 1, since a negative timeout makes poll wait without end. With pollMs 500 and
        // the last POLL 620 ms ago the difference is -120 and the wait 1 ms.
        long long waitMs = std::max<long long>(1, pollMs - MsSince(lastPoll));
        // The silence limit matters while the link is up, and once at the start for a device that
        // never answers; a link that is down only waits for the next poll.
        if (mLinkUp.load() || (lastRx == start && !silentStartReported))
            waitMs = std::min(waitMs, std::max<long long>(1, silenceMs - MsSince(lastRx)));
        if (mOutstanding) waitMs = std::min<long long>(waitMs, 50);
        struct pollfd fds[2] = {{mWake[0], POLLIN, 0}, {mFd, POLLIN, 0}};
        // A port without a peer reports a hang-up at once: then only the wake-up pipe is watched
        // until the next poll time.
        const nfds_t count = hungUp ? 1 : 2;
        if (hungUp) waitMs = pollMs;
        const int ready = ::poll(fds, count, static_cast<int>(waitMs));
        if (ready < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            while (::read(mWake[0], buffer, sizeof buffer) > 0) {
            }
        }
        if (hungUp) {
            hungUp = false;   // look again
            continue;
        }
        if (fds[1].revents & POLLIN) {
            const ssize_t n = ::read(mFd, buffer, sizeof buffer);
            if (n > 0) {
                // Bytes of a malformed line count as a sign of life too, though only a valid line
                // raises the link.
                lastRx = Clock::now();
                HandleBytes(buffer, static_cast<size_t>(n));
                // Back to the loop before the hang-up test, so bytes that arrive together with a
                // hang-up are read first.
                continue;
            }
        }
        if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            hungUp = true;
            SetLinkDown("port hung up");
        }
    }
}

} // namespace drvlink
