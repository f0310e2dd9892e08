// The money acceptor's device commands and status: presence and online checks, escrow, the bill
// recycler, the hoppers and payout devices, the external memory, the acceptance limit, test mode.
#include "drv/cabinet/TCabinetMoneyAcceptor.h"

#include "drv/board/CoinBoard.h"
#include "drv/validator/BillValidator.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/devices/DeviceEvent.h"

#include <algorithm>

namespace {

constexpr int kNoCount = 255;   // a recycler count the board does not know

// Maps the unknown count 255 to 0 so it neither inflates a sum nor counts as a failure: 255 gives
// 0, 7 stays 7.
int Known(int count) { return count == kNoCount ? 0 : count; }

// Low byte first: 300 (0x012C) becomes 0x2C, 0x01. Bits above the lower 16 are dropped, so 65536
// would go out as 0.
std::vector<uint8_t> Le16(int value)
{
    return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
}

} // namespace

// Null when a serial validator handles the bills, when there is no board, or when the board's
// validator is offline. The recycler status getters below pass the result on untested.
board::TBoardDriver* TCabinetMoneyAcceptor::BillBoard() const
{
    if (SerialValidator()) return nullptr;
    board::TBoardDriver* b = Board();
    return b && board::IsBillValidatorOnline(b) ? b : nullptr;
}

// ---- presence and online checks ---------------------------------------------------------------------

bool TCabinetMoneyAcceptor::HasPayinDevice() const
{
    // Any bill type counts, but only two of the coin types do, so HasCoinBoard can be true while
    // this is false.
    return mBillType != 0 || mCoinType == devices::DT_COIN_VELTO || mCoinType == devices::DT_COIN_BREXAV6;
}

bool TCabinetMoneyAcceptor::HasTicketPrinter() const { return mPrinterType != 0; }
bool TCabinetMoneyAcceptor::HasCoinBoard() const { return mCoinType != 0; }
bool TCabinetMoneyAcceptor::IsCoinBoardOnline() const { return Board() && board::IsLinkUp(mCoinBoard); }
bool TCabinetMoneyAcceptor::IsCoinAcceptorOnline() const { return Board() && board::IsCoinAcceptorOnline(mCoinBoard); }

bool TCabinetMoneyAcceptor::IsHopperOnline(int hopper) const
{
    return Board() && board::IsHopperOnline(mCoinBoard, hopper);
}

bool TCabinetMoneyAcceptor::IsBillAcceptorOnline() const
{
    // A serial validator decides alone; the board is not asked even when one is present.
    if (SerialValidator()) return validator::BillValidatorIsOnline(mBillDriver);
    return Board() && board::IsBillValidatorOnline(mCoinBoard);
}

bool TCabinetMoneyAcceptor::IsRecyclerOnline() const
{
    // With a serial validator the recycler always reads offline, so SplitPayout leaves the whole
    // amount to the hoppers.
    return !SerialValidator() && Board() && board::IsRecyclerOnline(mCoinBoard);
}

// ---- escrow ----------------------------------------------------------------------------------------------

bool TCabinetMoneyAcceptor::StackItem()
{
    // When the call is handed over, true means only that: the later run's own result is dropped.
    if (HandedToMainThread([this] { StackItem(); })) return true;
    if (SerialValidator()) {
        validator::BillValidatorStack(mBillDriver);
        return true;
    }
    if (board::TBoardDriver* b = BillBoard()) {
        board::Request(b, board::CMD_BILL_STACK);
        return true;
    }
    return false;
}

bool TCabinetMoneyAcceptor::ReturnItem()
{
    if (HandedToMainThread([this] { ReturnItem(); })) return true;
    // Reached only in the run that was not handed over. The task is paused and the escrow amount
    // cleared before a device is looked for, so both happen even when the method then returns
    // false.
    if (mpReturnTask) mpReturnTask->Pause();
    mBillInEscrow = 0;
    if (SerialValidator()) {
        validator::BillValidatorReturn(mBillDriver);
        return true;
    }
    if (board::TBoardDriver* b = BillBoard()) {
        board::Request(b, board::CMD_BILL_RETURN);
        return true;
    }
    return false;
}

// ---- bill recycler -----------------------------------------------------------------------------------------

