#include "db/TDBApplication.h"

#include "db/DBParamCalls.h"
#include "db/LogText.h"
#include "fwk/core/Parameter.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TTimedTaskHandler.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

using wsfwk_sdl2::TAppParam;

namespace {

constexpr int kParamFlags = 11;
// Parameter masks: read domains | write domain << 4.
constexpr int kMaskOwnAndCache = 137;     // "POWER_STATE"
constexpr int kMaskGlobalAndCache = 35;   // "DB_ACCESS_MODE", "DISABLE_FUNCTION_KEYS"
constexpr int kDomainGlobal = 2;
constexpr int kRestrictionRamClear = 2;

long IntOf(const std::string& text)
{
    return text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
}

constexpr const char* kOrderlyEndFile = "orderly-end";
constexpr const char* kAppQuit = "APP_QUIT";

// Writes the power state of an orderly end to the file and to the disk: true once it is there.
bool KeepOrderlyEnd(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string text = std::string(kAppQuit) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && written;
}

} // namespace

TDBApplication::TDBApplication()
{
    // A quit signal closes the station in order, through the database (the power state, the
    // queued work): the client library must not end the connections first.
    mHoldsConnections = IBPP::HoldConnectionsOnSignals();
    if (!mHoldsConnections)
        std::fprintf(stderr, "The database library would not leave SIGINT and SIGTERM to the station: they end its "
                             "connections before the orderly close\n");
    AddActionListener("PowerUP", new wsfwk_sdl2::TahMember<TDBApplication>(this, &TDBApplication::OnPowerUp),
                      wsfwk_sdl2::AHT_MAIN);
    AddTask(new wsfwk_sdl2::TtthLambda([this]() { TriggerDBEvents(); }, 1000, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                                       "Trigger DB events task"),
            0);
}

TDBApplication::~TDBApplication()
{
    if (mHoldsConnections)
        IBPP::ReleaseConnectionsOnSignals();
}

void TDBApplication::TriggerDBEvents()
{
    TDBManager* manager = mpDBManager;
    if (!manager) return;
    // Events are delivered by a task, so the command queue's handler always runs on the DB thread.
    manager->Enqueue([](TGameDBSrv* provider, IBPP::Ptr<IBPP::IStatement>&,
                        IBPP::Ptr<IBPP::ITransaction>&) { provider->DispatchEvents(); },
                     false, true, false);
    if (mPoweredUp.load() && ++mEventPasses >= kCommandLookupPasses) {
        mEventPasses = 0;
        manager->Enqueue(
            [this](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                // The events just dispatched ran first: what is found here came without its notice.
                if (ProcessCommands(p, GetAppId(), mLogNewCommands) > 0)
                    Logf(LOG_WARN, 0, "New commands found by the periodic look-up: their notice from the database "
                                      "did not arrive");
            },
            false, true, false);
    }
    RetryFailedStores();
}

