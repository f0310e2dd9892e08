/*
 * Makes, prints and redeems tickets, mostly on one worker thread that runs WorkPass in a loop. On
 * the way out, waiting credits become entries in a print queue, an entry becomes a validation
 * record, and the record is printed; the queue and the slot to print are stored parameters, so a
 * restart finds what is still owed. On the way in, an inserted ticket is announced to the host,
 * whose polls only set fields and move mTicketInState on; the worker then credits the ticket or
 * returns it. Queue, texts, timers and host configuration have a mutex each.
 */
#include "sas/TSASTicketing.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "sas/SASMeterIds.h"
#include "sas/TSASLink.h"
#include "sas/TSASModule.h"
#include "sas/protocol/SASCodec.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using sasticket::ValidationRecord;

namespace {
// Tickets owed but not yet recorded, as amount~type entries joined by #, such as 1500~CASHOUT
// TICKET#300~PLAYABLE ONLY. Read, change and store it under mQueueMutex, or an entry added
// meanwhile is lost.
const char* const kQueueKey = "TICKETS_TO_PRINT";
// The slot of the record waiting to be printed, as text; empty when none waits.
const char* const kRecToPrintKey = "TICKET_REC_TO_PRINT";

// A decimal text as a number; false for an empty text, a non-digit or more than 18 digits.
bool TicketDecimal(const std::string& text, uint64_t* value)
{
    // Eighteen nines fit in 64 bits, so the loop needs no overflow test. On failure *value keeps
    // what it had.
    if (text.empty() || text.size() > 18) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    *value = v;
    return true;
}

uint64_t TicketDecimalOrZero(const std::string& text)
{
    uint64_t v = 0;
    return TicketDecimal(text, &v) ? v : 0;
}

uint8_t TicketTypeOf(const std::string& type)
{
    if (type == "CASHOUT TICKET") return 0x00;
    if (type == "PLAYABLE ONLY") return 0x01;
    if (type == "HANDPAY RECEIPT") return 0x10;
    return 0xFF;
}
} // namespace

TSASTicketing::TSASTicketing(TSASModule& module, bool startWorker) : mModule(module), mRecords(module)
{
    // Due almost at once, so records still unread from before a start are reported on an early
    // pass instead of after a full interval.
    mReminderTimer.Start(1);
    mConfigReminder.Start(kReminderMs);
    ResetTicketInStatus();
    // Comes last: the worker reads the timers and texts set above as soon as it runs.
    if (startWorker) mWorker = std::thread([this] { WorkTask(); });
}

TSASTicketing::~TSASTicketing()
{
    Stop();
}

void TSASTicketing::Stop()
{
    {
        // Set under the mutex the worker waits with: otherwise the flag and its wake-up could fall
        // between the worker's test and its sleep, and be missed until the wait runs out. A second
        // call finds nothing to join.
        std::lock_guard<std::mutex> lock(mWakeMutex);
        mStop = true;
    }
    mWakeCv.notify_all();
    if (mWorker.joinable()) mWorker.join();
}

void TSASTicketing::WorkTask()
{
    while (!mStop.load() && !mModule.IsCloseRequested()) {
        // Runs without mWakeMutex, because steps inside the pass call Pause, which locks it.
        WorkPass();
        std::unique_lock<std::mutex> lock(mWakeMutex);
        mWakeCv.wait_for(lock, std::chrono::milliseconds(kPassMs), [this] { return mStop.load(); });
    }
}

// True when the whole time went by, false on a stop or close request, so loops can use it as their
// condition. A close request that comes without a wake-up is seen at the end of the wait.
bool TSASTicketing::Pause(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(mWakeMutex);
    return !mWakeCv.wait_for(lock, std::chrono::milliseconds(ms),
                             [this] { return mStop.load() || mModule.IsCloseRequested(); });
}

// ---- configuration ----------------------------------------------------------------------------------

bool TSASTicketing::ParamIs(const char* name, const char* value)
{
    return mModule.IsParamEqual(name, value);
}

std::string TSASTicketing::ParamText(const std::string& name)
{
    std::string text;
    mModule.GetParamText(name, &text);
    return text;
}

bool TSASTicketing::StoreParam(const std::string& name, const std::string& value)
{
    return mModule.StoreParamNow(name, value);
}

bool TSASTicketing::IsTicketPrintEnabled() { return ParamIs("TICKET_VALIDATION", "1"); }
bool TSASTicketing::IsEnhancedValidation() { return ParamIs("TICKET_VALIDATION_TYPE", "ENHANCED"); }
bool TSASTicketing::IsSystemValidation() { return ParamIs("TICKET_VALIDATION_TYPE", "SYSTEM"); }
bool TSASTicketing::IsRedemptionEnabled() { return ParamIs("TICKET_REDEMPTION", "1"); }
bool TSASTicketing::IsPromoRedemptionEnabled() { return ParamIs("TICKET_PROMO_REDEMPTION", "1"); }
bool TSASTicketing::IsPromoPrintEnabled() { return ParamIs("TICKET_PROMO_PRINT", "1"); }

bool TSASTicketing::IsValidationConfigured()
{
    int value = 0;
    return mModule.GetParamInt("VALIDATION_CONF_SET", &value) == 1 && value == 1;
}

bool TSASTicketing::IsHandpayReceiptEnabled()
{
    return ParamIs("TICKET_PRINT_HANDPAY_RECEIPT", "1") && IsEnhancedValidation() && IsValidationConfigured();
}

bool TSASTicketing::IsCashoutTicketEnabled()
{
    // With system validation the host supplies the number; with enhanced validation it is computed
    // here and needs the configured ID and sequence first.
    return mModule.IsTicketPrinterReady() && IsTicketPrintEnabled() &&
           (IsSystemValidation() || (IsEnhancedValidation() && IsValidationConfigured()));
}

// ---- validation numbers -----------------------------------------------------------------------------

int TSASTicketing::SetEnhancedValidationConfig(uint32_t machineId, uint32_t sequence)
{
    // The flag is written last and only after both numbers, so a first configuration cut short
    // does not count as configured.
    if (StoreParam("MACHINE_VALIDATION_ID", std::to_string(machineId)) &&
        StoreParam("VALIDATION_SEQ_NUM", std::to_string(sequence)) && StoreParam("VALIDATION_CONF_SET", "1"))
        return 1;
    return 0;
}

uint32_t TSASTicketing::GetMachineValidationId()
{
    uint64_t value = 0;
    mModule.GetParamInt64("MACHINE_VALIDATION_ID", &value);
    return static_cast<uint32_t>(value);
}

uint32_t TSASTicketing::GetValidationSeqNum()
{
    uint64_t value = 0;
    mModule.GetParamInt64("VALIDATION_SEQ_NUM", &value);
    return static_cast<uint32_t>(value);
}

void TSASTicketing::OnEnhancedConfigPoll(uint32_t machineId, uint32_t sequence)
{
    std::lock_guard<std::mutex> lock(mConfigMutex);
    // The same poll sent again after tickets were made must not turn the sequence back. If the
    // host sent 100 and two tickets raised it to 102, storing 100 again would give the next
    // tickets the sequences 101 and 102 a second time.
    const bool repeated = mHasPrevious && machineId == mPreviousId && sequence == mPreviousSequence &&
                          GetValidationSeqNum() > sequence;
    if (machineId != 0 && !repeated) {
        // Answered from the values at once; their rows are written by the worker before it makes
        // a number or moves money (a database write here would miss the host's answer window).
        mModule.CreateParam("MACHINE_VALIDATION_ID", std::to_string(machineId), true, 0);
        mModule.CreateParam("VALIDATION_SEQ_NUM", std::to_string(sequence), true, 0);
        mModule.CreateParam("VALIDATION_CONF_SET", "1", true, 0);
        mConfigUnwritten = true;
    }
    mHasPrevious = true;
    mPreviousId = machineId;
    mPreviousSequence = sequence;
}

