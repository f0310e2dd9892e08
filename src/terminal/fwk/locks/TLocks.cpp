/*
 * Keeps a table of numbered levels, each holding one lock or a group with a nested table of its
 * own, and one mask with a bit for every set level. Calls by id first find the table that holds
 * the lock, in this table or in a nested one, and then work on the level there. A state change is
 * made under the slot mutex and the mask lock; log lines, actions and listener notices follow from
 * copies after these scopes end. A group listens to its nested table and mirrors that state and
 * its texts onto its own level in the parent, so changes travel upwards one table at a time.
 */
#include "fwk/locks/TLocks.h"

#include "fwk/platform/TimeSource.h"
#include "fwk/core/TActionMan.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// A marker address, not text: StoreActions compares the pointer itself, so it must be recognised
// there before anything reads it as a string.
const char* const LOCK_PASS_STATE = reinterpret_cast<const char*>(UINTPTR_MAX);

namespace {

wsfwk_sdl2::TActionMan* ApplicationBus()
{
    return gApplication;
}

} // namespace

TLocks::TLocks(std::string name, int32_t id) : mName(std::move(name)), mId(id) {}

TLocks::~TLocks()
{
    // The groups point back to this table, so they are destroyed while its slots and mutex still
    // exist.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (auto& slot : mSlots)
        slot.group.reset();
}

std::string TLocks::GroupMessage(const std::string& name)
{
    return "Group \"" + name + "\" is locked";
}

void TLocks::StoreActions(TLockEntry& entry, const char* onLock, const char* onUnlock)
{
    entry.onLockAction = onLock ? onLock : "";
    // The marker is turned into a flag and leaves the unlock action empty; null pointers become
    // empty strings, which PostActions takes as no action.
    entry.passState = onUnlock == LOCK_PASS_STATE;
    entry.onUnlockAction = (onUnlock && !entry.passState) ? onUnlock : "";
}

int TLocks::OwnLevelOfLocked(uint32_t id) const
{
    // The caller holds mMutex and passes a nonzero id. An id of 0 marks a free slot, so searching
    // for it would find the first free level.
    for (int level = 1; level <= kLevels; ++level)
        if (mSlots[level - 1].entry.id == id)
            return level;
    return 0;
}

int TLocks::HighestUsedLocked() const
{
    // Gaps below the top are not reported: with levels 1 and 5 in use the result is 5, and
    // AppendLock goes on at 6.
    for (int level = kLevels; level >= 1; --level)
        if (mSlots[level - 1].entry.id != 0)
            return level;
    return 0;
}

// ---- registering --------------------------------------------------------------------------------

int TLocks::AddLock(int level, uint32_t id, int32_t mode, const char* description, int32_t messageId,
                    const std::string& message, const char* onLockAction, const char* onUnlockAction)
{
    if (id == 0 || !ValidLevel(level))
        return 0;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // The search includes nested groups, so an id is refused when it is used anywhere below this
    // table. This also holds for ADD_REPLACE, which therefore needs a new id.
    if (FindLock(id))
        return 0;

    int target = level;
    if (mSlots[level - 1].entry.id != 0) {
        if (mode == ADD_REPLACE) {
            // The level keeps its state and condition; only the lock's own data changes.
        } else if (mode == ADD_INSERT_ABOVE || mode == ADD_INSERT_AT) {
            target = mode == ADD_INSERT_ABOVE ? level + 1 : level;
            // The last level must be free, since the shift moves every level from the target up by
            // one and would otherwise push its lock out.
            if (!ValidLevel(target) || mSlots[kLevels - 1].entry.id != 0)
                return 0;
            // Everything that belongs to a level moves with its lock: entry, condition, group and
            // set bit. Moving only the entries would leave states and conditions on other locks.
            mMask.Lock();
            uint64_t mask = mMask.Value();
            // Going from the top down moves each slot before it is overwritten and reads each mask
            // bit before it is changed. With target 2 and levels 2 and 3 set, the mask goes from
            // 0b0110 to 0b1100 once the target bit is cleared.
            for (int l = kLevels; l > target; --l) {
                Slot& to = mSlots[l - 1];
                Slot& from = mSlots[l - 2];
                to.entry = std::move(from.entry);
                to.condition = std::move(from.condition);
                to.group = std::move(from.group);
                // Mirror writes to the parent at the level stored in the group, so without this
                // update it would change the neighbouring lock.
                if (to.group)
                    to.group->SetLevel(l);
                mask = (mask & ~Bit(l)) | ((mask & Bit(l - 1)) ? Bit(l) : 0);
            }
            mask &= ~Bit(target);
            mMask.Value() = mask;
            mMask.Unlock();
            mSlots[target - 1] = Slot{};
        } else {
            return 0;
        }
    }

    TLockEntry& e = mSlots[target - 1].entry;
    // Replacing leaves the mask bit alone, so the time that belongs to that state is carried over.
    // In the other cases the new lock starts with time 0.
    const uint32_t lockTime = mode == ADD_REPLACE ? e.lockTime : 0;
    e = TLockEntry{};
    e.id = id;
    e.description = description ? description : "";
    e.messageId = messageId;
    e.message = message;
    e.lockTime = lockTime;
    StoreActions(e, onLockAction, onUnlockAction);
    return target;
}

