// The module's money side: the AFT lock, the runners that carry the money hooks to the main thread,
// their default hooks, the handpay request and the ticket printer's mirrored state.
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "sas/SASMeterIds.h"
#include "sas/TSASAFTEngine.h"
#include "sas/TSASTicketing.h"
#include "sas/TSASTimer.h"
#include "sas/protocol/TSASMessage.h"
#include "sas/TSASModule.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {
// The credit meter moved by a default hook (a module without booking hooks).
uint64_t MoveCreditMeter(TSASStateStore& store, uint64_t amount, bool in, int game, uint64_t* before,
                         uint64_t* after)
{
    uint64_t current = 0;
    store.MeterGet(SASMeterIds::CurrentCredits, &current, game);
    // A pay-out stops at zero instead of wrapping the unsigned value: 500 taken from a meter of
    // 300 leaves 0. A pay-in has no upper check.
    const uint64_t next = in ? current + amount : (current > amount ? current - amount : 0);
    store.MeterSet(SASMeterIds::CurrentCredits, next, game);
    if (before != nullptr)
        *before = current;
    if (after != nullptr)
        *after = next;
    // The result is the requested amount, not the difference between the two readings. The default
    // AFT hooks use it for their printed line.
    return amount;
}
} // namespace

// ---- the AFT engine's steps after the channel's answers -------------------------------------------

void TSASModule::SetAFTEngine(std::unique_ptr<TSASAFTEngine> engine)
{
    // The module takes ownership, and an engine held before is destroyed here. A null engine
    // switches the AFT steps off, since AfterSend and AfterAck both test mpAft first.
    mpAft = std::move(engine);
}

void TSASModule::SetTicketing(std::unique_ptr<TSASTicketing> engine)
{
    mpTicketing = std::move(engine);
}

void TSASModule::AfterSend(const sas::TSASMessage& answer, TSASChannel& /*channel*/)
{
    // The commit waits until the answer has gone out, so the host has been told before
    // CommitPending acts. The length test guards ByteAt(4). The parameter is looked up last
    // because GetParamText logs an error when it is missing, and this way ordinary answers do not
    // reach the lookup.
    if (mpAft && answer.Length() > 4 && answer.ByteAt(1) == 0x72 && answer.ByteAt(4) == 0x40 &&
        IsParamEqual("AFT_SUPPORTED", "1"))
        mpAft->CommitPending();
}

void TSASModule::AfterAck(const sas::TSASMessage& poll, TSASChannel& /*channel*/)
{
    // Here the poll is examined, not the answer: code 0x72, 0xFE or 0xFF in byte 3 and 0 in byte
    // 4. As in AfterSend, the length is tested before the bytes and the parameter comes last.
    if (mpAft && poll.Length() > 4 && poll.ByteAt(1) == 0x72 && (poll.ByteAt(3) == 0xFE || poll.ByteAt(3) == 0xFF) &&
        poll.ByteAt(4) == 0 && IsParamEqual("AFT_SUPPORTED", "1"))
        mpAft->AcknowledgeCompletion();
    // The ticket polls whose answers count once the host has acknowledged them.
    const int code = poll.Code();
    // Byte 0 is the address, which Answer copies to the front of its own answers. A poll to
    // address 0 settles nothing here.
    if (poll.Length() > 2 && poll.ByteAt(0) != 0) {
        if (mpTicketing && code == 0x4D)
            mpTicketing->OnRecordAnswerAcknowledged();
        else if (mpTicketing && code == 0x71)
            mpTicketing->OnRedeemAnswerAcknowledged();
        else if (code == 0x7C)
            CreateParam("TICKET_DATA_STATUS_FLAG", "0", true, 0);
    }
}

// ---- cash-out -------------------------------------------------------------------------------------

bool TSASModule::IsInHouseEnabled()
{
    return IsParamEqual("AFT_SUPPORTED", "1") && IsParamEqual("AFT_INHOUSE_ENABLED", "1");
}