bool TSASTicketing::FlushEnhancedConfig()
{
    // The flag is claimed before the values are read: a poll that arrives during the write raises
    // it again and gets its own write on the next call.
    if (!mConfigUnwritten.exchange(false)) return true;
    std::vector<std::pair<std::string, std::string>> values;
    {
        // The values as one 0x4C left them; the write itself holds no lock the responder needs.
        std::lock_guard<std::mutex> lock(mConfigMutex);
        values = {{"MACHINE_VALIDATION_ID", ParamText("MACHINE_VALIDATION_ID")},
                  {"VALIDATION_SEQ_NUM", ParamText("VALIDATION_SEQ_NUM")},
                  {"VALIDATION_CONF_SET", ParamText("VALIDATION_CONF_SET")}};
    }
    if (mModule.StoreParamsNow(values)) return true;
    mConfigUnwritten = true;
    Logf(sas::kLogError, 0, "ERROR: the enhanced validation configuration could not be stored; no number is made");
    return false;
}

int TSASTicketing::ComputeEnhancedValidationNumber(uint8_t digits[16])
{
    // The host's values must be stored before a number is built on them; a sequence lost in a stop
    // could lead to the same number twice.
    if (!FlushEnhancedConfig()) return 0;
    uint64_t m = 0, s = 0;
    if (mModule.GetParamInt64("MACHINE_VALIDATION_ID", &m) != 1 || mModule.GetParamInt64("VALIDATION_SEQ_NUM", &s) != 1 ||
        !IsValidationConfigured())
        return 0;
    // The raised sequence is stored before it is used: from 41 it becomes 42, and 42 makes the
    // number. A stop or a failed calculation leaves a gap, not a repeated number.
    const uint64_t next = s + 1;
    if (!StoreParam("VALIDATION_SEQ_NUM", std::to_string(next))) return 0;
    if (!sasticket::EnhancedValidationDigits(static_cast<uint32_t>(m), static_cast<uint32_t>(next), digits)) {
        Logf(sas::kLogError, 0,
             "ERROR: Calculated validation number not valid (used seeds for calculation: machine val id = %d, seq. num "
             "= %d).",
             static_cast<int>(m), static_cast<int>(s));
        return 0;
    }
    return 1;
}

int TSASTicketing::GetTicketValidationNumber(uint8_t digits[16], uint8_t systemId[2], const std::string& type)
{
    systemId[0] = systemId[1] = 0;
    if (IsEnhancedValidation()) return ComputeEnhancedValidationNumber(digits);
    if (!IsSystemValidation() || mModule.IsLinkDown()) return 0;
    std::string id;
    if (mModule.GetParamText("VALIDATION_SYSTEM_ID", &id) != 1) id = "00";
    const std::string number =
        ParamText(type == "PLAYABLE ONLY" ? "VALIDATION_NUMBER_FOR_PROMOTIONAL" : "VALIDATION_NUMBER_FOR_CASHABLE");
    // A number that has not arrived is empty text and stops here. The caller then leaves the
    // ticket in the queue.
    if (number.size() != 16 || id.size() < 2) return 0;
    // Digits are kept last first: the number's first character goes to digits[15]. The system ID
    // follows the same order, so "07" gives systemId[1] = 0 and systemId[0] = 7.
    for (int i = 0; i < 16; ++i) digits[15 - i] = static_cast<uint8_t>(number[static_cast<size_t>(i)] - '0');
    systemId[1] = static_cast<uint8_t>(id[0] - '0');
    systemId[0] = static_cast<uint8_t>(id[1] - '0');
    return 1;
}

bool TSASTicketing::RequestSystemValidation(uint64_t cashableCredits, uint64_t promoCredits)
{
    const uint64_t d = mModule.GetStateStore()->GetCreditValue();
    if (d == 0) return false;
    // Old numbers are wiped first, so a number from an earlier cash-out cannot end up on this
    // ticket.
    if (!StoreParam("VALIDATION_NUMBER_FOR_CASHABLE", "") || !StoreParam("VALIDATION_NUMBER_FOR_PROMOTIONAL", ""))
        return false;
    // Amounts go to the host in cents: 250 credits of 5 cents are 1250. Cashable and restricted
    // money need a number each, asked for one after the other, and without both the cash-out does
    // not go on.
    if (cashableCredits != 0 &&
        !SystemValidationExchange(0, cashableCredits * d, "VALIDATION_NUMBER_FOR_CASHABLE"))
        return false;
    if (promoCredits != 0 && !SystemValidationExchange(1, promoCredits * d, "VALIDATION_NUMBER_FOR_PROMOTIONAL"))
        return false;
    return true;
}

bool TSASTicketing::SystemValidationExchange(uint8_t kind, uint64_t cents, const char* key)
{
    TSASSystemValidation& exchange = mModule.SystemValidation();
    // Opened before the exception is raised, so a host that reads at once finds the cash-out.
    exchange.Begin(kind, cents);
    TSASTimer timer;
    timer.Start(mSystemValidationMs);
    mModule.AddException(0x57);
    // The host's number and its system ID, stored as the ticket's validation.
    const auto keep = [&] {
        return StoreParam("VALIDATION_SYSTEM_ID", exchange.ReceivedSystemId()) &&
               StoreParam(key, exchange.ReceivedNumber());
    };
    bool taken = false;
    // Bounded by the timer and by the count of its 800 ms waits that passed with no word from the
    // host, however the clock moves. The host's read and its number each end a wait early: those
    // are not counted, or a host that reads and answers in two polls would use up a short window.
    for (uint32_t silent = 0; !taken && !timer.IsExpired() && silent <= mSystemValidationMs / 800 &&
                              !mStop.load() && !mModule.IsCloseRequested();) {
        // Read before the wait and passed to it, so a change in between ends that wait
        // immediately.
        const TSASSystemValidation::State state = exchange.GetState();
        // A number sent before the host had read the cash-out is treated like a denial, since it
        // was given without knowing amount or kind.
        if (state == TSASSystemValidation::kEarly || state == TSASSystemValidation::kDenied) {
            Logf(sas::kLogPlain, 0, "WARNING: SYSTEM validation denied by host.");
            exchange.End();
            return false;
        }
        // When storing the number fails, the state stays accepted, the wait below passes without
        // change, and the store is tried again on the next round.
        if (state == TSASSystemValidation::kAccepted && (taken = keep())) break;
        const TSASSystemValidation::State now = exchange.WaitForChange(state, 800);
        if (now != state) continue;
        // With a window of 10000 ms the limit is 10000 / 800 = 12, so the thirteenth silent wait
        // ends the loop even if the timer has not.
        ++silent;
        // The reminder is only for a host that has not read the cash-out; one that has is still to
        // send its number.
        if (now == TSASSystemValidation::kRequested) mModule.AddException(0x57);
    }
    // A number the host sent as the window closed was acknowledged to it: it is kept, not dropped.
    if (exchange.End() == TSASSystemValidation::kAccepted && !taken) taken = keep();
    if (!taken) Logf(sas::kLogPlain, 0, "WARNING: SYSTEM validation number not received within 10 seconds.");
    return taken;
}

// ---- records ---------------------------------------------------------------------------------------

std::vector<uint8_t> TSASTicketing::RecordAnswer(uint8_t functionCode)
{
    // An acknowledgement counts only for the latest answer, so the slot of the one before is
    // dropped first.
    mLastSentRecord = -1;
    int slot = -1;
    // 0 and 0xFF both pick the first unread record, 1 to 31 name slots 0 to 30, and other codes
    // get the zero answer.
    if (functionCode == 0 || functionCode == 0xFF)
        slot = mRecords.UnreadCount() == 0 ? -1 : mRecords.FirstUnread();
    else if (functionCode >= 1 && functionCode <= 31)
        slot = functionCode - 1;
    if (slot < 0) {
        mRecords.Load();
        return std::vector<uint8_t>(31, 0);
    }
    std::lock_guard<std::recursive_mutex> lock(mRecords.Mutex());
    const std::vector<uint8_t> fields = sasticket::RecordAnswerFields(mRecords.Get(slot));
    // Only code 0 lets the acknowledgement free the record; with 0xFF or a slot number the host
    // looks without taking it.
    if (functionCode == 0) mLastSentRecord = slot;
    return fields;
}

