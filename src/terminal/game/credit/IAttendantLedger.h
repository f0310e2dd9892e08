#pragma once
// What the attendant key system needs of the station's ledger beyond the balance manager's own
// operations: the cash-out amount and the two bookings of attendant money. The stand-alone ledger
// implements it beside TBalanceManager; the key system reaches it through the game client's
// balance manager.
#include <cstdint>
#include <vector>

#include "game/credit/JoinedWork.h"
#include "game/credit/MoneyParts.h"

class TBalanceManager;

class IAttendantLedger {
public:
    virtual ~IAttendantLedger() = default;

    // Credits the player may take out (everything but the restricted kind); with adjust, passed
    // through the ledger's cash-out adjustment.
    virtual int64_t GetCashoutAmount(bool adjust) = 0;
    // Books a payout of amount credits as the money type: 0 paid, -4 refused, -2 the database
    // transaction failed. also (may be empty) joins the booking's transaction with the amount.
    virtual int64_t PayOUT(int32_t moneyType, int64_t amount, int32_t creditType,
                           const credit::JoinedWork& also = {}) = 0;
    // Books a pay-in of money in currency units: 0 after a confirmed pay-in, a money id (> 0) of a
    // pending one, negative when refused or failed. creditsOut may be null. also (may be empty)
    // joins the booking's transaction of a confirmed pay-in with the credits assigned.
    virtual int64_t PayIN(int32_t moneyType, double money, int32_t confirm, int64_t* creditsOut, bool forced,
                          const credit::JoinedWork& also = {}) = 0;
    // PayIN of a pending pay-in (a note in escrow, confirm 0), told as a Booking: Booked with the
    // money id in result and the credits it will bring, Refused (the ledger or the database refused
    // the money), NotBooked (the database step failed or did not answer in time: nothing refused
    // it). This default books through PayIN and calls every failure Refused.
    virtual credit::Booking PayINPending(int32_t moneyType, double money, bool forced);
    // Books confirmed pay-ins of several money types as one movement: every part and also (with
    // the credits of all parts) in one transaction, or nothing. The stand-alone ledger refuses the
    // whole when it refuses a part. This default, for ledgers that keep no transactions, books the
    // parts one by one through PayIN (also with the last).
    virtual credit::Booking PayINParts(const std::vector<credit::PayinPart>& parts, const credit::JoinedWork& also = {});
    // The same for payouts, through PayOUT; wins paid by hand (wins) go in first, in the same
    // transaction (this default refuses them: a ledger without transactions cannot book them).
    virtual credit::Booking PayOUTParts(const std::vector<credit::PayoutPart>& parts,
                                        const credit::JoinedWork& also = {},
                                        const std::vector<credit::WinByHand>& wins = {});
    // Confirms a pending pay-in (the bill reached the stacker): the credits booked (>= 1), else
    // not above 0 (no such pay-in, already confirmed, or the booking failed; -1 from a ledger that
    // keeps no pending pay-ins).
    virtual int64_t ConfirmPayIN(int64_t /*moneyId*/, bool /*bookMeters*/, const credit::JoinedWork& /*also*/ = {})
    {
        return -1;
    }
    // Gives back credits a device booked as paid but did not pay (as creditType) and hands them to
    // the attendant's handpay: 1 done or nothing to do, else failed (0 from a ledger that cannot).
    // also (may be empty) joins the give-back's transaction with the amount.
    virtual int AbortPaidCreditsAndStartHandpay(int64_t /*amount*/, int32_t /*creditType*/,
                                                const credit::JoinedWork& /*also*/ = {})
    {
        return 0;
    }
    // Records a coin or note that a device took in on a channel the station does not take: one unit
    // of the money type, credited to nobody, with also (may be empty) in the record's transaction.
    // The record's money id (> 0), else not recorded (-1 from a ledger that keeps no records).
    virtual int64_t RecordMoneyNotPaid(int32_t /*moneyType*/, const credit::JoinedWork& /*also*/ = {}) { return -1; }
    // One coin or note already in the cash box paid in as a confirmed pay-in with also in its
    // transaction: booked also while pay-ins are not allowed and above the credit limit (the unit
    // cannot be given back). What became of it: Booked (credits), Refused (the database refused the
    // money: asking again gets the same), NotBooked (the database step failed). This default books
    // through PayIN (forced) and calls every failure NotBooked.
    virtual credit::Booking PayINTaken(int32_t moneyType, const credit::JoinedWork& also = {});
    // Coins or notes a device has paid out of the cabinet, booked as a payout of credits of the
    // money type with also in its transaction: booked also while payouts are not allowed (the pieces
    // are gone). Told as PayINTaken; this default books through PayOUT and calls every failure
    // NotBooked.
    virtual credit::Booking PayOUTTaken(int32_t moneyType, int64_t credits, const credit::JoinedWork& also = {});
    // ConfirmPayIN of a note stacked, told the same way: Refused when the database knows the money
    // id as no pending pay-in (confirmed before: its credit is booked, or unknown). This default
    // calls every answer but credits NotBooked.
    virtual credit::Booking ConfirmPayINTaken(int64_t moneyId, const credit::JoinedWork& also = {});
    // A cash-out the casino host's link could not pay goes to the cabinet's hoppers when they pay
    // cash-outs: true when they took it (false from a ledger without hoppers). Main thread.
    virtual bool StartHopperPayout(int64_t /*credits*/) { return false; }
    // The credits of the last confirmed pay-in (0 from a ledger that does not keep them).
    virtual int64_t GetLastPayinCredits() const { return 0; }
    // False until the ledger has found its modules and read its settings: nothing can be booked.
    virtual bool IsLedgerLoaded() const { return true; }

    // The ledger behind a balance manager, or null when it offers no attendant bookings.
    static IAttendantLedger* Of(TBalanceManager* balanceManager);
};
