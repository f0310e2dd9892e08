// The money acceptor's device events: the player's escrow confirmation and the bill escrow, stacked
// and returned events. Main thread (the application's event list).
#include "drv/cabinet/TCabinetMoneyAcceptor.h"

#include "drv/cabinet/MoneyUnitBooker.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/TimeSource.h"
#include "game/GameServices.h"
#include "game/client/TAnyGameClient.h"
#include "db/TDBManager.h"
#include "game/credit/IAttendantLedger.h"
#include "game/credit/MoneyJournal.h"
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
// The longest the main thread gives a coin's or note's booking: a frame at 50 frames per second.
constexpr unsigned kFrameWaitMaxMs = 20;
// The money journal's file in the old-games folder.
constexpr const char* kMoneyJournalFile = "money-units.journal";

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

namespace {

// The bill validator's device faults: the status text, the level, whether the line names the
// event code, and the lock it sets (0: the lock it releases is in unlock).
struct BillFault {
    int32_t mask;
    const char* status;
    int32_t level;
    bool withCode;
    uint32_t lock;
    uint32_t unlock;
};
constexpr BillFault kBillFaults[] = {
    {devices::kClassBill | devices::kBillJamStacker, "JAM IN STACKER", kLevelBillError, false, 5002, 0},
    {devices::kClassBill | devices::kBillStackerOpen, "STACKER OPEN", kLevelBillLine, true, 5001, 0},
    {devices::kClassBill | devices::kBillStackerClosed, "STACKER CLOSED", kLevelBillLine, true, 0, 5001},
    {devices::kClassBill | devices::kBillStackerFull, "STACKER FULL", kLevelBillLine, true, 5003, 0},
    {devices::kClassBill | devices::kBillJamAcceptor, "JAM IN ACCEPTOR", kLevelBillError, true, 5004, 0},
};

// The coin board's external memory and power events: each under its Velto and its BrexaV6 code.
constexpr int32_t kBrexaCoin = 0x882000;
bool CoinBoardEvent(int32_t code, int32_t bit)
{
    return devices::MatchesCode(code, 0x81000 | bit) || devices::MatchesCode(code, kBrexaCoin | bit);
}

constexpr int32_t kLevelPrinterPlain = 0x500;
constexpr int32_t kLevelPrinterInfo = 0x503;
constexpr int32_t kLevelPrinterWarn = 0x504;
constexpr int32_t kLevelPrinterError = 0x505;
constexpr int32_t kLevelTicketReturned = 0x604;
constexpr int32_t kLevelBillInfo = 0x603;
// The ticket codes of a coin board carry a channel number in data1 on escrow and return.
constexpr int32_t kCoinBoardClasses = devices::kClassCoin | devices::kClassBoard;

} // namespace

