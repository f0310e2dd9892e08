/*
 * Keeps two shared lists in step with the rows the database announces, wheels with links and
 * stations without, and remembers which wheel is current. Load reads both lists while the caller
 * waits, selects a wheel and then starts the timed Poll, which asks for background refreshes: the
 * reads run on the DB thread, the merges on the main thread. The list state sits in one Registry
 * behind a mutex, and links that a merge or Unload takes out are let go after that mutex is
 * released.
 */
#include "game/master/TRNGManager.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "db/TDBManager.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "game/master/MasterAddress.h"
#include "game/master/MasterLink.h"

using wsfwk_sdl2::TAppParam;
using Instance = TGameDBSrv::Instance;

// Held through a shared_ptr so that a wheel read still under way can outlive the module: its
// ticket keeps this state alive and clears the pending flag in it.
struct TRNGManager::Registry {
    mutable std::mutex mutex;   // guards everything below but the pending flag
    std::vector<RNGDataPtr> wheels;
    std::vector<RNGDataPtr> stations;
    RNGDataPtr current;
    RNGDataPtr defaultRecord;
    MasterLinkPtr defaultLink;
    // Empty means no choice has been made, which is what lets SelectRNG("") go on to its looser
    // matches.
    std::string selectedName;
    std::string serverName = "WHEEL_1";
    // Ticks at the last wheel merge, not at the last attempt: a failed read leaves it alone, so
    // Poll finds the refresh still due.
    uint32_t lastRefresh = 0;
    InstanceReader reader;
    std::atomic<bool> refreshPending{false};
    std::atomic<uint64_t> refreshSerial{0};   // which wheel refresh the pending flag belongs to
};

namespace {

const std::vector<std::string> kWheelFeatures{"RNG"};
const std::vector<std::string> kStationFeatures{"REMOTE_CONTROL"};
const std::vector<std::string> kStationExcluded{"RNG", "PLUGIN"};

int DefaultReader(TGameDBSrv* provider, const std::vector<std::string>& required,
                  const std::vector<std::string>& excluded, std::vector<Instance>& rows)
{
    return provider->GetRegisteredInstances(rows, required, excluded);
}

// Identity is the MAC address plus the port, so two masters on one machine stay apart. A new IP
// address keeps the record, whereas a new port makes a new record and the old one is dropped as
// vanished.
bool SameMaster(const Instance& a, const Instance& b)
{
    return a.MAC_ADDRESS == b.MAC_ADDRESS && a.LISTEN_PORT == b.LISTEN_PORT;
}

bool Online(const Instance& row) { return row.STATUS == "ONLINE"; }

// Clears the wheel list's pending flag when the refresh it belongs to ends without a merge (a
// failed read, a task the DB thread dropped, a merge that never ran), so the registry never
// stops refreshing.
struct PendingTicket {
    std::shared_ptr<TRNGManager::Registry> state;
    uint64_t serial;
    PendingTicket(std::shared_ptr<TRNGManager::Registry> s, uint64_t n) : state(std::move(s)), serial(n) {}
    ~PendingTicket() { Release(); }
    void Release();
};

// Merges rows into a list. With links (the wheel list) the current wheel is dropped when its
// record goes; the links of dropped or re-addressed records are collected in retired so that
// they stop outside the registry mutex.
void MergeInto(TRNGManager::Registry& s, std::vector<RNGDataPtr>& list, const std::vector<Instance>& rows,
               bool withLinks, std::vector<MasterLinkPtr>& retired)
{
    // Takes a record out and returns the position after it, as erase does. rec refers to the list
    // element, so its link is saved before the erase. Callers may still hold the record and then
    // find its link null. Clearing selectedName along with current lets the next search choose
    // afresh.
    auto drop = [&](std::vector<RNGDataPtr>::iterator it) {
        const RNGDataPtr& rec = *it;
        if (withLinks && s.current && s.current->GetId() == rec->GetId()) {
            s.selectedName.clear();
            s.current.reset();
        }
        retired.push_back(rec->GetLink());
        rec->SetLink(nullptr);
        return list.erase(it);
    };
    // Each row is looked up in the list as it stands by now, including records added a moment ago,
    // so a second row for the same master updates that record instead of adding another.
    for (const Instance& row : rows) {
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const RNGDataPtr& r) { return SameMaster(r->GetInstance(), row); });
        if (it != list.end()) {
            const Instance old = (*it)->GetInstance();
            const bool moved = old.PHYSICAL_IP != row.PHYSICAL_IP || old.LISTEN_PORT != row.LISTEN_PORT;
            (*it)->SetInstance(row);
            if (!Online(row)) {
                drop(it);
            } else if (withLinks && moved) {
                // A link belongs to the address it was made for, so a move needs a new one. The
                // record stays, and its holders reach the new link through GetLink.
                retired.push_back((*it)->GetLink());
                (*it)->SetLink(MakeMasterLink(row.PHYSICAL_IP, row.LISTEN_PORT));
            }
        } else if (Online(row)) {
            // New records go to the end, which keeps the order of the others; SelectRNG takes the
            // first match in that order.
            auto rec = std::make_shared<RNGData>(row);
            if (withLinks)
                rec->SetLink(MakeMasterLink(row.PHYSICAL_IP, row.LISTEN_PORT));
            list.push_back(std::move(rec));
        }
    }
    // Records whose row has vanished.
    for (auto it = list.begin(); it != list.end();) {
        const Instance mine = (*it)->GetInstance();
        // With no rows at all nothing is listed and every record is dropped. A read that succeeds
        // with zero rows thus empties the list, while a failed read is not merged.
        const bool listed =
            std::any_of(rows.begin(), rows.end(), [&](const Instance& row) { return SameMaster(mine, row); });
        it = listed ? std::next(it) : drop(it);
    }
}

} // namespace

