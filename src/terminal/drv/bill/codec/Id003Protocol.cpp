/*
 * Builds and takes apart the frames exchanged with the validator and reads the contents of two of
 * its replies. EncodeFrame writes a frame into the caller's buffer and Frame wraps it in a vector;
 * FrameReceiver goes the other way, one byte per call, and compares the same Check. Once Feed
 * returns Frame, the receiver's data can go to DecodeEscrow, or a reason code to RejectReasonText.
 * The receiver's buffer is the one state kept here.
 */
#include "drv/bill/codec/Id003Protocol.h"

#include "fwk/util/Checksums.h"

#include <cstring>

namespace id003 {

uint16_t Check(const uint8_t* data, size_t size) { return CRC16_Kermit(0, data, static_cast<uint16_t>(size)); }

size_t EncodeFrame(uint8_t cmd, const uint8_t* data, size_t size, uint8_t* out)
{
    // A refused call leaves out untouched. The limit keeps the length in its byte: 250 data bytes
    // make 255.
    if (size > kMaxData || (size > 0 && !data)) return 0;
    const size_t length = size + kMinFrame;
    out[0] = kSync;
    out[1] = static_cast<uint8_t>(length);
    out[2] = cmd;
    if (size > 0) std::memcpy(out + kHeader, data, size);
    const uint16_t crc = Check(out, size + kHeader);
    out[length - 2] = static_cast<uint8_t>(crc & 0xFF);
    out[length - 1] = static_cast<uint8_t>(crc >> 8);
    return length;
}

std::vector<uint8_t> Frame(uint8_t cmd, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out(kMaxFrame);
    // A refusal gives length 0 and so an empty vector.
    out.resize(EncodeFrame(cmd, data.data(), data.size(), out.data()));
    return out;
}

FrameReceiver::Result FrameReceiver::Feed(uint8_t byte)
{
    if (mCount == 0) {
        if (byte == kSync) mBuffer[mCount++] = byte;
        return Result::NeedMore;
    }
    if (mCount == 1) {
        mLength = byte;
        if (byte < kMinFrame) {
            mCount = 0;
            return Result::BadLength;
        }
    }
    mBuffer[mCount++] = byte;   // mCount < mLength <= 255 here
    if (mCount < 2 || mCount < mLength) return Result::NeedMore;
    // Hunting starts again whether or not the check holds. Buffer and mLength stay, so the
    // accessors work until further bytes are fed.
    mCount = 0;
    // The check leaves out its own two bytes; mLength is at least 5 here, so the subtraction
    // cannot wrap.
    const uint16_t crc = Check(mBuffer, mLength - 2u);
    const uint16_t got = static_cast<uint16_t>(mBuffer[mLength - 2] | (mBuffer[mLength - 1] << 8));
    return crc == got ? Result::Frame : Result::BadCheck;
}

Escrow DecodeEscrow(const uint8_t* data, size_t size, size_t maxBarcode)
{
    Escrow e;
    if (size == 0 || !data) return e;   // NoData
    e.code = data[0];
    if (data[0] == kTicketEscrow) {
        // size counts the code byte too, so a ticket of 18 characters comes with size 19.
        if (size - 1 > maxBarcode) {
            e.kind = Escrow::Kind::BarcodeTooLong;
            return e;
        }
        e.kind = Escrow::Kind::Ticket;
        e.channel = 100;
        e.barcode.assign(reinterpret_cast<const char*>(data + 1), size - 1);
        return e;
    }
    uint8_t code = data[0];
    // 0x71 becomes 0x61 and gives channel 1, while 0x70 itself is not lowered and ends as Unknown.
    // e.code keeps the byte as sent.
    if (code > 0x70) code = static_cast<uint8_t>(code - 0x10);
    if (code >= 0x61 && code <= 0x69) {
        e.kind = Escrow::Kind::Banknote;
        e.channel = code - 0x60;
    } else {
        e.kind = Escrow::Kind::Unknown;
    }
    return e;
}

const char* RejectReasonText(uint8_t reason)
{
    struct Row {
        uint8_t code;
        const char* text;
    };
    static constexpr Row kRows[] = {
        {0x71, "Rejecting bill: Insertion error (Crooked insertion)"},
        {0x72, "Rejecting bill: Magnetic pattern error (Center)"},
        {0x73, "Rejecting bill: While idle, a sensor other than the entrance sensors detected something."},
        {0x74, "Rejecting bill: Data amplitude error."},
        {0x75, "Rejecting bill: Feed error"},
        {0x76, "Rejecting bill: Denomination assessing error"},
        {0x77, "Rejecting bill: Photo pattern error (Marks, tears etc)."},
        {0x78, "Rejecting bill: Photo level error (Sometimes caused by double notes or dirty bills)"},
        {0x79, "Rejecting bill: Bill was disabled by DIP switch or command (Inhibit, direction)."},
        {0x7A, "Rejecting bill: Reserved"},
        {0x7B, "Rejecting bill: Operation error"},
        {0x7C, "Rejecting bill: A bill was detected in the transport assembly at the wrong time."},
        {0x7D, "Rejecting bill: Length error"},
        {0x7E, "Rejecting bill: Color pattern error."},
        {0x91, "Rejecting ticket barcode: Barcode function not set"},
        {0x92, "Rejecting ticket barcode: Unknown code"},
        {0x93, "Rejecting ticket barcode: Character length error"},
        {0x94, "Rejecting ticket barcode: Start bit error"},
        {0x95, "Rejecting ticket barcode: Stop bit error"},
        {0x96, "Rejecting ticket barcode: Not set"},
        {0x9D, "Rejecting ticket barcode: Ticket length error"},
    };
    for (const Row& r : kRows)
        if (r.code == reason) return r.text;
    return nullptr;
}

} // namespace id003
