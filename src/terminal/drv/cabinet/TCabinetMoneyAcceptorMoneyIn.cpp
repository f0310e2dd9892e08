// The money acceptor's device events: the player's escrow confirmation and the bill escrow, stacked
// and returned events. Main thread (the application's event list).
#include "drv/cabinet/TCabinetMoneyAcceptor.h"

#include <SDL.h>

#include <cstdio>

#include "fwk/app/TAppModule.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/TimeSource.h"
#include "game/GameServices.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/IAttendantLedger.h"
#include "game/devices/DeviceEvent.h"
#include "game/meters/TCounterSystem.h"

namespace {

constexpr int32_t kLevelBillLine = 0x601;
constexpr int32_t kLevelBillPlain = 0x600;
constexpr int32_t kLevelBillError = 0x605;
// A bill that arrives this soon after the player's last confirmation is taken without asking.
constexpr uint32_t kEscrowReconfirmMs = 3000;
// The cabinet's play button as the system devices module pushes it.
constexpr intptr_t kPlayButton = 241;
// Meters of the coins taken in: their credits and their count.
constexpr int32_t kMeterCoinsIn = 400;
constexpr int32_t kMeterCoinsToCashbox = 402;
constexpr uint32_t kLockCoinNotPaid = 11001;
// Meters of the money the devices paid: coins by the hoppers, bills by the recycler (credits).
constexpr int32_t kMeterCoinsOut = 401;
constexpr int32_t kMeterBillsOut = 324;

} // namespace

IAttendantLedger* TCabinetMoneyAcceptor::Ledger() const
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    return client ? IAttendantLedger::Of(client->GetBalanceManager()) : nullptr;
}

std::string TCabinetMoneyAcceptor::CreditMoneyText(int64_t credits) const
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", client ? client->CreditsToMoney(credits) : credits / 100.0);
    return text;
}

int32_t TCabinetMoneyAcceptor::Ioctl(uint32_t code, uint64_t data)
{
    if (code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT || data == 0)
        return 0;
    const SDL_Event& event = *reinterpret_cast<const SDL_Event*>(static_cast<uintptr_t>(data));
    if (event.type != devices::kDeviceEventType)
        return 0;
    const int32_t c = event.user.code;
    const auto d1 = reinterpret_cast<intptr_t>(event.user.data1);
    const auto d2 = reinterpret_cast<intptr_t>(event.user.data2);
    using namespace devices;
    if ((c & kClassKeyboard) != 0) {
        // Every keyboard event goes on to its other readers.
        if (MatchesCode(c, kClassKeyboard | kKeyboardKey) && d1 == kPlayButton && d2 == kPlayButton)
            ConfirmEscrow();
        return 0;
    }
    // The ticket codes hold the bill escrow's and returned bits: they are never taken as a bill.
    if (MatchesCode(c, kClassBill | kTicketEscrow) || MatchesCode(c, kClassBill | kTicketStacked) ||
        MatchesCode(c, kClassBill | kTicketReturned))
        return 0;
    if (MatchesCode(c, kClassBill | kBillEscrow)) {
        OnBillEscrow(static_cast<int32_t>(d1), d2 != 0);
        return 1;
    }
    if (MatchesCode(c, kClassBill | kBillStacked)) {
        OnBillStacked(static_cast<int32_t>(d1));
        return 1;
    }
    if (MatchesCode(c, kClassCoin | kCoinAccepted)) {
        OnCoinAccepted(static_cast<int32_t>(d1), d2 != 0);
        return 1;
    }
    if (MatchesCode(c, kClassCoin | kCoinPaying)) {
        mHopperStatus = "Paying..";
        if (IsTestMode())
            Logf(kLevelBillLine, LogCode(), "Paying %d coins(MCID=%d) without credits - reason:REFIL/TEST MODE IS ENABLED.",
                 static_cast<int>(d2), static_cast<int>(d1));
        else
            BookDevicePayment(static_cast<int32_t>(d1), static_cast<int32_t>(d2));
        return 1;
    }
    if (MatchesCode(c, kClassBill | kBillReturned)) {
        mBillStatus = "BILL RETURNED";
        Logf(kLevelBillLine, LogCode(), "BA: BILL RETURNED or TIMEOUT");
        // The validator gave the bill back: nothing waits for the player any more.
        if (mpReturnTask) mpReturnTask->Pause();
        mBillInEscrow = 0;
        game::PostAction("BillReturned", 0);
        return 1;
    }
    return 0;
}

int64_t TCabinetMoneyAcceptor::LogCode() const
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    return client ? client->GetLogCode() : 0;
}

