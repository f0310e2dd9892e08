// The stand-alone ledger's pay-ins and their confirmation.
#include <cinttypes>

#include "fwk/base/TLogManager.h"
#include "fwk/locks/TLocks.h"
#include "game/GameServices.h"
#include "game/credit/ILedgerGame.h"
#include "game/credit/LedgerTexts.h"
#include "game/credit/TStandaloneBalanceManagerTask.h"
#include "game/meters/TCounterSystem.h"

void TStandaloneBalanceManager::RefreshInTask()
{
    if (mpClient && mpClient->IsCreditPollEnabled())
        ReadBalanceInTask();
}

int64_t TStandaloneBalanceManager::PayIN(int32_t moneyType, double money, int32_t confirm, int64_t* creditsOut,
                                         bool forced, const credit::JoinedWork& also)
{
    if (!mLoaded || !mpClient || !mpCounters || !mpDBManager) {
        // A load that stopped part way leaves some modules found and others not: nothing is
        // booked, and the caller hears of it.
        Logf(LOG_ERROR, 0, "PayIN refused (MCID=%d, MonVal=%0.3f): the ledger is not loaded", static_cast<int>(moneyType),
             money);
        return -1;
    }
    const std::string station = StationId();
    const uint64_t round = GetActiveRoundId();
    if (!CanPayIn()) {
        if (!forced) {
            Logf(LOG_ERROR, LogCode(),
                 "PayIN request DENIED(ip=%s, RegGameId=%" PRIu64 ", MCID=%d, MonVal=%0.3f, Confirm=%d).",
                 station.c_str(), round, static_cast<int>(moneyType), money, static_cast<int>(confirm));
            game::PostAction("OnErrorPayIN", 0);
            return -4;
        }
        Logf(LOG_ERROR, LogCode(),
             "PayIN request will EXCEPTIONALLY be ALLOWED. Bill has already been stacked, we have to give credits.");
    }
    Logf(LOG_INFO, LogCode(), "PayIN request(ip=%s, RegGameId=%" PRIu64 ", MCID=%d, MonVal=%0.3f, Confirm=%d).",
         station.c_str(), round, static_cast<int>(moneyType), money, static_cast<int>(confirm));

    const int64_t creditLimit = mpClient->GetMaxCredits();
    int64_t result = 0;
    int64_t moneyId = 0;
    int64_t creditValue = -1;
    int64_t before = 0;
    const auto booking = [&](TGameDBSrv* p, ledgertask::Stmt&, ledgertask::Tr&) {
        result = 0;
        moneyId = 0;
        creditValue = -1;
        RefreshInTask();
        before = GetCredits().Sum();
        int64_t value = -1;
        const int id = p->MoneyIn(station, round, moneyType, money, confirm, &value);
        creditValue = value;
        if (id < 0) {
            Logf(LOG_ERROR, LogCode(), "Payin. Return value %d", id);
            AddEvent("Payin:ERROR:DB Failure?", GameEvent::ERROR);
            game::PostAction("OnErrorPayIN", value);
            result = id;
            throw RollbackTransaction("payin ERROR");
        }
        moneyId = id;
        if (forced && creditLimit > 0 && creditLimit < value + before) {
            // The money is already in the cash box: refusing it would lose it.
            Logf(LOG_WARN, LogCode(), "Payin above max balance accepted, the money is already taken (%" PRId64
                 " > %" PRId64 ")", value + before, creditLimit);
        } else if (creditLimit > 0 && creditLimit < value + before) {
            Logf(LOG_ERROR, LogCode(), "Payin would exceed max balance! (%" PRId64 " > %" PRId64 ")", value + before,
                 creditLimit);
            AddEvent("Payin:ERROR: Payin would exceed max balance!", GameEvent::ERROR);
            game::PostAction("OnErrorPayIN", value);
            result = -2;
            throw RollbackTransaction("payin would exceed balance");
        }
        if (confirm == 0)
            return;
        RefreshInTask();
        const int64_t after = GetCredits().Sum();
        if (mpClient->IsCreditPollEnabled() && money != 0 && after <= before) {
            Logf(LOG_ERROR, LogCode(),
                 "Payin %" PRId64 " ERROR. Credit after is not greater than before(CreBef=%" PRId64 ", CreAft=%" PRId64
                 ", MonID=%d, MonVal=%0.3f).",
                 moneyId, before, after, static_cast<int>(moneyType), money);
            AddEvent("Payin:ERROR:Balance after is not greater than before payin.", GameEvent::ERROR);
            game::PostAction("OnErrorPayIN", value);
            result = -1;
            throw RollbackTransaction("credit check failed");
        }
        // The meters are booked in the money's own transaction: a stop cannot separate them.
        mpCounters->IncrementPayINCounters(static_cast<uint64_t>(value), moneyType);
        if (also)
            also(value);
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
             static_cast<int>(moneyType), money);
    }
    if (!committed) {
        if (forced) {
            // Money taken and not credited: the station stays locked until the attendant settles it.
            Logf(LOG_CRITICAL, LogCode(),
                 "PayIN of money already taken could not be booked (MCID=%d, MonVal=%0.3f, result %" PRId64
                 "). The station is locked for the attendant.",
                 static_cast<int>(moneyType), money, result);
            mpClient->GetLocks().Lock(LOCK_GENERAL);
        }
        if (result == 0) {
            // The database step itself failed (not a refusal of the money): said all the same.
            Logf(LOG_ERROR, LogCode(), "Payin. The booking of MCID=%d, MonVal=%0.3f was not committed",
                 static_cast<int>(moneyType), money);
            AddEvent("Payin:ERROR:DB Failure?", GameEvent::ERROR);
            game::PostAction("OnErrorPayIN", 0);
        }
        return result != 0 ? result : -1;
    }

    mLastMoneyType = moneyType;
    mLastMoneyAmount = creditValue;
    if (creditsOut)
        *creditsOut = creditValue;
    const std::string currency = Currency();
    if (confirm == 0) {
        const std::string pending = credit::PendingPayinEvent(moneyType, moneyId, MoneyTextOf(money), currency);
        if (!pending.empty())
            AddEvent(pending, GameEvent::PAYMENT);
        Logf(LOG_INFO, LogCode(), "Payin pending, waiting confirmation. TrID: %" PRId64, moneyId);
        mPendingPayinId = moneyId;
        return moneyId;
    }
    const int64_t after = GetCredits().Sum();
    if (const char* label = credit::PayinLabel(moneyType))
        AddEvent(label + MoneyTextOf(money) + " " + currency + credit::PayinEnding(moneyType), GameEvent::PAYMENT);
    AddEvent("Payin:Before: " + MoneyText(before) + " " + currency + " After: " + MoneyText(after) + " " + currency,
             GameEvent::PAYMENT);
    AddEvent("", GameEvent::SEPARATOR);
    game::PostAction("ForceHistoryImageInCurrentGame", 0);
    SendAlarm(false, creditValue, MoneyTextOf(money));
    mLastPayinCredits = creditValue;
    Logf(LOG_INFO, LogCode(), "Payin OK. TrID=%" PRId64 ". Assigned %" PRId64 " %s(CreBef=%" PRId64 ", CreAft=%" PRId64 ").",
         moneyId, creditValue, CreditWord().c_str(), before, after);
    game::PostAction("OnPayInCompleted", creditValue);
    NoteCredits();
    return 0;
}

