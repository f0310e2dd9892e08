/*
 * Carries out electronic transfers between host and station, the lock that goes with them and the
 * cash-outs offered to the host. The host's request is checked, then committed as stored text plus
 * a status, and a worker thread takes it up, finishes it and raises 0x69 until the host
 * acknowledges. Because text and status are stored parameters, a transfer survives a restart and
 * is picked up again. The request side and the worker meet at two mutexes: one decides whether a
 * cancel or the booking comes first, the other whether a cash-out belongs to the host or is paid
 * by the station.
 */
#include "sas/TSASAFTEngine.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "sas/SASMeterIds.h"
#include "sas/TSASLink.h"
#include "sas/TSASModule.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
// The largest amount that ten decimal digits can hold, the width of a transfer's amount fields.
constexpr uint64_t kAftMaxCents = 9999999999ull;
constexpr int kAftReadAllWriteStation = 1 | 2 | 4 | 8 | (8 << 4);
} // namespace

TSASAFTEngine::TSASAFTEngine(TSASModule& module, bool startWorker) : mModule(module), mHistory(module)
{
    wsfwk_sdl2::TApplication* app = module.GetApplication() != nullptr ? module.GetApplication() : gApplication;
    if (app != nullptr)
        mpBillAcceptorParam = app->GetOrSet("AFT_BILL_ACCEPTOR_ENABLED", "1", "AFT Bill Acceptor Enabled",
                      "AFt persistent value if bill acceptor enabled", kAftReadAllWriteStation, false);
    // Where a module without a ledger of its own keeps the marker of a booked transfer (kept as
    // it is when it exists: it may name a transfer booked before a stop).
    if (app != nullptr)
        app->GetOrSet("AFT_BOOKED_TRANSFER", "", "AFT booked transfer", "The transfer whose money was booked last",
                      kAftReadAllWriteStation, true);
    mModule.GetStateStore()->SetAFTHostCashoutFlag(0);
    // The hooks capture this object, so the destructor has to take them back. The first only
    // forgets a lock still waiting for its conditions; the second ends the lock.
    mModule.SetAFTLockHooks([this] { mPendingConditions = 0; }, [this] { CancelLock(); });
    if (startWorker) {
        // A transfer ended before the stop counts as acknowledged. One committed and not yet ended
        // stays committed: the first pass finds out whether its money moved (the marker kept with
        // the money) and ends it without booking it again, or books it now.
        std::string current;
        mModule.GetParamText("AFT_CURRENT_TRANSACTION", &current);
        if (current.empty() || GetTransferStatus() != kSent040)
            mModule.CreateParam("AFT_TRANSFER_STATUS", "0", true, 0);
        else
            Logf(sas::kLogWarn, 0, "AFT: a transfer committed before the stop is finished now");
        // Started last, when the handle, the hooks and the stored status are ready for its first
        // pass.
        mWorker = std::thread([this] { WorkTask(); });
    }
}

// The worker is joined before the hooks are removed and while the members still exist, since its
// passes use both.
TSASAFTEngine::~TSASAFTEngine()
{
    Stop();
    mModule.SetAFTLockHooks(nullptr, nullptr);
}

void TSASAFTEngine::Stop()
{
    // Set before the waiters are woken. Each notification is preceded by taking the waiter's
    // mutex, so a waiter either sees the flag when it tests its condition or is already asleep and
    // gets the call. A second call does no harm, because the thread is joined only once.
    mStop = true;
    Wake();
    {
        // A host cash-out wait ends at once too.
        std::lock_guard<std::mutex> lock(mCashoutMutex);
        mCashoutCv.notify_all();
    }
    if (mWorker.joinable())
        mWorker.join();
}

void TSASAFTEngine::Wake()
{
    {
        std::lock_guard<std::mutex> lock(mWakeMutex);
        // Remembers a wake that arrives while a pass is running, so the next wait returns at once
        // instead of losing it.
        mWoken = true;
    }
    mWakeCv.notify_one();
}

