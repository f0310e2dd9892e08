/*
 * Holds what the coin board drivers have in common: the queue of requests, the shared status and
 * the reporting of changes. A request function checks its arguments and the link, builds the data
 * bytes and queues them under a command name, which mCodeOf turns into the board's own code. The
 * request at the front is read with Front, given a new number by ResendAfterBusy if the board was
 * busy, and removed with DropFront. Apply passes on the log lines, events and status files that a
 * status change produced. The queue and the status each have their own mutex, and the getters read
 * through WithStatus.
 */
#include "drv/board/CoinBoardCore.h"

#include "drv/common/DriverCore.h"
#include "fwk/base/TLogManager.h"
#include "fwk/platform/DeviceEventSink.h"

#include <algorithm>
#include <cstring>

namespace coinboard {

using brexav6::BoardStatus;
using drvcommon::kAccepted;
using drvcommon::kBadHandle;
using drvcommon::kNotReady;
using drvcommon::kQueueFull;

// The mutex is recursive because Enqueue and ResendAfterBusy call this while they already hold it.
// A counter standing at 0 is moved on to 1 before it is used.
uint8_t CoinBoardCore::NextSequence()
{
    std::lock_guard<std::recursive_mutex> lock(mBoardQueueMutex);
    if (mSequence == 0) mSequence = 1;
    return mSequence++;
}

int CoinBoardCore::Enqueue(const char* name, std::vector<uint8_t> payload, uint16_t waitMs, bool testLimit, size_t limit)
{
    std::lock_guard<std::recursive_mutex> lock(mBoardQueueMutex);
    // The test is "more than", so a queue holding exactly limit requests still takes one more:
    // with a limit of 10 the eleventh is accepted and the twelfth refused. Enqueue does not look
    // at the link; that is left to the callers.
    if (testLimit && mBoardQueue.size() > limit) return kQueueFull;
    QueuedRequest q;
    // The number is drawn and the request appended under one lock, so requests from several
    // threads stand in the queue in the order of their numbers.
    q.packet.seq = NextSequence();
    q.packet.cmd = mCodeOf(name);
    q.packet.data = std::move(payload);
    q.packet.timeout = waitMs;
    mBoardQueue.push_back(std::move(q));
    return kAccepted;
}

int CoinBoardCore::Request(const char* name, std::vector<uint8_t> payload, bool testLimit, uint16_t waitMs)
{
    // Tested once, when the request is made. kAccepted therefore means queued, not carried out:
    // the link can still go down while the request waits.
    if (!Connected()) return kNotReady;
    return Enqueue(name, std::move(payload), waitMs, testLimit);
}

int CoinBoardCore::StartPayout()
{
    std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
    if (mStatus.boardConnected != 1) return kNotReady;
    // The recycler's and both hoppers' counts are cleared whichever device is about to pay, and
    // under one lock, so a getter cannot see a mix of old and new payouts.
    mStatus.recyclerBillsPaidOut = mStatus.recyclerPayoutRemain = mStatus.recyclerUnableToPay = 0;
    for (int h = 0; h < 2; ++h) {
        mStatus.hopperCoinsToGive[h] = 0;
        // A marker for a payout that has not started yet, not a number of coins;
        // GetHopperCoinsPaid shows values below 0 as 0.
        mStatus.hopperCoinsPaid[h] = brexav6::kPaidPayoutStart;
    }
    return kAccepted;
}

std::vector<easyserial::BoardPacket> CoinBoardCore::Queued() const
{
    // The copies are made under the lock, so the result is one moment's queue, front first, and
    // stays valid while the queue moves on.
    std::lock_guard<std::recursive_mutex> lock(mBoardQueueMutex);
    std::vector<easyserial::BoardPacket> out;
    for (const QueuedRequest& q : mBoardQueue) out.push_back(q.packet);
    return out;
}

void CoinBoardCore::Push(int event, intptr_t data1, intptr_t data2)
{
    // The event is an index into this board's table of codes. A code of 0 means the board does not
    // report that event, and it is dropped without a message. The index is not checked, so it must
    // lie within the table.
    const int32_t code = mCodes[event];
    if (code != 0) MyUtils::DeviceEvents().Push(code, data1, data2);
}

void CoinBoardCore::WriteFile(const std::string& file, const std::string& value)
{
    // Only the first dot separates: "a.b.c" is file "b.c" of device "a". Without a dot find gives
    // npos, and npos + 1 wraps to 0, so the whole name serves as both device and file.
    const size_t dot = file.find('.');
    const std::string device = file.substr(0, dot);
    // Devices listed in mLeft get no status files from this driver.
    if (mLeft.count(device) != 0)
        return;
    auto it = mFiles.find(device);
    // Created at the first write for a device and then kept, so each device has one
    // DeviceStatusFiles object for all its files.
    if (it == mFiles.end()) it = mFiles.emplace(device, drvcommon::DeviceStatusFiles(device)).first;
    it->second.Write(file.substr(dot + 1), value);
}

void CoinBoardCore::Apply(const brexav6::Effects& effects)
{
    for (const auto& line : effects.lines) Logf(line.level, 0, "%s", line.text.c_str());
    for (const auto& e : effects.events) Push(e.index, e.data1, e.data2);
    for (const auto& f : effects.files) WriteFile(f.name, f.value);
    // Queued without the limit and without a test of the link, and whatever Enqueue returns is not
    // used.
    if (effects.readBarcode) Enqueue("CMD_BILL_READ_BARCODE_DATA", {}, kReplyWaitMs, false);
}

easyserial::BoardPacket CoinBoardCore::Front() const
{
    std::lock_guard<std::recursive_mutex> lock(mBoardQueueMutex);
    // The queue must not be empty. The result is a copy, so the lock is not held while the packet
    // is on its way, and other threads can add requests at the back in the meantime without
    // changing the front.
    return mBoardQueue.front().packet;
}

bool CoinBoardCore::ResendAfterBusy()
{
    constexpr int kBusyResends = 3;
    std::lock_guard<std::recursive_mutex> lock(mBoardQueueMutex);
    QueuedRequest& front = mBoardQueue.front();
    // A request can be sent four times in all: once, and three times more after a busy answer. On
    // false it is still at the front, and the caller has to remove it with DropFront. The count is
    // part of the request, so it disappears with it. The queue must not be empty here.
    if (front.busyResends >= kBusyResends) return false;
    // Sent again with a fresh sequence number, so the board takes it as new.
    ++front.busyResends;
    front.packet.seq = NextSequence();
    return true;
}

void CoinBoardCore::DropFront()
{
    std::lock_guard<std::recursive_mutex> lock(mBoardQueueMutex);
    // Needs a queue that is not empty, as Front does. Call it only once the front request is
    // finished with, since its resend count goes too.
    mBoardQueue.pop_front();
}

// ---- requests ----------------------------------------------------------------------------------------

namespace {
// Low byte first, as the board expects: 300 becomes 0x2C, 0x01.
std::vector<uint8_t> CoreLe16(uint16_t v) { return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)}; }
// Null for a hopper other than 1 or 2, which the callers turn into kBadHandle.
const char* CoreHopper(uint8_t hopper, const char* h1, const char* h2) { return hopper == 1 ? h1 : hopper == 2 ? h2 : nullptr; }