int TLocks::AppendLock(uint32_t id, const char* description, int32_t messageId, const std::string& message,
                       const char* onLockAction, const char* onUnlockAction)
{
    // Held across both the search and AddLock, so no other thread can take the level in between.
    // AddLock locks again, which the recursive mutex allows.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const int level = HighestUsedLocked() + 1;
    if (level > kLevels)
        return 0;
    return AddLock(level, id, 0, description, messageId, message, onLockAction, onUnlockAction);
}

int TLocks::AddGroup(int level, const std::string& name, uint32_t id, int32_t mode, const char* onLockAction,
                     const char* onUnlockAction)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // A group also takes up an ordinary entry here, with its own id, so it can be found, locked
    // and logged like a single lock. The nested table is made only once the level is granted.
    const int used = AddLock(level, id, mode, name.c_str(), -1, GroupMessage(name), onLockAction, onUnlockAction);
    if (used == 0)
        return 0;
    mSlots[used - 1].group = std::make_unique<TLockGroup>(this, used, name, id);
    mSlots[used - 1].group->GetTable()->SetActionBus(mBus);
    return used;
}

int TLocks::AppendGroup(const std::string& name, uint32_t id, const char* onLockAction, const char* onUnlockAction)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const int level = HighestUsedLocked() + 1;
    if (level > kLevels)
        return 0;
    return AddGroup(level, name, id, 0, onLockAction, onUnlockAction);
}

void TLocks::SetUnlockCondition(uint32_t id, UnlockCondition condition)
{
    int level = 0;
    // The lock may sit in a nested group, so the change goes to the table that holds it, with the
    // level counted in that table. An unknown id changes nothing. The other setters by id work the
    // same way.
    if (TLocks* table = FindLock(id, &level))
        table->SetUnlockConditionAtLevel(level, std::move(condition));
}

void TLocks::SetUnlockConditionAtLevel(int level, UnlockCondition condition)
{
    if (!ValidLevel(level))
        return;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mSlots[level - 1].condition = std::move(condition);
}

void TLocks::SetListener(TLockListener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mListener = listener;
}

TLockListener* TLocks::CurrentListener() const
{
    // Returns a copy of the pointer so that the notice is sent without this guard. The table does
    // not own the listener, which must stay alive while notices may still reach it.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mListener;
}

void TLocks::SetActionBus(wsfwk_sdl2::TActionMan* bus)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mBus = bus;
    // Each nested table passes the bus on in the same way, so the whole tree below follows.
    for (auto& slot : mSlots)
        if (slot.group)
            slot.group->GetTable()->SetActionBus(bus);
}

