/*
 * Plays the polling end of the line with two threads beside the caller's: one reads the station's
 * bytes, the other sends sync polls when the host has been quiet too long. The poll methods build
 * their bytes and pass them to ExchangeFrames, which writes them, waits for the reader to gather
 * an answer and has it parsed. The exchange mutex is held for a whole poll, so polls never
 * overlap. The second mutex guards the incoming bytes and the chirp counters, and is held only
 * briefly or given up while waiting. When both are needed, the exchange mutex is taken first.
 */
#include "support/sas/SasHost.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace sashost {

SasHost::SasHost() : SasHost(Options()) {}

// The threads start only after Open has set the descriptor and the time of the last sending, which
// they use. When opening fails no thread runs, and each poll returns a default Answer at once.
SasHost::SasHost(const Options& options) : mOptions(options)
{
    Open();
    if (mFd >= 0) {
        mReader = std::thread([this] { Reader(); });
        mKeepAlive = std::thread([this] { KeepAlive(); });
    }
}

SasHost::~SasHost()
{
    mStop = true;
    mCond.notify_all();
    // Both threads use the descriptor, so they are joined before it is closed. The reader sees the
    // stop flag within its 20 ms poll, the keep-alive after its 50 ms sleep or the poll it is in.
    if (mReader.joinable())
        mReader.join();
    if (mKeepAlive.joinable())
        mKeepAlive.join();
    if (mFd >= 0)
        ::close(mFd);
    if (mSlaveHold >= 0)
        ::close(mSlaveHold);
}