int TDBApplication::RegisterWithDB(const std::string& type, const std::vector<std::string>& features)
{
    auto text = [this](const char* name, int mask) {
        TAppParam* p = GetParam(name, mask);
        return (p && !p->IsNull()) ? p->GetValue() : std::string();
    };
    const std::string mac = text("MACAddress", 15);
    const std::string ip = text("realClientIP", 15);
    const int32_t port = static_cast<int32_t>(IntOf(text("ClientPort", 15)));
    const int32_t sshPort = static_cast<int32_t>(IntOf(text("ClientSSHPort", 15)));
    const std::string forceId = text("ForceID", 1);
    const int32_t typeNumber = forceId.empty() ? -1 : static_cast<int32_t>(IntOf(forceId));
    std::string featureText;
    for (const std::string& f : features) featureText += f + ";";

    TDBManager* manager = mpDBManager.load();
    if (!manager) return -1;
    const unsigned bound = manager->callerWaitMs.load();
    // The registration is what the start waits for before anything else: a server slow to answer
    // (a busy machine, a database still opening) is waited for longer than a caller's wait, as a
    // station that cannot tell itself apart from the others does not play.
    constexpr unsigned kRegistrationWaitMs = 30000;
    const unsigned registrationBound = std::max(bound, kRegistrationWaitMs);
    using Registration = std::pair<int, TGameDBSrv::Instance>;
    // Everything the task uses is copied into it: it may outlive a wait that gave up.
    const TaskResult<Registration> registration = manager->ExecuteChecked<TGameDBSrv, Registration>(
        [=](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            Registration r{-1, TGameDBSrv::Instance()};
            std::string caption;
            r.first = p->RegisterInstance(type, mac, ip, port, sshPort, "", "", "", featureText, typeNumber, r.second,
                                          caption);
            return r;
        },
        Registration{-1, TGameDBSrv::Instance()}, registrationBound, false, true, false);
    if (registration.Outcome() == TaskOutcome::NotKnownYet)
        Logf(LOG_ERROR, 0, "Registering instance: no answer from the database within %u ms", registrationBound);
    const int result = registration.Value().first;
    if (result < 0) return result;
    mOwnInstance = registration.Value().second;
    SetAppId(mOwnInstance.ID);
    manager->UpdateConnectionChanges();
    LoadParamSnapshot();

    const std::string own = GetAppId();
    const std::string group = GetGroupId(own);
    manager->ExecuteAndWait(
        [this, own, group](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            for (const std::string& domain : {own, group, std::string("GLOBAL")})
                p->AddEvent(DB_EVENT_NEW_CMD + "_" + domain);
            p->eventCallback = [this, p](const std::string& name, int count) { OnDBEvent(p, name, count); };
        },
        bound, false, false, false);

    const bool cleared = manager->ExecuteSync<TGameDBSrv, bool>(
        [](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            return p->IsMachineRamCleared();
        },
        false, bound, false, true, false);
    SetRestriction(kRestrictionRamClear, !cleared);

    // The station's own record of its running: its stores stay out of the change log.
    TAppParam* power = GetOrSet("POWER_STATE", "POWER_ON", "Power State", "Current power state of the machine",
                                kMaskOwnAndCache, true);
    TakeKeptOrderlyEnd(power);
    if (power && !power->IsNull()) {
        const int listener = power->AddListener(
            [this](TAppParam* p, int flags) {
                TDBManager* m = mpDBManager.load();
                if (!(flags & 1) || !m) return;
                const std::string status = p->GetValue() == "POWER_ON" ? "ONLINE" : "OFFLINE";
                const std::string id = GetAppId();
                const std::string instanceType = mOwnInstance.TYPE;
                const std::string number = std::to_string(mOwnInstance.TYPE_NUMBER);
                m->ExecuteAndWait(
                    [=](TGameDBSrv* provider, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                        std::string caption;
                        provider->UpdateInstanceStatus(id, instanceType, number, status, caption);
                    },
                    m->callerWaitMs.load(), false, true, false);
            },
            0);
        // The instance row follows the value it starts with too: on a first start, or after a power
        // failure, the value already reads POWER_ON and no change would ever report it.
        power->NotifyListeners(static_cast<unsigned>(listener), 1);
    }

    mpAccessMode = GetOrSet("DB_ACCESS_MODE", "0", "DB Access Mode",
                            "Acess to db, 0-sync(slow,reliable), 1-async when power ok(fast,semi-reliable), 2-async "
                            "always(fast, not-reliable)",
                            kMaskGlobalAndCache, false);
    if (mpAccessMode && !mpAccessMode->IsNull()) {
        const int id = mpAccessMode->AddListener(
            [this](TAppParam* p, int flags) {
                TDBManager* m = mpDBManager.load();
                if (!(flags & 1) || !m) return;
                const bool forced = IntOf(p->GetValue()) == 0;
                m->ExecuteAndWait(
                    [forced](TGameDBSrv* provider, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                        provider->SetForcedWrites(forced);
                    },
                    m->callerWaitMs.load(), false, false, false);
            },
            0);
        (void)id;
        mpAccessMode->NotifyListeners(0, 1);
    } else {
        mpAccessMode = nullptr;
    }
    return result;
}

void TDBApplication::SetOwnInstance(const TGameDBSrv::Instance& instance)
{
    SetAppId(instance.ID);
    mOwnInstance = instance;
}

