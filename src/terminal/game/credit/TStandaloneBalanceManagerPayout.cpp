// The stand-alone ledger's payouts: the player's cash-out and its routing, the booking of money
// paid out and the give-back of credits a device could not pay.
#include <algorithm>
#include <cinttypes>
#include <utility>
#include <vector>

#include "db/TDBManager.h"
#include "fwk/base/TLogManager.h"
#include "fwk/locks/TLocks.h"
#include "game/GameServices.h"
#include "game/credit/IAdminKeyAccess.h"
#include "game/credit/ILedgerGame.h"
#include "game/credit/LedgerTexts.h"
#include "game/credit/MoneyCodes.h"
#include "game/credit/TStandaloneBalanceManagerTask.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/meters/TCounterSystem.h"

namespace {

// The level of the payout's credit-check failure: an error line of the ledger's own group.
constexpr int32_t kLevelPayoutCheck = 773;

// What a payout part takes off the credit, as (credits, credit type) pairs, for its log lines: a
// device's money comes off the cashable credit first and then the non-restricted one (as the
// booking splits it, from the credit the earlier parts left); any other part in its own credit
// type, or, when it names none (0), in the kind of its money type, as the database books it. A
// device payout above what both kinds cover shows its rest in the cashable type, the type it asks.
std::vector<std::pair<int64_t, int32_t>> BookedKinds(const credit::PayoutPart& part, credit::CreditArray& left)
{
    std::vector<std::pair<int64_t, int32_t>> kinds;
    if (credit::IsDeviceMoney(part.moneyType)) {
        const credit::CashoutSplit split = credit::SplitDevicePayout(left, part.credits);
        if (split.cashable > 0)
            kinds.emplace_back(split.cashable, credit::CT_CASHABLE);
        if (split.nonRestricted > 0)
            kinds.emplace_back(split.nonRestricted, credit::CT_NON_RESTRICTED);
        if (split.rest != 0 || kinds.empty())
            kinds.emplace_back(split.rest != 0 ? split.rest : part.credits, credit::CT_CASHABLE);
        left.Ref(credit::CASHABLE) -= split.cashable;
        left.Ref(credit::NON_RESTRICTED) -= split.nonRestricted;
        return kinds;
    }
    const int32_t type = credit::CreditTypeKind(part.creditType) >= 0
                             ? part.creditType
                             : credit::KindCreditType(credit::MoneyTypeKind(part.moneyType));
    kinds.emplace_back(part.credits, type);
    return kinds;
}

} // namespace

bool TStandaloneBalanceManager::DatabaseAwayForCashout(const char* what) const
{
    const bool away = (mpDBManager && !mpDBManager->IsConnected()) ||
                      (mpClient && mpClient->GetLocks().IsLocked(LOCK_DATABASE_LOST));
    // Nothing of a cash-out could be recorded: it does not start. The player's screen shows the
    // database lock's box, which says why; payouts a device already made are booked on its return.
    if (away)
        Logf(LOG_WARN, LogCode(), "%s refused: the database is away and could not record it", what);
    return away;
}

int TStandaloneBalanceManager::StartPayout(int64_t amount)
{
    if (!mpClient || DatabaseAwayForCashout("Cash-out"))
        return -1;
    mpClient->ClearAllBets();
    Logf(LOG_INFO, LogCode(), "Starting unattended payout for %" PRId64 " credits", amount);
    const std::string word = CreditWord();
    const int64_t cashout = GetCashoutAmount(true);
    // -1 asks for everything: the threshold is compared with what will really be paid.
    const int64_t toPay = amount == -1 ? cashout : amount;
    if (IsAboveForcedHandpayThreshold(toPay)) {
        int64_t creditCoefficient = 1, moneyCoefficient = 1;
        mpClient->GetCoefficients(&creditCoefficient, &moneyCoefficient);
        Logf(LOG_INFO, LogCode(), "PayOUT amount(%" PRId64 " %s) exceeds PayoutHandpayTreshold(%" PRId64 " %s).", toPay,
             word.c_str(), credit::CentsToCredits(mForcedHandpayCents.load(), creditCoefficient, moneyCoefficient),
             word.c_str());
        StartAttendantHandpay(0, IAdminKeyAccess::HANDPAY_CASHOUT, "");
        return 0;
    }
    if (StartHopperPayout(toPay))
        return 0;
    const int64_t sum = GetCredits().Sum();
    const int64_t online = amount == -1 ? sum : amount;
    if (online > 0 && sum >= amount && ActionHasHandler("ONLINE_CashoutButtonPressed")) {
        mpClient->GetLocks().Lock(LOCK_ONLINE_TRANSACTION);
        game::PostAction("ONLINE_CashoutButtonPressed", online);
        return 0;
    }
    if (amount != 0 && GetCashoutAmount(false) != 0) {
        StartAttendantHandpay(0, IAdminKeyAccess::HANDPAY_CASHOUT, "");
        return 0;
    }
    game::PostAction(sum != 0 ? "MessageCannotHandpayRestricted" : "MessageCannotPayoutZero", 0);
    return -1;
}