// ---- setting and clearing --------------------------------------------------------------------------

void TLocks::SetLockState(uint32_t id, bool locked, bool force)
{
    int level = 0;
    if (TLocks* table = FindLock(id, &level))
        table->SetLockStateAtLevel(level, locked, force);
}

void TLocks::SetLockStateAtLevel(int level, bool locked, bool force)
{
    if (!ValidLevel(level))
        return;
    uint64_t before = 0;
    uint64_t after = 0;
    bool refused = false;
    {
        // Lock order everywhere: the slots, then the mask.
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        ScopedLock maskLock(&mMask);
        before = mMask.Value();
        const bool wasSet = (before & Bit(level)) != 0;
        // Asked only when a set lock is to be cleared, and also when force is given. It runs with
        // the slot mutex and the mask lock held, so it must not wait for another thread that needs
        // this table.
        const UnlockCondition& condition = mSlots[level - 1].condition;
        if (wasSet && !locked && condition) {
            // Refusal is assumed first, so a condition that throws leaves the lock set.
            refused = true;
            try {
                refused = !condition();
            } catch (const std::exception& e) {
                Logf(LOG_ERROR, 0, "%s: unlock condition of level %d failed: %s", LogName(), level, e.what());
            } catch (...) {
                Logf(LOG_ERROR, 0, "%s: unlock condition of level %d failed", LogName(), level);
            }
        }
        if (!refused) {
            after = locked ? (before | Bit(level)) : (before & ~Bit(level));
            mMask.Value() = after;
            // Locking a level that is already set renews its time, even though the mask stays the
            // same and no notice may follow.
            if (locked)
                mSlots[level - 1].entry.lockTime = MyUtils::GetTicks();
        }
    }
    if (refused) {
        const TLockEntry e = GetLockEntryAtLevel(level);
        Logf(LOG_WARN, 0, "%s: Can not unlock lock %s! [Level: %d, ID: %d]", LogName(),
             MyUtils::ToUpper(e.description).c_str(), level, static_cast<int>(e.id));
        return;
    }

    // Force does not change the outcome; it only repeats the log line, the actions and the notice
    // for a state that was already there.
    if (!force && before == after)
        return;

    const TLockEntry e = GetLockEntryAtLevel(level);
    LogChange(e, level, locked);
    PostActions(e, locked);

    TLockListener* listener = CurrentListener();
    if (!listener)
        return;
    // Locking level 3 in an empty table gives 0b100 and OnLocked(3). Locking level 1 next gives
    // 0b101 and OnAdditionallyLocked(1, true); clearing level 3 then leaves 0b001 and gives
    // OnAdditionallyLocked(3, false).
    if (after == 0)
        listener->OnUnlocked();
    else if (locked && after == Bit(level))
        listener->OnLocked(static_cast<uint8_t>(level));
    else
        listener->OnAdditionallyLocked(static_cast<uint8_t>(level), locked);
}

// Works on levels 1 to n of this table in one step, without asking unlock conditions or entering
// nested groups. Each changed level gets its own log line and actions, but the listener gets a
// single notice.
void TLocks::SetAll(int n, bool locked)
{
    if (n <= 0)
        return;
    n = std::min(n, kLevels);
    // For n = 3 this is 0b1000 - 1 = 0b111. At the top level there is no higher bit to subtract
    // from, so all ones are used directly.
    const uint64_t range = n == kLevels ? ~uint64_t{0} : (Bit(n + 1) - 1);
    const uint32_t now = MyUtils::GetTicks();

    uint64_t before = 0;
    uint64_t after = 0;
    std::vector<std::pair<int, TLockEntry>> changed;
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        ScopedLock maskLock(&mMask);
        before = mMask.Value();
        for (int level = 1; level <= n; ++level) {
            const bool set = (before & Bit(level)) != 0;
            if (set == locked)
                continue;
            if (locked)
                mSlots[level - 1].entry.lockTime = now;
            // The copy is taken after the time is set, so the log and the actions below work from
            // the new entry without holding the locks.
            changed.emplace_back(level, mSlots[level - 1].entry);
        }
        after = locked ? (before | range) : (before & ~range);
        mMask.Value() = after;
    }

    for (const auto& [level, entry] : changed) {
        LogChange(entry, level, locked);
        PostActions(entry, locked);
    }
    if (before == after)
        return;
    TLockListener* listener = CurrentListener();
    if (!listener)
        return;
    // Any remaining lock is reported as locked, even after clearing: clearing levels 1 to 3 while
    // level 5 is set gives OnLocked(5).
    if (after == 0)
        listener->OnUnlocked();
    else
        listener->OnLocked(static_cast<uint8_t>(GetSetLevel(after)));
}

