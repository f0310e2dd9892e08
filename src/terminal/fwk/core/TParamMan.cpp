/*
 * Keeps parameters in a cache keyed by name and id and fills it through storage hooks. A lookup
 * tries the cache if its mask allows, then asks the storage, and links the narrower domains'
 * parameters to the row found so that they share its record. Values to be stored wait in a queue
 * until Poll hands them over in batches. Watched names are compared with what was applied at start
 * to tell whether a restart is due. The cache, the store queue and the watches have a mutex each,
 * and the watch hooks are called only after the watch mutex is released.
 */
#include "fwk/core/TParamMan.h"

#include "fwk/core/TActionMan.h"
#include "fwk/base/TLogManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace wsfwk_sdl2 {

namespace {

std::atomic<TParamMan*> gCurrent{nullptr};

// Set while GetOrSet looks a name up, so that its miss prints nothing. Per thread: one
// thread's GetOrSet must not silence another thread's lookups.
thread_local int tQuiet = 0;

// Cuts white space from both ends only: " a b " gives "a b", and a string of nothing but white
// space gives an empty one.
std::string Trim(const std::string& s)
{
    const char* ws = " \t\r\n\f\v";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// "KEY_" + the key's number + "_CODE": the code an attendant key carries.
bool IsKeyCodeName(const std::string& name)
{
    constexpr std::string_view prefix = "KEY_", suffix = "_CODE";
    // The length must exceed the 4 + 5 characters of prefix and suffix, so at least one character
    // lies between them and the two cannot overlap. "KEY_12_CODE" has 11 characters and leaves 11
    // - 4 - 5 = 2, the "12"; "KEY__CODE" has 9 and is refused.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return number.find_first_not_of("0123456789") == std::string::npos;
}

// Values diagnostics and the change log never show, whether or not they are marked secret: the
// credentials, the attendant keys' codes, the validation numbers of the last voucher tried and
// printed, the barcode of the last voucher, the host's AFT registration key and the SAS ticketing
// side's validation numbers and seeds. Every parameter of such a name is marked secret as it enters
// the cache.
bool IsSecretName(const std::string& name)
{
    // The last test, rfind from position 0, is a plain prefix match, so a record name with any
    // ending counts. The other names must match exactly.
    return IsKeyCodeName(name) || name == "DBUser" || name == "DBPass" || name == "TICKET_PRINT_TRY" ||
           name == "TICKET_PRINT_DONE" || name == "TICKET_P_BARCODE" || name == "AFT_REGISTRATION_KEY" ||
           name == "JACKPOT_DB_PASS" ||
           // The ticketing side's validation numbers, their records and the enhanced seeds.
           name == "VALIDATION_NUMBER_FOR_CASHABLE" || name == "VALIDATION_NUMBER_FOR_PROMOTIONAL" ||
           name == "PRINTED_VALIDATION_NUM" || name == "TICKET_REC_TO_PRINT" || name == "MACHINE_VALIDATION_ID" ||
           name == "VALIDATION_SEQ_NUM" || name.rfind("VALIDATION_RECORD_", 0) == 0;
}

} // namespace

TParamMan::TParamMan()
{
    // The slot is filled only while it is empty, so a second manager does not push out the first;
    // SetCurrent is the way to replace it.
    TParamMan* none = nullptr;
    gCurrent.compare_exchange_strong(none, this);
}

TParamMan::~TParamMan()
{
    // Clears the slot only if it still holds this manager; another one put there by SetCurrent
    // stays.
    TParamMan* self = this;
    gCurrent.compare_exchange_strong(self, nullptr);
    {
        // The queue holds plain pointers into the cache, so it is emptied before the parameters
        // are destroyed.
        std::lock_guard<std::recursive_mutex> lock(mStoreMutex);
        mStoreList.clear();
        mStoreAuthors.clear();
    }
    std::lock_guard<std::recursive_mutex> lock(mCacheMutex);
    mCache.clear();
    mDisplaced.clear();
}

TParamMan* TParamMan::Current()
{
    return gCurrent.load();
}

void TParamMan::SetCurrent(TParamMan* manager)
{
    gCurrent.store(manager);
}

// ---- storage hooks (defaults only report) ----------------------------------------------------

Parameter TParamMan::OnRequestValue(const std::string& id, const std::string& name)
{
    std::printf("Requested value for parameter %s of %s\n", name.c_str(), id.c_str());
    return Parameter();
}

void TParamMan::OnStoreValue(TAppParam* param, int /*mode*/)
{
    const bool secret = param->IsSecret() || IsSecretName(param->GetName());
    std::printf("Requested store for parameter\n%s = '%s' with\ncaption = '%s'\ndescription = '%s'\n",
                param->GetName().c_str(), secret ? "********" : param->GetValue().c_str(), param->GetCaption().c_str(),
                param->GetDescription().c_str());
}

void TParamMan::OnDeleteValue(TAppParam* param)
{
    std::printf("Requested delete for parameter %s\n", param->GetName().c_str());
}

void TParamMan::OnStoreValues(const std::vector<TAppParam*>& batch)
{
    std::printf("Requested store of param list (%lu). Will do nothing!\n", static_cast<unsigned long>(batch.size()));
}

// ---- application hooks -----------------------------------------------------------------------

std::string TParamMan::GetOwnId() const
{
    // Returned as a copy made under the lock, because SetOwnId may replace the string from another
    // thread.
    std::lock_guard<std::mutex> lock(mOwnIdMutex);
    return mOwnId;
}

void TParamMan::SetOwnId(const std::string& id)
{
    std::lock_guard<std::mutex> lock(mOwnIdMutex);
    mOwnId = id;
}

void TParamMan::PostAction(const std::string& name, void* data)
{
    // The bus pointer is read once, so the test and the call use the same one. With no bus set the
    // action is dropped.
    if (TActionMan* bus = mBus.load())
        bus->PostAction(name, data, AHT_ANY);
}

// ---- restrictions ----------------------------------------------------------------------------

void TParamMan::SetRestriction(int64_t bits, bool on)
{
    int64_t old = mRestrictions.load();
    int64_t next;
    // Retries until no other thread has changed the bits in between; a failed exchange reloads
    // old. With old = 6 and bits = 3, on gives 7 and off gives 4. If nothing would change, the
    // listeners are not called and no action is posted.
    do {
        next = on ? (old | bits) : (old & ~bits);
        if (next == old)
            return;
    } while (!mRestrictions.compare_exchange_weak(old, next));
    // The listeners run on a copy with the mutex released, so one of them may itself add a
    // listener without a deadlock; the new one is first called at the next change.
    std::vector<RestrictionsListener> listeners;
    {
        std::lock_guard<std::mutex> lock(mRestrictionListenersMutex);
        listeners = mRestrictionListeners;
    }
    for (auto& l : listeners)
        l(static_cast<uint64_t>(next));
    PostAction("OnRestrictionsChange", nullptr);
}

void TParamMan::AddRestrictionsListener(RestrictionsListener listener, bool callNow)
{
    if (!listener)
        return;
    {
        // Registered before the value is read below. A change made in between may thus reach the
        // listener twice, but it cannot be missed.
        std::lock_guard<std::mutex> lock(mRestrictionListenersMutex);
        mRestrictionListeners.push_back(listener);
    }
    if (callNow)
        listener(static_cast<uint64_t>(mRestrictions.load()));
}

// ---- ids ---------------------------------------------------------------------------------------

std::string TParamMan::GetGroupId(const std::string& id) const
{
    // The group is the part before the first underscore: "12_34" gives "12". An id without one,
    // such as "7", says nothing about a group, so the station's own id decides; if that has no
    // underscore either, the whole own id is the group.
    size_t bar = id.find('_');
    if (bar != std::string::npos)
        return id.substr(0, bar);
    const std::string own = GetOwnId();
    bar = own.find('_');
    return bar == std::string::npos ? own : own.substr(0, bar);
}

std::string TParamMan::IdForDomain(int domain, const std::string& id) const
{
    // Expects one domain, not a mask: several bits together, or none, fall to the default and give
    // an empty id, which CreateWithValue takes as cache only.
    switch (domain) {
    case CACHE:
    case APPLICATION:
    case OTHER:
        return id;
    case GLOBAL:
        return GlobalId();
    case GROUP:
        return GetGroupId(id);
    default:
        return {};
    }
}

int TParamMan::HighestBit(int mask)
{
    // Without this test the loop below would shift the bit down to 0 and run on forever. The work
    // is done unsigned so that bit 31 can be tested as well; a mask of 14 gives 8.
    if (mask == 0)
        return 0;
    unsigned m = static_cast<unsigned>(mask);
    unsigned bit = 1u << 31;
    while (!(m & bit))
        bit >>= 1;
    return static_cast<int>(bit);
}

int TParamMan::LowestBit(int mask)
{
    // In two's complement only the lowest set bit survives: 12 & -12 = 4. Zero gives zero.
    return mask & -mask;
}

// ---- cache ---------------------------------------------------------------------------------------

TParamMan::Cache::iterator TParamMan::FindExact(const std::string& id, const std::string& name)
{
    // The key puts the name before the id, the reverse of the arguments. Nothing is locked here,
    // so the caller must hold mCacheMutex for as long as it uses the iterator.
    return mCache.find(std::pair<std::string_view, std::string_view>(name, id));
}

// Searches from the narrowest domain outwards, calling itself with the id of the wider domain and
// a mask of APPLICATION, which makes that inner call an exact lookup. The caller must hold
// mCacheMutex.
TParamMan::Cache::iterator TParamMan::GetExactParamIteratorFromCache(const std::string& id, const std::string& name,
                                                                      int mask, bool link)
{
    if (mask == CACHE)
        mask = APPLICATION;
    auto it = mCache.end();
    if (mask & APPLICATION)
        it = FindExact(id, name);
    if (it == mCache.end() && (mask & GROUP))
        it = GetExactParamIteratorFromCache(GetGroupId(id), name, APPLICATION, link);
    if (it == mCache.end() && (mask & GLOBAL))
        return GetExactParamIteratorFromCache(GlobalId(), name, APPLICATION, link);
    if (it != mCache.end() && link) {
        // With link set, a hit under the group id gets a parameter of its own under the narrowest
        // id asked for. If "12_34" is asked for and only "12" is cached, a new parameter with id
        // "12_34" is linked to it and returned, so the next lookup hits directly.
        const std::string wanted = IdForDomain(HighestBit(mask), id);
        if (it->second->GetId() != wanted) {
            TAppParam* found = it->second.get();
            TAppParam* p = NewParam(name, wanted);
            p->LinkTo(found);
            auto added = AddParamToCache(p);
            if (added == mCache.end())
                delete p;   // not reachable: the exact lookup above found nothing under `wanted`
            else
                it = added;
        }
    }
    return it;
}

TAppParam* TParamMan::GetExactParamFromCache(const std::string& id, const std::string& name, int mask, bool link)
{
    // A miss is reported as the address of NullParam and not as nullptr, so callers compare with
    // &TAppParam::NullParam.
    if (name.empty())
        return &TAppParam::NullParam;
    std::lock_guard<std::recursive_mutex> lock(mCacheMutex);
    auto it = GetExactParamIteratorFromCache(id, name, mask, link);
    return it == mCache.end() ? &TAppParam::NullParam : it->second.get();
}

TAppParam* TParamMan::GetParamFromCache(const std::string& name, int mask, bool link)
{
    if (name.empty() || !(mask & (GLOBAL | GROUP | APPLICATION))) {
        std::printf("application::Parameter \"%s\" searched in cache with no proper domain.\n", name.c_str());
        return &TAppParam::NullParam;
    }
    return GetExactParamFromCache(GetOwnId(), name, mask, link);
}

// Takes ownership only on success. When it returns mCache.end() the parameter still belongs to the
// caller, who has to delete it or keep it.
TParamMan::Cache::iterator TParamMan::AddParamToCache(TAppParam* param)
{
    if (!param || param == &TAppParam::NullParam)
        return mCache.end();
    if (param->GetIdDomain(GetOwnId()) == CACHE) {
        std::printf("application::Parameter \"%s\" domain cannot be CACHE.\n", param->GetName().c_str());
        return mCache.end();
    }
    // The lock spans the test for a duplicate and the insertion, so two threads cannot both find
    // the key free.
    std::lock_guard<std::recursive_mutex> lock(mCacheMutex);
    auto key = std::make_pair(param->GetName(), param->GetId());
    if (mCache.find(key) != mCache.end()) {
        std::printf("application::Parameter \"%s\" of ID %s already exists in this application.\n",
                    param->GetName().c_str(), param->GetId().c_str());
        return mCache.end();
    }
    // The manager and the secret mark are set before the insertion, so no other thread can find
    // the parameter in the cache without them.
    param->SetManagerInternal(this);
    if (IsSecretName(param->GetName()))
        param->SetSecret(true);
    return mCache.emplace(std::move(key), std::unique_ptr<TAppParam>(param)).first;
}

TAppParam* TParamMan::NewParam(const std::string& name, const std::string& id)
{
    // The result is not in the cache yet and belongs to the caller until AddParamToCache accepts
    // it.
    auto* p = new TAppParam(name, id);
    p->SetManagerInternal(this);
    return p;
}

// Gives p to the cache or deletes it, so the caller must go on with the returned pointer only. If
// the key was taken, that is the parameter already cached; if p was refused for another reason, it
// is NullParam. Call it with mCacheMutex held, since the lookup after a refusal does not lock.
TAppParam* TParamMan::AdoptOrExisting(TAppParam* p)
{
    auto it = AddParamToCache(p);
    if (it != mCache.end())
        return p;
    auto existing = FindExact(p->GetId(), p->GetName());
    delete p;
    return existing == mCache.end() ? &TAppParam::NullParam : existing->second.get();
}

size_t TParamMan::GetCacheSize() const
{
    std::lock_guard<std::recursive_mutex> lock(mCacheMutex);
    return mCache.size();
}

// ---- lookup ---------------------------------------------------------------------------------------

TAppParam* TParamMan::GetParam(const std::string& id, const std::string& name, int mask)
{
    // Only the low four bits say where to read; FindOrMake keeps the write domain in the bits
    // above them.
    int m = mask & 15;
    if (name.empty() || m == 0)
        return &TAppParam::NullParam;
    if (m == CACHE)
        return GetExactParamFromCache(id, name, APPLICATION, true);

    // The cache is searched even when the mask lacks CACHE. The hit is then not returned at once
    // but kept, so that the storage's answer can be put into the same object.
    TAppParam* cached = GetExactParamFromCache(id, name, m, true);
    const bool wasCached = cached != &TAppParam::NullParam;
    if (wasCached && (m & CACHE))
        return cached;

    if (id.empty())
        m &= ~(GROUP | APPLICATION);
    const int hi = HighestBit(m);
    // The storage is asked for the narrowest domain only. Its answer carries the id of the row it
    // really found, which may be that of a wider domain, and found is worked out from that id.
    const std::string asked = IdForDomain(hi, id);
    Parameter answer;
    try {
        // mCacheMutex is not taken by this method until the storage has answered, so a slow
        // storage does not hold up other threads' lookups. The price is that the cache may have
        // changed by then, which is why it is searched again below.
        answer.Assign(OnRequestValue(asked, name));
    } catch (const std::exception& e) {
        Logf(LOG_WARN, 0, "PARAM: loading '%s' for ID '%s' failed: %s", name.c_str(), asked.c_str(), e.what());
        // A storage that throws is handled as one that found nothing: the answer is emptied, and
        // the lookup ends in NullParam instead of an exception.
        answer.ReleaseData();
    } catch (...) {
        Logf(LOG_WARN, 0, "PARAM: loading '%s' for ID '%s' failed", name.c_str(), asked.c_str());
        answer.ReleaseData();
    }
    const int found = answer.GetIdDomain(id);
    // A row in a domain the caller did not ask for counts as missing too.
    if (answer.IsNull() || !(found & m)) {
        if (tQuiet == 0) {
            // Id and name together make the key, so each pair is reported on its own. A miss that
            // Note marks neither as first nor as due for a summary prints nothing.
            const RepeatedLines::Said said = mMissing.Note(asked + '\n' + name);
            if (said.first)
                std::printf("PARAM: No parameter named '%s' for ID '%s' exists!\n", name.c_str(), asked.c_str());
            else if (said.summary)
                std::printf("PARAM: No parameter named '%s' for ID '%s' exists!%s\n", name.c_str(), asked.c_str(),
                            said.Summary().c_str());
        }
        return &TAppParam::NullParam;
    }

    std::lock_guard<std::recursive_mutex> lock(mCacheMutex);
    // The plain refresh: the row found belongs to the very parameter that is cached, so only its
    // contents are taken over and pointers held by modules stay good.
    if (wasCached && asked == cached->GetId() && found == hi) {
        cached->Assign(answer);
        return cached;
    }
    bool noChangeLog = wasCached ? cached->GetNoChangeLog() : false;
    // Looks for the parameter of the row's own domain, without making links. It may have been
    // cached earlier, or by another thread during the request; its object is then reused and its
    // change-log setting passed on to the parameters made below.
    TAppParam* p = GetExactParamFromCache(id, name, found, false);
    if (p == &TAppParam::NullParam) {
        TAppParam* fresh = NewParam(name, answer.GetId());
        fresh->SetNoChangeLog(noChangeLog);
        p = AdoptOrExisting(fresh);
        if (p == &TAppParam::NullParam)
            return p;
    } else {
        noChangeLog = p->GetNoChangeLog();
    }
    p->Assign(answer);
    // For a domain bit d, 16 - 2 * d holds the bits above d up to 8, so only the domains narrower
    // than the row stay. A row found at bit 2 under mask 14 leaves 14 & 12 = 12; one found at bit
    // 8 leaves 0 and needs no links.
    m &= 16 - 2 * p->GetIdDomain(id);
    while (m != 0) {
        // Goes from wide to narrow, linking each parameter to the one before. With 12 left, bit 4
        // is linked to the row's parameter and bit 8 to that of bit 4, and the last, narrowest one
        // is returned. Parameters already cached are linked again, so they follow the row just
        // found.
        const int b = LowestBit(m);
        m &= ~b;
        TAppParam* q = GetExactParamFromCache(id, name, b, false);
        if (q == &TAppParam::NullParam) {
            TAppParam* fresh = NewParam(name, IdForDomain(b, id));
            fresh->SetNoChangeLog(noChangeLog);
            q = AdoptOrExisting(fresh);
            // A domain whose parameter cannot be cached is left out, and the chain goes on from
            // the last good one.
            if (q == &TAppParam::NullParam)
                continue;
        }
        q->LinkTo(p);
        p = q;
    }
    return p;
}

TAppParam* TParamMan::GetOrSet(const std::string& id, const std::string& name, const std::string& def,
                               const std::string& caption, const std::string& description, int mask, bool noChangeLog)
{
    return FindOrMake(id, name, def, caption, description, mask, noChangeLog, true);
}

TAppParam* TParamMan::GetOrDefault(const std::string& id, const std::string& name, const std::string& def,
                                   const std::string& caption, const std::string& description, int mask,
                                   bool noChangeLog)
{
    // Passing false for store keeps the default out of the store queue; it is only shown until
    // somebody saves it.
    return FindOrMake(id, name, def, caption, description, mask, noChangeLog, false);
}

TAppParam* TParamMan::FindOrMake(const std::string& id, const std::string& name, const std::string& def,
                                 const std::string& caption, const std::string& description, int mask,
                                 bool noChangeLog, bool store)
{
    // The mask packs two things: the low four bits are the domains to read, the rest is the domain
    // to write. 0x4E reads with 14 and writes to 4.
    const int read = mask & 15;
    const int write = mask >> 4;
    ++tQuiet;
    TAppParam* p;
    try {
        p = GetParam(id, name, read);
    } catch (...) {
        // The count must go down on this path as well, else this thread's later misses would stay
        // silent.
        --tQuiet;
        throw;
    }
    --tQuiet;
    const int hi = HighestBit(read);

    if (p != &TAppParam::NullParam) {
        // A parameter that was found keeps its value; the default, caption and description are
        // ignored. Only the change-log setting and the two domains follow this call.
        p->SetNoChangeLog(noChangeLog);
        p->SetDomain(p->GetIdDomain(id));
        p->SetWriteDomain(write);
        return p;
    }
    // The default would go to the station's own row, which this mask does not read, so a later
    // call would miss it again. Such a call is refused.
    if (hi != APPLICATION && write == APPLICATION) {
        Logf(LOG_SILENT, 0, "PARAMS ERROR: Weird GetOrSet for param '%s'-> writing mine but reading something else",
             name.c_str());
        return &TAppParam::NullParam;
    }
    // The opposite case: only the own row is read, while the default would go to the global one.
    // Masking with 14 leaves CACHE out of the comparison.
    if ((read & 14) == APPLICATION && write == GLOBAL) {
        Logf(LOG_SILENT, 0, "PARAMS ERROR: Weird GetOrSet for param '%s'-> reading only mine but writing global",
             name.c_str());
        return &TAppParam::NullParam;
    }
    p = CreateWithValue(IdForDomain(write, id), name, def, write == CACHE || !store, caption, description, noChangeLog,
                        store);
    if (p == &TAppParam::NullParam)
        return p;
    if (!store) {
        // Shown, not stored: a save finds the default still to be stored, and the default shown
        // is no change of an editor's.
        if (std::shared_ptr<ParameterData> data = p->GetData())
            data->MarkShownNotStored(def);
    }
    p->SetDomain(write);
    p->SetWriteDomain(write);
    // Made in the narrowest domain read, or a narrower one, the parameter can be returned as it
    // is. Otherwise, say written at bit 4 but read up to bit 8, a parameter with the narrower id
    // is linked to it below, so that a later lookup by that id finds it in the cache.
    if (p->GetIdDomain(id) >= hi)
        return p;

    std::lock_guard<std::recursive_mutex> lock(mCacheMutex);
    TAppParam* linked = NewParam(name, IdForDomain(hi, id));
    linked->LinkTo(p);
    linked->SetNoChangeLog(noChangeLog);
    linked->SetDomain(linked->GetIdDomain(id));
    linked->SetWriteDomain(write);
    // If another thread has cached this id meanwhile, its parameter is returned and the one
    // prepared here is deleted.
    return AdoptOrExisting(linked);
}

void TParamMan::ApplyCreateValues(TAppParam* p, const std::string& value, const std::string& caption,
                                  const std::string& description, bool noChangeLog)
{
    p->BeginUpdate();
    p->SetValue(value);
    // An empty caption or description means not given and leaves what the parameter already has.
    if (!caption.empty())
        p->SetCaption(caption);
    if (!description.empty())
        p->SetDescription(description);
    p->EndUpdate();
    p->SetNoChangeLog(noChangeLog);
}

TAppParam* TParamMan::CreateParam(const std::string& id, const std::string& name, const std::string& value,
                                  bool cacheOnly, const std::string& caption, const std::string& description,
                                  bool noChangeLog)
{
    // A value passed in here is the caller's own choice, so it is not marked as an unchanged
    // default.
    return CreateWithValue(id, name, value, cacheOnly, caption, description, noChangeLog, false);
}

TAppParam* TParamMan::CreateWithValue(const std::string& id, const std::string& name, const std::string& value,
                                      bool cacheOnly, const std::string& caption, const std::string& description,
                                      bool noChangeLog, bool madeDefault)
{
    // Without an id there is no row to write to, so the value can live in the cache only.
    if (id.empty())
        cacheOnly = true;
    // Held from the lookup to the insertion, so two threads creating the same parameter end up
    // with one object.
    std::lock_guard<std::recursive_mutex> lock(mCacheMutex);
    TAppParam* existing = GetExactParamFromCache(id, name, APPLICATION, false);
    if (existing == &TAppParam::NullParam) {
        if (name.empty())
            return existing;
        TAppParam* p = NewParam(name, id);
        if (!cacheOnly)
            p->SetDomain(p->GetIdDomain(id));
        ApplyCreateValues(p, value, caption, description, noChangeLog);
        // Set after the values are applied, because a change of the value clears this mark.
        p->SetUnchangedDefault(madeDefault);
        if (AddParamToCache(p) == mCache.end()) {
            delete p;
            return &TAppParam::NullParam;
        }
        // Queued only once the cache owns it. Queued earlier, a parameter refused above would be
        // deleted while the queue still pointed to it.
        if (!cacheOnly)
            QueueForStore(p);
        return p;
    }
    // An existing parameter is overwritten in place, so pointers to it stay good and see the new
    // value.
    ApplyCreateValues(existing, value, caption, description, noChangeLog);
    existing->SetUnchangedDefault(madeDefault);
    if (!cacheOnly)
        QueueForStore(existing);
    return existing;
}

TAppParam* TParamMan::CreateParam(const std::string& name, const std::string& value, int domain,
                                  const std::string& caption, const std::string& description, bool noChangeLog)
{
    return CreateParam(IdForDomain(domain, GetOwnId()), name, value, domain == CACHE, caption, description,
                       noChangeLog);
}

// Returns -1 only when the variable is not set and optional is 0. With 1 a missing variable passes
// silently, and with other values it is reported but still gives 0. A variable that is set but
// blank is reported, and the parameter is created with an empty value.
int TParamMan::CreateFromEnv(const std::string& variable, const std::string& name, int optional)
{
    const char* raw = std::getenv(variable.c_str());
    if (raw) {
        const std::string value = Trim(raw);
        if (value.empty())
            std::printf("PARAMS ERROR: Error reading environment variable '%s' \n", variable.c_str());
        TAppParam* p = CreateParam(name, value, CACHE, std::string(), std::string(), false);
        if (IsSecretName(name))
            p->SetSecret(true);
        return 0;
    }
    if (optional != 1)
        std::printf("PARAMS ERROR: Please set '%s' environment variable\n", variable.c_str());
    return optional == 0 ? -1 : 0;
}

// ---- removal and rename ---------------------------------------------------------------------------

void TParamMan::RemoveFromStoreList(TAppParam* param)
{
    // Every entry goes: a pointer left behind would reach OnStoreValues after the delete.
    std::lock_guard<std::recursive_mutex> lock(mStoreMutex);
    mStoreList.erase(std::remove(mStoreList.begin(), mStoreList.end(), param), mStoreList.end());
    mStoreAuthors.erase(param);
}

// Returns -1 for no parameter, -2 if the cache does not hold this very object under its name and
// id, and 0 once it is removed. A store still waiting in the queue is dropped in each case but the
// first.
int TParamMan::RemoveParam(TAppParam* param)
{
    if (!param || param == &TAppParam::NullParam)
        return -1;
    RemoveFromStoreList(param);
    std::lock_guard<std::recursive_mutex> lock(mCacheMutex);
    auto it = FindExact(param->GetId(), param->GetName());
    // The pointer is compared as well as the key: after RenameId a displaced parameter has the
    // same name and id as the cached one, which must not be removed in its place.
    if (it == mCache.end() || it->second.get() != param)
        return -2;
    // Parameters linked to this one keep the shared record and skip over it.
    for (auto& entry : mCache) {
        if (entry.second->GetLinked() == param)
            entry.second->RedirectLink(param->GetLinked());
    }
    for (auto& displaced : mDisplaced) {
        if (displaced->GetLinked() == param)
            displaced->RedirectLink(param->GetLinked());
    }
    // Destroys the parameter, since the cache owns it. The links had to be redirected first, and a
    // plain pointer to it must not be used after this.
    mCache.erase(it);
    return 0;
}

int TParamMan::RemoveParam(const std::string& name, int mask)
{
    if (name.empty())
        return -1;
    return RemoveParam(GetParamFromCache(name, mask, false));
}

int TParamMan::DeleteParam(TAppParam* param)
{
    if (!param || param == &TAppParam::NullParam)
        return -1;
    // The stored value goes first, while the parameter still exists to name it; RemoveParam then
    // destroys the object.
    param->DeleteStored();
    return RemoveParam(param);
}

int TParamMan::DeleteParam(const std::string& name, int mask)
{
    if (name.empty())
        return -1;
    return DeleteParam(GetParamFromCache(name, mask, false));
}

void TParamMan::RenameId(const std::string& newId, const std::string& oldId)
{
    if (newId == oldId)
        return;
    std::lock_guard<std::recursive_mutex> lock(mCacheMutex);
    // The id is part of the map's key and cannot be changed in place. The matching nodes are all
    // taken out first and put back afterwards, so the loop does not meet its own insertions.
    // Extracting a node does not move the parameter, and pointers to it stay good.
    std::vector<Cache::node_type> moved;
    for (auto it = mCache.begin(); it != mCache.end();) {
        // The iterator is advanced before the extraction, which would make it invalid.
        if (it->second->GetId() == oldId)
            moved.push_back(mCache.extract(it++));
        else
            ++it;
    }
    for (auto& node : moved) {
        TAppParam* p = node.mapped().get();
        p->SetIdForRename(newId);
        node.key().second = newId;
        auto existing = mCache.find(node.key());
        if (existing == mCache.end()) {
            mCache.insert(std::move(node));
            continue;
        }
        // The new id already has this name: the renamed object stays alive for those who hold
        // it and shares the cached parameter's record; stores go to the cached one.
        TAppParam* kept = existing->second.get();
        std::printf("application::Parameter \"%s\" of ID %s already exists in this application.\n",
                    p->GetName().c_str(), newId.c_str());
        p->LinkTo(kept);
        {
            // Here, as in CreateWithValue, the store mutex is taken while the cache mutex is held.
            // Code that needs both must keep this order, or two threads can block each other.
            std::lock_guard<std::recursive_mutex> store(mStoreMutex);
            std::replace(mStoreList.begin(), mStoreList.end(), p, kept);
            if (auto author = mStoreAuthors.find(p); author != mStoreAuthors.end()) {
                mStoreAuthors[kept] = author->second;
                mStoreAuthors.erase(p);
            }
        }
        // The cache has no place for it under the taken key, so this list becomes its owner.
        mDisplaced.push_back(std::move(node.mapped()));
    }
}

void TParamMan::WatchParam(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mWatchedMutex);
    // A name already watched keeps its state; watching it again does not forget a change seen
    // before.
    mWatched.try_emplace(name);
}

