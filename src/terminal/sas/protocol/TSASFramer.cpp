#include "sas/protocol/TSASFramer.h"

namespace sas {

void TSASFramer::Emit()
{
    mMessage.mark = 0;
    if (!mMessage.Empty())
        mSink(mMessage);
    mMessage.Clear();
}

void TSASFramer::Take(uint8_t byte, bool wakeUp, uint32_t tick)
{
    if (mMode == Mode::WakeUp) {
        if (wakeUp && !mMessage.Empty()) {
            // A new message starts before the last one ended: the last one is broken.
            ++mDroppedPartials;
            mMessage.Clear();
        } else if (!wakeUp && mMessage.Empty()) {
            ++mStrayBytes;
            return;
        }
    }
    if (!mMessage.Append(byte)) {
        Emit();
        mMessage.Append(byte);
    }
    mMessage.endTick = tick;
    if (mMessage.IsComplete())
        Emit();
}

void TSASFramer::Feed(uint8_t byte, uint32_t tick)
{
    if (mMode == Mode::Gap) {
        Take(byte, false, tick);
        return;
    }
    switch (mEscape) {
    case Escape::None:
        if (byte == 0xFF)
            mEscape = Escape::Marked;
        else
            Take(byte, false, tick);
        return;
    case Escape::Marked:
        if (byte == 0x00) {
            mEscape = Escape::MarkedZero;
            return;
        }
        mEscape = Escape::None;
        // 0xFF 0xFF is a plain 0xFF; anything else after a lone 0xFF is no mark the port makes:
        // both bytes are taken as they came.
        Take(0xFF, false, tick);
        if (byte != 0xFF)
            Take(byte, false, tick);
        return;
    case Escape::MarkedZero:
        mEscape = Escape::None;
        Take(byte, true, tick);
        return;
    }
}

void TSASFramer::CheckGap(uint32_t tick)
{
    if (!mMessage.Empty() && static_cast<uint32_t>(tick - mMessage.endTick) > kGapMs)
        Emit();
}

} // namespace sas
