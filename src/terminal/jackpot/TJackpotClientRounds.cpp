// The jackpot client in the round: the bet hand-over, the win check, prize requests and wins.
#include "jackpot/TJackpotClient.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/IAdminKeyAccess.h"
#include "game/credit/MoneyCodes.h"
#include "game/credit/TBalanceManager.h"
#include "game/meters/TCounterSystem.h"
#include "jackpot/JackpotClientParts.h"

#include <cinttypes>
#include <cstdlib>
#include <vector>

using namespace jackpot_detail;

namespace {

constexpr uint32_t kHandpayLockId = 3;

// One level's answer to the bet task.
struct RoundBetAnswer {
    int level = 0;
    int64_t result = -4;
    std::string caption;
};

std::string RoundText(const char* name)
{
    wsfwk_sdl2::TAppParam* p = gApplication != nullptr ? gApplication->GetParam(name, 15) : nullptr;
    return p != nullptr && !p->IsNull() ? p->AsString() : std::string();
}

// "12.34" of 1234 cents, without floating point.
std::string CentsText(int64_t cents)
{
    char buf[40];
    const int64_t a = cents < 0 ? -cents : cents;
    std::snprintf(buf, sizeof buf, "%s%" PRId64 ".%02" PRId64, cents < 0 ? "-" : "", a / 100, a % 100);
    return buf;
}

} // namespace

// A prize request's answer.
struct TJackpotClient::Prize {
    int64_t status = -4;
    int64_t potCents = 0;
    std::string caption;
};

void TJackpotClient::AddOneShot(const std::string& label, unsigned ms, std::function<void()> call, bool anyEpoch)
{
    if (gApplication == nullptr)
        return;
    const AnswerGuard guard(mEpoch, anyEpoch);
    auto* task = new wsfwk_sdl2::TtthLambda(
        [guard, call = std::move(call)] {
            if (guard.Holds())
                call();
        },
        ms, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, label);
    task->SetRepeatCount(1);
    if (gApplication->AddTask(task, 0) == nullptr)
        delete task;
}

int TJackpotClient::OnBetsOpen()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLuckyNumber = -1;
    mLuckyLevel = 0;
    mBetsOpen = true;
    for (Level& l : mLevels) {
        l.showAnnounce = l.luckyWhileBetsOpen != 0;
        l.showLuckyHint = l.luckyWhileBetsOpen == 2;
    }
    return 0;
}

int TJackpotClient::OnBetsClosed()
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (Level& l : mLevels) {
        l.showAnnounce = true;
        l.showLuckyHint = false;
    }
    return 0;
}

int TJackpotClient::OnGameInitExit()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLuckyNumber = -1;
    mLuckyLevel = 0;
    mBetsOpen = false;
    return 0;
}

void TJackpotClient::OnBetsLeft()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mBetsOpen = false;
}

int TJackpotClient::OnPlayerBet()
{
    const unsigned delay = static_cast<unsigned>(random() % 200);
    AddOneShot("TJackpotClient::OnPlayerBetDelayed, (random()%200)", delay, [this] { OnPlayerBetDelayed(false); });
    return 0;
}

