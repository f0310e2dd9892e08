#pragma once
// What the components that slide in from a screen edge (and the widgets that hide after a delay)
// share: the slide's step towards its goal, and the one-shot tasks an object has queued on itself.
//
// Threads: the tasks are queued, run and removed on the main loop (queue 0), under the
// application's GUI lock; the list takes no lock of its own.
#include "fwk/core/TTaskMan.h"
#include "fwk/core/TTimedTaskHandler.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace slidetasks {

// Moves at by step pixels towards target, never past it; true once at stands on the target.
inline bool StepTowards(int& at, int target, int step)
{
    if (at < target)
        at = std::min(at + step, target);
    else if (at > target)
        at = std::max(at - step, target);
    return at == target;
}

// The one-shot tasks an object has queued on itself (a delayed hide, say). The task manager
// deletes such a task right after its run, so its method tells the list with Ran; the tasks still
// waiting leave the queue with their owner through RemoveFrom.
class PendingTasks {
public:
    // Queues on queue 0 of the manager a task labelled label that runs owner's method once, ms
    // from now (a negative time counts as 0). A task the manager refuses is deleted; nothing is
    // queued without a manager.
    template <class X>
    void Add(wsfwk_sdl2::TTaskMan* tasks, X* owner, void (X::*method)(wsfwk_sdl2::TTimedTaskHandler*, void*), int ms,
             std::string label)
    {
        if (tasks == nullptr)
            return;
        auto* task = new wsfwk_sdl2::TtthMemberLarge<X>(owner, method, static_cast<uint32_t>(std::max(0, ms)),
                                                        wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, nullptr,
                                                        std::move(label));
        if (tasks->AddTask(task, 0) != nullptr)
            mTasks.push_back(task);
        else
            delete task;
    }
    // The task has run: it is no longer the owner's.
    void Ran(wsfwk_sdl2::TTimedTaskHandler* task)
    {
        mTasks.erase(std::remove(mTasks.begin(), mTasks.end(), task), mTasks.end());
    }
    // Takes the waiting tasks out of the manager's queues (which deletes them) and forgets them;
    // without a manager they are only forgotten.
    void RemoveFrom(wsfwk_sdl2::TTaskMan* tasks)
    {
        if (tasks != nullptr) {
            for (wsfwk_sdl2::TTimedTaskHandler* task : mTasks)
                tasks->RemoveTask(task, true);
        }
        mTasks.clear();
    }
    size_t Count() const { return mTasks.size(); }

private:
    std::vector<wsfwk_sdl2::TTimedTaskHandler*> mTasks;
};

} // namespace slidetasks
