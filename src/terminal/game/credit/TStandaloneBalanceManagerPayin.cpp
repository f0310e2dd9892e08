// The stand-alone ledger's pay-ins and their confirmation.
#include <algorithm>
#include <cinttypes>

#include "fwk/base/TLogManager.h"
#include "fwk/locks/TLocks.h"
#include "game/GameServices.h"
#include "game/credit/ILedgerGame.h"
#include "game/credit/LedgerTexts.h"
#include "game/credit/TStandaloneBalanceManagerTask.h"
#include "game/meters/TCounterSystem.h"

int64_t TStandaloneBalanceManager::BalanceInTask(std::optional<credit::CreditArray>* start)
{
    start->reset();
    if (!mpClient || !mpCounters)
        return GetCredits().Sum();
    if (mpClient->IsCreditPollEnabled()) {
        ReadBalanceInTask();
        return GetCredits().Sum();
    }
    *start = ReadBalanceMeters();
    return *start ? (*start)->Sum() : GetCredits().Sum();
}

int64_t TStandaloneBalanceManager::BookedBalanceInTask(const std::optional<credit::CreditArray>& start)
{
    if (!mpClient || !mpCounters)
        return GetCredits().Sum();
    if (mpClient->IsCreditPollEnabled()) {
        ReadBalanceInTask();
        return GetCredits().Sum();
    }
    const std::optional<credit::CreditArray> now = ReadBalanceMeters();
    if (!start || !now)
        return now ? now->Sum() : GetCredits().Sum();
    // Only what this booking moved: the credits may hold a change the meters do not show yet, or
    // the other way round (a win whose task committed and which is added once its caller goes on).
    ScopedLock lock(&GetCreditsProperty());
    credit::CreditArray credits = GetCreditsProperty().Get();
    for (int kind : {credit::RESTRICTED, credit::NON_RESTRICTED, credit::CASHABLE})
        credits.Ref(kind) += now->Get(kind) - start->Get(kind);
    SetCredits(credits);
    return now->Sum();
}

int64_t TStandaloneBalanceManager::PayIN(int32_t moneyType, double money, int32_t confirm, int64_t* creditsOut,
                                         bool forced, const credit::JoinedWork& also)
{
    return BookPayins({credit::PayinPart{moneyType, money}}, confirm, creditsOut, forced, also).result;
}

credit::Booking TStandaloneBalanceManager::PayINPending(int32_t moneyType, double money, bool forced)
{
    return BookPayins({credit::PayinPart{moneyType, money}}, 0, nullptr, forced, {});
}

credit::Booking TStandaloneBalanceManager::PayINParts(const std::vector<credit::PayinPart>& parts,
                                                      const credit::JoinedWork& also)
{
    return BookPayins(parts, 1, nullptr, false, also);
}

