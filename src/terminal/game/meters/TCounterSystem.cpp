/*
 * Books, reads and resets meters in tasks on the database thread and holds each change in mPending
 * until the transaction ends. A booking goes from ChangeCounter through RunBooking to BookMeter,
 * which writes the meter's own row and its twins; a row that fails throws, so that the booking is
 * undone as a whole. The commit hook then moves the values into mCache and runs the queued
 * effects, while the rollback hook drops them. Load has to succeed first, because it finds the
 * database manager and installs those hooks. Callers on other threads wait for a result in a
 * shared Outcome, whereas callers already inside a task get theirs when that task commits.
 */
#include "game/meters/TCounterSystem.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "game/devices/TSystemDevices.h"
#include "game/meters/ICounterContext.h"
#include "game/meters/TCounterSystemDetail.h"

using namespace meters;
using wsfwk_sdl2::TApplication;

namespace {

// Level of the messages about a failed booking of a meter's own row, and of one of its twins.
constexpr int32_t kLevelCounterFailed = 773;
constexpr int32_t kLevelTwinFailed = 772;
// GetCounter's answer for a row the database does not have: the store reads it as a meter that
// was never counted (0, no counting start).
constexpr int64_t kNoRow = std::numeric_limits<int64_t>::min();

} // namespace

// ------------------------------------------------------------------ module

TCounterSystem::TCounterSystem()
    : mPending(mCache),
      mCommitHook(std::make_shared<TDBMemberCallback<TCounterSystem>>(this, &TCounterSystem::OnTransactionCommitted)),
      mRollbackHook(std::make_shared<TDBMemberCallback<TCounterSystem>>(this, &TCounterSystem::OnTransactionRolledBack))
{
}

TCounterSystem::~TCounterSystem()
{
    // The provider must not keep hooks into a module that is gone.
    if (mLoaded) Unload();
}

int32_t TCounterSystem::Load(void* /*startData*/)
{
    TApplication* app = mpApplication ? mpApplication : gApplication;
    mpDBManager = app ? dynamic_cast<TDBManager*>(app->FindModule("DBManager1")) : nullptr;
    mpSystemDevices = TSystemDevices::Find(app);
    // The database manager is required in any case; the devices module may be absent only when
    // NO_BOARD is set in the environment.
    if (!mpDBManager || (!mpSystemDevices && !std::getenv("NO_BOARD"))) {
        std::printf("\n\nCRITICAL: ERROR LOADING COUNTER SYSTEM\n");
        return -1;
    }
    mCache.Clear();
    mpGameClient = nullptr;
    mRamClearReported = false;
    // Zero matches no real period, so the first booking of a twinned meter after a load asks the
    // database about both slots again.
    mMonthStarted = 0;
    mYearStarted = 0;

    mCounter8Mode = app->ReadIntParam("MCNT_8_MODE", "101", "Mechanical counter 8 mode",
                                      "What to count on mechanical counter 8. 0=Counter Disable, 1-100 = "
                                      "BetPercentage, 101 = Jackpots Count,... Use STR value!",
                                      kParamMask);
    mCentralCounters = app->ReadIntParam(
        "MCNT_CENTRAL_ENABLE", "1", "Enable Central Mechanical Counters",
        "If 1 program will increment also central mechanical counters attached to CB, if 0 it will increment only "
        "local Mec.Counters. Use STR value!",
        kParamMask);
    mCounter8Remainder = 0;
    RegisterHandlers(app);
    // Gives a period from 15000 to 16999.
    mPollPeriod = 15000 + static_cast<uint32_t>(random() % 2000);
    mpTimerTask = new wsfwk_sdl2::TtthMemberLarge<TCounterSystem, void>(
        this, &TCounterSystem::OnMechanicalCounterTimer, mPollPeriod, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
        nullptr, "TCounterSystem::OnMechanicalCounterTimer, 15000+(random()%2000)");
    // A refused task is deleted here and its pointer cleared, so Unload has nothing to remove. The
    // load goes on, and the poll made by BookMeter does not depend on the timer.
    if (!app->AddTask(mpTimerTask, 0)) {
        delete mpTimerTask;
        mpTimerTask = nullptr;
    }

    // The hooks are handed over once here and again by every task of this module, so a provider
    // made later (a reconnection, a single-task connection) gets them too.
    mpDBManager->ExecuteAndWait(
        [this](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            if (p) AttachHooks(p);
        },
        0, false, false, false);
    // Set last: until then the booking, reading and resetting methods turn callers away.
    mLoaded = true;
    return 0;
}