bool TSASModule::CanAFTCashout(uint64_t credits)
{
    // Kept in a variable because the refusal line below reports it. With in-house transfers off or
    // the link down, that line shows a limit of 0 since the limit was not read.
    const bool inHouse = IsInHouseEnabled();
    uint64_t outLimit = 0;
    if (inHouse && !IsLinkDown()) {
        // Zero credits pass on the settings and the link alone, without a look at the limit.
        if (credits == 0)
            return true;
        const uint64_t d = mState.GetCreditValue();
        GetParamInt64("AFT_MAX_PAY_OUT", &outLimit);
        // The limit is turned into credits, multiplying before dividing to keep precision:
        // AFT_MAX_PAY_OUT of 500 with a credit value of 5 gives 500 * 100 / 5 = 10000 credits. A
        // credit value of 0 would divide by zero, so the limit is then taken as it stands.
        outLimit = d != 0 ? outLimit * 100 / d : outLimit;
        // A limit of 0 means no limit, and the limit itself is still allowed: with 10000, a
        // cash-out of 10000 passes and 10001 does not.
        if (outLimit == 0 || credits <= outLimit)
            return true;
    }
    Logf(sas::kLogPlain, 0, "AFT cashout not possible(InHouseEnabled=%d, outlimit=%d, cretocashout=%d)", inHouse ? 1 : 0,
         static_cast<int>(outLimit), static_cast<int>(credits));
    return false;
}

bool TSASModule::PayOutViaAFT(uint64_t credits, bool win)
{
    if (!CanAFTCashout(credits))
        return false;
    OnAFTLockRequest(2);
    AFTLockRequest(2);
    // The two kinds of amount are kept apart. A win goes into a parameter and can be refused while
    // an earlier win is waiting, which makes this method return false. A plain cash-out goes into
    // a member and replaces what was there.
    if (win) {
        Logf(sas::kLogPlain, 0, "Paying OUT WIN via AFT.");
        return SetAFTWinCredits(credits) == 1;
    }
    SetAFTCashoutCredits(credits);
    Logf(sas::kLogPlain, 0, "Paying OUT via AFT.");
    return true;
}

bool TSASModule::IsCashoutTicketEnabled()
{
    // Both values start out as "not configured". A missing parameter leaves them untouched, so the
    // answer is then no.
    std::string type;
    GetParamText("TICKET_VALIDATION_TYPE", &type);
    int configured = 0;
    GetParamInt("VALIDATION_CONF_SET", &configured);
    // SYSTEM validation is enough by itself, while ENHANCED also needs VALIDATION_CONF_SET to be
    // 1. The printer is judged by its mirrored ready flag, not by the fault value.
    return IsTicketPrinterReady() && IsParamEqual("TICKET_VALIDATION", "1") &&
           (type == "SYSTEM" || (type == "ENHANCED" && configured == 1));
}

bool TSASModule::PayOutViaTicket(uint64_t credits)
{
    if (!IsCashoutTicketEnabled())
        return false;
    AFTLockRequest(2);
    // Nothing is printed here: the amount is left in the state store, and true means it was
    // accepted there. The acceptor must hold no ticket at that moment.
    if (mState.GetBATicketState(true) == TSASStateStore::kBANone) {
        mState.SetTicketCashoutCredits(credits);
        Logf(sas::kLogPlain, 0, "Paying OUT via ticket.");
        return true;
    }
    Logf(sas::kLogError, 0, "Can not payout by ticket while another ticket is in escrow.");
    // The lock was requested before the escrow was checked, so the refusal has to give it back.
    // Otherwise the status would stay at kAFTLockPending with no pay-out to follow.
    AFTUnlockRequest();
    return false;
}

void TSASModule::SetAFTCashoutCredits(uint64_t credits)
{
    // mAftMutex guards the cash-out amount, the lock status and its hooks, the printer's mirrored
    // state and the ticket join. It is not recursive, so code holding it must not call another
    // accessor that takes it.
    std::lock_guard<std::mutex> lock(mAftMutex);
    mAFTCashoutCredits = credits;
}

uint64_t TSASModule::GetAFTCashoutCredits() const
{
    std::lock_guard<std::mutex> lock(mAftMutex);
    return mAFTCashoutCredits;
}

int TSASModule::SetAFTWinCredits(uint64_t credits)
{
    if (!IsInHouseEnabled())
        return 0;
    const uint64_t waiting = GetAFTWinCredits();
    // One win waits at a time, but zero passes in order to clear it. With 500 waiting, a new 200
    // is refused and 500 stays; a new 0 is stored, and the next amount is accepted again.
    if (waiting != 0 && credits != 0) {
        Logf(sas::kLogError, 0, "AFT Win cashout credits already set (%d). New value of %d base credits will not be set.",
             static_cast<int>(waiting), static_cast<int>(credits));
        return 0;
    }
    CreateParam("AFT_WIN_CREDITS_TO_PAY", std::to_string(credits), true, 0);
    return 1;
}