void TSASAFTEngine::WorkTask()
{
    // Stop may come from the main thread itself: a hook the main loop has not taken is then given
    // up instead of waited for.
    TSASModuleIF::ScopedWaitGiveUp giveUp(&mStop);
    while (!mStop.load() && !mModule.IsCloseRequested()) {
        WorkPass();
        std::unique_lock<std::mutex> lock(mWakeMutex);
        // The time limit is needed as well as the wake: timers, link state and credits change
        // without anyone calling Wake, and each pass looks at them again.
        mWakeCv.wait_for(lock, std::chrono::milliseconds(100), [this] { return mWoken || mStop.load(); });
        mWoken = false;
    }
}

bool TSASAFTEngine::ParamIs(const char* name, const char* value)
{
    return mModule.IsParamEqual(name, value);
}

// Present tells a stored 0 from a missing parameter, both of which return 0.
uint64_t TSASAFTEngine::ParamU64(const char* name, bool* present)
{
    uint64_t value = 0;
    const bool found = mModule.GetParamInt64(name, &value) == 1;
    if (present != nullptr)
        *present = found;
    return found ? value : 0;
}

int TSASAFTEngine::GetTransferStatus()
{
    int state = 0;
    mModule.GetParamInt("AFT_TRANSFER_STATUS", &state);
    return state;
}

bool TSASAFTEngine::IsInHouseEnabled()
{
    return ParamIs("AFT_SUPPORTED", "1") && ParamIs("AFT_INHOUSE_ENABLED", "1");
}

bool TSASAFTEngine::IsBonusEnabled()
{
    return ParamIs("AFT_SUPPORTED", "1") && ParamIs("AFT_BONUS_ENABLED", "1");
}

void TSASAFTEngine::SetBillAcceptorParam(bool enabled)
{
    // Through the handle: the money acceptor follows this parameter's stored value.
    if (mpBillAcceptorParam == nullptr)
        return;
    mpBillAcceptorParam->SetValue(enabled ? "1" : "0");
    // Save reports failure by throwing a text. It is caught here because this runs on the worker
    // too, where an escaping exception would end the process.
    try {
        mpBillAcceptorParam->Save();
    } catch (const char* why) {
        Logf(LOG_ERROR, 0, "SAS: AFT_BILL_ACCEPTOR_ENABLED not saved: %s", why);
    }
}

// Without the handle the acceptor counts as not held, so RunLockDuties does not try to release it
// on each pass.
bool TSASAFTEngine::IsBillAcceptorHeld() const
{
    return mpBillAcceptorParam != nullptr && mpBillAcceptorParam->AsString() == "0";
}

// ---- request side ---------------------------------------------------------------------------------

void TSASAFTEngine::ApplyStoredTransferFlags(TAFTTransaction& record)
{
    // A request without bit 0 gives up its own flags for the remembered ones, cut to the bits of
    // 0x4B: a stored 0xC3 becomes 0x43. With nothing remembered the flags become 0.
    if ((record.transferFlags & 0x01) == 0)
        record.transferFlags = static_cast<uint8_t>(ParamU64("AFT_TRANSFER_FLAGS") & 0x4B);
}