void TCabinetMoneyAcceptor::OnBillEscrow(int32_t mcid, bool stacked)
{
    mBillStackedSinceEscrow = false;
    if (IsTestMode()) {
        Logf(kLevelBillLine, LogCode(),
             "Accepting bill(MCID=%d) without giving credits - reason:REFIL/TEST MODE IS ENABLED.", mcid);
        StackItem();
        return;
    }
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    if (!stacked && client && client->GetLocks().GetLockLevel() != 0) {
        mBillStatus = "BILL RETURNED";
        ReturnItem();
        Logf(kLevelBillLine, LogCode(), "Returning bill(MCID=%d) - reason:PLAYSTATION IS LOCKED.", mcid);
        game::PostAction("BillReturned", 0);
        return;
    }
    // A bill already in the stacker is never held for the player.
    if (!stacked && mEscrowWaitSec != 0 &&
        static_cast<int64_t>(mLastEscrowConfirmation) + kEscrowReconfirmMs < static_cast<int64_t>(MyUtils::GetTicks())) {
        mBillInEscrow = mcid;
        if (mpReturnTask) mpReturnTask->Restart();
        Logf(kLevelBillLine, LogCode(), "Waiting player to acknowledge bill in escrow(MCID=%d)...", mcid);
        game::PostAction("BillWaitingUserEscrowConfirm", mEscrowWaitSec);
        return;
    }
    AcceptEscrowBill(mcid, stacked);
}

int32_t TCabinetMoneyAcceptor::ConfirmEscrow()
{
    mLastEscrowConfirmation = MyUtils::GetTicks();
    if (mBillInEscrow != 0)
        AcceptEscrowBill(static_cast<int32_t>(mBillInEscrow), false);
    return 0;
}

void TCabinetMoneyAcceptor::AcceptEscrowBill(int32_t mcid, bool stacked)
{
    if (mpReturnTask) mpReturnTask->Pause();
    int64_t credits = 0;
    IAttendantLedger* ledger = Ledger();
    const int64_t id = ledger ? ledger->PayIN(mcid, 1.0, 0, &credits, stacked) : -1;
    mEscrowPaymentId = id;
    const std::string value = CreditMoneyText(credits);
    if (id >= 1) {
        Logf(kLevelBillLine, LogCode(), "BA: Got bill with value %s. [MCID=%d, DBCID=%d]. Waiting confirmation...",
             value.c_str(), mcid, static_cast<int>(id));
        mBillStatus = "GOT BILL";
        StackItem();
        Logf(kLevelBillPlain, LogCode(), "BA: Stacking bill with value %s. [MCID=%d]...", value.c_str(), mcid);
        game::PostAction("BillAcceptedNotConfirmed", 0);
    } else {
        mEscrowPaymentId = -1;
        mBillStatus = "BILL RETURNED";
        ReturnItem();
        Logf(kLevelBillLine, LogCode(), "BA: Returning bill with value %s. MCID=%d is not configured??", value.c_str(),
             mcid);
        game::PostAction("BillReturned", 0);
    }
    mBillInEscrow = 0;
}

void TCabinetMoneyAcceptor::OnBillStacked(int32_t mcid)
{
    mBillStatus = "Ready";
    const bool repeated = mBillStackedSinceEscrow;
    mBillStackedSinceEscrow = true;
    if (IsTestMode())
        return;
    IAttendantLedger* ledger = Ledger();
    if (mEscrowPaymentId >= 1) {
        const int64_t credits = ledger ? ledger->ConfirmPayIN(mEscrowPaymentId, true) : -1;
        if (credits >= 1)
            Logf(kLevelBillLine, LogCode(), "BA:Bill confirmed. MCID was assigned %d %s.", static_cast<int>(credits),
                 "Credit");
        else
            Logf(kLevelBillError, LogCode(), "BA:Can not confirm bill with MCID=%d.", static_cast<int>(mEscrowPaymentId));
    } else if (repeated) {
        // The device told the same stacking again: the bill was dealt with by its first event.
        Logf(kLevelBillError, LogCode(), "BA: bill stacked again (MCID=%d) with no bill in escrow: nothing booked", mcid);
    } else {
        // The bill is in the stacker without an open pay-in (its pay-in was refused or never ran):
        // it is booked as already stacked, once; a booking that fails locks the station.
        int64_t credits = 0;
        const int64_t r = ledger ? ledger->PayIN(mcid, 1.0, 1, &credits, true) : -1;
        if (r == 0)
            Logf(kLevelBillLine, LogCode(), "BA: Stacked bill without pay-in booked (MCID=%d): %d credits.", mcid,
                 static_cast<int>(credits));
        else
            Logf(kLevelBillError, LogCode(),
                 "BA: Stacked bill (MCID=%d) of value %d could not be credited; the station is locked for the "
                 "attendant.",
                 mcid, GetBillValue(devices::BillChannelOf(mcid) - 1));
    }
    mEscrowPaymentId = -1;
    if (const int channel = devices::BillChannelOf(mcid))
        game::PostAction("BillStacked", channel);
}

