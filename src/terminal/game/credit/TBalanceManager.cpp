#include "game/credit/TBalanceManager.h"

#include <algorithm>

#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "game/GameServices.h"

using credit::CreditArray;

namespace {

// The order in which a bet takes credit: restricted credit is played first, so that what the
// player can cash out stays on the credit as long as possible; a bet taken back returns to
// cashable credit first.
constexpr int kBetOrder[] = {credit::RESTRICTED, credit::NON_RESTRICTED, credit::CASHABLE};
constexpr int kRemoveOrder[] = {credit::CASHABLE, credit::NON_RESTRICTED, credit::RESTRICTED};

// Takes amount from source kind by kind in the order given, each kind as far as it goes; the part
// taken goes to part, the rest that no kind covered is returned.
int64_t Split(const CreditArray& source, int64_t amount, const int (&order)[3], CreditArray& part)
{
    int64_t remaining = amount;
    for (int kind : order) {
        const int64_t take = std::min(source.Get(kind), remaining);
        part.Ref(kind) = take;
        remaining -= take;
    }
    return remaining;
}

long L(int64_t v) { return static_cast<long>(v); }
long L(uint64_t v) { return static_cast<long>(v); }

} // namespace

TBalanceManager::TBalanceManager()
{
    wsfwk_sdl2::TAppParam* kiosk =
        game::GetOrSet("KIOSK_MODE", "0", "Kiosk Mode",
                       "If is kiosk mode enabled, bets are allowed without credit and we play with tickets.",
                       game::kReadLocalStoreGroup, true);
    mKioskMode = kiosk && kiosk->AsInt(0) != 0;
}

TBalanceManager::~TBalanceManager() = default;

CreditArray TBalanceManager::GetCredits() const
{
    CreditArray credits = mCredits.Get();
    if (mKioskMode) {
        credits.Clear();
        credits.Ref(credit::CASHABLE) = kKioskCredit;
    }
    return credits;
}

void TBalanceManager::SetCredits(const CreditArray& credits)
{
    ScopedLock lock(&mCredits);
    if (!mKioskMode)
        mCredits.Set(credits);
    if (mCreditListener)
        mCreditListener(GetCredits());
}

void TBalanceManager::SetCreditListener(CreditListener listener)
{
    ScopedLock lock(&mCredits);
    mCreditListener = std::move(listener);
    if (mCreditListener)
        mCreditListener(GetCredits());
}

CreditArray TBalanceManager::GetAvailableCredits() const
{
    return GetCredits() - mTableBets;
}

int64_t TBalanceManager::AddBet(int64_t amount, bool kiosk)
{
    CreditArray part;
    const int64_t remaining = Split(GetAvailableCredits(), amount, kBetOrder, part);
    if (remaining != 0) {
        if (!kiosk)
            return remaining;
        part.Ref(credit::CASHABLE) += remaining;
    }
    mTableBets += part;
    return 0;
}

int64_t TBalanceManager::RemoveBet(int64_t amount)
{
    CreditArray part;
    const int64_t remaining = Split(mTableBets, amount, kRemoveOrder, part);
    if (remaining != 0)
        return remaining;
    mTableBets -= part;
    return 0;
}

bool TBalanceManager::CommitBets(const std::string& gameName, uint64_t roundId)
{
    if (mActiveRoundId != 0) {
        Logf(LOG_CRITICAL, static_cast<int64_t>(mActiveRoundId),
             "Cannot commit bets because a game round(%ld) with commited bets(%ld) is already in progress!",
             L(mActiveRoundId), L(mCommittedBets.Sum()));
        return false;
    }
    if (roundId == 0) {
        Logf(LOG_CRITICAL, 0, "Cannot commit bets with game round ID 0!");
        return false;
    }
    mActiveRoundId = roundId;
    mCommittedBets = mTableBets;
    const bool result = _CommitBetsInternal(gameName, roundId);
    // A failed commit keeps the round open with nothing committed: only a win pay-in, a restore
    // or a reset closes it, so the round cannot be committed twice meanwhile.
    if (!result)
        mCommittedBets.Clear();
    return result;
}

