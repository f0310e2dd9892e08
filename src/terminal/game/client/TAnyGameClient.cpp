/*
 * Runs the state that the station's games share. Load resets the round values, registers the
 * locks, binds three settings to atomics and starts the credit poll, which asks the ledger for the
 * player credits through RefreshCredits. Lock changes come back through the listener methods,
 * which log them and post actions. The ledger comes from the concrete client's GetBalanceManager
 * and may be null, so the methods that use it have an answer for that case. The conversions rest
 * on two coefficients set by SetCoefficients, and a third for virtual credits that the concrete
 * client stores.
 */
#include "game/client/TAnyGameClient.h"

#include <cmath>
#include <limits>

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/GameServices.h"
#include "game/credit/MoneyCodes.h"
#include "game/credit/TBalanceManager.h"

namespace {

// How far a product of a money amount and a coefficient may lie from a whole number and still
// count as that number: a double cannot hold most cent amounts exactly (0.29 is 0.28999...), and
// cutting the product toward zero would lose a credit to that representation error.
double WholeNumberTolerance(double value)
{
    // The fixed part rules up to a product of 1,000,000; above that the relative part grows with
    // the spacing of doubles, so 1e9 gets a tolerance of 0.001.
    return std::max(1e-6, std::fabs(value) * 1e-12);
}

// One station lock in the order AddLock takes its arguments; onLock and onUnlock are action names,
// null for none.
struct LockRow {
    int level;
    uint32_t id;
    const char* description;
    int32_t messageId;
    const char* message;
    const char* onLock;
    const char* onUnlock;
};

// Each row has a level of its own, because the listener methods are given only a level and look
// the entry up by it. Level and id are independent: the user lock has level 1 but id 15.
const LockRow kLocks[] = {
    {1, TAnyGameClient::LOCK_USER, "User lock", 336,
     "This play station was locked by the player. Please call attendant.", nullptr, "onUserLevelUnlocked"},
    {2, TAnyGameClient::LOCK_GENERAL, "General lock", 303, "This play station is locked. Please call attendant.",
     nullptr, nullptr},
    {14, TAnyGameClient::LOCK_OUT_OF_ORDER, "Out of order lock", 300, "Gaming machine is out of order.",
     "OnClientOutOfOrderLock", nullptr},
    {15, TAnyGameClient::LOCK_UNFINISHED_GAME, "Unfinished game lock", 349,
     "Gaming machine could not resume unfinished game. Please call attendant.", nullptr, "OnUnfinishedGameUnlock"},
    {20, TAnyGameClient::LOCK_RESTART_REQUIRED, "Restart required lock", 342,
     "Restart of the gaming machine is required.", "OnRestartRequired", nullptr},
    {21, TAnyGameClient::LOCK_GAME_CONFIG_MISSING, "Game config missing lock", 353,
     "Reset games configs and restart of the gaming machine is required.", nullptr, nullptr},
    {TAnyGameClient::kDatabaseLostLevel, TAnyGameClient::LOCK_DATABASE_LOST, "Database connection lost", 355,
     "Connection to the database lost. Please wait.", nullptr, nullptr},
};

} // namespace

TAnyGameClient::TAnyGameClient() = default;

TAnyGameClient::~TAnyGameClient()
{
    // The parameter listeners, the lock table, the poll task and the action handlers all point
    // into this object, so each link is cut before the members go.
    ForgetParams();
    mLocks.SetListener(nullptr);
    if (mCreditPollTask && gApplication)
        gApplication->RemoveTask(mCreditPollTask, true);
    mCreditPollTask = nullptr;
    for (wsfwk_sdl2::TActionHandler*& handler : mDatabaseHandlers) {
        if (handler && gApplication)
            gApplication->RemoveActionListener(handler, true);
        handler = nullptr;
    }
}