void TSASTicketing::OnRecordAnswerAcknowledged()
{
    // Taken and cleared in one step, so a repeated acknowledgement frees nothing more. It is
    // forced because the first unread slot need not carry the read pointer mark.
    const int slot = mLastSentRecord.exchange(-1);
    if (slot >= 0) mRecords.Acknowledge(slot, true);
}

// ---- the ticket event ---------------------------------------------------------------------------------

std::string TSASTicketing::PrintQueue()
{
    std::lock_guard<std::mutex> lock(mQueueMutex);
    return ParamText(kQueueKey);
}

int TSASTicketing::QueueTicket(uint64_t cents, const std::string& type, bool log)
{
    if (cents == 0) return 0;
    // Covers reading, appending and storing as one step. Callers must not hold mQueueMutex, which
    // is not recursive.
    std::lock_guard<std::mutex> lock(mQueueMutex);
    const std::string next = sasticket::AppendQueueEntry(ParamText(kQueueKey), cents, type);
    if (log)
        Logf(sas::kLogPlain, 0, "Ticket type %s for %s has to be printed", type.c_str(),
             mModule.FormatAmount(cents, true).c_str());
    if (!StoreParam(kQueueKey, next)) {
        Logf(sas::kLogError, 0, "ERROR: ticket %s of %s could not be queued for printing", type.c_str(),
             mModule.FormatAmount(cents, true).c_str());
        return 0;
    }
    return 1;
}

std::string TSASTicketing::TicketEvent(const std::string& action, const std::string& phase, const std::string& code,
                                       const std::string& amount, const std::string& error, const std::string& type,
                                       int /*slot*/)
{
    std::string result = "NACK";
    const uint64_t a = TicketDecimalOrZero(amount);
    if (action == "credit cancel by ticket") {
        result = CreditCancelByTicket(amount);
    } else if (action == "validate handpay") {
        if (type == "HANDPAY RECEIPT") {
            Logf(sas::kLogPlain, 0, "Handpay receipt: %s", mModule.FormatAmount(a, true).c_str());
            if (QueueTicket(a, "HANDPAY RECEIPT", true) == 1) {
                mModule.MeterAdd(SASMeterIds::HandpayReceiptCents, a, 0);
                mModule.MeterAdd(SASMeterIds::HandpayReceiptCount, 1, 0);
                result = "ACK";
            }
        }
    } else if (action == "ticket print") {
        result = "ACK";
        const std::string entry = std::to_string(a) + "~" + type;
        // The validation code is a secret of the ticket: the log shows it masked.
        const std::string masked = sasticket::MaskedValidationText(code);
        if (phase == "started") {
            Logf(sas::kLogPlain, 0, "Print start: %s %s (%s).", type.c_str(), mModule.FormatAmount(a, true).c_str(),
                 masked.c_str());
            std::lock_guard<std::mutex> lock(mQueueMutex);
            bool found = false;
            const std::string next = QueueWithoutPrintedEntry(ParamText(kQueueKey), entry, &found);
            // An entry already gone needs no store and stays an ACK.
            if (found && !StoreParam(kQueueKey, next)) result = "NACK";
        } else if (phase == "finished") {
            Logf(sas::kLogPlain, 0, "Print finish: %s %s (%s).", type.c_str(), mModule.FormatAmount(a, true).c_str(),
                 masked.c_str());
        } else if (phase == "error") {
            Logf(sas::kLogPlain, 0, "Print error: %s for ticket %s %s (%s).", error.c_str(), type.c_str(),
                 mModule.FormatAmount(a, true).c_str(), masked.c_str());
        }
    } else if (action == "ticket in") {
        const std::string masked = sasticket::MaskedValidationText(code);
        if (phase == "started") {
            Logf(sas::kLogPlain, 0, "Ticket in start: %s", masked.c_str());
            result = "ACK";
        } else if (phase == "error") {
            Logf(sas::kLogPlain, 0, "Ticket in error: %s (Code: %s)", error.c_str(), masked.c_str());
            result = "ACK";
        } else if (phase == "finished") {
            const uint64_t d = mModule.GetStateStore()->GetCreditValue();
            uint64_t credits = 0, before = 0, after = 0;
            uint64_t amountValue = 0;
            // TicketDecimal is used here and not the variant that gives 0: a malformed amount must
            // refuse the ticket instead of crediting nothing for it.
            if (d != 0 && TicketDecimal(amount, &amountValue) &&
                mModule.GetStateStore()->MeterGet(SASMeterIds::CurrentCredits, &credits, 0) == 0) {
                // Whole credits and the cents left over: 1234 cents at 5 cents a credit give k =
                // 246 and m = 4.
                const uint64_t k = amountValue / d, m = amountValue % d;
                const int kind = type == "PLAYABLE ONLY" ? 5 : type == "NONRESTRICTED TICKET" ? 6 : 1;
                // Meters follow only a booked pay-in. When it fails the answer stays NACK, and
                // CreditRedeemedTicket hands the ticket back.
                if (mModule.RunTicketPayIn(k, kind, &before, &after, 0)) {
                    mModule.MeterAdd(SASMeterIds::TicketInCount, 1, 0);
                    mModule.MeterAdd(SASMeterIds::TicketInCredits, k, 0);
                    if (kind == 5) {
                        mModule.MeterAdd(SASMeterIds::RestrictedTicketInCents, amountValue, 0);
                        mModule.MeterAdd(SASMeterIds::RestrictedTicketInCount, 1, 0);
                        mModule.MeterAdd(SASMeterIds::RestrictedTicketInCredits, k, 0);
                    } else if (kind == 6) {
                        mModule.MeterAdd(SASMeterIds::NonRestrictedTicketInCents, amountValue, 0);
                        mModule.MeterAdd(SASMeterIds::NonRestrictedTicketInCount, 1, 0);
                        mModule.MeterAdd(SASMeterIds::NonRestrictedTicketInCredits, k, 0);
                    } else {
                        mModule.MeterAdd(SASMeterIds::CashableTicketInCents, amountValue, 0);
                        mModule.MeterAdd(SASMeterIds::CashableTicketInCount, 1, 0);
                        mModule.MeterAdd(SASMeterIds::CashableTicketInCredits, k, 0);
                    }
                    result = "ACK";
                    // The cents that make no whole credit are owed as a ticket, and restricted
                    // money stays restricted. The answer is already ACK, as the credits are
                    // booked.
                    if (m != 0 && QueueTicket(m, kind == 5 ? "PLAYABLE ONLY" : "CASHOUT TICKET", true) == 1) {
                        mModule.MeterAdd(SASMeterIds::CashableTicketOutCents, m, 0);
                        mModule.MeterAdd(SASMeterIds::CashableTicketOutCount, 1, 0);
                    }
                    Logf(sas::kLogPlain, 0, "Ticket in finish: %s %s", mModule.FormatAmount(amountValue, true).c_str(),
                         masked.c_str());
                }
            }
        }
    }
    mModule.AFTUnlockRequest();
    return result;
}

