// The station's own commands from the database's command queue: remote pay-in, payout, handpay
// confirmation and cancellation, locks, the restart request, the operator menu behind a PIN, the
// mechanical counters' counts to go and the attendant keys. The queue has already refused guarded
// commands from senders that are not registered instances, and logged the sender of money
// commands; lock, key and counter commands log theirs here.
#include "app/TStandaloneApplication.h"

#include "app/ParamMasks.h"
#include "db/LogText.h"
#include "drv/cabinet/TCabinetSystemDevices.h"
#include "drv/console/IMenuPinOpener.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/IAdminKeyAccess.h"
#include "game/credit/IAttendantLedger.h"
#include "game/credit/TBalanceManager.h"
#include "game/keys/IAdminKeyCommands.h"
#include "game/meters/TCounterSystem.h"

#include <atomic>
#include <cstdlib>
#include <memory>

namespace {

std::string Sender(const DBCommand& command) { return dblog::Printable(command.from); }

} // namespace

uint32_t TStandaloneApplication::ParseMoneyType(const std::string& text)
{
    // Leading decimal digits, as an unsigned number held in 32 bits; no digits read as 0.
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > 0xFFFFFFFFull)
            value = 0xFFFFFFFFull;   // what the C library's reading of a too long number gives
    }
    return static_cast<uint32_t>(value);
}

int TStandaloneApplication::OnDBCommand(const DBCommand& command, const std::string& clientId)
{
    if (TDBApplication::OnDBCommand(command, clientId) == 1)
        return 1;
    const std::string& name = command.name;

    if (name == "PAYIN") {
        RemotePayin(command, clientId);
        return 1;
    }
    if (name == "PAYOUT") {
        TAnyGameClient* client = GetGameClient();
        TBalanceManager* balance = client != nullptr ? client->GetBalanceManager() : nullptr;
        if (balance == nullptr)
            return 1;   // left open: a later start with its ledger runs it
        // The balance manager's handpay of the whole cash-out amount: nothing when there is none.
        IAttendantLedger* ledger = IAttendantLedger::Of(balance);
        IAdminKeyAccess* keys = IAdminKeyAccess::Find(this);
        if ((ledger != nullptr && ledger->GetCashoutAmount(false) == 0) ||
            (keys != nullptr && keys->StartHandpay(0, IAdminKeyAccess::HANDPAY_CASHOUT, std::string()) != 1)) {
            SettleCommand(command, clientId, cmdsettle::kNothingToBook);
            return 1;
        }
        if (keys != nullptr)
            ConfirmHandpay(command, clientId);
        return 1;
    }
    if (name == "HANDPAY_CONFIRM") {
        ConfirmHandpay(command, clientId);
        return 1;
    }
    if (name == "HANDPAY_CANCEL") {
        IAdminKeyCommands* keys = IAdminKeyCommands::Find(this);
        if (keys == nullptr)
            return 1;
        const bool pending = keys->IsHandpayPending();
        if (pending)
            keys->CancelPayout();
        // Nothing is booked for a cancellation: what it did is recorded on its own.
        SettleCommand(command, clientId, pending ? cmdsettle::kBooked : cmdsettle::kNothingToBook);
        return 1;
    }
    if (name == "LOCK") {
        if (TLocks* locks = GetClientLocks()) {
            Logf(LOG_INFO, 0, "Station locked (out of order) by command from '%s'", Sender(command).c_str());
            locks->Lock(TAnyGameClient::LOCK_OUT_OF_ORDER);
        }
        return 1;
    }
    if (name == "REQUEST_RESART" || name == "REQUEST_RESTART") {
        if (TLocks* locks = GetClientLocks()) {
            Logf(LOG_INFO, 0, "Restart requested by command from '%s'", Sender(command).c_str());
            locks->Lock(TAnyGameClient::LOCK_RESTART_REQUIRED);
        }
        return 1;
    }
    if (name == "UNLOCK") {
        if (TLocks* locks = GetClientLocks()) {
            Logf(LOG_INFO, 0, "Station unlocked by command from '%s'", Sender(command).c_str());
            for (uint32_t id : {uint32_t(TAnyGameClient::LOCK_USER), uint32_t(TAnyGameClient::LOCK_GENERAL),
                                kOnlineSystemLockId, uint32_t(TAnyGameClient::LOCK_OUT_OF_ORDER)})
                locks->Unlock(id);
        }
        return 1;
    }
    if (name == "OPEN_MENU_WITH_PIN") {
        IMenuPinOpener* menu = GetMenuPinOpener();
        if (menu != nullptr && command.HasParamString1() && command.HasParamString2()) {
            // The PIN itself never reaches the log.
            Logf(LOG_INFO, 0, "Operator menu behind a PIN requested by '%s'", Sender(command).c_str());
            menu->OpenMenuWithPin(command.GetParamString1(), command.GetParamString2(),
                                  PinRequestOrigin{PinRequestOrigin::Source::CommandQueue, Sender(command)});
        }
        return 1;
    }
    if (name == "RESET_MECHANICAL_CTG") {
        if (auto* devices = dynamic_cast<TCabinetSystemDevices*>(FindModule("SystemDevices1"))) {
            const std::string origin = "command RESET_MECHANICAL_CTG from '" + Sender(command) + "'";
            for (int32_t counter = 0; counter < 8; ++counter)
                devices->ClearMechanicalCounters(counter, origin);
        }
        return 1;
    }
    if (name == "REFRESH_KEYS") {
        IAdminKeyCommands* keys = IAdminKeyCommands::Find(this);
        if (keys == nullptr)
            return 0;
        Logf(LOG_INFO, 0, "Attendant keys reloaded by command from '%s'", Sender(command).c_str());
        if (!keys->RefreshKeys())
            Logf(LOG_ERROR, 0, "Attendant keys could not be read; the keys held stay in force");
        return 1;
    }
    return 0;
}

