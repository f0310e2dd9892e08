#pragma once
// The MicroTouch serial protocol (9600 8N1, no handshake). Commands and replies are ASCII framed
// by SOH and CR ("Z" presence, "R" reset, "OI" identity, "RD" restore defaults, "FT" format
// tablet, "CX" controller calibration; replies "0" done, "1" failed, or the identity text). Touch
// reports are five binary bytes: status 0xD8 while touching, 0x98 at lift-off, then X and Y as two
// 7-bit groups each, low group first (0 to 16383).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace microtouch {

constexpr uint8_t kSoh = 0x01;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kTouching = 0xD8;
constexpr uint8_t kLiftOff = 0x98;
constexpr size_t kReportSize = 5;
constexpr size_t kMessageBuffer = 128;   // a reply longer than this before its CR is refused
constexpr int kMaxCoordinate = 16383;

// SOH, the command's first five characters (zero bytes left out), CR.
std::vector<uint8_t> EncodeCommand(const std::string& command);
std::vector<uint8_t> EncodeReply(const std::string& text);

struct TouchReport {
    bool touching = false;
    int x = 0;
    int y = 0;
};
std::vector<uint8_t> EncodeReport(const TouchReport& report);

// Collects one message byte by byte: bytes before SOH, 0xD8 or 0x98 are skipped; a report with a
// data byte of its top bit set, or a reply that outgrows the buffer, is refused (and the hunt
// starts again).
class MessageAssembler {
public:
    enum class Step { Skipped, More, Report, Reply, Refused };
    Step Push(uint8_t byte);
    // After Report.
    const TouchReport& LastReport() const { return mReport; }
    // After Reply: the characters between SOH and CR.
    const std::string& LastReply() const { return mReply; }
    bool Started() const { return mKind != Kind::None; }

private:
    enum class Kind { None, Report, Reply };
    Kind mKind = Kind::None;
    uint8_t mBytes[kReportSize] = {};
    size_t mHave = 0;
    std::string mText;
    TouchReport mReport;
    std::string mReply;
};

} // namespace microtouch
