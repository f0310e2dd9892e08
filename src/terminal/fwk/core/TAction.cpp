/*
 * Runs the handlers registered for an action, one queue per call, and settles when a handler
 * object is deleted. mMutex guards the lists, busy counts and doomed marks; it is released before
 * handlers run or are deleted, because one that calls back into the action would block on it.
 * Execute works from a snapshot and raises busy counts, and a removal that meets a raised count
 * only marks the handler. Methods ending in Locked expect the caller to hold the mutex.
 */
#include "fwk/core/TAction.h"

#include "fwk/base/TLogManager.h"

#include <algorithm>
#include <exception>
#include <span>

namespace wsfwk_sdl2 {

TAction::TAction(std::string name) : mName(std::move(name)) {}

TAction::~TAction()
{
    std::vector<TActionHandler*> toDelete;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto& list : mHandlers) {
            for (TActionHandler* h : list) {
                // A handler may be listed twice or in several queues; gathering each pointer once
                // keeps it from being deleted twice.
                if (std::find(toDelete.begin(), toDelete.end(), h) == toDelete.end())
                    toDelete.push_back(h);
            }
            list.clear();
        }
    }
    for (TActionHandler* h : toDelete)
        delete h;
}

// A listed handler belongs to the action and is deleted with it; a refused one stays with the
// caller. Duplicates are accepted.
void TAction::AddHandler(TActionHandler* handler, ActionHandleType queue)
{
    if (!handler)
        return;
    if (queue == AHT_ANY) {
        Logf(LOG_WARN, 0,
             "Tried to use handle type ANY for action %s will effectively trigger it 3 times and is not allowed!",
             mName.c_str());
        return;
    }
    if (queue < 0 || queue > AHT_ANY) {
        Logf(LOG_WARN, 0, "Action %s: handler for unknown queue %d refused", mName.c_str(), static_cast<int>(queue));
        return;
    }
    // The list gets the wrapper, not the caller's pointer, so TakeLocked has to look through
    // GetWrapped.
    if (queue == AHT_ASYNC)
        handler = new TAsyncActionHandler(handler);
    std::lock_guard<std::mutex> lock(mMutex);
    mHandlers[queue].push_back(handler);
    // Mirrors the list size so that GetHandlerCount needs no lock.
    mCount[queue].store(static_cast<uint32_t>(mHandlers[queue].size()));
}

bool TAction::EraseLocked(TActionHandler* handler, int q)
{
    auto& list = mHandlers[q];
    auto end = std::remove(list.begin(), list.end(), handler);
    if (end == list.end())
        return false;
    list.erase(end, list.end());
    mCount[q].store(static_cast<uint32_t>(list.size()));
    // Tells a running Execute that its snapshot may be out of date.
    ++mRemovals;
    return true;
}

bool TAction::RetireLocked(TActionHandler* handler)
{
    // A busy handler is left for Execute to delete; true hands the deletion to the caller.
    if (handler->mBusy > 0) {
        handler->mDoomed = true;
        return false;
    }
    return true;
}

bool TAction::TakeLocked(TActionHandler* handler, int q, bool del, std::vector<TActionHandler*>& toDelete)
{
    std::vector<TActionHandler*> taken;
    for (TActionHandler* e : mHandlers[q]) {
        if (e == handler || (q == AHT_ASYNC && static_cast<TAsyncActionHandler*>(e)->GetWrapped() == handler)) {
            if (std::find(taken.begin(), taken.end(), e) == taken.end())
                taken.push_back(e);
        }
    }
    for (TActionHandler* e : taken) {
        EraseLocked(e, q);
        const bool wrapper = q == AHT_ASYNC;
        // With del false the caller keeps its handler, yet the wrapper made by AddHandler is
        // retired anyway, so it has to let go first.
        if (wrapper && !del)
            static_cast<TAsyncActionHandler*>(e)->ReleaseWrapped();
        if ((del || wrapper) && RetireLocked(e))
            toDelete.push_back(e);
    }
    return !taken.empty();
}

bool TAction::RemoveHandler(TActionHandler* handler, bool del, ActionHandleType queue)
{
    if (!handler)
        return false;
    // TakeLocked stands left of the || that updates this, so the later queues are still searched
    // after a first hit.
    bool found = false;
    std::vector<TActionHandler*> toDelete;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (int q = 0; q < kActionQueueCount; ++q) {
            // Once deleted, a handler listed a second time is only taken out.
            if (queue == AHT_ANY || queue == q)
                found = TakeLocked(handler, q, del && !found, toDelete) || found;
        }
    }
    for (TActionHandler* h : toDelete)
        delete h;
    return found;
}

