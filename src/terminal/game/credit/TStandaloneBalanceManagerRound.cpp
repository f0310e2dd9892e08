// The stand-alone ledger's round bookings: the committed bets, the bets given back after a restart
// and the win transfers.
#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <map>
#include <memory>

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "game/GameServices.h"
#include "game/credit/IAdminKeyAccess.h"
#include "game/credit/ILedgerGame.h"
#include "game/credit/MoneyCodes.h"
#include "game/credit/TStandaloneBalanceManagerTask.h"
#include "game/meters/TCounterSystem.h"

using credit::CreditArray;
using credit::kGameAccount;

namespace {

// Meters of the round besides the bet and win groups.
constexpr CounterId kTotalRestrictedBets = 55;
constexpr CounterId kTotalNonRestrictedBets = 56;
constexpr CounterId kGamesPlayed = 300;
constexpr CounterId kGamesSincePowerUp = 303;
constexpr CounterId kGamesSinceDoorClosure = 304;
constexpr CounterId kMachinePaidExternalBonus = 561;
constexpr CounterId kMachinePaidProgressive = 563;
constexpr CounterId kMachinePaidPaytable = 565;

int64_t Total(const std::map<int32_t, int64_t>& byType)
{
    int64_t total = 0;
    for (const auto& [type, value] : byType)
        total += value;
    return total;
}

} // namespace

bool TStandaloneBalanceManager::_CommitBetsInternal(const std::string& gameName, uint64_t roundId)
{
    if (!mpClient || !mpCounters)
        return false;
    // The bets are taken as they lie now: a task run again after a lock conflict books the same
    // bets, and the table is cleared only once the booking committed.
    const CreditArray bets = GetBets(true);
    const std::string station = StationId();
    const std::string word = CreditWord();
    const struct {
        int kind;
        int32_t type;
        const char* name;
    } kinds[] = {{credit::CASHABLE, mpClient->GetCashableCreditType(), "cashable"},
                 {credit::NON_RESTRICTED, mpClient->GetNonRestrictedCreditType(), "non-restricted"},
                 {credit::RESTRICTED, mpClient->GetRestrictedCreditType(), "restricted"}};
    // The task owns copies of what it books: the main thread does not wait for it past its bound.
    const auto result = std::make_shared<int>(-4);
    const bool committed = RunOwnMoneyTask([this, result, kinds, bets, gameText = gameName, roundId,
                                            station, word](TGameDBSrv* p, ledgertask::Stmt&, ledgertask::Tr&) {
        ScopedLock lock(&GetCreditsProperty());
        *result = -4;
        for (const auto& k : kinds) {
            const int64_t value = bets.Get(k.kind);
            const int r = p->transfer_credit(gameText, roundId, station, kGameAccount, value, k.type);
            if (value <= 0 || r == 0)
                continue;
            const CreditArray credits = GetCreditsProperty().Get();
            AddEvent("BetsClose:ERROR:Player does not have enough " + std::string(k.name) + " " + word + ".",
                     GameEvent::ERROR, GetAvailableCredits().Sum());
            AddEvent("", GameEvent::SEPARATOR);
            if (k.kind == credit::CASHABLE)
                Logf(LOG_CRITICAL, static_cast<int64_t>(roundId),
                     "SaveBets. Can not execute transfer_credit for cashable bets(cBetCreditCashable=%" PRId64
                     "). Result=%d",
                     value, r);
            else if (k.kind == credit::NON_RESTRICTED)
                Logf(LOG_CRITICAL, static_cast<int64_t>(roundId),
                     "SaveBets. Can not execute transfer_credit for non-restricted bets(cBetCreditNonRestricted=%" PRId64
                     ", cCreditNonRestricted=%" PRId64 "). Result=%d",
                     value, credits.Get(credit::NON_RESTRICTED), r);
            else
                Logf(LOG_CRITICAL, static_cast<int64_t>(roundId),
                     "SaveBets. Can not execute transfer_credit for restricted bets(cBetCreditRestricted=%" PRId64
                     ", cCreditRestricted=%" PRId64 "). Result=%d",
                     value, credits.Get(credit::RESTRICTED), r);
            Logf(LOG_CRITICAL, static_cast<int64_t>(roundId), "SaveBets. Bets cleared...");
            *result = -6;
            throw RollbackTransaction("not enough credits");
        }
        // A meter that cannot be booked rolls the whole commit back (the booking throws).
        mpCounters->IncrementBetsCounters(static_cast<uint64_t>(bets.Sum()));
        mpCounters->IncrementCounter(kTotalRestrictedBets, bets.Get(credit::RESTRICTED));
        mpCounters->IncrementCounter(kTotalNonRestrictedBets, bets.Get(credit::NON_RESTRICTED));
        mpCounters->IncrementCounter(kGamesPlayed, 1);
        mpCounters->IncrementCounter(kGamesSincePowerUp, 1);
        mpCounters->IncrementCounter(kGamesSinceDoorClosure, 1);
        *result = 0;
    });
    if (!committed || *result != 0) {
        if (*result == 0)
            Logf(LOG_CRITICAL, static_cast<int64_t>(roundId), "SaveBets. The bets of round %" PRIu64
                 " were not booked; the commit was rolled back", roundId);
        mpClient->ClearBetCredit();
        return false;
    }
    mpClient->HoldGuiBetCredit();
    ClearTableBets();
    Refresh();
    return true;
}

