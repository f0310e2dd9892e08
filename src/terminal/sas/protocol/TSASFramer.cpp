#include "sas/protocol/TSASFramer.h"

namespace sas {

void TSASFramer::Emit()
{
    mMessage.mark = 0;
    if (!mMessage.Empty())
        mSink(mMessage);
    mMessage.Clear();
}

void TSASFramer::Feed(uint8_t byte, uint32_t tick)
{
    if (!mMessage.Append(byte)) {
        Emit();
        mMessage.Append(byte);
    }
    mMessage.endTick = tick;
    if (mMessage.IsComplete())
        Emit();
}

void TSASFramer::CheckGap(uint32_t tick)
{
    if (!mMessage.Empty() && static_cast<uint32_t>(tick - mMessage.endTick) > kGapMs)
        Emit();
}

} // namespace sas
