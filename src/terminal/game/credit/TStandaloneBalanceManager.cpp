// The stand-alone ledger: set-up, payment gates, the credits read from the balance meters, the
// attendant key's quick turn and the helpers the bookings share.
#include "game/credit/TStandaloneBalanceManager.h"

#include <cinttypes>

#include "db/TDBManager.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/TimeSource.h"
#include "game/GameServices.h"
#include "game/credit/IAdminKeyAccess.h"
#include "game/credit/ILedgerGame.h"
#include "game/credit/LedgerTexts.h"
#include "game/credit/TStandaloneBalanceManagerTask.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/devices/TSystemDevices.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "game/meters/TCounterSystem.h"

using credit::CreditArray;

namespace {

// The locks that stop payments when the station becomes locked.
constexpr uint32_t kPaymentBlockingLocks[] = {
    TStandaloneBalanceManager::LOCK_OUT_OF_ORDER, TStandaloneBalanceManager::LOCK_DOORS,
    TStandaloneBalanceManager::LOCK_GENERAL,      TStandaloneBalanceManager::LOCK_ONLINE,
    TStandaloneBalanceManager::LOCK_HOPPER_PAYOUT, TStandaloneBalanceManager::LOCK_EXTERNAL_MEMORY,
    TStandaloneBalanceManager::LOCK_COUNTERS,     TStandaloneBalanceManager::LOCK_DATABASE_LOST,
};

// Reads one alarm limit for the station. A parameter whose text cannot be turned into a number, or
// whose number does not fit, throws; both cases end in a warning and 0, and SendAlarm takes 0 as
// no alarm. A mistyped setting therefore cannot stop Load.
int64_t ReadAlarm(TGameDBSrv* p, const std::string& station, const char* name)
{
    try {
        return p->GetParamInt(station, name);
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    Logf(LOG_WARN, 0, "Parameter %s holds no number; the alarm is off", name);
    return 0;
}

} // namespace

TStandaloneBalanceManager::TStandaloneBalanceManager() = default;

// The action listeners and the repeating task call back through a raw pointer to this ledger, so
// both are taken off the application before the object goes. mpRetryTask is set only when the
// application accepted the task in Load.
TStandaloneBalanceManager::~TStandaloneBalanceManager()
{
    if (gApplication) {
        gApplication->RemoveOwnerListeners(this, true);
        if (mpRetryTask)
            gApplication->RemoveTask(mpRetryTask, true);
    }
    mpRetryTask = nullptr;
}

// Finds the modules, sets up the ledger's locks, resets the payment state, reads the settings and
// finally hooks up the listeners and the retry task. Returns -1 before any lock or setting is
// touched when a needed module is missing, else 0. It may be called again: mLoaded keeps the
// one-time steps from being repeated.
int TStandaloneBalanceManager::Load(void* /*startData*/)
{
    mpDBManager = game::FindModuleAs<TDBManager>("DBManager1");
    mpCounters = game::FindModuleAs<TCounterSystem>(TCounterSystem::ModuleName);
    mpMessages = game::FindModule("LangMessages1");
    mpMoneyAcceptor = game::FindModuleAs<TMoneyAcceptor>(TMoneyAcceptor::ModuleName);
    // The system devices are left out of the needed list below: a station without them still
    // loads, so this pointer may stay null.
    mpSystemDevices = game::FindModuleAs<TSystemDevices>(TSystemDevices::ModuleName);
    mpClient = game::FindModuleAs<ILedgerGame>(ILedgerGame::ModuleName);
    const struct {
        const void* module;
        const char* name;
    } needed[] = {{mpDBManager, "DBManager1"},
                  {mpCounters, TCounterSystem::ModuleName},
                  {mpMessages, "LangMessages1"},
                  {mpMoneyAcceptor, TMoneyAcceptor::ModuleName},
                  {mpClient, "GameClient1"}};
    // This check must come before the locks are set up, because everything after it uses mpClient
    // and mpDBManager without asking again.
    for (const auto& m : needed) {
        if (!m.module) {
            Logf(LOG_ERROR, 0, "Balance manager: module %s is missing, the ledger cannot work", m.name);
            return -1;
        }
    }

    TLocks& locks = mpClient->GetLocks();
    locks.AddLock(11, LOCK_HANDPAY, TLocks::ADD_REPLACE, "Handpay lock", 304,
                  "Handpay is pending. Please wait for attendant.", "OnLockHandpay");
    locks.AddLock(12, LOCK_COUNTERS, TLocks::ADD_REPLACE, "Mechanical counters error", 306,
                  "Error advancing mechanical counters.", "OnLockCounters");
    // The handpay lock sets no condition of its own on being unlocked. The counters lock may go
    // only when the board and the counters report well.
    locks.SetUnlockCondition(LOCK_HANDPAY, [] { return true; });
    // The devices are looked up at each check instead of being captured, so the condition holds no
    // pointer that could outlive the module. Without the module there is nothing to report a
    // fault, and the lock may be released.
    locks.SetUnlockCondition(LOCK_COUNTERS, [] {
        TSystemDevices* devices = game::FindModuleAs<TSystemDevices>(TSystemDevices::ModuleName);
        return !devices || devices->IsBoardAndCountersOk();
    });

    // Both gates are opened here without posting an action. DisablePaymentsOnError at the end of
    // Load then closes those the settings do not allow in error: with the defaults pay-in closes
    // and payout stays open, until EnablePayments is called.
    mPayoutEnabled = true;
    mPayinEnabled = true;
    mLastMoneyType = 0;
    mLastMoneyAmount = 0;
    mCreditMark = 0;
    mPendingPayinId = 0;
    mConfirmRetryDue = false;
    mKeyInTicks = 0;
    mPayinAlarm = 0;
    mPayoutAlarm = 0;

    // The settings of the ledger. The parameter manager reads and creates them itself; the two
    // alarms are per-station values read straight from the database.
    const wsfwk_sdl2::TAppParam* toCredit =
        game::GetOrSet("BILL_CURRENCY_TO_CREDIT", "1", "Conversion To Credit",
                       "Value in money for BILL_CREDIT_TO_CURRENCY credits (numerator of the denomination)",
                       game::kReadAllStoreGlobal, true);
    const wsfwk_sdl2::TAppParam* toMoney =
        game::GetOrSet("BILL_CREDIT_TO_CURRENCY", "1", "Conversion To Money",
                       "Credits for BILL_CURRENCY_TO_CREDIT money (denominator of the denomination)",
                       game::kReadAllStoreGlobal, true);
    // The credit side goes first, the money side second. With BILL_CREDIT_TO_CURRENCY 20 and
    // BILL_CURRENCY_TO_CREDIT 1, 20 credits stand for 1 unit of money. A parameter that is not
    // there counts as 1, which makes one credit one unit.
    mpClient->SetCoefficients(toMoney ? toMoney->AsInt(1) : 1, toCredit ? toCredit->AsInt(1) : 1);
    const wsfwk_sdl2::TAppParam* outOfOrder =
        game::GetOrSet("OUT_OF_ORDER", "0", "Playboard out of order",
                       "The playboard can be locked with this parameter - in case of failure.",
                       game::kReadAllStoreGroup, true);
    // The setting only sets the lock here; a value of 0 does not take off a lock that is already
    // there.
    if (outOfOrder && outOfOrder->AsInt(0) != 0)
        locks.Lock(LOCK_OUT_OF_ORDER);
    const wsfwk_sdl2::TAppParam* threshold = game::GetOrSet(
        "PAYOUT_FORCE_HANDPAY_TRESHOLD_CENTS", "0", "Force Handpay Treshold",
        "Value in cents, if set(<>0) handpay will be issued for higher amounts. Use STR value!",
        game::kReadAllStoreGroup, true);
    // Taken once per Load: IsAboveForcedHandpayThreshold works with this copy, so a later change
    // of the parameter counts only after the next Load.
    mForcedHandpayCents = threshold ? threshold->AsInt(0) : 0;
    // The result is not needed: this call and the next make sure that the two parameters exist
    // with their defaults. Their values are read afresh wherever they matter, with the same
    // defaults (0 for pay-in, 1 for payout), which must be kept in step with the ones here.
    game::GetOrSet("ALLOW_PAYIN_WHILE_ERROR", "0", "Allow Payins While in Error",
                   "If the machine accepts payins while in error. Note that billacceptor might stil get disabled if "
                   "you say true here.",
                   game::kReadAllStoreGlobal, true);
    game::GetOrSet("ALLOW_PAYOUT_WHILE_ERROR", "1", "Allow Payouts While in Error",
                   "If the machien accepts payout while in error. Values: 1=true, 0=false", game::kReadAllStoreGlobal,
                   true);
    const std::string station = StationId();
    // The call waits for the task, so both alarms are in place before Load goes on.
    mpDBManager->ExecuteSync<TGameDBSrv>([this, station](TGameDBSrv* p, ledgertask::Stmt&, ledgertask::Tr&) {
        mPayinAlarm = ReadAlarm(p, station, "PAY_IN_ALARM");
        mPayoutAlarm = ReadAlarm(p, station, "PAY_OUT_ALARM");
    });
    // Made on the first Load only, since it is a start-up comparison.
    if (!mLoaded)
        CheckMetersAgainstRows();

    // On a second Load the listeners and the task are already there; adding them again would
    // handle each key turn twice and run two retry tasks.
    if (gApplication && !mLoaded) {
        gApplication->AddActionListener(
            "OnAdminKeyIn", new wsfwk_sdl2::TahMember<TStandaloneBalanceManager>(this, &TStandaloneBalanceManager::OnAdminKeyIn),
            wsfwk_sdl2::AHT_MAIN);
        gApplication->AddActionListener(
            "OnAdminKeyOut",
            new wsfwk_sdl2::TahMember<TStandaloneBalanceManager>(this, &TStandaloneBalanceManager::OnAdminKeyOut),
            wsfwk_sdl2::AHT_MAIN);
        auto* task = new wsfwk_sdl2::TtthMember<TStandaloneBalanceManager, void>(
            this, &TStandaloneBalanceManager::RetryPendingPayin, kConfirmRetryMs,
            wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER, "TStandaloneBalanceManager::RetryPendingPayin, 5000");
        // The application keeps the task once it has accepted it, and the pointer serves to remove
        // it in the destructor. A task that was not accepted still belongs to this code and is
        // deleted here.
        if (gApplication->AddTask(task, 0))
            mpRetryTask = task;
        else
            delete task;
    }
    mLoaded = true;
    DisablePaymentsOnError();
    return 0;
}

namespace {

// A meter's twin the station never resets, which counts every booking of the meter since the
// station's rows began: what the money rows are compared with.
struct MeterSum {
    const char* name;
    // The compared amount is plus less minus, so that a net figure such as win less bet can be set
    // against a single sum of the rows.
    CounterId plus;
    CounterId minus;   // 0: none
};

} // namespace

// Compares four lifetime meters with the sums of the station's money rows and logs each
// difference. It corrects nothing. Both sides are read in one database task, so that they describe
// the same state; reading them in separate tasks could report a booking made in between as a
// difference.
void TStandaloneBalanceManager::CheckMetersAgainstRows()
{
    const std::string station = StationId();
    // The order of these entries must match fromRows below, because the two are compared by index.
    const MeterSum sums[] = {{"Total In (51)", -1, 0},
                             {"Total Out (52)", -2, 0},
                             {"Total Win (54) less Total Bet (53)", -4, -3},
                             {"Electronic Total In (500)", -8, 0}};
    int64_t meters[4] = {0, 0, 0, 0};
    TGameDBSrv::MoneyTotals rows;
    bool read = false;
    mpDBManager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv* p, ledgertask::Stmt&, ledgertask::Tr&) {
        // Cleared at the start of the task and set only at its end, so the flag is true only when
        // every meter and the row totals were read in that run.
        read = false;
        const auto meter = [&](CounterId id) {
            int64_t value = 0;
            // The answer -4 is treated as a meter that could not be read and becomes INT64_MIN, a
            // mark that stays apart from a real 0. With other answers the value counts as it
            // stands, 0 if the call left it alone.
            return p->GetCounter(station, id, &value) == -4 ? INT64_MIN : value;
        };
        for (size_t i = 0; i < 4; ++i) {
            const int64_t plus = meter(sums[i].plus);
            const int64_t minus = sums[i].minus != 0 ? meter(sums[i].minus) : 0;
            // One unread meter gives up the whole comparison: the exception leaves the task before
            // read is set, and the caller logs that no comparison was made.
            if (plus == INT64_MIN || minus == INT64_MIN)
                throw RollbackTransaction("meter not read");
            // For the net entry, a win meter of 700 and a bet meter of 1000 give -300, which is
            // compared with rows.gameNet.
            meters[i] = plus - minus;
        }
        rows = p->GetMoneyTotals(station);
        read = true;
    });
    if (!read) {
        Logf(LOG_WARN, 0, "Meters: the start-up comparison with the money rows could not be made");
        return;
    }
    // Aborted payouts are taken off the paid-out rows before they are compared: rows of 500 out
    // with 50 aborted must meet a Total Out meter of 450.
    const int64_t fromRows[4] = {rows.in, rows.out - rows.payoutAborts, rows.gameNet, rows.keyIn};
    for (size_t i = 0; i < 4; ++i)
        if (meters[i] != fromRows[i])
            Logf(LOG_ERROR, 0,
                 "Meters: %s counts %" PRId64 " credits, the station's money rows %" PRId64 " (difference %" PRId64
                 "). Nothing is changed.",
                 sums[i].name, meters[i], fromRows[i], meters[i] - fromRows[i]);
}

