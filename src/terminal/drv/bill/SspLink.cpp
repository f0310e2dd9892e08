/*
 * Exchanges framed commands and checked replies with the validator over the serial line. Transact
 * drops old input, calls Send, waits and calls Receive, for two tries at most. Both directions
 * share the sequence bit, which changes only after a good reply, so a repeated request carries the
 * same bit as the first. Open must come first, since it sets the address and that bit.
 */
#include "drv/bill/SspLink.h"

#include "drv/bill/codec/SspProtocol.h"
#include "drv/common/DriverCore.h"
#include "fwk/base/TimeUtils.h"

#include <termios.h>

#include <cstdio>

namespace billdrv {

namespace {
constexpr int kSspReadCalls = 51;
constexpr int kSspWriteCalls = 51;
constexpr int kSspTries = 2;
constexpr uint32_t kSspReplyPauseMs = 100;
constexpr uint32_t kSspRetryPauseMs = 5;
} // namespace

bool SspLink::Open(const std::string& path, uint8_t address)
{
    if (path.empty() || address >= 0x7E) return false;
    if (!mLine.Open(path, 9600, CS8 | CSTOPB | CREAD | CLOCAL, "ssp_control")) return false;
    mAddress = address;
    mSequence = 1;
    return true;
}

int SspLink::Send(const uint8_t* data, size_t size)
{
    if (!mLine.IsOpen() || !data || size == 0) return -1;
    const std::vector<uint8_t> frame = ssp::Frame(mSequence, mAddress, data, size);
    if (frame.empty()) return -1;
    // A write may take only part of the frame; the rest follows in further calls, up to the limit.
    size_t done = 0;
    for (int call = 0; done < frame.size(); ++call) {
        if (call == kSspWriteCalls) return -3;
        const size_t n = mLine.Write(frame.data() + done, frame.size() - done);
        if (n == 0) return -3;
        done += n;
    }
    return 0;
}

int SspLink::Receive(std::vector<uint8_t>& reply)
{
    if (!mLine.IsOpen()) return -1;
    uint8_t byte = 0;
    do {
        if (mLine.Read(&byte, 1) != 1) {
            drvcommon::PrintLine("No data!.");
            return -2;
        }
    } while (byte != ssp::kStx);
    uint8_t frame[ssp::kMaxFrame];
    // The top bit of this byte is the sequence bit and is masked off: address 0 matches both 0x00
    // and 0x80. Other bytes are skipped.
    do {
        if (mLine.Read(&byte, 1) != 1) {
            drvcommon::PrintLine("Invalid slave address!.");
            return -3;
        }
    } while ((byte & 0x7F) != mAddress);
    frame[0] = byte;
    int calls = 0;
    while (mLine.Read(&frame[1], 1) != 1)
        if (++calls > kSspReadCalls) return -4;
    const size_t length = frame[1];
    const size_t total = length + 4;   // address, LENGTH, data, CRC
    size_t have = 2;
    for (calls = 0; have < total; ++calls) {
        if (calls == kSspReadCalls) {
            drvcommon::PrintLine("Timeout while receiving packet body!.");
            return -4;
        }
        have += mLine.Read(frame + have, total - have);
    }
    // The CRC covers address, LENGTH and data but not STX, and arrives low byte first. With 3 data
    // bytes it runs over frame[0] to frame[4] and is compared with frame[5] and frame[6].
    const uint16_t crc = ssp::SspCrc16(frame, length + 2);
    if (crc != static_cast<uint16_t>(frame[length + 2] | (frame[length + 3] << 8))) {
        drvcommon::PrintLine("CRC error in received packet.");
        return -5;
    }
    // Reached only once the CRC matched; toggling earlier would give the retry a new bit.
    mSequence ^= 1;
    reply.assign(frame + 2, frame + 2 + length);
    return 0;
}

int SspLink::Transact(const uint8_t* data, size_t size, std::vector<uint8_t>& reply)
{
    if (!mLine.IsOpen() || !data || size == 0) return -1;
    for (int attempt = 1; attempt <= kSspTries; ++attempt) {
        // A reply that came too late for an earlier try must not pass for this one's.
        mLine.DiscardInput();
        if (Send(data, size) == 0) {
            MyUtils::SleepMs(kSspReplyPauseMs);
            if (Receive(reply) == 0) return attempt == 1 ? 0 : 1;
        }
        std::printf("SendRecive error. Retrying.. %d of %d\n", attempt, kSspTries);
        std::fflush(stdout);
        MyUtils::SleepMs(kSspRetryPauseMs);
    }
    return -1;
}

} // namespace billdrv