bool TCabinetMoneyAcceptor::HandedToMainThread(std::function<void()> call)
{
    wsfwk_sdl2::TApplication* app = GetApplication() ? GetApplication() : gApplication;
    if (!app || app->IsMainThread()) return false;
    app->Defer(std::move(call));
    return true;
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
    const int64_t logCode = LogCode();
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    auto lock = [client](uint32_t id, bool on) {
        if (!client) return;
        if (on) client->GetLocks().Lock(id);
        else client->GetLocks().Unlock(id);
    };
    if ((c & kClassKeyboard) != 0) {
        // Every keyboard event goes on to its other readers.
        if (MatchesCode(c, kClassKeyboard | kKeyboardKey) && d1 == kPlayButton && d2 == kPlayButton)
            ConfirmEscrow();
        return 0;
    }
    for (const BillFault& f : kBillFaults) {
        if (!MatchesCode(c, f.mask)) continue;
        mBillStatus = f.status;
        if (f.withCode) Logf(f.level, logCode, "BA: %s %d", f.status, static_cast<int>(c));
        else Logf(f.level, logCode, "BA: %s", f.status);
        if (f.lock) lock(f.lock, true);
        if (f.unlock) lock(f.unlock, false);
        return 1;
    }
    // Tickets: the barcode is copied into the module's buffer before anything reads it; a coin
    // board's escrow and return events carry a channel number, never read as text.
    const bool ticketEscrow = MatchesCode(c, kClassBill | kTicketEscrow);
    const bool ticketStacked = MatchesCode(c, kClassBill | kTicketStacked);
    const bool ticketReturned = MatchesCode(c, kClassBill | kTicketReturned);
    if (ticketEscrow || ticketStacked || ticketReturned) {
        mBarcode[0] = '\0';
        const bool isText = d1 != 0 && (ticketStacked || (c & kCoinBoardClasses) == 0);
        if (isText) {
            const char* text = reinterpret_cast<const char*>(d1);
            size_t n = 0;
            while (n + 1 < sizeof mBarcode && text[n] != '\0') ++n;
            std::memcpy(mBarcode, text, n);
            mBarcode[n] = '\0';
        }
        const std::string masked = MyUtils::MaskString(mBarcode);
        const auto barcode = reinterpret_cast<int64_t>(static_cast<const char*>(mBarcode));
        if (ticketEscrow) {
            mBillStatus = "GOT TICKET";
            Logf(kLevelBillLine, logCode, "BA:GOT TICKET %s", masked.c_str());
            game::PostAction("TicketAcceptedNotConfirmed", isText ? barcode : 0);
        } else if (ticketStacked) {
            IAttendantLedger* ledger = Ledger();
            const int64_t n = ledger ? ledger->GetLastPayinCredits() : 0;
            mBillStatus = "Ready";
            Logf(kLevelBillLine, logCode, "BA:TICKET %s STACKED(VEND VALID). Assigned %ld credits.", masked.c_str(),
                 static_cast<long>(n));
            game::PostAction("TicketStacked", isText ? barcode : 0);
        } else {
            mBillStatus = "TICKET RETURNED";
            Logf(kLevelTicketReturned, logCode, "BA: TICKET %s RETURNED or TIMEOUT.", masked.c_str());
            game::PostAction("TicketReturned", 0);
        }
        return 1;
    }
    if (MatchesCode(c, kClassBill | kBillEscrow)) {
        OnBillEscrow(static_cast<int32_t>(d1), d2 != 0);
        return 1;
    }
    if (MatchesCode(c, kClassBill | kBillStacked)) {
        OnBillStacked(static_cast<int32_t>(d1));
        return 1;
    }
    if (MatchesCode(c, kClassBill | kBillReturned)) {
        mBillStatus = "BILL RETURNED";
        Logf(kLevelBillLine, logCode, "BA: BILL RETURNED or TIMEOUT");
        // The validator gave the bill back: nothing waits for the player any more.
        if (mpReturnTask) mpReturnTask->Pause();
        mBillInEscrow = 0;
        game::PostAction("BillReturned", 0);
        return 1;
    }
    if (MatchesCode(c, kClassBill | kBillPowerUpAcceptor) || MatchesCode(c, kClassBill | kBillPowerUpStacker)) {
        const bool acceptor = MatchesCode(c, kClassBill | kBillPowerUpAcceptor);
        mBillStatus = acceptor ? "UNKNOWN BILL IN ACCEPTOR" : "UNKNOWN BILL IN STACKER";
        Logf(kLevelBillError, logCode, "%s",
             acceptor ? "BA: POWER UP WITH BILL IN ACCEPTOR" : "BA: POWER UP WITH BILL IN STACKER");
        lock(acceptor ? 5005 : 5006, true);
        return 1;
    }
    // ---- the ticket printer ----
    if (MatchesCode(c, kClassTicket | kTicketOperating)) {
        mPrinterStatus = "Ready";
        if (mpTicketLocks && mpTicketLocks->GetLockMask() != 0) {
            const bool printing = mpTicketLocks->IsLocked(LOCK_TICKET_PRINTING);
            mpTicketLocks->SetAll(64, false);
            if (printing) lock(LOCK_TICKET_PRINTING, true);
        }
        Logf(kLevelPrinterInfo, logCode, "TICKET: OPERATING...");
        game::PostAction("TicketOperating", 0);
        return 1;
    }
    if (MatchesCode(c, kClassTicket | kTicketResetting)) {
        mPrinterStatus = "Reseting..";
        Logf(kLevelPrinterInfo, logCode, "TICKET: RESETTING DEVICE...");
        game::PostAction("TicketResetingDevice", 0);
        return 1;
    }
    if (MatchesCode(c, kClassTicket | kTicketCommError)) {
        mPrinterStatus = "COM ERROR";
        Logf(kLevelPrinterError, logCode, "TICKET: COMMUNICATION ERROR!");
        game::PostAction("TicketCommunicationError", 0);
        lock(LOCK_TICKET_COMM_ERROR, true);
        return 1;
    }
    if (MatchesCode(c, kClassTicket | kTicketPaperLow)) {
        Logf(kLevelPrinterWarn, logCode, "TICKET: TICKET LOW.");
        game::PostAction("TicketTicketIsLow", 0);
        return 1;
    }
    if (MatchesCode(c, kClassTicket | kTicketError)) {
        OnPrinterError();
        return 1;
    }
    if (MatchesCode(c, kClassTicket | kTicketPrinting)) {
        mPrinterStatus = "Printing...";
        Logf(kLevelPrinterPlain, logCode, "TICKET: PRINTING TICKET...");
        game::PostAction("TicketNowPrinting", 0);
        lock(LOCK_TICKET_PRINTING, true);
        return 1;
    }
    // ---- the coin board: coins, payouts, external memory, ccTalk devices ----
    if (MatchesCode(c, kClassCoin | kCoinAccepted)) {
        OnCoinAccepted(static_cast<int32_t>(d1), d2 != 0);
        return 1;
    }
    if (MatchesCode(c, kClassCoin | kCoinPaying)) {
        mHopperStatus = "Paying..";
        if (IsTestMode())
            Logf(kLevelBillLine, logCode, "Paying %d coins(MCID=%d) without credits - reason:REFIL/TEST MODE IS ENABLED.",
                 static_cast<int>(d2), static_cast<int>(d1));
        else
            BookDevicePayment(static_cast<int32_t>(d1), static_cast<int32_t>(d2));
        return 1;
    }
    if (MatchesCode(c, kClassCoin | kCoinPiecesPaid)) {
        mHopperStatus = "Paying H1=" + std::to_string(GetPaidOut(HOPPER_1)) + " H2=" + std::to_string(GetPaidOut(HOPPER_2)) +
                        " R1=" + std::to_string(GetPaidOut(RECYCLER));
        Logf(kLevelBillPlain, logCode, "%s", d1 == RECYCLER ? "BA: BillOUT" : "BA: CoinOUT");
        return 1;
    }
    if (MatchesCode(c, kClassCoin | kCoinPayDone) || MatchesCode(c, kClassCoin | kCoinEmpty)) {
        const bool done = MatchesCode(c, kClassCoin | kCoinPayDone);
        mHopperStatus = done ? "Payment done" : "Hopper empty";
        if (IsTestMode()) {
            Logf(kLevelBillLine, logCode, "%s",
                 done ? "Payment without credits done. REFIL/TEST MODE IS ENABLED!"
                      : "Payment without credits failed, empty hopper. REFIL/TEST MODE IS ENABLED!");
            return 1;
        }
        const char* what = d1 == RECYCLER ? "Recycler" : "Hopper";
        if (done) Logf(kLevelBillPlain, logCode, "BA: %s(%d) payment done", what, static_cast<int>(d1));
        else Logf(kLevelBillPlain, logCode, "BA: %s(%d) empty", what, static_cast<int>(d1));
        game::PostAction(done ? "HoperStopped" : "HoperEmpty", d1);
        if (!done) OnDeviceEmpty(static_cast<int32_t>(d1));
        else if (d1 == RECYCLER) OnRecyclerStopped();
        return 1;
    }
    if (CoinBoardEvent(c, kCoinEepromGone)) {
        mCoinStatus = "EEPROM disconnected";
        Logf(kLevelBillPlain, logCode, "BA: External EEPROM disconnected");
        game::PostAction("EEPROMDisconnected", 0);
        return 1;
    }
    if (CoinBoardEvent(c, kCoinPowerReset)) {
        mCoinStatus = "Power was reset";
        Logf(kLevelBillPlain, logCode, "BA: Coin power reset");
        game::PostAction("CoinPowerReset", 0);
        return 1;
    }
    if (CoinBoardEvent(c, kCoinEepromData)) {
        mExternalDataReady.store(true);
        game::PostAction("EEPROMNewDataReady", 0);
        return 1;
    }
    if (CoinBoardEvent(c, kCoinEepromError)) {
        mExternalDataReady.store(false);
        game::PostAction("EEPROMDataReadError", 0);
        Logf(kLevelBillPlain, logCode, "BA: EEPROM DataResponse ERROR");
        return 1;
    }
    if (MatchesCode(c, kClassCoin | kCoinCcTalkDown) || MatchesCode(c, kClassCoin | kCoinCcTalkUp)) {
        OnCcTalkChange(static_cast<int32_t>(d1), !MatchesCode(c, kClassCoin | kCoinCcTalkDown));
        return 1;
    }
    if (MatchesCode(c, kClassCoin | kCoinCommLost)) {
        mCoinStatus = "Lost Communication";
        Logf(kLevelBillPlain, logCode, "BA: Coins&Hoppers Circuit COMMUNICATION ERROR: %d", static_cast<int>(c));
        lock(11003, true);
        return 1;
    }
    if (MatchesCode(c, kClassBill | kBillCommError)) {
        mBillStatus = "Lost Communication";
        Logf(kLevelBillError, logCode, "BA: Bill acceptor COMMUNICATION ERROR: %d", static_cast<int>(c));
        lock(LOCK_BILL_COMM_FAILED, true);
        return 1;
    }
    if (IsCommOk(c, kClassCoin)) {
        mCoinStatus = "Ready";
        Logf(kLevelBillInfo, logCode, "BA: Coins&Hoppers Circuit COMMUNICATION OK");
        game::PostAction("CoinCommunicationOk", 0);
        lock(11003, false);
        // The board's link is up again: it gets the light tables it missed.
        ResendLights();
        if (!IsEnabled()) OnDisable();
        return 1;
    }
    if (IsCommOk(c, kClassBill)) {
        mBillStatus = "Ready";
        Logf(kLevelBillInfo, logCode, "BA: Bill acceptor COMMUNICATION OK");
        game::PostAction("BillCommunicationOk", 0);
        if (mpBillLocks) mpBillLocks->SetAll(64, false);
        if (!IsEnabled()) OnDisable();
        return 1;
    }
    return 0;
}

