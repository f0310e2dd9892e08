// The attendant key system's money: the handpay the station waits in, the attendant payout and
// the attendant pay-in, booked through the game client's ledger.
#include <algorithm>
#include <cinttypes>
#include <cmath>

#include "db/LogText.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/locks/TLocks.h"
#include "game/GameServices.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/IAttendantLedger.h"
#include "game/credit/TBalanceManager.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/TCounterSystem.h"

namespace {

// "Entering HANDPAY MODE" goes out plain with the user level 3.
constexpr int32_t kLogHandpay = 769;

} // namespace

IAttendantLedger* TAdminKeySystem::Ledger()
{
    IAttendantLedger* ledger = mpGameClient ? IAttendantLedger::Of(mpGameClient->GetBalanceManager()) : nullptr;
    if (!ledger)
        Logf(LOG_ERROR, 0, "Attendant money: the game client has no ledger for attendant bookings");
    return ledger;
}

credit::CreditArray TAdminKeySystem::PlayerCredits()
{
    TBalanceManager* balance = mpGameClient ? mpGameClient->GetBalanceManager() : nullptr;
    return balance ? balance->GetCredits() : credit::CreditArray();
}

void TAdminKeySystem::SetStationLock(uint32_t id, bool locked)
{
    if (!mpGameClient)
        return;
    if (locked)
        mpGameClient->GetLocks().Lock(id);
    else
        mpGameClient->GetLocks().Unlock(id);
}

std::string TAdminKeySystem::DescribeOrigin(const AttendantOrigin& origin)
{
    switch (origin.kind) {
    case AttendantOrigin::Kind::RegisteredCommand:
        return "command from '" + dblog::Printable(origin.sender) + "'";
    case AttendantOrigin::Kind::Host:
        return "host link '" + dblog::Printable(origin.sender) + "'";
    case AttendantOrigin::Kind::CommandFile:
        return "command file '" + dblog::Printable(origin.sender) + "' (owner " + dblog::Printable(origin.owner) + ")";
    case AttendantOrigin::Kind::Key:
    default: {
        const TAdminKey key = GetCurrentKey();
        if (key.mNumber != TAdminKey::kNone)
            return "key " + std::to_string(key.mNumber) + " (" + key.mDescription + ")";
        std::lock_guard<std::recursive_mutex> lock(mKeyMutex);
        return "key " + std::to_string(mPreviousKey.mNumber) + " (" + mPreviousKey.mDescription + "), just removed";
    }
    }
}

bool TAdminKeySystem::MayMoveMoney(const AttendantOrigin& origin, const char* what)
{
    bool may = false;
    switch (origin.kind) {
    case AttendantOrigin::Kind::Key:
        may = IsAuthenticated(true);
        break;
    case AttendantOrigin::Kind::RegisteredCommand:
    case AttendantOrigin::Kind::Host:
    case AttendantOrigin::Kind::CommandFile:
        // The command queue hands over money commands only from registered instances; the host
        // link is the casino's own line; the file command service only files that passed its
        // directory and owner checks.
        may = !origin.sender.empty();
        break;
    }
    if (!may)
        Logf(LOG_WARN, 0, "Attendant %s refused: no authenticated attendant key and no trusted origin (%s)", what,
             origin.kind == AttendantOrigin::Kind::Key ? "key" : "unnamed sender");
    return may;
}

// ---- handpay and payout -------------------------------------------------------------------------