void TStandaloneBalanceManager::EnablePayments()
{
    EnablePayin();
    EnablePayout();
}

// Closes each gate unless its setting allows that direction in error. It never opens one; a gate
// closed here stays closed until it is enabled again.
void TStandaloneBalanceManager::DisablePaymentsOnError()
{
    if (game::ParamInt("ALLOW_PAYIN_WHILE_ERROR", game::kReadAll, 0) == 0)
        DisablePayin();
    if (game::ParamInt("ALLOW_PAYOUT_WHILE_ERROR", game::kReadAll, 1) == 0)
        DisablePayout();
}

void TStandaloneBalanceManager::EnablePayin()
{
    // exchange hands back the former value in the same step, so the action is posted only on a
    // real change, and only once even when two threads enable at the same time. The other three
    // gate methods work alike.
    if (!mPayinEnabled.exchange(true))
        game::PostAction("OnPayinEnable", 0);
}

void TStandaloneBalanceManager::DisablePayin()
{
    if (mPayinEnabled.exchange(false))
        game::PostAction("OnPayinDisable", 0);
}

void TStandaloneBalanceManager::EnablePayout()
{
    if (!mPayoutEnabled.exchange(true))
        game::PostAction("OnPayoutEnable", 0);
}

void TStandaloneBalanceManager::DisablePayout()
{
    if (mPayoutEnabled.exchange(false))
        game::PostAction("OnPayoutDisable", 0);
}