void TDBApplication::OnPowerUp()
{
    TDBManager* manager = mpDBManager.load();
    if (!manager) return;
    manager->ExecuteSync<TGameDBSrv, uint64_t>(
        [this](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            // The station takes money from here on: what an earlier run left open runs now.
            return ProcessCommands(p, GetAppId(), true, true);
        },
        uint64_t(0), manager->callerWaitMs.load(), false, true, false);
    mPoweredUp = true;
}

void TDBApplication::OnDatabaseLost(const std::string& /*reason*/)
{
    // The manager has logged the loss with its reason; this only tells the modules.
    if (!mLossAnnounced.exchange(true))
        PostAction("OnDatabaseLost", nullptr, wsfwk_sdl2::AHT_ANY);
}

void TDBApplication::OnDatabaseBack()
{
    if (mLossAnnounced.exchange(false))
        PostAction("OnDatabaseBack", nullptr, wsfwk_sdl2::AHT_ANY);
    TDBManager* manager = mpDBManager;
    if (!manager || mOwnInstance.ID.empty()) return;
    manager->Enqueue(
        [this](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            ProcessCommands(p, GetAppId(), mLogNewCommands);
        },
        false, true, false);
}

void TDBApplication::OnWriteLog(const wsfwk_sdl2::TLogEntryPtr& entry, int /*remaining*/)
{
    StoreLogLine(mpDBManager.load(), GetAppId(), entry);
}

void TDBApplication::StoreLogLine(TDBManager* manager, const std::string& client, const wsfwk_sdl2::TLogEntryPtr& entry)
{
    if (!manager || !entry) return;
    const int low = entry->level & 0xFF;
    if (low == LOG_SILENT || low == LOG_CONSOLE) return;
    // The first 26 characters are the time stamp and the two that follow it.
    const std::string text = entry->text.size() > 26 ? entry->text.substr(26) : std::string();
    const int64_t code = entry->code;
    const int64_t level = entry->level;
    manager->Enqueue(
        [client, code, level, text](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            p->WriteLog(client, code, level, text);
        },
        true, true, false);
}

Parameter TDBApplication::OnRequestValue(const std::string& id, const std::string& name)
{
    TDBManager* manager = mpDBManager;
    if (!manager) return Parameter();
    if (!manager->IsConnected()) {
        MarkUnread(name);
        return Parameter();
    }
    if (std::optional<Parameter> known = FromParamSnapshot(id, name)) return *known;
    bool known = false;
    Parameter answer = dbparams::GetSpecificParam(*manager, id, name, manager->callerWaitMs.load(), &known);
    if (!known) MarkUnread(name);
    return answer;
}

thread_local std::vector<TDBApplication::StoreRequest>* TDBApplication::tCollectedStores = nullptr;

void TDBApplication::OnStoreValue(TAppParam* param, int mode)
{
    if (!param) return;
    TAppParam::SaveSnapshot snapshot;
    snapshot.flags = param->GetFlags();
    snapshot.record = param->GetData();
    if (snapshot.record) snapshot.values = snapshot.record->GetValues();
    StoreValue(param, mode, snapshot);
}

