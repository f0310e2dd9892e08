#pragma once
// The EBDS framing of the MEI and BSCP validators as data: STX 0x02, LEN (data + 5), CTL (bit 0 the
// ACK bit, bits 1-3 the device type, bits 4-6 the message type), the data, ETX 0x03 and the XOR of
// LEN, CTL and the data. A byte-by-byte frame receiver, the status bits of the omnibus replies, and
// the MEI extended note table (entries, values, the note-to-channel map, ticket replies). No port,
// no thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ebds {

constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr size_t kMinFrame = 5;      // no data
constexpr size_t kMaxData = 250;     // LEN is one byte
constexpr size_t kMaxFrame = kMaxData + kMinFrame;

// Message types.
enum MessageType : uint8_t { MT_OMNIBUS = 1, MT_OMNIBUS_REPLY = 2, MT_AUX = 6, MT_EXTENDED = 7 };

// Status bits of the omnibus replies (Data0..Data2).
enum Data0Bit : uint8_t {
    D0_IDLING = 0x01, D0_ACCEPTING = 0x02, D0_ESCROWED = 0x04, D0_STACKING = 0x08, D0_STACKED = 0x10,
    D0_RETURNING = 0x20, D0_RETURNED = 0x40,
};
enum Data1Bit : uint8_t {
    D1_REJECTED = 0x02, D1_JAMMED = 0x04, D1_STACKER_FULL = 0x08, D1_CASSETTE = 0x10, D1_CALIBRATING = 0x40,
};
constexpr uint8_t D2_OUT_OF_SERVICE = 0x04;

// The CTL byte and the checksum of a frame.
uint8_t Control(uint8_t ack, uint8_t deviceType, uint8_t messageType);
uint8_t Checksum(const uint8_t* frame, size_t length);   // XOR of bytes 1 to length - 3

// The frame of the data (at most kMaxData bytes; more give an empty frame).
std::vector<uint8_t> Frame(uint8_t ack, uint8_t deviceType, uint8_t messageType, const uint8_t* data, size_t size);
std::vector<uint8_t> Frame(uint8_t ack, uint8_t deviceType, uint8_t messageType, const std::vector<uint8_t>& data);

// Assembles one frame from bytes fed one at a time. Bytes before STX are skipped (the link refuses
// a first byte other than STX itself); a LEN below 5 is refused at once, before anything is kept.
class FrameReceiver {
public:
    enum class Result { NeedMore, Frame, BadLength, BadEtx, BadCheck };
    Result Feed(uint8_t byte);
    void Reset() { mCount = 0; }
    bool Hunting() const { return mCount == 0; }
    // The frame of the last Result::Frame.
    uint8_t Ack() const { return mBuffer[2] & 1; }
    uint8_t DeviceType() const { return (mBuffer[2] >> 1) & 7; }
    uint8_t MessageType() const { return (mBuffer[2] >> 4) & 7; }
    const uint8_t* Data() const { return mBuffer + 3; }
    size_t DataSize() const { return mLength - kMinFrame; }
    uint8_t Length() const { return mLength; }

private:
    uint8_t mBuffer[kMaxFrame + 1] = {};
    size_t mCount = 0;
    uint8_t mLength = 0;
};

// ---- MEI extended notes --------------------------------------------------------------------------
constexpr size_t kNoteEntry = 17;       // currency (3), base value (3 digits), sign, exponent (2), attributes (8)
constexpr int kMaxChannels = 14;
constexpr int kMaxNotes = 128;
constexpr int kTicketIndex = 127;
constexpr size_t kTicketSize = 18;
constexpr size_t kNoteReply = 25;       // type 7: sub-type, status (6), index, entry (17)
constexpr size_t kTicketReply = 35;     // type 7 sub-type 1: sub-type, status (6), ticket (18), 10 more

using NoteEntry = std::vector<uint8_t>;  // kNoteEntry bytes

// The value of an entry: base × 10^exponent ('+') or base × 10^-exponent, cut to an integer; digits
// that are not digits count 0, and a value past the int range is held at its largest value.
int64_t NoteValue(const uint8_t* entry);

// The channel of each entry (0 to 13): distinct values get channels in the order of their first
// appearance; from a fifteenth distinct value on, entries get -1. *overflowAt: the table position of
// the entry that found no channel, -1 when all fit.
std::vector<int> ChannelMap(const std::vector<NoteEntry>& table, int* overflowAt = nullptr);

// The table position of the first entry whose bytes 0-8 and 10-16 equal those of entry (byte 9 is
// not compared); -1 when none does.
int FindNote(const std::vector<NoteEntry>& table, const uint8_t* entry);

// The note enables of the extended note mode (type 7, sub-type 3; 23 bytes): 03, the omnibus bytes
// 7F 1C 12, then 19 bytes of enable bits, seven a byte (bit k of byte n for the note of table
// position 7n + k). A note is enabled unless its channel (channels, by table position) has its bit
// clear in channelsTaken; a note without a channel (past the fourteenth value) stays enabled. An
// empty table enables notes 1 to 21 (7F 7F 7F), as before the validator has listed its notes.
constexpr size_t kNoteEnablesSize = 23;
std::vector<uint8_t> NoteEnables(const std::vector<int>& channels, uint16_t channelsTaken);

// Whether the 18 bytes at data 7 to 24 of a note query reply are all zero (the table's end).
bool IsTableEnd(const uint8_t* reply, size_t size);

// ---- MEI poll replies ------------------------------------------------------------------------------
// Where the status bytes of a reply are: the offset of Data0 in the reply data, -1 when the reply is
// none the poll accepts (type 2 of 6 bytes: 0; type 7 of 25 bytes, or of 35 bytes with sub-type 1: 1).
int StatusOffset(uint8_t messageType, const uint8_t* data, size_t size);

// The note a reported status names: 6 bytes, Data2 bits 3-5 as a table position; 25 bytes, the entry
// that matches data 8 to 24 (-1 when none); 35 bytes, kTicketIndex with the ticket number copied.
// -1 for any other reply.
int IdentifyNote(const std::vector<NoteEntry>& table, const uint8_t* data, size_t size, std::string* ticket);

} // namespace ebds
