#pragma once
// Timed tasks: a body run every so many milliseconds on one of the task manager's queues
// (TTaskMan), once, a given number of times or forever. The lock of a task is an owner mark
// only (ILockable); the fields that other threads touch (state, times, counts) are atomics.
#include "fwk/base/ThreadSafeProperty.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace wsfwk_sdl2 {

class TTimedTaskHandler : public ILockable {
public:
    // Modes: 0 and 1 run up to the allowed runs, then the task is done and deleted by its queue;
    // 2 runs forever; 3 runs up to the allowed runs and then stays queued, idle, owned by its creator.
    enum Mode : int32_t { MODE_COUNTED = 0, MODE_COUNTED_ALT = 1, MODE_FOREVER = 2, MODE_KEPT = 3 };
    enum State : int32_t { STATE_PAUSED = 0, STATE_RUNNING = 1, STATE_STOPPED = 2, STATE_DONE = 3 };

    // The last time starts at now, so the first run comes one interval after construction.
    TTimedTaskHandler(uint32_t interval, int32_t mode, void* userData, std::string label);
    ~TTimedTaskHandler() override = default;
    TTimedTaskHandler(const TTimedTaskHandler&) = delete;
    TTimedTaskHandler& operator=(const TTimedTaskHandler&) = delete;

    // The task's body.
    virtual void Execute(void* data) = 0;
    virtual void* GetOwner() { return mUserData; }

    // Running becomes paused; other states stay.
    void Pause();
    // Paused or running: the next run comes one interval from now.
    void Restart();
    // Paused or running: the task runs at the next run of its queue.
    void Trigger();
    void ResetCount();
    // Done (its queue deletes it) when del, else stopped (its queue only drops it). Final.
    void Stop(bool del);
    // Runs the body when the task is running, has runs left and is due. Queue thread.
    void ExecuteConditional();

    bool IsActive() const { return mState.load() == STATE_RUNNING; }
    int32_t GetState() const { return mState.load(); }
    void SetRepeatCount(uint64_t n);
    uint64_t GetRepeatCount() const { return mAllowedRuns.load(); }
    uint64_t GetRunCount() const { return mRunCount.load(); }
    void SetInterval(uint32_t ms) { mInterval.store(ms); }
    uint32_t GetInterval() const { return mInterval.load(); }
    void SetFixedRate(bool on) { mFixedRate.store(on); }
    bool IsFixedRate() const { return mFixedRate.load(); }
    int32_t GetMode() const { return mMode; }
    const std::string& GetName() const { return mLabel; }
    uint32_t GetLastTime() const { return mLastTime.load(); }
    void SetLastTime(uint32_t ticks) { mLastTime.store(ticks); }
    void* GetUserData() const { return mUserData; }

    // Set by the task manager while the task sits in one of its queues.
    bool IsQueued() const { return mQueued.load(); }

protected:
    std::atomic<uint64_t> mRunCount{0};
    const std::string mLabel;   // "Class::Method, interval"; used in messages only
    std::atomic<uint32_t> mLastTime;
    std::atomic<uint32_t> mInterval;
    std::atomic<uint64_t> mAllowedRuns{1};

private:
    friend class TTaskMan;
    std::atomic<bool> mQueued{false};
    const int32_t mMode;
    std::atomic<int32_t> mState{STATE_RUNNING};
    void* const mUserData;
    std::atomic<bool> mFixedRate{false};
};

// A member function of X without arguments; its result is dropped.
template <class X, class R = void>
class TtthMember : public TTimedTaskHandler {
public:
    using Method = R (X::*)();
    TtthMember(X* object, Method method, uint32_t interval, int32_t mode, std::string label)
        : TTimedTaskHandler(interval, mode, nullptr, std::move(label)), mObject(object), mMethod(method)
    {
    }
    void Execute(void* /*data*/) override
    {
        if (mObject && mMethod)
            (mObject->*mMethod)();
    }
    void* GetOwner() override { return mObject; }

private:
    X* mObject;
    Method mMethod;
};

// A member function of X taking (the task, its user data).
template <class X, class R = void>
class TtthMemberLarge : public TTimedTaskHandler {
public:
    using Method = R (X::*)(TTimedTaskHandler* task, void* data);
    TtthMemberLarge(X* object, Method method, uint32_t interval, int32_t mode, void* userData, std::string label)
        : TTimedTaskHandler(interval, mode, userData, std::move(label)), mObject(object), mMethod(method)
    {
    }
    void Execute(void* data) override
    {
        if (mObject && mMethod)
            (mObject->*mMethod)(this, data);
    }
    void* GetOwner() override { return mObject; }

private:
    X* mObject;
    Method mMethod;
};

// A function object without arguments.
class TtthLambda : public TTimedTaskHandler {
public:
    using Function = std::function<void()>;
    TtthLambda(Function function, uint32_t interval, int32_t mode, std::string label)
        : TTimedTaskHandler(interval, mode, nullptr, std::move(label)), mFunction(std::move(function))
    {
    }
    void Execute(void* /*data*/) override
    {
        if (mFunction)
            mFunction();
    }
    // Replaces the body. Only before the task is queued or started.
    void SetFunction(Function function) { mFunction = std::move(function); }

protected:
    Function mFunction;
};

} // namespace wsfwk_sdl2