int PayoutRequest(CoinBoardCore* c, const char* name, std::vector<uint8_t> payload)
{
    if (!c || !name) return kBadHandle;
    // The counts are cleared before the request is queued: afterwards the driver could already
    // have sent it, and the first results of the new payout would be wiped. The name is tested
    // earlier still, so a wrong hopper number leaves the counts alone. StartPayout also makes the
    // test of the link.
    const int r = c->StartPayout();
    if (r != kAccepted) return r;
    return c->Enqueue(name, std::move(payload), kReplyWaitMs, true);
}
int EscrowRequest(CoinBoardCore* c, const char* name)
{
    if (!c) return kBadHandle;
    if (!c->Connected()) return kNotReady;
    // With holding in escrow switched off there is no held bill to decide on, so the request
    // counts as done and nothing is queued. kAccepted is thus no proof that a command went out.
    if (c->WithStatus([](const BoardStatus& s) { return s.initConfig.holdInEscrow; }) == 0) return kAccepted;
    return c->Enqueue(name, {}, kReplyWaitMs, false);
}
} // namespace

#define COINBOARD_PLAIN(fn, name)                                                     \
    int fn(CoinBoardCore* c) { return c ? c->Request(name, {}, false) : kBadHandle; }
// These pass false for the queue limit, so a stop, for one, is accepted even behind a long queue.
// It still joins at the back and is sent after the requests before it.
COINBOARD_PLAIN(EnableCoinAcceptor, "CMD_COIN_ACC_ENABLE")
COINBOARD_PLAIN(DisableCoinAcceptor, "CMD_COIN_ACC_DISABLE")
COINBOARD_PLAIN(ResetCoinAcceptor, "CMD_COIN_ACC_RESET")
COINBOARD_PLAIN(ReadBillBarcode, "CMD_BILL_READ_BARCODE_DATA")
COINBOARD_PLAIN(StopDispense, "CMD_BILL_DISPENSE_EMERGENCY_STOP")
COINBOARD_PLAIN(EmptyBillStoreToCashbox, "CMD_BILL_EMPTY_STORE_TO_CASHBOX")
COINBOARD_PLAIN(RequestVersion, "CMD_GET_VERSION")
#undef COINBOARD_PLAIN

