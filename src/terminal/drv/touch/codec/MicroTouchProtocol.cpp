/*
 * Builds command, reply and report frames, and takes incoming bytes apart again. In
 * MessageAssembler::Push the first byte decides between reply and report, and the kind returns to
 * None once the message is complete or refused. A finished message stays readable until the next
 * of its kind.
 */
#include "drv/touch/codec/MicroTouchProtocol.h"

namespace microtouch {

std::vector<uint8_t> EncodeCommand(const std::string& command)
{
    std::vector<uint8_t> out{kSoh};
    for (size_t i = 0; i < command.size() && i < 5; ++i)
        if (command[i] != '\0') out.push_back(static_cast<uint8_t>(command[i]));
    out.push_back(kCr);
    return out;
}

std::vector<uint8_t> EncodeReply(const std::string& text)
{
    std::vector<uint8_t> out;
    out.reserve(text.size() + 2);
    out.push_back(kSoh);
    for (char c : text) out.push_back(static_cast<uint8_t>(c));
    out.push_back(kCr);
    return out;
}

std::vector<uint8_t> EncodeReport(const TouchReport& report)
{
    // Seven bits per byte keep data below 0x80, apart from the status bytes. An x of 1000 becomes
    // 0x68 and 0x07, which Push rebuilds as 7 * 128 + 104.
    return {report.touching ? kTouching : kLiftOff, static_cast<uint8_t>(report.x & 0x7F),
            static_cast<uint8_t>((report.x >> 7) & 0x7F), static_cast<uint8_t>(report.y & 0x7F),
            static_cast<uint8_t>((report.y >> 7) & 0x7F)};
}

MessageAssembler::Step MessageAssembler::Push(uint8_t byte)
{
    switch (mKind) {
    case Kind::None:
        if (byte == kSoh) {
            mKind = Kind::Reply;
            mText.clear();
            return Step::More;
        }
        if (byte == kTouching || byte == kLiftOff) {
            mKind = Kind::Report;
            mBytes[0] = byte;
            mHave = 1;
            return Step::More;
        }
        return Step::Skipped;
    case Kind::Reply:
        if (byte == kCr) {
            mKind = Kind::None;
            mReply = mText;
            return Step::Reply;
        }
        // The 2 stands for SOH and CR: 126 characters fit, the 127th is refused.
        if (mText.size() + 2 >= kMessageBuffer) {
            mKind = Kind::None;
            return Step::Refused;
        }
        mText.push_back(static_cast<char>(byte));
        return Step::More;
    case Kind::Report:
        // The offending byte is dropped as well; the hunt resumes with the next one.
        if (byte & 0x80) {
            mKind = Kind::None;
            return Step::Refused;
        }
        mBytes[mHave++] = byte;
        if (mHave < kReportSize) return Step::More;
        mKind = Kind::None;
        mReport.touching = mBytes[0] == kTouching;
        mReport.x = mBytes[2] * 128 + mBytes[1];
        mReport.y = mBytes[4] * 128 + mBytes[3];
        return Step::Report;
    }
    return Step::Skipped;
}

} // namespace microtouch