bool TStandaloneBalanceManager::CanPayIn()
{
    if (!mPayinEnabled || !mpClient || mpClient->IsDemo())
        return false;
    // The gate alone is not enough: these locks refuse pay-in even while mPayinEnabled is true.
    const TLocks& locks = mpClient->GetLocks();
    // Money the database cannot record is not taken in (money already taken, a stacked bill or a
    // coin, is booked as forced). Payouts stay allowed: coins a hopper pays out are booked even then.
    return !locks.IsLocked(LOCK_COUNTERS) && !locks.IsLocked(LOCK_DOORS) && !locks.IsLocked(LOCK_OUT_OF_ORDER) &&
           !locks.IsLocked(LOCK_DATABASE_LOST);
}

// With no lock the answer is yes at once. Otherwise the setting must allow payouts in error, and
// the acceptor must find that the locks present spare the payout. A missing client or acceptor
// means no.
bool TStandaloneBalanceManager::LocksAllowCashOut(int lockLevel)
{
    if (lockLevel == 0)
        return true;
    if (!mpClient || !mpMoneyAcceptor || game::ParamInt("ALLOW_PAYOUT_WHILE_ERROR", game::kReadAll, 1) == 0)
        return false;
    // A validator whose link is down takes no money in; it does not keep the player's credit.
    return mpMoneyAcceptor->LocksSparePayout(mpClient->GetLocks());
}

