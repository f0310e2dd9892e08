#pragma once
// A waiting state: pushed on top of another, it goes back to it once its delay has passed.
#include "fwk/locks/TSAState.h"

#include <cstdint>

namespace wsfwk_sdl2 {

class TStateDelay : public TSAState {
public:
    // automat: the automaton the state is pushed on (its owner).
    TStateDelay(void* automat, uint32_t delayMs);

    int32_t OnEnter() override;
    // Calls Back on the automaton once more than the delay has passed since the state was entered.
    int32_t OnExecute() override;

    uint32_t GetDelay() const { return mDelay; }

private:
    uint32_t mDelay;
    uint32_t mEntered = 0;
};

} // namespace wsfwk_sdl2