void TBalanceManager::RestoreRound(uint64_t roundId, const CreditArray& bets)
{
    const int64_t code = static_cast<int64_t>(mActiveRoundId ? mActiveRoundId : roundId);
    if (mActiveRoundId == 0) {
        mActiveRoundId = roundId;
        mCommittedBets = bets;
        Logf(LOG_SILENT, code, "Restoring round %ld with bet %ld!", L(mActiveRoundId), L(mCommittedBets.Sum()));
    } else if (mActiveRoundId != roundId) {
        Logf(LOG_CRITICAL, code,
             "Cannot restore game round, bacause a game round %ld with bets %ld is already in progress!",
             L(mActiveRoundId), L(mCommittedBets.Sum()));
    } else if (bets != mCommittedBets) {
        Logf(LOG_WARN, code, "Attempted restore of already active game %ld with bets that don't match (%ld vs %ld)!",
             L(mActiveRoundId), L(mCommittedBets.Sum()), L(bets.Sum()));
    } else {
        Logf(LOG_PLAIN, code, "Re-attempting to play active game round %ld with bets %ld", L(mActiveRoundId),
             L(mCommittedBets.Sum()));
    }
}

bool TBalanceManager::RestoreBets(int64_t savedCredit, const CreditArray& savedBets, const credit::JoinedWork& also)
{
    if (mCommittedBets.IsZero() || mActiveRoundId == 0) {
        Logf(LOG_CRITICAL, static_cast<int64_t>(mActiveRoundId), "Cannot restore bets because there are none!");
        return false;
    }
    const bool result = _RestoreBetsInternal(mCommittedBets, savedCredit, savedBets, also);
    ResetRound();
    return result;
}

int64_t TBalanceManager::WinCreditsPayin(const std::string& winName, int64_t amount, uint64_t roundId,
                                         const credit::JoinedWork& also)
{
    const bool special = IsSpecialWin(winName);
    const int64_t code = static_cast<int64_t>(mActiveRoundId);
    // A negative win is an error of the win computation (a number the board does not know):
    // paying it would close the round as if it had been settled.
    if (amount < 0) {
        Logf(LOG_CRITICAL, code, "Cannot pay in win credits - invalid win amount %ld for game round %ld!", L(amount),
             L(roundId));
        return WIN_INVALID_AMOUNT;
    }
    int64_t result = WIN_PAID;
    if (!special && amount != 0) {
        if (mActiveRoundId == 0 && roundId != 0) {
            Logf(LOG_CRITICAL, code, "Cannot pay in win credits - no active game round!");
            result = WIN_NO_ACTIVE_ROUND;
        } else if (mActiveRoundId != 0 && roundId != 0 && roundId != mActiveRoundId) {
            Logf(LOG_CRITICAL, code, "Cannot pay in win credits - round %ld does not match unfinished gameround %ld!",
                 L(roundId), L(mActiveRoundId));
            result = WIN_OTHER_ROUND;
        }
    }
    if (result != WIN_PAID)
        return result;

    if (mCommittedBets.Sum() > 0 || special) {
        if (amount != 0 || special) {
            const int64_t credited =
                _WinCreditsPayinInternal(winName, amount, mActiveRoundId != 0 ? mActiveRoundId : roundId, also);
            result = credited == amount ? WIN_PAID : WIN_LEDGER_FAILED;
        }
    } else if (amount != 0) {
        Logf(LOG_INFO, code, "The bet for game round %ld is zero - not paying in win!", L(mActiveRoundId));
        result = WIN_NOTHING_COMMITTED;
    }
    if (special)
        return result;
    if (roundId == 0) {
        Logf(LOG_INFO, code, "Will not reset game round %d for unspecified gameID 0!", static_cast<int>(mActiveRoundId));
        return result;
    }
    if (mActiveRoundId != 0) {
        OnRoundPaid(amount);
        if (result == WIN_PAID)
            ResetRound();
    }
    return result;
}

void TBalanceManager::ResetRound()
{
    mCommittedBets.Clear();
    mActiveRoundId = 0;
}

bool TBalanceManager::IsSpecialWin(const std::string& winName)
{
    // A bonus spin's win is paid after the round's own win has closed the round.
    return winName == "External Bonus" || winName == "External Bonus Handpay" || winName == "Jackpot Win" ||
           winName == "Bonus Spin Win";
}
