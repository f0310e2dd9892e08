#pragma once
// The ledger of a station that keeps its own books in the installation's database: the player's
// credits are the station's balance meters (10 restricted, 11 cashable, 12 non-restricted), and
// every pay-in, payout, committed bet and win is one database transaction. The money devices, the
// meters and the attendant keys are reached through their modules. The game client creates it in
// its Load and loads it at once.
//
// Database work and memory: a task on the DB thread may be run again (after a lock conflict or a
// lost connection) or rolled back, so the tasks here change nothing outside the database but the
// credits read from the balance meters. What follows a booking in memory (the table bets cleared,
// the pending pay-in, the last money type, the actions, the alarms, the win credit) happens on the
// caller's thread once the task's transaction committed; after a task that did not commit, the
// credits are put back and read again.
//
// Threads: Load, the gates, the key handlers, StartPayout and StartHandpay run on the main thread;
// PayIN, ConfirmPayIN and PayOUT are also called from the money devices', the host link's and the
// database command handlers' threads. Every database step runs on the DB thread while the caller
// waits: on the main and draw threads within the DB manager's bound (at once while the link is
// down), so the screen, the keys and the host link go on with the database away; a booking given
// up that way did not commit, or is in doubt until the database tells (HasBookingsInDoubt). The
// credits are guarded by their property's recursive mutex; no caller holds it while it waits for
// the DB thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/TaskResult.h"
#include "game/credit/CreditArray.h"
#include "game/credit/TBalanceManager.h"
#include "game/credit/IAttendantLedger.h"

class IAdminKeyAccess;
class ILedgerGame;
class TCounterSystem;
class TDBManager;
class TGameDBSrv;
class TMoneyAcceptor;
class TSystemDevices;
namespace wsfwk_sdl2 {
class TAppModule;
class TTimedTaskHandler;
} // namespace wsfwk_sdl2

class TStandaloneBalanceManager : public TBalanceManager, public IAttendantLedger {
public:
    // Locks of the station's lock table this ledger adds, sets, tests or clears.
    enum LockId : uint32_t {
        LOCK_GENERAL = 1,
        LOCK_HANDPAY = 3,             // added here
        LOCK_OUT_OF_ORDER = 4,
        LOCK_DOORS = 6,               // the door group
        LOCK_HOPPER_PAYOUT = 7,
        LOCK_EXTERNAL_MEMORY = 8,
        LOCK_COUNTERS = 9,            // added here
        LOCK_HOPPER_ERROR = 10,
        LOCK_USER = 15,
        LOCK_ONLINE = 18,
        LOCK_ONLINE_TRANSACTION = 21,
        LOCK_DATABASE_LOST = 23,      // the game client's, while the database is away
    };
    // A key taken out within this many ms of its insertion is a quick turn (unlocks the station).
    static constexpr uint32_t kQuickTurnMs = 1000;
    // How often a pay-in whose confirmation failed is confirmed again.
    static constexpr uint32_t kConfirmRetryMs = 5000;
    // How often a booking of money already taken is run again when the link to the database broke
    // before its commit (it did not commit, and nothing refused it).
    static constexpr int kTakenMoneyLinkRetries = 5;

    TStandaloneBalanceManager();
    ~TStandaloneBalanceManager() override;

    // ---- set-up and gates ------------------------------------------------------------------------
    // Finds the modules, adds the ledger's locks, reads its parameters on the DB thread, registers
    // the key handlers and narrows the gates. -1 when "DBManager1", "CounterSystem1",
    // "LangMessages1", "MoneyAcceptor1" or "GameClient1" is missing ("SystemDevices1" may be).
    int Load(void* startData) override;
    void EnablePayments() override;
    void DisablePaymentsOnError() override;
    void OnClientLocked(uint8_t level) override;
    void RememberAvailableCredits() override;
    bool CanPayIn() override;
    bool CanPayOut() override;
    bool LocksAllowCashOut(int lockLevel) override;
    bool IsWinPending(uint64_t) override { return false; }
    // Reads the credits from the balance meters: 1 when the credit poll is off (nothing read),
    // else 0. A meter that cannot be read leaves the credits as they were.
    int getClientCredits(bool sync) override;

