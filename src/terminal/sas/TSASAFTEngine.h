#pragma once
// The station's side of AFT ("SASAFTWorkTask"). Two sides meet in the module's parameters:
// - the request side (channel thread) checks a transfer request (long poll 0x72), answers it
//   "pending" (0x40) and, only once that answer was sent, commits it: "AFT_CURRENT_TRANSACTION"
//   holds its text and "AFT_TRANSFER_STATUS" becomes 1;
// - the worker books a committed transfer through the module's runners (the money moves on the
//   main thread), ends it in the history (state 2), raises 0x69 and reminds the host every 15 s
//   until it interrogates; it also runs the AFT lock (granted, reported every 5 s, timed out,
//   cancelled on a lost link).
// Transfer states: 0 none, 1 answered 0x40 and committed, 2 done and waiting for the host.
//
// Threads: Accept/Commit/Acknowledge/lock requests on the channel thread, CancelLock and
// RecheckPendingLock also on the main thread, WorkPass on the worker (or the test). The lock
// members are one-writer flags; the worker acts on them at most one pass late.
#include "sas/TAFTHistory.h"
#include "sas/TAFTTransaction.h"
#include "sas/TSASModule.h"
#include "sas/TSASTimer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace wsfwk_sdl2 {
class TAppParam;
}

class TSASAFTEngine {
public:
    enum TransferState { kNone = 0, kSent040 = 1, kDone = 2 };
    // How long a transfer waits for a round's settlement to give the credit back before it is
    // refused (0x87): a settlement takes seconds; a station stuck in one is not taking money.
    static constexpr uint32_t kCreditHoldMs = 15000;
    // How often a completed transfer the host has not interrogated raises 0x69 again.
    static constexpr uint32_t kReminderMs = 15000;

    // Creates "AFT_BILL_ACCEPTOR_ENABLED", binds the lock hooks of the module, clears the host
    // cash-out flag; with startWorker the worker runs until Stop (or the module's close request).
    TSASAFTEngine(TSASModule& module, bool startWorker);
    ~TSASAFTEngine();
    TSASAFTEngine(const TSASAFTEngine&) = delete;
    TSASAFTEngine& operator=(const TSASAFTEngine&) = delete;
    void Stop();
    void Wake();

    int GetTransferStatus();
    bool IsInHouseEnabled();
    bool IsBonusEnabled();

    // ---- the request side (channel thread) -----------------------------------------------------
    // Without the host cash-out control bit the flags become the remembered ones (masked 0x4B).
    void ApplyStoredTransferFlags(TAFTTransaction& record);
    // Sets the record's status; true (0x40, kept pending for the commit) only for an accepted one.
    bool AcceptTransferRequest(TAFTTransaction& record);
    // After the pending answer went out: the transfer becomes the engine's.
    void CommitPending();
    // The host's acknowledging interrogation after completion: state 0.
    void AcknowledgeCompletion();
    // The host cancels its transfer request (transfer code 0x80). A transfer committed here that
    // the worker has not taken up yet is cancelled: the worker ends it with status 0x80 (nothing
    // booked, its history entry written, 0x69 raised); true, with the record as it will end. False
    // when nothing can be cancelled any more (no transfer, or one the worker has taken up, or one
    // committed before a restart, whose money may have moved): the host hears it as it stands.
    bool CancelTransfer(TAFTTransaction* record);
    bool GetTransaction(unsigned index, TAFTTransaction& record) { return mHistory.LoadTransaction(index, record); }
    TAFTHistory& History() { return mHistory; }

    // ---- the lock --------------------------------------------------------------------------------
    void LockRequest(uint8_t conditions, uint32_t timeoutMs);
    void EvaluateLock(uint8_t conditions);
    void RecheckPendingLock();
    void CancelLock();
    // 0xFF while a transfer is under way, else the module's lock status.
    uint8_t GetGameLockStatus();
    // The current amounts of each kind and the transfer limit, in cents, as decimal texts.
    void GetTransferAmounts(std::string* cashable, std::string* restricted, std::string* nonRestricted,
                            std::string* limit);

