// The station's side of a round: registration, betting open, saving and committing the bets at
// the close of betting, win calculation and pay-in, unregistration, and the possible wins sent to
// the master.
#include "game/client/TRaravizeClient.h"

#include <algorithm>
#include <limits>

#include "db/RollbackTransaction.h"
#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "game/GameServices.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/IBoardGraphics.h"
#include "game/client/TRaravizeClientPrivate.h"
#include "game/credit/TBalanceManager.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "lang/TLangMessages.h"

using gameclient::L;

namespace {

// Answers of the bets-history save.
constexpr int kSaveOk = 0;
constexpr int kSaveWriteFailed = -2;
constexpr int kSaveError = -4;
constexpr int kSaveTooLate = -5;
// SaveBets' own answers for the other refusals.
constexpr int kSaveBelowTableMinimum = 1;
constexpr int kSaveCommitRefused = -6;

// Money (credits x money coefficient / credit coefficient) in hundredths, rounded to the nearest:
// the master must see the cents the station will pay, not a value one below after a floating-point
// product was cut.
int64_t CreditsToCents(int64_t credits, int64_t creditCoefficient, int64_t moneyCoefficient)
{
    if (creditCoefficient <= 0)
        return 0;
    const __int128 numerator = static_cast<__int128>(credits) * moneyCoefficient * 100;
    const __int128 half = creditCoefficient / 2;
    const __int128 cents = numerator >= 0 ? (numerator + half) / creditCoefficient
                                          : -((-numerator + half) / creditCoefficient);
    return static_cast<int64_t>(cents);
}

} // namespace

int TRaravizeClient::RegisterClient(int64_t gameId)
{
    TBalanceManager* ledger = GetBalanceManager();
    // The registration row holds a 32-bit credit figure (for the master's overview only).
    const int64_t available =
        std::clamp<int64_t>(ledger ? ledger->GetAvailableCredits().Sum() : 0, 0, std::numeric_limits<int32_t>::max());
    auto* lang = game::FindModuleAs<TLangMessages>("LangMessages1");
    const int language = lang ? lang->GetCurrentLanguage() : -1;
    const std::string station = StationId();
    const int answer = static_cast<int>(RunDB(
        [&](TRaravizeDBSrv* p) -> int64_t {
            return p->RegisterClient(station, static_cast<uint64_t>(gameId), static_cast<int>(available), language);
        },
        kRegistrationStepFailed));
    if (answer == kRegistrationStepFailed || answer == kNoDatabaseAnswer) {
        // The step failed or was not run (no database): that says nothing about a registration.
        Logf(LOG_ERROR, gameId, "Registration in game %ld got no answer from the database (CODE:%d); not registered yet.",
             L(gameId), answer);
        return kRegistrationStepFailed;
    }
    if (answer != 0) {
        Logf(LOG_ERROR, gameId, "Trying to register in game %ld, but seems that I am(%s) already registred in %ld! Return CODE:%d",
             L(gameId), station.c_str(), L(mRegisteredGameId.load()), answer);
        return -3;
    }
    if (mFirstRegistration) {
        mFirstRegistration = 0;
        game::PostAction("VirtualCreditSelectShow", 0);
    }
    mWonCredit.store(0);
    mRegisteredGameId.store(gameId);
    return 0;
}

int TRaravizeClient::UnregisterClient(int64_t gameId)
{
    if (gameId != mRegisteredGameId.load())
        Logf(LOG_WARN, gameId, "Trying to unregister from game %ld, should be %ld. Trying to unregister anyway...",
             L(gameId), L(mRegisteredGameId.load()));
    const std::string station = StationId();
    const int answer = static_cast<int>(RunDB(
        [&](TRaravizeDBSrv* p) -> int64_t { return p->UnregisterClient(station, static_cast<uint64_t>(gameId)); },
        kRegistrationStepFailed));
    // -2 (and the database's 1) mean the station was not registered there: nothing left to undo.
    if (answer == 0 || answer == -2 || answer == 1) {
        mRegisteredGameId.store(0);
        return 0;
    }
    return answer;
}

