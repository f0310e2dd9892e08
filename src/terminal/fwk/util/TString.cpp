/*
 * Holds a byte string in one zero-terminated buffer. Most changes run through Set and Append,
 * which ask Reserve for room and then copy; PadLeft shifts the text itself and SetHex puts a new
 * buffer in place. mLength must match the terminator and stay within mCapacity, so a write through
 * GetBuffer that changes the text's length leaves mLength stale. Growth and the destructor release
 * the buffer with free, so it must come from malloc. When Reserve gets no memory, the old text
 * stays.
 */
#include "fwk/util/TString.h"

#include "fwk/util/Checksums.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Serialises the copies of strings that the host-link threads share.
std::mutex& CopyMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The mask keeps the result within a nibble whatever the character: '7' gives 7, but 'A' lies 17
// above '0' and gives 1, so callers must supply decimal digits.
int BcdDigit(char c)
{
    return (c - '0') & 0x0F;
}

} // namespace

TString::TString()
{
    // Even an empty text gets its one byte, so GetString gives "" and not null unless memory runs
    // out.
    Reserve(0);
}

TString::TString(const TString& other)
{
    Set(other.mBuffer);
}

TString::TString(const char* text)
{
    Set(text);
}

TString::TString(int value)
{
    SetNumber(value);
}

TString::TString(unsigned value)
{
    SetNumber(value);
}

TString::TString(unsigned long value)
{
    SetNumber(value);
}

TString::~TString()
{
    std::free(mBuffer);
    mBuffer = nullptr;
}

TString& TString::operator=(const char* text)
{
    Set(text);
    return *this;
}

TString& TString::operator=(const TString& other)
{
    if (this != &other)
        Set(other.mBuffer);
    return *this;
}

TString& TString::operator=(char c)
{
    const char text[2] = {c, '\0'};
    Set(text);
    return *this;
}

TString& TString::operator=(int value)
{
    SetNumber(value);
    return *this;
}

int TString::Compare(const char* text) const
{
    // A null on either side compares as the empty text.
    return std::strcmp(mBuffer ? mBuffer : "", text ? text : "");
}

// The position counts from the beginning of the text, not from start: looking for "a" from 1 in
// "abca" gives 3. A start at or past the end finds nothing, not even an empty pattern.
int TString::Find(const char* pattern, int start) const
{
    if (!mBuffer || !pattern)
        return -1;
    if (start < 0)
        start = 0;
    if (start >= mLength)
        return -1;
    const char* hit = std::strstr(mBuffer + start, pattern);
    return hit ? static_cast<int>(hit - mBuffer) : -1;
}

int TString::Count(const char* pattern) const
{
    // An empty pattern must be refused here: it would match at the same place forever, as the
    // search goes on by the pattern's length. "aa" in "aaaa" counts 2.
    if (!mBuffer || !pattern || !*pattern)
        return 0;
    const std::size_t n = std::strlen(pattern);
    int count = 0;
    for (const char* p = std::strstr(mBuffer, pattern); p; p = std::strstr(p + n, pattern))
        ++count;
    return count;
}

// Only ever grows the buffer, to exactly len plus the terminator, and keeps the text and mLength.
// Growth moves the buffer, so pointers taken from GetString before the call may no longer be used.
char* TString::Reserve(int len)
{
    if (len < 0)
        len = 0;
    if (!mBuffer) {
        mBuffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(len) + 1));
        mLength = 0;
        if (!mBuffer) {
            mCapacity = 0;
            return nullptr;
        }
        mBuffer[0] = '\0';
        mCapacity = len;
        return mBuffer;
    }
    if (mCapacity < len) {
        char* grown = static_cast<char*>(std::malloc(static_cast<std::size_t>(len) + 1));
        if (!grown)
            return nullptr;
        std::memcpy(grown, mBuffer, static_cast<std::size_t>(mLength) + 1);
        std::free(mBuffer);
        mBuffer = grown;
        mCapacity = len;
    }
    return mBuffer;
}

