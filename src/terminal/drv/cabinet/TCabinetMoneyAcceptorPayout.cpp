// The money acceptor's payouts: the cash-out paid through the recycler and the hoppers, the empty
// device, the handpay of what a device could not pay and the hopper payout lock. Main thread.
#include "drv/cabinet/TCabinetMoneyAcceptor.h"

#include "drv/cabinet/MoneyUnitBooker.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/locks/TLocks.h"
#include "game/GameServices.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/IAdminKeyAccess.h"
#include "game/credit/IAttendantLedger.h"
#include "game/meters/TCounterSystem.h"

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <thread>

namespace {

constexpr int32_t kLevelPayout = 0x604;
constexpr int32_t kLevelPayoutDebug = 0x002;
constexpr int32_t kLevelPayoutError = 0x605;
// The most bills one recycler order can carry (the count is one byte on the board).
constexpr int64_t kMaxRecyclerOrder = 255;
constexpr int kRecyclerNoCount = 255;
// The handpay of an unpaid rest waits this many checks, one pause apart, for the device to clear it.
constexpr int kPayoutClearChecks = 5000;
constexpr unsigned kPayoutClearPauseMs = 1;
constexpr uint32_t kPayoutLockHoldMs = 3000;
// The kind of credit given back when a device could not pay: cashable.
constexpr int32_t kCashableCredit = 11;

} // namespace

void TCabinetMoneyAcceptor::PayCredits(const std::string& /*name*/, void* value, void* /*owner*/)
{
    const auto credits = static_cast<int64_t>(reinterpret_cast<intptr_t>(value));
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    const double money = client ? client->CreditsToMoney(credits) : static_cast<double>(credits) / 100.0;
    // Whole currency units only: the cents stay on the player's credit, as only what the devices
    // confirm paying is booked.
    const auto cents = static_cast<int64_t>(std::trunc(money)) * 100;
    PayViaHopper(cents, true, true);
}

void TCabinetMoneyAcceptor::StartWholeHandpay() const
{
    if (IAdminKeyAccess* keys = IAdminKeyAccess::Find(GetApplication() ? GetApplication() : gApplication))
        keys->StartHandpay(0, IAdminKeyAccess::HANDPAY_CASHOUT, "");
    else
        Logf(kLevelPayoutError, 0, "No attendant key system: the handpay cannot start.");
}

TCabinetMoneyAcceptor::PayoutSplit TCabinetMoneyAcceptor::SplitPayout(int64_t amount, bool ignoreStock) const
{
    PayoutSplit s;
    s.rest = amount;
    const int64_t u3 = mRecyclerBillValue;
    if (u3 > 0 && IsRecyclerOnline()) {
        s.count[2] = s.rest / u3;
        const int64_t available = static_cast<int64_t>(GetRecyclerBillCount()) - GetRecyclerPayoutRemain();
        s.count[2] = std::max<int64_t>(0, std::min({s.count[2], available, kMaxRecyclerOrder}));
        s.rest -= u3 * s.count[2];
    }
    const int64_t u1 = mHopperCoin[0];
    const int64_t u2 = mHopperCoin[1];
    // The hopper with the larger coin pays first (hopper 1 on equal coins); the other takes what
    // is left, and the stock of each moves its excess to the other.
    auto pay = [&](int first, int64_t uf, int64_t us) {
        const int second = first == 0 ? 1 : 0;
        int64_t& cf = s.count[static_cast<size_t>(first)];
        int64_t& cs = s.count[static_cast<size_t>(second)];
        cf = s.rest / uf;
        s.rest %= uf;
        if (s.rest != 0 && us > 0) {
            cs = s.rest / us;
            s.rest %= us;
        }
        if (ignoreStock) return;
        const int64_t sf = GetHopperStock(first + 1);
        if (cf > sf) {
            s.rest += uf * (cf - sf);
            cf = sf;
            if (us != 0) {
                cs += s.rest / us;
                s.rest %= us;
            }
        }
        const int64_t ss = GetHopperStock(second + 1);
        if (cs > ss) {
            s.rest += us * (cs - ss);
            cs = ss;
        }
    };
    if (u1 >= u2 && u1 > 0 && IsHopperOnline(1)) pay(0, u1, u2);
    else if (u1 < u2 && u2 > 0 && IsHopperOnline(2)) pay(1, u2, u1);
    return s;
}