bool TStandaloneBalanceManager::StartHopperPayout(int64_t toPay)
{
    if (toPay <= 0 || !mpClient || !mpMoneyAcceptor || !ActionHasHandler("HOPER_CashoutButtonPressed") ||
        GetCashoutAmount(true) < toPay)
        return false;
    const bool pays =
        (mpMoneyAcceptor->HasHopper(TMoneyAcceptor::HOPPER_1) &&
         mpMoneyAcceptor->GetPayoutUnitValue(TMoneyAcceptor::HOPPER_1) != 0) ||
        (mpMoneyAcceptor->HasHopper(TMoneyAcceptor::HOPPER_2) &&
         mpMoneyAcceptor->GetPayoutUnitValue(TMoneyAcceptor::HOPPER_2) != 0) ||
        (mpMoneyAcceptor->HasRecycler() && mpMoneyAcceptor->GetPayoutUnitValue(TMoneyAcceptor::RECYCLER) != 0);
    if (!pays)
        return false;
    mpClient->GetLocks().Lock(LOCK_HOPPER_PAYOUT);
    game::PostAction("HOPER_CashoutButtonPressed", toPay);
    return true;
}

int TStandaloneBalanceManager::StartHandpay()
{
    if (GetCashoutAmount(false) == 0)
        return 1;
    if (DatabaseAwayForCashout("Handpay"))
        return -1;
    if (mpClient)
        mpClient->ClearAllBets();
    StartAttendantHandpay(0, IAdminKeyAccess::HANDPAY_CASHOUT, "");
    return 0;
}

int64_t TStandaloneBalanceManager::PayOUT(int32_t moneyType, int64_t amount, int32_t creditType,
                                          const credit::JoinedWork& also)
{
    return BookPayouts({credit::PayoutPart{moneyType, amount, creditType}}, also).result;
}

credit::Booking TStandaloneBalanceManager::PayOUTParts(const std::vector<credit::PayoutPart>& payouts,
                                                       const credit::JoinedWork& also,
                                                       const std::vector<credit::WinByHand>& wins)
{
    return BookPayouts(payouts, also, wins);
}

credit::Booking TStandaloneBalanceManager::PayOUTTaken(int32_t moneyType, int64_t credits, const credit::JoinedWork& also)
{
    return BookPayouts({credit::PayoutPart{moneyType, credits, 0}}, also, {}, true);
}

