#pragma once
// What the game core needs of the money acceptor module "MoneyAcceptor1" (bill validator, coin
// board, hoppers and recycler). The game folder owns this interface; the device module implements
// it and registers under that name. Besides these calls the module handles the action
// "HOPER_CashoutButtonPressed" (value: credits to pay by hopper or recycler; what it pays is
// booked with the ledger's PayOUT, what it cannot pay goes to the handpay), books bills and coins
// with the ledger's PayIN and ConfirmPayIN (a stacked bill's meters joined to its confirmation:
// TCounterSystem::IncrementBillCounters inside the ledger's transaction, see credit/JoinedWork.h),
// and posts "BillStacked" (value: the bill's value in whole currency units; it books nothing),
// "BillStackerOpen" and "BillStackerClosed".
#include <array>
#include <cstdint>
#include <string>

#include "fwk/app/TAppModule.h"

namespace wsfwk_sdl2 {
class TApplication;
}

class TMoneyAcceptor : public wsfwk_sdl2::TAppModule {
public:
    static constexpr const char* ModuleName = "MoneyAcceptor1";

    // Payout devices as GetPayoutUnitValue numbers them.
    enum PayoutDevice : int32_t { HOPPER_1 = 1, HOPPER_2 = 2, RECYCLER = 3 };

    // True when hopper 1 or 2 is present on the configured coin board; false without a board.
    virtual bool HasHopper(int32_t hopper) = 0;
    // True when the coin board's bill recycler is present; false with a validator of its own or
    // without a board.
    virtual bool HasRecycler() = 0;
    // The value one unit of the device pays (a coin or bill value); 0 when it is not configured.
    virtual int64_t GetPayoutUnitValue(int32_t device) = 0;
    // Coins or bills of the current payout the device failed to pay; 0 when it owes nothing.
    virtual int64_t GetUnableToPay(int32_t device) const = 0;
    // A money input device (a bill acceptor or a coin board) is configured.
    virtual bool HasPayinDevice() const = 0;

    // ---- the coin board, for the operator menu (main thread) -------------------------------------
    // Copies of the coin acceptor's and the hoppers' current status texts ("Ready", "Got Coin",
    // "Communication OK.", ...; "Paying..", "Payment done", "Hopper empty", ...); empty without a board.
    virtual std::string GetCoinStatusText() const { return ""; }
    virtual std::string GetHopperStatusText() const { return ""; }
    // The refill (test) mode of the recycler and the hoppers; the mode afterwards. Switching on is
    // refused while a hopper still owes coins.
    virtual bool SetTestMode(bool /*on*/) { return false; }
    virtual bool IsTestMode() const { return false; }
    bool EnableTestMode() { return SetTestMode(true); }
    bool DisableTestMode() { return SetTestMode(false); }

    // ---- the bill recycler behind the coin board, for the operator menu (main thread) ----------
    // A bill recycler is attached to the board (false with a serial bill validator or no board).
    virtual bool HasBillRecycler() const { return false; }
    // Bills the recycler holds for payouts; bills it paid out in the last payment (0 without one).
    virtual int GetRecyclerBillsAvailable() const { return 0; }
    virtual int GetRecyclerPaidOut() const { return 0; }
    // The recycler's counters of the current payment: bills it could not pay, bills still to pay,
    // bills it moved to the stacker (0 without one).
    virtual int GetRecyclerUnableToPay() const { return 0; }
    virtual int GetRecyclerPayoutRemain() const { return 0; }
    virtual int GetRecyclerStoreToStack() const { return 0; }
    // Asks the board to move the recycler's bills into the cash box; true when it refused.
    virtual bool EmptyRecyclerToCashbox() { return false; }