bool TStandaloneBalanceManager::CanPayOut()
{
    if (!mPayoutEnabled || !mpClient || mpClient->IsDemo())
        return false;
    const TLocks& locks = mpClient->GetLocks();
    return !locks.IsLocked(LOCK_COUNTERS) && !locks.IsLocked(LOCK_DOORS) && !locks.IsLocked(LOCK_OUT_OF_ORDER);
}

// Looks for the first lock of the blocking list, disables the game and posts one action, however
// many of them are set. Locks outside the list, such as the handpay lock, leave the game as it is.
// The level is only passed on with the action.
void TStandaloneBalanceManager::OnClientLocked(uint8_t level)
{
    if (!mpClient)
        return;
    const TLocks& locks = mpClient->GetLocks();
    for (uint32_t id : kPaymentBlockingLocks) {
        if (locks.IsLocked(id)) {
            mpClient->DisableGame();
            game::PostAction("ClientLockDisablePay", level);
            return;
        }
    }
}

// Sets the mark NoteCredits tests. Called with nothing available it stores 0, which lets the next
// credit post its action; with credit on hand it keeps that action quiet.
void TStandaloneBalanceManager::RememberAvailableCredits()
{
    mCreditMark = GetAvailableCredits().Sum();
}

// Clamps a copy, so the caller's array is unchanged. The credits' mutex is recursive, which lets
// SetCredits take it again under the lock held here.
void TStandaloneBalanceManager::SetCreditsClamped(const CreditArray& credits)
{
    ScopedLock lock(&GetCreditsProperty());
    CreditArray clamped = credits;
    clamped.ClampNegatives();
    SetCredits(clamped);
}