int TCabinetMoneyAcceptor::PayViaHopper(int64_t amount, bool ignoreStock, bool allowRemainder)
{
    if (amount <= 0) return 0;
    if (!HasCoinBoard()) {
        Logf(kLevelPayout, 0, "Can not pay via hopper. No device connected.");
        StartWholeHandpay();
        return -1;
    }
    if (!IsCoinBoardOnline()) {
        Logf(kLevelPayout, 0, "Can not pay via hopper. %s", "Communication error.");
        StartWholeHandpay();
        return -1;
    }
    if (!IsHopperOnline(1) && !IsHopperOnline(2) && !IsRecyclerOnline()) {
        Logf(kLevelPayout, 0, "Communication error with hoppers/recycler.");
        StartWholeHandpay();
        return -1;
    }
    const bool configured = (mHopperMcid[0] != 0 && mHopperCoin[0] != 0) ||
                            (mHopperMcid[1] != 0 && mHopperCoin[1] != 0) ||
                            (mRecyclerMcid != 0 && mRecyclerBillValue != 0);
    if (!configured) {
        Logf(kLevelPayout, 0, "Can not pay via hopper. Hopper/Recycler MCID or PayoutValue is not set. Doing Handpay..");
        StartWholeHandpay();
        return -2;
    }
    const PayoutSplit s = SplitPayout(amount, ignoreStock);
    if (!allowRemainder && s.rest != 0) {
        StartWholeHandpay();
        return -4;
    }
    if (s.count[0] == 0 && s.count[1] == 0 && s.count[2] == 0) {
        StartWholeHandpay();
        return -5;
    }
    for (int device = 1; device <= 3; ++device)
        PayDevice(static_cast<int>(s.count[static_cast<size_t>(device - 1)]), device);
    return static_cast<int>(s.rest);
}

void TCabinetMoneyAcceptor::OnDeviceEmpty(int32_t device)
{
    if (device == RECYCLER) {
        OnRecyclerStopped();
        return;
    }
    if (GetUnableToPay(device) == 0 && !HasPayoutError(device)) return;
    if (mEmptyHopperHandpay != 0 && DoHandpayForValueNotPaidByHopper(device) == 0) return;
    // The payout waits for the attendant's refill (or the attendant's handpay).
    if (auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient)) client->GetLocks().Lock(LOCK_HOPPER_PAYOUT);
    SetHopperStock(0, device);
}

void TCabinetMoneyAcceptor::OnRecyclerStopped()
{
    // The recycler's payout was booked whole when it started. Bills it did not pay, whether still
    // to pay or failed, go to the attendant's handpay: a recycler is not refilled and resumed as a
    // hopper is, so there is nothing to wait for.
    if (GetUnableToPay(RECYCLER) == 0) return;
    if (DoHandpayForValueNotPaidByHopper(RECYCLER) == 0) return;
    if (auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient)) client->GetLocks().Lock(TAnyGameClient::LOCK_GENERAL);
}