// On refusal the status to report is left in the record and nothing else is kept. On success the
// text is only prepared; CommitPending must follow to store it. The order of the tests decides
// which status the host sees when several apply.
bool TSASAFTEngine::AcceptTransferRequest(TAFTTransaction& record)
{
    auto refuse = [&](uint8_t status) {
        record.transferStatus = status;
        return false;
    };
    switch (record.transferType) {
    case 0x00:
        // A disabled kind of money is refused only when its amount is not zero, so a plain
        // cashable transfer passes with both others disabled.
        if ((!ParamIs("AFT_RESTRICTED_ENABLED", "1") && TAFTTransaction::AmountOf(record.restricted) != 0) ||
            (!ParamIs("AFT_NONRESTRICTED_ENABLED", "1") && TAFTTransaction::AmountOf(record.nonRestricted) != 0))
            return refuse(0xC1);
        break;
    case 0x10:
    case 0x11:
        if (!IsBonusEnabled())
            return refuse(0xC1);
        break;
    case 0x80:
    case 0x90:
        if (!IsInHouseEnabled())
            return refuse(0xC1);
        break;
    default:
        return refuse(0xC1);
    }
    if ((record.transferFlags & 0x80) != 0)
        return refuse(0x90);
    // An unacknowledged transfer blocks a new one, as its text and status would otherwise be
    // overwritten.
    if (!mModule.IsIdle() || GetTransferStatus() != kNone)
        return refuse(0x87);
    // Zero is refused on its own because a missing asset number also reads as 0 and would match.
    if (record.assetNumber == 0 || record.assetNumber != ParamU64("AFT_ASSET_NUMBER"))
        return refuse(0x93);
    if (record.transactionIndex != 0)
        return refuse(0x82);
    // Compared with the newest entry alone; an older transaction with the same ID is not noticed.
    if (record.transactionId == mHistory.GetLastTransactionId())
        return refuse(0x81);
    // Placed after the other refusals because it tells a waiting RequestHostCashout that the host
    // has answered. A request refused later would leave that cash-out with neither a transfer nor
    // another way of payment.
    if (record.transferType == 0x80 || record.transferType == 0x90) {
        std::lock_guard<std::mutex> lock(mCashoutMutex);
        if (mCashoutWaiting) {
            mCashoutPosted = true;
            mCashoutCv.notify_all();
        } else if (mCashoutHandedOn || mModule.IsCashoutUnderWay()) {
            // Too late: the cash-out the station asked the host to take is being paid by ticket,
            // by the hoppers or by hand, and the credit must not leave twice.
            Logf(sas::kLogError, 0, "AFT: transfer to the host refused: the cash-out is being paid otherwise");
            return refuse(0x87);
        }
    }
    record.transferStatus = 0x40;
    mPendingText = record.Format();
    mNewPending = true;
    return true;
}

// Stores the text prepared by AcceptTransferRequest exactly once; a call without a new acceptance
// does nothing.
void TSASAFTEngine::CommitPending()
{
    if (!mNewPending)
        return;
    mNewPending = false;
    {
        std::lock_guard<std::mutex> lock(mClaimMutex);
        // Opens the transfer for CancelTransfer, which compares the stored text with this one. A
        // cancel left over from an earlier transfer is dropped at the same time.
        mCancellable = mPendingText;
        mCancelled.clear();
    }
    mModule.CreateParam("AFT_CURRENT_TRANSACTION", mPendingText, true, 0);
    mModule.CreateParam("AFT_TRANSFER_STATUS", "1", true, 0);
    Wake();
}

bool TSASAFTEngine::HoldTransfer(const std::string& text)
{
    // The timer starts once for each text, so repeated passes do not prolong the wait. True means
    // keep waiting; after kCreditHoldMs the transfer is taken up even though the credit is still
    // held.
    if (mHeldText != text) {
        mHeldText = text;
        mHoldTimer.Start(kCreditHoldMs);
        TAFTTransaction record;
        TAFTTransaction::Parse(record, text);
        Logf(sas::kLogPlain, 0, "AFT: transfer %s waits: a round's settlement holds the credit",
             record.Describe([&](uint64_t cents) { return mModule.FormatAmount(cents, false); }).c_str());
    }
    return !mHoldTimer.IsExpired();
}

TAFTTransaction TSASAFTEngine::CancelledRecord(const std::string& text)
{
    TAFTTransaction record;
    TAFTTransaction::Parse(record, text);
    record.transferStatus = 0x80;
    // The record keeps the type and ID of the request but reports that no money moved.
    record.cashable = record.restricted = record.nonRestricted = "0";
    mHistory.FillCumulativeMeters(record);
    // The slot WriteEntry will choose later, so the host is told the right position now: 5 gives
    // 6, 70 gives 1 and an empty history gives 1.
    record.bufferPosition = static_cast<uint8_t>(mHistory.Current() % TAFTHistory::kEntries + 1);
    return record;
}

