#pragma once
// One named action of the bus with its handler lists, one per queue 0 to 3.
//
// The lists are guarded by the action's own mutex, held only for list changes and for taking a
// snapshot: a run walks a snapshot with no lock held, so handlers may register, post and trigger
// freely from any thread while a queue runs. A handler removed while a run holds it in its
// snapshot is skipped by that run, and when removed with delete it is deleted once the run
// lets go of it.
#include "fwk/core/TActionHandler.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace wsfwk_sdl2 {

class TAction {
public:
    explicit TAction(std::string name);
    ~TAction();   // deletes every handler it holds
    TAction(const TAction&) = delete;
    TAction& operator=(const TAction&) = delete;

    const std::string& GetName() const { return mName; }

    // Takes ownership. Queue 4 is refused with a warning; queue 3 wraps the handler.
    void AddHandler(TActionHandler* handler, ActionHandleType queue);
    // Removes every occurrence from the list of the queue (all four for queue 4), on queue 3
    // the wrapper made for it; deletes the handler when asked. True when it was found.
    bool RemoveHandler(TActionHandler* handler, bool del, ActionHandleType queue);
    // Removes (and deletes when asked) every handler whose GetOwner is owner; returns how many.
    int RemoveOwnerHandlers(void* owner, bool del);
    // Length of one list, or the sum of all four for queue 4.
    uint32_t GetHandlerCount(ActionHandleType queue) const;
    bool HasHandlers(int queue) const { return mCount[queue].load(std::memory_order_relaxed) != 0; }

    // Runs the handlers of one list in order with the registered name and data. Every handler
    // of the list runs even when one throws; the first exception is thrown on afterwards.
    void Execute(void* data, ActionHandleType queue);

    void Enable() { mEnabled.store(1); }
    void Disable() { mEnabled.store(0); }
    bool IsEnabled() const { return mEnabled.load() != 0; }

private:
    // Caller holds mMutex. Removes every occurrence of handler from list q; true when found.
    bool EraseLocked(TActionHandler* handler, int q);
    // Caller holds mMutex. Takes the entries for handler out of list q (on queue 3 also the
    // wrapper made for it) and decides their fate: deleted (now, or by the run still holding
    // them) when del; a wrapper also when not, after giving the wrapped handler back.
    // Entries to delete now are appended to toDelete. True when any was found.
    bool TakeLocked(TActionHandler* handler, int q, bool del, std::vector<TActionHandler*>& toDelete);
    // Caller holds mMutex and has taken handler out of every list. True when the caller must
    // delete it now (nobody runs it); otherwise the last run deletes it.
    static bool RetireLocked(TActionHandler* handler);

    const std::string mName;
    std::atomic<int32_t> mEnabled{1};
    mutable std::mutex mMutex;
    std::vector<TActionHandler*> mHandlers[kActionQueueCount];
    std::atomic<uint32_t> mCount[kActionQueueCount] = {};
    std::atomic<uint64_t> mRemovals{0};   // raised by every removal, so a run knows when to re-check
};

} // namespace wsfwk_sdl2