    void EnablePayin();
    void DisablePayin();
    void EnablePayout();
    void DisablePayout();
    bool IsPayinEnabled() const { return mPayinEnabled.load(); }
    bool IsPayoutEnabled() const { return mPayoutEnabled.load(); }
    // Replaces the credits and sets every negative kind to 0, under the credits' lock.
    void SetCreditsClamped(const credit::CreditArray& credits);

    // ---- attendant key ---------------------------------------------------------------------------
    // Queue 0 handlers of "OnAdminKeyIn" / "OnAdminKeyOut".
    void OnAdminKeyIn();
    void OnAdminKeyOut();

    // ---- pay-in ----------------------------------------------------------------------------------
    // 0 after a confirmed pay-in; the money id (> 0) of a pending one; -4 refused; -2 over the
    // credit limit; the database procedure's negative answer when it refused the money; -1 any
    // other failure.
    int64_t PayIN(int32_t moneyType, double money, int32_t confirm, int64_t* creditsOut, bool forced,
                  const credit::JoinedWork& also = {}) override;
    credit::Booking PayINPending(int32_t moneyType, double money, bool forced) override;
    // Confirmed pay-ins of several money types in one transaction with also: all or nothing.
    credit::Booking PayINParts(const std::vector<credit::PayinPart>& parts, const credit::JoinedWork& also = {}) override;
    bool IsLedgerLoaded() const override { return mLoaded; }
    // Completes a pending pay-in: the credits assigned, or -1. A confirmation that could not be
    // booked keeps the pay-in pending and is tried again every kConfirmRetryMs (with also). also
    // (may be empty) joins the confirmation's transaction with the credits assigned, as the bill
    // meters of a stacked bill do.
    int64_t ConfirmPayIN(int64_t moneyId, bool bookMeters, const credit::JoinedWork& also = {}) override;
    int64_t RecordMoneyNotPaid(int32_t moneyType, const credit::JoinedWork& also = {}) override;
    credit::Booking PayINTaken(int32_t moneyType, const credit::JoinedWork& also = {}) override;
    credit::Booking ConfirmPayINTaken(int64_t moneyId, const credit::JoinedWork& also = {}) override;
    bool HasPendingPayin() const { return mPendingPayinId.load() != 0; }
    int64_t GetPendingPayinId() const { return mPendingPayinId.load(); }
    // Timed task: confirms the pending pay-in again when its confirmation failed.
    void RetryPendingPayin();

    // ---- payout ----------------------------------------------------------------------------------
    // The player's cash-out of amount credits (-1: everything): 0 started, -1 nothing can be paid
    // (also while the database is away: nothing of it could be recorded).
    int StartPayout(int64_t amount);
    // The hoppers (or the recycler) pay toPay credits when one of them is there to pay a cash-out
    // and the cash-out amount covers it: the hopper payout lock, "HOPER_CashoutButtonPressed";
    // false when none can.
    bool StartHopperPayout(int64_t toPay) override;
    // Cash-out of the whole cash-out amount by handpay: 0 started, 1 nothing to pay, -1 the
    // database is away.
    int StartHandpay();
    // 0 paid; -4 refused; -2 the transaction failed. Money a device is already paying (bills and
    // coins) whose booking the database never refused, but which a lost link kept from committing,
    // is booked again on the new connection (at most kTakenMoneyLinkRetries times): the pieces are
    // leaving the cabinet, and dropping the booking would leave them on the player's credit.
    int64_t PayOUT(int32_t moneyType, int64_t amount, int32_t creditType,
                   const credit::JoinedWork& also = {}) override;
    // Payouts of several money types in one transaction with also: all or nothing. A win paid by
    // hand goes in as a win (its transfer from the game account, the win meters and the
    // attendant-paid win meter of its name) and out as attendant money of its kind, in the same
    // transaction: it never touches the player's credit.
    credit::Booking PayOUTParts(const std::vector<credit::PayoutPart>& parts, const credit::JoinedWork& also = {},
                                const std::vector<credit::WinByHand>& wins = {}) override;
    // A device's payout already made (its pieces are gone): booked also while payouts are not
    // allowed, told as PayINTaken tells a coin.
    credit::Booking PayOUTTaken(int32_t moneyType, int64_t credits, const credit::JoinedWork& also = {}) override;
    // Gives back credits a device booked but did not pay and hands them to a handpay: 1 done (or
    // nothing to do), 0 failed (then the general lock is set for the attendant). also (may be
    // empty) joins the give-back's transaction with the amount.
    int AbortPaidCreditsAndStartHandpay(int64_t amount, int32_t creditType,
                                        const credit::JoinedWork& also = {}) override;
    // Non-restricted, cashable and the further kinds; with adjust through AdjustCashoutAmount.
    int64_t GetCashoutAmount(bool adjust) override;
    // Bookings a bounded wait gave up on whose commit's answer was lost: the database tells their
    // outcome once the link is back. A booking found out meanwhile leaves the list, and the credits
    // are read again. Main thread (the round automaton holds the round while any is left).
    bool HasBookingsInDoubt() override;