void TCabinetMoneyAcceptor::OnPrinterError()
{
    struct Fault {
        bool on;
        const char* text;
        const char* action;
        uint32_t lock;
    };
    const Fault faults[] = {
        {IsTicketHeadUp(), " Head is up.", "TicketPrinterError_HeadIsUp", 12001},
        {IsTicketChassisOpen(), " Chasis open.", "TicketPrinterError_ChasisOpen", 12002},
        {!IsTicketPaperLoaded(), " Paper not loaded.", "TicketPrinterError_PaperNotLoaded", 12003},
        {IsTicketPaperJam(), " Paper JAM.", "TicketPrinterError_PaperJam", 12004},
    };
    mPrinterStatus.clear();
    uint32_t lockId = 0;
    for (const Fault& f : faults) {
        if (!f.on) continue;
        mPrinterStatus += f.text;
        game::PostAction(f.action, 0);
        lockId = f.lock;
    }
    if (mPrinterStatus.empty()) {
        game::PostAction("TicketPrinterError", 0);
        mPrinterStatus = " Not ready.";
        lockId = 12005;
    }
    Logf(0x505, LogCode(), "TICKET: Printer ERROR:%s", mPrinterStatus.c_str());
    if (auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient); client && lockId != 0)
        client->GetLocks().Lock(lockId);
}

