#pragma once
// Waiting on what a module hands to the main thread (an answer read on another thread and taken
// over by a queued action, a task or a deferred call), with the test standing in for the main loop.
#include "fwk/core/TActionHandler.h"
#include "support/fwk/WaitFor.h"

namespace stationtest {

// Runs the main loop's share of a pass (main-thread actions, tasks, deferred calls) until done()
// holds; false when the wait's bound ran out.
template <class App, class Done>
bool RunMainLoopUntil(App& app, Done done)
{
    return WaitFor([&] {
        app.ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        app.ProcessTask(0);
        app.ExecuteDeferredMethods();
        return done();
    });
}

} // namespace stationtest