int64_t TStandaloneBalanceManager::ConfirmPayIN(int64_t moneyId, bool bookMeters, const credit::JoinedWork& also)
{
    if (moneyId <= 0 || !mpClient || !mpCounters) {
        Logf(LOG_ERROR, LogCode(), "Confirm Payin. Can not confirm MoneyID:%" PRId64, moneyId);
        game::PostAction("OnErrorPayIN", 0);
        return -1;
    }
    std::lock_guard<std::mutex> one(mConfirmMutex);
    int error = 0;
    int64_t creditValue = -1;
    int32_t moneyType = 0;
    int64_t before = 0;
    bool creditCheckFailed = false;
    const bool committed = RunMoneyTask([&](TGameDBSrv* p, ledgertask::Stmt&, ledgertask::Tr&) {
        creditValue = -1;
        moneyType = 0;
        creditCheckFailed = false;
        RefreshInTask();
        before = GetCredits().Sum();
        int64_t value = -1;
        int32_t type = 0;
        error = p->MoneyConfirm(static_cast<uint64_t>(moneyId), &value, &type);
        creditValue = value;
        moneyType = type;
        if (error != 0)
            return;   // nothing was booked: the transaction ends normally
        RefreshInTask();
        const int64_t after = GetCredits().Sum();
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
        return -1;
    }
    if (error != 0) {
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
        return -1;
    }
    int64_t expected = moneyId;
    mPendingPayinId.compare_exchange_strong(expected, 0);
    mConfirmRetryDue = false;
    const std::string currency = Currency();
    const int64_t after = GetCredits().Sum();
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
    return creditValue;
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
