/*
 * Frames requests to the validator, receives its frames byte by byte and splits a poll reply into
 * events. Frame and FrameReceiver share SspCrc16, which runs from the address byte to the last
 * data byte and leaves out STX. After Feed returns Frame, the data can go to WalkPollReply, which
 * asks EventDataLength how far to step after each code. The receiver alone keeps state between
 * calls.
 */
#include "drv/bill/codec/SspProtocol.h"

#include <array>
#include <cstring>

namespace ssp {

namespace {
constexpr std::array<uint16_t, 256> MakeTable()
{
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t r = static_cast<uint16_t>(i << 8);
        // Entry 1 starts as 0x0100, reaches 0x8000 after seven shifts and becomes 0x8005 with the
        // eighth.
        for (int bit = 0; bit < 8; ++bit) r = static_cast<uint16_t>(r & 0x8000 ? (r << 1) ^ 0x8005 : r << 1);
        t[i] = r;
    }
    return t;
}
constexpr std::array<uint16_t, 256> kCrcTable = MakeTable();
} // namespace

uint16_t SspCrc16(const uint8_t* data, size_t size)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) crc = static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

std::vector<uint8_t> Frame(uint8_t sequence, uint8_t address, const uint8_t* data, size_t size)
{
    if (size == 0 || size > kMaxData || !data) return {};
    std::vector<uint8_t> out(size + 5);
    out[0] = kStx;
    // Only the lowest bit of sequence is sent: sequence 3 with address 0 gives 0x80.
    out[1] = static_cast<uint8_t>(((sequence & 1) << 7) | (address & 0x7F));
    out[2] = static_cast<uint8_t>(size);
    std::memcpy(out.data() + 3, data, size);
    const uint16_t crc = SspCrc16(out.data() + 1, size + 2);
    out[size + 3] = static_cast<uint8_t>(crc & 0xFF);
    out[size + 4] = static_cast<uint8_t>(crc >> 8);
    return out;
}

std::vector<uint8_t> Frame(uint8_t sequence, uint8_t address, const std::vector<uint8_t>& data)
{
    return Frame(sequence, address, data.data(), data.size());
}

FrameReceiver::Result FrameReceiver::Feed(uint8_t byte)
{
    if (mCount == 0) {
        if (byte == kStx) mBuffer[mCount++] = byte;
        return Result::NeedMore;
    }
    if (mCount == 1) {
        // A byte for another address is dropped while the stored STX stays, so the hunt for the
        // address goes on.
        if ((byte & 0x7F) == mAddress) mBuffer[mCount++] = byte;
        return Result::NeedMore;
    }
    mBuffer[mCount++] = byte;   // mCount <= LENGTH + 5 <= kMaxFrame here
    // Until three bytes are in, mBuffer[2] may still hold the LENGTH of an earlier frame, hence
    // the test of mCount first.
    if (mCount < 3 || mCount < size_t{mBuffer[2]} + 5) return Result::NeedMore;
    mCount = 0;
    const size_t n = mBuffer[2];
    const uint16_t crc = SspCrc16(mBuffer + 1, n + 2);
    const uint16_t got = static_cast<uint16_t>(mBuffer[n + 3] | (mBuffer[n + 4] << 8));
    return crc == got ? Result::Frame : Result::BadCheck;
}

int EventDataLength(uint8_t code)
{
    switch (code) {
    case EV_CREDIT:
    case EV_READ:
    case EV_CLEARED_FRONT:
    case EV_CLEARED_CASHBOX:
    case EV_FRAUD: return 1;
    case EV_STACKING:
    case EV_CASSETTE_REMOVED:
    case EV_CASSETTE_REPLACED:
    case EV_E7:
    case EV_JAM_E9:
    case EV_JAM_EA:
    case EV_STACKED:
    case EV_REJECTED:
    case EV_REJECTING:
    case 0xE8:   // disabled
    case 0xF1:   // slave reset
        return 0;
    default: return -1;
    }
}

PollReply WalkPollReply(const uint8_t* data, size_t size)
{
    PollReply r;
    if (size == 0 || !data) {
        r.complete = false;
        return r;
    }
    r.status = data[0];
    size_t i = 1;
    while (i < size) {
        const uint8_t code = data[i++];
        int length = EventDataLength(code);
        // A code of unknown length is read only where nothing can follow it: as the last event
        // with its one data byte, or alone at the end.
        if (length < 0 && size - i <= 1) length = static_cast<int>(size - i);
        // The events read so far are kept. F0 EE 01 CC gives channel 1 for EE and none for CC; F0
        // EE alone lacks its channel byte and ends incomplete.
        if (length < 0 || i + static_cast<size_t>(length) > size) {
            r.complete = false;
            break;
        }
        r.events.push_back({code, length == 1 ? int{data[i]} : -1});
        i += static_cast<size_t>(length);
    }
    return r;
}

} // namespace ssp