std::string TSASTicketing::CreditCancelByTicket(const std::string& amount)
{
    // Cleared at the start because CashoutStep reads it after a NACK to choose how the player is
    // paid.
    mValidationMissing = false;
    TSASStateStore& store = *mModule.GetStateStore();
    const uint64_t d = store.GetCreditValue();
    if (d == 0) {
        Logf(sas::kLogError, 0, "Can not pay by ticket: the credit value is 0.");
        return "NACK";
    }
    uint64_t limit = 0;
    mModule.GetParamInt64("TICKET_OUT_LIMIT", &limit);
    const bool promo = IsPromoPrintEnabled();
    uint64_t t = 0, r = 0, nr = 0;
    store.MeterGet(SASMeterIds::CurrentCredits, &t, 0);
    store.MeterGet(SASMeterIds::CurrentRestrictedCredits, &r, 0);
    store.MeterGet(SASMeterIds::CurrentNonRestrictedCredits, &nr, 0);
    const uint64_t k = TicketDecimalOrZero(amount) / d;
    // The limit is in whole currency units: 500 at 5 cents a credit is 500 * 100 / 5 = 10000
    // credits. With no limit set, 0 is passed on.
    const uint64_t limitCredits = limit != 0 ? limit * 100 / d : 0;
    sasticket::CashoutSplit s = sasticket::SplitTicketCashout(k, t, r, nr, limitCredits, promo);
    if (s.restrictedRefused) {
        mModule.ShowMessage("PAYOUT for Restricted Credit(promotional) is disabled.", 4000);
        Logf(0, 0, "SAS Warning: Restricted credit validation is disabled in configuration.");
        Pause(mRefusedPauseMs);
    }
    if (!s.Printable()) return "NACK";
    // Non-restricted credits are printed on the cashable ticket; only restricted ones need a
    // ticket of their own.
    const uint64_t cashable = s.cashable + s.nonRestricted;
    bool ok = true;
    if (HasValidationType()) {
        if (IsSystemValidation()) {
            // Numbers are fetched before money moves. Without one, no credit has been touched, and
            // mValidationMissing tells CashoutStep it may be paid another way.
            if (!RequestSystemValidation(cashable, s.restricted)) {
                Logf(sas::kLogError, 0, "Can not pay by ticket because System validation number not sent by online.");
                ok = false;
                mValidationMissing = true;
            }
        } else if (!IsValidationConfigured()) {
            Logf(sas::kLogError, 0,
                 "Can not pay by ticket because Validation ID and sequence number were not sent by online.");
            ok = false;
            mValidationMissing = true;
        }
    }
    if (ok && !FlushEnhancedConfig()) ok = false;
    if (ok) {
        // Held until the booking and the store are done: the new queue text is built from the one
        // read here, and an entry added in between would be overwritten.
        std::lock_guard<std::mutex> lock(mQueueMutex);
        std::string queue = ParamText(kQueueKey);
        // One entry per kind: 300 cashable, 50 non-restricted and 20 restricted credits at 1 cent
        // give 350~CASHOUT TICKET and 20~PLAYABLE ONLY.
        if (cashable != 0) queue = sasticket::AppendQueueEntry(queue, cashable * d, "CASHOUT TICKET");
        if (s.restricted != 0) queue = sasticket::AppendQueueEntry(queue, s.restricted * d, "PLAYABLE ONLY");
        // The queue's new text goes with the booking (one transaction where the station can), so
        // the debt never exists without its tickets.
        uint64_t before = 0, after = 0;
        mModule.SetTicketPayOutJoin(kQueueKey, queue);
        ok = mModule.RunTicketPayOut(s.cashable, s.restricted, s.nonRestricted, &before, &after, 0);
        // Cleared whether the booking worked or not, so a later pay-out does not carry this queue
        // text along.
        mModule.SetTicketPayOutJoin(std::string(), std::string());
        mModule.AFTUnlockRequest();
        if (ok) {
            // Stored once more for a booking that did not take the text along; writing the same
            // text twice changes nothing. A failure is only logged, as the credits are already
            // gone.
            if (!StoreParam(kQueueKey, queue))
                Logf(sas::kLogError, 0, "ERROR: the print queue (%s) could not be stored after the pay-out",
                     queue.c_str());
            Logf(sas::kLogPlain, 0,
                 "Canceled credit %s(cashable=%ld, restricted=%ld, nonrestricted->cashable=%ld) will be paid by ticket.",
                 mModule.FormatAmount((cashable + s.restricted) * d, true).c_str(), static_cast<long>(s.cashable),
                 static_cast<long>(s.restricted), static_cast<long>(s.nonRestricted));
            if (cashable != 0) {
                Logf(sas::kLogPlain, 0, "Ticket type %s for %s has to be printed", "CASHOUT TICKET",
                     mModule.FormatAmount(cashable * d, true).c_str());
                mModule.MeterAdd(SASMeterIds::TicketOutCount, 1, 0);
                mModule.MeterAdd(SASMeterIds::CashableTicketOutCents, cashable * d, 0);
                mModule.MeterAdd(SASMeterIds::CashableTicketOutCount, 1, 0);
                mModule.MeterAdd(SASMeterIds::CashableTicketOutCredits, cashable, 0);
            }
            if (s.restricted != 0) {
                Logf(sas::kLogPlain, 0, "Ticket type %s for %s has to be printed", "PLAYABLE ONLY",
                     mModule.FormatAmount(s.restricted * d, true).c_str());
                mModule.MeterAdd(SASMeterIds::TicketOutCount, 1, 0);
                mModule.MeterAdd(SASMeterIds::RestrictedTicketOutCents, s.restricted * d, 0);
                mModule.MeterAdd(SASMeterIds::RestrictedTicketOutCount, 1, 0);
                mModule.MeterAdd(SASMeterIds::RestrictedTicketOutCredits, s.restricted, 0);
            }
            mModule.MeterAdd(SASMeterIds::TicketOutCredits, cashable + s.restricted, 0);
        }
    }
    if (ok) {
        if (s.handpayRestricted != 0) {
            if (wsfwk_sdl2::TApplication* app = mModule.GetApplication())
                app->PostAction("MessageCannotHandpayRestricted", nullptr);
        } else if (s.handpayCashable != 0) {
            mModule.HandpayRequest(s.handpayCashable, mModule.GetCashoutReason());
        }
    }
    return ok ? "ACK" : "NACK";
}

// ---- printing ----------------------------------------------------------------------------------------

int TSASTicketing::GetExpirationDays(uint8_t type)
{
    std::string r, e, t;
    // All three parameters must be readable; otherwise 30 days apply, whatever the type.
    if (mModule.GetParamText("RESTRICTED_EXPIRATION_7B", &r) != 1 || mModule.GetParamText("EXPIRATION_7B", &e) != 1 ||
        mModule.GetParamText("TICKET_EXPIRATION", &t) != 1)
        return 30;
    if (type == 0x40) return 0;
    // A lifetime set by poll 0x7B wins over the general one: EXPIRATION_7B empty and
    // TICKET_EXPIRATION 90 gives 90.
    if (type == 0x00 || type == 0x10) return static_cast<int>(TicketDecimalOrZero(!e.empty() ? e : t));
    if (type == 0x01) return static_cast<int>(TicketDecimalOrZero(!r.empty() ? r : t));
    return 30;
}

std::string TSASTicketing::GetExpirationText(uint8_t type)
{
    // Restricted credits that came in on a ticket keep that ticket's expiration, left here by
    // CreditRedeemedTicket.
    if (type == 0x01) {
        const std::string inherited = ParamText("PREV_RESTRICTED_EXPIRATION");
        if (!inherited.empty()) return inherited;
    }
    return std::to_string(GetExpirationDays(type));
}

int TSASTicketing::SetExpiration(uint8_t type, int days, uint8_t poll)
{
    const std::string text = std::to_string(days);
    if (poll == 0x7B) {
        if (type == 0x00 || type == 0x10)
            mModule.CreateParam("EXPIRATION_7B", text, true, 1);
        else if (type == 0x01)
            mModule.CreateParam("RESTRICTED_EXPIRATION_7B", text, true, 1);
    } else if (poll == 0x7D) {
        mModule.CreateParam("TICKET_EXPIRATION", text, true, 1);
        // Emptied so that the new general lifetime takes hold for both kinds; GetExpirationDays
        // prefers these two when they hold text.
        mModule.CreateParam("EXPIRATION_7B", "", true, 1);
        mModule.CreateParam("RESTRICTED_EXPIRATION_7B", "", true, 1);
    }
    return 1;
}

// The ticket being printed has already left the queue. With three owed, the first sees two entries
// and shows 1/3, then 2/3, then 3/3 with none left, which also ends the batch. A single ticket
// shows no count.
std::string TSASTicketing::FormatPrintingProgress()
{
    const int q = static_cast<int>(sasticket::QueueEntryCount(PrintQueue()));
    if (q > 0 && mPrintBatch == 0) mPrintBatch = q;
    std::string progress;
    if (mPrintBatch > 0) progress = std::to_string(mPrintBatch - q + 1) + "/" + std::to_string(mPrintBatch + 1);
    if (q == 0) mPrintBatch = 0;
    return "Printing Ticket " + progress;
}

