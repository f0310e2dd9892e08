/*
 * Sends one request frame over a serial line and waits for its reply, repeating the exchange until
 * a well-formed reply arrives or the attempts run out. Transact drives Send and Receive with a
 * single packet: it goes in as the request and is overwritten only by an accepted reply, so a
 * failed attempt sends the same request again. Open must have succeeded first; without a line the
 * exchange calls answer -1.
 */
#include "drv/board/EasySerialLink.h"

#include "fwk/base/TimeUtils.h"

#include <termios.h>

#include <cstdio>

namespace easyserial {

namespace {
constexpr int kEmptyReads = 12;
// Eleven reads with 20 ms after each give the rest of a frame about 220 ms to arrive.
constexpr int kBodyReads = 11;
constexpr int kEmptyReadPauseMs = 5;
constexpr int kBodyPauseMs = 20;
constexpr int kReplyPauseMs = 25;
constexpr int kRetryPauseMs = 100;
constexpr int kCheckErrorPauseMs = 50;
} // namespace

bool EasySerialLink::Open(const std::string& path, int baud, uint8_t address, uint8_t flags)
{
    if (!mLine.Open(path, baud, CS8 | CREAD | CLOCAL, "EasySerial")) return false;
    mAddress = address;
    mFlags = flags;
    Flush();
    std::printf("EasySerial driver on %s\n", path.c_str());
    std::fflush(stdout);
    return true;
}

void EasySerialLink::Flush()
{
    if (mLine.IsOpen()) ::tcflush(mLine.Fd(), TCIOFLUSH);
}

int EasySerialLink::Send(const BoardPacket& packet)
{
    if (!mLine.IsOpen()) return -1;
    const size_t length = EncodeFrame(mAddress, mFlags, packet, mFrame);
    if (length == 0) return -1;
    // Late bytes of an earlier reply are dropped here, so that Receive does not take them for the
    // answer to this frame.
    Flush();
    size_t done = 0;
    int failures = 0;
    while (done < length) {
        const size_t n = mLine.Write(mFrame + done, length - done);
        if (n == 0) {
            // A partial write does not reset the count: the twelfth empty write within one frame
            // ends it, however far the frame has got.
            if (++failures >= kEmptyReads) return -2;
            MyUtils::SleepMs(kEmptyReadPauseMs);
            continue;
        }
        done += n;
    }
    return static_cast<int>(length);
}

bool EasySerialLink::ReadByte(uint8_t& byte)
{
    for (int empty = 0; empty < kEmptyReads; ++empty) {
        if (mLine.Read(&byte, 1) == 1) return true;
        MyUtils::SleepMs(kEmptyReadPauseMs);
    }
    return false;
}

int EasySerialLink::Receive(BoardPacket& packet)
{
    if (!mLine.IsOpen()) return -1;
    FrameReceiver receiver(mAddress, mFlags);
    uint8_t byte = 0;
    // The address byte (other bytes dropped), then the length byte.
    while (receiver.Hunting()) {
        if (!ReadByte(byte)) return -2;
        receiver.Feed(byte);
    }
    if (!ReadByte(byte)) return -2;
    if (receiver.Feed(byte) == FrameReceiver::Result::BadLength) {
        std::printf("EasySerial: frame with length byte %u dropped (below the header and check)\n", byte);
        std::fflush(stdout);
        return -2;
    }
    // The rest: each read asks for all bytes still missing.
    FrameReceiver::Result result = FrameReceiver::Result::NeedMore;
    for (int reads = 0; result == FrameReceiver::Result::NeedMore; ++reads) {
        if (reads >= kBodyReads) {
            std::printf("NO RESPONSE!!\n");
            std::fflush(stdout);
            return -2;
        }
        uint8_t chunk[kMaxFrame];
        const size_t n = mLine.Read(chunk, receiver.Missing());
        for (size_t i = 0; i < n && result == FrameReceiver::Result::NeedMore; ++i) result = receiver.Feed(chunk[i]);
        if (result == FrameReceiver::Result::NeedMore) MyUtils::SleepMs(kBodyPauseMs);
    }
    const uint8_t* frame = receiver.Frame();
    const size_t length = receiver.Length();
    if (result == FrameReceiver::Result::BadCheck) {
        std::printf("coins:Receive CRC Error\n");
        std::fflush(stdout);
        // The pause lets the tail of the damaged frame come in, so that the discard removes it too
        // and the next attempt starts on an empty line.
        MyUtils::SleepMs(kCheckErrorPauseMs);
        mLine.DiscardInput();
        return -3;
    }
    bool duplicate = false;
    TakeReply(frame, length, mFlags, packet, &duplicate);
    // A repeated reply is only logged; it still counts as received and its length is returned.
    if (duplicate) {
        for (size_t i = 0; i < length; ++i) std::printf("Byte%zu = %X\n", i, frame[i]);
        std::printf("*******duplicated response************\n");
        std::fflush(stdout);
    }
    return static_cast<int>(length);
}

int EasySerialLink::Transact(BoardPacket& packet, int attempts)
{
    if (!mLine.IsOpen()) return -1;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (mAbort && mAbort->IsSet()) return -1;
        if (Send(packet) > 0) {
            // A wait that times out needs no branch: Receive then runs through its twelve empty
            // reads and returns -2.
            mLine.WaitReadable(packet.timeout);
            MyUtils::SleepMs(kReplyPauseMs);
            if (Receive(packet) > 0) return 0;
        }
        std::printf("SendRecive error. Retrying.. %d of %d\n", attempt, attempts);
        std::fflush(stdout);
        MyUtils::SleepMs(kRetryPauseMs);
    }
    return -1;
}

} // namespace easyserial