void TCabinetMoneyAcceptor::OnCcTalkChange(int32_t device, bool up)
{
    const int64_t logCode = LogCode();
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    auto lock = [client, up](uint32_t id) {
        if (!client) return;
        if (up) client->GetLocks().Unlock(id);
        else client->GetLocks().Lock(id);
    };
    switch (device) {
    case 0:
        mCoinStatus = up ? "Communication OK." : "Communication error.";
        Logf(up ? 0x603 : kLevelBillError, logCode, "%s",
             up ? "BA: ccTalk CoinAcceptor communication OK." : "BA: ccTalk CoinAcceptor communication error");
        lock(LOCK_COIN_COMM_ERROR);
        break;
    case 1:
    case 2:
        mHopperStatus = "Hopper" + std::to_string(device) + (up ? " Communication OK." : " Communication error.");
        if (up) Logf(0x603, logCode, "BA: ccTalk Hopper%d communication OK.", static_cast<int>(device));
        else Logf(kLevelBillError, logCode, "BA: ccTalk Hopper%d communication error", static_cast<int>(device));
        lock(LOCK_HOPPER_ERROR);
        break;
    case 3:
        mBillStatus = up ? "Communication OK." : "Communication error.";
        if (up) Logf(0x603, logCode, "BA: ccTalk Bill(%d) communication OK.", static_cast<int>(device));
        else Logf(kLevelBillError, logCode, "BA: ccTalk Bill communication error");
        lock(LOCK_BILL_COMM_FAILED);
        break;
    case 4:
        mBillStatus = up ? "Communication OK." : "Communication error.";
        if (up) Logf(0x603, logCode, "BA: ccTalk Recycler(%d) communication OK.", static_cast<int>(device));
        else Logf(kLevelBillError, logCode, "BA: ccTalk Recycler communication error");
        lock(5007);
        break;
    default:
        break;
    }
    if (up && !IsEnabled()) OnDisable();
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
    if (!IsBillChannelTaken(devices::BillChannelOf(mcid))) {
        // A note of a channel the station does not take is never credited: given back while it is
        // in escrow. One already in the stacker is left to the attendant by its stacked event.
        mBillInEscrow = 0;
        if (stacked)
            return;
        mBillStatus = "BILL RETURNED";
        ReturnItem();
        Logf(kLevelBillLine, LogCode(), "Returning bill(MCID=%d) - reason:CHANNEL NOT TAKEN.", mcid);
        game::PostAction("BillReturned", 0);
        return;
    }
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    auto* db = dynamic_cast<TDBManager*>(mpDBManager);
    if (!stacked && db && !db->IsConnected()) {
        // Its pay-in could not be recorded: the note goes back to the player rather than the main
        // thread waiting for the database.
        mBillInEscrow = 0;
        mBillStatus = "BILL RETURNED";
        ReturnItem();
        Logf(kLevelBillLine, LogCode(), "Returning bill(MCID=%d) - reason:DATABASE NOT CONNECTED.", mcid);
        game::PostAction("BillReturned", 0);
        return;
    }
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
    if (HandedToMainThread([this] { ConfirmEscrow(); })) return 0;
    mLastEscrowConfirmation = MyUtils::GetTicks();
    if (mBillInEscrow != 0)
        AcceptEscrowBill(static_cast<int32_t>(mBillInEscrow), false);
    return 0;
}

