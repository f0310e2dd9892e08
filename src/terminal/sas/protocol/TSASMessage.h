#pragma once
// One SAS message: the bytes of a poll as they arrived, or of an answer as it is built. At most
// 256 bytes; the builders refuse (false, nothing or only what fits added) when a field would not
// fit, and the readers answer 0 or false beyond the message.
//
// Classification takes the station's address A (1..127): a sync poll is 0x80 alone, a general
// poll A|0x80 alone, a long poll starts with an address byte without bit 7 (0 broadcasts).
#include <cstdint>
#include <string>

namespace sas {

class TSASMessage {
public:
    static constexpr int kCapacity = 256;
    enum class Target { Any, This, Other, Broadcast };

    TSASMessage() { Clear(); }

    void Clear();
    int Length() const { return mLength; }
    bool Empty() const { return mLength == 0; }
    const uint8_t* Data() const { return mData; }

    // ---- building ---------------------------------------------------------------------------
    // Appends the byte count times while the length stays at most 256; true when all went in.
    bool Append(uint8_t byte, int count = 1);
    // Refused when the length would reach 256.
    bool AppendBytes(const uint8_t* bytes, int n);
    // Unsigned value in n bytes, least significant first; refused when n > 4 or length + n > 255.
    bool AppendLE(uint64_t value, int n);
    // n bytes of packed BCD; n <= 0 appends nothing and succeeds; refused when length + n would
    // reach 256.
    bool AppendBCD(uint64_t value, int n);
    // A decimal digit text as n bytes of packed BCD: a longer text keeps its last 2n characters, a
    // shorter one is padded with "0" in front. A pair that is not two digits appends 0x00 and makes
    // the result false (the other pairs are still appended).
    bool AppendBCDText(const std::string& text, int n);
    // Each pair c0 c1 of the first count characters appends (c0 * 16 + c1 - 0x30) & 0xFF: turns the
    // nibble text of ReadHexText back into bytes. Refused when length + count would reach 256.
    bool AppendDigitPairs(const std::string& text, int count);
    // A 16-bit value, low byte first; refused when the length is above 254.
    bool AppendCrc(uint16_t value);
    // The CRC of every byte so far, appended low byte first.
    bool AppendCrcOfContent();
    // Overwrites a byte at a position below the length.
    bool SetByte(int position, uint8_t byte);

    // ---- reading ----------------------------------------------------------------------------
    // The byte, or -1 beyond the message.
    int ByteAt(int position) const;
    // Packed BCD, most significant first; 0 when start + n exceeds the length.
    uint64_t ReadBCD(int start, int n) const;
    // Each byte as two characters, '0' + high nibble and '0' + low nibble (BCD gives its digits).
    bool ReadBCDText(int start, int n, std::string* out) const;
    bool ReadHexText(int start, int n, std::string* out) const { return ReadBCDText(start, n, out); }
    bool ReadText(int start, int n, std::string* out) const;
    // 1 to 4 bytes, least significant first.
    bool ReadLE(int start, int n, uint32_t* out) const;
    bool ReadBytes(uint8_t* dest, int start, int n) const;
    bool Equals(const TSASMessage& other) const;
    // "%x " per byte, the byte at the mark written "|%x ".
    std::string HexDump() const;
    // Length at least 2 and the CRC over all bytes but the last two equals them (low byte first).
    bool IsCrcOk() const;

    // ---- classification ---------------------------------------------------------------------
    bool IsSyncPoll() const;
    bool IsGeneralPoll(uint8_t address, Target which = Target::Any) const;
    bool IsLongPoll(uint8_t address, Target which = Target::Any) const;
    // A general or sync poll at length 1; a known long poll at its table length (or, variable,
    // at the third byte + 5). Codes not in the table and fragments never complete.
    bool IsComplete() const;
    // The table kind of a long poll's code; ' ' for anything that is not a long poll.
    char PollType() const;
    // The long poll's code, or -1.
    int Code() const { return mLength >= 2 && (mData[0] & 0x80) == 0 ? mData[1] : -1; }

    // Tick (ms) at which the last byte of a received message arrived.
    uint32_t endTick = 0;
    // The byte that the hex dump marks, -1 for none.
    int mark = -1;

private:
    uint8_t mData[kCapacity];
    int mLength = 0;
};

} // namespace sas