int32_t TAnyGameClient::Load(void* /*startData*/)
{
    mRestrictedCreditType = credit::CT_RESTRICTED;
    mNonRestrictedCreditType = credit::CT_NON_RESTRICTED;
    mCashableCreditType = credit::CT_CASHABLE;
    // Loading puts wins back on the cashable type, whatever SetWinCreditType chose before.
    mWinCreditType.store(mCashableCreditType);

    mMoneyCoefficient.store(1);
    mCreditCoefficient.store(1);
    finishedBalance.store(-1);
    tableBetValue.store(0);
    tableWinValue.store(0);

    ClearBetCredit();
    mWonCredit.store(0);

    if (!langMessages)
        langMessages = game::FindModuleAs<ILangMessageSource>("LangMessages1");
    // The locks are registered before the database handlers below, since those handlers lock and
    // unlock by id.
    RegisterLocks();

    WatchParam(mMaxCreditsParam, "MAX_CREDITS", "999999999", "Credits Limit",
               "Highest possible credit value, when execeeded, win amounts will request handpay. Use STR value!",
               game::kReadAllStoreGlobal, mMaxCredits, nullptr);
    WatchParam(mMaxWinLimitParam, "MAX_WIN_LIMIT", "0", "Win Limit",
               "Highest possible win value, when execeeded, win amounts will request handpay. Use STR value!",
               game::kReadAllStoreGlobal, mMaxWinLimit, nullptr);
    WatchParam(mDemoParam, "DEMO", "0", "Demo mode", "Is demo mode enabled", game::kReadGlobalStoreGlobal, mDemo,
               "OnDemoMode");

    // The first handler slot stands for both, so a repeated Load does not subscribe twice.
    if (gApplication && !mDatabaseHandlers[0]) {
        using Handler = wsfwk_sdl2::TahMember<TAnyGameClient>;
        mDatabaseHandlers[0] = new Handler(this, &TAnyGameClient::OnDatabaseLost);
        mDatabaseHandlers[1] = new Handler(this, &TAnyGameClient::OnDatabaseBack);
        gApplication->AddActionListener("OnDatabaseLost", mDatabaseHandlers[0], wsfwk_sdl2::AHT_MAIN);
        gApplication->AddActionListener("OnDatabaseBack", mDatabaseHandlers[1], wsfwk_sdl2::AHT_MAIN);
    }

    mCreditPollEnabled.store(true);
    if (!mCreditPollTask && gApplication) {
        auto* task = new wsfwk_sdl2::TtthMember<TAnyGameClient, int32_t>(
            this, &TAnyGameClient::Poll, kCreditPollMs, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
            "TAnyGameClient::Poll, 5000");
        // Ownership passes on only when the task is accepted; a refused task is still ours and is
        // deleted here.
        if (gApplication->AddTask(task, 0))
            mCreditPollTask = task;
        else
            delete task;
    }

    if (gApplication) {
        wsfwk_sdl2::TAppParam* ccoeff = gApplication->GetParam("CCOEFF", game::kReadCache);
        wsfwk_sdl2::TAppParam* mcoeff = gApplication->GetParam("MCOEFF", game::kReadCache);
        // The two coefficients are taken only as a pair. If either parameter is absent or empty,
        // both stay at the 1 set above, so an amount is never converted with one new and one
        // default factor.
        if (ccoeff && mcoeff && !ccoeff->GetValue().empty() && !mcoeff->GetValue().empty())
            SetCoefficients(ccoeff->AsInt(1), mcoeff->AsInt(1));
    }
    return 0;
}

void TAnyGameClient::RegisterLocks()
{
    for (const LockRow& row : kLocks)
        mLocks.AddLock(row.level, row.id, TLocks::ADD_REPLACE, row.description, row.messageId, row.message, row.onLock,
                       row.onUnlock);
    mLocks.SetListener(this);
    // The parameter is read again at each check, so this lock can end only once OUT_OF_ORDER is 0;
    // a parameter without a value counts as 0 through the default.
    mLocks.SetUnlockCondition(LOCK_OUT_OF_ORDER, [] { return game::ParamInt("OUT_OF_ORDER", game::kReadAll, 0) == 0; });
    mLocks.SetUnlockCondition(LOCK_UNFINISHED_GAME, [] { return true; });
    // Only the database's return clears it (an attendant's unlock while it is away does not).
    mLocks.SetUnlockCondition(LOCK_DATABASE_LOST, [] {
        auto* db = dynamic_cast<TDBManager*>(game::FindModule("DBManager1"));
        // A missing database module counts as connected, otherwise the lock could not be released
        // on a station without one.
        return db == nullptr || db->IsConnected();
    });
    // Only a restart clears these two.
    mLocks.SetUnlockCondition(LOCK_RESTART_REQUIRED, [] { return false; });
    mLocks.SetUnlockCondition(LOCK_GAME_CONFIG_MISSING, [] { return false; });
}