void TCabinetMoneyAcceptor::AcceptEscrowBill(int32_t mcid, bool stacked)
{
    if (mpReturnTask) mpReturnTask->Pause();
    IAttendantLedger* ledger = Ledger();
    const credit::Booking booking = ledger ? ledger->PayINPending(mcid, 1.0, stacked) : credit::Booking();
    const int64_t id = booking.Booked() ? booking.result : -1;
    const int64_t credits = booking.Booked() ? booking.credits : 0;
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
        if (ledger && ledger->IsLedgerLoaded() && booking.end == credit::Booking::End::NotBooked)
            // Nothing refused the note: its pay-in could not be recorded in time.
            Logf(kLevelBillLine, LogCode(),
                 "Returning bill(MCID=%d) - reason:DATABASE NOT ANSWERING (its pay-in could not be recorded).", mcid);
        else
            Logf(kLevelBillLine, LogCode(), "BA: Returning bill with value %s. MCID=%d is not configured??",
                 value.c_str(), mcid);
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
    const int channel = devices::BillChannelOf(mcid);
    const int32_t value = channel != 0 ? GetBillValue(channel - 1) : 0;
    if (mEscrowPaymentId >= 1) {
        // The bill is in the stacker: its pay-in's confirmation is written to the journal first.
        credit::TakenUnit unit;
        unit.kind = credit::UnitKind::BillConfirm;
        unit.moneyType = mcid;
        unit.moneyId = mEscrowPaymentId;
        TakeUnit(unit);
    } else if (repeated) {
        // The device told the same stacking again: the bill was dealt with by its first event.
        Logf(kLevelBillError, LogCode(), "BA: bill stacked again (MCID=%d) with no bill in escrow: nothing booked", mcid);
        if (channel != 0) game::PostAction("BillStacked", value);
    } else if (!IsBillChannelTaken(channel)) {
        RecordMoneyNotPaid(false, mcid, TAnyGameClient::LOCK_GENERAL);
    } else {
        // The bill is in the stacker without an open pay-in (its pay-in was refused or never ran):
        // it is booked as already stacked, once; a booking that fails locks the station.
        credit::TakenUnit unit;
        unit.kind = credit::UnitKind::Bill;
        unit.moneyType = mcid;
        TakeUnit(unit);
    }
    mEscrowPaymentId = -1;
}

void TCabinetMoneyAcceptor::OnCoinAccepted(int32_t mcid, bool /*stacked*/)
{
    mCoinStatus = "Got Coin";
    if (IsTestMode()) {
        Logf(kLevelBillLine, LogCode(),
             "Accepting coin(MCID=%d) without giving credits - reason:REFIL/TEST MODE IS ENABLED.", mcid);
        return;
    }
    const int channel = devices::CoinChannelOf(mcid);
    if (!IsCoinChannelTaken(channel)) {
        // The board was told to refuse it; it is in the cash box all the same.
        mCoinStatus = "Coin Accepted Not Paid!";
        RecordMoneyNotPaid(true, mcid, kLockCoinNotPaid);
        return;
    }
    // The coin is in the cashbox and cannot be given back (the board reports it taken): it is
    // booked with its meters in one transaction, or the station is locked for the attendant.
    credit::TakenUnit unit;
    unit.kind = credit::UnitKind::Coin;
    unit.moneyType = mcid;
    TakeUnit(unit);
}

void TCabinetMoneyAcceptor::RecordMoneyNotPaid(bool coin, int32_t mcid, uint32_t lock)
{
    // Nothing is credited, but the unit is in the cash box: it is recorded with the cash-box meter
    // in one transaction, so the box never holds money that no record holds. The attendant's lock
    // names it at once; the record follows when the database has it.
    const int channel = coin ? devices::CoinChannelOf(mcid) : devices::BillChannelOf(mcid);
    NameMoneyNotPaid(lock, coin, channel);
    credit::TakenUnit unit;
    unit.kind = coin ? credit::UnitKind::CoinNotPaid : credit::UnitKind::BillNotPaid;
    unit.moneyType = mcid;
    TakeUnit(unit);
}

// ---- the units in the cash box and the money journal ----------------------------------------------

void TCabinetMoneyAcceptor::OpenMoneyJournal(const std::string& oldGamesDir)
{
    if (mUnits) mUnits->Stop();
    auto* db = dynamic_cast<TDBManager*>(mpDBManager);
    wsfwk_sdl2::TApplication* app = GetApplication() ? GetApplication() : gApplication;
    mUnits = std::make_unique<MoneyUnitBooker>(
        db, app, [this] { return Ledger(); }, [this](const credit::TakenUnit& unit) { return UnitMeters(unit); });
    mUnits->SetReplayFollowUp([this](const credit::TakenUnit& unit, const MoneyUnitBooker::Outcome& outcome) {
        AfterUnitBooked(unit, outcome.booking, outcome.alreadyBooked, true);
    });
    const std::string folder = oldGamesDir.empty() ? std::string(".") : oldGamesDir;
    mUnits->Open(folder + "/" + kMoneyJournalFile);
    TellDamagedRecords();
}

