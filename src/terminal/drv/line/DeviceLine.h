#pragma once
// The line format of our stand-in device links: what the stand-in drivers and tools/device-sim
// say to each other over a pty pair. Pure: bytes in, values out.
//
// A line is ASCII and ends with "\n" (a "\r" before it is dropped); with its end it is at most
// kMaxLine bytes. It is a word and its arguments, separated by single spaces:
//   word       1 to 24 characters of A-Z, 0-9 and "_" (POLL, STATUS, REQ, ESCROW, ...);
//   argument   printable ASCII ("!" to "~"); a space, "%" and every other byte are written as
//              "%XX" (two upper-case hex digits); a lone "%" is the empty argument.
// Numbers are written in decimal ("-3", "5"); byte strings as hex digits ("0500"), a lone "%"
// when empty.
//
// Example: the bytes "REQ CMD_H2_UnPAY 0500\n" ask a board to take back 5 coins of hopper 2;
// "PRINT 0 Main%20title %" is a print job whose second text is empty.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devline {

constexpr size_t kMaxLine = 2048;   // a board request of 249 data bytes, a voucher's 16 texts
constexpr size_t kMaxWord = 24;

struct Line {
    std::string word;
    std::vector<std::string> args;

    bool operator==(const Line& o) const { return word == o.word && args == o.args; }
    // The argument i, or "" when there is none.
    const std::string& Arg(size_t i) const;
};

enum class DecodeError { None, Empty, TooLong, BadWord, BadSpacing, BadByte, BadEscape };
const char* ErrorText(DecodeError error);

// The line with its "\n"; "" when the word is not a valid word or the line would be too long.
std::string Encode(const Line& line);
// Convenience: Encode({word, args}).
std::string Encode(std::string word, std::vector<std::string> args = {});

struct Decoded {
    std::optional<Line> line;
    DecodeError error = DecodeError::None;
};
// A line without its end ("\n" and a "\r" before it already removed).
Decoded Decode(std::string_view text);

// Arguments.
std::string Int(int64_t value);
std::optional<int64_t> ParseInt(std::string_view text);   // strict decimal, optional "-"
std::string Hex(const uint8_t* data, size_t size);
std::string Hex(const std::vector<uint8_t>& data);
std::optional<std::vector<uint8_t>> ParseHex(std::string_view text);   // "%" (empty) accepted

// Cuts a byte stream into lines. A line longer than kMaxLine is dropped up to its end and
// reported once as too long.
class LineSplitter {
public:
    void Feed(const char* data, size_t size);
    // The next complete line without its end; false when none is complete yet. *tooLong tells
    // that a line was dropped right before this one (or, with false returned, at the end).
    bool Next(std::string& line, bool* tooLong);

private:
    static constexpr char kDroppedMark = '\x01';   // never part of a valid line
    std::string mBuffer;
    size_t mPartial = 0;   // bytes of the line not yet ended
    bool mDropping = false;
};

} // namespace devline