int TJackpotClient::OnPlayerBetDelayed(bool /*unused*/)
{
    TDBManager* db = mpJackpotDBManager.load();
    if (db == nullptr) {
        Logf(LOG_WARN, 0, "JACKPOT: No jackpot controller set!");
        return -1;
    }
    std::vector<int> levels;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (int i = 0; i < mEnabledLevels; ++i)
            if (mLevels[static_cast<size_t>(i)].winStatus <= 0)
                levels.push_back(i);
    }
    if (levels.empty())
        return 0;
    if (mClientName.empty()) {
        Logf(LOG_ERROR, mGameId, "Jackpot: no bet handed over: the station has no jackpot client name yet");
        return -1;
    }
    const int64_t betCents = (mpGameClient != nullptr ? mpGameClient->GetBetCredit() : 0) * CentsPerCredit();
    const std::string client = mClientName;
    auto task = [levels, client, betCents](TGameDBSrv* p, auto&, auto&) {
        std::vector<RoundBetAnswer> answers;
        for (int level : levels) {
            RoundBetAnswer a;
            a.level = level;
            a.result = p->jBet(LevelName(level), client, betCents, a.caption);
            answers.push_back(std::move(a));
        }
        return answers;
    };
    const AnswerGuard guard(mEpoch);
    auto then = [this, guard, levels, betCents](TaskOutcome outcome, const std::vector<RoundBetAnswer>& got) {
        std::vector<RoundBetAnswer> answers = got;
        if (outcome != TaskOutcome::Committed) {
            // Nothing of the bet stays in the jackpot database: the levels sit this round out.
            answers.clear();
            for (int level : levels)
                answers.push_back(RoundBetAnswer{level, -4, std::string()});
        }
        DeferToMain(guard, [this, answers, betCents] {
            for (const RoundBetAnswer& a : answers) {
                {
                    std::lock_guard<std::mutex> lock(mMutex);
                    mLevels[static_cast<size_t>(a.level)].betResult = a.result;
                    mLevels[static_cast<size_t>(a.level)].betCaption = a.caption;
                }
                Logf(kLogPlain, mGameId, "Jackpot(jBet - %s): Bet value: %" PRId64 ", Bet result: %" PRId64 ", Msg: %s",
                     LevelName(a.level).c_str(), betCents, a.result, a.caption.c_str());
            }
        });
    };
    db->Submit<TGameDBSrv, std::vector<RoundBetAnswer>>(task, std::vector<RoundBetAnswer>{}, then, false, true, true);
    return 0;
}

void TJackpotClient::OnWinsCalculate(const std::string& /*name*/, void* hActionData, void* /*unused*/)
{
    const int number = static_cast<int>(reinterpret_cast<intptr_t>(hActionData));
    mGameId = mpGameClient != nullptr ? mpGameClient->GetLogCode() : 0;
    mCommitRefusals = 0;
    const int enabled = GetEnabledLevels();
    for (int i = 0; i < enabled; ++i) {
        int64_t betResult = 0;
        int16_t winStatus = 0;
        int64_t mode = 0;
        int64_t minBet = 0;
        int32_t luckyLevel = 0;
        int32_t luckyNumber = -1;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            const Level& l = mLevels[static_cast<size_t>(i)];
            betResult = l.betResult;
            winStatus = l.winStatus;
            mode = l.mode;
            minBet = l.minBetCents;
            luckyLevel = mLuckyLevel;
            luckyNumber = mLuckyNumber;
        }
        if (winStatus > 0 || betResult != 0)
            continue;
        if (mode != 1) {
            WaitingPrize(0, i);
        } else if (luckyLevel == i + 1) {
            int x = 0;
            int y = 0;
            if (mpBets == nullptr || mpBets->GetNumberSpot(number, &x, &y) != 0) {
                Logf(LOG_DEBERROR, mGameId, "JackpotClient::OnWInsCalculate GetNumberXY() ERROR for number %d", number);
                return;
            }
            const int64_t betCents = static_cast<int64_t>(mpBets->GetBet(x, y)) * CentsPerCredit();
            Logf(LOG_SILENT, mGameId, "********prva = %" PRId64 ", druga=%" PRId64, betCents, minBet);
            Logf(LOG_SILENT, mGameId, "********(long)hActionData = %d, X=%d, Y=%d", number, x, y);
            const bool hit = luckyNumber >= 0 && luckyNumber <= 37 && luckyNumber == number && minBet >= 1 &&
                             betCents >= 1 && betCents >= minBet;
            WaitingPrize(hit ? 1 : 2, i);
        } else {
            Logf(LOG_SILENT, mGameId, "Jackpot Client - No jackpot game for LEVEL%d", i + 1);
            WaitingPrize(2, i);
        }
        std::lock_guard<std::mutex> lock(mMutex);
        mLevels[static_cast<size_t>(i)].betResult = -1;
    }
}