// ------------------------------------------------------------------ credits

std::optional<CreditArray> TStandaloneBalanceManager::ReadBalanceMeters()
{
    // The meters are read before the credits are locked: the credits' lock is never held while
    // the counter system enters the database. A booking that holds the credits over its task runs
    // on this same DB thread, so its meters and credits still move together.
    const int64_t restricted = mpCounters->GetCounter(mpClient->GetRestrictedCreditType(), nullptr, true, 0);
    const int64_t nonRestricted = mpCounters->GetCounter(mpClient->GetNonRestrictedCreditType(), nullptr, true, 0);
    const int64_t cashable = mpCounters->GetCounter(mpClient->GetCashableCreditType(), nullptr, true, 0);
    // A meter that cannot be read answers -1: that is no credit value, so nothing changes.
    if (restricted < 0 || nonRestricted < 0 || cashable < 0) {
        Logf(LOG_WARN, LogCode(),
             "Balance meters could not be read (restricted %" PRId64 ", non-restricted %" PRId64 ", cashable %" PRId64
             "); the credits stay as they were",
             restricted, nonRestricted, cashable);
        // No value at all, rather than zeros: zeros would look like an empty credit and wipe what
        // the player has.
        return std::nullopt;
    }
    // Starts from the present credits and replaces the three kinds with the meters' values.
    CreditArray meters = GetCreditsProperty().Get();
    meters.Ref(credit::RESTRICTED) = restricted;
    meters.Ref(credit::NON_RESTRICTED) = nonRestricted;
    meters.Ref(credit::CASHABLE) = cashable;
    return meters;
}

// Fetches the credits again under the lock and puts in only the three kinds read. The array from
// ReadBalanceMeters was filled from a copy taken before this lock, so it is not written back
// whole.
void TStandaloneBalanceManager::ReadBalanceInTask()
{
    const std::optional<CreditArray> meters = ReadBalanceMeters();
    if (!meters)
        return;
    ScopedLock lock(&GetCreditsProperty());
    CreditArray credits = GetCreditsProperty().Get();
    for (int kind : {credit::RESTRICTED, credit::NON_RESTRICTED, credit::CASHABLE})
        credits.Ref(kind) = meters->Get(kind);
    SetCredits(credits);
}

