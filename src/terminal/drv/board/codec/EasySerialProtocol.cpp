/*
 * Builds binary frames for the boards' serial link and reassembles replies one byte at a time. The
 * receiver hunts for the address, takes the length, collects the rest and verifies the check; a
 * completed frame is then unpacked over the request packet. The same link flags must be used
 * throughout, since they decide the check and the overhead.
 */
#include "drv/board/codec/EasySerialProtocol.h"

#include "fwk/util/Checksums.h"

namespace easyserial {

uint16_t FrameCheck(uint8_t flags, const uint8_t* bytes, size_t size)
{
    const auto n = static_cast<uint16_t>(size);
    if (flags & EASYSERIAL_CRC_KERMIT) return CRC16_Kermit(0, bytes, n);
    if (flags & EASYSERIAL_CRC_ARC) return CRC16_ARC(0, bytes, n);
    if (flags & EASYSERIAL_CRC_TABLE) return CRC16_CoinTable(0, bytes, n);
    if (flags & EASYSERIAL_CRC_XMODEM) return CRC16_CCITT(0, bytes, n);
    return 0;
}

size_t FrameOverhead(uint8_t flags) { return (flags & EASYSERIAL_NO_CHECK) ? 4 : 6; }

size_t EncodeFrame(uint8_t address, uint8_t flags, const BoardPacket& packet, uint8_t* out)
{
    const size_t n = packet.data.size();
    // With 249 data bytes and 6 of overhead the frame is 255 long, the most the length byte can
    // hold.
    if (n > kMaxData) return 0;
    const size_t length = n + FrameOverhead(flags);
    out[0] = address;
    out[1] = static_cast<uint8_t>(length);
    out[2] = packet.seq;
    out[3] = packet.cmd;
    for (size_t i = 0; i < n; ++i) out[4 + i] = packet.data[i];
    if (!(flags & EASYSERIAL_NO_CHECK)) {
        const uint16_t check = FrameCheck(flags, out, n + 4);
        out[n + 4] = static_cast<uint8_t>(check & 0xFF);
        out[n + 5] = static_cast<uint8_t>(check >> 8);
    }
    return length;
}

FrameReceiver::Result FrameReceiver::Feed(uint8_t byte)
{
    if (mHave == 0) {
        if (byte == mAddress) mFrame[mHave++] = byte;
        return Result::NeedMore;
    }
    mFrame[mHave++] = byte;
    if (mHave == 2) {
        // A frame must hold its header and check: a shorter length carries nothing to deliver.
        if (byte < FrameOverhead(mFlags)) {
            mHave = 0;
            return Result::BadLength;
        }
        return Result::NeedMore;
    }
    if (mHave < mFrame[1]) return Result::NeedMore;
    mLength = mHave;
    // Cleared before the check is compared, so the next byte starts a new hunt whatever the
    // result.
    mHave = 0;
    if (!(mFlags & (EASYSERIAL_NO_CHECK | EASYSERIAL_NO_RX_CHECK))) {
        const uint16_t check = FrameCheck(mFlags, mFrame, mLength - 2);
        if (mFrame[mLength - 2] != (check & 0xFF) || mFrame[mLength - 1] != (check >> 8)) return Result::BadCheck;
    }
    return Result::Frame;
}

// On entry the packet must still hold the request's sequence number. The length must be at least
// the overhead or the subtraction wraps; Feed ensures this under the same flags.
void TakeReply(const uint8_t* frame, size_t length, uint8_t flags, BoardPacket& packet, bool* duplicate)
{
    *duplicate = frame[2] == 0 && packet.seq != 0;
    if (!*duplicate) packet.seq = frame[2];
    packet.cmd = frame[3];
    const size_t n = length - FrameOverhead(flags);
    packet.data.assign(frame + 4, frame + 4 + n);
}

} // namespace easyserial
