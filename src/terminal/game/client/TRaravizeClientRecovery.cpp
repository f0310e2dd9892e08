// Recovery of the round the station is still registered in after a restart (or when an error
// state hands the round back): the saved bets put back on the board as the round's committed
// bets, or given back to the player's credit, and whether the round's win was already paid.
//
// The bets are put back through the ordinary placement, with the limit checks off and the
// player's credit replaced by a large temporary amount, so that every saved bet finds its cell.
// The placement passes the lock check for the duration instead of releasing the locks, so that
// the lock table, its actions and everyone following it never see a station that was unlocked.
// Whether the round's bets were debited is read from the round's credit transfers: bets saved but
// never committed (the station stopped in between) are committed now, before a win is paid on
// them, and credit kinds come back as they were staked.
#include "game/client/TRaravizeClient.h"

#include "db/RollbackTransaction.h"
#include "db/SqlBind.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "game/GameServices.h"
#include "game/bets/TBets.h"
#include "game/client/TRaravizeClientPrivate.h"
#include "game/credit/MoneyCodes.h"
#include "game/credit/TBalanceManager.h"

using credit::CreditArray;

using gameclient::L;

namespace {

constexpr int kReadFailed = -1;

} // namespace

bool TRaravizeClient::WereWinsHandled(uint64_t gameId)
{
    if (gameId == 0)
        return true;
    const std::string station = StationId();
    const int64_t answer =
        RunDB([&](TRaravizeDBSrv* p) -> int64_t { return p->GetWinCreditForGame(station, gameId); }, 0);
    if (answer == 0)
        return false;
    TBalanceManager* ledger = GetBalanceManager();
    return ledger ? !ledger->IsWinPending(gameId) : true;
}

bool TRaravizeClient::ReadCommittedBets(int64_t gameId, CreditArray* committed)
{
    const std::string station = StationId();
    CreditArray sent;
    bool unknownType = false;
    const int64_t ok = RunDB(
        [&](TRaravizeDBSrv* p) -> int64_t {
            sent.Clear();
            sqlbind::Run(p->statement,
                         "select CREDIT_TYPE, sum(CREDIT_VALUE) from CREDIT_TRANSFERS "
                         "where GAME_ID = ? and FROM_IP = ? and TO_IP = 'RARAVIZE' group by CREDIT_TYPE",
                         gameId, station);
            while (p->statement->Fetch()) {
                int32_t type = 0;
                int64_t value = 0;
                p->statement->Get(1, type);
                p->statement->Get(2, value);
                const int kind = credit::CreditTypeKind(type);
                if (kind < 0) {
                    unknownType = true;
                    continue;
                }
                sent.Ref(kind) += value;
            }
            return 1;
        },
        0);
    if (ok != 1) {
        Logf(LOG_ERROR, gameId, "Recover: can not read the bet transfers of game(%ld)", L(gameId));
        return false;
    }
    if (unknownType)
        Logf(LOG_WARN, gameId, "Recover: game(%ld) has bet transfers of a credit type the station does not book", L(gameId));
    *committed = sent;
    return true;
}

int TRaravizeClient::RestoreSavedBets(const CreditArray& temp, int64_t* creditsOnTable, int64_t* total)
{
    TBalanceManager* ledger = GetBalanceManager();
    if (!ledger || !mBets)
        return kReadFailed;
    const int64_t gameId = mRegisteredGameId.load();
    const CreditArray kept = ledger->GetCredits();
    ledger->SetCredits(temp);
    mBetsOpen.store(true);
    mRecoveryPlacement.store(true);
    mBets->DisableChecks();

    const std::string station = StationId();
    int64_t onTable = 0;
    int64_t amount = 0;
    const int answer = static_cast<int>(RunDB(
        [&](TRaravizeDBSrv* p) -> int64_t {
            return p->RestoreClientBets(station, static_cast<uint64_t>(gameId), &onTable, &amount);
        },
        kReadFailed));

    mBets->EnableChecks();
    mRecoveryPlacement.store(false);
    ledger->SetCredits(kept);
    if (creditsOnTable)
        *creditsOnTable = onTable;
    if (total)
        *total = amount;
    return answer;
}