// Returns 1 when no read was asked for (no client, no database manager, or polling switched off)
// and 0 otherwise. A 0 does not say that new credits arrived: the read may have run out of time,
// found an unreadable meter or still be queued.
int TStandaloneBalanceManager::getClientCredits(bool sync)
{
    if (!mpClient || !mpDBManager || !mpClient->IsCreditPollEnabled())
        return 1;
    // Captures only this and is copied into the task, so a read that starts after the bounded wait
    // has ended does not touch this call's stack.
    auto read = [this](TGameDBSrv*, ledgertask::Stmt&, ledgertask::Tr&) { ReadBalanceInTask(); };
    if (sync && OnPlayerThread())
        // The main and draw threads wait within a bound; a read not made in time leaves the credits
        // as they were, and the next read brings them.
        mpDBManager->ExecuteSync<TGameDBSrv, int>(
            [read](TGameDBSrv* p, ledgertask::Stmt& st, ledgertask::Tr& tr) {
                read(p, st, tr);
                return 0;
            },
            -1, mpDBManager->BoundedWaitMs());
    else if (sync)
        mpDBManager->ExecuteSync<TGameDBSrv>(read);
    else
        mpDBManager->ExecuteAsync<TGameDBSrv>(read);
    // Inside a database task the credits may still be rolled back: what follows from them waits
    // for the caller's own read after the commit.
    if (!mpDBManager->IsDBThread())
        NoteCredits();
    return 0;
}

bool TStandaloneBalanceManager::OnPlayerThread()
{
    return gApplication && (gApplication->IsMainThread() || gApplication->IsDrawThread());
}

// Keeps a copy of the booking's result; HasBookingsInDoubt asks it for the outcome later. The
// lists are shared between threads, hence the mutex.
void TStandaloneBalanceManager::KeepInDoubt(const TaskResult<int>& booking)
{
    Logf(LOG_ERROR, LogCode(),
         "A booking's commit was cut off with the database link (task %" PRIu64 "): whether it was booked is found "
         "out once the database is back, and the round waits for it",
         booking.Id());
    std::lock_guard<std::mutex> lock(mInDoubtMutex);
    mInDoubt.push_back(booking);
}

// Unlike KeepInDoubt, this concerns a booking that never ran, so its number serves only the log.
// What is kept and asked later is a new empty task.
void TStandaloneBalanceManager::KeepUnanswered(uint64_t booking)
{
    if (!mpDBManager)
        return;
    // A task that does nothing, queued behind the unanswered work: its outcome is the database's
    // first answer (or the manager's stop).
    TaskResult<int> probe = mpDBManager->Submit<TGameDBSrv, int>(
        [](TGameDBSrv*, ledgertask::Stmt&, ledgertask::Tr&) { return 0; }, -1, false, false);
    Logf(LOG_ERROR, LogCode(),
         "A booking was taken back unrun (task %" PRIu64 "): the database left the work before it unanswered; nothing "
         "was booked, and the round waits until the database answers",
         booking);
    std::lock_guard<std::mutex> lock(mInDoubtMutex);
    mUnanswered.push_back(probe);
}

// Drops the entries whose outcome is now known and tells whether others remain. Asking is what
// clears the lists, so it has to be called repeatedly while a round is held. With two bookings
// kept and one settled, the credits are refreshed, yet the answer is still true.
bool TStandaloneBalanceManager::HasBookingsInDoubt()
{
    size_t known = 0;
    bool left = false;
    {
        std::lock_guard<std::mutex> lock(mInDoubtMutex);
        for (auto it = mUnanswered.begin(); it != mUnanswered.end();) {
            // Any outcome other than NotKnownYet settles a probe, a failed one too: what matters
            // is that the database manager has answered, not that the task succeeded.
            if (it->Outcome() == TaskOutcome::NotKnownYet) {
                ++it;
                continue;
            }
            Logf(LOG_WARN, LogCode(), "The database answers again (task %" PRIu64 "): the round goes on", it->Id());
            it = mUnanswered.erase(it);
            ++known;
        }
        for (auto it = mInDoubt.begin(); it != mInDoubt.end();) {
            if (it->Outcome() == TaskOutcome::NotKnownYet) {
                ++it;
                continue;
            }
            Logf(LOG_WARN, LogCode(), "The booking of task %" PRIu64 " cut off with the database link was %s",
                 it->Id(), it->Committed() ? "committed" : "not committed");
            // The entry is logged before it is erased, because the iterator is no longer valid
            // afterwards; erase gives the next one to look at.
            it = mInDoubt.erase(it);
            ++known;
        }
        // Worked out while the mutex is still held, so that it matches the lists just cleaned. The
        // refresh below runs after the mutex is released, since it may lead into database work.
        left = !mInDoubt.empty() || !mUnanswered.empty();
    }
    // What the booking did to the balance meters is the database's: the credits are read again.
    if (known > 0 && mpClient)
        mpClient->RefreshCredits(false);
    return left;
}

