/*
 * Holds one message of the SAS line in a fixed buffer: the append methods build it at the end, the
 * read methods take fields out by position, and the predicates sort polls by their first byte and
 * check length and CRC. No read goes past mLength. The CRC covers all content before it, so it has
 * to go in last. TSASFramer appends received bytes singly and asks IsComplete after each one to
 * find the message's end.
 */
#include "sas/protocol/TSASMessage.h"

#include "sas/protocol/SASCodec.h"
#include "sas/protocol/SASPollTable.h"

#include <cstdio>
#include <cstring>

namespace sas {

void TSASMessage::Clear()
{
    // The framer clears its message as soon as the sink returns, so a sink that wants to keep the
    // bytes must copy them.
    std::memset(mData, 0, sizeof mData);
    mLength = 0;
    mark = -1;
    endTick = 0;
}

bool TSASMessage::Append(uint8_t byte, int count)
{
    // When the buffer fills part way through, the copies already stored stay in the message
    // although the result is false.
    for (int i = 0; i < count; ++i) {
        if (mLength >= kCapacity)
            return false;
        mData[mLength++] = byte;
    }
    return true;
}

bool TSASMessage::AppendBytes(const uint8_t* bytes, int n)
{
    // Unlike Append, this refuses the last free byte of the buffer, and on refusal nothing is
    // added.
    if (n < 0 || mLength + n >= kCapacity)
        return false;
    if (n > 0)
        std::memcpy(mData + mLength, bytes, static_cast<size_t>(n));
    mLength += n;
    return true;
}

bool TSASMessage::AppendLE(uint64_t value, int n)
{
    if (n < 0 || n > 4 || mLength + n > kCapacity - 1)
        return false;
    // Low byte first, and value bits above n bytes are dropped: 0x1234 with n = 2 gives 34 12.
    for (int i = 0; i < n; ++i)
        mData[mLength++] = static_cast<uint8_t>(value >> (8 * i));
    return true;
}

bool TSASMessage::AppendBCD(uint64_t value, int n)
{
    if (n <= 0)
        return true;
    if (mLength + n >= kCapacity)
        return false;
    EncodeBCD(value, n, mData + mLength);
    mLength += n;
    return true;
}

bool TSASMessage::AppendBCDText(const std::string& text, int n)
{
    if (n <= 0)
        return true;
    if (mLength + n >= kCapacity)
        return false;
    const size_t width = static_cast<size_t>(n) * 2;
    // The rightmost digits win and short texts get leading zeros: for n = 2, "12345" becomes 23 45
    // and "7" becomes 00 07.
    std::string digits = text.size() > width ? text.substr(text.size() - width) : std::string(width - text.size(), '0') + text;
    bool ok = true;
    for (size_t i = 0; i < width; i += 2) {
        const char a = digits[i], b = digits[i + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') {
            // A pair with a non-digit is stored as 00, so the field keeps its n bytes and later
            // fields their positions even when the result is false.
            ok = false;
            mData[mLength++] = 0;
        } else {
            mData[mLength++] = static_cast<uint8_t>((a - '0') << 4 | (b - '0'));
        }
    }
    return ok;
}

bool TSASMessage::AppendDigitPairs(const std::string& text, int count)
{
    // count is in characters, two to a byte; an odd last character is left out.
    if (count < 0 || mLength + count >= kCapacity)
        return false;
    for (int i = 0; i + 1 < count && static_cast<size_t>(i + 1) < text.size(); i += 2) {
        const int c0 = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
        const int c1 = static_cast<uint8_t>(text[static_cast<size_t>(i) + 1]);
        // The high nibble of the first digit falls away in the mask: "12" gives 0x310 + 0x32 -
        // 0x30 = 0x312, stored as 0x12.
        mData[mLength++] = static_cast<uint8_t>((c0 * 16 + c1 - 0x30) & 0xFF);
    }
    return true;
}

bool TSASMessage::AppendCrc(uint16_t value)
{
    if (mLength > kCapacity - 2)
        return false;
    mData[mLength++] = static_cast<uint8_t>(value & 0xFF);
    mData[mLength++] = static_cast<uint8_t>(value >> 8);
    return true;
}

bool TSASMessage::AppendCrcOfContent()
{
    return AppendCrc(SASCrc16(mData, static_cast<size_t>(mLength)));
}

bool TSASMessage::SetByte(int position, uint8_t byte)
{
    if (position < 0 || position >= mLength)
        return false;
    // Changing a byte the CRC covers after the CRC was appended makes IsCrcOk fail.
    mData[position] = byte;
    return true;
}

int TSASMessage::ByteAt(int position) const
{
    return position >= 0 && position < mLength ? mData[position] : -1;
}

uint64_t TSASMessage::ReadBCD(int start, int n) const
{
    // A range outside the message reads as 0, the same as a stored zero.
    if (start < 0 || n < 0 || start + n > mLength)
        return 0;
    return DecodeBCD(mData + start, n);
}

bool TSASMessage::ReadBCDText(int start, int n, std::string* out) const
{
    if (out == nullptr || start < 0 || n < 0 || start + n > mLength)
        return false;
    out->clear();
    for (int i = start; i < start + n; ++i) {
        // Nibbles above 9 are not rejected: 0x1A reads as "1:".
        out->push_back(static_cast<char>(0x30 + (mData[i] >> 4)));
        out->push_back(static_cast<char>(0x30 + (mData[i] & 0x0F)));
    }
    return true;
}

bool TSASMessage::ReadText(int start, int n, std::string* out) const
{
    if (out == nullptr || start < 0 || n < 0 || start + n > mLength)
        return false;
    out->assign(reinterpret_cast<const char*>(mData + start), static_cast<size_t>(n));
    return true;
}

bool TSASMessage::ReadLE(int start, int n, uint32_t* out) const
{
    if (out == nullptr || n < 1 || n > 4 || start < 0 || start + n > mLength)
        return false;
    uint32_t v = 0;
    // Starts at the highest byte, so 34 12 reads back as 0x1234.
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | mData[start + i];
    *out = v;
    return true;
}

bool TSASMessage::ReadBytes(uint8_t* dest, int start, int n) const
{
    if (dest == nullptr || start < 0 || n < 0 || start + n > mLength)
        return false;
    std::memcpy(dest, mData + start, static_cast<size_t>(n));
    return true;
}

bool TSASMessage::Equals(const TSASMessage& other) const
{
    // mark and endTick do not count.
    return mLength == other.mLength && std::memcmp(mData, other.mData, static_cast<size_t>(mLength)) == 0;
}

std::string TSASMessage::HexDump() const
{
    std::string text;
    text.reserve(static_cast<size_t>(mLength) * 4);
    char item[8];
    for (int i = 0; i < mLength; ++i) {
        std::snprintf(item, sizeof item, i == mark ? "|%x " : "%x ", mData[i]);
        text += item;
    }
    return text;
}

bool TSASMessage::IsCrcOk() const
{
    if (mLength < 2)
        return false;
    const uint16_t crc = SASCrc16(mData, static_cast<size_t>(mLength - 2));
    return mData[mLength - 2] == (crc & 0xFF) && mData[mLength - 1] == (crc >> 8);
}

bool TSASMessage::IsSyncPoll() const
{
    return mLength == 1 && mData[0] == 0x80;
}

bool TSASMessage::IsGeneralPoll(uint8_t address, Target which) const
{
    // 0x80 alone is the sync poll, so address 0 never matches here.
    if (mLength != 1 || IsSyncPoll() || (mData[0] & 0x80) == 0)
        return false;
    const bool mine = mData[0] == (address | 0x80);
    switch (which) {
    case Target::This: return mine;
    case Target::Other: return !mine;
    case Target::Broadcast: return false;
    case Target::Any: break;
    }
    return true;
}

bool TSASMessage::IsLongPoll(uint8_t address, Target which) const
{
    if (mLength < 2 || (mData[0] & 0x80) != 0)
        return false;
    switch (which) {
    case Target::This: return mData[0] == address;
    // For a nonzero address this includes broadcasts.
    case Target::Other: return mData[0] != address;
    case Target::Broadcast: return mData[0] == 0;
    case Target::Any: break;
    }
    return true;
}

bool TSASMessage::IsComplete() const
{
    if (mLength == 0)
        return false;
    if ((mData[0] & 0x80) != 0)
        return mLength == 1;
    if (mLength < 2)
        return false;
    const TSASPollInfo& info = SASPollInfo(mData[1]);
    if (info.length > 0)
        return mLength == info.length;
    // The length byte leaves out address, command, itself and the two CRC bytes: a value of 2
    // means 7 bytes in all.
    if (info.length == -1)
        return mLength >= 3 && mLength == mData[2] + 5;
    // With no usable length in the table, only the framer's gap or a full buffer ends the message.
    return false;
}

char TSASMessage::PollType() const
{
    return Code() < 0 ? ' ' : SASPollInfo(static_cast<uint8_t>(Code())).type;
}

} // namespace sas