bool TString::Set(const char* text)
{
    if (!text)
        text = "";
    // The text may be a part of our own buffer; a growth would free it under us.
    if (mBuffer && text >= mBuffer && text <= mBuffer + mCapacity)
        return Set(std::string(text).c_str());
    const std::size_t n = std::strlen(text);
    if (!Reserve(static_cast<int>(n)))
        return false;
    std::memmove(mBuffer, text, n + 1);
    mLength = static_cast<int32_t>(n);
    return true;
}

bool TString::Append(const char* text)
{
    // Appending nothing still makes sure that a buffer exists.
    if (!text || !*text)
        return mBuffer != nullptr || Reserve(0) != nullptr;
    // As in Set, text from the own buffer is copied first, since Reserve may free it and the
    // copying would overwrite its terminator. Appending the tail from position 1 of "abc" gives
    // "abcbc".
    if (mBuffer && text >= mBuffer && text <= mBuffer + mCapacity)
        return Append(std::string(text).c_str());
    const std::size_t n = std::strlen(text);
    if (!Reserve(mLength + static_cast<int>(n)))
        return false;
    std::memcpy(mBuffer + mLength, text, n + 1);
    mLength += static_cast<int32_t>(n);
    return true;
}

bool TString::Append(char c)
{
    const char text[2] = {c, '\0'};
    return Append(text);
}

// count is the number of copies, not a target width: "42" with "0" three times becomes "00042". An
// empty text or a count of 0 or less changes nothing and succeeds.
bool TString::PadLeft(const char* text, int count)
{
    if (count <= 0 || !text || !*text)
        return true;
    // The copy is needed because text may lie in this buffer, which Reserve can free and the shift
    // below overwrites.
    const std::string copy(text);
    const int n = static_cast<int>(copy.size());
    const int added = count * n;
    if (!Reserve(mLength + added + 1))
        return false;
    std::memmove(mBuffer + added, mBuffer, static_cast<std::size_t>(mLength) + 1);
    for (int i = 0; i < count; ++i)
        std::memcpy(mBuffer + i * n, copy.data(), static_cast<std::size_t>(n));
    mLength += added;
    return true;
}

bool TString::Clear()
{
    // The buffer keeps its capacity, so filling the string again up to that length allocates
    // nothing.
    if (mCapacity > 0 && mBuffer) {
        mBuffer[0] = '\0';
        mLength = 0;
        return true;
    }
    return Set("");
}

int TString::Format(const char* fmt, ...)
{
    if (!fmt)
        return 0;
    char work[16384];
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The first vsnprintf uses up args; the second pass for a long result needs this untouched
    // copy.
    va_copy(again, args);
    const int n = std::vsnprintf(work, sizeof(work), fmt, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return 0;
    }
    // n leaves out the terminator, so 16383 characters still fit and 16384 take the second pass.
    // Formatting outside mBuffer also lets the arguments point into this string's own text.
    if (static_cast<std::size_t>(n) < sizeof(work)) {
        va_end(again);
        Set(work);
        return n;
    }
    // Longer than the work buffer: format again into room of the exact size rather than cut it.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, again);
    va_end(again);
    Set(big.c_str());
    return n;
}

bool TString::SetNumber(int value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%d", value);
    return Set(text);
}

bool TString::SetNumber(unsigned value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%u", value);
    return Set(text);
}

bool TString::SetNumber(unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%lu", value);
    return Set(text);
}

// Stores the character itself, not its code: '7' gives "7". A zero character gives the empty text.
bool TString::SetNumber(char value)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%c", value);
    return Set(text);
}

bool TString::SetNumber(long value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%ld", value);
    return Set(text);
}

// The lock helps only when the reading side uses CopyLocked; a plain Set or copy of the same
// string does not take the mutex.
bool TString::SetLocked(const char* text)
{
    std::lock_guard<std::mutex> lock(CopyMutex());
    return Set(text);
}