    int32_t GetLastMoneyType() const { return mLastMoneyType.load(); }
    int64_t GetLastMoneyAmount() const { return mLastMoneyAmount.load(); }
    // The credits of the last pay-in that was credited (confirmed at once, or its confirmation);
    // 0 before the first one. A pending pay-in is not credited yet and leaves it as it was.
    int64_t GetLastPayinCredits() const override { return mLastPayinCredits.load(); }

    // ---- settings read at Load -----------------------------------------------------------------
    int64_t GetPayinAlarm() const { return mPayinAlarm.load(); }
    int64_t GetPayoutAlarm() const { return mPayoutAlarm.load(); }
    // "PAYOUT_FORCE_HANDPAY_TRESHOLD_CENTS" as stored (cents; 0 off).
    int64_t GetForcedHandpayThresholdCents() const { return mForcedHandpayCents.load(); }
    // True when a cash-out of credits is above the forced-handpay threshold (compared exactly).
    bool IsAboveForcedHandpayThreshold(int64_t credits) const;
    // The available credit remembered at round start; 0 when the station had none.
    int64_t GetCreditMark() const { return mCreditMark.load(); }

protected:
    bool _CommitBetsInternal(const std::string& gameName, uint64_t roundId) override;
    bool _RestoreBetsInternal(const credit::CreditArray& committedBets, int64_t savedCredit,
                              const credit::CreditArray& savedBets, const credit::JoinedWork& also) override;
    int64_t _WinCreditsPayinInternal(const std::string& winName, int64_t amount, uint64_t roundId,
                                     const credit::JoinedWork& also) override;
    void OnRoundPaid(int64_t) override {}

private:
    struct PayinRun;
    struct PayoutRun;

    // The pay-ins of PayIN and PayINParts: a pending one (confirm 0) is of one part; creditsOut
    // takes the credits of the first part.
    credit::Booking BookPayins(const std::vector<credit::PayinPart>& parts, int32_t confirm, int64_t* creditsOut,
                               bool forced, const credit::JoinedWork& also);
    // ConfirmPayIN and ConfirmPayINTaken.
    credit::Booking BookConfirmation(int64_t moneyId, bool bookMeters, const credit::JoinedWork& also);
    // The payouts of PayOUT, PayOUTParts and PayOUTTaken (taken: the gate does not refuse it).
    credit::Booking BookPayouts(const std::vector<credit::PayoutPart>& parts, const credit::JoinedWork& also,
                                const std::vector<credit::WinByHand>& wins = {}, bool taken = false);
    // Runs task on the DB thread inside a transaction and waits for its final outcome; on the main
    // and draw threads at most the DB manager's bound (at once while the link is down), after which
    // a task not yet run is taken back. The credits are put back and read again when it did not
    // commit. True when it committed; *inDoubt (may be null) tells a booking whose outcome the
    // database tells only once the link is back (HasBookingsInDoubt until then).
    template <class F>
    bool RunMoneyTask(F&& task, bool* inDoubt = nullptr);
    // The same for a task that holds copies of all it uses (besides the manager's own members and
    // what it shares through a shared pointer): on the main and draw threads the wait ends at the
    // bound even while the task runs (a server fallen silent answers its request only when the
    // watchdog cuts it). The task then goes on by itself, its outcome not known yet, and the
    // booking counts as in doubt until the database tells it.
    template <class F>
    bool RunOwnMoneyTask(F task, bool* inDoubt = nullptr);
    template <bool kOwnsItsData, class F>
    bool RunMoneyTaskAs(F&& task, bool* inDoubt);
    // The caller runs on the main or draw thread, which never wait for the database without a bound.
    static bool OnPlayerThread();
    void KeepInDoubt(const TaskResult<int>& booking);
    // A booking taken back unrun because the database did not answer within the bound: in doubt
    // (the round waits) until a task queued after it has an answer.
    void KeepUnanswered(uint64_t booking);
    // At start-up: compares the meters that never reset with the station's money rows and logs
    // every difference once (the money is not changed).
    void CheckMetersAgainstRows();
    // The three balance meters over the credits' further kinds (DB thread, inside a task); nothing
    // when one cannot be read.
    std::optional<credit::CreditArray> ReadBalanceMeters();
    // Reads the three balance meters into the credits (DB thread, inside a task).
    void ReadBalanceInTask();
    // RefreshCredits(true) of the game client.
    void Refresh();
    // The sum of the credits as the database holds them when a booking starts (DB thread, inside
    // its task), with the meters as read in *start for BookedBalanceInTask. With the credit poll on
    // the credits are read from the meters. With it off (a round's settlement holds the credits
    // while the win is counted up) they are left as they are and the meters are read beside them,
    // so the balance a log line tells is still the database's.
    int64_t BalanceInTask(std::optional<credit::CreditArray>* start);
    // The same after the booking, in the same task. With the poll off the credits move by what the
    // booking moved on the balance meters since *start, and nothing else: money taken during a
    // settlement shows at once on the screen and to the host, while the win on its way stays out
    // of the credits until it is added after its own task (its meters moved in another task).
    int64_t BookedBalanceInTask(const std::optional<credit::CreditArray>& start);
    // What follows from the credits as read: the credit mark with "VirtualCreditSelectShow" when
    // credit arrived on an empty station, and the master's credit flag.
    void NoteCredits();

