#include "fwk/core/TAppParam.h"

#include "fwk/core/TParamMan.h"

#include <cstdio>

namespace wsfwk_sdl2 {

// Defined before NullParam: its constructor reads the set.
std::set<std::string> TAppParam::ReportedNames;
TAppParam TAppParam::NullParam("NULL", std::string());

namespace {

// Set while this thread reloads a parameter: the records swapped in on the way report every field as
// changed, which is no stored change of their own (Reload tells the watched names itself).
thread_local int tParamReloads = 0;

std::string IdOfDomain(ParamDomain domain)
{
    if (TParamMan* manager = TParamMan::Current())
        return manager->IdForDomain(domain, manager->GetOwnId());
    return domain == GLOBAL ? Parameter::GlobalId() : std::string();
}

} // namespace

TAppParam::TAppParam(const std::string& name, const Parameter& prototype)
    : Parameter(prototype), mName(name), mReported(ReportedNames.count(name) != 0)
{
}

TAppParam::TAppParam(const std::string& name, const std::string& id) : TAppParam(name, Parameter(id)) {}

TAppParam::TAppParam(const std::string& name, ParamDomain domain) : TAppParam(name, Parameter(IdOfDomain(domain))) {}

TAppParam::~TAppParam()
{
    {
        std::lock_guard<std::mutex> lock(mListenerMutex);
        mListeners.reset();
    }
    Unlink();
    ReleaseData();
}

TParamMan* TAppParam::GetManager() const
{
    TParamMan* manager = mManager.load();
    return manager ? manager : TParamMan::Current();
}

int TAppParam::AddListenerEntry(Listener function, int priority)
{
    std::lock_guard<std::mutex> lock(mListenerMutex);
    const int id = ++mLastListenerId;
    auto list = mListeners ? std::make_shared<std::vector<Entry>>(*mListeners) : std::make_shared<std::vector<Entry>>();
    auto it = list->begin();
    while (it != list->end() && it->priority >= priority)
        ++it;
    list->insert(it, Entry{std::move(function), id, priority});
    mListeners = std::move(list);
    return id;
}

void TAppParam::RemoveListener(int id)
{
    std::lock_guard<std::mutex> lock(mListenerMutex);
    if (!mListeners)
        return;
    auto list = std::make_shared<std::vector<Entry>>(*mListeners);
    for (auto it = list->begin(); it != list->end(); ++it) {
        if (it->id == id) {
            list->erase(it);
            break;
        }
    }
    mListeners = std::move(list);
}

size_t TAppParam::GetListenerCount() const
{
    std::lock_guard<std::mutex> lock(mListenerMutex);
    return mListeners ? mListeners->size() : 0;
}

void TAppParam::NotifyListeners(unsigned id, int flags)
{
    std::shared_ptr<const std::vector<Entry>> list;
    {
        std::lock_guard<std::mutex> lock(mListenerMutex);
        list = mListeners;
    }
    if (!list)
        return;
    for (const Entry& e : *list) {
        if (id != 0) {
            if (static_cast<unsigned>(e.id) == id) {
                e.function(this, flags);
                return;
            }
            continue;
        }
        if (e.function(this, flags))
            return;
    }
}

void TAppParam::CopyListeners(const TAppParam& other)
{
    std::shared_ptr<const std::vector<Entry>> list;
    {
        std::lock_guard<std::mutex> lock(other.mListenerMutex);
        list = other.mListeners;
    }
    if (!list)
        return;
    for (const Entry& e : *list)
        AddListenerEntry(e.function, e.priority);
}

void TAppParam::LinkTo(TAppParam* other)
{
    if (!other || other->IsNull() || other == this || this == &NullParam)
        return;
    // Linking again to what is already shared would only tell every listener 31 for nothing.
    if (mLinked == other && GetData() == other->GetData())
        return;
    ScopedLock mark(this);
    Unlink();
    SetData(other->GetData());
    mLinked = other;
}

void TAppParam::Unlink()
{
    if (!mLinked)
        return;
    ReleaseData();
    mLinked = nullptr;
}

const std::string& TAppParam::GetSourceId() const
{
    const TAppParam* p = this;
    // A chain is at most cache -> own -> group -> global; the bound only guards against a loop.
    for (int hops = 0; p->mLinked.load() && hops < 16; ++hops)
        p = p->mLinked.load();
    return p->GetId();
}

int TAppParam::GetSourceIdDomain(const std::string& appId) const
{
    return Parameter::IdDomain(GetSourceId(), appId);
}

void TAppParam::Reload()
{
    TParamMan* manager = GetManager();
    if (!manager)
        return;
    Parameter answer = manager->OnRequestValue(GetId(), mName);
    const bool hadData = GetData() != nullptr;
    const std::string storedBefore = hadData ? GetStoredValue() : std::string();
    ++tParamReloads;
    int flags = 0;
    try {
        BeginUpdate();
        Assign(answer);
        MarkStored();
        flags = EndUpdate();
    } catch (...) {
        --tParamReloads;
        throw;
    }
    --tParamReloads;
    // A watched setting whose stored value really differs now (stored by someone else meanwhile);
    // reading the same value again is no change.
    if (hadData && manager->IsWatched(mName))
        manager->NoteWatchedStore(*this, GetStoredValue() != storedBefore);
    if (flags == 0)
        NotifyListeners(0, 0);
}

TAppParam::StoreOutcome TAppParam::Save(int mode)
{
    if (mReadOnly)
        throw "Parameter is read only!";
    if (IsNull())
        throw "Cannot save null parameter!";
    // The value is read once, here: the store writes it and only it is marked stored. A value
    // another thread sets while the store runs stays unstored and goes with a later store.
    SaveSnapshot snapshot;
    snapshot.flags = GetFlags();
    snapshot.record = GetData();
    if (snapshot.record)
        snapshot.values = snapshot.record->GetValues();
    StoreOutcome outcome = StoreOutcome::Committed;
    if (TParamMan* manager = GetManager())
        outcome = manager->StoreValue(this, mode, snapshot);
    MarkStored(snapshot.record, snapshot.values, snapshot.flags);
    return outcome;
}

void TAppParam::DeleteStored()
{
    if (TParamMan* manager = GetManager())
        manager->OnDeleteValue(this);
    ReleaseData();
}

int TAppParam::Assign(const Parameter& p)
{
    if (this == &NullParam)
        return 0;
    ScopedLock mark(this);
    if (p.GetId() == GetSourceId())
        return CopyFrom(p);
    return ShareData(p);
}

void TAppParam::SetInt(long value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld", value);
    SetValue(buf);
}

void TAppParam::SetDouble(double value)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "%f", value);
    SetValue(buf);
}