credit::Booking TStandaloneBalanceManager::BookPayouts(const std::vector<credit::PayoutPart>& payouts,
                                                       const credit::JoinedWork& also,
                                                       const std::vector<credit::WinByHand>& wins, bool taken)
{
    using End = credit::Booking::End;
    credit::Booking outcome;
    outcome.result = -2;
    // A win paid by hand leaves as attendant money of its kind, beside the payouts of the credit.
    std::vector<credit::PayoutPart> parts = payouts;
    int64_t winsIn = 0;
    for (const credit::WinByHand& win : wins) {
        parts.push_back(credit::PayoutPart{credit::KeyMoneyOf(win.creditType), win.credits, win.creditType});
        winsIn += win.credits;
    }
    if (parts.empty()) {
        outcome.end = End::Booked;
        outcome.result = 0;
        return outcome;
    }
    if (!mpClient || !mpCounters)
        return outcome;
    const std::string station = StationId();
    const std::string word = CreditWord();
    const uint64_t round = GetActiveRoundId();
    {
        ScopedLock lock(&GetCreditsProperty());
        // The log names the credit types the parts come off, as the booking books them.
        credit::CreditArray logged = GetCredits();
        if (!CanPayOut() && taken) {
            Logf(LOG_ERROR, LogCode(),
                 "PayOUT request will EXCEPTIONALLY be ALLOWED. The device has already paid out, the credits go.");
        } else if (!CanPayOut()) {
            for (const credit::PayoutPart& part : parts) {
                for (const auto& [credits, type] : BookedKinds(part, logged))
                    Logf(LOG_ERROR, LogCode(), "PayOUT request DENIED(ip=%s, RegGameId=%" PRIu64 ", MCID=%d, %s=%" PRId64
                         ", c_type=%d).", station.c_str(), round, static_cast<int>(part.moneyType), word.c_str(),
                         credits, static_cast<int>(type));
                game::PostAction("OnErrorPayOUT", part.credits);
            }
            outcome.end = End::Refused;
            outcome.result = -4;
            return outcome;
        }
        // Paying out the whole of a kind: the bets on the board cannot stay.
        bool wholeKind = false;
        for (const credit::PayoutPart& part : parts)
            wholeKind = wholeKind || credit::IsWholeKindPayout(part.moneyType, part.credits, GetCredits());
        if (wholeKind)
            mpClient->ClearAllBets();
        for (const credit::PayoutPart& part : parts)
            for (const auto& [credits, type] : BookedKinds(part, logged))
                Logf(LOG_INFO, LogCode(), "PayOUT request(ip=%s, RegGameId=%" PRIu64 ", MCID=%d, %s=%" PRId64
                     ", c_type=%d).", station.c_str(), round, static_cast<int>(part.moneyType), word.c_str(), credits,
                     static_cast<int>(type));
    }
    int64_t amount = 0;
    for (const credit::PayoutPart& part : parts)
        amount += part.credits;
    int64_t before = 0;
    int64_t after = 0;
    bool told = false;   // the failure was reported inside the task
    // Every part, its meters and the joined work in one transaction: all of them or none.
    const auto booking = [&](TGameDBSrv* p, ledgertask::Stmt&, ledgertask::Tr&) {
        ScopedLock lock(&GetCreditsProperty());
        told = false;
        std::optional<credit::CreditArray> start;
        before = BalanceInTask(&start);
        // Each part comes off the credit as the earlier parts left it.
        credit::CreditArray left = GetCredits();
        for (const credit::WinByHand& win : wins) {
            int r = mpCounters->IncrementWinsCounters(static_cast<uint64_t>(win.credits));
            r |= p->transfer_credit(win.name, round, credit::kGameAccount, station, win.credits, win.creditType);
            if (r != 0) {
                Logf(LOG_ERROR, LogCode(), "Handpay of the win '%s' (%" PRId64 " %s) not booked: its transfer failed (%d)",
                     win.name.c_str(), win.credits, word.c_str(), r);
                AddEvent("Payout:ERROR:DB Failure?", GameEvent::ERROR);
                game::PostAction("OnErrorPayOUT", win.credits);
                told = true;
                throw RollbackTransaction("win paid by hand not booked");
            }
            if (mpCounters->IncrementCounter(credit::AttendantPaidWinMeter(win.name), win.credits) != 0)
                throw RollbackTransaction("the win's meter not counted with it");
            const int kind = credit::CreditTypeKind(win.creditType);
            if (kind >= 0)
                left.Ref(kind) += win.credits;
        }
        for (const credit::PayoutPart& part : parts) {
            const int32_t bookedAs = credit::MoneyTypeBookedAs(part.moneyType);
            double value = 0;
            if (credit::IsDeviceMoney(part.moneyType)) {
                // Coins and bills paid by a device take the cashable credit first and the rest from
                // the non-restricted credit, as an attendant's payout does; no kind goes below 0.
                const credit::CashoutSplit split = credit::SplitDevicePayout(left, part.credits);
                if (split.rest != 0) {
                    Logf(LOG_ERROR, LogCode(),
                         "Payout FAILURE. %" PRId64 " %s are more than the credit that can be paid out", part.credits,
                         word.c_str());
                    AddEvent("Payout:ERROR:not enough credit", GameEvent::ERROR);
                    game::PostAction("OnErrorPayOUT", part.credits);
                    told = true;
                    throw RollbackTransaction("payout above the credit");
                }
                value = 1;
                if (split.cashable > 0)
                    value = std::min(value, p->MoneyOut(station, round, bookedAs, split.cashable, credit::CT_CASHABLE));
                if (split.nonRestricted > 0 && value > 0)
                    value = std::min(value, p->MoneyOut(station, round, bookedAs, split.nonRestricted,
                                                        credit::CT_NON_RESTRICTED));
                left.Ref(credit::CASHABLE) -= split.cashable;
                left.Ref(credit::NON_RESTRICTED) -= split.nonRestricted;
            } else {
                value = p->MoneyOut(station, round, bookedAs, part.credits, part.creditType);
            }
            if (value <= 0) {
                Logf(LOG_ERROR, LogCode(), "Payout FAILURE. Return value %d", static_cast<int>(value));
                AddEvent("Payout:ERROR:DB Failure?", GameEvent::ERROR);
                game::PostAction("OnErrorPayOUT", part.credits);
                told = true;
                throw RollbackTransaction("payout FAILURE");
            }
        }
        after = BookedBalanceInTask(start);
        // The wins paid by hand came in and went out again: the credit went down by the rest.
        if (mpClient->IsCreditPollEnabled() && amount != winsIn && after >= before) {
            for (const credit::PayoutPart& part : parts)
                Logf(kLevelPayoutCheck, LogCode(),
                     "Payout FAILURE. Credit after is not smaller than before(CreBef=%" PRId64 ", CreAft=%" PRId64
                     ", MonConvID=%d, CreValue=%" PRId64 ").",
                     before, after, static_cast<int>(part.moneyType), part.credits);
            AddEvent("Payout:ERROR:Balance after is not smaller than before payout.", GameEvent::ERROR);
            game::PostAction("OnErrorPayOUT", amount);
            told = true;
            throw RollbackTransaction("Credit check failed");
        }
        // The meters name the money type as the caller gave it.
        for (const credit::PayoutPart& part : parts)
            mpCounters->IncrementPayOUTCounters(static_cast<uint64_t>(part.credits), part.moneyType);
        if (also)
            also(amount);
    };
    bool deviceMoney = false;
    for (const credit::PayoutPart& part : parts)
        deviceMoney = deviceMoney || credit::IsDeviceMoney(part.moneyType);
    bool committed = false;
    for (int attempt = 0;; ++attempt) {
        const uint64_t outages = mpDBManager ? mpDBManager->GetLinkStats().outages : 0;
        committed = RunMoneyTask(booking);
        // Coins or bills a device has started to pay are leaving the cabinet: a booking the
        // database never refused, but which the lost link kept from committing, is booked on the
        // new connection (the outcome of a lost commit is known by now, so it is never booked twice).
        if (committed || told || !deviceMoney || attempt >= kTakenMoneyLinkRetries ||
            !mpDBManager || mpDBManager->GetLinkStats().outages == outages)
            break;
        Logf(LOG_WARN, LogCode(),
             "PayOUT of money a device is paying (MCID=%d, %s=%" PRId64 ") was not committed: the database link "
             "was lost. Booking it again.",
             static_cast<int>(parts.front().moneyType), word.c_str(), amount);
    }
    if (!committed) {
        if (told) {
            outcome.end = End::Refused;
            return outcome;
        }
        // The database step itself failed (not a refusal of the booking): said all the same.
        for (const credit::PayoutPart& part : parts)
            Logf(LOG_ERROR, LogCode(), "Payout FAILURE. The booking of %" PRId64 " %s was not committed", part.credits,
                 word.c_str());
        AddEvent("Payout:ERROR:DB Failure?", GameEvent::ERROR);
        game::PostAction("OnErrorPayOUT", amount);
        return outcome;
    }

    outcome.end = End::Booked;
    outcome.result = 0;
    outcome.credits = amount;
    for (const credit::PayoutPart& part : parts)
        Logf(LOG_INFO, LogCode(), "Payout OK. MCID: %d  Quantity: %" PRId64 ". (CreBef=%" PRId64 ", CreAft=%" PRId64 ")",
             static_cast<int>(part.moneyType), part.credits, before, after);
    mLastMoneyType = parts.back().moneyType;
    mLastMoneyAmount = parts.back().credits;
    const std::string currency = Currency();
    for (const credit::PayoutPart& part : parts)
        if (const char* label = credit::PayoutLabel(part.moneyType))
            AddEvent(label + MoneyText(part.credits) + " " + currency + " OK.", GameEvent::PAYMENT);
    AddEvent("Payout:Before: " + MoneyText(before) + " " + currency + " After: " + MoneyText(after) + " " + currency,
             GameEvent::PAYMENT);
    AddEvent("", GameEvent::SEPARATOR);
    game::PostAction("ForceHistoryImageInCurrentGame", 0);
    for (const credit::PayoutPart& part : parts)
        SendAlarm(true, part.credits, MoneyText(part.credits));
    for (const credit::PayoutPart& part : parts)
        game::PostAction("OnPayOutCompleted", part.credits);
    if (GetAvailableCredits().IsZero()) {
        game::PostAction("OnAllCreditPayOUT", 0);
        if (mpClient->GetBetCredit() == 0)
            mCreditMark = 0;
        mpClient->ClearAllBets();
    }
    return outcome;
}