std::string TSASTicketing::QueueWithoutPrintedEntry(const std::string& queue, const std::string& entry, bool* found)
{
    std::string before;
    std::string next = sasticket::RemoveQueueEntry(queue, entry, found, &before);
    if (!*found) {
        // Only the entry this ticket was made from may leave the queue: the others are tickets
        // still owed.
        Logf(sas::kLogError, 0,
             "Deleting printed ticket from tickets_to_print list. Ticket (%s) is not in the tickets_to_print list (%s); "
             "the list is kept.",
             entry.c_str(), queue.c_str());
        return queue;
    }
    if (!before.empty()) {
        Logf(sas::kLogError, 0, "Ticket (%s), was not correctly deleted from tickets_to_print list.", before.c_str());
        // The text before the entry ends with a separator, which is cut off and put back only if
        // something follows: "a#" and "c" give "a#c", "a#" and nothing give "a".
        next = before.substr(0, before.size() - 1) + (next.empty() ? "" : "#" + next);
    }
    return next;
}

// Turns the first queue entry into a stored record and names its slot for printing. True also
// covers the cases that leave the entry for a later pass: a full ring or no number yet.
bool TSASTicketing::CreateTicketRecord(const std::string& entry)
{
    uint64_t cents = 0;
    std::string type;
    if (!sasticket::ParseQueueEntry(entry, &cents, &type)) {
        // This entry alone leaves the queue: the others are tickets still owed.
        std::lock_guard<std::mutex> lock(mQueueMutex);
        const std::string queue = ParamText(kQueueKey);
        // Dropped only if it is still the first one, since the queue may have changed after
        // PrintStep read it.
        if (sasticket::FirstQueueEntry(queue) == entry) StoreParam(kQueueKey, sasticket::DropFirstQueueEntry(queue));
        Logf(sas::kLogError, 0, "ERROR: print queue entry \"%s\" is not an amount and a ticket type; it is dropped and "
                                "left to the attendant", entry.c_str());
        return false;
    }
    // Tested before a number is fetched, so a full ring does not use up a sequence number.
    if (mRecords.IsFull()) return true;
    const uint8_t recordType = TicketTypeOf(type);
    if (recordType == 0xFF) return false;
    uint8_t digits[16] = {}, systemId[2] = {};
    if (GetTicketValidationNumber(digits, systemId, type) != 1) return true;
    std::string date, time;
    mModule.GetDateTimeText(&date, &time);
    uint64_t number = TicketDecimalOrZero(ParamText("TICKET_NUMBER")) + 1;
    if (number > 9999) number = 0;
    if (!StoreParam("TICKET_NUMBER", std::to_string(number))) return false;
    const std::string code = sasticket::ValidationCodeText(digits, systemId);
    const std::string masked = sasticket::MaskedValidationText(code);
    uint16_t pool = 0;
    const std::string expiration = GetExpirationText(recordType);
    if (recordType == 0x01) {
        pool = static_cast<uint16_t>(TicketDecimalOrZero(ParamText("PREV_POOL_ID")));
        // The inherited values serve one ticket: once they are cleared, the next restricted ticket
        // gets its lifetime from the settings.
        StoreParam("PREV_RESTRICTED_EXPIRATION", "");
        StoreParam("PREV_POOL_ID", "0");
    }
    const ValidationRecord record = ValidationRecord::Ticket(ValidationRecord(), 0, recordType, date, time, code, cents,
                                                             static_cast<uint16_t>(number), expiration, pool);
    // The first record in an empty ring restarts the reminder, giving the host a full interval to
    // read it before it is reminded.
    const int slot = mRecords.Add(record, [this] { mReminderTimer.Start(kReminderMs); });
    if (slot < 0) {
        Logf(sas::kLogError, 0, "ERROR: Adding validation record. Ticket will not be printed");
        Pause(mRecordPauseMs);
        return false;
    }
    // The record's slot is named and the entry leaves the queue in one write: a stop never leaves
    // the entry to make a second ticket, nor a ticket owed without its entry or its record.
    Logf(sas::kLogPlain, 0, "Print start: %s %s (%s).", type.c_str(), mModule.FormatAmount(cents, true).c_str(),
         masked.c_str());
    // The queue is read again here because entries may have been added while the number and the
    // record were made.
    std::lock_guard<std::mutex> lock(mQueueMutex);
    bool found = false;
    const std::string next = QueueWithoutPrintedEntry(ParamText(kQueueKey), entry, &found);
    if (!mModule.StoreParamsNow({{kRecToPrintKey, std::to_string(slot)}, {kQueueKey, next}})) {
        Logf(sas::kLogError, 0, "ERROR: the record of %s could not be named for printing; it is made again later",
             masked.c_str());
        return false;
    }
    return true;
}

// Fills the fields by position for the printer. The record's code must have at least two
// characters and its time at least four, since substr throws when it starts past the end.
bool TSASTicketing::BuildTicketData(const ValidationRecord& record, SASTicketData* data, std::string* grouped)
{
    std::lock_guard<std::recursive_mutex> lock(mRecords.Mutex());
    data->fields.fill(std::string());
    const uint8_t type = record.Type();
    const std::string code = record.Code();
    const std::string number = code.substr(2);
    StoreParam("PRINTED_VALIDATION_NUM", number);
    const std::string g = sasticket::GroupedValidationText(code);
    const bool receipt = type == 0x10;
    const std::string typeText = type == 0x00 ? "CASHOUT TICKET" : type == 0x01 ? "PLAYABLE ONLY" : "HANDPAY RECEIPT";
    data->fields[0] = ParamText("TICKET_LOCATION");
    data->fields[1] = ParamText("TICKET_ADDRESS_1");
    data->fields[2] = ParamText("TICKET_ADDRESS_2");
    data->fields[3] = type == 0x01 ? ParamText("RESTRICTED_TICKET_TXT") : receipt ? "HANDPAY RECEIPT" : "CASHOUT TICKET";
    if (!sasticket::IsValidValidationText(code))
        Logf(sas::kLogError, 0, "ERROR: Validation number not valid %s", sasticket::MaskedValidationText(code).c_str());
    data->fields[4] = code;
    data->fields[5] = "VALIDATION";
    data->fields[6] = g;
    data->fields[7] = TSASModule::FormatSASDate(record.Date());
    const std::string t = record.Time();
    data->fields[8] = t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2);
    char ticketNumber[24];
    std::snprintf(ticketNumber, sizeof ticketNumber, "TICKET #%04d", record.TicketNumber());
    data->fields[9] = ticketNumber;
    const std::string amountText = record.AmountText();
    StoreParam("PRINTED_TICKET_AMOUNT", amountText);
    const uint64_t a = TicketDecimalOrZero(amountText);
    mModule.GetCurrencyText(a, &data->fields[10]);
    data->fields[11] = typeText == "PLAYABLE ONLY" ? "*** NO CASH VALUE ***" : " ";
    data->fields[12] = ParamText("BILL_CURRENCY").substr(0, 3) + " " + mModule.FormatAmount(a, false);
    data->fields[13] = "Ticket Void after";
    const std::string expiration = record.Expiration();
    // Eight characters not starting with 00 are taken as a date; anything else as a number of
    // days, so 00000030 prints as 30 days.
    if (expiration.size() == 8 && expiration.compare(0, 2, "00") != 0)
        data->fields[14] = TSASModule::FormatSASDate(expiration) + " (ID=" + std::to_string(record.PoolId()) + ")";
    else
        data->fields[14] = std::to_string(TicketDecimalOrZero(expiration)) + " days";
    uint64_t asset = 0;
    mModule.GetParamInt64("AFT_ASSET_NUMBER", &asset);
    // The asset number identifies the machine when set; otherwise the host number and the low byte
    // of the address do, so an address of 257 prints as 1.
    if (asset != 0) {
        data->fields[15] = "ASSET# " + std::to_string(asset);
    } else {
        uint64_t host = 0, address = 0;
        mModule.GetParamInt64("HOST_ID", &host);
        mModule.GetParamInt64("ONLINE_SYSTEM_ADDRESS", &address);
        data->fields[15] = "Machine# " + std::to_string(host) + "-" + std::to_string(address & 0xFF);
    }
    data->fields[16] = receipt ? data->fields[11] : data->fields[6];
    if (grouped != nullptr) *grouped = g;
    return true;
}