bool TCabinetMoneyAcceptor::IsRecyclerFull() const { return board::IsRecyclerFull(BillBoard()); }
bool TCabinetMoneyAcceptor::IsRecyclerLow() const { return board::IsRecyclerLow(BillBoard()); }
bool TCabinetMoneyAcceptor::IsRecyclerPaying() const { return board::IsRecyclerPaying(BillBoard()); }
int TCabinetMoneyAcceptor::GetRecyclerBillCount() const { return board::GetRecyclerBills(BillBoard()); }
// Passes on the raw count, 255 included. SplitPayout subtracts it from the stock: with 40 bills
// and 255 here, 40 - 255 = -215 is raised to 0 and the recycler gets no order.
int TCabinetMoneyAcceptor::GetRecyclerPayoutRemain() const { return board::GetBillRecyclerBillsPayoutRemain(BillBoard()); }
int TCabinetMoneyAcceptor::GetRecyclerPaidOut() const { return board::GetRecyclerPaidOut(BillBoard()); }
int TCabinetMoneyAcceptor::GetRecyclerUnableToPay() const { return board::GetBillRecyclerBillsUnableToPay(BillBoard()); }
int TCabinetMoneyAcceptor::GetRecyclerCount5() const { return board::GetRecyclerCount5(BillBoard()); }
int TCabinetMoneyAcceptor::GetRecyclerStoreToStack() const { return board::GetRecyclerStoreToStack(BillBoard()); }

bool TCabinetMoneyAcceptor::DispenseBills(int count)
{
    // A serial validator has no recycler behind a board: nothing is sent, nothing refused.
    if (SerialValidator() || !Board()) return false;
    // A board whose link is down (its bill validator then reads offline) cannot take the order:
    // refused, never answered as queued.
    board::TBoardDriver* b = BillBoard();
    return !b || board::Request(b, board::CMD_BILL_DISPENSE_BILLS, {static_cast<uint8_t>(count & 0xFF)}) != 0;
}

bool TCabinetMoneyAcceptor::StopDispense()
{
    // The stop carries no count, as it ends the whole payout. False means no online board
    // validator or a request answered with 0.
    board::TBoardDriver* b = BillBoard();
    return b && board::Request(b, board::CMD_BILL_DISPENSE_EMERGENCY_STOP) != 0;
}

bool TCabinetMoneyAcceptor::EmptyRecyclerToCashbox()
{
    board::TBoardDriver* b = BillBoard();
    return b && board::Request(b, board::CMD_BILL_EMPTY_STORE_TO_CASHBOX) != 0;
}

// ---- hoppers and payout devices ---------------------------------------------------------------------------

int TCabinetMoneyAcceptor::HopperRequest(int h1Command, int device, int count, bool withCount)
{
    if (!Board()) return -1;
    // Callers name hopper 1's command whatever the device, and this turns it into the command for
    // the given one. A negative result means there is none, and nothing is sent.
    const int command = board::HopperCommand(h1Command, device);
    if (command < 0) return -1;
    // The board's own answer (link down, queue full) is not passed on: 0 means handed over.
    board::Request(mCoinBoard, command, withCount ? Le16(count) : std::vector<uint8_t>());
    return 0;
}

// A count of 0 cancels all that is outstanding; another count cancels that many pieces, which only
// a hopper can do. The cancel is a request, so DoHandpayForValueNotPaidByHopper polls
// GetUnableToPay afterwards until it reads 0.
int TCabinetMoneyAcceptor::ResetPayout(int device, int count)
{
    if (!Board()) return -1;
    if (device == 3) {
        // Needed only for the log entry: with 5 bills outstanding, a count of 2 is logged, while 0
        // or 5 already means the whole payment.
        const int64_t outstanding = GetUnableToPay(3);
        if (count != 0 && count != outstanding)
            Logf(0x603, 0,
                 "Unable to cancel just %d bills! Recycler only know to abort, canceling whole recycler payment.",
                 count);
        StopDispense();
        return 0;
    }
    return count == 0 ? HopperRequest(board::CMD_H1_RESET, device, 0, false)
                      : HopperRequest(board::CMD_H1_UnPAY, device, count, true);
}

int TCabinetMoneyAcceptor::ResumePayout(int device) { return HopperRequest(board::CMD_H1_RESUME, device, 0, false); }
// The count comes first here but the device comes first in HopperRequest. Both are int, so the
// compiler does not notice a swap.
int TCabinetMoneyAcceptor::RefillHopper(int count, int device) { return HopperRequest(board::CMD_H1_REFIL, device, count, true); }
int TCabinetMoneyAcceptor::SetHopperStock(int count, int device)
{
    return HopperRequest(board::CMD_H1_SET_STOCK, device, count, true);
}