void TRaravizeClient::VoidSavedBets(int64_t gameId, int64_t amount, const char* why)
{
    Logf(LOG_CRITICAL, gameId,
         "Recover: bets of game(%ld) (%ld credits) were saved but never debited and %s; they are void.", L(gameId),
         L(amount), why);
    AddGameEvent("Recover:Bets " + std::to_string(amount) + " of game " + std::to_string(gameId) +
                     " were never debited; bets void.",
                 GameEvent::ERROR, 0);
    ClearTable();
    if (TBalanceManager* ledger = GetBalanceManager())
        if (ledger->GetActiveRoundId() == static_cast<uint64_t>(gameId) && ledger->GetCommittedBets().IsZero())
            ledger->ResetRound();
    if (DeleteSavedBets(gameId) != 0)
        Logf(LOG_CRITICAL, gameId, "Can not delete saved bets for game(%ld)", L(gameId));
}

bool TRaravizeClient::CommitRecoveredBets(int64_t gameId, int64_t amount)
{
    TBalanceManager* ledger = GetBalanceManager();
    ledger->ClearTableBets();
    const int64_t uncovered = ledger->AddBet(amount, false);
    if (uncovered != 0) {
        VoidSavedBets(gameId, amount, "the credit no longer covers them");
        return false;
    }
    if (!ledger->CommitBets("Raravize", static_cast<uint64_t>(gameId))) {
        VoidSavedBets(gameId, amount, "the commit was refused");
        return false;
    }
    Logf(LOG_WARN, gameId, "Recover: bets of game(%ld) (%ld credits) had not been debited; debited now.", L(gameId),
         L(amount));
    AddGameEvent("Recover:Bets " + std::to_string(amount) + " debited.", GameEvent::INFO, 0);
    return true;
}

int TRaravizeClient::RecoverBets()
{
    if (mKioskMode.load())
        return 0;
    TBalanceManager* ledger = GetBalanceManager();
    if (!ledger || !mBets)
        return kReadFailed;
    const int64_t gameId = mRegisteredGameId.load();
    AddGameEvent("Recover:Restoring bets placement for game " + std::to_string(gameId) + " if any..", GameEvent::INFO, 0);

    int64_t amount = 0;
    const int answer = RestoreSavedBets(CreditArray(credit::CASHABLE, kRecoverCredit), nullptr, &amount);
    mBetsOpen.store(false);
    if (answer != 0) {
        if (answer < 0) {
            Logf(LOG_WARN, gameId, "Error reading bets from database for game(%ld).", L(gameId));
            AddGameEvent("Recover:Error reading bets from DB.", GameEvent::ERROR, 0);
        } else {
            AddGameEvent("Recover:No bets in DB.", GameEvent::INFO, 0);
        }
        AddGameEvent("", GameEvent::SEPARATOR, 0);
        return answer;
    }

    // The bets lie on the board; the table bets they made were taken from the temporary credit.
    // What the round really staked, kind by kind, is what its transfers show.
    CreditArray committed;
    if (!ReadCommittedBets(gameId, &committed)) {
        ClearTable();
        AddGameEvent("Recover:Error reading bets from DB.", GameEvent::ERROR, 0);
        AddGameEvent("", GameEvent::SEPARATOR, 0);
        return kReadFailed;
    }
    if (committed.IsZero()) {
        if (!CommitRecoveredBets(gameId, amount)) {
            AddGameEvent("", GameEvent::SEPARATOR, 0);
            return 1;
        }
    } else {
        if (committed.Sum() != amount)
            Logf(LOG_WARN, gameId, "Recover: saved bets of game(%ld) are %ld credits, its transfers show %ld", L(gameId),
                 L(amount), L(committed.Sum()));
        // As after a commit: nothing lies on the table, the round holds the committed bets.
        ledger->ClearTableBets();
        ledger->RestoreRound(static_cast<uint64_t>(gameId), committed);
    }
    mGuiBetCredit.store(ledger->GetBets(false).Sum());
    AddGameEvent("Recover:Bets(" + std::to_string(GetBetCredit()) + " " + GetCreditName(true) + ") placed to playboard.",
                 GameEvent::INFO, 0);
    AddGameEvent("", GameEvent::SEPARATOR, 0);
    return 0;
}

void TRaravizeClient::TellBetsGivenBack(int64_t credits)
{
    // The round given back won nothing: what the screens show as the round's win (WIN, LAST WIN)
    // is not the round before's any longer. The layouts let go of the win they latched on the
    // action.
    lastWin.store(0);
    ClearWonCredit();
    game::PostAction("ClientBetsGivenBack", credits);
}

