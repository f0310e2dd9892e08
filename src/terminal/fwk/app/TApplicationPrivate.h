#pragma once
// The application object's private state, shared by its parts: TApplication.cpp (construction,
// states, settings, modules and events), TApplicationLoop.cpp (main loop, draw thread, Defer and
// closing) and TApplicationSignals.cpp (signal and crash plumbing). Nothing outside fwk/app
// includes this header.
#include "fwk/app/TApplication.h"
#include "fwk/base/Semaphore.h"
#include "fwk/base/TimedLock.h"

#include <SDL_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

struct SDL_Thread;

namespace wsfwk_sdl2 {

struct TApplicationPrivate {
    using Semaphore = MyUtils::Semaphore;

    std::array<Semaphore, TApplication::kStateCount> stateSemaphores;
    mutable std::recursive_mutex stateMutex;
    TApplication::ApplicationState state = TApplication::AS_CREATED;

    std::recursive_mutex appMutex;
    MyUtils::TimedLock guiLock;

    // The module registry and the event listeners. Modules are registered from the main and the
    // draw thread and looked up from any thread (the DB thread among them): both lists are only
    // touched under this lock, which is never held while a module's own code runs.
    mutable std::mutex modulesMutex;
    std::vector<std::pair<TAppModule*, int32_t>> modules;
    std::vector<TAppModule*> eventListeners;

    struct DeferredCall {
        std::function<void()> call;
        std::shared_ptr<Semaphore> done;
        // DeferWait's claim: 0 queued, 1 taken by the main loop, 2 dropped by its caller.
        std::shared_ptr<std::atomic<int>> claim;
    };
    std::mutex deferredMutex;
    std::deque<DeferredCall> deferred;
    std::atomic<bool> runningDeferred{false};

    // Events read from SDL and not yet handed to the listeners (main thread; the lock is the
    // queue's own, never the GUI lock). urgentEvents counts what PollEvent handed out that asks
    // for a frame at once (a press, a key, a device's event).
    std::mutex inputMutex;
    std::recursive_mutex displayMutex;   // see TApplication::DisplayMutex
    std::deque<SDL_Event> input;
    std::atomic<uint64_t> eventsRead{0};
    std::atomic<uint64_t> urgentEvents{0};

    std::mutex deferredDrawMutex;
    std::deque<std::function<void(SDL_Renderer*)>> deferredDraw;
    std::atomic<bool> runningDeferredDraw{false};

    std::thread::id mainThread;
    std::atomic<std::thread::id> drawThread{};
    SDL_Thread* drawThreadHandle = nullptr;

    std::atomic<int32_t> loopFrequency{0};
    std::atomic<bool> logicDone{false};
    std::atomic<uint32_t> drawTime{0};
    std::atomic<uint64_t> startTime{0};   // ticks without the 32-bit wrap
    std::atomic<int32_t> shellMode{TApplication::SHELL_NONE};
    std::atomic<bool> vsync{false};
    std::atomic<uint32_t> fps{60};
    std::atomic<uint32_t> cpuFps{1000};
    std::atomic<bool> functionKeysDisabled{false};
    std::atomic<unsigned> orderlyCloseTimeoutMs{10000};
    std::atomic<int> exitSignal{0};
    // The first quit signal received (whether it began the close or came while one was under
    // way), which starts the bound of the close; and that bound.
    std::atomic<int> closeSignal{0};
    std::atomic<unsigned> signalCloseBoundMs{25000};
    std::atomic<bool> drawThreadShutDown{false};

    // Signal plumbing (TApplicationSignals.cpp): the thread that handles this application's
    // signals in ordinary thread context, and the descriptor that stops it.
    std::thread signalThread;
    int signalStopFd = -1;
    int crashFd = -1;   // the crash back-trace file this application opened beside its log
};

} // namespace wsfwk_sdl2