// May run twice for one ticket, by hand and from the destructor. Say ticket 4 was released by hand
// and refresh 5 has since set the flag: when ticket 4 is destroyed, 5 differs from 4 and the flag
// stays set.
void PendingTicket::Release()
{
    // Only the refresh that set the flag clears it; a later one may be under way by now.
    if (state->refreshSerial.load() == serial)
        state->refreshPending.store(false);
}

TRNGManager::TRNGManager() : mState(std::make_shared<Registry>())
{
    mState->reader = DefaultReader;
    mState->defaultRecord = std::make_shared<RNGData>();
}

TRNGManager::~TRNGManager()
{
    Unload();
}

// The order matters: the server name must be known and the wheel rows merged before SelectRNG("")
// can match one, and Poll starts last. If a first read fails or takes too long, Load still returns
// 0 and Poll goes on looking for a wheel. The default link is made first and exists even when the
// result is -1.
int32_t TRNGManager::Load(void* /*data*/)
{
    wsfwk_sdl2::TApplication* app = GetApplication() ? GetApplication() : gApplication;

    // The default link sends commands only.
    const masterlink::MasterEndpoint master = masterlink::DefaultMaster();
    MasterLinkPtr defaultLink = MakeMasterLink(master.host, master.gamePort);
    whclient_SetPollInterval(defaultLink.get(), 0);
    whclient_SetCylinderPollInterval(defaultLink.get(), 0);
    {
        std::lock_guard<std::mutex> lock(mState->mutex);
        mState->defaultLink = std::move(defaultLink);
    }

    // A null app leaves mpDBManager null as well, so the code after this check may use app without
    // testing it again.
    mpDBManager = app ? dynamic_cast<TDBManager*>(app->FindModule("DBManager1")) : nullptr;
    if (!mpDBManager)
        return -1;

    {
        // Puts a repeated Load back to its starting state; a pending flag left set would make the
        // RefreshRNGs call below return without reading.
        std::lock_guard<std::mutex> lock(mState->mutex);
        mState->current = mState->defaultRecord;
        mState->selectedName.clear();
        mState->lastRefresh = 0;
        mState->refreshPending.store(false);
    }

    TAppParam* server = app->GetOrSet("RNG_SERVER", "WHEEL_1", "RNG server",
                                      "Default RNG server to which the client connects at the start.",
                                      15 | (GROUP << 4), true);
    {
        std::lock_guard<std::mutex> lock(mState->mutex);
        mState->serverName = server ? server->GetValue() : std::string("WHEEL_1");
    }

    // The master's access code: a setting rather than a constant in the program, never shown.
    mpAccessCodeParam = app->GetOrSet("WHEELHOST_ACCESS_CODE", "p7rw3qzt", "Master access code",
                                      "Access code the master controller requires for scripts and clock setting.",
                                      15 | (GLOBAL << 4), true);
    if (mpAccessCodeParam && mpAccessCodeParam != &TAppParam::NullParam) {
        mpAccessCodeParam->SetSecret(true);
        whclient_SetAccessCode(mpAccessCodeParam->GetValue());
        mAccessCodeListener = mpAccessCodeParam->AddListener(
            [](TAppParam* p, int) { whclient_SetAccessCode(p->GetValue()); });
    }

    RefreshRNGs(true);
    SelectRNG("");
    RefreshInstances(true);

    mpPollTask = app->AddTask(new wsfwk_sdl2::TtthMember<TRNGManager, int32_t>(
                                  this, &TRNGManager::Poll, kPollMs, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                                  "TRNGManager::Poll, 1000"),
                              0);
    return 0;
}