uint64_t TSASModule::GetAFTWinCredits()
{
    uint64_t credits = 0;
    // The parameter is looked for first because GetParamInt64 logs an error for a missing one, and
    // having no win waiting is an ordinary state.
    if (App() != nullptr && App()->GetParam("AFT_WIN_CREDITS_TO_PAY", 15) != nullptr)
        GetParamInt64("AFT_WIN_CREDITS_TO_PAY", &credits);
    return credits;
}

// ---- the AFT lock ------------------------------------------------------------------------------

void TSASModule::AFTLockRequest(int action)
{
    // The hook is handed over before the mutex is taken, so the lock is not held around it. The
    // status below is set without waiting for the hook or using its result.
    RunQueued([this, action] { OnAFTLockRequest(action); });
    std::lock_guard<std::mutex> lock(mAftMutex);
    // Action 0 counts as locked at once. Other actions, such as the 2 used by the cash-outs and
    // the handpay, are pending at first.
    mAFTLockStatus = action == 0 ? kAFTLocked : kAFTLockPending;
}

void TSASModule::SetAFTLockHooks(std::function<void()> clearPending, std::function<void()> cancel)
{
    // Both hooks change under one lock, so a reader does not meet a half-replaced pair. An empty
    // function is allowed: without cancel, CancelAFTLock falls back to AFTUnlockRequest, and
    // without clearPending that step is skipped.
    std::lock_guard<std::mutex> lock(mAftMutex);
    mClearPendingLock = std::move(clearPending);
    mCancelLock = std::move(cancel);
}

void TSASModule::CancelAFTLock()
{
    // The hook is copied under the mutex and called after its release. A hook that calls
    // AFTUnlockRequest or reads the lock status would otherwise block on the same mutex.
    std::function<void()> cancel;
    {
        std::lock_guard<std::mutex> lock(mAftMutex);
        cancel = mCancelLock;
    }
    if (cancel)
        cancel();
    else
        AFTUnlockRequest();
}

void TSASModule::AFTUnlockRequest()
{
    // Copied out and called without the mutex, for the same reason as in CancelAFTLock. It runs
    // even when the status is already kAFTNotLocked, because the test for that comes later.
    std::function<void()> clear;
    {
        std::lock_guard<std::mutex> lock(mAftMutex);
        clear = mClearPendingLock;
    }
    if (clear)
        clear();
    {
        std::lock_guard<std::mutex> lock(mAftMutex);
        // Test and change happen under one lock, so of two unlock requests in a row just the first
        // queues OnAFTUnlockRequest.
        if (mAFTLockStatus == kAFTNotLocked)
            return;
        mAFTLockStatus = kAFTNotLocked;
    }
    RunQueued([this] { OnAFTUnlockRequest(); });
}

uint8_t TSASModule::GetAFTLockStatus() const
{
    std::lock_guard<std::mutex> lock(mAftMutex);
    return mAFTLockStatus;
}

int TSASModule::OnAFTLockRequest(int action)
{
    // AFTLockRequest and PayOutViaAFT both drop the returned value, so an override cannot refuse a
    // lock through it.
    Logf(sas::kLogPlain, 0, "AFT lock request (%d) from SAS - overload this virtual function.", action);
    return 0;
}

int TSASModule::OnAFTUnlockRequest()
{
    Logf(sas::kLogPlain, 0, "AFT unlock request from SAS - overload this virtual function.");
    return 0;
}

int TSASModule::GetAFTTransferAvailability(int kind)
{
    const bool supported = IsParamEqual("AFT_SUPPORTED", "1");
    // The order of the tests decides the answer: settings first (4), then bets on the table (1),
    // then a transfer status other than 0 (3), and 0 when nothing stands in the way. With bets
    // placed and AFT_TRANSFER_STATUS at 5, the answer is 1.
    if (kind == 1 || kind == 2) {
        if (!supported || !IsParamEqual("AFT_INHOUSE_ENABLED", "1"))
            return 4;
        if (HasBetsOnTable())
            return 1;
        int state = 0;
        GetParamInt("AFT_TRANSFER_STATUS", &state);
        return state != 0 ? 3 : 0;
    }
    // Kind 8 depends on its two settings alone; bets and the transfer status do not hold it back.
    if (kind == 8)
        return supported && IsParamEqual("AFT_BONUS_ENABLED", "1") ? 0 : 4;
    return 4;
}