int TRaravizeClient::PrepareNewGame()
{
    if (!mKioskMode.load())
        ClearUndoHistory();
    finalsPending.store(false);
    magicRingPending.store(false);
    snakePending.store(false);
    if (TBalanceManager* ledger = GetBalanceManager())
        ledger->RememberAvailableCredits();
    mBetsOpenBalance.store(-1);
    mBetsCloseBalance.store(-1);
    finishedBalance.store(-1);
    tableBetValue.store(0);
    tableWinValue.store(0);
    mUndebitedBetsReturned.store(0);
    if (mKioskMode.load())
        return 0;
    if (TBalanceManager* ledger = GetBalanceManager())
        mUndebitedBetsReturned.store(ledger->GetBets(true).Sum());
    ClearBetCredit();
    if (!mBets)
        return 1;
    mBets->ClearWins();
    return mBets->MoveBetsToLastGame();
}

void TRaravizeClient::CloseBetsUnlessKiosk()
{
    mBetsOpen.store(mKioskMode.load());
}

void TRaravizeClient::OnBetsOpen()
{
    if (mBetsOpen.load())
        return;
    AddTimedOneShot(&TAnyGameClient::ClearGuiBetCredit, "TRaravizeClient::ClearGuiBetCredit, 4000");
    AddTimedOneShot(&TAnyGameClient::ClearWonCredit, "TRaravizeClient::ClearWonCredit, 4000");
    TBalanceManager* ledger = GetBalanceManager();
    const int64_t credits = ledger ? ledger->GetCredits().Sum() : 0;
    const int64_t available = ledger ? ledger->GetAvailableCredits().Sum() : 0;
    AddGameEvent("BetsOpen:GameID: " + std::to_string(mRegisteredGameId.load()), GameEvent::INFO, 0);
    AddGameEvent("BetsOpen:Time: " + DateTimeText(), GameEvent::INFO, 0);
    AddGameEvent("BetsOpen:Balance: " + MoneyText(credits), GameEvent::BALANCE, static_cast<int32_t>(available));
    AddGameEvent("", GameEvent::SEPARATOR, 0);
    mBetsOpenBalance.store(credits);
    mBetsOpen.store(true);
}

void TRaravizeClient::ClearTable()
{
    game::PostAction("ClientClearBets", 0);
    if (mBets)
        mBets->ClearBets();
    DeferToBoard([](IBoardGraphics& board) { board.ClearAllChips(); });
    // No chip is left to place where the player last touched: the cursor's chip goes too (else it
    // stays on that cell, into the next round, as if a bet lay there).
    SetCursor(-1, -1);
    ClearBetCredit();
}

