#pragma once
// What a caller learns of a database task: its outcome and, once it committed, its result.
//
// A task's result counts only once its transaction has committed. When the connection breaks while
// the commit is under way, the outcome is not known at first: the DB manager finds out after it has
// reconnected (it never simply runs such a task again) and only then reports it. A caller whose
// bounded wait ends before that is told NotKnownYet, never Failed; money callers treat it as pending
// and look at the same TaskResult again later (Outcome, WaitFor), from any thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

enum class TaskOutcome {
    NotKnownYet,   // still queued or running, or its commit's answer was lost and is being found out
    Committed,     // ran to its end and its transaction committed (or it needed none)
    Failed,        // not run, failed, rolled back or not committed: nothing of it stays in the database
};

const char* TaskOutcomeName(TaskOutcome outcome);

namespace dbtask_detail {

// Shared by the caller's TaskResult and the task on the DB thread.
template <class R>
struct TaskState {
    explicit TaskState(const R& def) : value(def) {}

    // DB thread: the task function returned this (its transaction has not committed yet).
    void Stage(R v)
    {
        std::lock_guard lock(mutex);
        staged = std::move(v);
    }
    // The final outcome; the staged result becomes the value only when committed.
    void Settle(TaskOutcome o)
    {
        {
            std::lock_guard lock(mutex);
            if (outcome != TaskOutcome::NotKnownYet) return;
            if (o == TaskOutcome::Committed && staged) value = std::move(*staged);
            staged.reset();
            outcome = o;
        }
        settled.notify_all();
    }

    mutable std::mutex mutex;
    std::condition_variable settled;
    TaskOutcome outcome = TaskOutcome::NotKnownYet;
    std::optional<R> staged;
    R value;
    uint64_t id = 0;
};

} // namespace dbtask_detail

template <class R>
class TaskResult {
public:
    TaskResult() : mState(std::make_shared<dbtask_detail::TaskState<R>>(R())) {}
    explicit TaskResult(std::shared_ptr<dbtask_detail::TaskState<R>> state) : mState(std::move(state)) {}

    // The outcome as known now.
    TaskOutcome Outcome() const
    {
        std::lock_guard lock(mState->mutex);
        return mState->outcome;
    }
    // Waits at most ms milliseconds (0: not at all) for the outcome to be known.
    TaskOutcome WaitFor(unsigned ms)
    {
        std::unique_lock lock(mState->mutex);
        mState->settled.wait_for(lock, std::chrono::milliseconds(ms),
                                 [&] { return mState->outcome != TaskOutcome::NotKnownYet; });
        return mState->outcome;
    }
    bool Committed() const { return Outcome() == TaskOutcome::Committed; }
    // The task's result once it committed; the default given with the task until then and for ever
    // when it failed.
    R Value() const
    {
        std::lock_guard lock(mState->mutex);
        return mState->value;
    }
    // The task's id in its manager's queue (0 for a task run in place).
    uint64_t Id() const { return mState->id; }

private:
    std::shared_ptr<dbtask_detail::TaskState<R>> mState;
};