// The recycler's count travels in one byte, so 256 would be sent as 0; SplitPayout caps its share
// at 255 for this. Hopper counts take two bytes. PayViaHopper calls this for all three devices, so
// a count of 0 is sent too.
int TCabinetMoneyAcceptor::PayDevice(int count, int device)
{
    if (!Board()) return -1;
    if (device == 3) {
        board::Request(mCoinBoard, board::CMD_BILL_DISPENSE_BILLS, {static_cast<uint8_t>(count & 0xFF)});
        return 0;
    }
    return HopperRequest(board::CMD_H1_PAY, device, count, true);
}

int TCabinetMoneyAcceptor::TestPayHopper(int count, int device)
{
    return HopperRequest(board::CMD_H1_TEST_PAY, device, count, true);
}

bool TCabinetMoneyAcceptor::IsStockFull(int device) const
{
    if (device == 1 || device == 2) return board::IsHopperFull(Board(), device);
    return device == 3 && board::IsRecyclerFull(Board());
}

bool TCabinetMoneyAcceptor::IsStockLow(int device) const
{
    if (device == 1 || device == 2) return board::IsHopperLow(Board(), device);
    return device == 3 && board::IsRecyclerLow(Board());
}

// For the recycler only failed bills count, not those still to pay: with 3 to pay and 0 failed
// this is false while GetUnableToPay gives 3.
bool TCabinetMoneyAcceptor::HasPayoutError(int device) const
{
    if (device == 1 || device == 2) return board::IsHopperError(Board(), device);
    return device == 3 && Known(board::GetBillRecyclerBillsUnableToPay(Board())) != 0;
}

// Recycler bills still to pay and failed ones are added, each unknown count as 0: 3 and 255 give
// 3. If both are 255 the sum is 0, which callers read as nothing owed.
int64_t TCabinetMoneyAcceptor::GetUnableToPay(int32_t device) const
{
    if (device == 1 || device == 2) return board::GetHopperUnpaid(Board(), device);
    if (device != 3) return 0;
    return Known(board::GetBillRecyclerBillsPayoutRemain(Board())) +
           Known(board::GetBillRecyclerBillsUnableToPay(Board()));
}

int64_t TCabinetMoneyAcceptor::GetPaidOut(int32_t device) const
{
    if (device == 1 || device == 2) return board::GetHopperPaid(Board(), device);
    return device == 3 ? board::GetRecyclerPaidOut(Board()) : 0;
}

int TCabinetMoneyAcceptor::GetHopperStock(int hopper) const { return board::GetHopperStock(Board(), hopper); }

bool TCabinetMoneyAcceptor::GetCoinBoardFlag6() const { return mCoinKind != CoinKind::None && board::GetFlag6(mCoinBoard); }

// Values are in cents, as payout amounts are: 3 unpaid coins of 200 make 600, a handpay of 6.00.
// An unknown device is worth 0.
int64_t TCabinetMoneyAcceptor::GetPayoutUnitValue(int32_t device)
{
    switch (device) {
    case 1: return mHopperCoin[0];
    case 2: return mHopperCoin[1];
    case 3: return mRecyclerBillValue;
    default: return 0;
    }
}

// ---- external memory ---------------------------------------------------------------------------------------

int TCabinetMoneyAcceptor::ExternalEEPROMPoll(int byte)
{
    return Board() ? board::Request(mCoinBoard, board::CMD_EXT_EEPROM_POLL, {static_cast<uint8_t>(byte)}) : 0;
}

bool TCabinetMoneyAcceptor::IsExternalEEPROMConnected() const
{
    return Board() && board::IsExternalMemoryPresent(mCoinBoard);
}

int TCabinetMoneyAcceptor::ExternalEEPROMWrite(int address, const uint8_t* data, int length)
{
    if (!Board()) return 0;
    // Checked before the length is cut to one byte and used to step through the data. Null data
    // passes only with length 0, where nothing is appended.
    if (length < 0 || length > static_cast<int>(board::kMaxEepromBytes) || (length > 0 && !data)) return -1;
    // The message is address low, address high, length, data: two bytes at 0x0120 start with 0x20,
    // 0x01, 0x02.
    std::vector<uint8_t> bytes = Le16(address);
    bytes.push_back(static_cast<uint8_t>(length));
    bytes.insert(bytes.end(), data, data + length);
    return board::Request(mCoinBoard, board::CMD_EXT_EEPROM_WRITE, bytes);
}

int TCabinetMoneyAcceptor::ExternalEEPROMRead(int address, int length)
{
    if (!Board()) return 0;
    // Cleared before the request goes out, so a flag left from an earlier read is not taken for
    // this one's answer. A read refused for its length clears it too.
    mExternalDataReady.store(false);
    if (length < 0 || length > static_cast<int>(board::kMaxEepromBytes)) return -1;
    std::vector<uint8_t> bytes = Le16(address);
    bytes.push_back(static_cast<uint8_t>(length));
    return board::Request(mCoinBoard, board::CMD_EXT_EEPROM_READ, bytes);
}