TAppParam::StoreOutcome TDBApplication::StoreValue(TAppParam* param, int mode, const TAppParam::SaveSnapshot& snapshot)
{
    TDBManager* manager = mpDBManager;
    if (!param || !manager) return TAppParam::StoreOutcome::Failed;
    StoreRequest r;
    switch (mode & 3) {
    case 1: r.skipLog = false; break;
    case 2: r.skipLog = true; break;
    // A default the station made for a setting stored nowhere, stored as it was made, is nobody's
    // change: it stays out of the change log like the values the station keeps for itself.
    default: r.skipLog = param->GetNoChangeLog() || param->IsUnchangedDefault(); break;
    }
    // A change someone made (an attendant at a panel or the console, a command file) is always
    // entered in the change log, with who made it.
    r.author = GetChangeAuthor();
    if (!r.author.empty()) r.skipLog = false;
    const std::string name = param->GetName();
    r.key = {param->GetId(), name};
    r.secret = param->IsSecret();
    // Taken by Save with the values: it clears them as soon as this returns, before a queued task
    // runs, and marks exactly the value written here stored.
    r.flags = snapshot.flags | TakeFailedFlags(r.key);
    r.record = snapshot.record;
    const ParameterData::Values& values = snapshot.values;
    r.caption = (r.flags & 2) ? values.caption : std::string();
    r.description = (r.flags & 4) ? values.description : std::string();
    r.client = IdForDomain(param->GetDomain(), param->GetId());
    r.changer = r.author.empty() ? GetAppId() : dbparams::ChangerText(GetAppId(), r.author);
    r.value = values.value;
    r.previousStored = values.storedValue;
    ForgetSnapshotEntry(name);
    {
        std::lock_guard<std::mutex> lock(mFailedMutex);
        mPendingDeletes.erase(r.key);
    }
    if (IsUnread(name)) {
        // Possibly a default over a stored value: the database is asked again first.
        RecordFailedStore(r.key, r.flags, r.previousStored, r.value, r.author, true);
        return TAppParam::StoreOutcome::Pending;
    }
    if (!manager->IsConnected()) {
        RecordFailedStore(r.key, r.flags, r.previousStored, r.value, r.author);
        return TAppParam::StoreOutcome::Pending;
    }
    if (tCollectedStores) {
        tCollectedStores->push_back(std::move(r));
        return TAppParam::StoreOutcome::Pending;
    }
    std::vector<StoreRequest> one;
    one.push_back(std::move(r));
    return SubmitStores(std::move(one), (mode & 4) || manager->IsDBThread());
}

TAppParam::StoreOutcome TDBApplication::SubmitStores(std::vector<StoreRequest> requests, bool sync)
{
    TDBManager* manager = mpDBManager;
    if (!manager || requests.empty()) return TAppParam::StoreOutcome::Failed;
    using Answers = std::vector<TGameDBSrv::SetParamResult>;
    auto shared = std::make_shared<const std::vector<StoreRequest>>(std::move(requests));
    TaskResult<Answers> result = manager->Submit<TGameDBSrv, Answers>(
        [shared](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            Answers answers;
            for (const StoreRequest& r : *shared)
                answers.push_back(p->_SetParam(r.client, r.changer, r.key.second, r.value, r.caption, r.description,
                                               kParamFlags | (r.secret ? TGameDBSrv::kSetParamSecret : 0),
                                               !r.skipLog));
            return answers;
        },
        Answers(),
        [this, shared](TaskOutcome outcome, const Answers& answers) {
            for (size_t i = 0; i < shared->size(); ++i)
                SettleStore((*shared)[i], outcome,
                            i < answers.size() ? answers[i] : TGameDBSrv::SetParamResult());
        },
        !sync, true, false);
    if (!sync) return TAppParam::StoreOutcome::Pending;
    if (result.Id() != 0) manager->WaitForTask(result.Id(), manager->callerWaitMs.load());
    // A task that did not commit within the bound is settled as a failed store, which is kept and
    // stored again once the database answers (SettleStore).
    if (!result.Committed()) return TAppParam::StoreOutcome::Pending;
    const Answers& answers = result.Value();
    if (answers.empty()) return TAppParam::StoreOutcome::Pending;
    if (answers.front().stored) return TAppParam::StoreOutcome::Committed;
    return answers.front().refusedForGood ? TAppParam::StoreOutcome::Failed : TAppParam::StoreOutcome::Pending;
}

void TDBApplication::SettleStore(const StoreRequest& r, TaskOutcome outcome, const TGameDBSrv::SetParamResult& answer)
{
    if (outcome == TaskOutcome::Committed && answer.stored) {
        if (!r.record) return;
        r.record->BeginCollect();
        // A value set since the store was asked for is newer than the answer.
        if (r.record->GetValue() == r.value) r.record->SetValue(answer.value);
        r.record->SetRestrictions(answer.restrictions);
        r.record->ParseLimits(answer.limits);
        r.record->EndCollect();
        return;
    }
    // Not stored: the value, restrictions and limits stay as they are in memory, and the parameter
    // does not count as stored.
    if (r.record) r.record->ReplaceStoredValue(r.value, r.previousStored);
    if (outcome == TaskOutcome::Committed && answer.refusedForGood) {
        Logf(LOG_ERROR, 0, "Parameter %s of %s not stored: SET_PARAM refused its value (%zu bytes): %s",
             dblog::Printable(r.key.second).c_str(), dblog::Printable(r.client).c_str(), r.value.size(),
             dblog::Printable(answer.refusal).c_str());
        std::lock_guard<std::mutex> lock(mFailedMutex);
        mUnmark.push_back(r);
        return;
    }
    RecordFailedStore(r.key, r.flags, r.previousStored, r.value, r.author);
}

