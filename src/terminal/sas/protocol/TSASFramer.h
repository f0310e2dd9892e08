#pragma once
// Cuts the bytes of the SAS line into messages: a message is complete when it reaches its length
// (the poll table's, or the length byte's for variable polls); whatever else arrived is closed by
// kGapMs without a byte; a message that reaches 256 bytes without an end is closed as it is. The
// wake-up bit plays no part: a byte's ninth bit is not seen. The caller feeds bytes with the tick
// they came at and asks for the gap now and then; each message is handed to the sink.
#include "sas/protocol/TSASMessage.h"

#include <cstdint>
#include <functional>

namespace sas {

class TSASFramer {
public:
    static constexpr uint32_t kGapMs = 30;
    using Sink = std::function<void(TSASMessage&)>;

    explicit TSASFramer(Sink sink) : mSink(std::move(sink)) {}
    void Feed(uint8_t byte, uint32_t tick);
    // Closes the message under way when more than kGapMs passed since its last byte.
    void CheckGap(uint32_t tick);
    bool Pending() const { return !mMessage.Empty(); }

private:
    void Emit();

    Sink mSink;
    TSASMessage mMessage;
};

} // namespace sas