void TStandaloneApplication::ConfirmHandpay(const DBCommand& command, const std::string& clientId)
{
    IAdminKeyCommands* keys = IAdminKeyCommands::Find(this);
    if (keys == nullptr)
        return;   // left open: a later start with its key system runs it
    if (!keys->IsHandpayPending()) {
        SettleCommand(command, clientId, cmdsettle::kNothingToBook);
        return;
    }
    auto settledBefore = std::make_shared<std::atomic<bool>>(false);
    const credit::Booking booking =
        keys->CommitPayoutForCommand(command.from, SettlementWork(command, clientId, settledBefore));
    SettleAfter(command, clientId, booking, *settledBefore);
}

void TStandaloneApplication::SettleAfter(const DBCommand& command, const std::string& clientId,
                                         const credit::Booking& booking, bool settledBefore)
{
    if (booking.Booked()) {
        // The booking's transaction settled the command; a booking of nothing ran no transaction.
        if (booking.credits == 0)
            SettleCommand(command, clientId, cmdsettle::kNothingToBook);
        return;
    }
    if (booking.Refused()) {
        SettleCommand(command, clientId, static_cast<int32_t>(booking.result));
        return;
    }
    if (settledBefore)
        Logf(LOG_WARN, 0, "Money command %s was settled before: nothing booked again", command.ToLogString().c_str());
    else if (command.settles)
        Logf(LOG_ERROR, 0, "Money command %s could not be booked now: it stays open and is booked at the next start",
             command.ToLogString().c_str());
}

void TStandaloneApplication::RemotePayin(const DBCommand& command, const std::string& clientId)
{
    if (!command.HasParamInt() || !command.HasParamString1()) {
        Logf(LOG_ERROR, 0, "Could not perform payin command due to missing parameters!");
        SettleCommand(command, clientId, cmdsettle::kBadParameters);
        return;
    }
    const uint32_t moneyType = ParseMoneyType(command.GetParamString1());
    const int64_t cents = command.GetParamInt();
    TAnyGameClient* client = GetGameClient();
    TBalanceManager* balance = client != nullptr ? client->GetBalanceManager() : nullptr;
    IAttendantLedger* ledger = balance != nullptr ? IAttendantLedger::Of(balance) : nullptr;
    if (cents <= 0) {
        Logf(LOG_ERROR, 0, "PAYIN of %lld cents from '%s' refused: not a positive amount", static_cast<long long>(cents),
             Sender(command).c_str());
        SettleCommand(command, clientId, cmdsettle::kBadParameters);
        return;
    }
    if (ledger == nullptr || !ledger->IsLedgerLoaded()) {
        // The system load stopped before the ledger was ready: the amount stays with the sender,
        // and the command stays open for a start that has its ledger.
        Logf(LOG_ERROR, 0, "PAYIN of %lld cents from '%s' refused: the station's ledger is not loaded",
             static_cast<long long>(cents), Sender(command).c_str());
        return;
    }
    wsfwk_sdl2::TAppParam* max = GetOrSet("ATTENDANT_MAX_PAYIN", "0", "Attendant Payin Max",
                                          "Maximum amount a attendant can pay with a single application. "
                                          "Value in currency.",
                                          station::kReadAllWriteGlobal, false);
    const int64_t maxUnits = max != nullptr ? max->AsInt(0) : 0;
    if (maxUnits > 0 && cents > maxUnits * 100) {
        Logf(LOG_ERROR, 0, "PAYIN of %lld cents from '%s' refused: above ATTENDANT_MAX_PAYIN (%lld)",
             static_cast<long long>(cents), Sender(command).c_str(), static_cast<long long>(maxUnits));
        SettleCommand(command, clientId, cmdsettle::kAboveLimit);
        return;
    }
    // The attendant pay-in meter and the command's settlement are booked in the pay-in's own
    // transaction: a stop cannot separate them from the money, and a command settled before is
    // never booked again.
    auto* counters = dynamic_cast<TCounterSystem*>(FindModule(TCounterSystem::ModuleName));
    auto settledBefore = std::make_shared<std::atomic<bool>>(false);
    const std::function<void(int64_t)> settle = SettlementWork(command, clientId, settledBefore);
    const credit::JoinedWork work = [counters, settle](int64_t assigned) {
        if (counters != nullptr)
            counters->IncrementCounter(meters::AttendantIn, assigned);
        if (settle)
            settle(assigned);
    };
    const credit::Booking booking = ledger->PayINParts(
        {credit::PayinPart{static_cast<int32_t>(moneyType), static_cast<double>(cents) / 100.0}}, work);
    SettleAfter(command, clientId, booking, *settledBefore);
    if (!booking.Booked())
        return;
    PostAction("OnAttendantPayin", reinterpret_cast<void*>(static_cast<intptr_t>(booking.credits)),
               wsfwk_sdl2::AHT_ANY);
}