void TAppParam::SetValue(const std::string& value)
{
    // The shared null parameter stays empty: every miss of every lookup hands it out.
    if (this == &NullParam)
        return;
    if (!GetData() || value != GetValue()) {
        ScopedLock mark(this);
        Parameter::SetValue(value);
    }
}

bool TAppParam::IsNull() const
{
    return this == &NullParam || !GetData();
}

void TAppParam::OnParamChanged(int flags)
{
    TParamMan* manager = GetManager();
    const bool storedChanged = (flags & ParamChangeListener::PP_STORED_VALUE) != 0;
    // A new value in the record (set through this parameter or one linked to it) ends the made
    // default; attaching a record (all flags) changes no value anyone set.
    if ((flags & ParamChangeListener::PP_VALUE) != 0 && flags != ParamChangeListener::PP_ALL)
        mUnchangedDefault.store(false);
    if (manager && mReported && storedChanged && flags != ParamChangeListener::PP_ALL && !mLinked)
        manager->PostAction("DBParameterChanged", this);
    // A record attached (all flags: the parameter read, or linked to a wider domain's row) tells the
    // watch what is stored; only a stored value that changed in a record asks for a restart.
    if (manager && storedChanged && tParamReloads == 0 && manager->IsWatched(mName))
        manager->NoteWatchedStore(*this, flags != ParamChangeListener::PP_ALL);
    NotifyListeners(0, flags);
}

} // namespace wsfwk_sdl2