bool TSASTicketing::PrintTicketRecord(int slot)
{
    if (!mModule.IsTicketPrinterReady()) return false;
    if (slot < 0 || slot >= sasticket::kRecordSlots) {
        // Cleared, or the bad slot would keep the queue from moving: PrintStep makes no new record
        // while this text is set.
        StoreParam(kRecToPrintKey, "");
        return false;
    }
    const ValidationRecord record = mRecords.Get(slot);
    if (record.Type() == 0x40) {
        StoreParam(kRecToPrintKey, "");
        mModule.AddException(0x3E);
        return true;
    }
    SASTicketData data;
    std::string grouped;
    BuildTicketData(record, &data, &grouped);
    const std::string masked = sasticket::MaskedValidationText(record.Code());
    const std::string amountText = record.AmountText();
    const uint64_t a = TicketDecimalOrZero(amountText);
    const std::string typeText =
        record.Type() == 0x00 ? "CASHOUT TICKET" : record.Type() == 0x01 ? "PLAYABLE ONLY" : "HANDPAY RECEIPT";
    // The last ticket printed is this one, as can happen when a stop comes between printing and
    // clearing the slot. It is not printed twice.
    if (mModule.GetLastTicketText() == grouped) {
        TicketEvent("ticket print", "error", masked, amountText, "Already printed", "", slot);
        StoreParam(kRecToPrintKey, "");
        return false;
    }
    mModule.ShowMessage(FormatPrintingProgress() + " " + mModule.FormatAmount(a, true), 0);
    mModule.PlaySound("ticket_payout.wav");
    // The result is thrown away: a printed signal left by an earlier ticket would otherwise count
    // for this one.
    mModule.TakeTicketPrinted();
    std::string error;
    mModule.RunTicketPrint(data, &error);
    // Each wait counts its 500 ms steps, so it ends however the clock moves.
    bool printed = mModule.TakeTicketPrinted();
    for (uint32_t step = 0; !printed && step < mPrintWaitMs / 500 && Pause(500); ++step)
        printed = mModule.TakeTicketPrinted();
    // Lets the printer turn busy first, because the wait at the end runs only while it is busy and
    // would otherwise be over before the printer starts.
    for (uint32_t step = 0; !mModule.IsTicketPrinterBusy() && step < mBusyWaitMs / 500 && Pause(500); ++step) {
    }
    mModule.HideMessage();
    if (!printed) {
        // The slot stays stored, so a later pass with a ready printer tries this record again, and
        // the comparison with the last ticket keeps it from printing twice.
        TicketEvent("ticket print", "error", masked, amountText, "ERROR: Ticket was possibly not printed. " + error,
                    typeText, slot);
        return false;
    }
    if (TicketEvent("ticket print", "finished", masked, amountText, "", typeText, slot).rfind("ACK", 0) != 0)
        return false;
    StoreParam(kRecToPrintKey, "");
    mModule.AddException(0x3D);
    // At most 120 steps of 500 ms, one minute, for the printer to be free again.
    for (uint32_t step = 0; mModule.IsTicketPrinterBusy() && step < 120 && Pause(500); ++step) {
    }
    return true;
}

// ---- the worker -------------------------------------------------------------------------------------

void TSASTicketing::CashoutStep()
{
    TSASStateStore& store = *mModule.GetStateStore();
    const uint64_t credits = store.GetTicketCashoutCredits();
    if (credits == 0) return;
    const uint64_t d = store.GetCreditValue();
    const std::string result = TicketEvent("credit cancel by ticket", "", "", std::to_string(credits * d), "", "", 0);
    std::printf("%s\n", result.c_str());
    if (result == "NACK") {
        // A ticket refused for its validation number alone goes on through the cabinet (the
        // hoppers, or the player's credit kept and the reason told); any other refusal (a part over
        // the ticket limit) is the attendant's.
        if (mValidationMissing)
            mModule.PayOutWithoutValidation(credits, mModule.GetCashoutReason());
        else
            mModule.HandpayRequest(0, mModule.GetCashoutReason());
    }
    // Cleared after either result: the credits were put on tickets or handed to another way of
    // paying, and must not be cashed out again on the next pass.
    store.SetTicketCashoutCredits(0);
}

void TSASTicketing::PrintStep()
{
    // Both texts are taken before anything is done, so a record made in this pass is printed in
    // the next one.
    const std::string recText = ParamText(kRecToPrintKey);
    const std::string entry = sasticket::FirstQueueEntry(PrintQueue());
    if (mModule.IsTicketPrinterReady()) {
        // One ticket at a time: no new record is made while one still waits to be printed.
        if (!entry.empty() && recText.empty()) CreateTicketRecord(entry);
        uint64_t slot = 0;
        if (TicketDecimal(recText, &slot)) PrintTicketRecord(static_cast<int>(slot));
        return;
    }
    uint64_t slot = 0;
    if (IsTicketPrintEnabled() && ((!entry.empty() && recText.empty()) || TicketDecimal(recText, &slot))) {
        mModule.ShowMessage(mModule.IsTicketPrinterBusy() ? "Waiting printer: PLEASE TAKE TICKET"
                                                          : "Waiting printer: PLEASE CHECK PRINTER!",
                            1500);
        if (!mModule.IsTicketPrinterBusy())
            TellPlayerOwed(PrintQueue());
    }
}

void TSASTicketing::TellPlayerOwed(const std::string& queue)
{
    constexpr uint32_t kOwedRepeatMs = 4000;   // the message shows 6 s: it never lapses
    // The first call gets through at once while mOwedTold is still false; after that a notice is
    // due every 4 seconds at most.
    if (mOwedTold && !mOwedNotice.IsExpired())
        return;
    const uint64_t d = mModule.GetStateStore()->GetCreditValue();
    const uint64_t cents = sasticket::QueueTotalCents(queue);
    if (d == 0 || cents == 0)
        return;
    mOwedTold = true;
    mOwedNotice.Start(kOwedRepeatMs);
    // The notice travels as a number inside the pointer argument, not as an address. The credits
    // are rounded up: 1001 cents at 5 are (1001 + 4) / 5 = 201.
    if (wsfwk_sdl2::TApplication* app = mModule.GetApplication())
        app->PostAction("TicketOwed", reinterpret_cast<void*>(static_cast<intptr_t>(sasticket::OwedNotice(
                                          (cents + d - 1) / d, static_cast<int>(mModule.GetTicketPrinterFault())))));
}

void TSASTicketing::QueueInsertedTicket(const std::string& code)
{
    {
        // Only the newest code is kept until the worker's next pass. The flag is separate so that
        // an empty code still counts as an insertion.
        std::lock_guard<std::mutex> lock(mTextMutex);
        mInsertedPending = code;
        mHasInsertedPending = true;
    }
    mWakeCv.notify_all();
}

void TSASTicketing::WorkPass()
{
    FlushEnhancedConfig();
    std::string inserted;
    bool hasInserted = false;
    {
        // The code is taken and the flag cleared in one step. TicketInserted runs after the unlock
        // because it reads and sets texts, which lock this mutex themselves.
        std::lock_guard<std::mutex> lock(mTextMutex);
        std::swap(hasInserted, mHasInsertedPending);
        inserted.swap(mInsertedPending);
    }
    if (hasInserted) TicketInserted(inserted);
    if (mConfigReminder.IsExpired()) {
        mConfigReminder.Start(kReminderMs);
        if (IsEnhancedValidation() && !IsValidationConfigured()) mModule.AddException(0x3F);
    }
    // Before printing, so tickets queued here can get their record in the same pass.
    CashoutStep();
    PrintStep();
    const bool hasType = HasValidationType();
    if (hasType && mRecords.UnreadCount() > 0 && mReminderTimer.IsExpired()) {
        mReminderTimer.Start(kReminderMs);
        // No reminder while a ticket still waits to be printed; the timer was restarted all the
        // same, so the next chance comes an interval later.
        if (ParamText(kRecToPrintKey).empty())
            if (const uint8_t code = mRecords.PendingException()) mModule.AddException(code);
    }
    if ((IsTicketPrintEnabled() || IsHandpayReceiptEnabled()) && hasType && mRecords.UnreadCount() > 30 &&
        ParamText(kRecToPrintKey).empty())
        mModule.TicketBufferFull();
    RedemptionSteps();
}

