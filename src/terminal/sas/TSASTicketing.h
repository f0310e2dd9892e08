#pragma once
// The station's side of SAS ticket validation ("SASTicketingWork", a pass every 200 ms): it gets
// a validation number for every ticket the station prints (from the host by system validation, or
// computed by secure enhanced validation), keeps the records of printed tickets until the host
// has read them, pays a cash-out on tickets, prints them through the module's print hook, and
// redeems tickets the bill acceptor holds once the host has validated them.
//
// Money: a cash-out by ticket books the pay-out and writes the print queue "TICKETS_TO_PRINT" in
// one step (the station joins the queue's new text to the booking's transaction), so the debt
// never exists without its queued ticket. An entry leaves the queue only when its validation
// record exists and "TICKET_REC_TO_PRINT" names it; that record is printed until the printer
// confirms it, and a ticket the printer reports as its last one is never printed again.
//
// Threads: the worker (WorkPass), the channel thread (the poll responders and the acknowledge
// steps), the thread of the module's RedeemTicket (TicketInserted) and the main thread
// (ValidateHandpay). The print queue has one mutex for every edit; the shared texts one mutex;
// the redemption's single-byte states are atomics.
#include "sas/TSASTicketRecords.h"
#include "sas/TSASTimer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TSASModule;
struct SASTicketData;

class TSASTicketing {
public:
    static constexpr uint32_t kPassMs = 200;
    static constexpr uint32_t kReminderMs = 15000;

    // With startWorker the worker runs until Stop or the module's close request.
    TSASTicketing(TSASModule& module, bool startWorker);
    ~TSASTicketing();
    TSASTicketing(const TSASTicketing&) = delete;
    TSASTicketing& operator=(const TSASTicketing&) = delete;
    void Stop();

    // ---- configuration tests (the parameters read afresh every time) -----------------------------
    bool IsTicketPrintEnabled();
    bool IsEnhancedValidation();
    bool IsSystemValidation();
    bool HasValidationType() { return IsEnhancedValidation() || IsSystemValidation(); }
    bool IsValidationConfigured();
    bool IsRedemptionEnabled();
    bool IsPromoRedemptionEnabled();
    bool IsPromoPrintEnabled();
    bool IsHandpayReceiptEnabled();
    bool IsCashoutTicketEnabled();

    // ---- validation numbers ----------------------------------------------------------------------
    // 1 when "MACHINE_VALIDATION_ID", "VALIDATION_SEQ_NUM" and "VALIDATION_CONF_SET" were stored.
    int SetEnhancedValidationConfig(uint32_t machineId, uint32_t sequence);
    uint32_t GetMachineValidationId();
    uint32_t GetValidationSeqNum();
    // Long poll 0x4C: applies the command unless it repeats the previous one with a sequence below
    // the current (a repeated command never turns the sequence back); the ID 0 only reads.
    void OnEnhancedConfigPoll(uint32_t machineId, uint32_t sequence);
    // The next enhanced number (the stored sequence goes up by one first): 16 digits, least
    // significant first. 0 when not configured or a store failed.
    int ComputeEnhancedValidationNumber(uint8_t digits[16]);
    // A ticket's code: 16 digits and 2 system ID digits, least significant first.
    int GetTicketValidationNumber(uint8_t digits[16], uint8_t systemId[2], const std::string& type);
    // Asks the host for the cashable and the promotional ticket's numbers (exception 0x57, long
    // polls 0x57 and 0x58), 10 s each; true when every asked one came.
    bool RequestSystemValidation(uint64_t cashableCredits, uint64_t promoCredits);

    // ---- records -----------------------------------------------------------------------------
    TSASTicketRecords& Records() { return mRecords; }
    // Long poll 0x4D: the 31 answer bytes of function code fc (0 and 0xFF the first unread
    // record, 1..31 the slot fc - 1); fc 0 remembers the slot for the acknowledgement.
    std::vector<uint8_t> RecordAnswer(uint8_t functionCode);
    // The host acknowledged the 0x4D answer: the remembered slot becomes read.
    void OnRecordAnswerAcknowledged();

    // ---- cash-out and the print queue -----------------------------------------------------------
    // "ACK" or "NACK". Actions: "credit cancel by ticket", "validate handpay", "ticket print",
    // "ticket in".
    std::string TicketEvent(const std::string& action, const std::string& phase, const std::string& code,
                            const std::string& amount, const std::string& error, const std::string& type, int slot);
    // Appends one entry (1), or nothing for 0 cents (0). Stored at once.
    int QueueTicket(uint64_t cents, const std::string& type, bool log);
    // The print queue without the entry of the ticket whose print starts (caller holds mQueueMutex);
    // the queue as it is when the entry is missing (*found false).
    std::string QueueWithoutPrintedEntry(const std::string& queue, const std::string& entry, bool* found);
    std::string PrintQueue();
    // The cash-out step and the two printing steps, as the worker runs them.
    bool CreateTicketRecord(const std::string& entry);
    bool PrintTicketRecord(int slot);
    // Builds the eighteen texts of a record (record mutex held inside). False for a handpay
    // without receipt (nothing to print).
    bool BuildTicketData(const sasticket::ValidationRecord& record, SASTicketData* data, std::string* grouped);