void SasHost::Open()
{
    if (mOptions.port.empty()) {
        mFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (mFd < 0 || ::grantpt(mFd) != 0 || ::unlockpt(mFd) != 0) {
            // The text is made before the close below, which may change errno.
            mError = std::string("no pty: ") + std::strerror(errno);
            if (mFd >= 0)
                ::close(mFd);
            mFd = -1;
            return;
        }
        char name[64] = {};
        ::ptsname_r(mFd, name, sizeof name);
        mPath = name;
        // Raw mode: no echo and no translation of line ends or control characters, so binary bytes
        // such as 0x0D or 0x11 pass unchanged.
        termios tio{};
        ::tcgetattr(mFd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(mFd, TCSANOW, &tio);
        // Held open so that the pair survives the station closing and reopening its end.
        mSlaveHold = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (mSlaveHold >= 0) {
            termios slave{};
            ::tcgetattr(mSlaveHold, &slave);
            ::cfmakeraw(&slave);
            ::tcsetattr(mSlaveHold, TCSANOW, &slave);
        }
    } else {
        mPath = mOptions.port;
        mFd = ::open(mPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (mFd < 0 || ::isatty(mFd) == 0) {
            mError = mPath + ": " + (mFd < 0 ? std::strerror(errno) : "not a terminal");
            if (mFd >= 0)
                ::close(mFd);
            mFd = -1;
            return;
        }
        // Sets the baud rate and raw mode as well as SPACE parity, so the line is ready to read
        // before the first poll.
        SetMark(false);
    }
    ::fcntl(mFd, F_SETFL, ::fcntl(mFd, F_GETFL) | O_NONBLOCK);
    // Counts as a sending, so the first keep-alive poll comes a full period after opening and not
    // at once.
    mLastSent = Clock::now();
}

// Does nothing on a pty. On a real line the change waits until the bytes already written have gone
// out (TCSADRAIN), so they keep the parity they were written under.
void SasHost::SetMark(bool mark)
{
    if (!mOptions.port.empty()) {
        termios tio{};
        ::tcgetattr(mFd, &tio);
        ::cfmakeraw(&tio);
        tio.c_iflag = IGNPAR;
        // CMSPAR makes the parity bit a constant: 1 with PARODD (MARK), 0 without it (SPACE). It
        // so serves as a ninth bit after the 8 data bits.
        tio.c_cflag = CS8 | CREAD | CLOCAL | PARENB | CMSPAR | (mark ? PARODD : 0);
        speed_t speed = B19200;
        switch (mOptions.baud) {
        case 9600: speed = B9600; break;
        case 38400: speed = B38400; break;
        // A rate not listed here, 115200 for example, runs at 19200.
        default: break;
        }
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
        ::tcsetattr(mFd, TCSADRAIN, &tio);
    }
}

bool SasHost::WriteFrames(const std::vector<std::vector<uint8_t>>& frames, const std::vector<uint8_t>& unmarked)
{
    const bool real = !mOptions.port.empty();
    auto write = [&](const uint8_t* bytes, size_t n) {
        size_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(mFd, bytes + done, n - done);
            if (w > 0) {
                done += static_cast<size_t>(w);
                continue;
            }
            // The descriptor does not block, so a full buffer gives EAGAIN: wait up to 10 ms for
            // room and go on from the bytes done. Other errors end the whole write.
            if (w < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            pollfd p{mFd, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
        return true;
    };
    if (real) {
        if (!unmarked.empty() && !write(unmarked.data(), unmarked.size()))
            return false;
        // On a real line the first byte of each message carries the wake-up bit (MARK parity).
        for (const std::vector<uint8_t>& frame : frames) {
            if (frame.empty())
                continue;
            // The first byte goes alone between two parity changes. The drain after it keeps the
            // switch to SPACE from reaching it while it is still being sent.
            SetMark(true);
            if (!write(frame.data(), 1))
                return false;
            ::tcdrain(mFd);
            SetMark(false);
            if (frame.size() > 1 && !write(frame.data() + 1, frame.size() - 1))
                return false;
        }
        ::tcdrain(mFd);
        return true;
    }
    // With marks on, the frame 01 2F FF becomes FF 00 01 2F FF FF. The unmarked bytes go in front
    // as they are, without doubling an FF.
    std::vector<uint8_t> bytes = unmarked;
    for (const std::vector<uint8_t>& frame : frames) {
        for (size_t i = 0; i < frame.size(); ++i) {
            if (mOptions.marks && i == 0)
                bytes.insert(bytes.end(), {0xFF, 0x00, frame[0]});
            else if (mOptions.marks && frame[i] == 0xFF)
                bytes.insert(bytes.end(), {0xFF, 0xFF});
            else
                bytes.push_back(frame[i]);
        }
    }
    // One write: the messages reach the station together, as a host that sends them back to back.
    return write(bytes.data(), bytes.size());
}

void SasHost::Reader()
{
    // A host has the line to itself: on a machine busy with other work its reader still takes each
    // byte as it comes, so the times it reports are the station's, not its own wait for a core.
    // (The host's own code, as its codec: it shares nothing with the station.)
    sched_param param{};
    // The result of the call is not checked: without the right to real-time scheduling the reader
    // runs on at normal priority.
    param.sched_priority = 5;
    ::sched_setscheduler(static_cast<pid_t>(::syscall(SYS_gettid)), SCHED_RR | SCHED_RESET_ON_FORK, &param);
    uint8_t buffer[256];
    while (!mStop.load()) {
        pollfd p{mFd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t got = ::read(mFd, buffer, sizeof buffer);
        if (got <= 0) {
            // A pty whose station end is closed: nothing to read until it is opened again.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        // Taken before the lock, so a wait for the mutex does not add to the reported time. All
        // bytes of one read share it.
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(mMutex);
        for (ssize_t i = 0; i < got; ++i) {
            // During an exchange every byte belongs to the answer, even the station's address.
            // Outside one, only that address counts, and other bytes are dropped.
            if (mCollecting) {
                mIncoming.push_back({buffer[i], now});
            } else if (buffer[i] == mOptions.address) {
                NoteChirp(now);
            }
        }
        mCond.notify_all();
    }
}

void SasHost::NoteChirp(Clock::time_point at)
{
    ++mChirps;
    mChirpBefore = mLastChirp;
    mLastChirp = at;
}

Answer SasHost::ExchangeFrames(const std::vector<std::vector<uint8_t>>& frames, bool generalPoll, unsigned waitMs,
                              const std::vector<uint8_t>& unmarked)
{
    Answer answer;
    if (mFd < 0)
        return answer;
    std::lock_guard<std::mutex> exchange(mExchangeMutex);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mIncoming.clear();
        // Set before the write, or a quick answer would be dropped or counted as a chirp.
        mCollecting = true;
    }
    // Taken before the write: the reader may have the answer before the writer looks at the clock.
    const Clock::time_point sent = Clock::now();
    const bool written = WriteFrames(frames, unmarked);
    mLastSent = sent;
    mLastPoll = frames.empty() ? std::vector<uint8_t>() : frames.back();
    mLastWasGeneral = generalPoll;
    std::unique_lock<std::mutex> lock(mMutex);
    if (written) {
        mCond.wait_until(lock, sent + std::chrono::milliseconds(waitMs),
                         [this] { return !mIncoming.empty() || mStop.load(); });
        // The answer ends when the line has been quiet for a moment.
        size_t seen = 0;
        // Each new byte restarts the quiet time. With 8 ms, bytes at 5 and 9 ms end the answer at
        // about 17 ms, even past the answer wait, which limits only the first byte.
        while (!mIncoming.empty() && seen != mIncoming.size() && !mStop.load()) {
            seen = mIncoming.size();
            mCond.wait_for(lock, std::chrono::milliseconds(mOptions.quietMs),
                           [this, seen] { return mIncoming.size() != seen || mStop.load(); });
        }
    }
    std::vector<uint8_t> got;
    for (const Byte& b : mIncoming)
        got.push_back(b.value);
    int us = mIncoming.empty()
                       ? -1
                       : static_cast<int>(
                             std::chrono::duration_cast<std::chrono::microseconds>(mIncoming.front().at - sent).count());
    mIncoming.clear();
    mCollecting = false;
    // Released here because the chirp branch below locks the same mutex again, which would
    // otherwise deadlock.
    lock.unlock();
    if (generalPoll && got.size() == 1 && got[0] == mOptions.address) {
        // The station's address alone after a general poll is its chirp (no exception has the
        // code of an address the host polls), not an answer.
        std::lock_guard<std::mutex> relock(mMutex);
        NoteChirp(Clock::now());
        got.clear();
        us = -1;
    }
    answer = ParseAnswer(got, mOptions.address, generalPoll);
    // Set after parsing, which replaces the whole Answer. Milliseconds are cut, not rounded: 1999
    // us gives 1, and no answer gives -1 in both.
    answer.us = us;
    answer.ms = us < 0 ? -1 : us / 1000;
    return answer;
}

Answer SasHost::Sync()
{
    // Nothing answers a sync poll: a short look for a wrong answer, no pacing.
    return Exchange({0x80}, false, std::min(mOptions.answerWaitMs, kSyncWaitMs));
}

Answer SasHost::GeneralPoll()
{
    return Exchange({static_cast<uint8_t>(mOptions.address | 0x80)}, true, mOptions.answerWaitMs);
}

Answer SasHost::OtherGeneralPoll()
{
    // Stays within 1 to 127: address 1 polls 2 (byte 0x82), address 127 wraps to 1 (byte 0x81).
    const uint8_t other = static_cast<uint8_t>(mOptions.address == 127 ? 1 : mOptions.address + 1);
    return Exchange({static_cast<uint8_t>(other | 0x80)}, true, mOptions.answerWaitMs);
}

Answer SasHost::LongPoll(uint8_t code, const std::vector<uint8_t>& data, bool crc)
{
    std::vector<uint8_t> bytes = data;
    bytes.insert(bytes.begin(), {mOptions.address, code});
    // Added last, so that it covers the address and code as well as the data.
    if (crc)
        AppendCrc(bytes);
    return Exchange(bytes, false, mOptions.answerWaitMs);
}

Answer SasHost::Broadcast(uint8_t code, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> bytes = data;
    bytes.insert(bytes.begin(), {uint8_t{0x00}, code});
    AppendCrc(bytes);
    return Exchange(bytes, false, mOptions.answerWaitMs);
}

Answer SasHost::Repeat()
{
    // The last poll may be a keep-alive sync, so hold the keep-alive when an answer must be
    // refused. After Frames only the last message is sent again.
    const std::vector<uint8_t> last = mLastPoll;
    return Exchange(last, mLastWasGeneral, last == std::vector<uint8_t>{0x80} ? kSyncWaitMs : mOptions.answerWaitMs);
}

Answer SasHost::Raw(const std::vector<uint8_t>& bytes, bool generalPoll)
{
    return Exchange(bytes, generalPoll, mOptions.answerWaitMs);
}

Answer SasHost::Frames(const std::vector<std::vector<uint8_t>>& frames, bool generalPoll,
                       const std::vector<uint8_t>& unmarked)
{
    return ExchangeFrames(frames, generalPoll, mOptions.answerWaitMs, unmarked);
}

int SasHost::Chirps() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mChirps;
}

bool SasHost::WaitChirps(int count, unsigned ms)
{
    // The count is the total since the host was made, not new chirps: to wait for one more, pass
    // Chirps() + 1.
    std::unique_lock<std::mutex> lock(mMutex);
    return mCond.wait_for(lock, std::chrono::milliseconds(ms), [this, count] { return mChirps >= count; });
}

int SasHost::LastChirpGap() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mChirps < 2)
        return -1;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(mLastChirp - mChirpBefore).count());
}

int SasHost::Silence(unsigned ms)
{
    // The earlier hold is put back afterwards, so a caller's own Hold(true) outlasts this call. It
    // stops only the keep-alive, not polls from other threads.
    const bool held = mHold.exchange(true);
    const int before = Chirps();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    mHold = held;
    return Chirps() - before;
}

void SasHost::SetKeepAlive(unsigned periodMs)
{
    mKeepAliveMs = periodMs;
}

void SasHost::KeepAlive()
{
    while (!mStop.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const unsigned period = mKeepAliveMs.load();
        if (period == 0 || mHold.load())
            continue;
        bool due = false;
        {
            // The lock waits out a running poll, whose sending then counts. It must be released
            // before Sync, which takes the same mutex.
            std::lock_guard<std::mutex> lock(mExchangeMutex);
            due = Clock::now() - mLastSent >= std::chrono::milliseconds(period);
        }
        if (due)
            Sync();
    }
}

} // namespace sashost
