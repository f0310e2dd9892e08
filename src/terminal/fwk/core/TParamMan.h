#pragma once
// The registry of every application parameter (TAppParam): lookups by name over the domains
// (the station's own id, its group, "GLOBAL", and the in-memory cache), loading through the
// storage hooks, creation with defaults, batched stores, the station-wide restrictions mask and
// the watched names.
//
// Hooks for the application object that combines this manager with the others:
//  - the storage: override OnRequestValue, OnStoreValue, OnDeleteValue, OnStoreValues
//    (the defaults only print) and OnWatchedParamChanged;
//  - the station's own id: GetOwnId() answers what SetOwnId stored (empty at start). An
//    application that keeps its id elsewhere overrides GetOwnId; when it learns its id it calls
//    RenameId(newId, GetOwnId()) and then SetOwnId(newId);
//  - the action bus: SetActionBus(bus) so that "DBParameterChanged" and
//    "OnRestrictionsChange" are posted (nothing is posted without one);
//  - Current(): the manager parameters turn to when they were not created by one; the first
//    manager constructed becomes current until it is destroyed (SetCurrent changes it).
//
// Threads: any thread may look up, create and queue parameters; Poll runs on the main thread.
#include "fwk/base/RepeatedLines.h"
#include "fwk/core/TAppParam.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wsfwk_sdl2 {

class TActionMan;

class TParamMan {
public:
    // Restriction bits of a parameter and of the manager's mask.
    enum Restriction : int64_t {
        R_JURISDICTION = 1,    // not editable under the station's jurisdiction
        R_RAM_CLEAR = 2,       // editable only while the counters are cleared
        R_LOGIC_DOOR = 4,      // editable only with the logic door open
        R_HIDE = 1024,         // hide or disable the control rather than only refuse
    };
    static constexpr int64_t kInitialRestrictions = 1025;

