/*
 * Carries a trigger from the thread that posts it to the thread that runs its handlers, in two
 * steps. PostAction stores name and data; ProcessPostedActions matches the name against the sorted
 * actions and puts an (action, data) pair in each fitting run queue, which ExecuteQueued later
 * empties. An immediate trigger skips the queues and runs the handlers inside TriggerAction, with
 * the actions mutex held. Actions, posted triggers and each run queue have separate mutexes; where
 * two are held, the actions mutex is taken first.
 */
#include "fwk/core/TActionMan.h"

#include "fwk/base/TLogManager.h"

#include <algorithm>
#include <exception>

namespace wsfwk_sdl2 {

namespace {

// How long the bus waits at its end for asynchronous runs still in progress.
constexpr unsigned kAsyncDrainMs = 5000;

bool QueueMatches(ActionHandleType requested, int q)
{
    return requested == AHT_ANY || requested == q;
}

} // namespace

TActionMan::TActionMan() = default;

TActionMan::~TActionMan()
{
    // Waits before taking the mutex: a run still in progress may call the bus and would otherwise
    // block on it until the wait gave up.
    if (!TAsyncActionHandler::WaitIdle(kAsyncDrainMs))
        Logf(LOG_WARN, 0, "ActionMan: %d asynchronous action(s) still running at shutdown",
             TAsyncActionHandler::RunningCount());
    std::lock_guard<std::recursive_mutex> lock(mActionsMutex);
    mActions.clear();
}

std::vector<std::unique_ptr<TAction>>::iterator TActionMan::LowerBound(const std::string& key)
{
    return std::lower_bound(mActions.begin(), mActions.end(), key,
                            [](const std::unique_ptr<TAction>& a, const std::string& k) { return a->GetName() < k; });
}

TAction* TActionMan::AddActionListener(const std::string& name, TActionHandler* handler, ActionHandleType queue)
{
    TAction* action = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(mActionsMutex);
        // Inserting at the lower bound keeps the list sorted, which the binary searches and the
        // walk in TriggerAction depend on.
        auto it = LowerBound(name);
        if (it != mActions.end() && (*it)->GetName() == name) {
            action = it->get();
        } else {
            action = mActions.insert(it, std::make_unique<TAction>(name))->get();
        }
    }
    if (handler && (queue < 0 || queue >= AHT_ANY)) {
        action->AddHandler(handler, queue);   // logs the refusal
        delete handler;                       // ownership was handed over: nobody else holds it
        return action;
    }
    action->AddHandler(handler, queue);
    return action;
}

int32_t TActionMan::RemoveActionListener(TActionHandler* handler, bool del)
{
    if (!handler)
        return 0;
    bool deleted = false;
    {
        std::lock_guard<std::recursive_mutex> lock(mActionsMutex);
        // For a handler held by two actions, the first removal passes del as true and sets
        // deleted, so the second passes false and does not delete it again.
        for (auto& action : mActions) {
            // The action that holds it deletes it (or leaves that to a run in progress).
            if (action->RemoveHandler(handler, del && !deleted, AHT_ANY) && del)
                deleted = true;
        }
    }
    if (del && !deleted)
        delete handler;   // registered nowhere, but handed over to be deleted
    return 0;
}

int32_t TActionMan::RemoveOwnerListeners(void* owner, bool del)
{
    std::lock_guard<std::recursive_mutex> lock(mActionsMutex);
    for (auto& action : mActions)
        action->RemoveOwnerHandlers(owner, del);
    return 0;
}

TAction* TActionMan::GetAction(const std::string& name)
{
    if (name.empty())
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mActionsMutex);
    auto it = LowerBound(name);
    // The lower bound is only a candidate: with "abc" and "abd" stored, a search for "abcd" lands
    // on "abd".
    if (it != mActions.end() && (*it)->GetName() == name)
        return it->get();
    return nullptr;
}

void TActionMan::PurgeQueued(TAction* action)
{
    for (auto& rq : mRunQueues) {
        std::lock_guard<std::mutex> lock(rq.mutex);
        rq.entries.erase(std::remove_if(rq.entries.begin(), rq.entries.end(),
                                        [action](const auto& e) { return e.first == action; }),
                         rq.entries.end());
    }
}

void TActionMan::UnregisterAction(TAction* action, bool del)
{
    if (!action)
        return;
    // Declared outside the block so that the action is destroyed on return, after this lock is
    // released and the run queues are purged.
    std::unique_ptr<TAction> owned;
    {
        std::lock_guard<std::recursive_mutex> lock(mActionsMutex);
        auto it = std::find_if(mActions.begin(), mActions.end(), [action](const auto& a) { return a.get() == action; });
        if (it == mActions.end())
            return;
        owned = std::move(*it);
        // Erased before the purge: TriggerAction queues only actions it finds in the list, under
        // the same mutex, so this one cannot be queued again afterwards.
        mActions.erase(it);
    }
    // A queued run of a deleted action would reach freed memory.
    PurgeQueued(action);
    if (!del)
        (void)owned.release();   // the caller keeps it
}

int32_t TActionMan::UnregisterAction(const std::string& name, bool del)
{
    TAction* action = GetAction(name);
    if (!action)
        return -1;
    UnregisterAction(action, del);
    return 0;
}