int TCabinetMoneyAcceptor::DoHandpayForValueNotPaidByHopper(int32_t device)
{
    const int64_t log = LogCode();
    int64_t n = GetUnableToPay(device);
    if (device == RECYCLER) {
        const int remain = GetRecyclerPayoutRemain();
        const int unable = GetRecyclerUnableToPay();
        Logf(kLevelPayoutDebug, log,
             "DoHandpayForValueNotPaidByHopper:: GetBillRecyclerBillsPayoutRemain=%d, GetBillRecyclerBillsUnableToPay=%d",
             remain, unable);
        // Bills still to pay and bills it failed to pay are both unpaid; a count the board does not
        // know (255) adds nothing.
        n = GetUnableToPay(RECYCLER);
        Logf(kLevelPayoutDebug, log, "Recycler did not pay %d banknotes (%d still to pay, %d failed).",
             static_cast<int>(n), remain, unable);
        if (remain == kRecyclerNoCount && unable == kRecyclerNoCount)
            Logf(kLevelPayoutDebug, log, "GetBillRecyclerBillsPayoutRemain also returned 255, we will not do anything!");
    }
    if (n == 0)
        Logf(kLevelPayoutDebug, log, "DoHandpayForValueNotPaidByHopper:: nothing to HANDPAY(HopperId=%d)..",
             static_cast<int>(device));
    ResetPayout(device, 0);
    const std::string currency = ReadText("BILL_CURRENCY");
    const double money = static_cast<double>(GetPayoutUnitValue(device) * n) / 100.0;
    bool cleared = false;
    for (int check = 0; check < kPayoutClearChecks; ++check) {
        if (GetUnableToPay(device) == 0) {
            cleared = true;
            break;
        }
        mPayoutClearPause(kPayoutClearPauseMs);
    }
    if (!cleared) {
        Logf(kLevelPayoutError, log,
             "Error starting handpay for %.2f%s. Can not payout from device coins&hoppers! Possible credit lost!", money,
             currency.c_str());
        return -1;
    }
    if (n == 0) return 0;
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    const int64_t credits = client ? client->MoneyToCredits(money) : static_cast<int64_t>(std::llround(money * 100));
    // The device's meter counts what really left the cabinet. It comes off in the transaction that
    // gives the credits back; when the give-back is refused (the credits stay booked as paid out
    // and the station is locked for the attendant), it comes off on its own all the same: the
    // pieces were not paid either way.
    auto* counters = dynamic_cast<TCounterSystem*>(mpCounterSystem);
    const int32_t meter = device == RECYCLER ? METER_BILLS_OUT : METER_COINS_OUT;
    credit::JoinedWork meters;
    if (counters)
        meters = [counters, meter](int64_t given) { counters->DecrementCounter(meter, given); };
    IAttendantLedger* ledger = Ledger();
    const int r = ledger ? ledger->AbortPaidCreditsAndStartHandpay(credits, kCashableCredit, meters) : 0;
    if (r != 1) {
        Logf(kLevelPayoutError, log, "Error starting handpay for %.2f%s. Credit LOST!!!", money, currency.c_str());
        if (counters && counters->DecrementCounter(meter, credits) != 0)
            Logf(kLevelPayoutError, log, "BA: meter %d could not be lowered by the %" PRId64 " credits not paid",
                 static_cast<int>(meter), credits);
        return -1;
    }
    return 0;
}

void TCabinetMoneyAcceptor::RunPayoutLockRule()
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    if (!client) return;
    TLocks& locks = client->GetLocks();
    const bool locked = locks.IsLocked(LOCK_HOPPER_PAYOUT);
    // A payout a device made that waits in the money journal for the database keeps the lock too:
    // the credit still holds it, and must not be played meanwhile.
    const bool owing = GetUnableToPay(HOPPER_1) != 0 || GetUnableToPay(HOPPER_2) != 0 ||
                       (mUnits && mUnits->OpenPayouts() > 0);
    if (!owing && locked) {
        uint32_t since = locks.GetLockTime(LOCK_HOPPER_PAYOUT);
        if (MyUtils::TimeElapsed(since, kPayoutLockHoldMs, false)) locks.Unlock(LOCK_HOPPER_PAYOUT);
    } else if (owing && !locked) {
        locks.Lock(LOCK_HOPPER_PAYOUT);
    }
}