// Follows up a change of credit in two independent ways: an action when credit appears while no
// bet credit is chosen, and a flag on the current link when there is credit and the station has no
// lock.
void TStandaloneBalanceManager::NoteCredits()
{
    const int64_t available = GetAvailableCredits().Sum();
    if (available >= 1 && mpClient->GetBetCredit() == 0) {
        int64_t none = 0;
        // Succeeds only while the mark is 0, so a row of reads posts one action. With 250
        // available and mark 0, the mark becomes 250 and the action goes out; a later read of 300
        // finds 250 and stays quiet until the mark is 0 again.
        if (mCreditMark.compare_exchange_strong(none, available))
            game::PostAction("VirtualCreditSelectShow", 0);
    }
    if (available >= 1 && mpClient->GetLocks().GetLockLevel() == 0) {
        if (auto* rng = game::FindModuleAs<TRNGManager>("RNGManager1"))
            whclient_SetCreditChangedFlag(rng->GetCurrentLink().get());
    }
}

void TStandaloneBalanceManager::Refresh()
{
    if (mpClient)
        mpClient->RefreshCredits(true);
}

// Restricted credit cannot be cashed out and is taken off the sum: 100 cashable, 30 non-restricted
// and 50 restricted give 180 - 50 = 130. Bets on the table are not deducted here. Without adjust
// the plain amount is returned, past the AdjustCashoutAmount hook.
int64_t TStandaloneBalanceManager::GetCashoutAmount(bool adjust)
{
    const CreditArray credits = GetCredits();
    const int64_t amount = credits.Sum() - credits.Get(credit::RESTRICTED);
    return adjust ? AdjustCashoutAmount(amount) : amount;
}

bool TStandaloneBalanceManager::IsAboveForcedHandpayThreshold(int64_t credits) const
{
    if (!mpClient)
        return false;
    // Both coefficients start at 1, so the comparison has usable values even if the client leaves
    // them unset.
    int64_t creditCoefficient = 1, moneyCoefficient = 1;
    mpClient->GetCoefficients(&creditCoefficient, &moneyCoefficient);
    return credit::ExceedsCents(credits, mForcedHandpayCents.load(), creditCoefficient, moneyCoefficient);
}

// ------------------------------------------------------------------ attendant key

void TStandaloneBalanceManager::OnAdminKeyIn()
{
    const uint32_t now = MyUtils::GetTicks();
    // 0 is kept to mean that no key has been turned in, so a tick count that happens to be 0 is
    // stored as 1.
    mKeyInTicks = now != 0 ? now : 1;
}

// Releases a fixed set of locks when the key leaves within kQuickTurnMs of the last key-in. A
// slower turn, or a key-out with no key-in before it, does nothing.
void TStandaloneBalanceManager::OnAdminKeyOut()
{
    uint32_t stamp = mKeyInTicks.load();
    if (stamp == 0 || !mpClient || MyUtils::TimeElapsed(stamp, kQuickTurnMs, false))
        return;
    // A quick turn unlocks the station only for a key that may do so.
    IAdminKeyAccess* keys = AdminKeys();
    if (!keys || !keys->RemovedKeyMayUnlockStation()) {
        Logf(LOG_WARN, LogCode(), "Quick key turn ignored: the key has no right to unlock the station");
        return;
    }
    // Only the locks named here are released. Others, such as the counters, handpay or lost
    // database lock, stay and keep their own way of being cleared.
    TLocks& locks = mpClient->GetLocks();
    locks.Unlock(LOCK_USER);
    locks.Unlock(LOCK_GENERAL);
    locks.Unlock(LOCK_ONLINE);
    // The doors are a group of locks with its own object, so they are released through it; a group
    // that is not found is skipped.
    if (TLocks* doors = locks.GetGroupById(LOCK_DOORS))
        doors->UnlockTop();
    locks.Unlock(LOCK_HOPPER_ERROR);
}

// ------------------------------------------------------------------ shared helpers

