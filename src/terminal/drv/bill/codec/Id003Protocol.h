#pragma once
// The JCM ID003 protocol as data: frames (SYNC 0xFC, LNG = data + 5, CMD, DATA, CRC-16/KERMIT of
// SYNC..DATA low byte first), a byte-by-byte frame receiver, and the decoding of the validator's
// status replies (escrow contents, reject reasons). No port, no thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace id003 {

constexpr uint8_t kSync = 0xFC;
constexpr size_t kHeader = 3;        // SYNC, LNG, CMD
constexpr size_t kMinFrame = 5;      // no data
constexpr size_t kMaxData = 250;
constexpr size_t kMaxFrame = kMaxData + 5;

// Host commands.
enum Command : uint8_t {
    CMD_STATUS = 0x11, CMD_RESET = 0x40, CMD_STACK1 = 0x41, CMD_STACK2 = 0x42, CMD_RETURN = 0x43, CMD_HOLD = 0x44,
    CMD_ACK = 0x50, CMD_VERSION = 0x88, CMD_BOOT_VERSION = 0x89, CMD_ENABLE = 0xC0, CMD_SECURITY = 0xC1,
    CMD_INHIBIT = 0xC3, CMD_BARCODE = 0xC6, CMD_BAR_INHIBIT = 0xC7,
};
// Validator status and reply codes.
enum Status : uint8_t {
    ST_IDLING = 0x11, ST_ACCEPTING = 0x12, ST_ESCROW = 0x13, ST_STACKING = 0x14, ST_VEND_VALID = 0x15,
    ST_STACKED = 0x16, ST_REJECTING = 0x17, ST_RETURNING = 0x18, ST_HOLDING = 0x19, ST_DISABLED = 0x1A,
    ST_INITIALIZE = 0x1B, ST_POWER_UP = 0x40, ST_POWER_UP_ACCEPTOR = 0x41, ST_POWER_UP_STACKER = 0x42,
    ST_STACKER_FULL = 0x43, ST_STACKER_OPEN = 0x44, ST_JAM_ACCEPTOR = 0x45, ST_JAM_STACKER = 0x46, ST_PAUSE = 0x47,
    ST_CHEATED = 0x48, ST_FAILURE = 0x49, ST_COMM_ERROR = 0x4A, ST_INVALID_COMMAND = 0x4B, ST_ACK = 0x50,
};
constexpr uint8_t kTicketEscrow = 0x6F;   // escrow data: a barcode ticket, its characters follow

// The check of the bytes (CRC-16/KERMIT, CRC16_Kermit of fwk/util/Checksums.h with seed 0).
uint16_t Check(const uint8_t* data, size_t size);

// Writes the frame of cmd and data (at most kMaxData bytes) into out (kMaxFrame bytes); its
// length, or 0 when the data do not fit.
size_t EncodeFrame(uint8_t cmd, const uint8_t* data, size_t size, uint8_t* out);
std::vector<uint8_t> Frame(uint8_t cmd, const std::vector<uint8_t>& data = {});

// Assembles one frame from bytes fed one at a time: bytes before SYNC are skipped, the length
// byte is checked before anything is kept (below 5: the frame is refused at once), and the
// check is compared when the frame is complete.
class FrameReceiver {
public:
    enum class Result { NeedMore, Frame, BadLength, BadCheck };
    Result Feed(uint8_t byte);
    // Back to hunting SYNC.
    void Reset() { mCount = 0; }
    bool Hunting() const { return mCount == 0; }
    // The frame of the last Result::Frame.
    uint8_t Command() const { return mBuffer[2]; }
    const uint8_t* Data() const { return mBuffer + kHeader; }
    size_t DataSize() const { return mLength - kMinFrame; }
    // The length byte of the last BadLength.
    uint8_t Length() const { return mLength; }

private:
    uint8_t mBuffer[kMaxFrame + 1] = {};
    size_t mCount = 0;
    uint8_t mLength = 0;
};

// What an escrow status (0x13) holds.
struct Escrow {
    enum class Kind { Banknote, Ticket, Unknown, NoData, BarcodeTooLong };
    Kind kind = Kind::NoData;
    int channel = 0;          // 1..9 for a banknote, 100 for a ticket, 0 otherwise
    std::string barcode;      // a ticket's characters
    uint8_t code = 0;         // the denomination code as sent
};
// Decodes escrow data: 0x61..0x69 are channels 1 to 9 (a code above 0x70 is lowered by 0x10
// first), 0x6F a ticket whose characters follow (at most maxBarcode of them). An unknown code, no
// data or a longer barcode name no item: channel 0.
Escrow DecodeEscrow(const uint8_t* data, size_t size, size_t maxBarcode);

// The text printed for a reject reason; nullptr for a code the table does not list.
const char* RejectReasonText(uint8_t reason);

} // namespace id003