// Stops the calls into this object first, the timed Poll and then the listener, before the
// registry is emptied. A second run, as from the destructor, finds nothing left to stop.
int32_t TRNGManager::Unload()
{
    wsfwk_sdl2::TApplication* app = GetApplication() ? GetApplication() : gApplication;
    if (mpPollTask && app)
        app->RemoveTask(mpPollTask, true);
    mpPollTask = nullptr;
    if (mpAccessCodeParam && mAccessCodeListener)
        mpAccessCodeParam->RemoveListener(mAccessCodeListener);
    mpAccessCodeParam = nullptr;
    mAccessCodeListener = 0;

    std::vector<MasterLinkPtr> retired;
    {
        std::lock_guard<std::mutex> lock(mState->mutex);
        // Callers may still hold these records, so clearing the list alone would leave the links
        // running.
        for (auto& rec : mState->wheels) {
            retired.push_back(rec->GetLink());
            rec->SetLink(nullptr);
        }
        mState->wheels.clear();
        mState->stations.clear();
        retired.push_back(std::move(mState->defaultLink));
        mState->current.reset();
    }
    retired.clear();   // the links stop here (those no caller holds any more)
    return 0;
}

void TRNGManager::SetInstanceReader(InstanceReader reader)
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    mState->reader = reader ? std::move(reader) : InstanceReader(DefaultReader);
}

void TRNGManager::RefreshRNGs(bool sync) { Refresh(true, sync); }

void TRNGManager::RefreshInstances(bool sync) { Refresh(false, sync); }