// ---- handpay request -----------------------------------------------------------------------------

int TSASModule::HandpayRequest(uint64_t amount, int kind)
{
    AFTLockRequest(2);
    // Counted before the hook is queued and released after it has run, so the count covers both
    // waiting and running. Raised later, it could be lowered first by a hook that runs quickly.
    ++mCabinetQueued;
    RunQueued([this, amount, kind] {
        OnHandpayRequest(amount, kind);
        --mCabinetQueued;
    });
    // The 1 says that the request was queued; the hook may not have run yet.
    return 1;
}

void TSASModule::OnHandpayRequest(uint64_t /*amount*/, int /*kind*/)
{
    std::printf("Do Handpay Request From SAS");
}

void TSASModule::AFTHostWinCashoutFailed(uint64_t credits)
{
    // A failed win is turned into a handpay and the AFT lock is left as it is. With no amount
    // there is no handpay to follow, so the lock is released below.
    if (credits != 0) {
        Logf(sas::kLogInfo, 0, "AFTHostWINCashout FAILED! Amount that failed %lu credits",
             static_cast<unsigned long>(credits));
        OnHandpayRequest(credits, GetCashoutReason());
        return;
    }
    Logf(sas::kLogInfo, 0, "AFTHostWINCashout FAILED! No WIN amount available to transfer.");
    AFTUnlockRequest();
}

// ---- runners -------------------------------------------------------------------------------------

bool TSASModule::RunAFTBooking(AFTBooking* booking, const std::function<bool()>& hook)
{
    bool answer = false;
    if (booking != nullptr)
        booking->kindsBooked = booking->kindsDone;   // what a hook that reports nothing leaves in
    // The lambda works on this method's locals by reference, so the runner must have finished it
    // before returning. When the credit is held, the hook is not called and the answer stays
    // false; creditHeld lets the caller tell that from a refusal.
    RunWaiting([&] {
        if (IsCreditHeld()) {
            // The round's win is still on its way to the credit, and a transfer out would take the
            // credit without it: the booking waits until the settlement is over.
            if (booking != nullptr)
                booking->creditHeld = true;
            return;
        }
        // The hook can reach the booking record through this pointer while it runs. It is reset
        // straight after, because the record belongs to the caller and may not outlive the call.
        mpAftBooking = booking;
        answer = hook();
        mpAftBooking = nullptr;
    });
    // The meters are added here when the hook succeeded and did not count them itself. A bit set
    // in kindsDone skips that kind: with kindsDone at 1, kind 0 is left out and kinds 1 and 2 are
    // added, so a repeated booking does not count a kind twice.
    if (!answer || booking == nullptr || booking->metersCounted)
        return answer;
    // A hook without a ledger of its own: the meters and the marker follow the money.
    for (int kind = 0; kind < 3; ++kind)
        if ((booking->kindsDone & (1u << kind)) == 0)
            for (const auto& [meter, value] : booking->meters[kind])
                MeterAdd(meter, value, 0);
    // 7 is bits 0, 1 and 2 together: all three kinds are now booked.
    booking->kindsBooked = 7;
    // Written after the meters, so the marker does not claim a booking whose meters are still to
    // be added. A transfer named "A12" gives "7|A12", which ReadAFTMarker hands back.
    CreateParam("AFT_BOOKED_TRANSFER", "7|" + booking->transfer, true, 0);
    return answer;
}

bool TSASModule::RunAFTPayIn(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int game,
                             AFTBooking* booking)
{
    // A booking for a single game is repeated for game 0: game 3 calls the hook with 3 and then
    // with 0, and the second is skipped if the first fails. Both calls get the same before and
    // after pointers, so values written for game 0 replace those of game 3.
    const bool answer = RunAFTBooking(booking, [&] {
        bool booked = AFTPayIn(c, r, n, before, after, game);
        if (game > 0 && booked)
            booked = AFTPayIn(c, r, n, before, after, 0);
        return booked;
    });
    // The lock is released whatever the answer, also when the hook refused or the credit was held.
    AFTUnlockRequest();
    return answer;
}

