#pragma once
// A configuration parameter of the station: a Parameter with a name, the domain it was found
// in and the domain it is written to, change listeners by priority, an optional link to the
// parameter whose record it shares, and load/store/delete through its parameter manager.
//
// The parameter manager (TParamMan) creates, caches and owns every TAppParam; modules keep
// plain pointers for the life of the application. A parameter reaches its manager through the
// pointer the manager gives it, else through TParamMan::Current().
#include "fwk/core/Parameter.h"
#include "fwk/base/ThreadSafeProperty.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace wsfwk_sdl2 {

class TParamMan;

class TAppParam : public Parameter, public ILockable {
public:
    // A listener that returns true stops the listeners after it.
    using Listener = std::function<bool(TAppParam* param, int flags)>;

    // Save modes: (mode & 3) 0 or 3 the no-change-log flag decides, 1 logged, 2 not logged;
    // mode & 4 stores synchronously.
    enum SaveMode : int32_t { SAVE_DEFAULT = 0, SAVE_LOGGED = 1, SAVE_NOT_LOGGED = 2, SAVE_SYNC = 4 };
    // What became of a store when Save returned: in the storage (a synchronous store that
    // committed within the caller's bound, or a storage of memory only), refused for good, or
    // still to come (queued, or kept to be stored again once the storage answers).
    enum class StoreOutcome { Committed, Failed, Pending };
    // What one Save stores, read once: the record, its values and the change flags taken with them.
    // Only that value is marked stored afterwards, whatever another thread set meanwhile.
    struct SaveSnapshot {
        std::shared_ptr<ParameterData> record;
        ParameterData::Values values;
        int flags = 0;
    };

    TAppParam(const std::string& name, const Parameter& prototype);
    TAppParam(const std::string& name, const std::string& id);
    TAppParam(const std::string& name, ParamDomain domain);
    ~TAppParam() override;

    // The parameter every lookup that finds nothing returns; always null, never changed.
    static TAppParam NullParam;
    // Names whose stored changes are announced ("DBParameterChanged"); filled once at start,
    // before parameters are created.
    static std::set<std::string> ReportedNames;

    const std::string& GetName() const { return mName; }
    int GetDomain() const { return mDomain.load(); }
    void SetDomain(int domain) { mDomain.store(domain); }
    int GetWriteDomain() const { return mWriteDomain.load(); }
    void SetWriteDomain(int domain) { mWriteDomain.store(domain); }
    bool IsReadOnly() const { return mReadOnly.load(); }
    void SetReadOnly(bool on) { mReadOnly.store(on); }
    bool IsReported() const { return mReported; }
    bool GetNoChangeLog() const { return mNoChangeLog.load(); }
    void SetNoChangeLog(bool on) { mNoChangeLog.store(on); }
    // A secret value (credentials) is never shown by diagnostics.
    bool IsSecret() const { return mSecret.load(); }
    void SetSecret(bool on) { mSecret.store(on); }
    // The value is the default the manager made it with, found stored nowhere (GetOrSet), and
    // nobody has changed it since (the first change of the value clears this). A storage keeps
    // such a store out of its change log: the station wrote its own default, nobody changed a
    // setting.
    bool IsUnchangedDefault() const { return mUnchangedDefault.load(); }

    // Adds a listener by priority (higher first, equal ones in order of adding); returns its id.
    // A function returning bool may stop the listeners after it; one returning nothing never does.
    template <class F>
    int AddListener(F function, int priority = 0)
    {
        if constexpr (std::is_same_v<std::invoke_result_t<F&, TAppParam*, int>, bool>) {
            return AddListenerEntry(Listener(std::move(function)), priority);
        } else {
            return AddListenerEntry(
                [f = std::move(function)](TAppParam* p, int flags) mutable {
                    f(p, flags);
                    return false;
                },
                priority);
        }
    }
    void RemoveListener(int id);
    // Calls the listener with that id, or every listener for id 0 (stopping after one that
    // returns true).
    void NotifyListeners(unsigned id, int flags);
    void CopyListeners(const TAppParam& other);
    size_t GetListenerCount() const;

    void LinkTo(TAppParam* other);
    void Unlink();
    bool IsLinked() const { return mLinked.load() != nullptr; }
    TAppParam* GetLinked() const { return mLinked.load(); }
    // Id of the parameter at the end of the link chain (the own id when not linked).
    const std::string& GetSourceId() const;
    int GetSourceIdDomain(const std::string& appId) const;

    // Loads the value again from the storage; the listeners run at least once.
    void Reload();
    // Stores the parameter; throws const char* "Parameter is read only!" or
    // "Cannot save null parameter!".
    StoreOutcome Save(int mode = SAVE_DEFAULT);
    void DeleteStored();
    // Takes over the values (same source id) or the record (another id) of p.
    int Assign(const Parameter& p);
    void SetInt(long value);
    void SetDouble(double value);

    void SetValue(const std::string& value) override;
    bool IsNull() const override;
    void OnParamChanged(int flags) override;

    TParamMan* GetManager() const;

private:
    friend class TParamMan;
    struct Entry {
        Listener function;
        int id;
        int priority;
    };
    int AddListenerEntry(Listener function, int priority);
    void SetManagerInternal(TParamMan* manager) { mManager.store(manager); }
    // Points the link elsewhere without touching the shared record (used when a link target
    // leaves the cache).
    void RedirectLink(TAppParam* target) { mLinked.store(target); }
    void SetIdForRename(const std::string& id) { SetIdInternal(id); }
    void SetUnchangedDefault(bool on) { mUnchangedDefault.store(on); }

    // The small fields below are set by the manager on whichever thread hands the parameter
    // out and read by stores on the DB thread, hence atomic.
    const std::string mName;
    std::atomic<int> mDomain{CACHE};
    std::atomic<int> mWriteDomain{GROUP};
    mutable std::mutex mListenerMutex;
    std::shared_ptr<const std::vector<Entry>> mListeners;   // replaced whole on change
    std::atomic<bool> mReadOnly{false};
    const bool mReported;
    std::atomic<TAppParam*> mLinked{nullptr};
    int mLastListenerId = 0;   // under mListenerMutex
    std::atomic<bool> mNoChangeLog{false};
    std::atomic<bool> mSecret{false};
    std::atomic<bool> mUnchangedDefault{false};
    std::atomic<TParamMan*> mManager{nullptr};
};

} // namespace wsfwk_sdl2