int32_t TCounterSystem::Unload()
{
    // The exchange lets one call through, so an explicit Unload followed by the destructor takes
    // the module down once.
    if (!mLoaded.exchange(false)) return 0;
    TApplication* app = mpApplication ? mpApplication : gApplication;
    if (app) {
        app->RemoveOwnerListeners(this, true);
        if (mpTimerTask) {
            mpTimerTask->Pause();
            app->RemoveTask(mpTimerTask, true);
        }
    }
    mpTimerTask = nullptr;
    // Runs after everything this module queued (the DB thread takes tasks in order) and takes the
    // hooks back from the provider. The manager is asked for by name: the application unloads and
    // deletes its modules in priority order, the manager first, and a deleted module is no longer
    // listed.
    TDBManager* db = app ? dynamic_cast<TDBManager*>(app->FindModule("DBManager1")) : mpDBManager;
    // Compares pointers only, since the stored manager may already be deleted. A failed lookup or
    // a different manager skips the task below.
    if (db != mpDBManager)
        db = nullptr;
    if (db)
        db->ExecuteAndWait(
            [this](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                // The hooks are taken back only while they are still this module's own; those of
                // another owner stay in place.
                if (p && p->commitHook == mCommitHook) {
                    p->commitHook.reset();
                    p->rollbackHook.reset();
                }
                // Done inside the task because mPending belongs to the database thread.
                mPending.Discard();
            },
            0, false, false, false);
    return 0;
}

void TCounterSystem::AttachHooks(TGameDBSrv* p)
{
    // Testing the commit hook alone is enough, because both hooks are set and reset as a pair.
    if (p->commitHook != mCommitHook) {
        p->commitHook = mCommitHook;
        p->rollbackHook = mRollbackHook;
    }
}

void TCounterSystem::OnTransactionCommitted()
{
    if (mPending.Empty()) return;
    std::optional<int64_t> remainder;
    std::vector<PendingMeterWork::Effect> effects;
    // Puts the values into the cache before the first effect runs, so whoever reacts to
    // "CounterUpdated" can already read the new number there.
    mPending.Commit(remainder, effects);
    if (remainder) mCounter8Remainder = *remainder;
    for (auto& effect : effects) {
        // The transaction is committed and cannot be undone by an effect, so a std::exception is
        // logged and the remaining effects still run.
        try {
            effect();
        } catch (const std::exception& e) {
            Logf(LOG_ERROR, LogCode(), "Meters: work after a commit failed: %s", e.what());
        }
    }
}

void TCounterSystem::OnTransactionRolledBack()
{
    if (!mPending.Empty()) mPending.Rollback();
}

// ------------------------------------------------------------------ neighbours

ICounterContext* TCounterSystem::GameClient()
{
    // The pointer is looked up on first use and kept once found. A failed lookup stores null, so
    // the next call searches again; until the client appears, the callers below fall back to no
    // demo mode, game 0 and log code 0.
    ICounterContext* client = mpGameClient.load();
    if (client) return client;
    TApplication* app = mpApplication ? mpApplication : gApplication;
    client = app ? dynamic_cast<ICounterContext*>(app->FindModule(ICounterContext::ModuleName)) : nullptr;
    mpGameClient = client;
    return client;
}

bool TCounterSystem::IsDemo()
{
    ICounterContext* client = GameClient();
    return client && client->IsDemo();
}

int32_t TCounterSystem::CounterGameId()
{
    ICounterContext* client = GameClient();
    return client ? client->GetCounterGameId() : 0;
}

int64_t TCounterSystem::LogCode()
{
    ICounterContext* client = GameClient();
    return client ? client->GetLogCode() : 0;
}

int64_t TCounterSystem::MoneyToCredits(int64_t money)
{
    // Without a game client money and credits are one to one, the client's own default.
    ICounterContext* client = GameClient();
    return client ? client->MoneyToCredits(static_cast<double>(money)) : money;
}

int64_t TCounterSystem::CentsToCredits(int64_t cents)
{
    ICounterContext* client = GameClient();
    // The client gets fractions, so 250 cents reach it as 2.5. Without a client the integer
    // division drops the rest and 250 cents give 2 credits.
    return client ? client->MoneyToCredits(static_cast<double>(cents) / 100.0) : cents / 100;
}

