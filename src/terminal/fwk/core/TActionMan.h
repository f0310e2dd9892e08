#pragma once
// The action bus: named actions with handlers on queues 0 to 3, posted from any thread and run
// by the thread that owns each queue (main loop: 0 and 2, draw thread: 1, queue 3 starts a
// thread per run). A posted name reaches every action whose name is a leading part of it of at
// least three characters, and the action named exactly like it.
//
// Threads: PostAction from any thread. ProcessPostedActions and ExecuteQueued(0/2/3) on the main
// thread, ExecuteQueued(1) on the draw thread. Registration and removal from any thread.
// No lock is held while a queued handler runs, so handlers may register, trigger and post.
#include "fwk/core/TAction.h"
#include "fwk/core/TActionHandler.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace wsfwk_sdl2 {

class TActionMan {
public:
    TActionMan();
    ~TActionMan();
    TActionMan(const TActionMan&) = delete;
    TActionMan& operator=(const TActionMan&) = delete;

    // Registers a handler (the manager takes ownership); creates the action when needed.
    // Queue 4 is refused with a warning (the handler is then deleted). Returns the action.
    TAction* AddActionListener(const std::string& name, TActionHandler* handler, ActionHandleType queue);
    // Removes the handler from every list of every action; deletes it once when asked. 0.
    int32_t RemoveActionListener(TActionHandler* handler, bool del);
    // Removes from every action every handler whose GetOwner is owner. 0.
    int32_t RemoveOwnerListeners(void* owner, bool del);
    // The action with exactly this name, or null (also for the empty name).
    TAction* GetAction(const std::string& name);
    // Takes the action out of the list (and out of the run queues); deletes it when asked.
    void UnregisterAction(TAction* action, bool del);
    // 0 when found and removed, -1 for an empty name or no such action.
    int32_t UnregisterAction(const std::string& name, bool del);

    // Any thread: queues a trigger for the next ProcessPostedActions.
    void PostAction(const std::string& name, void* data = nullptr, ActionHandleType queue = AHT_ANY);
    // Runs the handlers of every matching action at once (immediate) or queues them for their
    // queue. Returns the number of (action, queue) pairs that had handlers.
    int32_t TriggerAction(const std::string& name, void* data, ActionHandleType queue, bool immediate);
    int32_t TriggerActionNow(const std::string& name, void* data, ActionHandleType queue)
    {
        return TriggerAction(name, data, queue, true);
    }
    // Main thread: turns every posted trigger (also those posted meanwhile) into queued runs.
    void ProcessPostedActions();
    // Runs the queued triggers of one queue, including those added while it runs.
    void ExecuteQueued(ActionHandleType queue);

    size_t GetPostedCount() const;
    size_t GetQueuedCount(ActionHandleType queue) const;
    size_t GetActionCount() const;

private:
    struct PostedTrigger {
        std::string name;
        void* data;
        ActionHandleType queue;
    };
    struct RunQueue {
        mutable std::mutex mutex;
        std::deque<std::pair<TAction*, void*>> entries;
    };

    // Caller holds mActionsMutex. First action whose name is not less than key.
    std::vector<std::unique_ptr<TAction>>::iterator LowerBound(const std::string& key);
    void PurgeQueued(TAction* action);

    mutable std::recursive_mutex mActionsMutex;
    std::vector<std::unique_ptr<TAction>> mActions;   // sorted by name, byte order
    mutable std::mutex mPostedMutex;
    std::deque<PostedTrigger> mPosted;
    RunQueue mRunQueues[kActionQueueCount];
};

} // namespace wsfwk_sdl2