#define COINBOARD_BYTE(fn, name)                                                                      \
    int fn(CoinBoardCore* c, uint8_t value) { return c ? c->Request(name, {value}, false) : kBadHandle; }
COINBOARD_BYTE(SetSelectorOutput, "CMD_SELECTOR_OUTPUT_SET")
COINBOARD_BYTE(SetStakeTypeLone, "CMD_SET_STAKE_TYPE_LONE")
COINBOARD_BYTE(SetAccumulatedValueBanco, "CMD_SET_ACCUMULATED_VALUE_BANCO")
COINBOARD_BYTE(SetGameOverSignal, "CMD_SET_GAME_OVER_SIGNAL")
COINBOARD_BYTE(SetUpperGameActive, "CMD_SET_UPPER_GAME_ACTIVE")
#undef COINBOARD_BYTE

int ExternalEEPROMPoll(CoinBoardCore* c, uint8_t value) { return c ? c->Request("CMD_EXT_EEPROM_POLL", {value}, true) : kBadHandle; }

int SetWorkingMode(CoinBoardCore* c, uint8_t mode)
{
    if (!c) return kBadHandle;
    if (!c->Connected()) return kNotReady;
    // The mode is stored before the board has received it, so GetWorkingMode returns the new value
    // from here on.
    c->WithStatusMut([mode](BoardStatus& s) { return s.workingMode = mode; });
    return c->Enqueue("CMD_SET_WORKING_MODE", {mode}, kReplyWaitMs, false);
}

int StackBill(CoinBoardCore* c) { return EscrowRequest(c, "CMD_BILL_STACK"); }
int ReturnBill(CoinBoardCore* c) { return EscrowRequest(c, "CMD_BILL_RETURN"); }

int DispenseBills(CoinBoardCore* c, uint16_t count)
{
    // The board takes one byte: a larger count would be sent cut to its low byte.
    if (!c || count > 255) return kBadHandle;
    return PayoutRequest(c, "CMD_BILL_DISPENSE_BILLS", {static_cast<uint8_t>(count)});
}

int HopperPay(CoinBoardCore* c, uint8_t hopper, uint16_t count)
{
    // The hopper number is not tested here: a wrong one makes the name null, and PayoutRequest
    // refuses that.
    return PayoutRequest(c, CoreHopper(hopper, "CMD_H1_PAY", "CMD_H2_PAY"), CoreLe16(count));
}