void TParamMan::WatchAppliedParam(const std::string& name)
{
    // What the station reads now, as the game read it: its own row before its group's before the
    // global one, as cached when the game has read it.
    const std::string own = GetOwnId();
    TAppParam* now = GetParam(own, name, CACHE | GLOBAL | GROUP | APPLICATION);
    // Locked only after the lookup, which may have to wait for the storage.
    std::lock_guard<std::mutex> lock(mWatchedMutex);
    Watch& watch = mWatched[name];
    watch.applied = true;
    watch.changed = false;
    watch.rows.clear();
    // If no value is found this stays unset, and IsPendingLocked then takes any value stored later
    // as still to be applied.
    watch.appliedValue.reset();
    if (now != nullptr && now != &TAppParam::NullParam && !now->IsNull()) {
        LearnRow(watch, *now);
        watch.appliedValue = now->GetStoredValue();
    }
}

// Dropping a watch can itself settle the last pending change. The hook is called only if something
// was pending before and nothing is after, and only with the mutex released.
void TParamMan::UnwatchParam(const std::string& name)
{
    bool applied = false;
    const std::string own = GetOwnId();
    {
        std::lock_guard<std::mutex> lock(mWatchedMutex);
        const bool before = AnyPendingLocked(own);
        mWatched.erase(name);
        applied = before && !AnyPendingLocked(own);
    }
    if (applied)
        OnWatchedParamsApplied();
}

