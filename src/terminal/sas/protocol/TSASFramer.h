#pragma once
// Cuts the bytes of the SAS line into messages. Two ways, by what the line can carry:
//
// - Wake-up: the host sends the first byte of every message with the ninth bit (the wake-up bit)
//   set and every other byte with it clear. A port set to SPACE parity that marks parity errors
//   (PARMRK) delivers a byte with the bit set as the three bytes 0xFF 0x00 byte, and a plain 0xFF
//   as 0xFF 0xFF; Feed takes that stream. A byte with the bit starts a message (a message still
//   under way is a broken one and is dropped); plain bytes while no message is under way are line
//   noise and are dropped. A message ends at its length (the poll table's, or its length byte's
//   for variable polls) or, cut short, after kGapMs without a byte.
// - Gap (a pseudo-terminal or a port without stick parity: no ninth bit exists): the stream is
//   plain bytes; a message is complete at its length and whatever else arrived is closed by
//   kGapMs without a byte. A stray byte or a fragment run straight into a poll takes the poll
//   with it: only the wake-up bit can tell where a message starts.
// Either way a message that reaches 256 bytes without an end is closed as it is. The caller feeds
// bytes with the tick they came at and asks for the gap now and then; each message is handed to
// the sink.
#include "sas/protocol/TSASMessage.h"

#include <cstdint>
#include <functional>

namespace sas {

class TSASFramer {
public:
    static constexpr uint32_t kGapMs = 30;
    enum class Mode { Gap, WakeUp };
    using Sink = std::function<void(TSASMessage&)>;

    explicit TSASFramer(Sink sink, Mode mode = Mode::Gap) : mSink(std::move(sink)), mMode(mode) {}
    void Feed(uint8_t byte, uint32_t tick);
    // Closes the message under way when more than kGapMs passed since its last byte.
    void CheckGap(uint32_t tick);
    bool Pending() const { return !mMessage.Empty() || mEscape != Escape::None; }
    Mode GetMode() const { return mMode; }

    // Wake-up mode: messages dropped because a wake-up byte came before their end, and plain
    // bytes dropped because no message was under way.
    uint32_t DroppedPartials() const { return mDroppedPartials; }
    uint32_t StrayBytes() const { return mStrayBytes; }

private:
    enum class Escape { None, Marked, MarkedZero };
    void Emit();
    // One byte of the line with its ninth bit.
    void Take(uint8_t byte, bool wakeUp, uint32_t tick);

    Sink mSink;
    Mode mMode;
    TSASMessage mMessage;
    Escape mEscape = Escape::None;
    uint32_t mDroppedPartials = 0, mStrayBytes = 0;
};

} // namespace sas