int TAdminKeySystem::StartHandpay(int64_t amount, int32_t kind, const std::string& text)
{
    IAttendantLedger* ledger = Ledger();
    const int64_t cashout = ledger ? ledger->GetCashoutAmount(false) : 0;
    if (cashout <= 0) {
        if (amount != 0)
            game::PostAction("MessageCannotHandpayRestricted", 0);
        return 0;
    }
    if (amount > cashout)
        amount = cashout;
    Logf(kLogHandpay, 0, "Entering HANDPAY MODE");
    // A pending handpay keeps its total and a positive amount adds to it; a negative amount
    // replaces it.
    if (!mHandpayPending || amount < 0)
        ClearPayout();
    if (amount == 0)
        amount = cashout;
    AddPayoutAmount(amount < 0 ? -amount : amount);
    PreparePayout();
    SetStationLock(kHandpayLock, true);
    mHandpayPending = true;
    mHandpayText = text;
    mHandpayKind = kind;
    game::PostAction(kind == HANDPAY_WIN ? "DoHandpayJP" : "DoHandpay", mPayoutTotal);
    return 1;
}

void TAdminKeySystem::ClearPayout()
{
    mPayoutTotal = 0;
    mPayoutCredits.Clear();
}

int TAdminKeySystem::AddPayoutAmount(int64_t amount)
{
    IAttendantLedger* ledger = Ledger();
    const int64_t cashout = ledger ? ledger->GetCashoutAmount(false) : 0;
    if (amount == -1) {
        mPayoutTotal = cashout;
        return 0;
    }
    if (amount < 0 || mPayoutTotal + amount > cashout)
        return -1;
    mPayoutTotal += amount;
    return 0;
}

int TAdminKeySystem::PreparePayout()
{
    if (mPayoutTotal == 0)
        return 0;
    mPayoutCredits.Clear();
    IAttendantLedger* ledger = Ledger();
    const int64_t cashout = ledger ? ledger->GetCashoutAmount(false) : 0;
    int64_t remaining = std::min(mPayoutTotal, cashout);
    const credit::CreditArray credits = PlayerCredits();
    // Cashable credit first, then non-restricted; restricted credit is never paid out.
    const int64_t cashable = std::max<int64_t>(0, std::min(credits.Get(credit::CASHABLE), remaining));
    mPayoutCredits.Ref(credit::CASHABLE) = cashable;
    remaining -= cashable;
    const int64_t nonRestricted = std::max<int64_t>(0, std::min(credits.Get(credit::NON_RESTRICTED), remaining));
    mPayoutCredits.Ref(credit::NON_RESTRICTED) = nonRestricted;
    remaining -= nonRestricted;
    if (remaining == 0)
        return 0;
    Logf(LOG_WARN, 0, "Cannot initiate payout - configured payout total(%" PRId64 ") exceeds payout balance(%" PRId64 ").",
         mPayoutTotal, cashout);
    mPayoutCredits.Clear();
    return 1;
}

void TAdminKeySystem::CancelPayout()
{
    if (mPayoutTotal != 0 && !mPayoutCredits.IsZero())
        game::PostAction(mHandpayPending ? "OnAttendantHandpayCanceled" : "OnAttendantCancelPayout",
                         mPayoutCredits.Sum());
    mHandpayPending = false;
    SetStationLock(kHandpayLock, false);
    ClearPayout();
}