// ---- redemption --------------------------------------------------------------------------------------

std::string TSASTicketing::GetText(std::string TSASTicketing::*field)
{
    // Returns a copy, usable after the unlock. Two calls lock twice, so two fields read this way
    // may come from different moments.
    std::lock_guard<std::mutex> lock(mTextMutex);
    return this->*field;
}

void TSASTicketing::SetText(std::string TSASTicketing::*field, const std::string& value)
{
    std::lock_guard<std::mutex> lock(mTextMutex);
    this->*field = value;
}

void TSASTicketing::ResetTicketInStatus()
{
    // 0xFF, 18 zeros and 10 zeros mean no ticket; OnRedeemPoll compares the code with these zeros
    // to choose its short answer.
    mMachineStatus = 0xFF;
    SetText(&TSASTicketing::mAnswerCode, std::string(18, '0'));
    SetText(&TSASTicketing::mAnswerAmount, std::string(10, '0'));
}

// mTicketInState follows the ticket: 1 announced to the host, 2 code read by the host, 4 redeem
// command answered, 5 pending answer sent, 6 that answer acknowledged, 7 credited or rejected, 9
// result read by the host. Only a ticket waiting in the acceptor is taken, and the same code
// reported again while held is ignored.
bool TSASTicketing::TicketInserted(const std::string& code)
{
    std::lock_guard<std::recursive_mutex> lock(mTicketInMutex);
    if (mModule.GetStateStore()->GetBATicketState(true) != TSASStateStore::kBAWaiting) return false;
    if (GetText(&TSASTicketing::mTicketInAcceptor) == code) return false;
    {
        std::lock_guard<std::mutex> timers(mTimerMutex);
        mTicketInTimer.Start(30000);
    }
    // Set before the checks, because EndTicketIn returns a ticket only when a code is held.
    SetText(&TSASTicketing::mTicketInAcceptor, code);
    if (!IsRedemptionEnabled() || !HasValidationType()) {
        mMachineStatus = 0x8A;
        EndTicketIn(true);
    } else if (mModule.IsLinkDown()) {
        mMachineStatus = 0x89;
        EndTicketIn(true);
    } else {
        // Set before the exception is raised, as the host may ask for the code right after it.
        mTicketInState = 1;
        if (TicketEvent("ticket in", "started", code, "", "", "", 0) == "ACK") {
            mModule.AddException(0x67);
        } else {
            mMachineStatus = 0x87;
            EndTicketIn(true);
        }
    }
    return true;
}

bool TSASTicketing::TicketDataForHost(std::string* code)
{
    const std::string held = GetText(&TSASTicketing::mTicketInAcceptor);
    if (held.empty()) return false;
    *code = held;
    SetText(&TSASTicketing::mInsertedCode, held);
    // Goes first, since it wipes the status and answer code set in the lines below.
    ResetTicketInStatus();
    mMachineStatus = 0x20;
    mTicketInState = 2;
    SetText(&TSASTicketing::mAnswerCode, held);
    return true;
}

std::vector<uint8_t> TSASTicketing::OnRedeemPoll(const uint8_t* poll, size_t n)
{
    sasticket::RedeemPoll p;
    if (!sasticket::ParseRedeemPoll(poll, n, &p)) return {};
    // Length, status, amount, one zero byte and code: 1 + 5 + 1 + 9 = 16 bytes after the leading
    // 0x10, just as the short answer has 1 byte after its 0x01.
    auto fullAnswer = [this] {
        std::vector<uint8_t> out{0x10, mMachineStatus.load()};
        uint8_t bcd[9];
        const std::string amount = GetText(&TSASTicketing::mAnswerAmount);
        sas::EncodeBCD(TicketDecimalOrZero(amount), 5, bcd);
        out.insert(out.end(), bcd, bcd + 5);
        out.push_back(0x00);
        const std::string code = GetText(&TSASTicketing::mAnswerCode);
        for (size_t i = 0; i < 9; ++i) {
            const size_t at = 2 * i;
            // Two digits to a byte, so "12" gives 0x12; a code shorter than 18 digits is filled
            // with zeros.
            const int hi = at < code.size() ? code[at] - '0' : 0, lo = at + 1 < code.size() ? code[at + 1] - '0' : 0;
            out.push_back(static_cast<uint8_t>(((hi & 0x0F) << 4) | (lo & 0x0F)));
        }
        return out;
    };
    std::vector<uint8_t> answer;
    if (p.transferCode == 0xFF) {
        {
            std::lock_guard<std::mutex> timers(mTimerMutex);
            // The host has now read the final result, so the repeated exception 0x68 stops.
            if (mTicketInState.load() == 7) {
                mTicketInState = 9;
                mTransferCompleteTimer.Stop();
            }
            if (mMachineStatus.load() != 0x40) mTransferCompleteTimer.Stop();
        }
        if (GetText(&TSASTicketing::mAnswerCode) == std::string(18, '0'))
            answer = {0x01, mMachineStatus.load()};
        else
            answer = fullAnswer();
    } else {
        // Once a redemption is under way, a poll with another code or amount is turned down with
        // 0xC0, and the running one is left as it is. Amounts are compared as numbers, so leading
        // zeros do not matter.
        if (mTicketInState.load() > 2 && (TicketDecimalOrZero(p.amount) != TicketDecimalOrZero(GetText(&TSASTicketing::mAnswerAmount)) ||
                                           p.code != GetText(&TSASTicketing::mAnswerCode)))
            return {0xC0};
        OnRedeemCommand(p.code, p.amount, p.transferCode, p.expiration, p.pool);
        answer = fullAnswer();
        mTicketInState = 4;
    }
    // 0x40 means the credit is still pending: the next acknowledgement moves 5 to 6 and lets the
    // worker credit the ticket. It overrides the 4 set above.
    if (mMachineStatus.load() == 0x40) mTicketInState = 5;
    return answer;
}

void TSASTicketing::OnRedeemAnswerAcknowledged()
{
    uint8_t pending = 5;
    // Moves on only from 5; an acknowledgement of any other answer leaves the state alone.
    mTicketInState.compare_exchange_strong(pending, 6);
}

bool TSASTicketing::OnRedeemCommand(const std::string& code, const std::string& amount, uint8_t transferCode,
                                    const std::string& expiration, uint16_t pool)
{
    if (code != GetText(&TSASTicketing::mInsertedCode)) {
        mMachineStatus = 0x81;
        return false;
    }
    mTransferCode = transferCode;
    // 0x00 to 0x02 are kinds of money to credit; above that the host refuses. Handing the ticket
    // back is left to the worker, and the flag is raised after the text it reads.
    if (transferCode > 0x02) {
        SetText(&TSASTicketing::mRejectionText, sasticket::TransferCodeText(transferCode));
        mMachineStatus = 0x80;
        mReportRejection = true;
        return true;
    }
    SetText(&TSASTicketing::mTicketToCredit, code);
    SetText(&TSASTicketing::mRedeemAmount, amount);
    SetText(&TSASTicketing::mRedeemExpiration, expiration);
    mPoolId = pool;
    SetText(&TSASTicketing::mAnswerCode, code);
    SetText(&TSASTicketing::mAnswerAmount, amount);
    // Nothing is credited yet: RedemptionSteps waits for both the code in mTicketToCredit and the
    // host's acknowledgement.
    mMachineStatus = 0x40;
    return true;
}