void TDBApplication::OnStoreValues(const std::vector<TAppParam*>& batch)
{
    TDBManager* manager = mpDBManager;
    if (!manager || !manager->IsConnected())
        Log(LOG_SILENT, "WARNING:: Will skip param save because DB connection is down!");
    if (batch.empty()) return;
    // Saved here, on the calling thread: each Save copies what it stores (OnStoreValue) and marks
    // the parameter stored; the copies go to the database as one task. Nothing of the parameters
    // themselves reaches the DB thread.
    std::vector<StoreRequest> collected;
    tCollectedStores = &collected;
    for (TAppParam* p : batch) {
        if (!p) continue;
        try {
            p->Save(0);
        } catch (const char* refusal) {
            Logf(LOG_WARN, 0, "Could not save parameter %s: %s", dblog::Printable(p->GetName()).c_str(), refusal);
        }
    }
    tCollectedStores = nullptr;
    SubmitStores(std::move(collected), false);
}

void TDBApplication::OnDeleteValue(TAppParam* param)
{
    TDBManager* manager = mpDBManager;
    if (!param || !manager) return;
    const ParamKey key{param->GetId(), param->GetName()};
    ForgetSnapshotEntry(key.second);
    {
        std::lock_guard<std::mutex> lock(mFailedMutex);
        mFailedStores.erase(key);
        if (!manager->IsConnected()) {
            mPendingDeletes.insert(key);
            return;
        }
    }
    SubmitDelete(key);
}

void TDBApplication::SubmitDelete(const ParamKey& key)
{
    TDBManager* manager = mpDBManager;
    if (!manager) return;
    manager->Submit<TGameDBSrv, int>(
        [key](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            return p->DeleteParamForIP(key.first, key.second);
        },
        -1,
        [this, key](TaskOutcome outcome, const int& result) {
            if (outcome == TaskOutcome::Committed && result == 0) return;
            std::lock_guard<std::mutex> lock(mFailedMutex);
            mPendingDeletes.insert(key);
        },
        true, true, false);
}

void TDBApplication::MarkUnread(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mFailedMutex);
    mUnreadNames.insert(name);
}

bool TDBApplication::IsUnread(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mFailedMutex);
    return mUnreadNames.count(name) != 0;
}

void TDBApplication::RecordFailedStore(const ParamKey& key, int flags, const std::string& previousStored,
                                       const std::string& value, const std::string& author, bool unverified)
{
    std::lock_guard<std::mutex> lock(mFailedMutex);
    auto [it, added] = mFailedStores.try_emplace(key);
    FailedStore& f = it->second;
    if (added) {
        f.previousStored = previousStored;
        // A parameter made with its default takes it as its stored value too, until a store marks
        // a newer one: that is the value a later check compares with.
        f.createdValue = previousStored;
    }
    f.unverified = f.unverified || unverified;
    f.flags |= flags;
    f.value = value;
    f.author = author;
}

int TDBApplication::TakeFailedFlags(const ParamKey& key)
{
    std::lock_guard<std::mutex> lock(mFailedMutex);
    auto it = mFailedStores.find(key);
    if (it == mFailedStores.end() || it->second.unverified) return 0;
    const int flags = it->second.flags;
    mFailedStores.erase(it);
    return flags;
}

size_t TDBApplication::GetFailedStoreCount() const
{
    std::lock_guard<std::mutex> lock(mFailedMutex);
    return mFailedStores.size();
}

size_t TDBApplication::GetPendingDeleteCount() const
{
    std::lock_guard<std::mutex> lock(mFailedMutex);
    return mPendingDeletes.size();
}