credit::Booking TStandaloneBalanceManager::BookPayins(const std::vector<credit::PayinPart>& parts, int32_t confirm,
                                                      int64_t* creditsOut, bool forced, const credit::JoinedWork& also)
{
    using End = credit::Booking::End;
    credit::Booking outcome;
    if (parts.empty()) {
        outcome.end = End::Booked;
        outcome.result = 0;
        return outcome;
    }
    if (!mLoaded || !mpClient || !mpCounters || !mpDBManager || (confirm == 0 && parts.size() != 1)) {
        // A load that stopped part way leaves some modules found and others not: nothing is
        // booked, and the caller hears of it. A pending pay-in is one bill or coin.
        for (const credit::PayinPart& part : parts)
            Logf(LOG_ERROR, 0, "PayIN refused (MCID=%d, MonVal=%0.3f): %s", static_cast<int>(part.moneyType),
                 part.money, mLoaded ? "a pending pay-in is of one money type" : "the ledger is not loaded");
        return outcome;
    }
    const std::string station = StationId();
    const uint64_t round = GetActiveRoundId();
    if (!CanPayIn()) {
        if (!forced) {
            for (const credit::PayinPart& part : parts)
                Logf(LOG_ERROR, LogCode(),
                     "PayIN request DENIED(ip=%s, RegGameId=%" PRIu64 ", MCID=%d, MonVal=%0.3f, Confirm=%d).",
                     station.c_str(), round, static_cast<int>(part.moneyType), part.money, static_cast<int>(confirm));
            game::PostAction("OnErrorPayIN", 0);
            outcome.end = End::Refused;
            outcome.result = -4;
            return outcome;
        }
        Logf(LOG_ERROR, LogCode(),
             "PayIN request will EXCEPTIONALLY be ALLOWED. Bill has already been stacked, we have to give credits.");
    }
    double money = 0;
    for (const credit::PayinPart& part : parts) {
        Logf(LOG_INFO, LogCode(), "PayIN request(ip=%s, RegGameId=%" PRIu64 ", MCID=%d, MonVal=%0.3f, Confirm=%d).",
             station.c_str(), round, static_cast<int>(part.moneyType), part.money, static_cast<int>(confirm));
        money += part.money;
    }

    const int64_t creditLimit = mpClient->GetMaxCredits();
    int64_t result = 0;
    struct Booked {
        int64_t moneyId = 0;
        int64_t credits = -1;
    };
    std::vector<Booked> booked(parts.size());
    int64_t total = 0;
    int64_t before = 0;
    int64_t after = 0;
    // Every part, its meters and the joined work in one transaction: all of them or none.
    const auto booking = [&](TGameDBSrv* p, ledgertask::Stmt&, ledgertask::Tr&) {
        result = 0;
        total = 0;
        std::fill(booked.begin(), booked.end(), Booked());
        std::optional<credit::CreditArray> start;
        before = BalanceInTask(&start);
        after = before;
        for (size_t i = 0; i < parts.size(); ++i) {
            int64_t value = -1;
            const int id = p->MoneyIn(station, round, parts[i].moneyType, parts[i].money, confirm, &value);
            booked[i].credits = value;
            if (id < 0) {
                Logf(LOG_ERROR, LogCode(), "Payin. Return value %d", id);
                AddEvent("Payin:ERROR:DB Failure?", GameEvent::ERROR);
                game::PostAction("OnErrorPayIN", value);
                result = id;
                throw RollbackTransaction("payin ERROR");
            }
            booked[i].moneyId = id;
            total += value;
        }
        if (forced && creditLimit > 0 && creditLimit < total + before) {
            // The money is already in the cash box: refusing it would lose it.
            Logf(LOG_WARN, LogCode(), "Payin above max balance accepted, the money is already taken (%" PRId64
                 " > %" PRId64 ")", total + before, creditLimit);
        } else if (creditLimit > 0 && creditLimit < total + before) {
            Logf(LOG_ERROR, LogCode(), "Payin would exceed max balance! (%" PRId64 " > %" PRId64 ")", total + before,
                 creditLimit);
            AddEvent("Payin:ERROR: Payin would exceed max balance!", GameEvent::ERROR);
            game::PostAction("OnErrorPayIN", total);
            result = -2;
            throw RollbackTransaction("payin would exceed balance");
        }
        if (confirm == 0)
            return;
        after = BookedBalanceInTask(start);
        if (mpClient->IsCreditPollEnabled() && money != 0 && after <= before) {
            for (size_t i = 0; i < parts.size(); ++i)
                Logf(LOG_ERROR, LogCode(),
                     "Payin %" PRId64 " ERROR. Credit after is not greater than before(CreBef=%" PRId64
                     ", CreAft=%" PRId64 ", MonID=%d, MonVal=%0.3f).",
                     booked[i].moneyId, before, after, static_cast<int>(parts[i].moneyType), parts[i].money);
            AddEvent("Payin:ERROR:Balance after is not greater than before payin.", GameEvent::ERROR);
            game::PostAction("OnErrorPayIN", total);
            result = -1;
            throw RollbackTransaction("credit check failed");
        }
        // The meters are booked in the money's own transaction: a stop cannot separate them.
        for (size_t i = 0; i < parts.size(); ++i)
            mpCounters->IncrementPayINCounters(static_cast<uint64_t>(booked[i].credits), parts[i].moneyType);
        if (also)
            also(total);
    };
    bool committed = false;
    for (int attempt = 0;; ++attempt) {
        const uint64_t outages = mpDBManager->GetLinkStats().outages;
        committed = RunMoneyTask(booking);
        // Money already taken whose booking the database never refused, but which the lost link
        // kept from committing, is booked on the new connection: the coin or bill is in the cash
        // box, and a lock for the attendant would leave it uncredited.
        if (committed || !forced || result != 0 || attempt >= kTakenMoneyLinkRetries ||
            mpDBManager->GetLinkStats().outages == outages)
            break;
        Logf(LOG_WARN, LogCode(),
             "PayIN of money already taken (MCID=%d, MonVal=%0.3f) was not committed: the database link was lost. "
             "Booking it again.",
             static_cast<int>(parts.front().moneyType), money);
    }
    if (!committed) {
        if (forced) {
            // Money taken and not credited: the station stays locked until the attendant settles it.
            Logf(LOG_CRITICAL, LogCode(),
                 "PayIN of money already taken could not be booked (MCID=%d, MonVal=%0.3f, result %" PRId64
                 "). The station is locked for the attendant.",
                 static_cast<int>(parts.front().moneyType), money, result);
            mpClient->GetLocks().Lock(LOCK_GENERAL);
        }
        if (result == 0) {
            // The database step itself failed (not a refusal of the money): said all the same.
            for (const credit::PayinPart& part : parts)
                Logf(LOG_ERROR, LogCode(), "Payin. The booking of MCID=%d, MonVal=%0.3f was not committed",
                     static_cast<int>(part.moneyType), part.money);
            AddEvent("Payin:ERROR:DB Failure?", GameEvent::ERROR);
            game::PostAction("OnErrorPayIN", 0);
            return outcome;
        }
        outcome.end = End::Refused;
        outcome.result = result;
        return outcome;
    }

    outcome.end = End::Booked;
    outcome.credits = total;
    mLastMoneyType = parts.back().moneyType;
    mLastMoneyAmount = booked.back().credits;
    if (creditsOut)
        *creditsOut = booked.front().credits;
    const std::string currency = Currency();
    if (confirm == 0) {
        const Booked& pending = booked.front();
        const credit::PayinPart& part = parts.front();
        const std::string text = credit::PendingPayinEvent(part.moneyType, pending.moneyId, MoneyTextOf(part.money), currency);
        if (!text.empty())
            AddEvent(text, GameEvent::PAYMENT);
        Logf(LOG_INFO, LogCode(), "Payin pending, waiting confirmation. TrID: %" PRId64, pending.moneyId);
        mPendingPayinId = pending.moneyId;
        outcome.result = pending.moneyId;
        return outcome;
    }
    outcome.result = 0;
    for (const credit::PayinPart& part : parts)
        if (const char* label = credit::PayinLabel(part.moneyType))
            AddEvent(label + MoneyTextOf(part.money) + " " + currency + credit::PayinEnding(part.moneyType),
                     GameEvent::PAYMENT);
    AddEvent("Payin:Before: " + MoneyText(before) + " " + currency + " After: " + MoneyText(after) + " " + currency,
             GameEvent::PAYMENT);
    AddEvent("", GameEvent::SEPARATOR);
    game::PostAction("ForceHistoryImageInCurrentGame", 0);
    for (size_t i = 0; i < parts.size(); ++i)
        SendAlarm(false, booked[i].credits, MoneyTextOf(parts[i].money));
    mLastPayinCredits = total;
    for (size_t i = 0; i < parts.size(); ++i) {
        Logf(LOG_INFO, LogCode(),
             "Payin OK. TrID=%" PRId64 ". Assigned %" PRId64 " %s(CreBef=%" PRId64 ", CreAft=%" PRId64 ").",
             booked[i].moneyId, booked[i].credits, CreditWord().c_str(), before, after);
        game::PostAction("OnPayInCompleted", booked[i].credits);
    }
    NoteCredits();
    return outcome;
}