bool TSASAFTEngine::CancelTransfer(TAFTTransaction* record)
{
    std::string current;
    mModule.GetParamText("AFT_CURRENT_TRANSACTION", &current);
    {
        std::lock_guard<std::mutex> lock(mClaimMutex);
        // Decided under the same mutex that the worker takes to clear mCancellable, so either the
        // cancel or the booking wins, never both. Leaving the text in mCancelled tells the worker
        // to file the transfer as cancelled.
        if (current.empty() || GetTransferStatus() != kSent040 || current != mCancellable)
            return false;
        mCancellable.clear();
        mCancelled = current;
    }
    *record = CancelledRecord(current);
    auto money = [&](uint64_t cents) { return mModule.FormatAmount(cents, false); };
    // The request is parsed again for the log, because the amounts in the returned record are
    // already zero.
    TAFTTransaction asked;
    TAFTTransaction::Parse(asked, current);
    Logf(sas::kLogPlain, 0, "AFT: the host cancelled transfer %s before it was booked", asked.Describe(money).c_str());
    Wake();
    return true;
}

void TSASAFTEngine::AcknowledgeCompletion()
{
    // An acknowledgement in another state is ignored, so it cannot reset a transfer that is still
    // committed.
    if (GetTransferStatus() != kDone)
        return;
    mModule.CreateParam("AFT_TRANSFER_STATUS", "0", true, 0);
    Wake();
}

// ---- lock ------------------------------------------------------------------------------------------

void TSASAFTEngine::LockRequest(uint8_t conditions, uint32_t timeoutMs)
{
    // Stored before the evaluation, since a grant lets the worker start the lock timer with this
    // value at once.
    mLockTimeoutMs = timeoutMs;
    EvaluateLock(conditions);
}

void TSASAFTEngine::EvaluateLock(uint8_t conditions)
{
    // With no condition asked there is nothing to grant. This also makes RecheckPendingLock
    // harmless when no request is waiting.
    if ((conditions & 0x0F) == 0)
        return;
    bool allPossible = true, betsOnTable = false, other = false;
    // Each requested bit is asked for on its own and the answers are combined: for 0x05, a 0 for
    // bit 0x01 and a 1 for bit 0x04 keep the request waiting because of the bets.
    for (uint8_t bit : {uint8_t{0x01}, uint8_t{0x02}, uint8_t{0x04}, uint8_t{0x08}}) {
        if ((conditions & bit) == 0)
            continue;
        switch (mModule.GetAFTTransferAvailability(bit)) {
        case 4:
            return;   // not available at all: the request is ignored
        case 0:
            break;
        case 1:
            allPossible = false;
            betsOnTable = true;
            break;
        case 2:
            allPossible = false;
            other = true;
            break;
        default:
            allPossible = false;
            break;
        }
    }
    if (allPossible) {
        mPendingConditions = 0;
        // Only a flag is set here; the worker holds the bill acceptor and starts the timers in
        // RunLockDuties.
        mLockGranted = true;
        mModule.AFTLockRequest(0);
        mModule.AddException(0x6F);   // game locked
        return;
    }
    // An obstacle of the other kind outranks open bets when both are present.
    if (other)
        mModule.AFTLockRequest(2);
    else if (betsOnTable)
        mModule.AFTLockRequest(1);
    // Kept for the re-check once the station's state changes.
    mPendingConditions = conditions;
}

void TSASAFTEngine::RecheckPendingLock()
{
    EvaluateLock(mPendingConditions.load());
}

void TSASAFTEngine::CancelLock()
{
    SetBillAcceptorParam(true);
    // Read before the unlock below, which may change it. The flag lets the worker take the message
    // down two seconds later.
    if (mModule.GetAFTLockStatus() == TSASModule::kAFTLocked)
        mLockCancelled = true;
    mModule.AFTUnlockRequest();
}

