#pragma once
// Handlers of the action bus. A handler is registered under an action name for one queue
// (see ActionHandleType) and is run with the action's registered name and the posted value.
//
// Lifetime: the action that holds a handler owns it. A handler removed with delete while it is
// still running on another thread is deleted by that run when it returns, never under it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace wsfwk_sdl2 {

// The queue a handler runs on, or a run/trigger is meant for.
enum ActionHandleType : int32_t {
    AHT_MAIN = 0,       // main thread, after the GUI logic of each main-loop pass
    AHT_DRAW = 1,       // draw thread, inside each frame while running
    AHT_MAIN_END = 2,   // main thread, at the end of each main-loop pass
    AHT_ASYNC = 3,      // each run on a thread of its own ("asyncAction")
    AHT_ANY = 4,        // posting and triggering only: every queue
};
constexpr int kActionQueueCount = 4;

class TAction;

class TActionHandler {
public:
    TActionHandler(void* owner, int32_t persistent) : mOwner(owner), mPersistent(persistent) {}
    virtual ~TActionHandler() = default;
    TActionHandler(const TActionHandler&) = delete;
    TActionHandler& operator=(const TActionHandler&) = delete;

    // name is the name the handler was registered under (possibly only a leading part of the
    // posted name); data is the posted value.
    virtual void Execute(std::string name, void* data) = 0;
    virtual void* GetOwner() { return mOwner; }

    bool IsEnabled() const { return mEnabled.load(); }
    void SetEnabled(bool enabled) { mEnabled.store(enabled); }
    int32_t GetPersistent() const { return mPersistent; }
    // 0 makes a one-shot handler: removed and deleted right after its first run.
    void SetPersistent(int32_t persistent) { mPersistent = persistent; }

protected:
    void* mOwner;
    std::atomic<bool> mEnabled{true};
    int32_t mPersistent;

private:
    friend class TAction;
    // Run bookkeeping, guarded by the mutex of the action that holds the handler.
    int mBusy = 0;          // runs in progress (snapshots holding the handler)
    bool mDoomed = false;   // removed with delete while busy: the last run deletes it
};

// A plain function: function(owner, data, name).
class TahCallback : public TActionHandler {
public:
    using Function = void (*)(void* owner, void* data, const std::string& name);
    TahCallback(Function function, void* owner, int32_t persistent = 1)
        : TActionHandler(owner, persistent), mFunction(function)
    {
    }
    void Execute(std::string name, void* data) override
    {
        if (mFunction && IsEnabled())
            mFunction(mOwner, data, name);
    }
    void* GetOwner() override { return reinterpret_cast<void*>(mFunction); }

private:
    Function mFunction;
};

// A member function of X without arguments; its result is dropped.
template <class X, class R = void>
class TahMember : public TActionHandler {
public:
    using Method = R (X::*)();
    TahMember(X* object, Method method, int32_t persistent = 1)
        : TActionHandler(object, persistent), mObject(object), mMethod(method)
    {
    }
    void Execute(std::string /*name*/, void* /*data*/) override
    {
        if (mObject && mMethod && IsEnabled())
            (mObject->*mMethod)();
    }
    void* GetOwner() override { return mObject; }

private:
    X* mObject;
    Method mMethod;
};

// A member function of X taking (name, data, user value). The user value is kept in the
// owner field; GetOwner answers the object.
template <class X>
class TahMemberLarge : public TActionHandler {
public:
    using Method = void (X::*)(const std::string& name, void* data, void* user);
    TahMemberLarge(X* object, Method method, void* user, int32_t persistent = 1)
        : TActionHandler(user, persistent), mObject(object), mMethod(method)
    {
    }
    void Execute(std::string name, void* data) override
    {
        if (mObject && mMethod && IsEnabled())
            (mObject->*mMethod)(name, data, mOwner);
    }
    void* GetOwner() override { return mObject; }

private:
    X* mObject;
    Method mMethod;
};

// A function object taking (name, data). Runs whether enabled or not; its owner is null.
class TahLambda : public TActionHandler {
public:
    using Function = std::function<void(const std::string& name, void* data)>;
    explicit TahLambda(Function function, int32_t persistent = 1)
        : TActionHandler(nullptr, persistent), mFunction(std::move(function))
    {
    }
    void Execute(std::string name, void* data) override
    {
        if (mFunction)
            mFunction(name, data);
    }
    void* GetOwner() override { return nullptr; }

private:
    Function mFunction;
};

// Made by the action for a handler registered on queue 3: each run starts a detached thread
// "asyncAction" that runs the wrapped handler. The wrapped handler is shared with the running
// threads, so a one-shot wrapper deleted right after starting its thread leaves it alive until
// the thread has called it.
class TAsyncActionHandler : public TActionHandler {
public:
    explicit TAsyncActionHandler(TActionHandler* wrapped);
    void Execute(std::string name, void* data) override;
    void* GetOwner() override;
    TActionHandler* GetWrapped() const { return mWrapped.get(); }
    // Gives the wrapped handler back to whoever removed it: deleting the wrapper (or the end
    // of a run still in progress) then leaves it alone.
    void ReleaseWrapped() { mOwnsWrapped->store(false); }

    // Asynchronous runs started and not yet finished (process-wide).
    static int RunningCount();
    // Waits until no asynchronous run is in progress; false when timeoutMs passed first.
    static bool WaitIdle(unsigned timeoutMs);

private:
    std::shared_ptr<std::atomic<bool>> mOwnsWrapped;
    std::shared_ptr<TActionHandler> mWrapped;   // shared with the runs in progress
};

} // namespace wsfwk_sdl2