void TAnyGameClient::WatchParam(ParamWatch& watch, const char* key, const char* def, const char* caption,
                                const char* description, int mask, std::atomic<int64_t>& field, const char* action)
{
    // A filled watch is left alone, so a second Load neither registers another listener nor loses
    // the id needed to remove the first.
    if (watch.param)
        return;
    watch.param = game::GetOrSet(key, def, caption, description, mask);
    if (!watch.param)
        return;
    // The lambda outlives this call, so it captures the field's address by value. The field must
    // therefore live until ForgetParams has removed the listener.
    std::atomic<int64_t>* target = &field;
    watch.listenerId = watch.param->AddListener(
        [target, action](wsfwk_sdl2::TAppParam* p, int flags) {
            // Notifications carrying neither flag 1 nor flag 16 are ignored. Flag 16 is what the
            // call at the end of this method passes.
            if (!(flags & (1 | 16)))
                return;
            target->store(p->AsInt(0));
            if (action)
                game::PostAction(action, 0);
        },
        0);
    // Runs the new listener at once, so the field holds the parameter's value before Load goes on;
    // for DEMO this also posts the first OnDemoMode.
    watch.param->NotifyListeners(static_cast<unsigned>(watch.listenerId), 16);
}

void TAnyGameClient::ForgetParams()
{
    for (ParamWatch* w : {&mMaxCreditsParam, &mMaxWinLimitParam, &mDemoParam}) {
        if (w->param && gApplication)
            w->param->RemoveListener(w->listenerId);
        *w = ParamWatch();
    }
}

int32_t TAnyGameClient::Poll()
{
    return RefreshCredits(false);
}

bool TAnyGameClient::HasPlayerCredit()
{
    // Looks at stakes, not at the player's balance: bets on the table, a bet credit held for
    // display, or the last game's bet.
    return GetBetCredit() > 0 || lastGameBet.load() > 0;
}

bool TAnyGameClient::SetVirtualCreditCoefficient(int32_t coefficient)
{
    // GetBetCredit falls back to the held display amount, so a new coefficient is also refused
    // while that amount is not yet cleared.
    if (coefficient < 1 || GetBetCredit() != 0)
        return false;
    game::PostAction("OnSetVirtualCreditCoefficient", coefficient);
    if (coefficient != virtualCreditCoefficient.load())
        game::PostAction("OnVirtualCreditCoefficientChanged", coefficient);
    return true;
}

void TAnyGameClient::StopCreditPoll()
{
    // Only pauses the task and leaves the enabled flag as it is; DisableCreditPoll changes both.
    if (mCreditPollTask)
        mCreditPollTask->Pause();
}

void TAnyGameClient::TriggerCreditPoll()
{
    if (mCreditPollTask)
        mCreditPollTask->Trigger();
}

void TAnyGameClient::DisableCreditPoll()
{
    mCreditPollEnabled.store(false);
    StopCreditPoll();
}

void TAnyGameClient::EnableCreditPoll()
{
    mCreditPollEnabled.store(true);
    TriggerCreditPoll();
}

bool TAnyGameClient::WereWinsHandled(uint64_t gameId)
{
    // Game id 0 stands for no game and has nothing pending. Without a ledger the answer is also
    // true, so a caller waiting for wins is not held up.
    if (gameId == 0)
        return true;
    TBalanceManager* ledger = GetBalanceManager();
    return ledger ? !ledger->IsWinPending(gameId) : true;
}

void TAnyGameClient::OnClientUnlock()
{
    Logf(LOG_INFO, 0, "=== CLIENT UNLOCKED! ===");
    Enable();
    game::PostAction("OnClientUnlock", 0);
}