credit::Booking TStandaloneBalanceManager::PayINTaken(int32_t moneyType, const credit::JoinedWork& also)
{
    return BookPayins({credit::PayinPart{moneyType, 1.0}}, 1, nullptr, true, also);
}

int64_t TStandaloneBalanceManager::ConfirmPayIN(int64_t moneyId, bool bookMeters, const credit::JoinedWork& also)
{
    const credit::Booking booking = BookConfirmation(moneyId, bookMeters, also);
    return booking.Booked() ? booking.credits : -1;
}

credit::Booking TStandaloneBalanceManager::ConfirmPayINTaken(int64_t moneyId, const credit::JoinedWork& also)
{
    return BookConfirmation(moneyId, true, also);
}

credit::Booking TStandaloneBalanceManager::BookConfirmation(int64_t moneyId, bool bookMeters,
                                                            const credit::JoinedWork& also)
{
    using End = credit::Booking::End;
    credit::Booking outcome;
    if (moneyId <= 0 || !mpClient || !mpCounters) {
        Logf(LOG_ERROR, LogCode(), "Confirm Payin. Can not confirm MoneyID:%" PRId64, moneyId);
        game::PostAction("OnErrorPayIN", 0);
        outcome.end = moneyId <= 0 ? End::Refused : End::NotBooked;
        return outcome;
    }
    std::lock_guard<std::mutex> one(mConfirmMutex);
    int error = 0;
    int64_t creditValue = -1;
    int32_t moneyType = 0;
    int64_t before = 0;
    int64_t after = 0;
    bool creditCheckFailed = false;
    const bool committed = RunMoneyTask([&](TGameDBSrv* p, ledgertask::Stmt&, ledgertask::Tr&) {
        creditValue = -1;
        moneyType = 0;
        creditCheckFailed = false;
        std::optional<credit::CreditArray> start;
        before = BalanceInTask(&start);
        after = before;
        int64_t value = -1;
        int32_t type = 0;
        error = p->MoneyConfirm(static_cast<uint64_t>(moneyId), &value, &type);
        creditValue = value;
        moneyType = type;
        if (error != 0)
            return;   // nothing was booked: the transaction ends normally
        after = BookedBalanceInTask(start);
        if (mpClient->IsCreditPollEnabled() && value != 0 && after <= before) {
            AddEvent("Payin:ERROR:Balance after is not greater than before payin.", GameEvent::ERROR);
            Logf(LOG_ERROR, LogCode(),
                 "Payin %" PRId64 " confirm ERROR. Credit after is not greater than before(CreBef=%" PRId64
                 ", CreAft=%" PRId64 ").",
                 moneyId, before, after);
            game::PostAction("OnErrorPayIN", value);
            creditCheckFailed = true;
            throw RollbackTransaction("credit check failure");
        }
        if (bookMeters)
            mpCounters->IncrementPayINCounters(static_cast<uint64_t>(value), type);
        if (also)
            also(value);
    });

    if (!committed) {
        // The money is taken and not yet credited: the pay-in stays pending and is confirmed
        // again until the booking goes through.
        mPendingPayinId = moneyId;
        mConfirmRetryBookMeters = bookMeters;
        mConfirmRetryAlso = also;
        mConfirmRetryDue = true;
        Logf(LOG_ERROR, LogCode(),
             "Confirm Payin. MoneyID:%" PRId64 " could not be booked; it stays pending and will be confirmed again",
             moneyId);
        if (!creditCheckFailed)
            game::PostAction("OnErrorPayIN", 0);
        return outcome;
    }
    if (error != 0) {
        outcome.end = End::Refused;
        outcome.result = error;
        Logf(LOG_ERROR, LogCode(), "Confirm Payin. Error confirming MoneyID:%" PRId64 " with error:%d", moneyId, error);
        game::PostAction("OnErrorPayIN", 0);
        if (error == -2) {
            // Confirmed before (an earlier confirmation whose answer was lost): the credit is booked.
            Logf(LOG_INFO, LogCode(), "Confirm Payin. MoneyID:%" PRId64 " was already confirmed; no longer pending",
                 moneyId);
            int64_t expected = moneyId;
            mPendingPayinId.compare_exchange_strong(expected, 0);
            mConfirmRetryDue = false;
        } else {
            // The database does not know the pay-in as an unconfirmed one: it stays pending for the
            // attendant to settle, and is not tried again on its own.
            mPendingPayinId = moneyId;
            mConfirmRetryDue = false;
        }
        return outcome;
    }
    int64_t expected = moneyId;
    mPendingPayinId.compare_exchange_strong(expected, 0);
    mConfirmRetryDue = false;
    const std::string currency = Currency();
    SendAlarm(false, creditValue, MoneyText(creditValue));
    mLastPayinCredits = creditValue;
    Logf(LOG_INFO, LogCode(),
         "Payin OK. TrID=%" PRId64 " confirmed and assigned %" PRId64 " %s(CreBef=%" PRId64 ", CreAft=%" PRId64 ").",
         moneyId, creditValue, CreditWord().c_str(), before, after);
    AddEvent("Payin: MoneyID " + std::to_string(moneyId) + " confirmed. Assigned " + MoneyText(creditValue) + " " +
                 currency,
             GameEvent::PAYMENT);
    AddEvent("Payin:Before: " + MoneyText(before) + " " + currency + " After: " + MoneyText(after) + " " + currency,
             GameEvent::PAYMENT);
    AddEvent("", GameEvent::SEPARATOR);
    game::PostAction("ForceHistoryImageInCurrentGame", 0);
    game::PostAction("OnPayInCompleted", creditValue);
    NoteCredits();
    outcome.end = End::Booked;
    outcome.result = 0;
    outcome.credits = creditValue;
    return outcome;
}

