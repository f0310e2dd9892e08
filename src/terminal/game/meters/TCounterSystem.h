#pragma once
// The station's meters, the module "CounterSystem1". Every meter is a 64-bit count in the
// database's DIGITAL_COUNTERS, addressed by counter id and game number (see CounterId.h) and
// mirrored in a cache. Reads are answered from the cache; every change is written on the DB thread
// and announced with "CounterUpdated" (value: the meter's key; for game 0 the id itself). The
// module also books the meters of the cabinet's events (doors, power-up, the stacker), offers the
// meter groups booked together (those of money inside the money's own transaction), and
// keeps the cabinet's eight mechanical counters (and the master's central counters) in step with
// their source meters.
//
// Threads: every operation may be called from any thread; the database work runs on the DB thread
// while the caller waits, except IncrementCounterAsync and the all-games reset. Called on the DB
// thread inside a task, an operation runs at once within that task's transaction. Whatever a
// booking changes outside the database (cache, "CounterUpdated", pulses, the master's counters,
// the parameter restriction) takes effect when its transaction commits and is dropped when it
// rolls back (see PendingMeterWork.h). The action handlers and the timed poll run on the main
// thread.
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/TDBCallBack.h"
#include "fwk/app/TAppModule.h"
#include "game/meters/CounterCache.h"
#include "game/meters/CounterId.h"
#include "game/meters/PendingMeterWork.h"

class ICounterContext;
class TDBManager;
class TGameDBSrv;
class TSystemDevices;
namespace wsfwk_sdl2 {
class TApplication;
class TTimedTaskHandler;
} // namespace wsfwk_sdl2

class TCounterSystem : public wsfwk_sdl2::TAppModule {
public:
    static constexpr const char* ModuleName = "CounterSystem1";

    TCounterSystem();
    ~TCounterSystem() override;

    // Finds "DBManager1" and "SystemDevices1" (the latter may be missing when the environment
    // sets "NO_BOARD"), clears the cache, registers the parameters, the action handlers and the
    // mechanical-counter task, and hands the database provider the commit and rollback hooks.
    // 0, or -1 when a needed module is missing.
    int32_t Load(void* startData) override;
    // Removes the handlers and the task and waits for the database work the module queued.
    int32_t Unload() override;

    // ---- the store -------------------------------------------------------------------------
    // Books counts on the meter under the game client's counter game and, for a game above 0,
    // also under game 0; with the yearly and monthly twins (ids 0..899) and the invisible twin
    // (game 0). Nothing in demo mode, for counts 0 or id 0. 0 booked; the failing database result
    // (-2) when nothing was booked; -1 for an id outside -15..11999.
    int IncrementCounter(CounterId id, int64_t counts);
    // The same booking queued without waiting (ids 1..899 only; 0 without booking otherwise).
    int IncrementCounterAsync(CounterId id, int64_t counts);
    // The meter's value: from the cache, or from the database when unknown or forced (then
    // countingFrom, when given, receives the date counting started). 0 for id 0 or below; -1
    // when it cannot be read.
    int64_t GetCounter(CounterId id, std::string* countingFrom = nullptr, bool force = false, int32_t game = 0);
    // GetCounter into *value. 0; -1 without a value out or when the meter cannot be read (*value
    // is then -1). Id 0 or below gives 0 and leaves the outputs alone.
    int ReadCounter(CounterId id, int64_t* value, std::string* countingFrom = nullptr, bool force = false,
                    int32_t game = 0);
    // Resets one game's row (waits; -2 when the database refused), or with a game below 0 the
    // rows of every game 0..1000 (queued; 0 at once).
    int ResetCounter(CounterId id, int32_t game = 0);
    // Takes counts off the meter as IncrementCounter adds them (same twins and guards; a meter
    // stops at 0), so that an amount booked and then given back is counted once.
    int DecrementCounter(CounterId id, int64_t counts);
    // Adds counts to the invisible twin of id when it has one. DB thread, inside a task; a failure
    // throws RollbackTransaction.
    void IncrementInvisibleCounter(TGameDBSrv* provider, CounterId id, int64_t counts);
    // Passes on to the mechanical counters (and the master) what their sources gained since the
    // last time; force reads the sources from the database. id and counts are not used. 0.
    int MechanicalCountersPoll(CounterId id, int64_t counts, bool force);
    // Games beyond 0 the cache holds meters of (diagnostics).
    int CachedGames() const { return mCache.AllocatedGames(); }
    // Result of the last database read of a meter (0, -5 no counting start, -4 failed).
    int32_t GetLastReadResult() const { return mLastReadResult.load(); }