    struct CacheKeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const
        {
            const int c = std::string_view(a.first).compare(std::string_view(b.first));
            if (c != 0)
                return c < 0;
            return std::string_view(a.second) < std::string_view(b.second);
        }
    };
    // Ordered by name, then by id.
    using Cache = std::map<std::pair<std::string, std::string>, std::unique_ptr<TAppParam>, CacheKeyLess>;
    using RestrictionsListener = std::function<void(uint64_t mask)>;

    TParamMan();
    virtual ~TParamMan();
    TParamMan(const TParamMan&) = delete;
    TParamMan& operator=(const TParamMan&) = delete;

    // ---- storage hooks --------------------------------------------------------------------
    // The stored value of name for id: a Parameter whose id is the domain id the storage found
    // it under (id, its group or "GLOBAL"); no record means not found. May throw.
    virtual Parameter OnRequestValue(const std::string& id, const std::string& name);
    virtual void OnStoreValue(TAppParam* param, int mode);
    // The store of Save, telling what became of it; a storage that can tell overrides it and
    // writes what the snapshot holds (Save marks exactly that value stored). Here: OnStoreValue,
    // and Committed (the value in memory is all there is).
    virtual TAppParam::StoreOutcome StoreValue(TAppParam* param, int mode, const TAppParam::SaveSnapshot& /*snapshot*/)
    {
        OnStoreValue(param, mode);
        return TAppParam::StoreOutcome::Committed;
    }
    virtual void OnDeleteValue(TAppParam* param);
    virtual void OnStoreValues(const std::vector<TAppParam*>& batch);
    // A watched value changed and waits for the restart (also when it already waited).
    virtual void OnWatchedParamChanged() {}
    // Every watched value is again the one applied: nothing waits for a restart any more.
    virtual void OnWatchedParamsApplied() {}

    // ---- application hooks ----------------------------------------------------------------
    virtual std::string GetOwnId() const;
    void SetOwnId(const std::string& id);
    void SetActionBus(TActionMan* bus) { mBus.store(bus); }
    TActionMan* GetActionBus() const { return mBus.load(); }
    // Posts to every queue of the action bus, when there is one.
    void PostAction(const std::string& name, void* data);
    static TParamMan* Current();
    static void SetCurrent(TParamMan* manager);

    // ---- restrictions ---------------------------------------------------------------------
    int64_t GetRestrictions() const { return mRestrictions.load(); }
    void SetRestriction(int64_t bits, bool on);
    void AddRestrictionsListener(RestrictionsListener listener, bool callNow);

    // ---- ids ------------------------------------------------------------------------------
    static const std::string& GlobalId() { return Parameter::GlobalId(); }
    std::string GetGroupId(const std::string& id) const;
    std::string IdForDomain(int domain, const std::string& id) const;
    static int HighestBit(int mask);
    static int LowestBit(int mask);

    // ---- lookup and creation --------------------------------------------------------------
    TAppParam* GetParam(const std::string& id, const std::string& name, int mask);
    TAppParam* GetParam(const std::string& name, int mask) { return GetParam(GetOwnId(), name, mask); }
    // mask = read mask | (write domain << 4).
    TAppParam* GetOrSet(const std::string& id, const std::string& name, const std::string& def,
                        const std::string& caption, const std::string& description, int mask, bool noChangeLog = false);
    TAppParam* GetOrSet(const std::string& name, const std::string& def, const std::string& caption,
                        const std::string& description, int mask, bool noChangeLog = false)
    {
        return GetOrSet(GetOwnId(), name, def, caption, description, mask, noChangeLog);
    }
    // GetOrSet that writes nothing: a parameter stored nowhere is made in memory with the default,
    // in the write domain of the mask, and reaches the storage only when it is saved. For panels,
    // which may show a setting without storing it.
    TAppParam* GetOrDefault(const std::string& id, const std::string& name, const std::string& def,
                            const std::string& caption, const std::string& description, int mask,
                            bool noChangeLog = false);
    TAppParam* GetOrDefault(const std::string& name, const std::string& def, const std::string& caption,
                            const std::string& description, int mask, bool noChangeLog = false)
    {
        return GetOrDefault(GetOwnId(), name, def, caption, description, mask, noChangeLog);
    }
    TAppParam* CreateParam(const std::string& id, const std::string& name, const std::string& value, bool cacheOnly,
                           const std::string& caption, const std::string& description, bool noChangeLog = false);
    // Domain 1 means cache-only under the own id.
    TAppParam* CreateParam(const std::string& name, const std::string& value, int domain, const std::string& caption,
                           const std::string& description, bool noChangeLog = false);
    TAppParam* CreateParam(const std::string& name, const char* value, int domain, const std::string& caption,
                           const std::string& description, bool noChangeLog = false)
    {
        return CreateParam(name, std::string(value ? value : ""), domain, caption, description, noChangeLog);
    }
    // CreateParam with the number written in decimal digits.
    TAppParam* RegisterParamInt(const std::string& name, int64_t value, int domain, const std::string& caption,
                                const std::string& description, bool noChangeLog = false)
    {
        return CreateParam(name, std::to_string(value), domain, caption, description, noChangeLog);
    }
    // A cache-only parameter from an environment variable: 0, or -1 when it is not set and
    // optional is 0 (optional 1 also keeps quiet about it).
    int CreateFromEnv(const std::string& variable, const std::string& name, int optional);

    // Caller holds the cache mutex (LockCache). Position of the parameter, end() when none.
    Cache::iterator GetExactParamIteratorFromCache(const std::string& id, const std::string& name, int mask, bool link);
    TAppParam* GetExactParamFromCache(const std::string& id, const std::string& name, int mask, bool link);
    TAppParam* GetParamFromCache(const std::string& name, int mask, bool link);
    // Takes ownership when it returns a valid position; a refused parameter stays the caller's.
    Cache::iterator AddParamToCache(TAppParam* param);
    Cache::iterator CacheEnd() { return mCache.end(); }
    // 0 done, -1 null parameter or empty name, -2 not cached.
    int RemoveParam(TAppParam* param);
    int RemoveParam(const std::string& name, int mask);
    int DeleteParam(TAppParam* param);
    int DeleteParam(const std::string& name, int mask);
    // Moves every parameter of oldId to newId. The objects stay the same, so pointers that
    // callers hold remain valid.
    void RenameId(const std::string& newId, const std::string& oldId);

    // ---- the values a restart applies ------------------------------------------------------
    // A watched name is one the station reads only as it starts: a stored change of it waits for
    // the restart. WatchParam: any stored change of the name asks for the restart
    // (OnWatchedParamChanged) until the station restarts. WatchAppliedParam: the value the station
    // reads for the name now (its own row, else its group's, else the global one) is the value it
    // plays with; the restart is asked for only while the value it would read at its next start
    // differs from that one, and no longer once a change is undone (OnWatchedParamsApplied). Both
    // on any thread; WatchAppliedParam reads the parameter (not from inside a parameter's listener).
    void WatchParam(const std::string& name);
    void WatchAppliedParam(const std::string& name);
    void UnwatchParam(const std::string& name);
    bool IsWatched(const std::string& name) const;
    // True while a watched value waits for a restart to apply it.
    bool IsRestartPending() const;
    // A watched parameter's stored value as a record of it now holds it (changed: a stored change,
    // not a record attached or read again): the restart is asked for, or no longer needed, as
    // above. Called by the parameter, on the thread that changed it; it reads nothing but param.
    void NoteWatchedStore(const TAppParam& param, bool changed);

    // ---- who changes ------------------------------------------------------------------------
    // Who makes the parameter stores of the calling thread, for the storage's change log: empty for
    // the station itself, else a text that names the person or the sender ("Key 1 - Name", "command
    // file ..."). A storage enters every store made under an author in its change log.
    static const std::string& GetChangeAuthor();
    // Sets the calling thread's author for its lifetime and puts the previous one back after.
    class ChangeAuthorScope {
    public:
        explicit ChangeAuthorScope(std::string author);
        ~ChangeAuthorScope();
        ChangeAuthorScope(const ChangeAuthorScope&) = delete;
        ChangeAuthorScope& operator=(const ChangeAuthorScope&) = delete;

    private:
        std::string mKept;
    };

    // Queues the parameter for the next Poll, which stores it under the author that queued it (the
    // calling thread's).
    void QueueForStore(TAppParam* param);
    void QueueForStore(TAppParam* param, const std::string& author);
    // Main thread: hands every parameter queued since the last Poll to OnStoreValues, one call per
    // author in the order queued, under that author. 0.
    int Poll();
    size_t GetStoreQueueSize() const;

    // Prints the cache as a table; secret values are masked.
    void Dump();
    size_t GetCacheSize() const;

    void LockCache() { mCacheMutex.lock(); }
    void UnlockCache() { mCacheMutex.unlock(); }