int TRaravizeClient::RestoreBetsCredit(bool keepOnBoard)
{
    TBalanceManager* ledger = GetBalanceManager();
    if (!ledger || !mBets)
        return kReadFailed;
    const int64_t gameId = mRegisteredGameId.load();
    AddGameEvent("Recover:Restoring bet credit for game " + std::to_string(gameId) + " if any..", GameEvent::INFO, 0);

    const bool wasOpen = mBetsOpen.load();
    int64_t onTable = 0;
    int64_t amount = 0;
    const int answer = RestoreSavedBets(CreditArray(credit::SUM, kRestoreCredit), &onTable, &amount);
    mBetsOpen.store(wasOpen);
    if (answer != 0) {
        ClearTable();
        if (answer < 0) {
            Logf(LOG_WARN, gameId, "Error reading bets from database for game(%ld); result=%d.", L(gameId), answer);
            AddGameEvent("Recover:Error reading bets for game " + std::to_string(gameId) + ".", GameEvent::ERROR, 0);
        } else {
            AddGameEvent("Recover:No bets for game " + std::to_string(gameId) + ".", GameEvent::INFO, 0);
        }
        AddGameEvent("", GameEvent::SEPARATOR, 0);
        // No saved bets to give back. Bets placed but never debited (the round ended before its
        // close of bets) went back to the credit when the round was prepared again; with the round
        // given up they do not come back on the board, and the player is told why the chips went.
        const int64_t returned = mUndebitedBetsReturned.exchange(0);
        if (!keepOnBoard && returned > 0)
            TellBetsGivenBack(returned);
        return answer;
    }

    const int64_t restored = mBets->GetTotalBet();
    CreditArray committed;
    if (!ReadCommittedBets(gameId, &committed)) {
        ClearTable();
        AddGameEvent("Recover:Error reading bets for game " + std::to_string(gameId) + ".", GameEvent::ERROR, 0);
        AddGameEvent("", GameEvent::SEPARATOR, 0);
        return kReadFailed;
    }
    // The table bets of the placement came from the temporary credit; the bets that stay on the
    // board are put on the table again from the real credit below.
    ledger->ClearTableBets();
    auto keepBoardOrClear = [&]() {
        if (!keepOnBoard || ledger->AddBet(restored, false) != 0)
            ClearTable();
    };

    if (committed.IsZero()) {
        // Saved but never debited: there is nothing to give back.
        keepBoardOrClear();
        if (DeleteSavedBets(gameId) != 0)
            Logf(LOG_CRITICAL, gameId, "Can not delete saved bets for game(%ld)", L(gameId));
        Logf(LOG_WARN, gameId, "Recover: bets of game(%ld) (%ld credits) were never debited; no credit to give back.",
             L(gameId), L(restored));
        AddGameEvent("Recover:Bets of game " + std::to_string(gameId) + " were never debited.", GameEvent::INFO, 0);
        AddGameEvent("", GameEvent::SEPARATOR, 0);
        return 0;
    }

    if (!keepOnBoard)
        ClearTable();
    ledger->RestoreRound(static_cast<uint64_t>(gameId), committed);
    // The credit given back counts in the win meters, in the give-back's own transaction (the
    // round's bets stay counted as bets), so every meter group and the transfers agree.
    // Told by the ledger in the give-back's transaction, and only when credit went back now: a
    // row left saved by a stop after an earlier give-back finds the bets given back already.
    int64_t givenBackNow = 0;
    const credit::JoinedWork countGivenBack = [this, &givenBackNow](int64_t credits) {
        CountWin(credits);
        givenBackNow = credits;
    };
    if (!ledger->RestoreBets(onTable, committed, countGivenBack)) {
        if (keepOnBoard)
            ClearTable();
        return 1;
    }
    if (keepOnBoard)
        keepBoardOrClear();
    // The round ended without a win: WIN and LAST WIN no longer show the round before's.
    lastWin.store(0);
    ClearWonCredit();
    if (DeleteSavedBets(gameId) != 0)
        Logf(LOG_CRITICAL, gameId, "Can not delete saved bets for game(%ld)", L(gameId));
    if (givenBackNow > 0) {
        Logf(LOG_INFO, gameId, "%ld Bet credit from game(%ld) was restored to player balance.", L(restored),
             L(gameId));
        AddGameEvent("Recover:Bet credit " + std::to_string(restored) + " was restored to player balance.",
                     GameEvent::INFO, 0);
    } else {
        Logf(LOG_INFO, gameId,
             "Bet credit from game(%ld) had been restored to player balance before; nothing restored again.",
             L(gameId));
        AddGameEvent("Recover:Bet credit of game " + std::to_string(gameId) + " was restored before.", GameEvent::INFO,
                     0);
    }
    AddGameEvent("", GameEvent::SEPARATOR, 0);
    if (!keepOnBoard || mBets->GetTotalBet() == 0)
        // The chips are gone from the board and the credit grew: the player is told why.
        TellBetsGivenBack(restored);
    return 0;
}
