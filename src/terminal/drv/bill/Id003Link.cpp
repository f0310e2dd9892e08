#include "drv/bill/Id003Link.h"

#include "drv/bill/codec/Id003Protocol.h"
#include "drv/common/DriverClock.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"

#include <poll.h>
#include <termios.h>

namespace billdrv {

namespace {
constexpr uint32_t kFrameDeadlineMs = 1000;
constexpr uint32_t kReplyPauseMs = 60;
constexpr int kAttempts = 5;
} // namespace

bool Id003Link::Open(const std::string& path) { return mLine.Open(path, 9600, CS8 | PARENB | CREAD | CLOCAL, "id003"); }

int Id003Link::Send(const Id003Message& message)
{
    if (!mLine.IsOpen()) return -1;
    uint8_t frame[id003::kMaxFrame];
    const size_t length = id003::EncodeFrame(message.command, message.data.data(), message.data.size(), frame);
    if (length == 0) return -1;
    const uint32_t start = drvcommon::Now();
    size_t done = 0;
    while (done < length) {
        const size_t n = mLine.Write(frame + done, length - done);
        if (n == 0 || drvcommon::ElapsedUnscaled(start, kFrameDeadlineMs)) return -2;
        done += n;
    }
    return static_cast<int>(length);
}

int Id003Link::Receive(Id003Message& message)
{
    if (!mLine.IsOpen()) return -1;
    const int64_t deadline = MyUtils::SteadyMillis() + kFrameDeadlineMs;
    id003::FrameReceiver receiver;
    uint8_t buffer[id003::kMaxFrame];
    while (true) {
        // The sync hunt reads single bytes and gives up at the first empty read: the reply must
        // have begun within the pause after the request. Once a frame has begun, its rest may
        // take until the deadline.
        const size_t want = receiver.Hunting() ? 1 : sizeof buffer;
        size_t n = mLine.Read(buffer, want);
        if (n == 0) {
            const int64_t left = deadline - MyUtils::SteadyMillis();
            if (receiver.Hunting() || left <= 0) return -2;
            mLine.WaitReadable(static_cast<int>(left));
            continue;
        }
        for (size_t i = 0; i < n; ++i) {
            switch (receiver.Feed(buffer[i])) {
            case id003::FrameReceiver::Result::NeedMore: break;
            case id003::FrameReceiver::Result::BadLength:
                Logf(LOG_WARN, 0, "id003: frame with length byte %u dropped (below 5)", receiver.Length());
                return -3;
            case id003::FrameReceiver::Result::BadCheck:
                Logf(LOG_WARN, 0, "id003: frame with a wrong check dropped");
                return -3;
            case id003::FrameReceiver::Result::Frame:
                // Bytes after the frame belong to no request: they are dropped with the rest of
                // this read (the next request flushes nothing, the sync hunt skips them).
                message.command = receiver.Command();
                message.data.assign(receiver.Data(), receiver.Data() + receiver.DataSize());
                return static_cast<int>(receiver.DataSize() + id003::kMinFrame);
            }
        }
        if (MyUtils::SteadyMillis() > deadline) return -2;
    }
}

int Id003Link::Transact(Id003Message& message)
{
    if (!mLine.IsOpen()) {
        message.command = id003::ST_COMM_ERROR;
        return -1;
    }
    const Id003Message request = message;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) message = request;
        // A reply that came too late for an earlier attempt must not pass for this one's.
        mLine.DiscardInput();
        if (Send(message) <= 0) continue;
        MyUtils::SleepMs(kReplyPauseMs);
        message.command = 0;
        if (Receive(message) > 0) return 0;
    }
    message = request;
    message.command = id003::ST_COMM_ERROR;
    return -1;
}

} // namespace billdrv