void TCabinetMoneyAcceptor::TellDamagedRecords()
{
    const size_t damaged = mUnits ? std::max(mUnits->DamagedRecords(), mUnits->BrokenLinesAtOpen()) : 0;
    if (damaged == 0) return;
    // A line the station cannot read may have stood for money in the cash box that no record holds
    // any more: the raw lines are in the log and in the ".broken" copy, the records in MONEY_UNITS.
    Logf(LOG_CRITICAL, LogCode(),
         "Money journal: %zu money record(s) on the station's disk are damaged (their lines are kept in %s.broken); "
         "the money they stood for must be checked against the cash box: the station is locked for the attendant",
         damaged, mUnits->JournalPath().c_str());
    if (auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient)) client->GetLocks().Lock(LOCK_MONEY_RECORD_DAMAGED);
}

size_t TCabinetMoneyAcceptor::UnitsNotBooked() const
{
    return mUnits ? mUnits->OpenUnits() : 0;
}

unsigned TCabinetMoneyAcceptor::UnitWaitMs(const credit::TakenUnit& unit) const
{
    auto* db = dynamic_cast<TDBManager*>(mpDBManager);
    if (!db) return 0;
    // A coin or note in the box is in the journal already and needs nothing of the event: the main
    // thread gives its booking one frame (a server fallen silent, not yet found lost, would hold the
    // screen for the whole bound), and what follows the booking comes on a later pass.
    if (!credit::IsPayoutUnit(unit.kind) && db->OnGuiThread()) {
        const wsfwk_sdl2::TApplication* app = GetApplication() ? GetApplication() : gApplication;
        const uint32_t fps = app ? app->GetFps() : 0;
        return fps > 0 ? std::clamp(1000u / fps, 1u, kFrameWaitMaxMs) : kFrameWaitMaxMs;
    }
    return db->callerWaitMs.load();
}

void TCabinetMoneyAcceptor::TakeUnit(credit::TakenUnit unit)
{
    if (!mUnits) OpenMoneyJournal(ReadText("OldGamesDir"));
    const bool followed = mUnits->Take(
        unit,
        [this](const credit::TakenUnit& booked, const MoneyUnitBooker::Outcome& outcome) {
            AfterUnitBooked(booked, outcome.booking, outcome.alreadyBooked, false);
        },
        UnitWaitMs(unit));
    auto* db = dynamic_cast<TDBManager*>(mpDBManager);
    if (!followed)
        Logf(kLevelBillLine, LogCode(), "BA: %s (MCID=%d) in the cash box is kept in the money journal; %s.",
             credit::UnitKindName(unit.kind), static_cast<int>(unit.moneyType),
             db && db->IsConnected() ? "its booking goes on on the money units' thread"
                                     : "it is booked once the database answers");
}

credit::JoinedWork TCabinetMoneyAcceptor::UnitMeters(const credit::TakenUnit& unit) const
{
    auto* counters = dynamic_cast<TCounterSystem*>(mpCounterSystem);
    if (!counters) return {};
    using credit::UnitKind;
    switch (unit.kind) {
    case UnitKind::Coin:
        return [counters](int64_t credits) {
            counters->IncrementCounter(kMeterCoinsIn, credits);
            counters->IncrementCounter(kMeterCoinsToCashbox, 1);
        };
    case UnitKind::Bill:
    case UnitKind::BillConfirm: {
        // The bill meters (count, credits, currency, denomination) go into the transaction that
        // credits the bill: a stop between the two cannot separate them.
        const int channel = devices::BillChannelOf(unit.moneyType);
        const int32_t value = channel != 0 ? GetBillValue(channel - 1) : 0;
        if (value <= 0) return {};
        return [counters, value](int64_t) { counters->IncrementBillCounters(value); };
    }
    case UnitKind::CoinNotPaid:
        return [counters](int64_t) { counters->IncrementCounter(kMeterCoinsToCashbox, 1); };
    case UnitKind::BillNotPaid:
        return [counters](int64_t) { counters->IncrementCounter(meters::BillsInStacker, 1); };
    case UnitKind::CoinsPaidOut:
        return [counters](int64_t booked) { counters->IncrementCounter(METER_COINS_OUT, booked); };
    case UnitKind::BillsPaidOut:
        return [counters](int64_t booked) { counters->IncrementCounter(METER_BILLS_OUT, booked); };
    case UnitKind::Damaged:
        return {};
    }
    return {};
}

