/*
 * Pays a bonus on top of game wins while the jackpot master's view reports one. Load finds the
 * modules, starts a timer and, if the feature is enabled, listens for calculated wins. The timer
 * copies the bonus flag and percentage from the view into members, and the win listener uses those
 * copies. It pays the credits and raises the meters in one database task, and only after that
 * succeeds does it refresh the credits, write the game events and post the action.
 */
#include "jackpot/TBonusSpinClient.h"

#include "db/RollbackTransaction.h"
#include "db/TDBManager.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/meters/TCounterSystem.h"
#include "jackpot/JackpotClientParts.h"
#include "jackpot/TJackpotClient.h"

#include <cinttypes>

TBonusSpinClient::TBonusSpinClient() = default;

// The registered listener points at this object, so it must not outlive it; the application itself
// may already be gone.
TBonusSpinClient::~TBonusSpinClient()
{
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
}

// Whole credits only, with the fraction dropped: 50 percent of 25 gives 12, and 3 percent of 20
// gives 0, which the caller treats as no bonus.
int64_t TBonusSpinClient::BonusCredits(int64_t percent, int64_t winCredits)
{
    if (winCredits <= 0 || percent <= 0)
        return 0;
    return percent * winCredits / 100;
}

// A view set before Load is kept; otherwise Load makes the default one.
void TBonusSpinClient::SetMasterView(std::shared_ptr<IJackpotMasterView> view) { mMaster = std::move(view); }

int32_t TBonusSpinClient::Load(void* /*startData*/)
{
    wsfwk_sdl2::TApplication* app = GetApplication() != nullptr ? GetApplication() : gApplication;
    if (app == nullptr)
        return -1;
    mpDBManager = dynamic_cast<TDBManager*>(app->FindModule("DBManager1"));
    mpGameClient = dynamic_cast<TAnyGameClient*>(app->FindModule("GameClient1"));
    mpGameSA = app->FindModule("GameSA1");
    mpBets = app->FindModule("Bets1");
    // Checked before anything is registered, so a failed Load leaves no timer or listener behind.
    if (mpDBManager == nullptr || mpGameClient == nullptr || mpGameSA == nullptr || mpBets == nullptr)
        return -1;
    wsfwk_sdl2::TAppParam* enable = app->GetParam("BONUSSPIN_ENABLE", 15);
    // A missing or null parameter counts as disabled.
    mEnabled = enable != nullptr && !enable->IsNull() && enable->AsInt(0) != 0;
    if (!mMaster)
        mMaster = MakeCurrentMasterView();
    // Runs even when the feature is disabled; what keeps bonuses from being paid then is the
    // listener not being added.
    app->AddTask(new wsfwk_sdl2::TtthMember<TBonusSpinClient, int>(this, &TBonusSpinClient::OnUpdateTimer, 1000,
                                                                    wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                                                                    "TBonusSpinClient::OnUpdateTimer, 1000"),
                 0);
    if (mEnabled) {
        Logf(jackpot_detail::kLogInfo, 0, "BonusSpin is ENABLED.");
        app->AddActionListener("SACalculateWinsExit",
                               new wsfwk_sdl2::TahMemberLarge<TBonusSpinClient>(
                                   this, &TBonusSpinClient::OnWinsCalculated, nullptr),
                               wsfwk_sdl2::AHT_MAIN);
    } else {
        Logf(jackpot_detail::kLogInfo, 0, "BonusSpin is DISABLED.");
    }
    // A win handled before the next timer tick earns nothing, because a percentage of 0 yields no
    // credits.
    mBonusPercent = 0;
    mBonusWinCredits = 0;
    return 0;
}

int TBonusSpinClient::OnUpdateTimer()
{
    if (!mMaster)
        return 0;
    // The win listener reads these copies, so a change in the view takes effect at the next tick.
    mBonusActive = mMaster->BonusFlag() != 0;
    mBonusPercent = mMaster->BonusPercent();
    return 0;
}

void TBonusSpinClient::OnWinsCalculated(const std::string& /*name*/, void* hActionData, void* /*unused*/)
{
    if (!mBonusActive || mpGameClient == nullptr || mpDBManager == nullptr)
        return;
    // The win travels in the pointer's own value, not at an address. The cast takes its low 32
    // bits as a signed number, and BonusCredits turns a negative one into 0.
    const int64_t win = static_cast<int32_t>(reinterpret_cast<intptr_t>(hActionData));
    mBonusWinCredits = BonusCredits(mBonusPercent, win);
    if (mBonusWinCredits <= 0)
        return;
    // The task captures this and the other values by copy, so it reads no member of this object.
    const int64_t credits = mBonusWinCredits;
    const int64_t code = mpGameClient->GetLogCode();
    TBalanceManager* ledger = mpGameClient->GetBalanceManager();
    auto* counters = gApplication != nullptr
                         ? dynamic_cast<TCounterSystem*>(gApplication->FindModule(TCounterSystem::ModuleName))
                         : nullptr;
    // The pay-in and its meters in one task: refused, both are rolled back.
    const int result = mpDBManager->ExecuteSync<TGameDBSrv, int>(
        [ledger, credits, counters, code](TGameDBSrv*, auto&, auto&) {
            // The meters rise in the ledger's callback by the amount it reports as paid. A missing
            // ledger gives -1 and is handled like a refusal.
            const int64_t r = ledger != nullptr ? ledger->WinCreditsPayin(
                                                      "Bonus Spin Win", credits, 0,
                                                      [counters](int64_t paid) {
                                                          if (counters != nullptr)
                                                              counters->IncrementBonusSpinCounters(paid);
                                                      })
                                                : -1;
            if (r != 0) {
                Logf(LOG_CRITICAL, code, "BonuSpinCalculate. Can not execute transfer_credit for wins. Result=%d",
                     static_cast<int>(r));
                throw RollbackTransaction("Cannot transfer credits");
            }
            return 0;
        },
        1, mpDBManager->callerWaitMs.load(), false, true, false);
    // Nothing is shown or announced for a bonus that was not paid.
    if (result != 0)
        return;
    mpGameClient->RefreshCredits(false);
    mpGameClient->AddGameEvent(
        "BonusSpin:Time: " + MyUtils::GetDateTimeString() + " GameID: " + std::to_string(code), 0, 0);
    wsfwk_sdl2::TAppParam* currency = gApplication != nullptr ? gApplication->GetParam("BILL_CURRENCY", 15) : nullptr;
    // The event shows money rather than credits; without a currency parameter the name after the
    // amount is left empty.
    mpGameClient->AddGameEvent("BonusSpin:WIN amount: " + FormatCurrency(mpGameClient->CreditsToMoney(credits)) + " " +
                                   (currency != nullptr && !currency->IsNull() ? currency->AsString() : std::string()),
                               0, 0);
    mpGameClient->AddGameEvent("", 0, 0);
    if (gApplication != nullptr)
        gApplication->PostAction("BonuSpinWon", reinterpret_cast<void*>(static_cast<intptr_t>(credits)),
                                 wsfwk_sdl2::AHT_ANY);
}