bool TParamMan::IsWatched(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mWatchedMutex);
    return mWatched.count(name) != 0;
}

void TParamMan::LearnRow(Watch& watch, const TAppParam& param)
{
    // A parameter sharing the record of a wider domain (no row of its own) tells that row's value,
    // and that its own domain has none.
    const std::string& source = param.GetSourceId();
    // If "12_34" shares the record of "12", the row "12" gets the value and "12_34" is noted as
    // having none, so that an own value remembered from before no longer counts.
    watch.rows[source] = param.GetStoredValue();
    if (source != param.GetId())
        watch.rows[param.GetId()] = std::nullopt;
}

bool TParamMan::IsPendingLocked(const Watch& watch, const std::string& own)
{
    // A name watched without an applied value has nothing to compare with, so one change keeps it
    // pending until it is watched anew as applied or unwatched.
    if (!watch.applied)
        return watch.changed;
    // The row the next start reads: the station's own, else a group's, else the global one.
    const std::optional<std::string>* effective = nullptr;
    // A row noted as having no value is passed over, which lets the next wider one take effect.
    if (auto it = watch.rows.find(own); it != watch.rows.end() && it->second)
        effective = &it->second;
    for (const auto& [id, value] : watch.rows)
        if (effective == nullptr && value && id != own && id != GlobalId())
            effective = &value;
    if (auto it = watch.rows.find(GlobalId()); effective == nullptr && it != watch.rows.end() && it->second)
        effective = &it->second;
    if (effective == nullptr)
        return false;   // nothing seen stored since the start: nothing to apply
    // Compares values, not events. If "5" was applied and "7" is stored, a restart is due; storing
    // "5" again ends that without one. Without an applied value, any row in effect is pending.
    return !watch.appliedValue || *watch.appliedValue != **effective;
}