bool TSASModule::RunAFTPayOut(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int game,
                              AFTBooking* booking)
{
    // Both hook calls sit inside one RunAFTBooking, so a single credit check covers them and the
    // meters are added once, after both succeeded.
    const bool answer = RunAFTBooking(booking, [&] {
        bool booked = AFTPayOut(c, r, n, before, after, game);
        if (game > 0 && booked)
            booked = AFTPayOut(c, r, n, before, after, 0);
        return booked;
    });
    AFTUnlockRequest();
    return answer;
}

bool TSASModule::RunAFTExternalBonusAward(const std::string& reason, uint64_t c, uint64_t r, uint64_t n,
                                          uint64_t* before, uint64_t* after, bool jackpot, int game,
                                          AFTBooking* booking)
{
    // Same two steps as the pay-in, but the AFT lock is not touched here.
    return RunAFTBooking(booking, [&] {
        bool booked = AFTExternalBonusAward(reason, c, r, n, before, after, jackpot, game);
        if (game > 0 && booked)
            booked = AFTExternalBonusAward(reason, c, r, n, before, after, jackpot, 0);
        return booked;
    });
}

int TSASModule::ReadAFTMarker(std::string* marker)
{
    // Cleared first, so a missing or null parameter gives an empty marker. The parameter is read
    // directly because GetParamText would log an error for it. The pointer must not be null.
    marker->clear();
    if (wsfwk_sdl2::TApplication* app = App())
        if (wsfwk_sdl2::TAppParam* param = app->GetParam("AFT_BOOKED_TRANSFER", 15))
            if (!param->IsNull())
                *marker = param->AsString();
    return 1;
}

int TSASModule::ClearAFTMarker()
{
    CreateParam("AFT_BOOKED_TRANSFER", std::string(), true, 0);
    return 1;
}

int TSASModule::RunAFTHostWinCashoutFailed(uint64_t credits)
{
    // The 1 says that the handling has run, not how it ended.
    RunWaiting([&] { AFTHostWinCashoutFailed(credits); });
    return 1;
}

bool TSASModule::RunTicketPayIn(uint64_t credits, int kind, uint64_t* before, uint64_t* after, int game)
{
    bool answer = false;
    // Unlike the AFT runners, this one checks no held credit, repeats nothing for game 0 and adds
    // no meters; the hook has all of that to itself.
    RunWaiting([&] { answer = TicketPayIn(credits, kind, before, after, game); });
    return answer;
}

bool TSASModule::RunTicketPayOut(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int game)
{
    bool answer = false;
    RunWaiting([&] { answer = TicketPayOut(c, r, n, before, after, game); });
    return answer;
}

bool TSASModule::RunTicketPrint(const SASTicketData& ticket, std::string* result)
{
    bool answer = false;
    // The hook writes into a local text, so it gets a valid pointer even when the caller wants no
    // result. The text is passed on for a failed print too, as it can hold the reason.
    std::string text;
    RunWaiting([&] { answer = TicketPrint(ticket, &text); });
    if (result != nullptr)
        *result = text;
    return answer;
}

// ---- default hooks ----------------------------------------------------------------------------------

bool TSASModule::AFTPayIn(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int game)
{
    std::printf("AFT PAY IN (game %d): %ld \n", game,
                static_cast<long>(MoveCreditMeter(mState, c + r + n, true, game, before, after)));
    // False tells RunAFTBooking to leave the transfer's meters and the marker alone, and it keeps
    // RunAFTPayIn from making the second call for game 0.
    return false;
}

bool TSASModule::AFTPayOut(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int game)
{
    std::printf("AFT PAY OUT: %ld \n", static_cast<long>(MoveCreditMeter(mState, c + r + n, false, game, before, after)));
    return false;
}

bool TSASModule::AFTExternalBonusAward(const std::string& /*reason*/, uint64_t c, uint64_t r, uint64_t n,
                                       uint64_t* before, uint64_t* after, bool jackpot, int game)
{
    // The three amounts move the credit meter as one sum. The jackpot flag changes just the
    // printed line.
    const long sum = static_cast<long>(MoveCreditMeter(mState, c + r + n, true, game, before, after));
    if (jackpot)
        std::printf("AFT ExternalBounus Award(game %d, bonus jackpot): %ld \n", game, sum);
    else
        std::printf("AFT ExternalBounus Award(game %d, bonus coin in): %ld \n", game, sum);
    return false;
}