void TCabinetMoneyAcceptor::AfterUnitBooked(const credit::TakenUnit& unit, const credit::Booking& booking,
                                            bool alreadyBooked, bool replayed)
{
    using credit::UnitKind;
    if (credit::IsPayoutUnit(unit.kind)) {
        AfterPayoutBooked(unit, booking, alreadyBooked, 0, 0, false);
        return;
    }
    // A damaged record moves no money: the booker logged its row, the lock stands for the attendant.
    if (unit.kind == UnitKind::Damaged) return;
    const int32_t mcid = unit.moneyType;
    const bool coin = unit.kind == UnitKind::Coin || unit.kind == UnitKind::CoinNotPaid;
    const int channel = coin ? devices::CoinChannelOf(mcid) : devices::BillChannelOf(mcid);
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    if (alreadyBooked) {
        // A run that stopped after the booking's commit and before its journal knew: done then.
        Logf(kLevelBillLine, LogCode(), "BA: %s (MCID=%d) was booked before the station stopped.",
             credit::UnitKindName(unit.kind), static_cast<int>(mcid));
        return;
    }
    switch (unit.kind) {
    case UnitKind::Coin:
        if (!booking.Booked()) {
            if (!replayed) mCoinStatus = "Coin Accepted Not Paid!";
            Logf(kLevelBillError, LogCode(), "BA:ERROR Can not payin already accepted COIN with MCID=%d.", mcid);
            // Locked for the attendant also when the journal keeps it to be booked again: until
            // then the coin is in the box and not credited.
            if (client) client->GetLocks().Lock(kLockCoinNotPaid);
        } else {
            if (!replayed) mCoinStatus = "Coin Accepted.";
            Logf(kLevelBillLine, LogCode(), "BA:Coin accepted and assigned %d %s.", static_cast<int>(booking.credits),
                 "Credit");
        }
        break;
    case UnitKind::Bill:
        if (booking.Booked())
            Logf(kLevelBillLine, LogCode(), "BA: Stacked bill without pay-in booked (MCID=%d): %d credits.", mcid,
                 static_cast<int>(booking.credits));
        else
            Logf(kLevelBillError, LogCode(),
                 "BA: Stacked bill (MCID=%d) of value %d could not be credited; the station is locked for the "
                 "attendant.",
                 mcid, static_cast<int>(channel != 0 ? GetBillValue(channel - 1) : 0));
        break;
    case UnitKind::BillConfirm:
        if (booking.Booked() && booking.credits >= 1)
            Logf(kLevelBillLine, LogCode(), "BA:Bill confirmed. MCID was assigned %d %s.",
                 static_cast<int>(booking.credits), "Credit");
        else
            Logf(kLevelBillError, LogCode(), "BA:Can not confirm bill with MCID=%d.", static_cast<int>(unit.moneyId));
        break;
    case UnitKind::CoinNotPaid:
    case UnitKind::BillNotPaid: {
        const char* kind = coin ? "coin" : "bill";
        if (booking.Booked())
            Logf(kLevelBillError, LogCode(),
                 "BA: a %s of channel %d (MCID=%d), which this station does not take, is in the cash box: recorded "
                 "(money id %lld), not credited; the station is locked for the attendant.",
                 kind, channel, mcid, static_cast<long long>(booking.result));
        else
            Logf(kLevelBillError, LogCode(),
                 "BA: a %s of channel %d (MCID=%d), which this station does not take, is in the cash box and could "
                 "not be recorded; nothing credited, the station is locked for the attendant.",
                 kind, channel, mcid);
        // The attendant's lock names it after a start as it did when it came.
        if (replayed) NameMoneyNotPaid(coin ? kLockCoinNotPaid : TAnyGameClient::LOCK_GENERAL, coin, channel);
        break;
    }
    case UnitKind::CoinsPaidOut:
    case UnitKind::BillsPaidOut:
    case UnitKind::Damaged:
        break;   // dealt with above
    }
    // The host link and whoever counts coins and notes by value hear the unit's value, not its
    // channel, once it is dealt with.
    if (channel != 0) {
        if (coin)
            game::PostAction("CoinStacked", GetCoinValue(channel - 1));
        else
            game::PostAction("BillStacked", GetBillValue(channel - 1));
    }
}

void TCabinetMoneyAcceptor::NameMoneyNotPaid(uint32_t lock, bool coin, int channel)
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    if (!client)
        return;
    TLocks& locks = client->GetLocks();
    NamedLock& named = mNamedLocks[lock];
    if (named.channels.empty())
        named.description = locks.GetLockEntry(lock).description;
    named.channels.insert(channel);
    // The attendant's unlock shows the lock's description: it names what is in the box unpaid.
    std::string text = coin ? "Coin accepted not paid: channel " : "Bill accepted not paid: channel ";
    bool first = true;
    for (int c : named.channels) {
        text += (first ? "" : ", ") + std::to_string(c);
        first = false;
    }
    locks.SetLockDescription(lock, text);
    locks.Lock(lock);
}