    // ---- the worker --------------------------------------------------------------------------
    // Books and ends one committed transfer: "ACK", "ERR_ACK", or empty for a type not carried out.
    std::string ProcessTransfer(const std::string& text);
    // Rounds the amounts down to whole credits and takes what exceeds the room under the limit off
    // cashable, then non-restricted, then restricted; true when anything changed.
    static bool LimitTransferToMachine(uint64_t limit, uint64_t credits, uint64_t denomination, uint64_t cashable,
                                       uint64_t restricted, uint64_t nonRestricted, uint64_t* outCashable,
                                       uint64_t* outRestricted, uint64_t* outNonRestricted);
    // The marker a booking keeps with its money: the kinds booked ("<kinds>|"), then the committed
    // request text and the record the transfer ends with, each in hexadecimal (any ID bytes).
    static std::string MarkerTransfer(const std::string& request, const TAFTTransaction& final);
    static bool ReadMarker(const std::string& marker, unsigned* kinds, std::string* request, std::string* final);
    // The SAS meters each kind of a booked transfer counts (amounts in cents, d the denomination).
    static void FillBookingMeters(TSASModule::AFTBooking& booking, uint8_t type, uint64_t c, uint64_t r, uint64_t n,
                                  uint64_t d);
    // Asks the host to pull the credit (0x6A, or 0x6B for a win): raised again every 800 ms for
    // up to 8 s; true once the host sent its transfer request, false on time-out or a lost link.
    // With handOnUnanswered, from an unanswered end on the host's transfers from the station are
    // refused (0x87) until the worker has handed the credit to its other way.
    bool RequestHostCashout(bool handOnUnanswered = false);
    // One pass of the worker's duties (the worker thread runs it every 100 ms or when woken).
    void WorkPass();
    // Tests' stand-in for the process dying at a named point of a booked transfer: when stopAt
    // answers true the pass ends there and every write after it stays undone ("booked": the money
    // is in, nothing else written; "entry": the history entry written, the transfer not ended).
    void SetStopPoint(std::function<bool(const char* point)> stopAt) { mStopAt = std::move(stopAt); }
    // "AFT_BILL_ACCEPTOR_ENABLED" reads "0": bills are held off during the lock.
    bool IsBillAcceptorHeld() const;

private:
    void WorkTask();
    void ProcessCurrent();
    // A committed transfer met again (after a restart or a stop while it was booked): "ACK" or
    // "ERR_ACK" when it was ended here (its history entry completed, nothing booked twice), empty
    // when nothing of it was booked (it is processed now), "WAIT" while the marker cannot be read.
    std::string FinishInterrupted(const std::string& text);
    // The booked record ended: the remembered restricted pool, the history, the marker cleared.
    std::string EndBooked(TAFTTransaction& record, bool toStation, bool keep, const char* note);
    void RunCashoutDuties();
    void RunLockDuties();
    // The automatic card-out: once the credit of an electronic pay-in is played down to zero, the
    // host is asked to take the card out (0x6A) after 5 s, and again every 15 s while it stays zero.
    void RunAutoCashout();
    bool ParamIs(const char* name, const char* value);
    uint64_t ParamU64(const char* name, bool* present = nullptr);
    void SetBillAcceptorParam(bool enabled);

    TSASModule& mModule;
    TAFTHistory mHistory;
    wsfwk_sdl2::TAppParam* mpBillAcceptorParam = nullptr;
    std::thread mWorker;
    std::mutex mWakeMutex;
    std::condition_variable mWakeCv;
    bool mWoken = false;
    std::atomic<bool> mStop{false};

    // The request just answered 0x40, waiting for the commit (channel thread only).
    std::string mPendingText;
    bool mNewPending = false;
    // A transfer's way between the host's cancel (channel thread) and the worker: the committed
    // text the worker has not taken up yet, and the one the host cancelled.
    std::mutex mClaimMutex;
    std::string mCancellable, mCancelled;
    // The record a cancelled transfer ends with.
    TAFTTransaction CancelledRecord(const std::string& text);
    // Worker: the committed transfer waits while a round's settlement holds the credit, at most
    // kCreditHoldMs from when it first had to (logged once); true while it may wait on.
    bool HoldTransfer(const std::string& text);
    std::string mHeldText;   // worker only: the transfer waiting for the credit
    TSASTimer mHoldTimer;

    // Lock hand-over (one writer each).
    std::atomic<uint32_t> mLockTimeoutMs{0};
    std::atomic<uint8_t> mPendingConditions{0};
    std::atomic<bool> mLockGranted{false}, mLockCancelled{false};
    // The host's answer to a cash-out request: lives as long as the engine, so a post never meets
    // a wait that has gone.
    std::mutex mCashoutMutex;
    std::condition_variable mCashoutCv;
    bool mCashoutWaiting = false, mCashoutPosted = false;
    // The host let the wait for a cash-out run out: the worker is handing the credit to a ticket,
    // the hoppers or the attendant (under mCashoutMutex).
    bool mCashoutHandedOn = false;
    bool mWinOutstanding = false;   // worker only
    // The station asked the host to take a cash-out (the player's), and the host said it would:
    // a transfer to the host it then sends and the station refuses falls back to a handpay. A
    // transfer the host sends of its own accord and the station refuses changes nothing.
    bool mCashoutAsked = false;     // worker only
    uint64_t mCashoutAskedCredits = 0;   // worker only: what the station asked the host to take
    std::function<bool(const char*)> mStopAt;
    std::string mMarkerUnreadFor;   // worker only: the transfer whose marker could not be read
    TSASTimer mLockTimer, mLockedReportTimer, mMessageTimer, mReminderTimer, mAutoCashoutTimer;
    unsigned mReminders = 0;   // worker only: 0x69 raised again for the completed transfer
};