    // ---- the payout devices by hand, for the hopper panels (main thread) ------------------------
    // Devices as PayoutDevice numbers them. A command answers 0 when it was handed to the board and
    // -1 without a board or for a device it does not serve; a module without a board answers -1 to
    // every command and 0 (false) to every reading.
    // Count 0 stops the device's payout (the recycler: an emergency stop); another count takes that
    // many coins off a hopper's unpaid rest.
    virtual int ResetPayout(int /*device*/, int /*count*/) { return -1; }
    // A hopper carries on with its stopped payout.
    virtual int ResumePayout(int /*device*/) { return -1; }
    // The board adds count coins to the hopper's stock, or sets its stock to count.
    virtual int RefillHopper(int /*count*/, int /*device*/) { return -1; }
    virtual int SetHopperStock(int /*count*/, int /*device*/) { return -1; }
    // A test payout of count coins (65535: until the hopper is empty).
    virtual int TestPayHopper(int /*count*/, int /*device*/) { return -1; }
    // Cancels the device's unpaid rest and hands its value to the attendant's handpay: 0 started
    // or nothing unpaid, -1 the device did not clear its count or the ledger refused (the caller
    // waits, at most about 5 s, for the device).
    virtual int DoHandpayForValueNotPaidByHopper(int32_t /*device*/) { return -1; }
    // The board's "full" and "low" flags of a hopper.
    virtual bool IsStockFull(int /*device*/) const { return false; }
    virtual bool IsStockLow(int /*device*/) const { return false; }
    // Coins or bills paid in the current payout; never below 0.
    virtual int64_t GetPaidOut(int32_t /*device*/) const { return 0; }
    // The board's signed count of coins in the hopper.
    virtual int GetHopperStock(int /*hopper*/) const { return 0; }

    // ---- the ticket printer and the item in escrow (any thread) --------------------------------
    // The fifteen texts of a ticket: number, main title, sub-titles 1 and 2, type text, value
    // ("EUR 12.50"), value in words, date, time, ticket id, void-after text, machine id, barcode
    // (18 characters), void-after caption, validation caption.
    using TicketTexts = std::array<std::string, 15>;
    // true when the printer took the ticket. A module without a printer prints nothing.
    virtual bool PrintTicket(TicketTexts /*texts*/, bool /*testPrint*/) { return false; }
    virtual bool HasTicketPrinter() const { return false; }
    virtual bool IsTicketPrinterReady() const { return false; }
    virtual bool IsTicketPrinterBusy() const { return false; }
    // Reads and clears the one-shot flag of a ticket the printer confirmed.
    virtual bool TakeTicketPrinted() { return false; }
    // The text of the last printed ticket; "NO_LAST_TICKET" when none.
    virtual std::string GetLastTicket() const { return "NO_LAST_TICKET"; }
    // Stacks or returns the item held in escrow: true when a device took the request.
    virtual bool StackItem() { return false; }
    virtual bool ReturnItem() { return false; }

    // ---- what the attendant menu shows and asks (any thread) ------------------------------------
    // A module without these devices answers as a station without them: no board, no flag, no
    // error, a loaded printer without faults, no ticket to print again.
    // A coin and hopper board is configured.
    virtual bool HasCoinBoard() const { return false; }
    // The bill channels' values and their money conversion rows were saved (main thread): which
    // notes are credited is decided again from the values stored now and the rows the save wrote.
    virtual void RenewBillChannels() {}
    // The coin board's status flag of hopper 1 or 2 (false without a board).
    virtual bool GetHopperFlag(int32_t hopper) { return HasHopper(hopper); }
    // The payout error of hopper 1 or 2, or for the recycler (3) unpaid bills.
    virtual bool HasPayoutError(int device) const { return false; }
    // A copy of the bill acceptor's status text ("STACKER FULL", ...).
    virtual std::string GetStatusText() const { return std::string(); }
    // The ticket printer's status as the player screen shows it ("Paper low", "Take ticket" or the
    // printer's own text); empty without a printer.
    virtual std::string GetPrinterStatusText() const { return std::string(); }
    virtual bool IsTicketHeadUp() const { return false; }
    virtual bool IsTicketChassisOpen() const { return false; }
    virtual bool IsTicketPaperJam() const { return false; }
    virtual bool IsTicketPaperLoaded() const { return true; }
    virtual bool IsTicketPaperLow() const { return false; }
    // Prints the last ticket again marked as a duplicate: 0 printed, 1 the printer failed, -3 no
    // ticket was printed yet.
    virtual int ReprintLastTicket() { return -3; }

    // The module registered as "MoneyAcceptor1", or null when there is none (or it is not one).
    static TMoneyAcceptor* Find(wsfwk_sdl2::TApplication* application);
};
