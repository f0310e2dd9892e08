#pragma once
// The lock table: up to 64 locks, one per level 1..64, the highest set level counting first.
// Each lock has an id, a description, a message and the actions posted on the action bus when it
// is set and cleared. A level may hold a group: a nested table whose state the level mirrors, so
// that a device family shows in the main table as one level and its highest lock's message.
//
// Threads: locks are set and cleared from any thread (drivers, modules, game logic) and queried
// from the GUI. Logging, posting and listener calls happen on the calling thread with no lock of
// the table held.
#include "fwk/base/ThreadSafeProperty.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace wsfwk_sdl2 {
class TActionMan;
}

// Told about changes of a table's set levels.
class TLockListener {
public:
    virtual ~TLockListener() = default;
    // No level is set any more.
    virtual void OnUnlocked() = 0;
    // level became set while no other level was.
    virtual void OnLocked(uint8_t level) = 0;
    // level was set (locked) or cleared while other levels stay set.
    virtual void OnAdditionallyLocked(uint8_t level, bool locked) = 0;
};

// As the on-unlock action of a lock: post the on-lock action for both changes, with the value 1
// when set and 0 when cleared.
extern const char* const LOCK_PASS_STATE;

// A copy of one level's entry. An unregistered id or a level outside 1..64 reads as all empty.
struct TLockEntry {
    uint32_t id = 0;            // 0: the level is free
    std::string description;
    int32_t messageId = 0;      // -1 for a group level
    std::string message;        // default text of the message
    std::string onLockAction;   // empty: none
    std::string onUnlockAction; // empty: none
    bool passState = false;     // the on-lock action is posted for both changes with 1 / 0
    uint32_t lockTime = 0;      // ticks of the last time the level was set
};

class TLocks {
public:
    class TLockGroup;
    using UnlockCondition = std::function<bool()>;
    static constexpr int kLevels = 64;

    // AddLock modes for an occupied level.
    enum AddMode : int32_t {
        ADD_REPLACE = 1,       // the new lock replaces the entry
        ADD_INSERT_ABOVE = 2,  // the new lock goes to the next level up, the entries from there move up
        ADD_INSERT_AT = 3,     // the new lock goes to the level, the entries from there move up
    };

    TLocks(std::string name, int32_t id);
    ~TLocks();
    TLocks(const TLocks&) = delete;
    TLocks& operator=(const TLocks&) = delete;

    const std::string& GetName() const { return mName; }
    int32_t GetId() const { return mId; }

    // ---- registering (the level used, or 0 when refused) --------------------------------------
    int AddLock(int level, uint32_t id, int32_t mode, const char* description, int32_t messageId,
                const std::string& message, const char* onLockAction = nullptr, const char* onUnlockAction = nullptr);
    int AppendLock(uint32_t id, const char* description, int32_t messageId, const std::string& message,
                   const char* onLockAction = nullptr, const char* onUnlockAction = nullptr);
    int AddGroup(int level, const std::string& name, uint32_t id, int32_t mode, const char* onLockAction = nullptr,
                 const char* onUnlockAction = nullptr);
    int AppendGroup(const std::string& name, uint32_t id, const char* onLockAction = nullptr,
                    const char* onUnlockAction = nullptr);
    void SetUnlockCondition(uint32_t id, UnlockCondition condition);
    void SetUnlockConditionAtLevel(int level, UnlockCondition condition);
    void SetListener(TLockListener* listener);
    // Where the actions go; null (the default) means the application's bus. Groups follow.
    void SetActionBus(wsfwk_sdl2::TActionMan* bus);

    // ---- setting and clearing ------------------------------------------------------------------
    void Lock(uint32_t id) { SetLockState(id, true, false); }
    void Unlock(uint32_t id) { SetLockState(id, false, false); }
    void SetLockState(uint32_t id, bool locked, bool force);
    void LockLevel(int level) { SetLockStateAtLevel(level, true, false); }
    void UnlockLevel(int level) { SetLockStateAtLevel(level, false, false); }
    // Sets or clears one level. An unlock condition answering false keeps the level set, even
    // when forced. Not forced, an unchanged level logs, posts and notifies nothing.
    void SetLockStateAtLevel(int level, bool locked, bool force);
    // Sets or clears levels 1..n at once (unlock conditions are not asked).
    void SetAll(int n, bool locked);
    // Clears the lock that GetTopLockId names.
    void UnlockTop();
    // The raw mask (bit L-1 for level L); setting it logs, posts and notifies nothing.
    void SetLockMask(uint64_t mask) { mMask.Set(mask); }
    uint64_t GetLockMask() const { return mMask.Get(); }