void TActionMan::PostAction(const std::string& name, void* data, ActionHandleType queue)
{
    std::lock_guard<std::mutex> lock(mPostedMutex);
    // Only the pointer is stored, so data must stay valid until the last handler it reaches has
    // finished with it.
    mPosted.push_back(PostedTrigger{name, data, queue});
}

int32_t TActionMan::TriggerAction(const std::string& name, void* data, ActionHandleType queue, bool immediate)
{
    // Names starting with these three characters lie side by side, so the walk begins at their
    // lower bound. A shorter name is its own key and reaches only the action named exactly like
    // it.
    const std::string key = name.substr(0, 3);
    int32_t count = 0;
    std::lock_guard<std::recursive_mutex> lock(mActionsMutex);
    // A name that does not match ends the walk once it differs from the trigger within this many
    // characters. For "abcde" over "abc", "abcx", "abd": "abc" matches and sets 3, "abcx" fails
    // but shares "abc", so the walk goes on, and "abd" stops it.
    size_t matchLength = 3;
    bool previousMatched = false;
    // Index walk: an immediate handler may register a new action and so move the vector.
    for (size_t i = static_cast<size_t>(LowerBound(key) - mActions.begin()); i < mActions.size(); ++i) {
        TAction* action = mActions[i].get();
        const std::string& n = action->GetName();
        if (n.size() <= name.size() && name.compare(0, n.size(), n) == 0) {
            if (!previousMatched)
                matchLength = n.size();
            previousMatched = true;
            for (int q = 0; q < kActionQueueCount; ++q) {
                if (!QueueMatches(queue, q) || !action->HasHandlers(q))
                    continue;
                ++count;
                if (immediate) {
                    try {
                        action->Execute(data, static_cast<ActionHandleType>(q));
                    } catch (...) {
                        Logf(LOG_WARN, 0, "ActionMan: handler %s->Execute() threw exception [triggered by action %s]",
                             n.c_str(), name.c_str());
                    }
                    // The handler may have changed the list; find our place again.
                    if (i >= mActions.size() || mActions[i].get() != action) {
                        // An action inserted ahead of index 4 moves this one to 5; without the
                        // search the loop would visit it twice.
                        auto it = std::find_if(mActions.begin(), mActions.end(),
                                               [action](const auto& a) { return a.get() == action; });
                        // The action was taken out while it ran, so the walk has lost its place,
                        // and action and n may be gone.
                        if (it == mActions.end())
                            return count;
                        i = static_cast<size_t>(it - mActions.begin());
                    }
                } else {
                    RunQueue& rq = mRunQueues[q];
                    std::lock_guard<std::mutex> qlock(rq.mutex);
                    rq.entries.emplace_back(action, data);
                }
            }
        } else {
            previousMatched = false;
            if (n.compare(0, matchLength, name, 0, matchLength) != 0)
                break;
        }
    }
    return count;
}

void TActionMan::ProcessPostedActions()
{
    std::deque<PostedTrigger> batch;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mPostedMutex);
            if (mPosted.empty())
                return;
            // The batch is empty here, so the swap empties mPosted and frees its mutex while the
            // names are matched. The loop ends only when a pass finds nothing new.
            batch.swap(mPosted);
        }
        for (auto& record : batch)
            TriggerAction(record.name, record.data, record.queue, false);
        batch.clear();
    }
}

void TActionMan::ExecuteQueued(ActionHandleType queue)
{
    if (queue == AHT_ANY) {
        Logf(LOG_WARN, 0, "Tried to execute actions as ANY, which is not allowed! Execution type must be specified.");
        return;
    }
    if (queue < 0 || queue > AHT_ANY)
        return;
    RunQueue& rq = mRunQueues[queue];
    // One entry at a time with the lock released while it runs: a handler that triggers into
    // this queue, or registers, from here or from another thread, can never deadlock with it.
    for (;;) {
        std::pair<TAction*, void*> entry;
        {
            std::lock_guard<std::mutex> lock(rq.mutex);
            // A handler that queues into this same queue lengthens the loop; one that uses
            // PostAction does not, as its trigger waits for ProcessPostedActions.
            if (rq.entries.empty())
                return;
            entry = rq.entries.front();
            rq.entries.pop_front();
        }
        try {
            entry.first->Execute(entry.second, queue);
        } catch (...) {
            Logf(LOG_WARN, 0, "ActionMan: handler Execute() threw exception [triggered by action %s and type %d]",
                 entry.first->GetName().c_str(), static_cast<int>(queue));
        }
    }
}

size_t TActionMan::GetPostedCount() const
{
    std::lock_guard<std::mutex> lock(mPostedMutex);
    return mPosted.size();
}

size_t TActionMan::GetQueuedCount(ActionHandleType queue) const
{
    // Queue 4 gives 0 here, not the sum of all queues.
    if (queue < 0 || queue >= AHT_ANY)
        return 0;
    std::lock_guard<std::mutex> lock(mRunQueues[queue].mutex);
    return mRunQueues[queue].entries.size();
}

size_t TActionMan::GetActionCount() const
{
    std::lock_guard<std::recursive_mutex> lock(mActionsMutex);
    return mActions.size();
}

} // namespace wsfwk_sdl2