std::string TCounterSystem::ClientId() const
{
    TApplication* app = mpApplication ? mpApplication : gApplication;
    return app ? app->GetAppId() : std::string();
}

// ------------------------------------------------------------------ the store

int TCounterSystem::IncrementCounter(CounterId id, int64_t counts)
{
    return ChangeCounter(id, counts, +1);
}

int TCounterSystem::DecrementCounter(CounterId id, int64_t counts)
{
    return ChangeCounter(id, counts, -1);
}

// Returns 1 when there is nothing to book, -1 when the request is refused and 0 when it may go on;
// game is filled in before the range check, not for a result of 1. Demo mode and zero amounts are
// tested first, so they end quietly even with an id outside the range.
int TCounterSystem::Guard(CounterId id, int64_t counts, int32_t& game)
{
    if (IsDemo() || counts == 0 || id == 0) return 1;
    game = CounterGameId();
    if (id < kLowestInvisibleId || id >= kIdsPerGame || counts < 0 || game < 0 || game > kMaxGame) {
        Logf(kLevelCounterFailed, LogCode(),
             "Can't book counter %d for game %d by %" PRId64 " counts: no such meter or amount", id, game, counts);
        return -1;
    }
    return 0;
}

int TCounterSystem::ChangeCounter(CounterId id, int64_t counts, int sign)
{
    if (!mLoaded) return -1;
    int32_t game = 0;
    if (int guard = Guard(id, counts, game)) return guard > 0 ? 0 : -1;

    // Shared with the task, which can outlive this call when the wait for the database ends early.
    auto outcome = std::make_shared<Outcome>();
    const bool nested = mpDBManager->IsDBThread();
    outcome->waiting = !RunBooking([this, id, counts, game, sign, outcome](TGameDBSrv* p) {
        // The body may run again after an undone attempt, and a failure left from the first run
        // must not hide a later success.
        outcome->failing = 0;
        BookMeter(p, id, counts, game, sign, outcome.get());
        // Queued as an effect, so committed turns true only through the commit hook and not merely
        // because the rows were written.
        mPending.AfterCommit([outcome] { outcome->committed = true; });
    });
    return Result(*outcome, nested, id);
}

int TCounterSystem::Result(const Outcome& outcome, bool nested, CounterId id)
{
    // Nested in a task, a failure has thrown to that task; the rest happens at its commit.
    if (nested) return 0;
    // Tested before the other fields: while the booking is still open, neither failing nor
    // committed says anything final.
    if (outcome.waiting) {
        // Not given up: it is made once the database answers, and its meters show it then.
        Logf(LOG_WARN, LogCode(), "Counter %d: the booking waits for the database; it is made once it answers", id);
        return 0;
    }
    if (outcome.failing != 0) return outcome.failing;
    if (!outcome.committed) {
        Logf(kLevelCounterFailed, LogCode(), "Counter %d: the booking was not committed", id);
        return -2;
    }
    return 0;
}

int TCounterSystem::IncrementCounterAsync(CounterId id, int64_t counts)
{
    // Takes only ids 1 to 899 and returns 0 in every case. Since BookMeter gets no Outcome, a
    // failed row shows up in the log and not at the caller.
    if (!mLoaded || id < 1 || id > kLastTwinnedId) return 0;
    int32_t game = 0;
    if (Guard(id, counts, game) != 0) return 0;
    QueueBooking([this, id, counts, game](TGameDBSrv* p) { BookMeter(p, id, counts, game, +1, nullptr); });
    return 0;
}