int TRaravizeClient::SaveBets()
{
    if (mKioskMode.load())
        return 0;
    TBalanceManager* ledger = GetBalanceManager();
    if (!ledger || !mBets)
        return kSaveError;
    const int64_t gameId = mRegisteredGameId.load();
    const int64_t tableBets = ledger->GetBets(true).Sum();
    const int64_t available = ledger->GetAvailableCredits().Sum();
    mBetsCloseBalance.store(available);

    AddGameEvent("BetsClose:GameID: " + std::to_string(gameId), GameEvent::INFO, 0);
    AddGameEvent("BetsClose:Time: " + DateTimeText(), GameEvent::INFO, 0);
    AddGameEvent("BetsClose:PlayerBET: " + MoneyText(tableBets), GameEvent::INFO, static_cast<int32_t>(tableBets));
    AddGameEvent("BetsClose:Balance: " + MoneyText(available), GameEvent::BALANCE, static_cast<int32_t>(available));

    SetCursor(-1, -1);
    RecordGameHistory(gameId);
    tableBetValue.store(tableBets);

    if (tableBets <= 0) {
        AddGameEvent("", GameEvent::SEPARATOR, 0);
        return 0;
    }

    // The stake's table minimum is in virtual credits; the table bets are credits.
    const TBetStake* stake = mBets->GetCurrentStake();
    const int64_t minimum = stake ? FromVirtualCredits(stake->playboardMin) : 0;
    if (tableBets < minimum) {
        Logf(LOG_CRITICAL, gameId, "SaveBets, minimal bet not reached by player(%ld<%ld).  Bets cleared.", L(tableBets),
             L(minimum));
        AddGameEvent("BetsClose:ERROR:Player did not reach table min bet(" + std::to_string(tableBets) + "<" +
                         std::to_string(minimum) + ").",
                     GameEvent::ERROR, 0);
        AddGameEvent("BetsClose:ERROR:Bets were restored to player balance.", GameEvent::ERROR, 0);
        AddGameEvent("", GameEvent::SEPARATOR, 0);
        ClearTable();
        game::PostAction("ClientBetsTableMINLimited", 0);
        return kSaveBelowTableMinimum;
    }

    const int64_t total = mBets->GetTotalBet();
    const std::string station = StationId();
    const int lateSeconds = static_cast<int>(mBetCloseCheckSeconds);
    int answer = kSaveError;
    RunDB(
        [&](TRaravizeDBSrv* p) -> int64_t {
            const int r = p->SaveClientBets(station, static_cast<uint64_t>(gameId), available, lateSeconds);
            switch (r) {
            case kSaveOk:
                Logf(LOG_SILENT, gameId, "Saved bets to database for game(%ld); amount=%ld credits.", L(gameId),
                     L(total));
                answer = kSaveOk;
                return 0;
            case kSaveWriteFailed:
                Logf(LOG_CRITICAL, gameId, "SaveBets. Can not save client bets. Result=%d", r);
                answer = kSaveWriteFailed;
                return r;
            case kSaveTooLate:
                Logf(LOG_SILENT, gameId,
                     "TOO LATE(%lds) for saving bets history in game(%ld). Clearing table(%ld credits)! Someone may be "
                     "cheating.",
                     L(lateSeconds), L(gameId), L(total));
                answer = kSaveTooLate;
                throw RollbackTransaction("too late");
            case kSaveError:
                Logf(LOG_SILENT, gameId, "General error while saving bets history in game(%ld). Clearing table(%ld credits)!",
                     L(gameId), L(total));
                answer = kSaveError;
                throw RollbackTransaction("error saving bets");
            default:
                answer = kSaveError;
                throw RollbackTransaction("unknown error");
            }
        },
        kSaveError);

    if (answer != kSaveOk) {
        Logf(LOG_SILENT, gameId, "Saving bets history returned error(%d). Clearing table(%ld credits)!", answer, L(total));
        if (answer == kSaveTooLate) {
            AddDeferredGameEvent("BetsClose:ERROR:TOO LATE for placing bets in game " + std::to_string(gameId),
                                 GameEvent::ERROR, 0);
            AddDeferredGameEvent("BetsClose:ERROR:Clearing all bets. Someone may be cheating!!", GameEvent::ERROR, 0);
            AddDeferredGameEvent("", GameEvent::SEPARATOR, 0);
            game::PostAction("ClientBetsTooLate", 0);
        }
        ClearTable();
        return answer;
    }

    if (!ledger->CommitBets("Raravize", static_cast<uint64_t>(gameId))) {
        Logf(LOG_SILENT, gameId, "Error while commiting bets in game(%ld). Clearing table(%ld credits)!", L(gameId),
             L(total));
        ClearTable();
        if (ledger->HasBookingsInDoubt()) {
            // The commit's answer was lost with the database link: the bets may be debited. The
            // saved bets stay for the round's recovery, which reads what the database holds once
            // it is back (debited or not) and settles the round from there; the round in memory
            // is left to it.
            Logf(LOG_CRITICAL, gameId,
                 "SaveBets. Whether the bets of game(%ld) were debited is not known yet (the database link broke); "
                 "the round is recovered once the database answers.",
                 L(gameId));
            ledger->ResetRound();
            return kSaveCommitRefused;
        }
        if (DeleteSavedBets(gameId) != 0)
            Logf(LOG_CRITICAL, gameId, "Can not delete bets history on commit bets error for game(%ld)", L(gameId));
        return kSaveCommitRefused;
    }
    AddDeferredGameEvent("", GameEvent::SEPARATOR, 0);
    game::PostAction("ClientAfterBet", 0);
    return 0;
}

bool TRaravizeClient::IsRoundHeldForDatabase()
{
    if (mDBManager && !mDBManager->IsConnected() && !mDBManager->IsClosedOnPurpose())
        return true;
    TBalanceManager* ledger = GetBalanceManager();
    return ledger && ledger->HasBookingsInDoubt();
}