bool TSASModule::TicketPayIn(uint64_t credits, int kind, uint64_t* /*before*/, uint64_t* /*after*/, int /*game*/)
{
    // No meter is moved, and before and after are left unwritten, so a caller should set them
    // beforehand.
    Logf(sas::kLogPlain, 0, "Ticket pay-in of %lu credits (kind %d) - overload this virtual function.",
         static_cast<unsigned long>(credits), kind);
    return false;
}

bool TSASModule::TicketPayOut(uint64_t c, uint64_t r, uint64_t n, uint64_t* /*before*/, uint64_t* /*after*/,
                              int /*game*/)
{
    Logf(sas::kLogPlain, 0, "Ticket pay-out of %lu credits - overload this virtual function.",
         static_cast<unsigned long>(c + r + n));
    return false;
}

bool TSASModule::TicketPrint(const SASTicketData& /*ticket*/, std::string* result)
{
    if (result != nullptr)
        *result = "PRINTER DRIVER NOT PRESENT!";
    return false;
}

void TSASModule::RedeemTicket(const std::string& validationCode)
{
    TSASChannel* channel = GetChannel();
    // A missing channel does not stop the redemption, but one that reports lost communication
    // does. Either of the two redemption settings is enough.
    if (mpTicketing && (channel == nullptr || !channel->IsCommunicationLost()) &&
        (IsParamEqual("TICKET_REDEMPTION", "1") || IsParamEqual("TICKET_PROMO_REDEMPTION", "1"))) {
        // The worker asks the host: the acceptor's waits never block the thread that reported it.
        mpTicketing->QueueInsertedTicket(validationCode);
        return;
    }
    Logf(sas::kLogInfo, 0, "SAS: ticket %s not redeemed: ticket redemption is off; the ticket is given back",
         MyUtils::MaskString(validationCode).c_str());
    // Queued without waiting for the outcome, unlike Ticket_BA_Return, so the thread that reported
    // the ticket is not held up.
    RunQueued([this] { OnTicket_BA_ReturnRequest(); });
}

// ---- printer state -----------------------------------------------------------------------------------

bool TSASModule::IsTicketPrinterBusy() const
{
    std::lock_guard<std::mutex> lock(mAftMutex);
    return mPrinterBusy;
}

void TSASModule::SetTicketPrinterBusy(bool busy)
{
    std::lock_guard<std::mutex> lock(mAftMutex);
    mPrinterBusy = busy;
}

bool TSASModule::TakeTicketPrinted()
{
    std::lock_guard<std::mutex> lock(mAftMutex);
    // Read and cleared under one lock, so a print reported in between is not lost. A second call
    // gives false until SetTicketPrinted is called again.
    const bool printed = mTicketPrinted;
    mTicketPrinted = false;
    return printed;
}

void TSASModule::SetTicketPrinted()
{
    std::lock_guard<std::mutex> lock(mAftMutex);
    mTicketPrinted = true;
}

TSASModule::PrinterFault TSASModule::PrinterFaultOf(bool hasPrinter, bool ready, bool paperLoaded, bool paperJam,
                                                    bool headUp, bool chassisOpen)
{
    // Having no printer is not a fault. After that the first match wins: no paper together with a
    // raised head gives kPrinterPaperOut.
    if (!hasPrinter)
        return kPrinterCanPrint;
    if (!paperLoaded)
        return kPrinterPaperOut;
    if (paperJam)
        return kPrinterPaperJam;
    if (headUp)
        return kPrinterHeadUp;
    if (chassisOpen)
        return kPrinterChassisOpen;
    // The ready flag counts just when no specific cause was found.
    return ready ? kPrinterCanPrint : kPrinterNotReady;
}

TSASModule::PrinterFault TSASModule::GetTicketPrinterFault() const
{
    std::lock_guard<std::mutex> lock(mAftMutex);
    return mPrinterFault;
}

void TSASModule::SetTicketPrinterFault(PrinterFault fault)
{
    // The fault and the ready flag are stored independently; setting one does not change the
    // other.
    std::lock_guard<std::mutex> lock(mAftMutex);
    mPrinterFault = fault;
}