// With sync the read is merged before returning, or the list is left alone when the read fails or
// the wait ends. Otherwise the database task fills a shared Read, its completion checks the result
// and a deferred call merges it. The pending flag lets one wheel refresh run at a time; station
// refreshes carry a null ticket.
void TRNGManager::Refresh(bool wheels, bool sync)
{
    std::shared_ptr<PendingTicket> ticket;
    if (wheels) {
        if (mState->refreshPending.exchange(true))
            return;
        ticket = std::make_shared<PendingTicket>(mState, ++mState->refreshSerial);
    }
    // The only ticket dies with this return, which takes the pending flag back.
    if (!mpDBManager)
        return;
    InstanceReader reader;
    {
        std::lock_guard<std::mutex> lock(mState->mutex);
        reader = mState->reader;
    }
    const std::vector<std::string> required = wheels ? kWheelFeatures : kStationFeatures;
    const std::vector<std::string> excluded = wheels ? std::vector<std::string>() : kStationExcluded;
    const char* what = wheels ? "wheel" : "station";

    if (sync) {
        // The caller (the draw thread, for the wheel choice) waits at most the database manager's
        // caller bound. A read still under way then goes on alone: it owns its rows, and its
        // ticket keeps the refresh pending until it ends, so a stalled database is not asked again
        // and again; its rows are dropped (the next refresh reads anew).
        using Read = std::pair<int, std::vector<Instance>>;
        const TaskResult<Read> answer = mpDBManager->ExecuteChecked<TGameDBSrv, Read>(
            [reader, required, excluded, ticket](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&,
                                                 IBPP::Ptr<IBPP::ITransaction>&) {
                Read r{-4, {}};
                r.first = reader(p, required, excluded, r.second);
                return r;
            },
            Read{-4, {}}, mpDBManager->callerWaitMs.load());
        if (answer.Outcome() != TaskOutcome::NotKnownYet && ticket)
            ticket->Release();   // the read has ended, whoever still holds the task
        // A task without a committed answer and a reader that returned a negative value end up
        // alike here. Zero is a valid answer and is merged.
        const Read read = answer.Committed() ? answer.Value() : Read{-4, {}};
        if (read.first < 0) {
            Logf(4, 0, "TRNGManager: reading the %s list failed or took too long (%d); keeping the list as it is",
                 what, read.first);
            return;   // the ticket clears the pending flag once the read has ended
        }
        if (wheels)
            MergeRNGList(read.second);
        else
            MergeInstanceList(read.second);
        return;
    }

    // In the background: read on the DB thread, merge on the main thread. The task and the merge
    // hold the registry state, never this module, which may be gone by then.
    struct Read {
        std::vector<Instance> rows;
        int result = -4;
    };
    auto read = std::make_shared<Read>();
    // A station read has no ticket and so holds the registry only weakly: once the module has
    // gone, lock gives null and the rows are thrown away.
    std::weak_ptr<Registry> weakState = mState;
    wsfwk_sdl2::TApplication* app = GetApplication() ? GetApplication() : gApplication;
    mpDBManager->ExecuteAsync<TGameDBSrv>(
        [read, reader, required, excluded, ticket](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&,
                                                   IBPP::Ptr<IBPP::ITransaction>&) {
            read->rows.clear();
            read->result = reader(p, required, excluded, read->rows);
        },
        [read, ticket, weakState, app, wheels, what]() {
            if (read->result < 0) {
                Logf(4, 0, "TRNGManager: reading the %s list failed (%d); keeping the list as it is", what,
                     read->result);
                return;
            }
            if (!app)
                return;
            app->Defer(
                [read, ticket, weakState, wheels]() {
                    auto state = weakState.lock();
                    if (!state)
                        return;
                    std::vector<MasterLinkPtr> retired;
                    {
                        std::lock_guard<std::mutex> lock(state->mutex);
                        if (wheels) {
                            state->lastRefresh = MyUtils::GetTicks();
                            state->refreshPending.store(false);
                            MergeInto(*state, state->wheels, read->rows, true, retired);
                        } else {
                            MergeInto(*state, state->stations, read->rows, false, retired);
                        }
                    }
                },
                true);
        });
}

void TRNGManager::MergeRNGList(const std::vector<Instance>& rows)
{
    std::vector<MasterLinkPtr> retired;
    std::lock_guard<std::mutex> lock(mState->mutex);
    mState->lastRefresh = MyUtils::GetTicks();
    mState->refreshPending.store(false);
    MergeInto(*mState, mState->wheels, rows, true, retired);
    // retired is declared before the lock guard, so its links stop after the mutex is released.
}

void TRNGManager::MergeInstanceList(const std::vector<Instance>& rows)
{
    std::vector<MasterLinkPtr> retired;
    std::lock_guard<std::mutex> lock(mState->mutex);
    MergeInto(*mState, mState->stations, rows, false, retired);
}