int TStandaloneBalanceManager::AbortPaidCreditsAndStartHandpay(int64_t amount, int32_t creditType,
                                                               const credit::JoinedWork& also)
{
    if (amount <= 0)
        return 1;
    if (!mpClient || !mpCounters)
        return 0;
    const std::string station = StationId();
    const std::string word = CreditWord();
    const std::string currency = Currency();
    const uint64_t round = GetActiveRoundId();
    const int32_t moneyType = credit::KeyMoneyOf(creditType);
    const bool committed = RunMoneyTask([&](TGameDBSrv* p, ledgertask::Stmt&, ledgertask::Tr&) {
        std::optional<credit::CreditArray> start;
        BalanceInTask(&start);
        const int r = p->transfer_credit("Payout Abort", round, "RARAVIZE", station, amount, creditType);
        if (r != 0) {
            Logf(LOG_INFO, LogCode(), "Payout:ERROR Can not Abort payout of %s %s(ip=%s, RegGameId=%d).",
                 MoneyText(amount).c_str(), currency.c_str(), station.c_str(), 0);
            AddEvent("Payout:ERROR Can not Abort payout of " + MoneyText(amount) + " " + currency, GameEvent::ERROR);
            AddEvent("", GameEvent::SEPARATOR);
            game::PostAction("ForceHistoryImageInCurrentGame", 0);
            throw RollbackTransaction("Can't abort payout");
        }
        BookedBalanceInTask(start);
        // The payout booked the whole amount; what goes to the handpay is booked again when the
        // attendant pays it, so it comes off the payout meters here.
        mpCounters->DecrementPayOUTCounters(static_cast<uint64_t>(amount), moneyType);
        if (also)
            also(amount);
    });
    if (!committed) {
        // The credits were neither paid nor are they on the balance: the station stays locked
        // until the attendant has settled them.
        Logf(LOG_CRITICAL, LogCode(),
             "Payout abort failed: %" PRId64 " %s were not paid out and could not be given back (ip=%s, RegGameId=%" PRIu64
             "). The station is locked for the attendant.",
             amount, word.c_str(), station.c_str(), round);
        AddEvent("Payout:ERROR Unpaid " + MoneyText(amount) + " " + currency + " need the attendant", GameEvent::ERROR);
        game::PostAction("OnErrorPayOUT", amount);
        mpClient->GetLocks().Lock(LOCK_GENERAL);
        return 0;
    }
    Logf(LOG_INFO, LogCode(),
         "Restoring already paid out %s, will be paid out via handpay request(ip=%s, RegGameId=%d, credits=%" PRId64 ").",
         word.c_str(), station.c_str(), 0, amount);
    AddEvent("Payout:Aborting payout of " + MoneyText(amount) + " " + currency, GameEvent::BALANCE);
    AddEvent("Payout:Those " + word + " will be paid out by handpay.", GameEvent::BALANCE);
    AddEvent("", GameEvent::SEPARATOR);
    game::PostAction("ForceHistoryImageInCurrentGame", 0);
    StartAttendantHandpay(amount, IAdminKeyAccess::HANDPAY_CASHOUT, "");
    return 1;
}
