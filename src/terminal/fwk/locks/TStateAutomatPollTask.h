#pragma once
// The timed task that polls a state automaton ("TStateAutomat::Poll, 300": every 300 ms, for
// ever). The automaton must outlive the task; remove the task before deleting the automaton.
#include "fwk/core/TTimedTaskHandler.h"

#include <cstdint>

namespace wsfwk_sdl2 {

class TStateAutomat;

class TStateAutomatPollTask : public TTimedTaskHandler {
public:
    static constexpr uint32_t kDefaultInterval = 300;
    static constexpr const char* kLabel = "TStateAutomat::Poll, 300";

    explicit TStateAutomatPollTask(TStateAutomat& automat, uint32_t interval = kDefaultInterval);
    void Execute(void* data) override;

private:
    TStateAutomat& mAutomat;
};

} // namespace wsfwk_sdl2
