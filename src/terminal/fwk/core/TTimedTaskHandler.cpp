/*
 * Decides, each time ExecuteConditional is called, whether a task's body runs now, and lets other
 * threads steer that decision. The method checks the state, the runs left and the elapsed time in
 * turn, then runs the body and counts the run. Pause, Restart, Trigger and Stop do not call the
 * body; they change the atomic state and last time that the next call reads.
 */
#include "fwk/core/TTimedTaskHandler.h"

#include "fwk/platform/TimeSource.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"

#include <exception>

namespace wsfwk_sdl2 {

TTimedTaskHandler::TTimedTaskHandler(uint32_t interval, int32_t mode, void* userData, std::string label)
    : mLabel(std::move(label)), mLastTime(MyUtils::GetTicks()), mInterval(interval), mMode(mode), mUserData(userData)
{
}

void TTimedTaskHandler::Pause()
{
    ScopedLock mark(this);
    int32_t expected = STATE_RUNNING;
    // The exchange acts only on a running task, so a pause that arrives after Stop cannot bring
    // the task back.
    mState.compare_exchange_strong(expected, STATE_PAUSED);
}

void TTimedTaskHandler::Restart()
{
    ScopedLock mark(this);
    int32_t s = mState.load();
    while (s == STATE_PAUSED || s == STATE_RUNNING) {
        // A failed exchange reloads s, so the loop ends without touching the time once another
        // thread has stopped the task.
        if (mState.compare_exchange_weak(s, STATE_RUNNING)) {
            mLastTime.store(MyUtils::GetTicks());
            return;
        }
    }
}

void TTimedTaskHandler::Trigger()
{
    ScopedLock mark(this);
    int32_t s = mState.load();
    while (s == STATE_PAUSED || s == STATE_RUNNING) {
        if (mState.compare_exchange_weak(s, STATE_RUNNING)) {
            mLastTime.store(0);
            return;
        }
    }
}

void TTimedTaskHandler::ResetCount()
{
    ScopedLock mark(this);
    mRunCount.store(0);
}

void TTimedTaskHandler::Stop(bool del)
{
    ScopedLock mark(this);
    mState.store(del ? STATE_DONE : STATE_STOPPED);
}

void TTimedTaskHandler::SetRepeatCount(uint64_t n)
{
    ScopedLock mark(this);
    mRunCount.store(0);
    mAllowedRuns.store(n);
}

void TTimedTaskHandler::ExecuteConditional()
{
    if (mState.load() != STATE_RUNNING)
        return;
    // A kept task that has used up its runs waits here until ResetCount or SetRepeatCount zeroes
    // the count.
    if (mMode != MODE_FOREVER && mRunCount.load() >= mAllowedRuns.load())
        return;

    const bool fixedRate = mFixedRate.load();
    const uint32_t seen = mLastTime.load();
    uint32_t stamp = seen;
    const bool due = MyUtils::TimeElapsed(stamp, mInterval.load(), !fixedRate);
    if (stamp != seen) {
        // Keep a Trigger or Restart that another thread made meanwhile.
        uint32_t expected = seen;
        mLastTime.compare_exchange_strong(expected, stamp);
    }
    if (!due)
        return;
    if (fixedRate) {
        // Keep to the grid: a task that fell behind runs on consecutive passes until caught up.
        const uint32_t last = mLastTime.load();
        // With interval 100 and last time 1000, a pass at 1130 stores 1100, so lateness does not
        // add up. A last time of 0, as Trigger leaves it, gives no grid to continue, so a new one
        // starts at now.
        mLastTime.store(last == 0 ? MyUtils::GetTicks() : last + mInterval.load());
    }

    try {
        Execute(mUserData);
    } catch (const std::exception& e) {
        Logf(LOG_SILENT, 0, "ExecuteConditional unhandled exception...%s (%s)", mLabel.c_str(), e.what());
    } catch (...) {
        Logf(LOG_SILENT, 0, "ExecuteConditional unhandled exception...%s", mLabel.c_str());
    }

    // A body that threw is counted too, as both handlers continue here.
    const uint64_t runs = mRunCount.fetch_add(1) + 1;
    if ((mMode == MODE_COUNTED || mMode == MODE_COUNTED_ALT) && runs >= mAllowedRuns.load()) {
        // A body that stopped its own task keeps that choice.
        int32_t s = mState.load();
        while ((s == STATE_RUNNING || s == STATE_PAUSED) && !mState.compare_exchange_weak(s, STATE_DONE)) {
        }
    }
}

} // namespace wsfwk_sdl2
