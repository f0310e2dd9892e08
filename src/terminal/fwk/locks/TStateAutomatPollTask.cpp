/*
 * Forwards each run of a repeating timed task to Poll on the automaton it holds by reference.
 */
#include "fwk/locks/TStateAutomatPollTask.h"

#include "fwk/locks/TStateAutomat.h"

namespace wsfwk_sdl2 {

TStateAutomatPollTask::TStateAutomatPollTask(TStateAutomat& automat, uint32_t interval)
    : TTimedTaskHandler(interval, MODE_FOREVER, &automat, kLabel), mAutomat(automat)
{
}

void TStateAutomatPollTask::Execute(void* /*data*/)
{
    mAutomat.Poll();
}

} // namespace wsfwk_sdl2