int HopperTestPay(CoinBoardCore* c, uint8_t hopper, uint16_t count)
{
    return PayoutRequest(c, CoreHopper(hopper, "CMD_H1_TEST_PAY", "CMD_H2_TEST_PAY"), CoreLe16(count));
}

int ResetHopperPayout(CoinBoardCore* c, uint8_t hopper, uint16_t count)
{
    // The count chooses the command. 0 sends a reset without data and past the queue limit, so it
    // gets through when many requests wait; 5 sends UnPAY with the bytes 5, 0 and is subject to
    // the limit.
    const char* name = count == 0 ? CoreHopper(hopper, "CMD_H1_RESET", "CMD_H2_RESET")
                                  : CoreHopper(hopper, "CMD_H1_UnPAY", "CMD_H2_UnPAY");
    if (!c || !name) return kBadHandle;
    return count == 0 ? c->Request(name, {}, false) : c->Request(name, CoreLe16(count), true);
}

int ResumeHopper(CoinBoardCore* c, uint8_t hopper)
{
    const char* name = CoreHopper(hopper, "CMD_H1_RESUME", "CMD_H2_RESUME");
    if (!c || !name) return kBadHandle;
    return c->Request(name, {}, false);
}

int RefillHopper(CoinBoardCore* c, uint8_t hopper, uint16_t count)
{
    const char* name = CoreHopper(hopper, "CMD_H1_REFIL", "CMD_H2_REFIL");
    if (!c || !name) return kBadHandle;
    return c->Request(name, CoreLe16(count), true);
}

int SetHopperStock(CoinBoardCore* c, uint8_t hopper, uint16_t count)
{
    const char* name = CoreHopper(hopper, "CMD_H1_SET_STOCK", "CMD_H2_SET_STOCK");
    if (!c || !name) return kBadHandle;
    return c->Request(name, CoreLe16(count), true);
}

int ExternalEEPROMWrite(CoinBoardCore* c, uint16_t address, const uint8_t* data, uint8_t length)
{
    // A null pointer is accepted only together with a length of 0, which queues a write with the
    // address and length bytes alone.
    if (!c || length > 246 || (length > 0 && !data)) return kBadHandle;
    if (!c->Connected()) return kNotReady;
    return Guarded("ExternalEEPROMWrite exception 1", [&] {
        // Address 0x0120 with two bytes goes as 0x20, 0x01, 2 and then the data. They are copied
        // into the payload, so the caller's buffer is free again on return.
        std::vector<uint8_t> payload = {static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(address >> 8), length};
        payload.insert(payload.end(), data, data + length);
        return c->Enqueue("CMD_EXT_EEPROM_WRITE", std::move(payload), 250, true);
    });
}

int ExternalEEPROMRead(CoinBoardCore* c, uint16_t address, uint8_t length)
{
    if (!c || length > 246) return kBadHandle;
    return c->Request("CMD_EXT_EEPROM_READ",
                      {static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(address >> 8), length}, true, 150);
}

// ---- getters -----------------------------------------------------------------------------------------

namespace {
// Only the low byte counts, and every value but 1 means the second hopper: 0, 2 and 7 all give
// index 1. The result is therefore a valid index whatever the caller passes. GetHopperCoinsToGive
// does not use it and gives 0 for a hopper other than 1 or 2.
int CoreH(int hopper) { return (hopper & 0xFF) == 1 ? 0 : 1; }
} // namespace

// The expression is pasted into the lambda, so it must call the status s. It is evaluated inside
// WithStatus and only its converted value comes out; no reference to the status leaves the call.
#define COINBOARD_GETTER(type, fn, expr, none)                                              \
    type fn(CoinBoardCore* c)                                                               \
    {                                                                                       \
        return c ? c->WithStatus([](const BoardStatus& s) { return static_cast<type>(expr); }) : none; \
    }
#define COINBOARD_HOPPER_GETTER(type, fn, expr)                                             \
    type fn(CoinBoardCore* c, int hopper)                                                   \
    {                                                                                       \
        return c ? c->WithStatus([hopper](const BoardStatus& s) { return static_cast<type>(expr); }) : 0; \
    }