bool TStandaloneBalanceManager::_RestoreBetsInternal(const CreditArray& committedBets, int64_t savedCredit,
                                                     const CreditArray& savedBets, const credit::JoinedWork& also)
{
    if (!mpClient)
        return false;
    const uint64_t round = GetActiveRoundId();
    const int64_t code = static_cast<int64_t>(round);
    const int64_t bets = committedBets.Sum();
    const std::string station = StationId();
    const std::string word = CreditWord();
    bool anyNegative = false;
    for (int kind = 0; kind < 6; ++kind)
        anyNegative = anyNegative || committedBets.Get(kind) < 0;
    // The credit types the round's bets can have been staked in.
    const int32_t types[] = {mpClient->GetCashableCreditType(), mpClient->GetNonRestrictedCreditType(),
                             mpClient->GetRestrictedCreditType()};
    mpClient->ClearBetCredit();

    bool ok = false;
    int64_t change = 0;
    int64_t available = 0;
    const bool committed = RunMoneyTask([&](TGameDBSrv* p, ledgertask::Stmt&, ledgertask::Tr& tr) {
        ok = false;
        // Only what the station really sent to the game account in this round comes back, each part
        // in the credit type it was staked in: restricted bets stay restricted, and bets that were
        // never booked are not paid out a second time.
        std::map<int32_t, int64_t> givenBack;
        if (!anyNegative && bets != 0) {
            const std::map<int32_t, int64_t> net = p->GetCreditTransfersByType(station, round);
            for (int32_t type : types) {
                const auto it = net.find(type);
                if (it == net.end() || it->second >= 0)
                    continue;
                const int r = p->transfer_credit("Raravize", round, kGameAccount, station, -it->second, type);
                if (r != 0) {
                    Logf(LOG_CRITICAL, code, "Restore: the bets of round %" PRIu64 " (%" PRId64
                         " of credit type %d) could not be given back. Result=%d",
                         round, -it->second, static_cast<int>(type), r);
                    throw RollbackTransaction("bets not given back");
                }
                givenBack[type] = -it->second;
            }
            // The give-back stays, whatever the check below finds, and with it what counts it (the
            // game client books it in the win meters): a stop cannot part the credit from its count.
            if (!givenBack.empty()) {
                if (also)
                    also(Total(givenBack));
                tr->CommitRetain();
            }
        }
        ReadBalanceInTask();
        // The round's change is read after the give-back: the bets are then no longer part of it.
        change = p->GetCreditTransfersForGame(station, round);
        available = GetAvailableCredits().Sum();
        // CREDITS_ON_TABLE holds the credit left beside the bets at their close: after the
        // give-back that credit, the round's change and the bets make the credit available now.
        // Rows saved by the builds that stored the bets on the table there hold the bets
        // themselves; they pass as well, so that their bets come back after an upgrade.
        const bool savedCreditLeftMatches = savedCredit + change + bets == available;
        const bool savedBetsMatch = savedCredit == bets;
        ok = (savedCreditLeftMatches || savedBetsMatch) && committedBets == savedBets;
        if (ok) {
            Logf(LOG_CRITICAL, code, "Credit check OK! AtBetsSave=%" PRId64 ", AtBetCreditUndo=%" PRId64
                 ", ChangeInGame=%" PRId64 ".", savedCredit, available, change);
            // The meters go on counting what the transfers hold: the round's bets stay counted as
            // bets (and the round as a game), the credit given back counts as paid out to the
            // player. No meter goes back: the host and the cabinet's counters read differences.
            return;
        }
        Logf(LOG_CRITICAL, code, "Credit check failed! AtBetsSave=%" PRId64 ", AtBetCreditUndo=%" PRId64
             ", ChangeInGame=%" PRId64 ".", savedCredit, available, change);
        AddEvent("Recover:Credit check failed!", GameEvent::ERROR);
        AddEvent("AtBetsSave=" + std::to_string(savedCredit) + " AtBetUndo=" + std::to_string(available),
                 GameEvent::INFO);
        AddEvent("Recover:CREDITS TAKEN BY MACHINE=" + std::to_string(bets) + ".", GameEvent::INFO);
        AddEvent("", GameEvent::SEPARATOR);
        Logf(LOG_CRITICAL, code, "%" PRId64 " %s taken by machine.", bets, word.c_str());
        // What was given back goes to the game account again, kind by kind, and counts as bet
        // again, in the same step: the meters follow the transfers both ways.
        std::map<int32_t, int64_t> takenAgain;
        for (const auto& [type, value] : givenBack) {
            const int r = p->transfer_credit("Raravize", round, station, kGameAccount, value, type);
            if (r != 0)
                Logf(LOG_CRITICAL, code, "Restore: %" PRId64 " of credit type %d could not be taken again. Result=%d",
                     value, static_cast<int>(type), r);
            else
                takenAgain[type] = value;
        }
        if (!takenAgain.empty() && mpCounters) {
            const auto part = [&takenAgain](int32_t type) {
                const auto it = takenAgain.find(type);
                return it == takenAgain.end() ? int64_t{0} : it->second;
            };
            mpCounters->IncrementBetsCounters(static_cast<uint64_t>(Total(takenAgain)));
            mpCounters->IncrementCounter(kTotalRestrictedBets, part(mpClient->GetRestrictedCreditType()));
            mpCounters->IncrementCounter(kTotalNonRestrictedBets, part(mpClient->GetNonRestrictedCreditType()));
        }
        if (!givenBack.empty())
            tr->CommitRetain();
        ReadBalanceInTask();
    });
    if (!committed)
        return false;
    Refresh();
    return ok;
}