void TCounterSystem::BookMeter(TGameDBSrv* p, CounterId id, int64_t counts, int32_t game, int sign, Outcome* outcome)
{
    std::tm now{};
    // The clock is read when the task runs, so a booking that waited past midnight on the last day
    // of a month counts for the new month.
    const std::time_t t = MyUtils::GetNow();
    localtime_r(&t, &now);
    const int32_t year = now.tm_year + 1900;
    const int32_t month = now.tm_mon + 1;

    // Has to come before the twin rows are written: a slot still holding an older period would
    // otherwise take the new counts on top of the old ones.
    if (id >= 0 && id <= kLastTwinnedId) StartPeriodsInTask(p, year, month);
    // An invisible twin booked by its own id has no game part.
    int32_t g = id < 0 ? 0 : game;
    // Runs once for the game and once more for the total. TotalIn (51) in game 3 books key 3 x
    // 12000 + 51 = 36051 with its yearly and monthly twins, then key 51 with its twins and the
    // invisible one. When game is 0, the first pass is already the total.
    for (;;) {
        BookKey(p, id, MakeCounterKey(id, g), counts, g, sign, nullptr, 0, outcome);
        if (g == 0) BookInvisible(p, id, counts, sign);
        if (id >= 0 && id <= kLastTwinnedId) {
            BookKey(p, id, MakeCounterKey(YearlyCounterId(id, year), g), counts, g, sign, "year", year, outcome);
            BookKey(p, id, MakeCounterKey(MonthlyCounterId(id, month), g), counts, g, sign, "month", month, outcome);
        }
        // PowerUpCounter stops after its first pass. Under a game number, g then stays above 0, so
        // the total, the invisible twin and the poll at the end are left out.
        if (g == 0 || id == PowerUpCounter) break;
        g = 0;
    }
    if (id == TotalIn && sign > 0) {
        // From the first money in, the parameters editable only on cleared meters are locked.
        mPending.AfterCommit([this] {
            if (TApplication* app = mpApplication ? mpApplication : gApplication)
                app->SetRestriction(wsfwk_sdl2::TParamMan::R_RAM_CLEAR, true);
        });
    }
    // A game's booking announces two keys, its own and the total's, because both rows changed; for
    // game 0 the next line alone is enough.
    if (game > 0 && id > 0) mPending.AfterCommit([this, key = MakeCounterKey(id, game)] { PostUpdated(key); });
    mPending.AfterCommit([this, id] { PostUpdated(id); });
    // Every booking of the totals lets the mechanical counters follow.
    if (sign > 0 && (g == 0)) PollInTask(p, false);
}

void TCounterSystem::BookKey(TGameDBSrv* p, CounterId id, int32_t key, int64_t counts, int32_t game, int sign,
                             const char* period, int32_t periodValue, Outcome* outcome)
{
    const std::string client = ClientId();
    const int result = sign > 0 ? p->IncDigitalCounter(client, key, static_cast<uint64_t>(counts))
                                : p->DecDigitalCounter(client, key, static_cast<uint64_t>(counts), 1);
    if (result != 0) {
        const char* verb = sign > 0 ? "incr_counter" : "decr_counter";
        if (period)
            Logf(kLevelTwinFailed, LogCode(), "Can't %s %d for game %d by %" PRId64 " counts for %s %d. Result=%d",
                 verb, id, game, counts, period, periodValue, result);
        else
            Logf(kLevelCounterFailed, LogCode(), "Can't %s %d for game %d by %" PRId64 " counts. Result=%d", verb, id,
                 game, counts, result);
        // The code is stored before the throw, as this is how it gets back to the caller waiting
        // in ChangeCounter.
        if (outcome) outcome->failing = result;
        const std::string what = sign > 0 ? "increment" : "decrement";
        // Leaves the rows still to come unwritten and has the ones already written rolled back, so
        // a meter and its twins do not drift apart.
        throw RollbackTransaction(period ? "Can't " + what + " " + period + " counter" : "Can't " + what + " counter");
    }
    // Invisible twins have negative keys and no cache slot, so they stop at the database row.
    if (key >= 0) mPending.Add(key, sign > 0 ? counts : -counts);
}

void TCounterSystem::StartPeriodsInTask(TGameDBSrv* p, int32_t year, int32_t month)
{
    // May 2024 gives 202405. The year is part of the number because the month alone would look
    // unchanged when the same month comes round again.
    const int32_t thisMonth = year * 100 + month;
    if (mMonthStarted.load() != thisMonth) StartPeriod(p, MonthlyCounterId(0, month), thisMonth, mMonthStarted);
    if (mYearStarted.load() != year) StartPeriod(p, YearlyCounterId(0, year), year, mYearStarted);
}