bool TDBApplication::TakeStoredValue(const ParamKey& key, const Parameter& stored, const std::string& createdValue)
{
    TAppParam* p = GetExactParamFromCache(key.first, key.second, 8, false);
    if (!p || p->IsNull()) return true;
    if (stored.IsNull() || p->GetValue() != createdValue) return false;
    // A value is stored and nobody changed the default made while it could not be read: the stored
    // value wins, as at a normal load.
    p->BeginUpdate();
    p->Assign(stored);
    p->MarkStored();
    p->EndUpdate();
    return true;
}

void TDBApplication::RetryFailedStores()
{
    TDBManager* manager = mpDBManager.load();
    if (!manager || !manager->IsConnected()) return;
    std::set<ParamKey> deletes;
    std::vector<ParamKey> keys;
    std::vector<StoreRequest> unmark;
    {
        std::lock_guard<std::mutex> lock(mFailedMutex);
        deletes.swap(mPendingDeletes);
        unmark.swap(mUnmark);
        for (const auto& [key, f] : mFailedStores) keys.push_back(key);
    }
    for (const StoreRequest& r : unmark)
        if (r.record) r.record->ReplaceStoredValue(r.value, r.previousStored);
    for (const ParamKey& key : deletes) SubmitDelete(key);
    for (const ParamKey& key : keys) {
        FailedStore f;
        {
            std::lock_guard<std::mutex> lock(mFailedMutex);
            auto it = mFailedStores.find(key);
            if (it == mFailedStores.end()) continue;
            FailedStore& entry = it->second;
            if (entry.unverified) {
                // The load is asked again without waiting; its answer is looked at next time round.
                if (!entry.check) {
                    entry.check = manager->Submit<TGameDBSrv, Parameter>(
                        [key](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                            return p->_GetParamForIP(key.first, key.second, kParamFlags);
                        },
                        Parameter());
                    continue;
                }
                const TaskOutcome o = entry.check->Outcome();
                if (o != TaskOutcome::Committed) {
                    if (o == TaskOutcome::Failed) entry.check.reset();
                    continue;
                }
                mUnreadNames.erase(key.second);
            }
            f = entry;
        }
        if (f.unverified) {
            const bool storedWins = TakeStoredValue(key, f.check->Value(), f.createdValue);
            std::lock_guard<std::mutex> lock(mFailedMutex);
            auto it = mFailedStores.find(key);
            if (it == mFailedStores.end()) continue;
            if (storedWins) {
                mFailedStores.erase(it);
                continue;
            }
            it->second.unverified = false;
            it->second.check.reset();
        }
        TAppParam* p = GetExactParamFromCache(key.first, key.second, 8, false);
        if (!p || p->IsNull()) {
            std::lock_guard<std::mutex> lock(mFailedMutex);
            mFailedStores.erase(key);
            continue;
        }
        // A batch's Save marked it stored after the failed write; it is not.
        if (std::shared_ptr<ParameterData> data = p->GetData()) data->ReplaceStoredValue(f.value, f.previousStored);
        QueueForStore(p, f.author);
    }
}

int TDBApplication::OnDBCommand(const DBCommand& command, const std::string& /*clientId*/)
{
    const std::string& name = command.name;
    if (name == "REFRESH_PARAMETER" || name == "NEW_PARAMETER") {
        // The command says the stored value changed after the start-up snapshot was read.
        ForgetSnapshotEntry(command.paramString1);
    }
    if (name == "REFRESH_PARAMETER") {
        TAppParam* p = GetExactParamFromCache(command.for_, command.paramString1, 8, false);
        if (p && !p->IsNull()) p->Reload();
        return 1;
    }
    if (name == "NEW_PARAMETER") {
        GetParam(command.for_, command.paramString1, 15);
        return 0;
    }
    if (name == "RESTART") {
        QuitForCommand(SHELL_RESTART);
        return 1;
    }
    if (name == "SHUTDOWN") {
        QuitForCommand(SHELL_POWER_OFF);
        return 1;
    }
    if (name == "START_TOUCHCALIBRATION") {
        TActionMan::PostAction("StartTouchCalibration", nullptr, wsfwk_sdl2::AHT_ANY);
        return 1;
    }
    if (name == "ENABLE_FORCED_WRITE_DB" || name == "DISABLE_FORCED_WRITE_DB") {
        CreateParam("DB_ACCESS_MODE", name == "ENABLE_FORCED_WRITE_DB" ? "0" : "1", kDomainGlobal, "", "", false);
        return 1;
    }
    return 0;
}