void TAnyGameClient::OnClientLock(uint8_t level)
{
    const TLockEntry entry = mLocks.GetLockEntryAtLevel(level);
    Logf(LOG_INFO, GetLogCode(), "=== CLIENT LOCKED in %s! [Level: %d, ID: %d, Desc.: %s] ===",
         entry.description.c_str(), static_cast<int>(level), static_cast<int>(entry.id), entry.message.c_str());
    // The ledger is told directly, before the action is posted. An additional lock, handled below,
    // does not reach the ledger this way.
    if (TBalanceManager* ledger = GetBalanceManager())
        ledger->OnClientLocked(level);
    game::PostAction("OnClientLock", level);
}

void TAnyGameClient::OnClientAdditionallyLocked(uint8_t level, bool /*locked*/)
{
    const TLockEntry entry = mLocks.GetLockEntryAtLevel(level);
    Logf(LOG_INFO, GetLogCode(), "=== CLIENT ADDITIONALLY LOCKED in %s! [Level: %d, ID: %d, Desc.: %s] ===",
         entry.description.c_str(), static_cast<int>(level), static_cast<int>(entry.id), entry.message.c_str());
    // Posts the lock table's current level, not the level of the added lock, which may differ from
    // it; the log line above names the added one.
    game::PostAction("OnClientLock", mLocks.GetLockLevel());
}

void TAnyGameClient::OnDatabaseLost()
{
    mLocks.Lock(LOCK_DATABASE_LOST);
}

void TAnyGameClient::OnDatabaseBack()
{
    mLocks.Unlock(LOCK_DATABASE_LOST);
}

double TAnyGameClient::CreditsToMoney(int64_t credits) const
{
    // Multiplying first keeps the only rounding in the final division: 5 credits at money
    // coefficient 5 and credit coefficient 100 give 25 / 100 = 0.25.
    const int64_t product = credits * mMoneyCoefficient.load();
    return static_cast<double>(product) / static_cast<double>(mCreditCoefficient.load());
}

int64_t TAnyGameClient::MoneyToCredits(double money) const
{
    const double product = static_cast<double>(mCreditCoefficient.load()) * money;
    // Casting a double beyond the int64_t range, or one that is not finite, is undefined in C++.
    // The bound 9.2e18 lies just below the largest int64_t, about 9.223e18.
    if (!std::isfinite(product) || std::fabs(product) >= 9.2e18) {
        Logf(LOG_ERROR, 0, "MoneyToCredits: money value %f is out of range, taken as 0 credits", money);
        return 0;
    }
    double whole = std::trunc(product);
    const double nearest = std::round(product);
    // At credit coefficient 100, 0.29 gives a product just under 29: trunc says 28, but the
    // nearest whole number is within tolerance, so 29 is used. 0.295 gives 29.5, which is too far
    // from 30 and stays 29.
    if (std::fabs(product - nearest) <= WholeNumberTolerance(product))
        whole = nearest;
    const int64_t moneyCoefficient = mMoneyCoefficient.load();
    if (moneyCoefficient == 0)
        return 0;
    // The integer division drops the rest: 29 at money coefficient 5 gives 5 credits. Negative
    // money ends as 0.
    const int64_t credits = static_cast<int64_t>(whole) / moneyCoefficient;
    return credits > 0 ? credits : 0;
}

int64_t TAnyGameClient::ToVirtualCredits(int64_t credits) const
{
    const int64_t coefficient = virtualCreditCoefficient.load();
    if (coefficient == 0)
        return credits;
    const int64_t q = credits / coefficient;
    // Division cuts toward zero, so only a negative amount with a remainder lies below q *
    // coefficient. With coefficient 5, 7 gives 1, -10 gives -2, and -7 gives q = -1 with -7 < -5,
    // hence -1.
    return credits < q * coefficient ? -1 : q;
}

int64_t TAnyGameClient::FromVirtualCredits(int64_t virtualCredits) const
{
    const int64_t coefficient = virtualCreditCoefficient.load();
    // Coefficient 0 means none is set and credits pass through unchanged, matching
    // ToVirtualCredits.
    return coefficient == 0 ? virtualCredits : virtualCredits * coefficient;
}