    // ---- queries --------------------------------------------------------------------------------
    bool IsLocked(uint32_t id) const;
    bool IsLevelLocked(int level) const;
    // The highest set level, 0 when none.
    int GetLockLevel() const { return GetSetLevel(GetLockMask()); }
    // The highest set level not counting the lock with that id (a group level counts only while
    // its group has another set lock).
    int GetLockLevelExcept(uint32_t id) const;
    int GetLockLevelExceptLevel(int level) const;
    // The id of the highest set lock, looking inside groups; 0 when none.
    uint32_t GetTopLockId() const;
    // The highest level that holds a lock, set or not.
    int GetHighestUsedLevel() const;
    // The table (this one or a nested one) holding the id, with the level in *level; null when none.
    TLocks* FindLock(uint32_t id, int* level = nullptr) const;
    TLockEntry GetLockEntry(uint32_t id, int* level = nullptr) const;
    TLockEntry GetLockEntryAtLevel(int level) const;
    uint32_t GetLockTime(uint32_t id) const;
    uint32_t GetLockTimeAtLevel(int level) const;
    int GetSetLevelOf(uint32_t id, bool searchDown) const;
    // The highest set level of a mask value.
    static int GetSetLevel(uint64_t mask);
    // The nested table of the group at that level (or at the group id's level), or null.
    TLocks* GetGroup(int level) const;
    TLocks* GetGroupById(uint32_t id) const;

    // ---- changing entries -----------------------------------------------------------------------
    void SetLockMessage(uint32_t id, int32_t messageId, const std::string& text);
    void SetLockMessageAtLevel(int level, int32_t messageId, const std::string& text);
    void SetLockDescription(uint32_t id, const std::string& text);
    void SetLockDescriptionAtLevel(int level, const std::string& text);
    void SetLockActions(uint32_t id, const char* onLockAction, const char* onUnlockAction);
    void SetLockActionsAtLevel(int level, const char* onLockAction, const char* onUnlockAction);

    // "Group "<name>" is locked"
    static std::string GroupMessage(const std::string& name);

private:
    struct Slot {
        TLockEntry entry;
        UnlockCondition condition;
        std::unique_ptr<TLockGroup> group;
    };

    static bool ValidLevel(int level) { return level >= 1 && level <= kLevels; }
    static uint64_t Bit(int level) { return uint64_t{1} << (level - 1); }
    const char* LogName() const { return mName.empty() ? "LOCK" : mName.c_str(); }
    // Caller holds mMutex.
    int OwnLevelOfLocked(uint32_t id) const;
    int HighestUsedLocked() const;
    static void StoreActions(TLockEntry& entry, const char* onLock, const char* onUnlock);
    void PostActions(const TLockEntry& entry, bool locked) const;
    void LogChange(const TLockEntry& entry, int level, bool locked) const;
    // Read under the lock, called outside it.
    TLockListener* CurrentListener() const;

    const std::string mName;
    const int32_t mId;
    // Guards the slots (entries, conditions, groups) and the listener; held briefly, never
    // while logging, posting or calling out.
    mutable std::recursive_mutex mMutex;
    Slot mSlots[kLevels];
    TLockListener* mListener = nullptr;
    wsfwk_sdl2::TActionMan* mBus = nullptr;
    mutable ThreadSafeProperty<uint64_t> mMask{0};
};

// A group level: the listener of its nested table, mirroring it into the parent's level.
class TLocks::TLockGroup : public TLockListener {
public:
    TLockGroup(TLocks* parent, int level, const std::string& name, uint32_t id);
    ~TLockGroup() override;

    void OnUnlocked() override;
    void OnLocked(uint8_t level) override;
    void OnAdditionallyLocked(uint8_t level, bool locked) override;

    TLocks* GetTable() const { return mTable.get(); }
    int GetLevel() const { return mLevel; }
    void SetLevel(int level) { mLevel = level; }

private:
    enum class Change { Locked, Additional, Unlocked };
    // Brings the parent's level in line with the nested table as it is now.
    void Mirror(Change change);

    // Serialises the mirroring: two threads changing the group at once must not leave the
    // parent's level cleared while a lock of the group is set (or the reverse).
    std::recursive_mutex mMirrorMutex;
    std::unique_ptr<TLocks> mTable;
    TLocks* mParent;
    std::atomic<int> mLevel;
};