void TJackpotClient::WaitingPrize(int16_t winLoose, int level)
{
    if (mCommitRefusals.load() >= kMaxCommitRequests)
        return;
    if (!ValidLevel(level)) {
        Logf(kLogPlain, mGameId, "Wrong Jackpot Index!");
        return;
    }
    TDBManager* db = mpJackpotDBManager.load();
    if (db == nullptr) {
        Logf(LOG_WARN, 0, "JACKPOT: No jackpot controller set!");
        return;
    }
    if (GetMode(level) == 0 || GetMode(level) == 2)
        winLoose = 0;
    const int64_t betCredits = mpGameClient != nullptr ? mpGameClient->GetBetCredit() : 0;
    const std::string client = mClientName;
    auto task = [level, client, winLoose, betCredits](TGameDBSrv* p, auto&, auto&) {
        Prize prize;
        prize.status = p->jGamble(LevelName(level), client, winLoose, betCredits, prize.potCents, prize.caption);
        return prize;
    };
    const AnswerGuard guard(mEpoch, true);
    auto then = [this, guard, level, winLoose](TaskOutcome, const Prize& prize) {
        DeferToMain(guard, [this, level, winLoose, prize] {
            if (winLoose == 1 && prize.status == -4 && prize.caption.empty()) {
                RetryRefusedCommit(level);
                return;
            }
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mLevels[static_cast<size_t>(level)].winStatus = static_cast<int16_t>(prize.status);
            }
            Logf(LOG_SILENT, mGameId,
                 "TJackpotClient::WaitingPrize, JackpotWinStatus=%" PRId64 ", WinLoose=%d, WinPotCents=%" PRId64
                 ", Description=%s",
                 prize.status, static_cast<int>(winLoose), prize.potCents, prize.caption.c_str());
            if (prize.status != -4)
                CheckJackpotStatusAndHandleWins(level, prize.status, prize.potCents, prize.caption, winLoose);
        });
    };
    db->Submit<TGameDBSrv, Prize>(task, Prize{}, then, false, true, false);
}

void TJackpotClient::RetryRefusedCommit(int level)
{
    Logf(LOG_ERROR, 0, "########## We won jackpot but DB refuses to commit!!! ##########");
    const int refusals = ++mCommitRefusals;
    if (refusals >= kMaxCommitRequests) {
        const int64_t bet = mpGameClient != nullptr ? mpGameClient->GetBetCredit() : 0;
        Logf(LOG_CRITICAL, mGameId,
             "Jackpot: %s won by %s (bet %" PRId64 " credits) was refused by the jackpot database %d times; the "
             "prize must be settled by hand",
             LevelName(level).c_str(), mClientName.c_str(), bet, refusals);
        return;
    }
    // Asked again from the main thread a second later: the database thread is never held.
    AddOneShot("TJackpotClient::WaitingPrize, 1000", 1000, [this, level] { WaitingPrize(1, level); });
}

void TJackpotClient::CheckJackpotStatusAndHandleWins(int level, int64_t status, int64_t potCents,
                                                     const std::string& caption, int16_t winLoose)
{
    Logf(kLogPlain, mGameId, "Jackpot(jGamble): Gamble result: %" PRId64 ", Msg: %s", status, caption.c_str());
    if (status == 2) {
        PayWin(level, potCents, caption);
    } else if (status == 1) {
        // Not decided yet: asked again with the same claim (a lucky-number hit stays a hit).
        const int16_t again = winLoose == 1 ? 1 : 2;
        AddOneShot("TJackpotClient::WaitingPrize, 2000", 2000, [this, level, again] { WaitingPrize(again, level); });
    } else if (status != 0) {
        Logf(kLogInfo, mGameId, "%s", caption.c_str());
    }
}