int64_t TStandaloneBalanceManager::RecordMoneyNotPaid(int32_t moneyType, const credit::JoinedWork& also)
{
    if (!mLoaded || !mpDBManager)
        return -1;
    const std::string station = StationId();
    const uint64_t round = GetActiveRoundId();
    int64_t moneyId = -1;
    // The record and the joined work (the cash-box meter) in one transaction: both or neither.
    const bool committed = RunMoneyTask([&](TGameDBSrv* p, ledgertask::Stmt&, ledgertask::Tr&) {
        moneyId = p->MoneyNotPaid(station, round, moneyType);
        if (moneyId <= 0)
            throw RollbackTransaction("money not paid not recorded");
        if (also)
            also(0);
    });
    if (!committed) {
        Logf(LOG_ERROR, LogCode(), "Money accepted not paid (MCID=%d) could not be recorded",
             static_cast<int>(moneyType));
        return -1;
    }
    Logf(LOG_INFO, LogCode(), "Money accepted not paid recorded. TrID=%" PRId64 ", MCID=%d, no credit assigned.",
         moneyId, static_cast<int>(moneyType));
    return moneyId;
}

void TStandaloneBalanceManager::RetryPendingPayin()
{
    // Without the database the retry would only hold the main thread until it is back.
    if (!mConfirmRetryDue || !mpDBManager || !mpDBManager->IsConnected())
        return;
    const int64_t id = mPendingPayinId.load();
    if (id <= 0) {
        mConfirmRetryDue = false;
        return;
    }
    Logf(LOG_INFO, LogCode(), "Confirm Payin. Confirming pending MoneyID:%" PRId64 " again", id);
    credit::JoinedWork also;
    {
        std::lock_guard<std::mutex> one(mConfirmMutex);
        also = mConfirmRetryAlso;
    }
    ConfirmPayIN(id, mConfirmRetryBookMeters.load(), also);
}