    // ---- meter groups (one transaction each; amount in credits; 0 does nothing) --------------
    int IncrementPayINCounters(uint64_t amount, int32_t moneyType);
    int DecrementPayINCounters(uint64_t amount, int32_t moneyType);
    int IncrementPayOUTCounters(uint64_t amount, int32_t moneyType);
    int DecrementPayOUTCounters(uint64_t amount, int32_t moneyType);
    int IncrementBetsCounters(uint64_t amount);
    int DecrementBetsCounters(uint64_t amount);
    int IncrementWinsCounters(uint64_t amount);
    int DecrementWinsCounters(uint64_t amount);
    // The meters of money announced by an action: booked by the caller inside the money's own
    // transaction (on the DB thread, within the ledger's task; see credit/JoinedWork.h), never
    // on the action. A bill stacked (value in whole currency units): 320 + 1, 321 and 322 + its
    // credits, 323 + the value, its denomination meter + 1. A jackpot level (1..5) won: its win
    // meter + the credits of cents, its count + 1. A bonus spin won: 527 + credits, 528 + 1.
    int IncrementBillCounters(int64_t value);
    int IncrementJackpotWinCounters(int32_t level, int64_t cents);
    int IncrementBonusSpinCounters(int64_t credits);

    // ---- action handlers (main thread; user = the bound meter id) ------------------------------
    // The cabinet's events (doors, power-up, the stacker) and the timed poll queue their bookings
    // and go on: the main thread never waits for the database on them.
    void aaOnCounterIncrement(const std::string& name, void* data, void* user);   // + 1
    void aaOnCounterReset(const std::string& name, void* data, void* user);
    void OnMechanicalCounterTimer(wsfwk_sdl2::TTimedTaskHandler* task, void* data);

    // ---- database hooks (DB thread, run by the DB manager) ----------------------------------------
    void OnTransactionCommitted();
    void OnTransactionRolledBack();

    // Settings read at Load ("MCNT_8_MODE", "MCNT_CENTRAL_ENABLE") and the counter-8 carry.
    int64_t GetCounter8Mode() const { return mCounter8Mode.load(); }
    int64_t GetCounter8Remainder() const { return mCounter8Remainder.load(); }
    bool AreCentralCountersEnabled() const { return mCentralCounters.load() != 0; }

private:
    struct Outcome;
    // Parameters of this module: read from the cache and global domains, created in the global one.
    static constexpr int kParamMask = 0x23;
    static constexpr CounterId kLowestInvisibleId = -15;

    ICounterContext* GameClient();
    bool IsDemo();
    int32_t CounterGameId();
    int64_t LogCode();
    int64_t MoneyToCredits(int64_t money);
    int64_t CentsToCredits(int64_t cents);
    std::string ClientId() const;

    // Runs body(provider) on the DB thread inside a transaction and waits (at once, within the
    // running task, when already there); the provider's statement is the task's own while it runs
    // and the hooks are in place. On the main and draw threads the wait has a bound: a read not
    // made by then is given up, a change stays queued (false: the caller stopped waiting first).
    enum class BookingKind { Change, Read };
    template <class F>
    bool RunBooking(F body, BookingKind kind = BookingKind::Change);
    // The same queued as a batch task without waiting; the task's id.
    template <class F>
    uint64_t QueueBooking(F body);
    // The task around a booking's body.
    template <class F>
    auto InTask(F body);
    void AttachHooks(TGameDBSrv* provider);