uint8_t TSASAFTEngine::GetGameLockStatus()
{
    // Reports 0xFF from the commit until the host has acknowledged the end, whatever the lock
    // itself says.
    return GetTransferStatus() != kNone ? 0xFF : mModule.GetAFTLockStatus();
}

void TSASAFTEngine::GetTransferAmounts(std::string* cashable, std::string* restricted, std::string* nonRestricted,
                                       std::string* limit)
{
    *cashable = *restricted = *nonRestricted = *limit = "0";
    TSASStateStore& store = *mModule.GetStateStore();
    uint64_t c = 0, r = 0, n = 0;
    bool inLimitPresent = false;
    const uint64_t inLimit = ParamU64("AFT_IN_LIMIT", &inLimitPresent);
    // If a meter cannot be read or the limit is not set, all four amounts stay "0", so the host is
    // offered nothing rather than a guess.
    if (store.MeterGet(SASMeterIds::CurrentCredits, &c, 0) != 0 ||
        store.MeterGet(SASMeterIds::CurrentRestrictedCredits, &r, 0) != 0 ||
        store.MeterGet(SASMeterIds::CurrentNonRestrictedCredits, &n, 0) != 0 || !inLimitPresent)
        return;
    // The credit meter includes the other two kinds. With 100 credits, 20 restricted and 10
    // non-restricted at a value of 5, cashable is (100 - 30) * 5 = 350, restricted 100 and
    // non-restricted 50.
    const uint64_t d = store.GetCreditValue();
    *cashable = std::to_string(r + n < c ? (c - r - n) * d : 0);
    *restricted = std::to_string(r * d);
    *nonRestricted = std::to_string(n * d);
    const uint64_t maxCredits = ParamU64("MAX_CREDITS");
    // MAX_CREDITS of 0 leaves just the ten-digit bound. With 1000 credits at 5 the maximum is
    // 5000; holding 500 leaves room for 4500, and an AFT_IN_LIMIT of 30 lowers that to 3000.
    const uint64_t maximum = maxCredits == 0 ? kAftMaxCents : std::min(maxCredits * d, kAftMaxCents);
    const uint64_t room = maximum > c * d ? maximum - c * d : 0;
    *limit = std::to_string(inLimit != 0 ? std::min(inLimit * 100, room) : room);
}

void TSASAFTEngine::RunLockDuties()
{
    // The exchange takes the grant exactly once, even if a new one arrives during the pass.
    if (mLockGranted.exchange(false)) {
        SetBillAcceptorParam(false);
        mLockedReportTimer.Start(5000);
        mLockTimer.Start(mLockTimeoutMs.load());
        mModule.ShowMessage("Electronic money transfer. Please wait.", 0);
    }
    const uint8_t status = mModule.GetAFTLockStatus();
    // Catches a lock that ended without CancelLock, which would otherwise leave the bill acceptor
    // disabled.
    if (status == TSASModule::kAFTNotLocked && IsBillAcceptorHeld())
        SetBillAcceptorParam(true);
    if (mLockCancelled.exchange(false))
        mMessageTimer.Start(2000);
    if (mMessageTimer.IsRunning() && mMessageTimer.IsExpired()) {
        mMessageTimer.Stop();
        mModule.HideMessage();
    }
    if (mModule.GetAFTLockStatus() != TSASModule::kAFTLocked)
        return;
    if (mLockedReportTimer.IsExpired()) {
        mModule.AddException(0x6F);
        mLockedReportTimer.Start(5000);
    }
    // A host that stays away or loses the link cannot keep the station locked: the lock then ends
    // by itself.
    if ((mLockTimer.IsRunning() && mLockTimer.IsExpired()) || mModule.IsLinkDown())
        CancelLock();
}

// ---- worker -----------------------------------------------------------------------------------------

