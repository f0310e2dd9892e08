#include "db/TDBApplication.h"

#include "db/DBParamCalls.h"
#include "fwk/core/Parameter.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TTimedTaskHandler.h"

#include <cstdlib>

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

} // namespace

TDBApplication::TDBApplication()
{
    AddActionListener("PowerUP", new wsfwk_sdl2::TahMember<TDBApplication>(this, &TDBApplication::OnPowerUp),
                      wsfwk_sdl2::AHT_MAIN);
    AddTask(new wsfwk_sdl2::TtthLambda([this]() { TriggerDBEvents(); }, 1000, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                                       "Trigger DB events task"),
            0);
}

TDBApplication::~TDBApplication() = default;

void TDBApplication::TriggerDBEvents()
{
    TDBManager* manager = mpDBManager;
    if (!manager) return;
    // Events are delivered by a task, so the command queue's handler always runs on the DB thread.
    manager->Enqueue([](TGameDBSrv* provider, IBPP::Ptr<IBPP::IStatement>&,
                        IBPP::Ptr<IBPP::ITransaction>&) { provider->DispatchEvents(); },
                     false, true, false);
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
    TGameDBSrv::Instance registered;
    const int result = manager->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            std::string caption;
            return p->RegisterInstance(type, mac, ip, port, sshPort, "", "", "", featureText, typeNumber, registered,
                                       caption);
        },
        -1, 0, false, true, false);
    if (result < 0) return result;
    mOwnInstance = registered;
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
        0, false, false, false);

    const bool cleared = manager->ExecuteSync<TGameDBSrv, bool>(
        [](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            return p->IsMachineRamCleared();
        },
        false, 0, false, true, false);
    SetRestriction(kRestrictionRamClear, !cleared);

    TAppParam* power = GetOrSet("POWER_STATE", "POWER_ON", "Power State", "Current power state of the machine",
                                kMaskOwnAndCache, false);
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
                    0, false, true, false);
            },
            0);
        // The instance row follows the value it starts with too: on a first start, or after a power
        // failure, the value already reads POWER_ON and no change would ever report it.
        power->NotifyListeners(static_cast<unsigned>(listener), 1);
    }

    mpAccessMode = GetOrSet("DB_ACCESS_MODE", "0", "DB Access Mode",
                            "Acess to db, 0-sync(slow,reliable), 1-async when power ok(fast,semi-reliable), 2-async "
                            "allways(fast, not-reliable)",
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
                    0, false, false, false);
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
            return ProcessCommands(p, GetAppId(), true);
        },
        uint64_t(0), 0, false, true, false);
}

void TDBApplication::OnWriteLog(const wsfwk_sdl2::TLogEntryPtr& entry, int /*remaining*/)
{
    TDBManager* manager = mpDBManager;
    if (!manager || !entry) return;
    const int low = entry->level & 0xFF;
    if (low == LOG_SILENT || low == LOG_CONSOLE) return;
    // The first 26 characters are the time stamp and the two that follow it.
    const std::string text = entry->text.size() > 26 ? entry->text.substr(26) : std::string();
    const std::string client = GetAppId();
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
    if (!manager || !manager->IsConnected()) return Parameter();
    if (std::optional<Parameter> known = FromParamSnapshot(id, name)) return *known;
    return dbparams::GetSpecificParam(*manager, id, name);
}

void TDBApplication::OnStoreValue(TAppParam* param, int mode)
{
    TDBManager* manager = mpDBManager;
    if (!param || !manager || !manager->IsConnected()) return;
    bool skipLog;
    switch (mode & 3) {
    case 1: skipLog = false; break;
    case 2: skipLog = true; break;
    default: skipLog = param->GetNoChangeLog(); break;
    }
    // Taken now: Save clears the flags as soon as this returns, before a queued task runs.
    const int flags = param->GetFlags() | TakeFailedFlags(param);
    // One read of the record: another thread may be setting it while this store runs.
    const std::shared_ptr<ParameterData> record = param->GetData();
    const ParameterData::Values values = record ? record->GetValues() : ParameterData::Values();
    const std::string caption = (flags & 2) ? values.caption : std::string();
    const std::string description = (flags & 4) ? values.description : std::string();
    const std::string client = IdForDomain(param->GetDomain(), param->GetId());
    const std::string changer = GetAppId();
    const std::string name = param->GetName();
    const std::string value = values.value;
    const std::string previousStored = values.storedValue;
    const bool queued = !((mode & 4) || manager->IsDBThread());
    ForgetSnapshotEntry(name);

    TDBManager::Task task = [=, this](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
        ScopedLock lock(param);
        TGameDBSrv::SetParamResult r = p->_SetParam(client, changer, name, value, caption, description, kParamFlags,
                                                    !skipLog);
        if (!r.stored) {
            // The write failed: the value, restrictions and limits stay as they are in memory, and
            // the parameter is stored again at a later batch.
            RecordFailedStore(param, flags, previousStored, value);
            if (std::shared_ptr<ParameterData> data = queued ? param->GetData() : nullptr)
                data->ReplaceStoredValue(value, previousStored);
            return;
        }
        param->BeginUpdate();
        param->SetValue(r.value);
        param->SetRestrictions(r.restrictions);
        param->SetLimits(r.limits);
        param->EndUpdate();
    };
    if (queued)
        manager->Enqueue(std::move(task), true, true, false);
    else
        manager->ExecuteAndWait(std::move(task), 0, false, true, false);
}