bool TParamMan::AnyPendingLocked(const std::string& own) const
{
    for (const auto& entry : mWatched)
        if (IsPendingLocked(entry.second, own))
            return true;
    return false;
}

bool TParamMan::IsRestartPending() const
{
    // Read before locking, so the own-id mutex is not taken inside the watch mutex.
    const std::string own = GetOwnId();
    std::lock_guard<std::mutex> lock(mWatchedMutex);
    return AnyPendingLocked(own);
}

void TParamMan::NoteWatchedStore(const TAppParam& param, bool changed)
{
    bool ask = false, applied = false;
    const std::string own = GetOwnId();
    {
        std::lock_guard<std::mutex> lock(mWatchedMutex);
        auto it = mWatched.find(param.GetName());
        if (it == mWatched.end())
            return;
        Watch& watch = it->second;
        // Both states are taken before the watch is updated: before covers all watched names and
        // decides whether the last pending change is gone, wasPending covers this name alone.
        const bool before = AnyPendingLocked(own);
        const bool wasPending = IsPendingLocked(watch, own);
        if (watch.applied)
            LearnRow(watch, param);
        else if (changed)
            watch.changed = true;
        const bool pending = IsPendingLocked(watch, own);
        // Each real change that leaves the name pending asks again. A store without a change asks
        // only if it made the name pending. A pending name also means that something is pending,
        // so ask and applied cannot both be true.
        ask = pending && (changed || !wasPending);
        applied = before && !AnyPendingLocked(own);
    }
    // Called after the mutex is released, so a hook may call IsRestartPending, which locks it
    // again.
    if (ask)
        OnWatchedParamChanged();
    else if (applied)
        OnWatchedParamsApplied();
}

