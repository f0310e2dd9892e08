#pragma once
// A zero-terminated byte string in the manner of the C library, used by the host-link code for
// message fields, ticket texts, hex dumps and BCD fields. Failures come back as false or 0.
// Not thread-safe; strings shared between threads are copied with CopyLocked / SetLocked.
#include <cstdint>

class TString {
public:
    TString();
    TString(const TString& other);
    TString(const char* text);
    TString(int value);
    TString(unsigned value);
    TString(unsigned long value);
    ~TString();

    TString& operator=(const char* text);
    TString& operator=(const TString& other);
    TString& operator=(char c);
    TString& operator=(int value);

    const char* GetString() const { return mBuffer; }
    char* GetBuffer() { return mBuffer; }
    operator const char*() const { return mBuffer; }
    int32_t Length() const { return mLength; }
    int32_t Capacity() const { return mCapacity; }
    bool IsEmpty() const { return mLength == 0; }
    // The byte at pos as an unsigned value; pos must lie within the text.
    unsigned At(int pos) const { return static_cast<unsigned char>(mBuffer[pos]); }
    int Compare(const char* text) const;
    // Position of the first pattern at or after start, or -1.
    int Find(const char* pattern, int start = 0) const;
    // Non-overlapping occurrences of pattern; an empty pattern counts 0.
    int Count(const char* pattern) const;

    // Makes room for len bytes of text; the buffer, or null when no memory was to be had.
    char* Reserve(int len);
    bool Set(const char* text);
    bool Append(const char* text);
    bool Append(char c);
    // Inserts text count times in front.
    bool PadLeft(const char* text, int count);
    bool Clear();
    // printf-style; returns the formatted length.
    int Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    bool SetNumber(int value);
    bool SetNumber(unsigned value);
    bool SetNumber(unsigned long value);
    bool SetNumber(char value);
    bool SetNumber(long value);
    // Set under the process-wide copy mutex.
    bool SetLocked(const char* text);

    // The substring from start (clamped to the text), count bytes (-1: to the end).
    TString Mid(int start, int count) const;
    // A copy of source taken under the process-wide copy mutex.
    static TString CopyLocked(const TString& source);

    // Splits off the field before the first delimiter into token (when given). The text keeps what
    // follows the delimiter's first character. Without a delimiter a non-empty text is handed over
    // whole and cleared. False only on an empty text without the delimiter, so a loop until false
    // yields every field, the last one included.
    bool Subtract(const char* delimiter, TString* token);

    // Numbers as atoi / atol / atof read them; always true.
    bool ToInt(int32_t& out) const;
    bool ToInt(int32_t* out) const;
    int32_t ToInt() const;
    bool ToLong(int64_t& out) const;
    bool ToLong(int64_t* out) const;
    bool ToDouble(double& out) const;

    // At most two hex digits ("%2x"); false for a longer text or one that does not read.
    bool ParseHexByte(unsigned char& out) const;
    // "%x"; false when nothing is read.
    bool ParseHex(int& out) const;
    // 0..15 for a hex digit (either case), 0 for anything else.
    static int HexDigitValue(char c);
    // The byte of the two hex digits at pos and pos + 1.
    bool GetHexByteAt(int pos, unsigned char& out) const;
    // Allocates length / 2 + 1 bytes (freed by the caller with free()), the decoded bytes and a 0.
    bool HexToBytes(char** out) const;
    // The text becomes the hex dump of size bytes: "%02x" each, or one digit each when narrow.
    bool SetHex(const char* data, int size, bool narrow);
    // The packed BCD byte of the decimal digits at pos - 1 (high nibble) and pos (low nibble).
    unsigned char BcdByteAt(int pos) const;
    // count BCD bytes, right-aligned on the text; missing leading digits count as 0.
    void ToBcd(char* out, int count) const;

    // Prints the class's own check lines on standard output.
    static void SelfTest();

private:
    char* mBuffer = nullptr;
    int32_t mCapacity = 0;
    int32_t mLength = 0;
};

TString operator+(const TString& left, const TString& right);
TString operator+(const TString& left, const char* right);
TString operator+(const TString& left, char right);
TString operator+(const TString& left, int right);
TString operator+(const TString& left, unsigned right);
bool operator==(const TString& left, const char* right);
bool operator==(const TString& left, const TString& right);