std::function<void(int64_t)> TDBApplication::SettlementWork(const DBCommand& command, const std::string& clientId,
                                                            std::shared_ptr<std::atomic<bool>> settledBefore)
{
    TDBManager* manager = mpDBManager.load();
    if (!command.settles || !manager) return {};
    const int64_t id = command.id;
    return [manager, id, clientId, settledBefore](int64_t credits) {
        // On the DB thread inside the booking's task: runs in place, in the booking's transaction.
        const int settled = manager->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                return p->SettleMoneyCommand(id, clientId, cmdsettle::kBooked, credits);
            },
            -1);
        if (settled == 1) return;
        if (settled == 0 && settledBefore) settledBefore->store(true);
        throw RollbackTransaction(settled == 0 ? "money command settled before" : "money command not settled");
    };
}

bool TDBApplication::SettleCommand(const DBCommand& command, const std::string& clientId, int32_t result,
                                   int64_t credits)
{
    TDBManager* manager = mpDBManager.load();
    if (!command.settles || !manager) return false;
    const int64_t id = command.id;
    const TaskResult<int> settled = manager->ExecuteChecked<TGameDBSrv, int>(
        [id, clientId, result, credits](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            return p->SettleMoneyCommand(id, clientId, result, credits);
        },
        -1, manager->callerWaitMs.load());
    if (settled.Committed() && settled.Value() >= 0) {
        Logf(LOG_INFO, 0, "Money command %s settled with result %d", command.ToLogString().c_str(),
             static_cast<int>(result));
        return true;
    }
    Logf(LOG_ERROR, 0, "Money command %s: its result %d could not be recorded; it runs again at the next start",
         command.ToLogString().c_str(), static_cast<int>(result));
    return false;
}

void TDBApplication::QuitForCommand(int shellMode)
{
    TAppParam* power = GetParam("POWER_STATE", 9);
    if (power && !power->IsNull() && power->GetValue() == "POWER_ON") {
        power->SetValue("APP_QUIT");
        power->Save(TAppParam::SAVE_NOT_LOGGED | TAppParam::SAVE_SYNC);
    }
    TActionMan::PostAction("ShutDown", nullptr, wsfwk_sdl2::AHT_ANY);
    BeginQuit(shellMode, false);
}

void TDBApplication::Shutdown()
{
    TAppParam* power = GetParam("POWER_STATE", 9);
    if (power && !power->IsNull() && power->GetValue() == "POWER_ON") {
        power->SetValue("APP_QUIT");
        try {
            const std::string kept = OrderlyEndPath();
            if (power->Save(TAppParam::SAVE_NOT_LOGGED | TAppParam::SAVE_SYNC) == TAppParam::StoreOutcome::Committed)
                Logf(LOG_INFO, 0, "Power state APP_QUIT stored: the station ends in order");
            else if (!kept.empty() && KeepOrderlyEnd(kept))
                Logf(LOG_WARN, 0, "Power state APP_QUIT not known to be stored (the database is away): the orderly "
                                  "end is kept in %s for the next start",
                     kept.c_str());
            else
                Logf(LOG_WARN, 0, "Power state APP_QUIT not known to be stored: the next start may take this end "
                                  "for a power failure");
        } catch (const char* refusal) {
            Logf(LOG_WARN, 0, "Could not save parameter POWER_STATE: %s", refusal);
        }
    }
    RemoveOwnerListeners(this, true);
    // The lines logged so far go to the manager's queue, which its Stop still writes; lines
    // logged while the modules unload only reach the file.
    TLogManager::Poll();
    mpDBManager.store(nullptr);
    wsfwk_sdl2::TApplication::Shutdown();
}

std::string TDBApplication::OrderlyEndPath()
{
    TAppParam* dir = GetParam("OldGamesDir", 15);
    const std::string folder = dir && !dir->IsNull() ? dir->GetValue() : std::string();
    return folder.empty() ? std::string() : folder + "/" + kOrderlyEndFile;
}