// ---- batched stores --------------------------------------------------------------------------------

namespace {
// Kept per thread, so an author set around one thread's changes is not put to those of another.
thread_local std::string tChangeAuthor;
} // namespace

const std::string& TParamMan::GetChangeAuthor()
{
    return tChangeAuthor;
}

// Keeps the previous author and puts it back at the end, so scopes can be nested.
TParamMan::ChangeAuthorScope::ChangeAuthorScope(std::string author) : mKept(std::move(tChangeAuthor))
{
    tChangeAuthor = std::move(author);
}

TParamMan::ChangeAuthorScope::~ChangeAuthorScope()
{
    tChangeAuthor = std::move(mKept);
}

void TParamMan::QueueForStore(TAppParam* param)
{
    QueueForStore(param, tChangeAuthor);
}

void TParamMan::QueueForStore(TAppParam* param, const std::string& author)
{
    if (!param || param == &TAppParam::NullParam)
        return;
    std::lock_guard<std::recursive_mutex> lock(mStoreMutex);
    // Duplicates are not filtered: a parameter queued twice stands in the list twice, while its
    // author is kept once and applies to both entries.
    mStoreList.push_back(param);
    // The last author to queue a parameter is the one whose value is stored.
    if (!author.empty())
        mStoreAuthors[param] = author;
    else
        mStoreAuthors.erase(param);
}

