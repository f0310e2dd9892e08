/*
 * Runs a wrapped handler on a detached thread for each call and keeps a process-wide count of
 * those threads. Execute raises the count before starting a thread; the thread lowers it when
 * done, or Execute does when the start fails. WaitIdle sleeps until the count is zero. The mutex
 * guards only the count and is not held while a handler runs.
 */
#include "fwk/core/TActionHandler.h"

#include "fwk/base/TLogManager.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace wsfwk_sdl2 {

namespace {

// Asynchronous runs are detached threads; this count lets the owner of the bus wait for them
// before it goes away, and tests wait for a run instead of sleeping.
std::mutex gAsyncMutex;
std::condition_variable gAsyncIdle;
int gAsyncRunning = 0;

} // namespace

TAsyncActionHandler::TAsyncActionHandler(TActionHandler* wrapped)
    : TActionHandler(wrapped ? wrapped->GetOwner() : nullptr, wrapped ? wrapped->GetPersistent() : 1),
      mOwnsWrapped(std::make_shared<std::atomic<bool>>(true)),
      mWrapped(wrapped, [owns = mOwnsWrapped](TActionHandler* h) {
          // Read when the last reference goes, so ReleaseWrapped works even while runs share the
          // handler. The deleter keeps its own reference to the flag because it can outlive the
          // wrapper.
          if (owns->load())
              delete h;
      })
{
    if (wrapped)
        SetEnabled(wrapped->IsEnabled());
}

void* TAsyncActionHandler::GetOwner()
{
    return mWrapped ? mWrapped->GetOwner() : nullptr;
}

void TAsyncActionHandler::Execute(std::string name, void* data)
{
    if (!mWrapped)
        return;
    std::shared_ptr<TActionHandler> wrapped = mWrapped;
    {
        // Counted before the thread exists: counting inside it would let WaitIdle see zero for a
        // run already started.
        std::lock_guard<std::mutex> lock(gAsyncMutex);
        ++gAsyncRunning;
    }
    try {
        std::thread([wrapped, name = std::move(name), data]() mutable {
            pthread_setname_np(pthread_self(), "asyncAction");
            try {
                wrapped->Execute(name, data);
            } catch (const std::exception& e) {
                Logf(LOG_WARN, 0, "ActionMan: asynchronous handler of %s threw exception: %s", name.c_str(), e.what());
            } catch (...) {
                Logf(LOG_WARN, 0, "ActionMan: asynchronous handler of %s threw exception", name.c_str());
            }
            // Let go of the handler before reporting idle, so nothing of it outlives the wait.
            wrapped.reset();
            std::lock_guard<std::mutex> lock(gAsyncMutex);
            if (--gAsyncRunning == 0)
                gAsyncIdle.notify_all();
        }).detach();
    } catch (const std::system_error& e) {
        Logf(LOG_ERROR, 0, "ActionMan: cannot start asyncAction thread for %s: %s", name.c_str(), e.what());
        // No thread exists to lower the count, and left raised it would never let WaitIdle
        // succeed.
        std::lock_guard<std::mutex> lock(gAsyncMutex);
        if (--gAsyncRunning == 0)
            gAsyncIdle.notify_all();
    }
}

int TAsyncActionHandler::RunningCount()
{
    std::lock_guard<std::mutex> lock(gAsyncMutex);
    return gAsyncRunning;
}

bool TAsyncActionHandler::WaitIdle(unsigned timeoutMs)
{
    std::unique_lock<std::mutex> lock(gAsyncMutex);
    // Zero is tested before the first sleep, so an idle process gets true at once.
    return gAsyncIdle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return gAsyncRunning == 0; });
}

} // namespace wsfwk_sdl2