int TAdminKeySystem::PayoutCommit(const AttendantOrigin& origin)
{
    if (!IsEnabled())
        return -1;
    if (!MayMoveMoney(origin, "payout"))
        return -1;
    if (mPayoutTotal != 0) {
        IAttendantLedger* ledger = Ledger();
        const bool handpay = mHandpayPending;
        const bool externalBonus = mHandpayKind == HANDPAY_WIN &&
                                   (mHandpayText == "External Bonus" || mHandpayText == "External Bonus Handpay");
        // The handpay meters go into each payout's own transaction, with the part it pays.
        TCounterSystem* counters = mpCounterSystem;
        credit::JoinedWork handpayMeters;
        if (counters && (handpay || externalBonus))
            handpayMeters = [counters, handpay, externalBonus](int64_t credits) {
                if (handpay)
                    counters->IncrementCounter(meters::AttendantHandpay, credits);
                if (externalBonus)
                    counters->IncrementCounter(kExternalBonusMeter, credits);
            };
        int64_t paid = 0;
        const struct {
            int kind;
            int32_t moneyType;
        } parts[] = {{credit::CASHABLE, kCashableKeyMoney}, {credit::NON_RESTRICTED, kNonRestrictedKeyMoney}};
        for (const auto& part : parts) {
            const int64_t amount = mPayoutCredits.Get(part.kind);
            if (amount > 0 && ledger && ledger->PayOUT(part.moneyType, amount, 0, handpayMeters) == 0)
                paid += amount;
        }
        if (paid != 0) {
            Logf(LOG_INFO, 0, "Attendant %s of %" PRId64 " credits paid; origin: %s", handpay ? "handpay" : "payout",
                 paid, DescribeOrigin(origin).c_str());
            game::PostAction("OnPayOutCompleted", paid);
            game::PostAction(handpay ? "OnAttendantHandpayDone" : "OnAttendantPayout", paid);
        } else {
            game::PostAction("MessageCannotHandpayRestricted", 0);
        }
        mHandpayPending = false;
        SetStationLock(kHandpayLock, false);
    } else {
        game::PostAction("MessageCannotPayoutZero", 0);
    }
    SetStationLock(kGeneralLock, false);
    ClearPayout();
    return 0;
}

// ---- pay-in ------------------------------------------------------------------------------------

double TAdminKeySystem::AddPayinAmount(double amount)
{
    if (mMaxPayin > 0 && mPayinTotal + amount > static_cast<double>(mMaxPayin))
        amount = static_cast<double>(mMaxPayin) - mPayinTotal;
    mPayinTotal += amount;
    return mPayinTotal;
}

int TAdminKeySystem::AttendantPayin()
{
    if (!IsEnabled() || !MayMoveMoney(AttendantOrigin::AttendantKey(), "pay-in"))
        return 0;
    if (!(mPayinTotal > 0))
        return -1;
    if (mMaxPayin > 0 && mPayinTotal > static_cast<double>(mMaxPayin)) {
        Logf(LOG_WARN, 0, "Attendant pay-in of %.2f refused: above ATTENDANT_MAX_PAYIN (%" PRId64 ")", mPayinTotal,
             mMaxPayin);
        return -1;
    }
    return BookPayin(mPayinTotal, AttendantOrigin::AttendantKey());
}

int TAdminKeySystem::AttendantPayinAmount(double amount, const AttendantOrigin& origin)
{
    if (!IsEnabled())
        return 0;
    if (!(amount > 0) || !std::isfinite(amount))
        return -1;
    if (!MayMoveMoney(origin, "pay-in"))
        return -1;
    if (mMaxPayin > 0 && amount > static_cast<double>(mMaxPayin)) {
        Logf(LOG_WARN, 0, "Attendant pay-in of %.2f refused: above ATTENDANT_MAX_PAYIN (%" PRId64 "); origin: %s",
             amount, mMaxPayin, DescribeOrigin(origin).c_str());
        return -1;
    }
    return BookPayin(amount, origin);
}

int TAdminKeySystem::BookPayin(double amount, const AttendantOrigin& origin)
{
    IAttendantLedger* ledger = Ledger();
    int64_t credits = -1;
    // The credits the ledger assigned count on the attendant pay-in meter, in the pay-in's own
    // transaction.
    TCounterSystem* counters = mpCounterSystem;
    const credit::JoinedWork meter = [counters](int64_t assigned) {
        if (counters)
            counters->IncrementCounter(meters::AttendantIn, assigned);
    };
    if (!ledger || ledger->PayIN(kCashableKeyMoney, amount, 1, &credits, false, meter) != 0)
        return -1;
    if (credits < 0)
        credits = mpGameClient ? mpGameClient->MoneyToCredits(amount) : 0;
    Logf(LOG_INFO, 0, "Attendant pay-in of %.2f (%" PRId64 " credits) paid in; origin: %s", amount, credits,
         DescribeOrigin(origin).c_str());
    game::PostAction("OnAttendantPayin", credits);
    return 0;
}