IAdminKeyAccess* TStandaloneBalanceManager::AdminKeys() const
{
    // Looked up on each call and not kept, so callers must check for null each time.
    return IAdminKeyAccess::Find(gApplication);
}

// The caller gets no answer: without an attendant key system the handpay is not started, and only
// the log tells.
void TStandaloneBalanceManager::StartAttendantHandpay(int64_t amount, int32_t kind, const std::string& text)
{
    IAdminKeyAccess* keys = AdminKeys();
    if (!keys) {
        Logf(LOG_ERROR, LogCode(), "Handpay of %" PRId64 " %s cannot start: there is no attendant key system", amount,
             CreditWord().c_str());
        return;
    }
    keys->StartHandpay(amount, kind, text);
}

bool TStandaloneBalanceManager::ActionHasHandler(const char* name) const
{
    if (!gApplication)
        return false;
    wsfwk_sdl2::TAction* action = gApplication->GetAction(name);
    if (!action)
        return false;
    // A registered action may still have nobody listening, so its four handler queues are asked
    // one by one; one handler in any of them is enough.
    for (int queue = 0; queue < 4; ++queue)
        if (action->HasHandlers(queue))
            return true;
    return false;
}

void TStandaloneBalanceManager::AddEvent(const std::string& text, int64_t kind, int64_t value)
{
    // The event takes a 32-bit value, so callers must hand in amounts that fit int32_t. Without a
    // client the event is dropped.
    if (mpClient)
        mpClient->AddGameEvent(text, kind, static_cast<int32_t>(value));
}

std::string TStandaloneBalanceManager::MoneyText(int64_t credits) const
{
    // Without a client there is no denomination to convert with, and the credits are shown one to
    // one as money.
    return MyUtils::FormatMoney(mpClient ? mpClient->CreditsToMoney(credits) : static_cast<double>(credits));
}

std::string TStandaloneBalanceManager::MoneyTextOf(double money) const
{
    return MyUtils::FormatMoney(money);
}

std::string TStandaloneBalanceManager::Currency() const
{
    if (!gApplication)
        return {};
    const wsfwk_sdl2::TAppParam* p = gApplication->GetParam("BILL_CURRENCY", game::kReadAll);
    return p ? p->GetValue() : std::string();
}

std::string TStandaloneBalanceManager::CreditWord() const
{
    return mpClient ? mpClient->GetCreditName(true) : std::string("credit");
}

std::string TStandaloneBalanceManager::StationId() const
{
    return gApplication ? gApplication->GetAppId() : std::string();
}

// Sends the alarm once a single movement reaches the limit for its direction. The limit is in
// credits and is itself included: with 5000 set, 4999 stays silent and 5000 is reported. The short
// message states credits; the two scripts get the money text and the currency.
void TStandaloneBalanceManager::SendAlarm(bool payout, int64_t credits, const std::string& moneyText)
{
    const int64_t alarm = payout ? mPayoutAlarm.load() : mPayinAlarm.load();
    if (alarm <= 0 || credits < alarm)
        return;
    const std::string station = StationId();
    const std::string word = CreditWord();
    auto* rng = game::FindModuleAs<TRNGManager>("RNGManager1");
    // Held in a local so that the link stays alive while its raw pointer is in use. The short
    // message goes over the current link, the scripts over the default one.
    MasterLinkPtr current = rng ? rng->GetCurrentLink() : nullptr;
    whclient_SendSMSInfof(current.get(), payout ? "%s\npaid out\n%" PRId64 "\n%s." : "%s\npaid in\n%" PRId64 "\n%s.",
                          station.c_str(), credits, word.c_str());
    MasterLinkPtr master = rng ? rng->GetDefaultLink() : nullptr;
    // Every value goes to the master's shell as one quoted word (see NotificationCommand).
    const std::string text = station + (payout ? " paid out " : " paid in ") + moneyText + " " + Currency();
    const char* subject = payout ? "Payout warining" : "Payin warining";
    whclient_RunScriptDetach(master.get(),
                             credit::NotificationCommand(text, "/WheelHost/send_sms_to_all_event.sh", subject));
    whclient_RunScriptDetach(master.get(),
                             credit::NotificationCommand(text, "/WheelHost/send_email_to_all_event.sh", subject));
}