void TDBApplication::TakeKeptOrderlyEnd(TAppParam* power)
{
    const std::string path = OrderlyEndPath();
    if (path.empty() || ::access(path.c_str(), F_OK) != 0) return;
    std::string said;
    std::getline(std::ifstream(path), said);
    // Read once: a record left behind would hide a later power failure, so one that cannot be
    // removed is not followed (the end then counts as a power failure, as without it).
    if (std::remove(path.c_str()) != 0) {
        Logf(LOG_ERROR, 0, "The kept orderly end %s could not be removed (%s): it is not followed", path.c_str(),
             std::strerror(errno));
        return;
    }
    if (said != kAppQuit || !power || power->IsNull() || power->GetValue() != "POWER_ON") return;
    power->SetValue(kAppQuit);
    power->Save(TAppParam::SAVE_NOT_LOGGED | TAppParam::SAVE_SYNC);
    Logf(LOG_INFO, 0, "The last run ended in order while its database was away (kept in %s): no power failure",
         path.c_str());
}

void TDBApplication::OnStateChange(ApplicationState state)
{
    wsfwk_sdl2::TApplication::OnStateChange(state);
    if (state != AS_RUNNING) return;
    // From here on other programs may change parameters at any time: ask the database.
    DropParamSnapshot();
    TAppParam* keys = GetOrSet("DISABLE_FUNCTION_KEYS", "0", "Disable Funct Keys", "If 1 => disable F1-F12 keys",
                               kMaskGlobalAndCache, false);
    SetFunctionKeysDisabled(keys && !keys->IsNull() && IntOf(keys->GetValue()) != 0);
}

void TDBApplication::OnSignalUsr1()
{
    // Power is failing: write through to the disk until it is back.
    if (mpAccessMode) mpAccessMode->SetInt(0);
    wsfwk_sdl2::TApplication::OnSignalUsr1();
}

void TDBApplication::OnSignalUsr2()
{
    if (mpAccessMode) mpAccessMode->Revert();
    wsfwk_sdl2::TApplication::OnSignalUsr2();
}

void TDBApplication::LoadParamSnapshot()
{
    TDBManager* manager = mpDBManager;
    if (!manager || !UseParamSnapshot()) return;
    const std::string own = GetAppId();
    using Rows = std::pair<int, std::map<std::string, Parameter>>;
    TaskResult<Rows> answer = manager->ExecuteChecked<TGameDBSrv, Rows>(
        [own](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            Rows r;
            r.first = p->LoadParamsForClient(own, r.second);
            return r;
        },
        Rows{-4, {}}, manager->callerWaitMs.load(), false, true, false);
    Rows rows = answer.Value();
    std::lock_guard<std::mutex> lock(mSnapshotMutex);
    mSnapshotActive = rows.first >= 0 && !own.empty();
    mSnapshotId = own;
    mSnapshot = std::move(rows.second);
    mSnapshotStale.clear();
}

void TDBApplication::DropParamSnapshot()
{
    std::lock_guard<std::mutex> lock(mSnapshotMutex);
    mSnapshotActive = false;
    mSnapshot.clear();
    mSnapshotStale.clear();
}

bool TDBApplication::HasParamSnapshot() const
{
    std::lock_guard<std::mutex> lock(mSnapshotMutex);
    return mSnapshotActive;
}

std::optional<Parameter> TDBApplication::FromParamSnapshot(const std::string& id, const std::string& name)
{
    std::lock_guard<std::mutex> lock(mSnapshotMutex);
    if (!mSnapshotActive || id != mSnapshotId || mSnapshotStale.count(name)) return std::nullopt;
    auto it = mSnapshot.find(name);
    if (it == mSnapshot.end()) return Parameter();   // stored nowhere at start-up
    // A record of its own for every answer, as a database read would give.
    Parameter answer(it->second.GetId());
    answer.CreateData();
    answer.CopyFrom(it->second);
    return answer;
}

void TDBApplication::ForgetSnapshotEntry(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mSnapshotMutex);
    if (!mSnapshotActive) return;
    // Stored or deleted by this station: the database knows better than the snapshot now.
    mSnapshot.erase(name);
    mSnapshotStale.insert(name);
}