// A negative result fails the booking, 1 means the slot was restarted for this period, and other
// results leave the cached values alone.
void TCounterSystem::StartPeriod(TGameDBSrv* p, CounterId slotBase, int32_t period, std::atomic<int32_t>& started)
{
    const int result = p->StartPeriodSlot(ClientId(), slotBase, period);
    if (result < 0) {
        Logf(kLevelTwinFailed, LogCode(), "Can't start period %d in the counter slot %d. Result=%d", period, slotBase,
             result);
        throw RollbackTransaction("Can't start the period's counters");
    }
    if (result == 1) {
        // The slot's rows are 0 now; the cache learns it with the commit.
        for (int32_t g = 0; g <= kMaxGame; ++g) {
            // Games without cached meters are skipped, which saves 900 entries each; their next
            // read takes the value from the database.
            if (!mCache.HasGame(g)) continue;
            for (CounterId id = 0; id <= kLastTwinnedId; ++id) mPending.Set(MakeCounterKey(slotBase + id, g), 0);
        }
        mPending.AfterCommit([this, slotBase, period] {
            Logf(LOG_INFO, LogCode(), "Meters: the counter slot %d counts %d from now", slotBase, period);
        });
    }
    // Stored only after the commit, so a rolled-back start is asked for again by the next booking.
    // The captured reference is to a member of this object, mMonthStarted or mYearStarted, and so
    // outlives this call.
    mPending.AfterCommit([&started, period] { started.store(period); });
}

void TCounterSystem::IncrementInvisibleCounter(TGameDBSrv* provider, CounterId id, int64_t counts)
{
    BookInvisible(provider, id, counts, +1);
}

void TCounterSystem::BookInvisible(TGameDBSrv* p, CounterId id, int64_t counts, int sign)
{
    // A result of 0 means the meter has no invisible twin, and there is nothing to do. Otherwise a
    // failure throws, so the visible booking in the same transaction is undone with it.
    const CounterId invisible = InvisibleCounterId(id);
    if (invisible == 0 || !p) return;
    const std::string client = ClientId();
    const int result = sign > 0 ? p->IncDigitalCounter(client, invisible, static_cast<uint64_t>(counts))
                                : p->DecDigitalCounter(client, invisible, static_cast<uint64_t>(counts), 1);
    if (result < 0) {
        Logf(kLevelCounterFailed, LogCode(), "Can't INVISIBLE %s %d by %" PRId64 " counts. Result=%d",
             sign > 0 ? "incr_counter" : "decr_counter", id, counts, result);
        throw RollbackTransaction(sign > 0 ? "Can't increment INVISIBLE counter" : "Can't decrement INVISIBLE counter");
    }
}

int64_t TCounterSystem::GetCounter(CounterId id, std::string* countingFrom, bool force, int32_t game)
{
    if (id <= 0) return 0;
    if (!mLoaded || !IsValidMeter(id, game)) return -1;
    const int32_t key = MakeCounterKey(id, game);
    const bool nested = mpDBManager->IsDBThread();
    // Inside a task the transaction's own uncommitted changes must be visible; other threads see
    // committed values only.
    const int64_t known = nested ? mPending.Get(key) : mCache.Get(key);
    // A known value returns without touching countingFrom, so a caller that needs the text has to
    // pass force.
    if (known != -1 && !force) return known;

    // Shared with the task: a read the main or draw thread stopped waiting for may still end.
    struct Read {
        std::mutex mutex;
        int64_t value = -1;
        bool withText = false;
        bool gotText = false;
        std::string text;
    };
    auto read = std::make_shared<Read>();
    read->withText = countingFrom != nullptr;
    RunBooking(
        [this, id, game, read](TGameDBSrv* p) {
            std::string text;
            bool gotText = false;
            const int64_t value = ReadMeter(p, id, game, read->withText ? &text : nullptr, &gotText);
            // The database read above works on locals and the lock covers just the copy, so a
            // caller that stopped waiting is not held up by a slow read. It then gets the initial
            // -1.
            std::lock_guard lock(read->mutex);
            read->value = value;
            read->gotText = gotText;
            read->text = text;
        },
        BookingKind::Read);
    std::lock_guard lock(read->mutex);
    if (countingFrom && read->gotText) *countingFrom = read->text;
    return read->value;
}

