#pragma once
// The task manager: three queues of timed tasks. Queue 0 runs on the main thread after the GUI
// logic, queue 1 on the draw thread inside each frame, queue 2 on the main thread at the end of
// each main-loop pass. Any thread adds tasks: they wait in the queue's pending set until its
// next run, so no lock is held while task bodies run.
//
// Ownership: a queued task belongs to the manager, which deletes it when it is done and at its
// own end; a mode-3 task is never deleted by the manager (its creator owns it).
#include "fwk/base/ThreadSafeProperty.h"
#include "fwk/core/TTimedTaskHandler.h"

#include <mutex>
#include <set>

namespace wsfwk_sdl2 {

class TTaskMan {
public:
    static constexpr int kQueueCount = 3;

    TTaskMan();
    ~TTaskMan();
    TTaskMan(const TTaskMan&) = delete;
    TTaskMan& operator=(const TTaskMan&) = delete;

    // Any thread. The task, or null when refused (null task, already queued, queue not 0-2);
    // the caller keeps a refused task.
    TTimedTaskHandler* AddTask(TTimedTaskHandler* task, int queue);
    // Any thread. A queued task is stopped and dropped (and deleted when del) by its queue's
    // next run; a task that is not queued is deleted at once when del.
    void RemoveTask(TTimedTaskHandler* task, bool del);
    // A queued task whose GetOwner is owner and that is not stopped, or null.
    TTimedTaskHandler* FindTask(void* owner);
    // True when the task sits in a queue (a task is in at most one).
    bool IsTaskInQueue(TTimedTaskHandler* task, int queue) const;
    // Runs the due tasks of one queue, or of all three in order for queue 3.
    void ProcessTask(int queue);
    // Tasks in the queue (pending and active), for diagnostics.
    size_t GetTaskCount(int queue) const;

private:
    void ProcessQueue(int queue);

    // The active set is changed only by the queue's own thread, under mActiveMutex so that
    // FindTask and GetTaskCount may read it from elsewhere; the queue thread walks it unlocked.
    std::set<TTimedTaskHandler*> mActive[kQueueCount];
    mutable std::mutex mActiveMutex[kQueueCount];
    mutable ThreadSafeProperty<std::set<TTimedTaskHandler*>> mPending[kQueueCount];
};

} // namespace wsfwk_sdl2