void TLocks::UnlockTop()
{
    if (const uint32_t id = GetTopLockId())
        Unlock(id);
}

void TLocks::LogChange(const TLockEntry& e, int level, bool locked) const
{
    Logf(LOG_SILENT, 0, "%s: %s %s! [Level: %d, ID: %d, Desc.: %s]", LogName(), e.description.c_str(),
         locked ? "locked" : "unlocked", level, static_cast<int>(e.id), e.message.c_str());
}

void TLocks::PostActions(const TLockEntry& e, bool locked) const
{
    wsfwk_sdl2::TActionMan* bus;
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        bus = mBus;
    }
    // A table without a bus of its own uses the application, looked up at each call, so one that
    // is set later is still found.
    if (!bus)
        bus = ApplicationBus();
    if (!bus)
        return;
    // The value travels in the pointer argument as a plain number, so a handler must convert it
    // back and not follow it.
    auto post = [bus](const std::string& name, intptr_t value) {
        bus->PostAction(name, reinterpret_cast<void*>(value), wsfwk_sdl2::AHT_ANY);
    };
    // With the pass-state marker one action serves both directions and carries 1 for locked and 0
    // for unlocked. Otherwise locking and unlocking have separate actions, both sent with 0, and
    // an empty name sends nothing.
    if (!e.onLockAction.empty() && e.passState)
        post(e.onLockAction, locked ? 1 : 0);
    else if (!e.onLockAction.empty()) {
        if (locked)
            post(e.onLockAction, 0);
        else if (!e.onUnlockAction.empty())
            post(e.onUnlockAction, 0);
    } else if (!locked && !e.onUnlockAction.empty())
        post(e.onUnlockAction, 0);
}

// ---- queries --------------------------------------------------------------------------------------

int TLocks::GetSetLevel(uint64_t mask)
{
    // The builtin is undefined for 0, hence the test. For 0b101 there are 61 leading zeros, so the
    // result is 64 - 61 = 3.
    return mask == 0 ? 0 : 64 - __builtin_clzll(mask);
}

bool TLocks::IsLocked(uint32_t id) const
{
    int level = 0;
    const TLocks* table = FindLock(id, &level);
    return table && table->IsLevelLocked(level);
}

bool TLocks::IsLevelLocked(int level) const
{
    return ValidLevel(level) && (GetLockMask() & Bit(level)) != 0;
}

int TLocks::GetLockLevelExceptLevel(int level) const
{
    if (!ValidLevel(level))
        return GetLockLevel();
    // Clearing the bit in a copy leaves the highest of the other set levels, or 0 when there is
    // none.
    return GetSetLevel(GetLockMask() & ~Bit(level));
}

int TLocks::GetLockLevelExcept(uint32_t id) const
{
    std::vector<std::pair<int, TLocks*>> groups;
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        if (id != 0) {
            if (const int own = OwnLevelOfLocked(id))
                return GetLockLevelExceptLevel(own);
        }
        for (int level = kLevels; level >= 1; --level)
            if (mSlots[level - 1].group)
                groups.emplace_back(level, mSlots[level - 1].group->GetTable());
    }
    uint64_t copy = GetLockMask();
    int noted = 0;
    for (const auto& [level, table] : groups) {
        // The group's bit may be set only because of the excluded lock, so it is dropped and the
        // nested table is asked instead. If the group at level 5 holds only that lock and level 2
        // is set, the result is 2; with another lock set in the group it is 5.
        copy &= ~Bit(level);
        if (table->GetLockLevelExcept(id) != 0) {
            noted = level;
            break;
        }
    }
    return std::max(noted, GetSetLevel(copy));
}