bool TSASAFTEngine::RequestHostCashout(bool handOnUnanswered)
{
    const uint8_t code = mModule.GetAFTWinCredits() != 0 ? 0x6B : 0x6A;
    {
        std::lock_guard<std::mutex> lock(mCashoutMutex);
        // Set before the exception is raised, so a host that answers at once already finds the
        // wait open.
        mCashoutWaiting = true;
        mCashoutPosted = false;
    }
    mModule.AddException(code);
    TSASTimer timer;
    timer.Start(8000);
    bool shown = false;
    if (mModule.GetStateStore()->GetAFTHostCashoutFlag() != 0) {
        shown = true;
        mModule.ShowMessage(mModule.GetStateStore()->IsMeterEqual(SASMeterIds::CurrentCredits, "0", 0)
                                ? "Electronic Card out"
                                : "Electronic Cash Out",
                            0);
    }
    bool answered = false;
    // Waits up to 8 seconds and raises the exception again after each 800 ms without an answer. A
    // dead link, a stop or a close ends the wait early.
    while (!timer.IsExpired() && !mStop.load() && !mModule.IsCloseRequested()) {
        if (mModule.IsLinkDown())
            break;
        std::unique_lock<std::mutex> lock(mCashoutMutex);
        if (mCashoutCv.wait_for(lock, std::chrono::milliseconds(800), [this] { return mCashoutPosted || mStop.load(); })) {
            answered = mCashoutPosted;
            break;
        }
        // Released before the module is called, so the request side is not blocked meanwhile.
        lock.unlock();
        mModule.AddException(code);
    }
    {
        // One step with the request side: a request it took while the wait ran out was answered
        // pending and is the host's now; one it meets after this is refused while the cash-out
        // goes on by another way.
        std::lock_guard<std::mutex> lock(mCashoutMutex);
        answered = answered || mCashoutPosted;
        mCashoutWaiting = false;
        mCashoutPosted = false;
        if (!answered && handOnUnanswered)
            mCashoutHandedOn = true;
    }
    mModule.AckException(code);
    if (!answered || shown)
        mModule.HideMessage();
    return answered;
}

void TSASAFTEngine::RunCashoutDuties()
{
    const uint64_t win = mModule.GetAFTWinCredits();
    // A win already taken up by the host is not offered again until its 0x90 transfer has ended in
    // ProcessCurrent.
    if (win != 0 && !mWinOutstanding) {
        if (RequestHostCashout()) {
            mWinOutstanding = true;
        } else if (!mStop.load()) {   // a stop leaves the win waiting for the next start
            mModule.RunAFTHostWinCashoutFailed(win);
            mModule.SetAFTWinCredits(0);
        }
    }
    const uint64_t credits = mModule.GetAFTCashoutCredits();
    if (credits == 0)
        return;
    Logf(1, 0, "Starting AFT cashout for %lu credits!", static_cast<unsigned long>(credits));
    const bool answered = RequestHostCashout(true);
    // Cleared whatever the outcome, or the next pass would start the same cash-out again.
    mModule.SetAFTCashoutCredits(0);
    if (answered) {
        mCashoutAsked = true;
        // Remembered for ProcessCurrent, which pays this amount by the cabinet if the host's
        // transfer is then refused.
        mCashoutAskedCredits = credits;
    } else if (!mStop.load()) {   // a stop leaves the credit on the station
        Logf(sas::kLogPlain, 0, "AFT cashout of %lu credits not taken up by the host; paid by the cabinet",
             static_cast<unsigned long>(credits));
        mModule.PayOutAfterHost(credits, mModule.GetCashoutReason());
    }
    // From here on the way it took guards the credit itself (IsCashoutUnderWay).
    std::lock_guard<std::mutex> lock(mCashoutMutex);
    mCashoutHandedOn = false;
}