int TRaravizeClient::DeleteSavedBets(int64_t gameId)
{
    const std::string station = StationId();
    return static_cast<int>(RunDB(
        [&](TRaravizeDBSrv* p) -> int64_t { return p->DeleteClientBets(station, static_cast<uint64_t>(gameId)); },
        kDeleteStepFailed));
}

int64_t TRaravizeClient::CalculateWins(int winNumber)
{
    if (mKioskMode.load())
        return 0;
    TBalanceManager* ledger = GetBalanceManager();
    if (!ledger || !mBets)
        return kWinUnknownNumber;
    const int64_t gameId = mRegisteredGameId.load();

    const int64_t win = mBets->CalculateWins(winNumber);
    // A number the board does not know gives no win at all: paying "nothing" would close the
    // round as settled. The round stays open (bets committed, registration kept) for recovery.
    if (win < 0) {
        Logf(LOG_CRITICAL, gameId, "CalculateWins. No win can be computed for winning number %d in game(%ld) (result %ld).",
             winNumber, L(gameId), L(win));
        AddGameEvent("GameFinish:ERROR:Invalid winning number " + std::to_string(winNumber), GameEvent::ERROR, 0);
        return kWinUnknownNumber;
    }
    mWonCredit.store(win);
    tableWinValue.store(win);

    finishedBalance.store(ledger->GetCredits().Sum());
    lastWin.store(win);
    // Only a round with a bet is a game played, won or lost; one the station only watched counts
    // in no game meter (else games lost ran ahead of games played on every idle round).
    const bool played = !ledger->GetCommittedBets().IsZero();
    lastGameBet.store(GetBetCredit());
    ClearBetCredit();

    const int64_t paid = ledger->WinCreditsPayin("Raravize", win, static_cast<uint64_t>(gameId));
    if (paid < 0) {
        Logf(LOG_CRITICAL, gameId, "CalculateWins. Can not execute transfer_credit for wins. Result=%ld", L(paid));
        if (IsRoundHeldForDatabase()) {
            // Not paid for want of the database, or paid and not told: the round's recovery reads
            // its transfers once the database answers and pays the win, or finds it paid. It puts
            // the saved bets on the board again, so the board is cleared for it.
            Logf(LOG_CRITICAL, gameId,
                 "CalculateWins. The win of game(%ld) is settled once the database answers (the round is recovered "
                 "then).",
                 L(gameId));
            ledger->ResetRound();
            ClearTable();
        }
        return paid;
    }
    if (GetViewCompatibility() == 0)
        Logf(LOG_WARN, gameId, "Some bets were placed that can not be displayed on current view(table/track).");

    RunDB(
        [&](TRaravizeDBSrv*) -> int64_t {
            if (played) CountGame();
            RefreshCredits(true);
            return 0;
        },
        0);

    AddGameEvent("GameFinish:GameID: " + std::to_string(gameId), GameEvent::INFO, 0);
    AddGameEvent("GameFinish:Time: " + DateTimeText(), GameEvent::INFO, 0);
    AddGameEvent("GameFinish:PlayerWIN: " + MoneyText(win), GameEvent::INFO, static_cast<int32_t>(win));
    // The ledger holds the paid win in the credit whether the poll is on (the reload above) or off
    // (the screen counting the win up): added once more here it would be counted twice.
    const int64_t available = ledger->GetAvailableCredits().Sum();
    finishedBalance.store(ledger->GetCredits().Sum());
    AddGameEvent("GameFinish:Balance: " + MoneyText(finishedBalance.load()), GameEvent::BALANCE,
                 static_cast<int32_t>(available));
    AddGameEvent("", GameEvent::SEPARATOR, 0);
    return ToVirtualCredits(win);
}

void TRaravizeClient::SendPossibleWins()
{
    if (!mBets)
        return;
    int64_t creditCoefficient = 1;
    int64_t moneyCoefficient = 1;
    GetCoefficients(&creditCoefficient, &moneyCoefficient);
    MasterWinValues wins{};
    for (int n = 0; n < static_cast<int>(wins.size()); ++n)
        wins[n] = CreditsToCents(mBets->ShowPossibleWins(n), creditCoefficient, moneyCoefficient);
    auto* registry = game::FindModuleAs<TRNGManager>("RNGManager1");
    MasterLinkPtr link = registry ? registry->GetCurrentLink() : nullptr;
    whclient_RegisterWinValues(link.get(), wins);
}
