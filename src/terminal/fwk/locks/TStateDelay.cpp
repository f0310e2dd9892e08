/*
 * Notes the tick on entry and compares it with the delay on each execute; once that has passed, it
 * calls Back on the owning automaton.
 */
#include "fwk/locks/TStateDelay.h"

#include "fwk/platform/TimeSource.h"
#include "fwk/locks/TStateAutomat.h"
#include "fwk/base/TimeUtils.h"

namespace wsfwk_sdl2 {

TStateDelay::TStateDelay(void* automat, uint32_t delayMs) : TSAState(automat), mDelay(delayMs)
{
    SetIdf(1000, "wsfwk::WaitForMS");
}

int32_t TStateDelay::OnEnter()
{
    mEntered = MyUtils::GetTicks();
    return 0;
}

int32_t TStateDelay::OnExecute()
{
    // Works on a copy, so the call cannot move the entry tick.
    uint32_t stamp = mEntered;
    if (MyUtils::TimeElapsed(stamp, mDelay, false)) {
        if (auto* automat = static_cast<TStateAutomat*>(GetOwner()))
            automat->Back();
    }
    return 0;
}

} // namespace wsfwk_sdl2