bool TSASModule::IsTicketPrinterReady() const
{
    std::lock_guard<std::mutex> lock(mAftMutex);
    return mPrinterReady;
}

void TSASModule::SetTicketPrinterReady(bool ready)
{
    std::lock_guard<std::mutex> lock(mAftMutex);
    mPrinterReady = ready;
}

std::string TSASModule::GetLastTicketText() const
{
    // The copy is made while the lock is held, so a concurrent SetLastTicketText cannot change it
    // halfway.
    std::lock_guard<std::mutex> lock(mAftMutex);
    return mLastTicketText;
}

void TSASModule::SetLastTicketText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mAftMutex);
    mLastTicketText = text;
}

// ---- the bill acceptor's ticket and the ticket parameters ---------------------------------------------

namespace {
// The acceptor's outcome: looked at every 100 ms until 20 s have passed on the station's tick seam
// (the clock the tests step by hand), and at most `polls` looks however the clock moves.
constexpr uint32_t kBATicketOutcomeMs = 20000;

bool WaitForBATicketOutcome(TSASModule& module, TSASStateStore& store, uint64_t sequence, uint32_t polls, int wanted)
{
    TSASTimer limit;
    limit.Start(kBATicketOutcomeMs);
    // A close request is looked at before every round, so a shutdown does not have to sit out the
    // whole limit.
    for (uint32_t i = 0; i <= polls && !module.IsCloseRequested(); ++i) {
        // A changed sequence means that a state was set since the caller took its number.
        // Comparing the state alone could mistake an older outcome for the new one.
        if (store.GetBATicketSequence() != sequence) {
            const int last = store.GetBATicketLastSet();
            // kBAWaiting is no outcome, so its sequence becomes the new starting point and the
            // wait goes on. Any other state ends it: "returned" while "stacked" is wanted gives
            // false at once.
            if (last != TSASStateStore::kBAWaiting)
                return last == wanted;
            sequence = store.GetBATicketSequence();
        }
        // Tested after the state, so an outcome that arrives just before the limit still counts.
        if (limit.IsExpired())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!module.IsCloseRequested())
        Logf(sas::kLogWarn, 0, "SAS: the bill acceptor did not report the ticket %s within %u s",
             wanted == TSASStateStore::kBAStacked ? "stacked" : "returned", kBATicketOutcomeMs / 1000);
    return false;
}
} // namespace

bool TSASModule::Ticket_BA_Return()
{
    // Taken before the request is queued: a hook that reports quickly would otherwise change the
    // sequence first, and the wait would run to its limit. The wait blocks its caller, so it must
    // not sit on the thread that has to run the queued hook.
    const uint64_t sequence = mState.GetBATicketSequence();
    RunQueued([this] { OnTicket_BA_ReturnRequest(); });
    return WaitForBATicketOutcome(*this, mState, sequence, mBAWaitPolls, TSASStateStore::kBAReturned);
}

bool TSASModule::Ticket_BA_Stack()
{
    // The number comes before the request here too. False covers a ticket returned instead, a wait
    // that ran out and a close request.
    const uint64_t sequence = mState.GetBATicketSequence();
    RunQueued([this] { OnTicket_BA_StackRequest(); });
    return WaitForBATicketOutcome(*this, mState, sequence, mBAWaitPolls, TSASStateStore::kBAStacked);
}

bool TSASModule::StoreParamNow(const std::string& name, const std::string& value)
{
    return CreateParam(name, value, true, 0) == 1;
}

bool TSASModule::StoreParamsNow(const std::vector<std::pair<std::string, std::string>>& values)
{
    // StoreParamNow stands on the left of the &&, so the remaining values are still stored after
    // one has failed. The result is true just when all of them succeeded, and also for an empty
    // list.
    bool stored = true;
    for (const auto& [name, value] : values)
        stored = StoreParamNow(name, value) && stored;
    return stored;
}

void TSASModule::SetTicketPayOutJoin(const std::string& name, const std::string& value)
{
    // Name and value are replaced under one lock, so GetTicketPayOutJoin cannot return the name of
    // one pair with the value of another.
    std::lock_guard<std::mutex> lock(mAftMutex);
    mTicketPayOutJoin = {name, value};
}

std::pair<std::string, std::string> TSASModule::GetTicketPayOutJoin() const
{
    std::lock_guard<std::mutex> lock(mAftMutex);
    return mTicketPayOutJoin;
}