void TJackpotClient::PayWin(int level, int64_t potCents, const std::string& caption)
{
    const int64_t cents = CentsPerCredit();
    const int64_t credits = potCents > 0 ? potCents / cents : 0;
    const int64_t share = credits * cents;
    const std::string currency = RoundText("BILL_CURRENCY");
    Logf(kLogInfo, mGameId,
         "Jackpot won by this terminal(%s); Whole Pot Value %s%s. Won Pot Share = %s%s(%" PRId64 " credits/fichas)",
         mClientName.c_str(), CentsText(potCents).c_str(), currency.c_str(), CentsText(share).c_str(), currency.c_str(),
         credits);
    int64_t result = 0;
    if (credits > 0) {
        TBalanceManager* ledger = mpGameClient != nullptr ? mpGameClient->GetBalanceManager() : nullptr;
        auto* counters = gApplication != nullptr
                             ? dynamic_cast<TCounterSystem*>(gApplication->FindModule(TCounterSystem::ModuleName))
                             : nullptr;
        // The level's meters join the win's own transaction.
        const credit::JoinedWork meters = [counters, level, share](int64_t) {
            if (counters != nullptr)
                counters->IncrementJackpotWinCounters(level + 1, share);
        };
        result = ledger != nullptr ? ledger->WinCreditsPayin("Jackpot Win", credits, 0, meters) : -1;
        Logf(kLogInfo, mGameId, "Jackpot win transfer of %" PRId64 " ended with result %d", credits,
             static_cast<int>(result));
    }
    if (result != 0) {
        // The controller has the prize booked as won: the player is owed it. The attendant pays it
        // by hand, and the win with its level's meters is booked when the attendant confirms.
        Logf(LOG_ERROR, mGameId,
             "Jackpot: the win of %" PRId64 " credits on %s (client %s) could not be paid in (result %" PRId64
             "): an attendant handpay of %" PRId64 " credits is due",
             credits, LevelName(level).c_str(), mClientName.c_str(), result, credits);
        IAdminKeyAccess* keys = gApplication != nullptr ? IAdminKeyAccess::Find(gApplication) : nullptr;
        credit::WinByHand win;
        win.name = "Jackpot Win";
        win.credits = credits;
        win.creditType = mpGameClient != nullptr ? mpGameClient->GetWinCreditType() : credit::CT_CASHABLE;
        if (keys == nullptr || keys->StartWinHandpay(win, level + 1, share) != 1) {
            Logf(LOG_CRITICAL, mGameId,
                 "Jackpot: the handpay of %" PRId64 " credits could not be started; the station is locked for the "
                 "attendant",
                 credits);
            if (mpGameClient != nullptr)
                mpGameClient->GetLocks().Lock(kHandpayLockId);
        }
    }
    // Won either way: paid into the credit, or owed and paid by the attendant.
    if (gApplication != nullptr)
        gApplication->PostAction("JackpotWon" + LevelName(level), reinterpret_cast<void*>(static_cast<intptr_t>(share)),
                                 wsfwk_sdl2::AHT_ANY);
    AddWinEvents(share, caption);
    const int64_t remainder = potCents - share;
    if (remainder >= 1 && remainder < cents)
        AddToPot(level, -remainder, remainder);
    if (mAutoReset)
        AddOneShot("TJackpotClient::JackpotAutomaticReset, 50000", 50000, [this] { JackpotAutomaticReset(); });
}

void TJackpotClient::AddWinEvents(int64_t shareCents, const std::string& caption)
{
    if (mpGameClient == nullptr)
        return;
    mpGameClient->AddGameEvent("Jackpopt:Time: " + MyUtils::GetDateTimeString() + " GameID: " + std::to_string(mGameId),
                               1, 0);
    mpGameClient->AddGameEvent("Jackpot:WIN Amount: " + FormatCurrency(static_cast<double>(shareCents) / 100.0) + " " +
                                   RoundText("BILL_CURRENCY") + ", " + caption.substr(0, 1) + "player(s) won.",
                               1, 0);
    mpGameClient->AddGameEvent("", 0, 0);
}

void TJackpotClient::AddToPot(int level, int64_t potDelta, int64_t reloadDelta)
{
    TDBManager* db = mpJackpotDBManager.load();
    if (db == nullptr) {
        Logf(LOG_WARN, 0, "JACKPOT: No jackpot controller set!");
        return;
    }
    auto task = [level, potDelta, reloadDelta](TGameDBSrv* p, auto&, auto&) {
        std::string caption;
        return p->jAddToPot(LevelName(level), potDelta, reloadDelta, caption) == 0;
    };
    const AnswerGuard guard(mEpoch, true);
    auto then = [this, guard, reloadDelta](TaskOutcome outcome, const bool& added) {
        const bool ok = outcome == TaskOutcome::Committed && added;
        DeferToMain(guard, [this, ok, reloadDelta] {
            Logf(kLogInfo, mGameId,
                 "The Difference between WholePotValue and WonPotShare(%" PRId64
                 " cents) %s to next ReloadPot and removed from CurrentPot.",
                 reloadDelta, ok ? "has been added" : "FAILED TO ADD");
        });
    };
    db->Submit<TGameDBSrv, bool>(task, false, then, false, true, false);
}