void TSASTicketing::RejectTicket(uint8_t status)
{
    mMachineStatus = status;
    SetText(&TSASTicketing::mAnswerAmount, std::string(10, '0'));
    mModule.AddException(0x68);
    // From here the worker repeats 0x68 at each interval until the host reads the result.
    mTicketInState = 7;
    {
        std::lock_guard<std::mutex> timers(mTimerMutex);
        mTransferCompleteTimer.Start(kReminderMs);
    }
    EndTicketIn(true);
}

void TSASTicketing::TellPlayerRefused(int64_t refusal)
{
    // The ticket comes back out of the validator: without a word the player cannot tell why.
    if (wsfwk_sdl2::TApplication* app = mModule.GetApplication())
        app->PostAction("TicketInRefused", reinterpret_cast<void*>(static_cast<intptr_t>(refusal)));
}

void TSASTicketing::EndTicketIn(bool report)
{
    // Recursive, because TicketInserted calls this with the mutex already held.
    std::lock_guard<std::recursive_mutex> lock(mTicketInMutex);
    const std::string held = GetText(&TSASTicketing::mTicketInAcceptor);
    if (!held.empty()) {
        {
            std::lock_guard<std::mutex> timers(mTimerMutex);
            mTicketInTimer.Stop();
        }
        SetText(&TSASTicketing::mTicketInAcceptor, "");
        if (mModule.GetStateStore()->GetBATicketState(true) == TSASStateStore::kBAWaiting) mModule.Ticket_BA_Return();
        // False when the caller has reported the refusal itself, as RedemptionSteps does for the
        // host's.
        if (report) {
            TicketEvent("ticket in", "error", held, "", sasticket::MachineStatusText(mMachineStatus.load()), "", 0);
            TellPlayerRefused(sasticket::RefusalByStation(mMachineStatus.load()));
        }
    }
    std::lock_guard<std::mutex> timers(mTimerMutex);
    mTicketInTimer.Stop();
    // SetText locks mTextMutex inside mTimerMutex here; code holding mTextMutex must not take
    // mTimerMutex.
    SetText(&TSASTicketing::mTicketInAcceptor, "");
}

bool TSASTicketing::CreditRedeemedTicket()
{
    const uint8_t code = mTransferCode.load();
    if (!IsRedemptionEnabled()) {
        RejectTicket(0x8A);
        return false;
    }
    if ((code == 0x01 || code == 0x02) && !IsPromoRedemptionEnabled()) {
        RejectTicket(0x8A);
        return false;
    }
    if (code > 0x02) {
        RejectTicket(0x87);
        return false;
    }
    TSASStateStore& store = *mModule.GetStateStore();
    const uint64_t d = store.GetCreditValue();
    uint64_t c = 0, l = 0;
    if (d == 0 || store.MeterGet(SASMeterIds::CurrentCredits, &c, 0) != 0 ||
        mModule.GetParamInt64("TICKET_IN_LIMIT", &l) != 1) {
        RejectTicket(0x87);
        return false;
    }
    const std::string amountText = GetText(&TSASTicketing::mRedeemAmount);
    const uint64_t a = TicketDecimalOrZero(amountText);
    const uint64_t k = a / d, m = a % d;
    if (a < d) {
        RejectTicket(0x85);
        return false;
    }
    // The limit covers the balance after the credit: 1000 units at 5 cents are 20000 credits, so a
    // balance of 19900 and a ticket of 200 are refused. A limit of 0 is not applied.
    if (l != 0 && c + k > l * 100 / d) {
        RejectTicket(0x84);
        return false;
    }
    // Cents beyond whole credits come back as a printed ticket, so without a ready printer the
    // ticket is refused.
    if (m != 0 && !(mModule.IsTicketPrinterReady() && IsTicketPrintEnabled())) {
        RejectTicket(0x85);
        return false;
    }
    // The ticket must still be in the acceptor when it is credited; one already gone could not be
    // stacked.
    if (store.GetBATicketState(true) != TSASStateStore::kBAWaiting) {
        RejectTicket(0x8B);
    } else {
        const std::string type = code == 0x00 ? "CASHOUT TICKET" : code == 0x01 ? "PLAYABLE ONLY" : "NONRESTRICTED TICKET";
        const std::string credit = GetText(&TSASTicketing::mTicketToCredit);
        // Books the credits and meters; the ticket is stacked only after its ACK.
        if (TicketEvent("ticket in", "finished", credit, amountText, "", type, 0) == "ACK") {
            mMachineStatus = code;
            if (code == 0x01) {
                // Kept for the next restricted ticket, where CreateTicketRecord uses it once.
                StoreParam("PREV_RESTRICTED_EXPIRATION", GetText(&TSASTicketing::mRedeemExpiration));
                StoreParam("PREV_POOL_ID", std::to_string(mPoolId.load()));
            }
            mModule.AddException(0x68);
            mTicketInState = 7;
            {
                std::lock_guard<std::mutex> timers(mTimerMutex);
                mTransferCompleteTimer.Start(kReminderMs);
            }
            // The ticket is ours now: it goes to the stacker, and the acceptor's slot frees.
            std::lock_guard<std::recursive_mutex> lock(mTicketInMutex);
            mModule.Ticket_BA_Stack();
            SetText(&TSASTicketing::mTicketInAcceptor, "");
            std::lock_guard<std::mutex> timers(mTimerMutex);
            mTicketInTimer.Stop();
        } else {
            // The host was told the ticket is pending; it hears the refusal and gets its ticket back
            // rather than waiting for ever.
            SetText(&TSASTicketing::mTicketToCredit, "");
            RejectTicket(0x87);
            SetText(&TSASTicketing::mRedeemAmount, "");
            mTransferCode = 0xFF;
            return false;
        }
    }
    // Emptied so that the next pass does not credit the ticket again.
    SetText(&TSASTicketing::mTicketToCredit, "");
    SetText(&TSASTicketing::mRedeemAmount, "");
    mTransferCode = 0xFF;
    return true;
}

void TSASTicketing::RedemptionSteps()
{
    {
        std::lock_guard<std::mutex> timers(mTimerMutex);
        if (mTicketInState.load() == 7 && mTransferCompleteTimer.IsRunning() && mTransferCompleteTimer.IsExpired()) {
            mModule.AddException(0x68);
            mTransferCompleteTimer.Start(kReminderMs);
        }
    }
    // The one consuming reader of the acceptor's ticket state: a stacked or returned ticket is
    // gone from the acceptor. Everyone else reads it keeping it, or waits on its sequence.
    if (mModule.GetStateStore()->GetBATicketState(false) != TSASStateStore::kBAWaiting)
        SetText(&TSASTicketing::mTicketInAcceptor, "");
    if (!GetText(&TSASTicketing::mTicketInAcceptor).empty()) {
        uint32_t elapsed = 0;
        bool expired = false;
        {
            std::lock_guard<std::mutex> timers(mTimerMutex);
            if (mTicketInTimer.IsRunning()) {
                elapsed = mTicketInTimer.Elapsed();
                expired = mTicketInTimer.IsExpired();
            }
        }
        // Up to state 2 the host has sent no redeem command, so a lost link ends the ticket there.
        // The host has 10 seconds to read the code and 30 seconds in all to reach state 6; from
        // then on time alone rejects nothing.
        const uint8_t state = mTicketInState.load();
        if (mModule.IsLinkDown() && state <= 2) {
            mMachineStatus = 0x89;
            EndTicketIn(true);
        } else if (state == 1 && elapsed > 10000) {
            RejectTicket(0x88);
        } else if (state <= 5 && expired) {
            RejectTicket(0x88);
        }
    }
    // Only after the host acknowledged the pending answer, so it knows of the transfer before
    // money moves.
    if (!GetText(&TSASTicketing::mTicketToCredit).empty() && mTicketInState.load() == 6) CreditRedeemedTicket();
    if (mReportRejection.exchange(false)) {
        TicketEvent("ticket in", "error", GetText(&TSASTicketing::mInsertedCode), "",
                    GetText(&TSASTicketing::mRejectionText), "", 0);
        TellPlayerRefused(sasticket::RefusalByHost(mTransferCode.load()));
        // False, as the refusal was logged and told just above; this only returns the ticket and
        // clears it.
        EndTicketIn(false);
    }
}