int TAction::RemoveOwnerHandlers(void* owner, bool del)
{
    std::vector<TActionHandler*> toDelete;
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (int q = 0; q < kActionQueueCount; ++q) {
            // Gathered first because TakeLocked erases from this list. A handler listed twice in
            // one queue counts once.
            std::vector<TActionHandler*> matching;
            for (TActionHandler* h : mHandlers[q]) {
                if (h->GetOwner() == owner && std::find(matching.begin(), matching.end(), h) == matching.end())
                    matching.push_back(h);
            }
            for (TActionHandler* h : matching) {
                if (TakeLocked(h, q, del, toDelete))
                    ++count;
            }
        }
    }
    for (TActionHandler* h : toDelete)
        delete h;
    return count;
}

uint32_t TAction::GetHandlerCount(ActionHandleType queue) const
{
    if (queue == AHT_ANY) {
        uint32_t sum = 0;
        for (const auto& c : mCount)
            sum += c.load();
        return sum;
    }
    if (queue < 0 || queue > AHT_ANY)
        return 0;
    return mCount[queue].load();
}

void TAction::Execute(void* data, ActionHandleType queue)
{
    if (queue == AHT_ANY) {
        Logf(LOG_WARN, 0, "Tried to execute action %s as ANY, which is not allowed! Execution type must be specified.",
             mName.c_str());
        return;
    }
    if (queue < 0 || queue > AHT_ANY)
        return;
    if (!IsEnabled() || !HasHandlers(queue))
        return;

    // Snapshot under the lock; each handler in it is marked busy so that a removal with
    // delete elsewhere leaves it to this run.
    // Most lists hold one or two handlers: keep the snapshot off the heap for those.
    constexpr size_t kInline = 8;
    TActionHandler* inlineSnapshot[kInline];
    std::vector<TActionHandler*> heapSnapshot;
    TActionHandler** snapshotData = inlineSnapshot;
    size_t snapshotSize;
    uint64_t removals;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto& list = mHandlers[queue];
        snapshotSize = list.size();
        if (snapshotSize > kInline) {
            heapSnapshot = list;
            snapshotData = heapSnapshot.data();
        } else {
            std::copy(list.begin(), list.end(), inlineSnapshot);
        }
        // Counted per listing: a handler listed twice goes up by 2 here and is lowered twice at
        // the end.
        for (TActionHandler* h : list)
            ++h->mBusy;
        removals = mRemovals.load();
    }
    const auto snapshot = std::span<TActionHandler* const>(snapshotData, snapshotSize);

    std::exception_ptr firstError;
    std::vector<TActionHandler*> finished;   // one-shot handlers that ran
    for (TActionHandler* h : snapshot) {
        // Costs no lock while nothing is removed; after a removal, each later handler is looked
        // up.
        if (mRemovals.load() != removals) {
            // Something was removed meanwhile: skip handlers no longer listed.
            std::lock_guard<std::mutex> lock(mMutex);
            const auto& list = mHandlers[queue];
            if (std::find(list.begin(), list.end(), h) == list.end())
                continue;
        }
        try {
            h->Execute(mName, data);
        } catch (...) {
            // The loop goes on after an exception, as the busy counts must still be lowered below;
            // only the first is rethrown.
            if (!firstError)
                firstError = std::current_exception();
        }
        if (h->GetPersistent() == 0)
            finished.push_back(h);
    }

    std::vector<TActionHandler*> toDelete;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (TActionHandler* h : finished) {
            // Doomed only if this run took it out; an earlier removal has already settled who
            // deletes it.
            if (EraseLocked(h, queue))
                h->mDoomed = true;
        }
        for (TActionHandler* h : snapshot) {
            // A nested or parallel run may still hold a doomed handler; the one that brings the
            // count to 0 deletes it.
            if (--h->mBusy == 0 && h->mDoomed)
                toDelete.push_back(h);
        }
    }
    for (TActionHandler* h : toDelete)
        delete h;
    if (firstError)
        std::rethrow_exception(firstError);
}

} // namespace wsfwk_sdl2