// With "ABCDE", Mid(3, 10) gives "DE", Mid(9, -1) is empty and Mid(-1, 2) gives "AB": a negative
// start moves to 0 without shortening count. Negative counts other than -1 give an empty text.
TString TString::Mid(int start, int count) const
{
    TString out;
    if (start < 0)
        start = 0;
    if (start > mLength)
        start = mLength;
    const int remaining = mLength - start;
    if (count == -1 || count > remaining)
        count = remaining;
    if (count <= 0 || !mBuffer)
        return out;
    out.Set(std::string(mBuffer + start, static_cast<std::size_t>(count)).c_str());
    return out;
}

TString TString::CopyLocked(const TString& source)
{
    std::lock_guard<std::mutex> lock(CopyMutex());
    return TString(source);
}

// With ";" the text "a;;b" yields "a", an empty token and "b", then false. The token is cleared
// first, so it is empty after false. It must be another string than this one, whose text would be
// lost by that clearing.
bool TString::Subtract(const char* delimiter, TString* token)
{
    if (token)
        token->Clear();
    const int pos = (delimiter && *delimiter) ? Find(delimiter, 0) : -1;
    if (pos >= 0) {
        if (token)
            token->Set(std::string(mBuffer, static_cast<std::size_t>(pos)).c_str());
        Set(std::string(mBuffer + pos + 1).c_str());
        return true;
    }
    if (IsEmpty())
        return false;
    if (token)
        token->Set(mBuffer);
    Clear();
    return true;
}

bool TString::ToInt(int32_t& out) const
{
    out = mBuffer ? std::atoi(mBuffer) : 0;
    return true;
}

bool TString::ToInt(int32_t* out) const
{
    if (out)
        ToInt(*out);
    return true;
}

int32_t TString::ToInt() const
{
    int32_t v = 0;
    ToInt(v);
    return v;
}

bool TString::ToLong(int64_t& out) const
{
    out = mBuffer ? std::atol(mBuffer) : 0;
    return true;
}

bool TString::ToLong(int64_t* out) const
{
    if (out)
        ToLong(*out);
    return true;
}

bool TString::ToDouble(double& out) const
{
    out = mBuffer ? std::atof(mBuffer) : 0.0;
    return true;
}

// One digit is enough: "A" gives 10. Reading stops at the first character that is no hex digit, so
// "4G" gives 4 and true. On false, out is untouched.
bool TString::ParseHexByte(unsigned char& out) const
{
    if (!mBuffer || mLength > 2)
        return false;
    unsigned v = 0;
    if (std::sscanf(mBuffer, "%2x", &v) != 1)
        return false;
    out = static_cast<unsigned char>(v);
    return true;
}

bool TString::ParseHex(int& out) const
{
    unsigned v = 0;
    if (!mBuffer || std::sscanf(mBuffer, "%x", &v) != 1)
        return false;
    out = static_cast<int>(v);
    return true;
}

// A bad digit cannot be told from '0' here, so GetHexByteAt and HexToBytes do not report one.
int TString::HexDigitValue(char c)
{
    const int value = HexDigitOf(c);
    return value < 0 ? 0 : value;
}

bool TString::GetHexByteAt(int pos, unsigned char& out) const
{
    if (pos < 0 || pos + 1 >= mLength)
        return false;
    out = static_cast<unsigned char>(16 * HexDigitValue(mBuffer[pos]) + HexDigitValue(mBuffer[pos + 1]));
    return true;
}

