/*
 * Builds and checks EBDS frames and interprets the note data in replies. Frame adds length,
 * control byte and checksum to outgoing data; FrameReceiver collects an incoming frame byte by
 * byte and applies the same checksum. The note table ties the rest together: ChannelMap gives its
 * entries channels, NoteEnables turns those into enable bits, and FindNote leads from a reported
 * note back to its entry.
 */
#include "drv/bill/codec/EbdsProtocol.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ebds {

// Bit 0 is the ack, bits 1 to 3 the device type, bits 4 to 6 the message type: ack 1, device 0,
// type 2 give 0x21.
uint8_t Control(uint8_t ack, uint8_t deviceType, uint8_t messageType)
{
    return static_cast<uint8_t>((ack & 1) | ((deviceType & 7) << 1) | ((messageType & 7) << 4));
}

// Leaves out STX, ETX and the checksum itself: for a length of 8 it covers frame[1] to frame[5].
uint8_t Checksum(const uint8_t* frame, size_t length)
{
    uint8_t x = 0;
    for (size_t i = 1; i + 2 < length; ++i) x ^= frame[i];
    return x;
}

std::vector<uint8_t> Frame(uint8_t ack, uint8_t deviceType, uint8_t messageType, const uint8_t* data, size_t size)
{
    if (size > kMaxData || (size > 0 && !data)) return {};
    std::vector<uint8_t> out(size + kMinFrame);
    out[0] = kStx;
    out[1] = static_cast<uint8_t>(out.size());
    out[2] = Control(ack, deviceType, messageType);
    if (size > 0) std::memcpy(out.data() + 3, data, size);
    out[out.size() - 2] = kEtx;
    out[out.size() - 1] = Checksum(out.data(), out.size());
    return out;
}

std::vector<uint8_t> Frame(uint8_t ack, uint8_t deviceType, uint8_t messageType, const std::vector<uint8_t>& data)
{
    return Frame(ack, deviceType, messageType, data.data(), data.size());
}

FrameReceiver::Result FrameReceiver::Feed(uint8_t byte)
{
    if (mCount == 0) {
        if (byte == kStx) mBuffer[mCount++] = byte;
        return Result::NeedMore;
    }
    if (mCount == 1) {
        // A length below the minimum would put the ETX and checksum positions outside the frame.
        // The byte is dropped, and the search for STX resumes with the next one.
        if (byte < kMinFrame) {
            mLength = byte;
            mCount = 0;
            return Result::BadLength;
        }
        mLength = byte;
    }
    mBuffer[mCount++] = byte;   // mCount < mLength <= 255 here
    if (mCount < 2 || mCount < mLength) return Result::NeedMore;
    mCount = 0;
    if (mBuffer[mLength - 2] != kEtx) return Result::BadEtx;
    return Checksum(mBuffer, mLength) == mBuffer[mLength - 1] ? Result::Frame : Result::BadCheck;
}

namespace {
// A character that is no digit counts as 0, so "1A5" gives 105.
int64_t Digits(const uint8_t* p, size_t n)
{
    int64_t v = 0;
    for (size_t i = 0; i < n; ++i) v = v * 10 + (p[i] >= '0' && p[i] <= '9' ? p[i] - '0' : 0);
    return v;
}
} // namespace

// Three digits, a sign and a two-digit exponent: "005", '+', "01" give 50, and "050", '-', "01"
// give 5. The cap at each step keeps an exponent of up to 99 from overflowing.
int64_t NoteValue(const uint8_t* entry)
{
    constexpr int64_t kMax = std::numeric_limits<int>::max();
    int64_t value = Digits(entry + 3, 3);
    const int64_t exponent = Digits(entry + 7, 2);
    for (int64_t i = 0; i < exponent && value != 0; ++i) {
        if (entry[6] == '+') value = std::min(value * 10, kMax);
        else value /= 10;
    }
    return value;
}

// Entries of equal value share a channel: 5, 10, 5, 20 give 0, 1, 0, 2. An entry that is too short
// keeps -1 but still holds its place, so map and table indexes agree.
std::vector<int> ChannelMap(const std::vector<NoteEntry>& table, int* overflowAt)
{
    std::vector<int> map(table.size(), -1);
    std::vector<int64_t> values;
    if (overflowAt) *overflowAt = -1;
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].size() < kNoteEntry) continue;
        const int64_t v = NoteValue(table[i].data());
        const auto at = std::find(values.begin(), values.end(), v);
        if (at != values.end()) {
            map[i] = static_cast<int>(at - values.begin());
            continue;
        }
        if (values.size() == kMaxChannels) {
            if (overflowAt) *overflowAt = static_cast<int>(i);
            break;   // this entry and every later one keep no channel
        }
        values.push_back(v);
        map[i] = static_cast<int>(values.size() - 1);
    }
    return map;
}

// Byte 9 is left out of the comparison. The entry must have 17 readable bytes, as its size is not
// passed.
int FindNote(const std::vector<NoteEntry>& table, const uint8_t* entry)
{
    for (size_t i = 0; i < table.size(); ++i) {
        const NoteEntry& e = table[i];
        if (e.size() >= kNoteEntry && std::memcmp(e.data(), entry, 9) == 0 && std::memcmp(e.data() + 10, entry + 10, 7) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<uint8_t> NoteEnables(const std::vector<int>& channels, uint16_t channelsTaken)
{
    std::vector<uint8_t> message(kNoteEnablesSize, 0);
    message[0] = 0x03;
    message[1] = 0x7F;
    message[2] = 0x1C;
    message[3] = 0x12;
    if (channels.empty()) {
        message[4] = message[5] = message[6] = 0x7F;
        return message;
    }
    const size_t notes = std::min(channels.size(), (kNoteEnablesSize - 4) * 7);
    for (size_t at = 0; at < notes; ++at) {
        const int channel = channels[at];
        // A note past the fourteen channels has none to inhibit: it is offered (with no money
        // code) as the validator lists it, and the station gives it back.
        if (channel < 0 || channel >= kMaxChannels || ((channelsTaken >> channel) & 1) != 0)
            message[4 + at / 7] = static_cast<uint8_t>(message[4 + at / 7] | (1 << (at % 7)));
    }
    return message;
}

bool IsTableEnd(const uint8_t* reply, size_t size)
{
    if (size < kNoteReply) return false;
    return std::all_of(reply + 7, reply + 25, [](uint8_t b) { return b == 0; });
}

int StatusOffset(uint8_t messageType, const uint8_t* data, size_t size)
{
    if (messageType == MT_OMNIBUS_REPLY && size == 6) return 0;
    // The size is tested before data[0] is read. In extended replies the status starts one byte
    // later.
    if (messageType == MT_EXTENDED && (size == kNoteReply || (size == kTicketReply && data[0] == 1))) return 1;
    return -1;
}

int IdentifyNote(const std::vector<NoteEntry>& table, const uint8_t* data, size_t size, std::string* ticket)
{
    // Bits 3 to 5 of the third byte hold the note number: 0x28 gives 5. The table is not consulted
    // here.
    if (size == 6) return (data[2] >> 3) & 7;
    if (size == kNoteReply) return FindNote(table, data + 8);
    if (size == kTicketReply) {
        if (ticket) ticket->assign(reinterpret_cast<const char*>(data + 7), kTicketSize);
        return kTicketIndex;
    }
    return -1;
}

} // namespace ebds