void TSASAFTEngine::WorkPass()
{
    RunCashoutDuties();
    RunLockDuties();
    ProcessCurrent();
    if (GetTransferStatus() == kDone) {
        // The first pass that finds the transfer done only starts the timer, so the first reminder
        // comes one full period after the 0x69 raised by ProcessCurrent.
        if (!mReminderTimer.IsRunning())
            mReminderTimer.Start(kReminderMs);
        else if (mReminderTimer.IsExpired()) {
            // A host that never interrogates would fill the log with one line every 15 s: the
            // first reminder of a transfer says so, the end of the wait tells how many there were.
            if (++mReminders == 1)
                Logf(sas::kLogPlain, 0,
                     "AFT transfer complete on completion request timeout: 0x69 is raised again every %u s until "
                     "the host interrogates the transfer",
                     static_cast<unsigned>(kReminderMs / 1000));
            mModule.AddException(0x69);
            mReminderTimer.Start(kReminderMs);
        }
    } else {
        if (mReminders > 0)
            Logf(sas::kLogPlain, 0, "AFT transfer completion acknowledged by the host after %u reminders (0x69)",
                 mReminders);
        mReminders = 0;
        mReminderTimer.Stop();
    }    RunAutoCashout();
}

// Steps through a stored state: 1 waits for the credit to reach zero, 2 waits 5 seconds, and 3
// repeats every 15 seconds while the credit stays zero. States 0 and 4 start no timer.
void TSASAFTEngine::RunAutoCashout()
{
    if (!ParamIs("AFT_AUTO_CASHOUT", "1") || !IsInHouseEnabled())
        return;
    TSASStateStore& store = *mModule.GetStateStore();
    int state = 0;
    mModule.GetParamInt("AFT_AUTO_CASHOUT_STATE", &state);
    switch (state) {
    case 1:
        if (store.IsMeterEqual(SASMeterIds::CurrentCredits, "0", 0))
            mModule.CreateParam("AFT_AUTO_CASHOUT_STATE", "2", true, 0);
        break;
    case 2:
        if (!mAutoCashoutTimer.IsRunning())
            mAutoCashoutTimer.Start(5000);
        break;
    case 3:
        if (!mAutoCashoutTimer.IsRunning())
            mAutoCashoutTimer.Start(15000);
        break;
    default:
        break;
    }
    if (!mAutoCashoutTimer.IsRunning() || !mAutoCashoutTimer.IsExpired())
        return;
    mAutoCashoutTimer.Stop();
    // Read again because the state may have changed while the timer ran; a transfer to the host,
    // for instance, sets it to 4.
    mModule.GetParamInt("AFT_AUTO_CASHOUT_STATE", &state);
    if (state != 2 && state != 3)
        return;
    // Set before the host is asked, so later attempts use the longer interval. New credit on the
    // station resets the state to 0 below.
    mModule.CreateParam("AFT_AUTO_CASHOUT_STATE", "3", true, 0);
    store.SetAFTHostCashoutFlag(0);
    if (store.IsMeterEqual(SASMeterIds::CurrentCredits, "0", 0)) {
        std::printf("************CARDOUT1\n");
        RequestHostCashout();
    } else {
        mModule.CreateParam("AFT_AUTO_CASHOUT_STATE", "0", true, 0);
    }
}