// An odd last digit is dropped: "ABC" gives the single byte 0xAB. Decoded bytes may be 0, so the
// caller must take the size from Length() / 2 and not from strlen.
bool TString::HexToBytes(char** out) const
{
    const int n = mLength / 2;
    char* bytes = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
    if (!bytes)
        return false;
    for (int i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(16 * HexDigitValue(mBuffer[2 * i]) + HexDigitValue(mBuffer[2 * i + 1]));
    bytes[n] = '\0';
    *out = bytes;
    return true;
}

// The bytes 1A 05 FF become "1a05ff" with length 6. Narrow suits values 0 to 15, as one digit is
// copied per byte. The old buffer is freed only after the dump is complete, so data may point into
// it, and false leaves the text unchanged.
bool TString::SetHex(const char* data, int size, bool narrow)
{
    if (size <= 0 || !data)
        return false;
    const int digits = narrow ? 1 : 2;
    char* dump = static_cast<char*>(std::malloc(static_cast<std::size_t>(size) * digits + 1));
    if (!dump)
        return false;
    char scratch[8];
    for (int i = 0; i < size; ++i) {
        // Without the cast a byte of 0xFF in a signed char would widen and print as ffffffff.
        std::snprintf(scratch, sizeof(scratch), narrow ? "%1x" : "%02x", static_cast<unsigned char>(data[i]));
        std::memcpy(dump + i * digits, scratch, static_cast<std::size_t>(digits));
    }
    dump[size * digits] = '\0';
    std::free(mBuffer);
    mBuffer = dump;
    mLength = mCapacity = size * digits;
    return true;
}

// pos names the low digit: in "123", position 2 gives 0x23 and position 0 gives 0x01. Outside the
// text the result is 0, which ToBcd relies on for its leading bytes.
unsigned char TString::BcdByteAt(int pos) const
{
    if (pos < 0 || pos >= mLength)
        return 0;
    const int low = BcdDigit(mBuffer[pos]);
    const int high = pos > 0 ? BcdDigit(mBuffer[pos - 1]) : 0;
    return static_cast<unsigned char>(high << 4 | low);
}

// Fills out from its end, two digits per byte: "12345" with count 3 gives 01 23 45. With count 2
// it gives 23 45, so digits beyond 2 * count are lost on the left.
void TString::ToBcd(char* out, int count) const
{
    for (int i = 0; i < count; ++i)
        out[count - 1 - i] = static_cast<char>(BcdByteAt(mLength - 1 - 2 * i));
}

void TString::SelfTest()
{
    TString a("aaa");
    TString b("bbb");
    TString ab = a + b;
    std::printf("aaa + bbb = %s\n", ab.GetString());
    const unsigned long big = 123456789012345678UL;
    TString number(big);
    std::printf("unsigned long long = %lu as string = %s\n", big, number.GetString());
    TString mid = TString("ABCDE").Mid(2, 2);
    std::printf("MID = %s\n", mid.GetString());
    TString formatted;
    formatted.Format("%s %s %s %X", ab.GetString(), number.GetString(), mid.GetString(), 143);
    std::printf("FORMAT = %s\n", formatted.GetString());
    TString field;
    while (formatted.Subtract(" ", &field))
        std::printf("SUBTRACT = %s\n", field.GetString());
    TString grown("A1");
    // Twenty doublings of two characters must print a length of 2097152.
    for (int i = 0; i < 20; ++i)
        grown = grown + grown;
    std::printf("STRING LEN = %d\n", grown.Length());
}

TString operator+(const TString& left, const TString& right)
{
    TString out(left);
    out.Append(right.GetString());
    return out;
}

TString operator+(const TString& left, const char* right)
{
    TString out(left);
    out.Append(right);
    return out;
}

TString operator+(const TString& left, char right)
{
    TString out(left);
    out.Append(right);
    return out;
}

TString operator+(const TString& left, int right)
{
    return left + TString(right);
}

TString operator+(const TString& left, unsigned right)
{
    return left + TString(right);
}

bool operator==(const TString& left, const char* right)
{
    return left.Compare(right) == 0;
}

bool operator==(const TString& left, const TString& right)
{
    return left.Compare(right.GetString()) == 0;
}