int64_t TStandaloneBalanceManager::_WinCreditsPayinInternal(const std::string& winName, int64_t amount,
                                                             uint64_t roundId, const credit::JoinedWork& also)
{
    if (!mpClient || !mpCounters)
        return -1;
    const bool external = winName == "External Bonus" || winName == "External Bonus Handpay";
    const bool jackpot = winName == "Jackpot Win";
    const int64_t code = static_cast<int64_t>(roundId);
    const std::string word = CreditWord();
    const int64_t winLimit = mpClient->GetMaxWinLimit();
    const int64_t creditLimit = mpClient->GetMaxCredits();
    const int64_t credits = GetCredits().Sum();
    int64_t kept = 0;
    int64_t cashout = 0;
    if (winName == "External Bonus Handpay") {
        cashout = amount;
    } else if (amount != 0 && winLimit != 0 && amount >= winLimit) {
        Logf(LOG_INFO, code, "Won amount(%" PRId64 " %s) exceeds MaxWinLimit(%" PRId64 " %s).", amount, word.c_str(),
             winLimit, word.c_str());
        cashout = amount;
    } else if (amount != 0 && creditLimit != 0 && creditLimit < credits + amount) {
        Logf(LOG_INFO, code,
             "Credit balance(%" PRId64 " %s) exceeds MaxCreditsBalance(%" PRId64 " %s). Won amount is %" PRId64 " %s.",
             credits + amount, word.c_str(), creditLimit, word.c_str(), amount, word.c_str());
        // What the credit can still take stays, the rest goes to the cash-out; a credit already
        // above the limit keeps nothing of the win, and the cash-out never exceeds the win.
        kept = std::clamp<int64_t>(creditLimit - credits, 0, amount);
        cashout = amount - kept;
    } else {
        kept = amount;
    }

    const std::string transferName = external ? "External Bonus" : winName;
    const std::string station = StationId();
    const int32_t winType = mpClient->GetWinCreditType();
    // What of the win stays on the station counts as paid by the machine, by the kind of win.
    const CounterId keptMeter =
        jackpot ? kMachinePaidProgressive : (external ? kMachinePaidExternalBonus : kMachinePaidPaytable);
    // The task owns copies of what it books (the joined work too): the main thread does not wait
    // for it past its bound.
    const auto booked = std::make_shared<int>(-1);
    const bool committed = RunOwnMoneyTask([this, booked, amount, transferName, roundId, station, winType, kept,
                                            keptMeter, also](TGameDBSrv* p, ledgertask::Stmt&, ledgertask::Tr&) {
        *booked = -1;
        int r = mpCounters->IncrementWinsCounters(static_cast<uint64_t>(amount));
        r |= p->transfer_credit(transferName, roundId, kGameAccount, station, amount, winType);
        *booked = r;
        if (r != 0)
            throw RollbackTransaction("Error executing transfer");
        // Every meter of the win in the win's own transaction: a stop cannot separate them.
        if (kept != 0)
            mpCounters->IncrementCounter(keptMeter, kept);
        if (also)
            also(amount);
    });
    int result = *booked;
    if (committed)
        result = 0;
    else if (result == 0)
        result = -1;
    Logf(LOG_PLAIN, code, "Win transfer of %" PRId64 " ended with result %d", amount, result);
    if (result != 0)
        return -std::abs(static_cast<int64_t>(result));

    {
        ScopedLock lock(&GetCreditsProperty());
        const int kind = credit::CreditTypeKind(winType);
        if (kind < 0) {
            Logf(LOG_ERROR, code, "Unknown win credit type! (%d)", static_cast<int>(winType));
        } else {
            CreditArray now = GetCreditsProperty().Get();
            now.Ref(kind) += amount;
            SetCredits(now);
        }
    }
    if (cashout != 0) {
        Logf(LOG_PLAIN, code, "Starting cashout for %" PRId64 " credits", cashout);
        if (ActionHasHandler("ONLINE_CashoutLimit"))
            game::PostAction("ONLINE_CashoutLimit", cashout);
        else
            StartAttendantHandpay(-cashout, IAdminKeyAccess::HANDPAY_WIN, winName);
    }
    return amount;
}