int TCabinetMoneyAcceptor::GetExternalEEPROMData(uint8_t* buffer, int size) const
{
    if (!Board() || !buffer || size <= 0) return 0;
    return board::GetExternalMemoryData(mCoinBoard, buffer, static_cast<size_t>(size));
}

// Reads and clears in one atomic step, so a ready flag is reported to one caller only.
bool TCabinetMoneyAcceptor::TakeExternalEEPROMDataReady() { return mExternalDataReady.exchange(false); }

// ---- acceptance limit, test mode, look-ups -----------------------------------------------------------------

void TCabinetMoneyAcceptor::SetInhibitMasks(int32_t limitCents)
{
    // The stored limit widened as unsigned, the argument as signed: a negative limit never equals it.
    if (static_cast<int64_t>(mAcceptanceLimit) == static_cast<int64_t>(limitCents)) return;
    // A negative limit wraps to a huge one: -1 is stored as 4294967295, which ordinary coin and
    // bill values never exceed, so it inhibits none of them.
    mAcceptanceLimit = static_cast<uint32_t>(limitCents);
    board::TBoardDriver* b = Board();
    if (!b) return;
    // The two boards' blocks start alike: coin flags, coin ways, bill flags.
    uint8_t block[sizeof(drvcfg::BrexaV6Settings)] = {};
    // The whole block is read first because it is written back whole: only the flags change, the
    // other settings keep their values.
    if (board::GetBoardSettings(b, block) != 0) return;
    constexpr size_t kCoinFlags = offsetof(drvcfg::VeltoSettings, coinEnabled);
    constexpr size_t kBillFlags = offsetof(drvcfg::VeltoSettings, billEnabled);
    const int64_t limit = mAcceptanceLimit;
    bool changed = false;
    auto apply = [&](uint8_t& flag, int64_t value, bool enabled, const char* inhibiting, const char* enabling, int i) {
        // A value equal to the limit is still accepted. With a limit of 5000, a bill of 50 (5000
        // cents) stays and one of 100 (10000 cents) is inhibited.
        if (limit < value) {
            if (flag) {
                Logf(0x600, 0, inhibiting, i);
                changed = true;
            }
            flag = 0;
        } else if ((flag != 0) != enabled) {
            // Within the limit the flag returns to its own enabled setting, so a coin or bill
            // switched off there stays off however high the limit.
            Logf(0x600, 0, enabling, i);
            changed = true;
            flag = enabled ? 1 : 0;
        }
    };
    for (int i = 1; i <= 8; ++i)
        apply(block[kCoinFlags + static_cast<size_t>(i - 1)], mCoinValues[static_cast<size_t>(i - 1)],
              mCoinEnabled[static_cast<size_t>(i - 1)], "Coin: Inhibiting coin(i+1)=%d", "Coin: Enabling coin(i+1)=%d", i);
    // Bill values are whole currency units, hence the factor 100; coin values are compared as they
    // are.
    for (int i = 1; i <= 9; ++i)
        apply(block[kBillFlags + static_cast<size_t>(i - 1)], int64_t{mBillValues[static_cast<size_t>(i - 1)]} * 100,
              mBillEnabled[static_cast<size_t>(i - 1)], "Bill: Inhibiting bill(i+1)=%d", "Bill: Enabling bill(i+1)=%d", i);
    if (changed) board::SetBoardSettings(b, block);
}

bool TCabinetMoneyAcceptor::SetTestMode(bool on)
{
    // Test mode cannot be entered while a hopper still owes coins, but once on it can be switched
    // off regardless. The recycler is not considered.
    if (mTestMode.load() || (GetUnableToPay(1) == 0 && GetUnableToPay(2) == 0)) {
        mTestMode.store(on);
        if (!IsEnabled()) {
            if (on) OnEnable();
            else OnDisable();
        }
    }
    // The mode now in force, not success: switching off returns false, and so does a refused
    // switch on.
    return mTestMode.load();
}

int TCabinetMoneyAcceptor::GetCoinValue(int index) const
{
    return index >= 0 && index < 8 ? mCoinValues[static_cast<size_t>(index)] : 0;
}

int TCabinetMoneyAcceptor::GetBillValue(int index) const
{
    // Indexes start at 0 and one out of range gives 0. There are 14 bill values here, though
    // SetInhibitMasks covers only the first 9.
    return index >= 0 && index < 14 ? mBillValues[static_cast<size_t>(index)] : 0;
}