uint32_t TLocks::GetTopLockId() const
{
    const uint64_t mask = GetLockMask();
    for (int level = kLevels; level >= 1; --level) {
        TLocks* nested = nullptr;
        uint32_t id = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(mMutex);
            const Slot& slot = mSlots[level - 1];
            if (slot.group)
                nested = slot.group->GetTable();
            id = slot.entry.id;
        }
        // For a group the nested table decides, not the group's bit here, so the caller gets the
        // id of the lock inside it. A group without set locks is passed over and the search goes
        // on below.
        if (nested) {
            if (const uint32_t inner = nested->GetTopLockId())
                return inner;
        } else if (mask & Bit(level)) {
            return id;
        }
    }
    return 0;
}

int TLocks::GetHighestUsedLevel() const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return HighestUsedLocked();
}

TLocks* TLocks::FindLock(uint32_t id, int* level) const
{
    if (id == 0)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Own levels come first, then the groups from level 1 up, each searched to its full depth. The
    // level is written only on success and counts in the returned table, so the two must be used
    // together.
    if (const int own = OwnLevelOfLocked(id)) {
        if (level)
            *level = own;
        return const_cast<TLocks*>(this);
    }
    for (const auto& slot : mSlots) {
        if (!slot.group)
            continue;
        if (TLocks* found = slot.group->GetTable()->FindLock(id, level))
            return found;
    }
    return nullptr;
}

TLockEntry TLocks::GetLockEntry(uint32_t id, int* level) const
{
    int found = 0;
    const TLocks* table = FindLock(id, &found);
    if (level)
        *level = table ? found : 0;
    // The entry is returned as a copy, so later changes do not show in it; an unknown id gives an
    // empty entry and level 0.
    return table ? table->GetLockEntryAtLevel(found) : TLockEntry{};
}

TLockEntry TLocks::GetLockEntryAtLevel(int level) const
{
    if (!ValidLevel(level))
        return {};
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mSlots[level - 1].entry;
}

uint32_t TLocks::GetLockTime(uint32_t id) const
{
    return GetLockEntry(id).lockTime;
}

uint32_t TLocks::GetLockTimeAtLevel(int level) const
{
    return GetLockEntryAtLevel(level).lockTime;
}

int TLocks::GetSetLevelOf(uint32_t id, bool searchDown) const
{
    if (!searchDown) {
        int level = 0;
        const TLocks* table = FindLock(id, &level);
        return (table && table->IsLevelLocked(level)) ? level : 0;
    }
    std::vector<TLocks*> groups;
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        if (const int own = id ? OwnLevelOfLocked(id) : 0) {
            // Masks off everything above the lock itself. For a lock at level 4 with levels 2, 3
            // and 6 set, 0b100110 becomes 0b000110 and the result is 3.
            const uint64_t below = own == kLevels ? ~uint64_t{0} : (Bit(own + 1) - 1);
            return GetSetLevel(GetLockMask() & below);
        }
        for (int level = kLevels; level >= 1; --level)
            if (mSlots[level - 1].group)
                groups.push_back(mSlots[level - 1].group->GetTable());
    }
    for (TLocks* table : groups)
        if (const int found = table->GetSetLevelOf(id, true))
            return found;
    return 0;
}

TLocks* TLocks::GetGroup(int level) const
{
    if (!ValidLevel(level))
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const auto& group = mSlots[level - 1].group;
    return group ? group->GetTable() : nullptr;
}