    // ---- expiration ---------------------------------------------------------------------------
    int GetExpirationDays(uint8_t type);
    std::string GetExpirationText(uint8_t type);
    int SetExpiration(uint8_t type, int days, uint8_t poll);

    // ---- redemption ----------------------------------------------------------------------------
    // The acceptor holds a ticket with this code: the worker's next pass starts its redemption
    // (the module's RedeemTicket, on the thread of the acceptor's event).
    void QueueInsertedTicket(const std::string& code);
    // Starts the redemption of the ticket in the acceptor (worker).
    bool TicketInserted(const std::string& code);
    // Long poll 0x70: false (no ticket) or the code in escrow, which the host now knows.
    bool TicketDataForHost(std::string* code);
    // Long poll 0x71: the answer's fields after address and code (CRC not included).
    std::vector<uint8_t> OnRedeemPoll(const uint8_t* poll, size_t n);
    // The host acknowledged the 0x71 answer: a pending redemption may be credited.
    void OnRedeemAnswerAcknowledged();
    uint8_t MachineStatus() const { return mMachineStatus.load(); }
    uint8_t TicketInState() const { return mTicketInState.load(); }

    // One pass of the worker (the tests run it on the manual clock).
    void WorkPass();
    // The waits of the worker: printed confirmation, printer busy, the pauses after a refused
    // restricted part and a record not added (tests shorten them).
    std::atomic<uint32_t> mPrintWaitMs{30000}, mBusyWaitMs{5000}, mRefusedPauseMs{3000}, mRecordPauseMs{1000},
        mSystemValidationMs{10000};

private:
    void WorkTask();
    // Waits ms or until the worker stops; false when it stops.
    bool Pause(uint32_t ms);
    bool ParamIs(const char* name, const char* value);
    std::string ParamText(const std::string& name);
    bool StoreParam(const std::string& name, const std::string& value);
    // Writes a configuration 0x4C left in the cache (in one transaction); false when it failed.
    bool FlushEnhancedConfig();
    bool SystemValidationExchange(uint8_t kind, uint64_t cents, const char* key);
    std::string CreditCancelByTicket(const std::string& amount);
    std::string FormatPrintingProgress();
    void CashoutStep();
    void PrintStep();
    void RedemptionSteps();
    // Redemption.
    bool OnRedeemCommand(const std::string& code, const std::string& amount, uint8_t transferCode,
                         const std::string& expiration, uint16_t pool);
    bool CreditRedeemedTicket();
    void RejectTicket(uint8_t status);
    void EndTicketIn(bool report);
    // Posts "TicketInRefused" with the refusal (sasticket::RefusalByHost or RefusalByStation).
    void TellPlayerRefused(int64_t refusal);
    // While tickets wait for a printer that cannot print: "TicketOwed" every few seconds with what
    // they owe and why, so that the amount stays on the player's screen until it is printed.
    void TellPlayerOwed(const std::string& queue);
    void ResetTicketInStatus();
    std::string GetText(std::string TSASTicketing::*field);
    void SetText(std::string TSASTicketing::*field, const std::string& value);

    TSASModule& mModule;
    TSASTicketRecords mRecords;
    std::thread mWorker;
    std::mutex mWakeMutex;
    std::condition_variable mWakeCv;
    std::atomic<bool> mStop{false};

    std::mutex mQueueMutex;                 // every edit of "TICKETS_TO_PRINT"
    std::recursive_mutex mTicketInMutex;    // TicketInserted and EndTicketIn
    std::mutex mTextMutex;                  // the texts below
    std::string mInsertedCode, mRedeemAmount, mRedeemExpiration, mAnswerCode, mAnswerAmount, mRejectionText,
        mTicketInAcceptor, mTicketToCredit, mInsertedPending;
    bool mHasInsertedPending = false;
    std::atomic<uint8_t> mMachineStatus{0xFF}, mTransferCode{0xFF}, mTicketInState{0};
    std::atomic<bool> mReportRejection{false};
    std::atomic<uint16_t> mPoolId{0};
    std::atomic<int> mLastSentRecord{-1};
    std::mutex mConfigMutex;   // the previous 0x4C command
    bool mHasPrevious = false;
    std::atomic<bool> mConfigUnwritten{false};   // a 0x4C configuration only in the cache yet
    uint32_t mPreviousId = 0, mPreviousSequence = 0;
    int mPrintBatch = 0;       // worker only
    TSASTimer mOwedNotice;     // worker only: the last "TicketOwed" notice
    bool mOwedTold = false;    // worker only
    // The last cash-out by ticket was refused for its validation number alone (worker only).
    bool mValidationMissing = false;
    // Timers: the reminder on the worker and in Add; the two redemption timers under mTimerMutex.
    std::mutex mTimerMutex;
    TSASTimer mReminderTimer, mConfigReminder, mTicketInTimer, mTransferCompleteTimer;
};