// Tries its matches from strict to loose and stops widening once selectedName is filled. An empty
// name does not clear an earlier choice: a wheel already selected stays while the configured
// server is not listed, but gives way to that server when it is.
void TRNGManager::SelectRNG(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    Registry& s = *mState;
    if (!s.selectedName.empty() && s.selectedName == name)
        return;
    auto firstWith = [&](auto pred) -> RNGDataPtr {
        for (const RNGDataPtr& rec : s.wheels)
            if (pred(rec->GetId()))
                return rec;
        return nullptr;
    };
    if (name.empty()) {
        if (RNGDataPtr rec = firstWith([&](const std::string& id) { return id == s.serverName; })) {
            s.current = rec;
            s.selectedName = rec->GetId();
        }
    } else {
        s.selectedName = name;
        if (RNGDataPtr rec = firstWith([&](const std::string& id) { return id == name; }))
            s.current = rec;
    }
    if (s.selectedName.empty()) {
        // For WHEEL_1 the underscore is at position 5 and the prefix is "WHEEL_", so WHEEL_3
        // matches. A name without an underscore gives an empty prefix, which find reports at
        // position 0 in every ID, so the first wheel is taken.
        const size_t underscore = s.serverName.find('_');
        const std::string prefix =
            underscore == std::string::npos ? std::string() : s.serverName.substr(0, underscore + 1);
        if (RNGDataPtr rec =
                firstWith([&](const std::string& id) { return id.find(prefix) != std::string::npos; })) {
            s.current = rec;
            s.selectedName = rec->GetId();
        }
    }
    if (s.selectedName.empty() && !s.wheels.empty()) {
        s.current = s.wheels.front();
        s.selectedName = s.current->GetId();
    }
}

// Decisions are taken under the mutex but acted on after its release, because Refresh and
// SelectRNG lock the same std::mutex, which a thread must not lock twice.
int32_t TRNGManager::Poll()
{
    bool refresh = false;
    bool search = false;
    {
        std::lock_guard<std::mutex> lock(mState->mutex);
        refresh = MyUtils::TimeElapsed(mState->lastRefresh, kRefreshMs);
        const bool noWheel = mState->wheels.empty() || !mState->current || mState->current->GetType() == "VOID";
        search = noWheel && MyUtils::TimeElapsed(mState->lastRefresh, kSearchMs);
    }
    if (refresh) {
        RefreshRNGs(false);
        RefreshInstances(false);
    }
    if (search) {
        RefreshRNGs(false);
        RefreshInstances(false);
        // The reads just started are merged later, so this picks from the wheels known so far; one
        // they bring in is chosen by a later search.
        SelectRNG("");
    }
    std::lock_guard<std::mutex> lock(mState->mutex);
    for (const RNGDataPtr& rec : mState->wheels) {
        // The local shared pointer keeps the link alive across both calls, even if another thread
        // replaces it in the record meanwhile.
        MasterLinkPtr link = rec->GetLink();
        rec->SetTimeBarPercent(whclient_GetTimeBarPercent(link.get()));
        rec->SetPhase(whclient_GetPhase(link.get()));
    }
    return 0;
}

RNGDataPtr TRNGManager::GetCurrentInstance() const
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    return mState->current;
}

// The registry mutex is free again before the record is asked for its link, so a merge may drop
// the wheel in between; the result is then null.
MasterLinkPtr TRNGManager::GetCurrentLink() const
{
    RNGDataPtr rec = GetCurrentInstance();
    return rec ? rec->GetLink() : nullptr;
}

int TRNGManager::GetRNGCount() const
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    return static_cast<int>(mState->wheels.size());
}

// A snapshot: a wheel dropped afterwards stays in the caller's copy, with its link set to null.
std::vector<RNGDataPtr> TRNGManager::GetRNGs() const
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    return mState->wheels;
}

std::vector<RNGDataPtr> TRNGManager::GetInstances() const
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    return mState->stations;
}

MasterLinkPtr TRNGManager::GetDefaultLink() const
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    return mState->defaultLink;
}

RNGDataPtr TRNGManager::GetDefaultRecord() const
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    return mState->defaultRecord;
}

std::string TRNGManager::GetSelectedName() const
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    return mState->selectedName;
}

std::string TRNGManager::GetServerName() const
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    return mState->serverName;
}

// Tells of wheel refreshes only, and needs no mutex because the flag is atomic.
bool TRNGManager::IsRefreshPending() const
{
    return mState->refreshPending.load();
}