void TDBApplication::OnStoreValues(const std::vector<TAppParam*>& batch)
{
    TDBManager* manager = mpDBManager;
    if (!manager || !manager->IsConnected()) {
        Log(LOG_SILENT, "WARNING:: Will skip param save because DB connection is down!");
        for (TAppParam* p : batch)
            if (p) RecordFailedStore(p, p->GetFlags(), p->GetStoredValue(), p->GetValue());
        return;
    }
    if (batch.empty()) return;
    std::vector<TAppParam*> copy = batch;
    manager->Enqueue(
        [this, copy](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            for (TAppParam* p : copy) {
                ScopedLock lock(p);
                try {
                    p->Save(0);
                } catch (const char* refusal) {
                    Logf(LOG_WARN, 0, "Could not save parameter %s: %s", p->GetName().c_str(), refusal);
                }
            }
        },
        true, true, false);
}

void TDBApplication::OnDeleteValue(TAppParam* param)
{
    TDBManager* manager = mpDBManager;
    if (!param || !manager || !manager->IsConnected()) return;
    const std::string id = param->GetId();
    const std::string name = param->GetName();
    ForgetSnapshotEntry(name);
    dbparams::DeleteSpecificParam(*manager, id, name);
}

void TDBApplication::RecordFailedStore(TAppParam* param, int flags, const std::string& previousStored,
                                       const std::string& value)
{
    std::lock_guard<std::mutex> lock(mFailedMutex);
    FailedStore& f = mFailedStores[{param->GetId(), param->GetName()}];
    if (f.flags == 0 && f.value.empty()) f.previousStored = previousStored;
    f.flags |= flags;
    f.value = value;
}

int TDBApplication::TakeFailedFlags(TAppParam* param)
{
    std::lock_guard<std::mutex> lock(mFailedMutex);
    auto it = mFailedStores.find({param->GetId(), param->GetName()});
    if (it == mFailedStores.end()) return 0;
    const int flags = it->second.flags;
    mFailedStores.erase(it);
    return flags;
}

size_t TDBApplication::GetFailedStoreCount() const
{
    std::lock_guard<std::mutex> lock(mFailedMutex);
    return mFailedStores.size();
}

void TDBApplication::RetryFailedStores()
{
    TDBManager* manager = mpDBManager.load();
    if (!manager || !manager->IsConnected()) return;
    std::map<ParamKey, FailedStore> failed;
    {
        std::lock_guard<std::mutex> lock(mFailedMutex);
        failed = mFailedStores;
    }
    for (const auto& [key, f] : failed) {
        TAppParam* p = GetExactParamFromCache(key.first, key.second, 8, false);
        if (!p || p->IsNull()) {
            std::lock_guard<std::mutex> lock(mFailedMutex);
            mFailedStores.erase(key);
            continue;
        }
        // A batch's Save marked it stored after the failed write; it is not.
        if (std::shared_ptr<ParameterData> data = p->GetData()) data->ReplaceStoredValue(f.value, f.previousStored);
        QueueForStore(p);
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

void TDBApplication::QuitForCommand(int shellMode)
{
    TAppParam* power = GetParam("POWER_STATE", 9);
    if (power && !power->IsNull() && power->GetValue() == "POWER_ON") {
        power->SetValue("APP_QUIT");
        power->Save(4);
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
            power->Save(4);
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
    std::map<std::string, Parameter> rows;
    const int count = manager->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            return p->LoadParamsForClient(own, rows);
        },
        -4, 0, false, true, false);
    std::lock_guard<std::mutex> lock(mSnapshotMutex);
    mSnapshotActive = count >= 0 && !own.empty();
    mSnapshotId = own;
    mSnapshot = std::move(rows);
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