// The last argument is the answer without a core: 0 for nearly all, but 1 for GetStatusFlag6. The
// external memory counts as connected only while the board is too, so an old flag does not show
// after the link is lost.
COINBOARD_GETTER(uint8_t, IsBoardConnected, s.boardConnected, 0)
COINBOARD_GETTER(uint8_t, IsCoinAcceptorConnected, s.coinAcceptorConnected, 0)
COINBOARD_GETTER(uint8_t, IsBillValidatorConnected, s.billValidatorConnected, 0)
COINBOARD_GETTER(uint8_t, IsBillRecyclerConnected, s.billRecyclerConnected, 0)
COINBOARD_GETTER(uint8_t, GetWorkingMode, s.workingMode, 0)
COINBOARD_GETTER(uint8_t, GetStatusFlag6, s.statusFlag6, 1)
COINBOARD_GETTER(uint8_t, GetBillRecyclerFlag0, s.recyclerFlag0, 0)
COINBOARD_GETTER(uint8_t, GetBillRecyclerFlag1, s.recyclerFlag1, 0)
COINBOARD_GETTER(uint8_t, GetBillRecyclerFlag2, s.recyclerFlag2, 0)
COINBOARD_GETTER(int32_t, GetBillRecyclerByte24, s.recyclerByte24, 0)
COINBOARD_GETTER(int32_t, GetBillRecyclerByte28, s.recyclerByte28, 0)
COINBOARD_GETTER(int32_t, GetBillRecyclerStoreToStack, s.recyclerStoreToStack, 0)
COINBOARD_GETTER(int32_t, GetBillRecyclerBillsPaidOut, s.recyclerBillsPaidOut, 0)
COINBOARD_GETTER(int32_t, GetBillRecyclerBillsPayoutRemain, s.recyclerPayoutRemain, 0)
COINBOARD_GETTER(int32_t, GetBillRecyclerBillsUnableToPay, s.recyclerUnableToPay, 0)
COINBOARD_GETTER(bool, IsExternalEEPROMConnected, s.boardConnected && s.externalEEPROMConnected, false)
COINBOARD_HOPPER_GETTER(uint8_t, IsHopperConnected, s.hopperConnected[CoreH(hopper)])
COINBOARD_HOPPER_GETTER(uint8_t, GetHopperFlagA, s.hopperFlagA[CoreH(hopper)])
COINBOARD_HOPPER_GETTER(uint8_t, GetHopperFlagB, s.hopperFlagB[CoreH(hopper)])
COINBOARD_HOPPER_GETTER(uint8_t, GetHopperErrorPending, s.hopperErrorPending[CoreH(hopper)])
COINBOARD_HOPPER_GETTER(int32_t, GetHopperCoinsToGive, hopper == 1 || hopper == 2 ? s.hopperCoinsToGive[hopper - 1] : 0)
COINBOARD_HOPPER_GETTER(int32_t, GetHopperCoinsPaid, std::max(0, s.hopperCoinsPaid[CoreH(hopper)]))
COINBOARD_HOPPER_GETTER(int32_t, GetHopperSignedCount, s.hopperSignedCount[CoreH(hopper)])
#undef COINBOARD_GETTER
#undef COINBOARD_HOPPER_GETTER

int GetExternalEEPROMData(CoinBoardCore* c, uint8_t* buffer, uint8_t size)
{
    // -1 is kept for a missing core, while 0 means that nothing was copied.
    if (!c) return -1;
    if (!buffer) return 0;
    return c->WithStatus([&](const BoardStatus& s) {
        // The smaller of the buffer and the stored length, so neither side is overrun. Length and
        // bytes are taken within one WithStatus call and so belong to the same read.
        const size_t n = std::min<size_t>(size, s.eepromDataLength);
        std::memcpy(buffer, s.eepromData, n);
        return static_cast<int>(n);
    });
}

} // namespace coinboard