int TParamMan::Poll()
{
    std::vector<TAppParam*> batch;
    std::map<TAppParam*, std::string> authors;
    {
        std::lock_guard<std::recursive_mutex> lock(mStoreMutex);
        // Both containers are taken in one step and the lock is released before the storage is
        // called, so other threads can go on queueing. What they add waits for the next Poll.
        batch.swap(mStoreList);
        authors.swap(mStoreAuthors);
    }
    if (batch.empty())
        return 0;
    if (authors.empty()) {
        OnStoreValues(batch);
        return 0;
    }
    // Runs of the same author, in the order queued.
    size_t first = 0;
    // Only neighbours are joined, which keeps the order of the stores. Four entries by x, x,
    // nobody and x give three calls: the first two together, then the third, then the fourth.
    while (first < batch.size()) {
        auto authorOf = [&](TAppParam* p) {
            auto it = authors.find(p);
            return it != authors.end() ? it->second : std::string();
        };
        const std::string author = authorOf(batch[first]);
        size_t end = first + 1;
        while (end < batch.size() && authorOf(batch[end]) == author)
            ++end;
        // Makes GetChangeAuthor return this run's author while the hook is working.
        ChangeAuthorScope scope(author);
        OnStoreValues(std::vector<TAppParam*>(batch.begin() + first, batch.begin() + end));
        first = end;
    }
    return 0;
}