void TSASAFTEngine::ProcessCurrent()
{
    std::string text;
    if (mModule.GetParamText("AFT_CURRENT_TRANSACTION", &text) != 1 || text.empty())
        return;
    const int state = GetTransferStatus();
    // A text without the committed status cannot be booked, so it is dropped instead of being
    // reported on each pass.
    if (state != kSent040) {
        Logf(sas::kLogError, 0, "AFT_CURRENT_TRANSACTION is not empty, the transfer status is not AFT_TS_SENT_040 but %d",
             state);
        mModule.CreateParam("AFT_CURRENT_TRANSACTION", std::string(), true, 0);
        return;
    }
    bool cancelled = false;
    {
        // A first look only, so that a cancelled transfer is not held back by the wait for the
        // credit.
        std::lock_guard<std::mutex> lock(mClaimMutex);
        cancelled = mCancelled == text;
    }
    // While a round's settlement holds the credit the transfer waits (still pending to the host,
    // who may cancel it meanwhile), without a trip to the main thread each pass; the runner looks
    // again there.
    if (!cancelled && mModule.IsCreditHeld() && HoldTransfer(text))
        return;
    {
        // Taken up: from here on the host's cancel comes too late.
        std::lock_guard<std::mutex> lock(mClaimMutex);
        // Looked at again because a cancel may have come in between the two locks. Clearing both
        // texts in the same step makes a later cancel fail.
        cancelled = mCancelled == text;
        mCancelled.clear();
        mCancellable.clear();
    }
    std::string answer;
    if (cancelled) {
        TAFTTransaction record = CancelledRecord(text);
        mHistory.StoreTransaction(record, true, false);
        answer = "ERR_ACK";
    } else {
        // A transfer begun before a stop is settled here first; only an empty answer lets
        // ProcessTransfer book it.
        answer = FinishInterrupted(text);
        if (answer.empty())
            answer = ProcessTransfer(text);
    }
    if (answer == "WAIT")
        return;   // still committed: looked at again on a later pass or at the next start
    mHeldText.clear();
    if (answer == "ACK" || answer == "ERR_ACK") {
        Logf(sas::kLogPlain, 0, "AFT transfer complete");
        mModule.AddException(0x69);
    }
    // The request is read from the text taken at the start, since the stored parameter may have
    // been cleared by now.
    TAFTTransaction request;
    TAFTTransaction::Parse(request, text);
    if (request.transferType == 0x90) {
        uint64_t win = 0;
        // Read before it is zeroed below, because a refused win still has to be handed to the
        // failure path with its amount.
        mModule.GetParamInt64("AFT_WIN_CREDITS_TO_PAY", &win);
        if (answer == "ERR_ACK")
            mModule.RunAFTHostWinCashoutFailed(win);
        mModule.CreateParam("AFT_WIN_CREDITS_TO_PAY", "0", true, 0);
        mWinOutstanding = false;
    }
    if (request.transferType == 0x80) {
        // Only the player's cash-out that the host took up goes on by hand when its transfer is
        // refused; a refused transfer the host asked for on its own leaves the station as it was
        // (no handpay, no lock, the credit where it was).
        if (answer == "ERR_ACK" && mCashoutAsked) {
            Logf(sas::kLogPlain, 0, "AFT cashout of %lu credits refused; paid by the cabinet",
                 static_cast<unsigned long>(mCashoutAskedCredits));
            mModule.PayOutAfterHost(mCashoutAskedCredits, mModule.GetCashoutReason());
        }
        if (answer == "ACK" || answer == "ERR_ACK")
            mCashoutAsked = false;
        mModule.GetStateStore()->SetAFTHostCashoutFlag(0);
    }
    TAFTTransaction newest;
    // With the transfer in progress cleared, index 0 gives the newest entry. The ID is compared so
    // that the amount shown is that of this transfer and not of an older one.
    if (answer == "ACK" && mHistory.LoadTransaction(0, newest) && newest.transactionId == request.transactionId &&
        newest.TotalAmount() != 0) {
        const bool toHost = request.transferType == 0x80 || request.transferType == 0x90;
        if (toHost) {
            mModule.PlaySound("electronic_payout.wav");
        } else if (request.transferType == 0x00) {
            // Money brought in from the host starts the automatic cash-out sequence; a transfer to
            // the host ends it with 4 below. Bonus transfers show their amount but touch neither
            // state nor sound.
            mModule.CreateParam("AFT_AUTO_CASHOUT_STATE", "1", true, 0);
            mModule.PlaySound("electronic_payin.wav");
        }
        mModule.ShowMessage("Transferred: " + mModule.FormatAmount(newest.TotalAmount(), true), 0);
        mMessageTimer.Start(3500);
        if (toHost)
            mModule.CreateParam("AFT_AUTO_CASHOUT_STATE", "4", true, 0);
    }
    // RequestHostCashout reads this flag to decide whether the player sees a cash-out message.
    if (request.transferType == 0x00)
        mModule.GetStateStore()->SetAFTHostCashoutFlag(1);
}