void TCabinetMoneyAcceptor::ForgetPaidLocks()
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    if (!client)
        return;
    for (auto it = mNamedLocks.begin(); it != mNamedLocks.end();) {
        if (client->GetLocks().IsLocked(it->first)) {
            ++it;
            continue;
        }
        // The attendant settled it: the lock says again what it says for any other cause.
        client->GetLocks().SetLockDescription(it->first, it->second.description);
        it = mNamedLocks.erase(it);
    }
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
    if (mcid == 0 || credits <= 0 || !Ledger()) {
        CancelDevicePayment(device, count, mcid);
        return;
    }
    // The pieces are on their way out: the payout is written to the money journal before anything
    // else, and booked on the money units' thread. With the database there the event waits for the
    // booking (at most its bound) and a refusal still cancels the payment; with it away the payout
    // waits in the journal (over a stop too) and is booked once it answers: never lost, and the
    // station goes on meanwhile.
    credit::TakenUnit unit;
    unit.kind = device == RECYCLER ? credit::UnitKind::BillsPaidOut : credit::UnitKind::CoinsPaidOut;
    unit.moneyType = mcid;
    unit.credits = credits;
    if (!mUnits) OpenMoneyJournal(ReadText("OldGamesDir"));
    auto inEvent = std::make_shared<bool>(true);
    const bool followed = mUnits->Take(
        unit,
        [this, device, count, inEvent](const credit::TakenUnit& booked, const MoneyUnitBooker::Outcome& outcome) {
            AfterPayoutBooked(booked, outcome.booking, outcome.alreadyBooked, device, count, *inEvent);
        },
        UnitWaitMs(unit));
    *inEvent = false;
    if (!followed)
        Logf(kLevelBillLine, LogCode(),
             "BA: %s paying %d %s with MCID=%d: the payout is kept in the money journal; it is booked once the "
             "database answers.",
             device == RECYCLER ? "Recycler" : ("Hopper" + std::to_string(device)).c_str(), count,
             device == RECYCLER ? "bills" : "coins", mcid);
}

void TCabinetMoneyAcceptor::CancelDevicePayment(int32_t device, int32_t count, int32_t mcid)
{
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
             "BA: Hopper%d pay started, but ERROR while paying %d coins with MCID=%d from DB.", device, count, mcid);
        Logf(kLevelBillError, LogCode(), "BA: Canceling Hopper%d payment!", device);
    }
}

void TCabinetMoneyAcceptor::AfterPayoutBooked(const credit::TakenUnit& unit, const credit::Booking& booking,
                                              bool alreadyBooked, int32_t device, int32_t count, bool inEvent)
{
    const bool bills = unit.kind == credit::UnitKind::BillsPaidOut;
    const int32_t mcid = unit.moneyType;
    if (alreadyBooked) {
        Logf(kLevelBillLine, LogCode(), "BA: the payout of %ld credits (MCID=%d) was booked before the station stopped.",
             static_cast<long>(unit.credits), static_cast<int>(mcid));
        return;
    }
    if (booking.Booked()) {
        if (!inEvent)
            Logf(kLevelBillPlain, LogCode(), "BA: %s payout of %ld credits with MCID=%d booked.",
                 bills ? "Recycler" : "Hopper", static_cast<long>(unit.credits), static_cast<int>(mcid));
        else if (bills)
            Logf(kLevelBillPlain, LogCode(), "BA: Recycler pay confirmation. Paying %d bills with MCID=%d.", count, mcid);
        else
            Logf(kLevelBillPlain, LogCode(), "BA: Hopper%d pay confirmation. Paying %d coins with MCID=%d.", device,
                 count, mcid);
        return;
    }
    if (inEvent) {
        // Not booked while the device's event still waits: its payment is cancelled, and the
        // journal has nothing left to book.
        if (mUnits) mUnits->Drop(unit.id);
        CancelDevicePayment(device, count, mcid);
        return;
    }
    if (!booking.Refused()) {
        // The database step failed after the pieces went: the journal keeps the payout and books it
        // again.
        Logf(kLevelBillError, LogCode(),
             "BA: the payout of %ld credits (MCID=%d) is not booked yet; the money journal keeps it and books it again.",
             static_cast<long>(unit.credits), static_cast<int>(mcid));
        return;
    }
    // Refused once the pieces were gone: the credit still holds them, and the attendant settles it.
    (bills ? mBillStatus : mHopperStatus) = "Error DBPayout!";
    Logf(kLevelBillError, LogCode(),
         "BA: the payout of %ld credits (MCID=%d), already paid by the device, was refused by the database; the station "
         "is locked for the attendant.",
         static_cast<long>(unit.credits), static_cast<int>(mcid));
    if (auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient))
        client->GetLocks().Lock(TAnyGameClient::LOCK_GENERAL);
}