    // The bookings (DB thread, inside the task); sign is +1 or -1.
    // 0 to book (game receives the counter game), 1 nothing to book (demo, 0 counts, id 0), -1
    // refused (logged: an id or game without a key, a negative amount).
    int Guard(CounterId id, int64_t counts, int32_t& game);
    int ChangeCounter(CounterId id, int64_t counts, int sign);
    // The caller's result of a booking it waited for.
    int Result(const Outcome& outcome, bool nested, CounterId id);
    void BookMeter(TGameDBSrv* p, CounterId id, int64_t counts, int32_t game, int sign, Outcome* outcome);
    void BookKey(TGameDBSrv* p, CounterId id, int32_t key, int64_t counts, int32_t game, int sign, const char* period,
                 int32_t periodValue, Outcome* outcome);
    void BookInvisible(TGameDBSrv* p, CounterId id, int64_t counts, int sign);
    // Makes the month's and the year's slots count this month and year before a twin is booked in
    // them (a slot still counting an earlier period is cleared first; see StartPeriodSlot).
    void StartPeriodsInTask(TGameDBSrv* p, int32_t year, int32_t month);
    void StartPeriod(TGameDBSrv* p, CounterId slotBase, int32_t period, std::atomic<int32_t>& started);
    int64_t ReadMeter(TGameDBSrv* p, CounterId id, int32_t game, std::string* countingFrom, bool* gotText);
    // The value the running task sees, read from the database when unknown or forced.
    int64_t MeterInTask(TGameDBSrv* p, CounterId id, bool force);
    void PollInTask(TGameDBSrv* p, bool force);
    void PassOn(TGameDBSrv* p, int32_t counter, int64_t source, bool toMaster);
    int64_t SumInTask(TGameDBSrv* p, std::initializer_list<CounterId> ids, bool force);
    int BookGroup(const std::vector<CounterId>& ids, uint64_t amount, int sign);
    // Several bookings in one transaction: all or none (a refused one is logged and left out).
    struct Booking {
        CounterId id;
        int64_t counts;
        int sign;
    };
    int BookTogether(const std::vector<Booking>& bookings);

    // Work after a commit.
    void PostValue(const std::string& action, int64_t value);
    void PostUpdated(int32_t key);
    void Pulse(int32_t counter, int64_t pulses);
    void SendCentralCounter(int32_t counter, int64_t value);

    void RegisterHandlers(wsfwk_sdl2::TApplication* app);

    meters::CounterCache mCache;
    meters::PendingMeterWork mPending;   // DB thread only
    TDBManager* mpDBManager = nullptr;
    std::atomic<ICounterContext*> mpGameClient{nullptr};
    TSystemDevices* mpSystemDevices = nullptr;
    std::atomic<int64_t> mCounter8Mode{0};
    std::atomic<int64_t> mCounter8Remainder{0};
    std::atomic<int64_t> mCentralCounters{0};
    std::atomic<int32_t> mLastReadResult{0};
    std::atomic<bool> mRamClearReported{false};
    // The periods the month's and the year's slots were last seen counting (year x 100 + month,
    // the year); 0 until the first booking asks the database.
    std::atomic<int32_t> mMonthStarted{0};
    std::atomic<int32_t> mYearStarted{0};
    wsfwk_sdl2::TTimedTaskHandler* mpTimerTask = nullptr;   // owned by the task manager once added
    std::atomic<uint64_t> mQueuedPoll{0};   // the timer's last poll task (main thread)
    uint32_t mPollPeriod = 15000;
    std::shared_ptr<TDBCallBack> mCommitHook;
    std::shared_ptr<TDBCallBack> mRollbackHook;
    // Read by the database threads' counter reads, cleared by the main thread's unload.
    std::atomic<bool> mLoaded{false};
};
