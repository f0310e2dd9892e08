#pragma once
// The player's credit ledger as the game sees it: the credits by kind, the bets lying on the
// table during betting and the bets committed to the current round. The base keeps the round
// bookkeeping every ledger shares (credit onto and off the table, commit, restore after a
// restart, paying a round's win); the concrete ledger does the database and device work through
// the pure virtual operations. Not a module: the game client creates one and hands it out.
//
// Threads: the player credits are guarded by their property's recursive mutex; a concrete
// ledger holds it (ScopedLock on GetCreditsProperty) around every read-modify-write. Table
// bets, committed bets and the active round are used by the game client on the main thread and
// by the ledger's database tasks, which run on the DB thread while the main thread waits.
#include <cstdint>
#include <functional>
#include <string>

#include "fwk/base/ThreadSafeProperty.h"
#include "game/credit/CreditArray.h"
#include "game/credit/JoinedWork.h"

class TBalanceManager {
public:
    // Results of WinCreditsPayin.
    enum WinPayinResult : int64_t {
        WIN_PAID = 0,
        WIN_NO_ACTIVE_ROUND = -1,
        WIN_OTHER_ROUND = -2,
        WIN_LEDGER_FAILED = -3,     // the concrete ledger credited another amount than asked
        WIN_NOTHING_COMMITTED = -4,
        WIN_INVALID_AMOUNT = -5,    // a negative amount: an error from the win computation
    };
    // Credit in kiosk mode: the player plays with tickets, not with credit.
    static constexpr int64_t kKioskCredit = 1000000000;

    TBalanceManager();
    virtual ~TBalanceManager();
    TBalanceManager(const TBalanceManager&) = delete;
    TBalanceManager& operator=(const TBalanceManager&) = delete;

    // ---- the concrete ledger's part ------------------------------------------------------------
    virtual int Load(void* startData) = 0;
    virtual void EnablePayments() = 0;
    virtual void DisablePaymentsOnError() = 0;
    virtual void OnClientLocked(uint8_t level) = 0;
    virtual void RememberAvailableCredits() = 0;
    virtual bool CanPayIn() = 0;
    virtual bool CanPayOut() = 0;
    // Whether the station's locks leave the player's cash-out possible: none set, or only a
    // money-in device's fault while "ALLOW_PAYOUT_WHILE_ERROR" allows payouts in error.
    virtual bool LocksAllowCashOut(int lockLevel) { return lockLevel == 0; }
    virtual bool IsWinPending(uint64_t roundId) = 0;
    // Reloads the player credits (sync: on the DB thread while the caller waits, else queued).
    virtual int getClientCredits(bool sync) = 0;
    virtual int64_t AdjustCashoutAmount(int64_t amount) { return amount; }
    // Bookings whose outcome only the database can tell once its link is back (a commit whose
    // answer was lost while nobody could wait for it): the round is held until none is left.
    virtual bool HasBookingsInDoubt() { return false; }

    // ---- round bookkeeping -------------------------------------------------------------------
    // The table bets (table true) or the committed bets.
    credit::CreditArray& GetBets(bool table) { return table ? mTableBets : mCommittedBets; }
    // A copy of the player credits; in kiosk mode kKioskCredit cashable and nothing else.
    credit::CreditArray GetCredits() const;
    // Replaces the player credits; ignored in kiosk mode. The credit listener hears the credits
    // as they are now in the same step, under the credits' lock.
    void SetCredits(const credit::CreditArray& credits);
    // Told of the player credits (as GetCredits gives them) at every change, on the thread that
    // changes them and under the credits' lock, so that what it keeps never trails the credits nor
    // takes a change in another order than the credits took it: the SAS meters the host reads are
    // such a copy. Setting one (empty: none) tells it the credits at once; it must not wait for
    // another thread.
    using CreditListener = std::function<void(const credit::CreditArray&)>;
    void SetCreditListener(CreditListener listener);
    // GetCredits minus the table bets, kind by kind.
    credit::CreditArray GetAvailableCredits() const;
    void ClearTableBets() { mTableBets.Clear(); }
    // Moves amount from the available credit onto the table, restricted credit first, then
    // non-restricted, then cashable. Returns the part no credit covers, and then changes nothing.
    // With kiosk (bets without credit) the uncovered part goes on the table as cashable and 0 is
    // returned.
    int64_t AddBet(int64_t amount, bool kiosk = false);
    // Takes amount off the table, cashable first, then non-restricted, then restricted. Returns
    // the part the table does not hold, and then changes nothing.
    int64_t RemoveBet(int64_t amount);
    // Commits the table bets for the round (gameName "Raravize" for a roulette round).
    bool CommitBets(const std::string& gameName, uint64_t roundId);
    // Re-opens a round after a restart with its committed bets.
    void RestoreRound(uint64_t roundId, const credit::CreditArray& bets);
    // Gives the committed bets of the active round back and closes it. savedCredit: the round's
    // CREDITS_ON_TABLE (the credit available beside the bets at their close, less the round's
    // transfers); after the give-back that credit, the round's change and the bets make the credit
    // available now. Rows an earlier build saved hold the bets themselves there, and pass too. also (may be empty) joins the give-back's transaction with the credits
    // given back (the game client's count of them).
    bool RestoreBets(int64_t savedCredit, const credit::CreditArray& savedBets, const credit::JoinedWork& also = {});
    // Pays a win and closes the round; WinPayinResult. A negative amount is refused
    // (WIN_INVALID_AMOUNT) and leaves the round open, so that the round can be recovered. also
    // (may be empty) joins the win's transaction with the amount (a jackpot's level meters).
    int64_t WinCreditsPayin(const std::string& winName, int64_t amount, uint64_t roundId,
                            const credit::JoinedWork& also = {});
    uint64_t GetActiveRoundId() const { return mActiveRoundId; }
    credit::CreditArray& GetCommittedBets() { return mCommittedBets; }
    // Closes the round without any database work.
    void ResetRound();
    bool IsKioskMode() const { return mKioskMode; }

    // Wins that need no committed bets: "External Bonus", "External Bonus Handpay", "Jackpot Win",
    // "Bonus Spin Win".
    static bool IsSpecialWin(const std::string& winName);

protected:
    // ---- the concrete ledger's round work ----------------------------------------------------
    // Books the committed bets (and clears the table bets on success).
    virtual bool _CommitBetsInternal(const std::string& gameName, uint64_t roundId) = 0;
    // Gives the committed bets back (with also in the give-back's transaction); true when the
    // credit check after the give-back held.
    virtual bool _RestoreBetsInternal(const credit::CreditArray& committedBets, int64_t savedCredit,
                                      const credit::CreditArray& savedBets, const credit::JoinedWork& also) = 0;
    // Books the win (with also in its transaction); returns the amount credited.
    virtual int64_t _WinCreditsPayinInternal(const std::string& winName, int64_t amount, uint64_t roundId,
                                             const credit::JoinedWork& also) = 0;
    // A round with committed bets was paid (also with a zero win).
    virtual void OnRoundPaid(int64_t winAmount) = 0;

    // The player credits, for a ledger that locks them over a read-modify-write.
    ThreadSafeProperty<credit::CreditArray, std::recursive_mutex>& GetCreditsProperty() { return mCredits; }

private:
    credit::CreditArray mCommittedBets;
    uint64_t mActiveRoundId = 0;
    credit::CreditArray mTableBets;
    ThreadSafeProperty<credit::CreditArray, std::recursive_mutex> mCredits;
    CreditListener mCreditListener;   // under mCredits' lock
    bool mKioskMode = false;
};