int64_t TCounterSystem::ReadMeter(TGameDBSrv* p, CounterId id, int32_t game, std::string* countingFrom, bool* gotText)
{
    const int32_t key = MakeCounterKey(id, game);
    const std::string client = ClientId();
    // Preset to a marker that a real count does not use, so an answer of 0 with the marker
    // untouched reveals a missing row, while a stored 0 stays a genuine value.
    int64_t value = kNoRow;
    std::string text;
    int result = p->GetCounter(client, key, &value, countingFrom ? &text : nullptr);
    if (result == 0 && value == kNoRow) {
        result = -5;   // no row yet: a meter never counted
        value = 0;
    } else if (result != 0 && result != -5) {
        // Results other than 0 and -5 make the value unknown, so the cache does not keep a number
        // from a failed read and the next GetCounter asks again.
        value = -1;
    }
    mLastReadResult = result;
    if (countingFrom && !text.empty()) {
        *countingFrom = text;
        if (gotText) *gotText = true;
    }

    if (id == BalanceCashable && game == 0 && result == -5 && value == 0) {
        // Meters cleared: announce it (once per run; the row made here has no counting start
        // either, so every later read would look the same) and make the row.
        if (!mRamClearReported.load())
            mPending.AfterCommit([this] {
                // Several reads can queue this effect before the first commit; the exchange lets
                // only one of them post.
                if (!mRamClearReported.exchange(true)) PostValue("RAM_CLEAR_DETECTED", 0);
            });
        // Adding 0 leaves the amount as it is and serves only to make the row.
        if (p->IncDigitalCounter(client, key, 0) != 0)
            Logf(kLevelCounterFailed, LogCode(), "Can't create counter %d after a RAM clear", id);
    }
    // Compared before Set, which would make both sides equal. On an empty cache the old value is
    // -1, so the first successful read of a meter also posts an update.
    if (value != mPending.Get(key)) mPending.AfterCommit([this, key] { PostUpdated(key); });
    mPending.Set(key, value);
    return value;
}

int TCounterSystem::ReadCounter(CounterId id, int64_t* value, std::string* countingFrom, bool force, int32_t game)
{
    // An id of 0 or below counts as success, and *value keeps what it held.
    if (id <= 0) return 0;
    if (!value) return -1;
    *value = GetCounter(id, countingFrom, force, game);
    // A negative value is reported as -1, yet it has already been written to *value.
    return *value < 0 ? -1 : 0;
}

int TCounterSystem::ResetCounter(CounterId id, int32_t game)
{
    if (id <= 0) return 0;
    if (!mLoaded || !IsValidMeter(id, game < 0 ? 0 : game)) return -1;
    // A negative game stands for all of them: 1001 separate bookings are queued for games 0 to
    // 1000 and the call returns 0 at once. A reset that fails there keeps its cached value and
    // posts nothing.
    if (game < 0) {
        for (int32_t g = 0; g <= kMaxGame; ++g) {
            QueueBooking([this, key = MakeCounterKey(id, g), g](TGameDBSrv* p) {
                if (p->ResetDigitalCounter(ClientId(), key) != 0) return;
                // A game without cached meters stays without: its next read finds the 0.
                mPending.Set(key, (g == 0 || mCache.HasGame(g)) ? 0 : -1);
                mPending.AfterCommit([this, key] { PostUpdated(key); });
            });
        }
        return 0;
    }
    const int32_t key = MakeCounterKey(id, game);
    auto outcome = std::make_shared<Outcome>();
    const bool nested = mpDBManager->IsDBThread();
    const bool ended = RunBooking([this, key, outcome](TGameDBSrv* p) {
        outcome->failing = p->ResetDigitalCounter(ClientId(), key);
        // Unlike a booking, a failed reset does not throw: a surrounding task carries on, and the
        // caller gets -2.
        if (outcome->failing != 0) return;
        // Only the given key is set to 0; the cached yearly and monthly twins keep their counts.
        mPending.Set(key, 0);
        mPending.AfterCommit([this, key, outcome] {
            outcome->committed = true;
            PostUpdated(key);
        });
    });
    if (!ended) {
        Logf(LOG_WARN, LogCode(), "Counter %d: the reset waits for the database; it is made once it answers", id);
        return 0;
    }
    if (outcome->failing != 0) return -2;
    // Inside a task the commit is still to come, so 0 then means that the reset is part of the
    // open transaction, not that it is final.
    return (nested || outcome->committed) ? 0 : -2;
}

// ------------------------------------------------------------------ effects

void TCounterSystem::PostValue(const std::string& action, int64_t value)
{
    TApplication* app = mpApplication ? mpApplication : gApplication;
    // The number travels in the pointer itself: a handler casts it back to an integer and must
    // neither dereference nor free it.
    if (app) app->PostAction(action, reinterpret_cast<void*>(static_cast<intptr_t>(value)), wsfwk_sdl2::AHT_ANY);
}

void TCounterSystem::PostUpdated(int32_t key)
{
    // Listeners get the key, not the bare id: 36051 means id 51 in game 3, while for game 0 the
    // key and the id are the same number.
    PostValue("CounterUpdated", key);
}