void TCabinetMoneyAcceptor::OnCoinAccepted(int32_t mcid, bool stacked)
{
    mCoinStatus = "Got Coin";
    if (IsTestMode()) {
        Logf(kLevelBillLine, LogCode(),
             "Accepting coin(MCID=%d) without giving credits - reason:REFIL/TEST MODE IS ENABLED.", mcid);
        return;
    }
    // The coin is in the cashbox and cannot be given back: it is booked with its meters in one
    // transaction, or the station is locked for the attendant.
    auto* counters = dynamic_cast<TCounterSystem*>(mpCounterSystem);
    credit::JoinedWork meters;
    if (counters)
        meters = [counters](int64_t credits) {
            counters->IncrementCounter(kMeterCoinsIn, credits);
            counters->IncrementCounter(kMeterCoinsToCashbox, 1);
        };
    IAttendantLedger* ledger = Ledger();
    int64_t credits = 0;
    const int64_t r = ledger ? ledger->PayIN(mcid, 1.0, 1, &credits, stacked, meters) : -1;
    if (r != 0) {
        mCoinStatus = "Coin Accepted Not Paid!";
        Logf(kLevelBillError, LogCode(), "BA:ERROR Can not payin already accepted COIN with MCID=%d.", mcid);
        if (auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient))
            client->GetLocks().Lock(kLockCoinNotPaid);
    } else {
        mCoinStatus = "Coin Accepted.";
        Logf(kLevelBillLine, LogCode(), "BA:Coin accepted and assigned %d %s.", static_cast<int>(credits), "Credit");
    }
    if (const int channel = devices::CoinChannelOf(mcid))
        game::PostAction("CoinStacked", channel);
}

void TCabinetMoneyAcceptor::BookDevicePayment(int32_t device, int32_t count)
{
    if (count <= 0 || device < HOPPER_1 || device > RECYCLER)
        return;
    const int32_t mcid = device == HOPPER_1 ? mHopperMcid[0] : device == HOPPER_2 ? mHopperMcid[1] : mRecyclerMcid;
    // Booked in exact cents: count x unit value, never cut to whole currency units, so the
    // player keeps no credit for coins already in the tray.
    const int64_t cents = static_cast<int64_t>(count) * GetPayoutUnitValue(device);
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    const int64_t credits = client ? client->MoneyToCredits(static_cast<double>(cents) / 100.0) : cents;
    auto* counters = dynamic_cast<TCounterSystem*>(mpCounterSystem);
    credit::JoinedWork meters;
    if (counters)
        meters = [counters, device](int64_t booked) {
            counters->IncrementCounter(device == RECYCLER ? kMeterBillsOut : kMeterCoinsOut, booked);
        };
    IAttendantLedger* ledger = Ledger();
    const int64_t r = mcid != 0 && credits > 0 && ledger ? ledger->PayOUT(mcid, credits, 0, meters) : -1;
    if (r != 0) {
        // Not booked: the device's payment is cancelled and the player keeps the credits.
        ResetPayout(device, count);
        if (device == RECYCLER) {
            mBillStatus = "Error DBPayout!";
            Logf(kLevelBillError, LogCode(),
                 "BA: Recycler pay started, but ERROR while paying %d bills with MCID=%d from DB.", count, mcid);
            Logf(kLevelBillError, LogCode(), "BA: Canceling Recycler payment!");
        } else {
            mHopperStatus = "Error DBPayout!";
            Logf(kLevelBillError, LogCode(),
                 "BA: Hoper%d pay started, but ERROR while paying %d coins with MCID=%d from DB.", device, count, mcid);
            Logf(kLevelBillError, LogCode(), "BA: Canceling Hoper%d payment!", device);
        }
        return;
    }
    if (device == RECYCLER)
        Logf(kLevelBillPlain, LogCode(), "BA: Recycler pay confirmation. Paying %d bills with MCID=%d.", count, mcid);
    else
        Logf(kLevelBillPlain, LogCode(), "BA: Hoper%d pay confirmation. Paying %d coins with MCID=%d.", device, count,
             mcid);
}
