/*
 * Runs timed tasks in three queues, each split into a pending set that any thread may add to and
 * an active set that the queue's own run walks. A run first moves pending tasks into the active
 * set, then executes each one and looks at its state to keep it, delete it or hand it back to its
 * owner. The task's mQueued flag ties this together: AddTask sets it, and it is cleared only when
 * a task goes back to its owner.
 */
#include "fwk/core/TTaskMan.h"

#include "fwk/base/TLogManager.h"

#include <exception>
#include <vector>

namespace wsfwk_sdl2 {

TTaskMan::TTaskMan() = default;

TTaskMan::~TTaskMan()
{
    for (int q = 0; q < kQueueCount; ++q) {
        // Tasks are collected under the locks but deleted after their release, so a task
        // destructor that calls back into the manager does not block on them.
        std::vector<TTimedTaskHandler*> doomed;
        {
            ScopedLock lock(&mPending[q]);
            std::lock_guard<std::mutex> active(mActiveMutex[q]);
            for (auto* set : {&mPending[q].Value(), &mActive[q]}) {
                for (TTimedTaskHandler* task : *set) {
                    if (task->GetMode() != TTimedTaskHandler::MODE_KEPT)
                        doomed.push_back(task);
                    else
                        task->mQueued.store(false);
                }
                set->clear();
            }
        }
        for (TTimedTaskHandler* task : doomed)
            delete task;
    }
}

TTimedTaskHandler* TTaskMan::AddTask(TTimedTaskHandler* task, int queue)
{
    if (!task || queue < 0 || queue >= kQueueCount)
        return nullptr;
    // The atomic exchange lets just one of several concurrent callers claim the task, which keeps
    // it in at most one set.
    if (task->mQueued.exchange(true))
        return nullptr;
    ScopedLock lock(&mPending[queue]);
    mPending[queue].Value().insert(task);
    return task;
}

void TTaskMan::RemoveTask(TTimedTaskHandler* task, bool del)
{
    if (!task)
        return;
    if (task->IsQueued())
        task->Stop(del);
    else if (del)
        delete task;
}

TTimedTaskHandler* TTaskMan::FindTask(void* owner)
{
    // A stopped task stays in its queue until the queue's next run drops it; it is not found
    // again, so "find and remove until none is left" ends.
    auto live = [owner](TTimedTaskHandler* task) {
        const int32_t state = task->GetState();
        return task->GetOwner() == owner && state != TTimedTaskHandler::STATE_STOPPED &&
               state != TTimedTaskHandler::STATE_DONE;
    };
    for (int q = 0; q < kQueueCount; ++q) {
        {
            // The active lock is released before the pending one is taken. ProcessQueue nests them
            // as pending then active, so holding both here in the opposite order could deadlock.
            std::lock_guard<std::mutex> lock(mActiveMutex[q]);
            for (TTimedTaskHandler* task : mActive[q]) {
                if (live(task))
                    return task;
            }
        }
        ScopedLock lock(&mPending[q]);
        for (TTimedTaskHandler* task : mPending[q].Value()) {
            if (live(task))
                return task;
        }
    }
    return nullptr;
}

bool TTaskMan::IsTaskInQueue(TTimedTaskHandler* task, int /*queue*/) const
{
    return task && task->IsQueued();
}

size_t TTaskMan::GetTaskCount(int queue) const
{
    if (queue < 0 || queue >= kQueueCount)
        return 0;
    size_t count;
    {
        std::lock_guard<std::mutex> lock(mActiveMutex[queue]);
        count = mActive[queue].size();
    }
    ScopedLock lock(&mPending[queue]);
    return count + mPending[queue].Value().size();
}

void TTaskMan::ProcessTask(int queue)
{
    if (queue == kQueueCount) {
        for (int q = 0; q < kQueueCount; ++q)
            ProcessQueue(q);
        return;
    }
    if (queue < 0 || queue > kQueueCount)
        return;
    ProcessQueue(queue);
}

void TTaskMan::ProcessQueue(int queue)
{
    std::set<TTimedTaskHandler*>& active = mActive[queue];
    {
        ScopedLock lock(&mPending[queue]);
        auto& pending = mPending[queue].Value();
        if (!pending.empty()) {
            std::lock_guard<std::mutex> guard(mActiveMutex[queue]);
            // Tasks added while the loop below runs wait in the pending set, so they first execute
            // on the next run and never disturb the iterator.
            active.merge(pending);
            pending.clear();
        }
    }
    for (auto it = active.begin(); it != active.end();) {
        TTimedTaskHandler* task = *it;
        task->Lock();
        try {
            task->ExecuteConditional();
        } catch (...) {
            // A throwing task is not dropped for it: its state decides below, as after a normal
            // return.
            Logf(LOG_SILENT, 0, "Taskman:ProcessTask %s unhandled excetion", task->GetName().c_str());
        }
        const int32_t state = task->GetState();
        if (state == TTimedTaskHandler::STATE_STOPPED || state == TTimedTaskHandler::STATE_DONE) {
            {
                std::lock_guard<std::mutex> guard(mActiveMutex[queue]);
                // Erasing yields the next position, and the unlock follows before any delete,
                // since a task must not be destroyed while its lock is held.
                it = active.erase(it);
            }
            task->Unlock();
            if (state == TTimedTaskHandler::STATE_DONE) {
                delete task;
            } else {
                // Handing a stopped task back to its owner is the last touch: it may delete it now.
                task->mQueued.store(false);
            }
        } else {
            task->Unlock();
            ++it;
        }
    }
}

} // namespace wsfwk_sdl2