size_t TParamMan::GetStoreQueueSize() const
{
    std::lock_guard<std::recursive_mutex> lock(mStoreMutex);
    return mStoreList.size();
}

// ---- diagnostics -------------------------------------------------------------------------------------

void TParamMan::Dump()
{
    const std::string rule(149, '=');
    std::printf(" #  : %-40s | %-15s | %-6s | %-42s | %-40s | %s\n", "Name", "Domain", "Restr.", "Value", "Caption",
                "Description");
    std::printf("%s\n", rule.c_str());
    {
        // Held while the table is printed, so no parameter can be removed from the cache under the
        // loop.
        std::lock_guard<std::recursive_mutex> lock(mCacheMutex);
        int n = 0;
        for (auto& entry : mCache) {
            TAppParam* p = entry.second.get();
            std::string value;
            if (p->IsSecret() || IsSecretName(p->GetName()))
                value = "********";
            else {
                value = p->GetValue();
                // Up to 40 characters are shown whole. A longer value is cut to 37 plus three
                // dots, again 40, and the two quotes added below fill the column of 42.
                if (value.size() > 40) {
                    value.resize(37);
                    value += "...";
                }
            }
            value.insert(value.begin(), '"');
            value.push_back('"');
            std::printf("%-4d: %-40s | %-15s | %-6ld | %-42s | %-40s | %s\n", n++, p->GetName().c_str(),
                        p->GetId().c_str(), static_cast<long>(p->GetRestrictions()), value.c_str(),
                        p->GetCaption().c_str(), p->GetDescription().c_str());
        }
    }
    std::printf("%s\n", rule.c_str());
    // Linked parameters share a record, so this number need not match the rows above.
    std::printf("# od data instances: %d\n", ParameterData::GetInstanceCount());
    std::printf("%s\n", rule.c_str());
}

} // namespace wsfwk_sdl2