    // The pay-in and payout alarms through the master links.
    void SendAlarm(bool payout, int64_t credits, const std::string& moneyText);
    void AddEvent(const std::string& text, int64_t kind, int64_t value = 0);
    // The money text of credits ("12.50 EUR" without the currency: FormatMoney of CreditsToMoney).
    std::string MoneyText(int64_t credits) const;
    std::string MoneyTextOf(double money) const;
    std::string Currency() const;
    std::string CreditWord() const;
    std::string StationId() const;
    int64_t LogCode() const { return static_cast<int64_t>(GetActiveRoundId()); }
    IAdminKeyAccess* AdminKeys() const;
    void StartAttendantHandpay(int64_t amount, int32_t kind, const std::string& text);
    // True (logged, what names the cash-out) while the database is away: a new cash-out does not start.
    bool DatabaseAwayForCashout(const char* what) const;
    bool ActionHasHandler(const char* name) const;

    TDBManager* mpDBManager = nullptr;
    wsfwk_sdl2::TAppModule* mpMessages = nullptr;
    TCounterSystem* mpCounters = nullptr;
    TMoneyAcceptor* mpMoneyAcceptor = nullptr;
    TSystemDevices* mpSystemDevices = nullptr;
    ILedgerGame* mpClient = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpRetryTask = nullptr;   // owned by the task manager once added

    std::atomic<int64_t> mPendingPayinId{0};
    std::atomic<bool> mConfirmRetryDue{false};
    std::atomic<bool> mConfirmRetryBookMeters{true};
    credit::JoinedWork mConfirmRetryAlso;   // under mConfirmMutex
    std::atomic<int64_t> mCreditMark{0};
    std::atomic<bool> mPayinEnabled{true};
    std::atomic<bool> mPayoutEnabled{true};
    std::atomic<int32_t> mLastMoneyType{0};
    std::atomic<int64_t> mLastMoneyAmount{0};
    std::atomic<int64_t> mLastPayinCredits{0};
    std::atomic<int64_t> mPayoutAlarm{0};
    std::atomic<int64_t> mPayinAlarm{0};
    std::atomic<int64_t> mForcedHandpayCents{0};
    std::atomic<uint32_t> mKeyInTicks{0};
    // One confirmation at a time (the retry task and a device may both confirm).
    std::mutex mConfirmMutex;
    std::mutex mInDoubtMutex;
    std::vector<TaskResult<int>> mInDoubt;   // under mInDoubtMutex
    std::vector<TaskResult<int>> mUnanswered;   // the probes after unanswered bookings, under mInDoubtMutex
    bool mLoaded = false;
};