TLocks* TLocks::GetGroupById(uint32_t id) const
{
    int level = 0;
    const TLocks* table = FindLock(id, &level);
    // The id must be the one the group itself was added with; for a plain lock the level has no
    // nested table and the result is null.
    return table ? table->GetGroup(level) : nullptr;
}

// ---- changing entries ----------------------------------------------------------------------------

void TLocks::SetLockMessage(uint32_t id, int32_t messageId, const std::string& text)
{
    int level = 0;
    if (TLocks* table = FindLock(id, &level))
        table->SetLockMessageAtLevel(level, messageId, text);
}

void TLocks::SetLockMessageAtLevel(int level, int32_t messageId, const std::string& text)
{
    if (!ValidLevel(level))
        return;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Changing texts sends no notice, so a change inside a group reaches the parent only with the
    // next state notice that runs Mirror.
    mSlots[level - 1].entry.messageId = messageId;
    mSlots[level - 1].entry.message = text;
}

void TLocks::SetLockDescription(uint32_t id, const std::string& text)
{
    int level = 0;
    if (TLocks* table = FindLock(id, &level))
        table->SetLockDescriptionAtLevel(level, text);
}

void TLocks::SetLockDescriptionAtLevel(int level, const std::string& text)
{
    if (!ValidLevel(level))
        return;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mSlots[level - 1].entry.description = text;
}

void TLocks::SetLockActions(uint32_t id, const char* onLockAction, const char* onUnlockAction)
{
    int level = 0;
    if (TLocks* table = FindLock(id, &level))
        table->SetLockActionsAtLevel(level, onLockAction, onUnlockAction);
}

void TLocks::SetLockActionsAtLevel(int level, const char* onLockAction, const char* onUnlockAction)
{
    if (!ValidLevel(level))
        return;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    StoreActions(mSlots[level - 1].entry, onLockAction, onUnlockAction);
}

// ---- groups ----------------------------------------------------------------------------------------

TLocks::TLockGroup::TLockGroup(TLocks* parent, int level, const std::string& name, uint32_t id)
    : mTable(std::make_unique<TLocks>(name, static_cast<int32_t>(id))), mParent(parent), mLevel(level)
{
    // This link carries changes upwards. The nested table has room for one listener, so setting
    // another one on it would end the mirroring.
    mTable->SetListener(this);
}

TLocks::TLockGroup::~TLockGroup() = default;

void TLocks::TLockGroup::Mirror(Change change)
{
    // Keeps two notices from mixing their writes, so the texts and the state set in the parent
    // come from the same reading.
    std::lock_guard<std::recursive_mutex> lock(mMirrorMutex);
    // The nested mask is read again here rather than trusted from the notice: another thread may
    // have changed the group between the change and this call.
    const int top = mTable->GetLockLevel();
    const int level = mLevel;
    if (top == 0) {
        // The general group text is put back before unlocking, because the parent logs the message
        // its entry holds at that moment.
        mParent->SetLockMessageAtLevel(level, -1, GroupMessage(mTable->GetName()));
        mParent->UnlockLevel(level);
        return;
    }
    const TLockEntry e = mTable->GetLockEntryAtLevel(top);
    // The texts go up before the level is locked, so the parent's log and its listeners already
    // see the lock that caused it.
    mParent->SetLockMessageAtLevel(level, e.messageId, e.message);
    mParent->SetLockDescriptionAtLevel(level, e.description);
    // A further change in a group whose level is already set only refreshes the texts, without a
    // new lock notice from the parent.
    if (change == Change::Locked || !mParent->IsLevelLocked(level))
        mParent->LockLevel(level);
}

void TLocks::TLockGroup::OnLocked(uint8_t /*level*/)
{
    // The level in the notice is not needed, as Mirror takes the top level from the nested table
    // itself.
    Mirror(Change::Locked);
}

void TLocks::TLockGroup::OnAdditionallyLocked(uint8_t /*level*/, bool /*locked*/)
{
    Mirror(Change::Additional);
}

void TLocks::TLockGroup::OnUnlocked()
{
    Mirror(Change::Unlocked);
}