int32_t TAnyGameClient::GetVirtualCreditCoefficient() const
{
    const int32_t coefficient = virtualCreditCoefficient.load();
    return coefficient == 0 ? 1 : coefficient;
}

void TAnyGameClient::SetCoefficients(int64_t creditCoefficient, int64_t moneyCoefficient)
{
    mCreditCoefficient.store(creditCoefficient);
    mMoneyCoefficient.store(moneyCoefficient);
}

void TAnyGameClient::GetCoefficients(int64_t* creditCoefficient, int64_t* moneyCoefficient) const
{
    if (creditCoefficient)
        *creditCoefficient = mCreditCoefficient.load();
    if (moneyCoefficient)
        *moneyCoefficient = mMoneyCoefficient.load();
}

int64_t TAnyGameClient::GetBetCredit()
{
    TBalanceManager* ledger = GetBalanceManager();
    const int64_t onTable = ledger ? ledger->GetBets(true).Sum() : 0;
    // Live table bets win over the held amount, which shows only once the ledger's sum is 0.
    return onTable != 0 ? onTable : mGuiBetCredit.load();
}

void TAnyGameClient::HoldGuiBetCredit()
{
    TBalanceManager* ledger = GetBalanceManager();
    // Takes a snapshot of the table sum, so it has to run while the ledger still has the bets;
    // afterwards GetBetCredit can go on showing them. Without bets or ledger it stores 0.
    mGuiBetCredit.store(ledger ? ledger->GetBets(true).Sum() : 0);
}

void TAnyGameClient::ClearBetCredit()
{
    // Both sources of GetBetCredit are emptied; clearing just the ledger would bring the held
    // amount back on the screen.
    mGuiBetCredit.store(0);
    if (TBalanceManager* ledger = GetBalanceManager())
        ledger->ClearTableBets();
}

int TAnyGameClient::RefreshCredits(bool sync)
{
    TBalanceManager* ledger = GetBalanceManager();
    if (!ledger)
        return -1;
    const int answer = ledger->getClientCredits(sync);
    // Only an active task is restarted, so a reload asked for while the poll is paused does not
    // set it going again.
    if (answer == 0 && mCreditPollTask && mCreditPollTask->IsActive())
        mCreditPollTask->Restart();
    return answer;
}

std::string TAnyGameClient::GetCreditName(bool lowerCase)
{
    // Looks again if Load found no message module, and keeps the pointer once it is found.
    if (!langMessages)
        langMessages = game::FindModuleAs<ILangMessageSource>("LangMessages1");
    const std::string name = langMessages ? langMessages->GetMessage(kCreditMessageId, "Credit") : "Credit";
    return lowerCase ? MyUtils::ToLower(name) : name;
}

void TAnyGameClient::AddGameEvent(const std::string& text, int64_t kind, int32_t value)
{
    std::lock_guard<std::mutex> lock(mGameEventsMutex);
    mGameEvents.push_back(GameEvent{text, kind, value});
}

bool TAnyGameClient::GetGameEvent(size_t index, std::string* text, int64_t* kind, int32_t* value) const
{
    // Values are copied out under the lock, so the caller holds no reference into the list. Null
    // outputs are skipped.
    std::lock_guard<std::mutex> lock(mGameEventsMutex);
    if (index >= mGameEvents.size())
        return false;
    const GameEvent& e = mGameEvents[index];
    if (text)
        *text = e.text;
    if (kind)
        *kind = e.kind;
    if (value)
        *value = e.value;
    return true;
}

size_t TAnyGameClient::GetGameEventCount() const
{
    std::lock_guard<std::mutex> lock(mGameEventsMutex);
    // The count may be outdated as soon as the lock is released, so readers should rely on
    // GetGameEvent's false answer at the end.
    return mGameEvents.size();
}

bool TAnyGameClient::PopGameEvent()
{
    std::lock_guard<std::mutex> lock(mGameEventsMutex);
    if (mGameEvents.empty())
        return false;
    // Events leave in the order they were added, and each removal moves the remaining ones down by
    // one index.
    mGameEvents.pop_front();
    return true;
}
