/*
 * Sends EBDS frames over the serial line and checks the replies. Transact runs an exchange: it
 * clears old input, has Send write the frame, waits, and has Receive test the reply part by part,
 * until a try succeeds or the tries are used up. All three work on mAck, the alternating bit,
 * which Send and Receive each flip on success, so Transact saves it first and sets it around both.
 * Until Open succeeds, they return -1.
 */
#include "drv/bill/EbdsLink.h"

#include "drv/bill/codec/EbdsProtocol.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"

#include <termios.h>

namespace billdrv {

namespace {
constexpr int kEbdsReadCalls = 51;    // read calls (or empty reads) allowed per part of a frame
constexpr int kEbdsWriteCalls = 51;
constexpr uint32_t kEbdsReplyPauseMs = 100;
constexpr uint32_t kEbdsRetryPauseMs = 5;
} // namespace

bool EbdsLink::Open(const std::string& path, uint8_t deviceType)
{
    // The device type travels in three bits of the control byte (Receive reads bits 1 to 3), so 7
    // is the largest that fits.
    if (path.empty() || deviceType >= 8) return false;
    const tcflag_t flags = CS7 | PARENB | CREAD | CLOCAL | (mInstance.twoStopBits ? CSTOPB : 0);
    if (!mLine.Open(path, 9600, flags, mInstance.prefix)) return false;
    mDeviceType = deviceType;
    mAck = 0;
    return true;
}

int EbdsLink::Send(const uint8_t* data, size_t size, uint8_t messageType)
{
    if (!mLine.IsOpen() || !data || size == 0) return -1;
    const std::vector<uint8_t> frame = ebds::Frame(mAck, mDeviceType, messageType, data, size);
    if (frame.empty()) return -1;
    size_t done = 0;
    for (int call = 0; done < frame.size(); ++call) {
        if (call == kEbdsWriteCalls) return -3;
        const size_t n = mLine.Write(frame.data() + done, frame.size() - done);
        if (n == 0) return -3;
        done += n;
    }
    mAck ^= 1;
    return 0;
}

bool EbdsLink::ReadByte(uint8_t& byte, int& calls)
{
    while (calls < kEbdsReadCalls) {
        ++calls;
        if (mLine.Read(&byte, 1) == 1) return true;
    }
    return false;
}

int EbdsLink::Receive(std::vector<uint8_t>& reply, uint8_t* messageType)
{
    if (!mLine.IsOpen() || !messageType) return -1;
    int calls = 0;   // the empty reads while waiting for STX, LEN and CTL, counted together
    uint8_t frame[ebds::kMaxFrame];
    if (!ReadByte(frame[0], calls) || frame[0] != ebds::kStx) return -2;
    if (!ReadByte(frame[1], calls)) return -4;
    if (frame[1] < ebds::kMinFrame) {
        Logf(LOG_WARN, 0, "%s: frame with length byte %u dropped (below 5)", mInstance.prefix, frame[1]);
        return -4;
    }
    if (!ReadByte(frame[2], calls)) return -3;
    const uint8_t ackAtCtl = mAck;
    if (((frame[2] >> 1) & 7) != mDeviceType) return -3;
    // The length byte counts the whole frame, from STX to the checksum. With length 11 the loop
    // reads 6 data bytes into indexes 3 to 8, ETX goes to 9 and the checksum to 10.
    const size_t length = frame[1];
    calls = 0;   // a new count for the data, ETX and the checksum
    size_t have = 3;
    while (have < length - 2) {
        if (calls == kEbdsReadCalls) return -4;
        ++calls;
        have += mLine.Read(frame + have, length - 2 - have);
    }
    if (!ReadByte(frame[length - 2], calls) || frame[length - 2] != ebds::kEtx) return -6;
    if (!ReadByte(frame[length - 1], calls)) return -7;
    if (ebds::Checksum(frame, length) != frame[length - 1]) return -5;
    // A reply with the other ACK bit answers an earlier request: the bit stays as it was.
    if ((frame[2] & 1) != ackAtCtl) return -3;
    mAck ^= 1;
    reply.assign(frame + 3, frame + length - 2);
    *messageType = (frame[2] >> 4) & 7;
    return 0;
}

int EbdsLink::Transact(const uint8_t* data, size_t size, std::vector<uint8_t>& reply, uint8_t* messageType)
{
    if (!mLine.IsOpen() || !data || size == 0 || !messageType) return -1;
    const uint8_t a = mAck;
    const uint8_t requestType = *messageType;
    for (int attempt = 0; attempt < mInstance.tries; ++attempt) {
        mAck = a;
        // A reply that came too late for an earlier try must not pass for this one's.
        mLine.DiscardInput();
        if (Send(data, size, requestType) == 0) {
            MyUtils::SleepMs(kEbdsReplyPauseMs);
            // Send has flipped the bit, but the reply has to carry the bit of its request, so it
            // is put back before Receive compares. With a = 0 the request and the reply both hold
            // 0, and the next exchange uses 1.
            mAck = a;
            uint8_t type = requestType;
            if (Receive(reply, &type) == 0) {
                *messageType = type;
                mAck = a ^ 1;
                return attempt == 0 ? 0 : 1;
            }
        }
        MyUtils::SleepMs(kEbdsRetryPauseMs);
    }
    // The bit moves on only with an accepted reply, so the next exchange starts with the same one.
    mAck = a;
    return -1;
}

int EbdsLink::Transact(std::initializer_list<uint8_t> data, uint8_t messageType, std::vector<uint8_t>& reply,
                       uint8_t* replyType)
{
    *replyType = messageType;
    return Transact(data.begin(), data.size(), reply, replyType);
}

} // namespace billdrv