private:
    Cache::iterator FindExact(const std::string& id, const std::string& name);
    TAppParam* NewParam(const std::string& name, const std::string& id);
    // Caller holds the cache mutex. Adds p, or deletes it and answers the parameter already
    // cached under its name and id.
    TAppParam* AdoptOrExisting(TAppParam* p);
    void RemoveFromStoreList(TAppParam* param);
    // GetOrSet (store true: a default made is queued for storing) and GetOrDefault (false).
    TAppParam* FindOrMake(const std::string& id, const std::string& name, const std::string& def,
                          const std::string& caption, const std::string& description, int mask, bool noChangeLog,
                          bool store);
    void ApplyCreateValues(TAppParam* p, const std::string& value, const std::string& caption,
                           const std::string& description, bool noChangeLog);
    // CreateParam; madeDefault marks the value as the default made for a parameter stored
    // nowhere (TAppParam::IsUnchangedDefault) before it is queued for storing.
    TAppParam* CreateWithValue(const std::string& id, const std::string& name, const std::string& value,
                               bool cacheOnly, const std::string& caption, const std::string& description,
                               bool noChangeLog, bool madeDefault);

    std::mutex mRestrictionListenersMutex;
    std::vector<RestrictionsListener> mRestrictionListeners;
    std::atomic<int64_t> mRestrictions{kInitialRestrictions};
    mutable std::recursive_mutex mCacheMutex;
    Cache mCache;
    std::vector<std::unique_ptr<TAppParam>> mDisplaced;   // renamed onto an id already in use
    mutable std::recursive_mutex mStoreMutex;
    std::vector<TAppParam*> mStoreList;
    std::map<TAppParam*, std::string> mStoreAuthors;   // of the queued parameters that have one
    // A watched name: for WatchAppliedParam the value applied at the start and the stored value
    // of each domain id seen (none: that domain has no row of its own); for WatchParam whether a
    // stored change was seen.
    struct Watch {
        bool applied = false;
        std::optional<std::string> appliedValue;
        std::map<std::string, std::optional<std::string>> rows;
        bool changed = false;
    };
    // Under mWatchedMutex.
    static void LearnRow(Watch& watch, const TAppParam& param);
    static bool IsPendingLocked(const Watch& watch, const std::string& own);
    bool AnyPendingLocked(const std::string& own) const;
    mutable std::mutex mWatchedMutex;
    std::map<std::string, Watch> mWatched;
    mutable std::mutex mOwnIdMutex;
    std::string mOwnId;
    std::atomic<TActionMan*> mBus{nullptr};
    // "No parameter named": said once per name and id, its repeats as a count now and then (a
    // check that runs every second asks for the same missing name every second).
    RepeatedLines mMissing;
};

} // namespace wsfwk_sdl2
