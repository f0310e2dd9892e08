/*
 * Turns words and arguments into text lines and back, and cuts a received byte stream into such
 * lines. On the way in, bytes go through LineSplitter::Feed, Next hands out one line without its
 * end, and Decode checks and splits it; Encode goes the other way. Numbers and byte strings are
 * made into argument text by Int and Hex before encoding and read by ParseInt and ParseHex after
 * decoding. Malformed input comes back as an error code or an empty result, and the splitter is
 * the one part that keeps state between calls.
 */
#include "drv/line/DeviceLine.h"

#include <cerrno>
#include <cstdlib>

namespace devline {

namespace {

bool WordChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

bool ValidWord(std::string_view w)
{
    if (w.empty() || w.size() > kMaxWord) return false;
    for (char c : w)
        if (!WordChar(c)) return false;
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// An empty argument becomes a lone "%", which cannot be mistaken for a real percent sign, since
// that is written "%25". Without it the field would be empty, which Decode refuses as bad spacing.
void AppendArg(std::string& out, const std::string& arg)
{
    if (arg.empty()) {
        out.push_back('%');
        return;
    }
    // Unsigned, so that a byte such as 0xE9 is shifted to index 14 of the digits and not to a
    // negative one.
    for (unsigned char c : arg) {
        if (c > ' ' && c < 0x7F && c != '%') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHexDigits[c >> 4]);
            out.push_back(kHexDigits[c & 0xF]);
        }
    }
}

std::optional<std::string> DecodeArg(std::string_view t, DecodeError* error)
{
    if (t == "%") return std::string();
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        // Two upper-case hex digits: one spelling per byte.
        const bool room = i + 2 < t.size();
        // HexValue also takes lower case; the test against 'F' keeps that out here. In
        // "Main%20title" the "%" at index 4 gives 2 and 0, so byte 32, and the loop goes on at
        // index 7.
        const int hi = room && t[i + 1] <= 'F' ? HexValue(t[i + 1]) : -1;
        const int lo = room && t[i + 2] <= 'F' ? HexValue(t[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
            *error = DecodeError::BadEscape;
            return std::nullopt;
        }
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

} // namespace

const std::string& Line::Arg(size_t i) const
{
    // Static, since the caller gets a reference that must outlive the call.
    static const std::string kNone;
    return i < args.size() ? args[i] : kNone;
}

const char* ErrorText(DecodeError error)
{
    switch (error) {
    case DecodeError::None: return "no error";
    case DecodeError::Empty: return "empty line";
    case DecodeError::TooLong: return "line too long";
    case DecodeError::BadWord: return "bad word";
    case DecodeError::BadSpacing: return "bad spacing";
    case DecodeError::BadByte: return "byte outside printable ASCII";
    case DecodeError::BadEscape: return "bad escape";
    }
    return "unknown error";
}

std::string Encode(const Line& line)
{
    if (!ValidWord(line.word)) return {};
    std::string out = line.word;
    for (const std::string& a : line.args) {
        out.push_back(' ');
        AppendArg(out, a);
    }
    out.push_back('\n');
    if (out.size() > kMaxLine) return {};
    return out;
}

std::string Encode(std::string word, std::vector<std::string> args)
{
    return Encode(Line{std::move(word), std::move(args)});
}

Decoded Decode(std::string_view text)
{
    Decoded d;
    if (text.empty()) {
        d.error = DecodeError::Empty;
        return d;
    }
    // The "\n" is already off but counts towards the limit, so 2047 characters is the most that
    // passes.
    if (text.size() + 1 > kMaxLine) {
        d.error = DecodeError::TooLong;
        return d;
    }
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u != ' ' && (u <= ' ' || u >= 0x7F)) {
            d.error = DecodeError::BadByte;
            return d;
        }
    }
    Line line;
    size_t start = 0;
    bool first = true;
    while (true) {
        const size_t end = text.find(' ', start);
        // A leading, trailing or doubled space gives an empty field here; after a trailing space
        // start equals the text's size, which substr allows.
        const std::string_view field = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (field.empty()) {
            d.error = DecodeError::BadSpacing;
            return d;
        }
        if (first) {
            if (!ValidWord(field)) {
                d.error = DecodeError::BadWord;
                return d;
            }
            line.word = std::string(field);
            first = false;
        } else {
            DecodeError error = DecodeError::None;
            std::optional<std::string> arg = DecodeArg(field, &error);
            if (!arg) {
                d.error = error;
                return d;
            }
            line.args.push_back(std::move(*arg));
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    d.line = std::move(line);
    return d;
}

std::string Int(int64_t value) { return std::to_string(value); }

std::optional<int64_t> ParseInt(std::string_view text)
{
    // The lowest int64_t has 19 digits and a sign, 20 characters in all; a number out of range
    // that still fits 20 characters is caught by strtoll through errno.
    if (text.empty() || text.size() > 20) return std::nullopt;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    const std::string s(text);
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0') return std::nullopt;
    return static_cast<int64_t>(v);
}

std::string Hex(const uint8_t* data, size_t size)
{
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out.push_back(kHexDigits[data[i] >> 4]);
        out.push_back(kHexDigits[data[i] & 0xF]);
    }
    return out;
}

std::string Hex(const std::vector<uint8_t>& data) { return Hex(data.data(), data.size()); }

std::optional<std::vector<uint8_t>> ParseHex(std::string_view text)
{
    std::vector<uint8_t> out;
    if (text.empty() || text == "%") return out;
    if (text.size() % 2 != 0) return std::nullopt;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexValue(text[i]);
        const int lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

void LineSplitter::Feed(const char* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (mDropping) {
            if (c == '\n') mDropping = false;
            continue;
        }
        mBuffer.push_back(c);
        // mPartial counts the bytes since the last line end, this one included. A line of 2047
        // bytes plus its end passes; the 2048th byte without an end starts the dropping.
        if (c == '\n') {
            mPartial = 0;
        } else if (++mPartial >= kMaxLine) {
            // No end within kMaxLine bytes: the line is dropped up to its end, and a mark stands in
            // its place so that Next reports it where it was.
            mBuffer.resize(mBuffer.size() - mPartial);
            mBuffer += kDroppedMark;
            mBuffer.push_back('\n');
            mPartial = 0;
            mDropping = true;
        }
    }
}

bool LineSplitter::Next(std::string& line, bool* tooLong)
{
    if (tooLong) *tooLong = false;
    while (true) {
        // A dropped line's mark is passed over and the search goes on, so one call can both set
        // tooLong and return the line behind it.
        const size_t end = mBuffer.find('\n');
        if (end == std::string::npos) return false;
        size_t len = end;
        if (len > 0 && mBuffer[len - 1] == '\r') --len;
        const bool dropped = len == 1 && mBuffer[0] == kDroppedMark;
        if (!dropped) line.assign(mBuffer, 0, len);
        mBuffer.erase(0, end + 1);
        if (!dropped) return true;
        if (tooLong) *tooLong = true;
    }
}

} // namespace devline
