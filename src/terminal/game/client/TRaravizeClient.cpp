/*
 * Sets the game client up and takes it down, and links it to the modules around it. Load finds the
 * modules, resets the round's state, reads the settings, starts three repeating tasks and
 * registers action listeners; Unload and the destructor undo the tasks and listeners. After that
 * the listeners enable and disable the client as the round leaves and enters its error states.
 * Database steps go through RunDB, which turns any failure into a default value, and board calls
 * go through DeferToBoard, which hands them to the application's draw queue.
 */
#include "game/client/TRaravizeClient.h"

#include <cstdio>

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/GameServices.h"
#include "game/bets/TBets.h"
#include "game/client/IBoardGraphics.h"
#include "game/client/IGameErrorTest.h"
#include "game/client/TBoardSnapshotHistory.h"
#include "game/credit/TBalanceManager.h"
#include "game/master/MasterLink.h"
#include "game/master/MasterPhaseCode.h"
#include "game/master/TRNGManager.h"

using wsfwk_sdl2::TTimedTaskHandler;

namespace {

// Looked up anew at each call, so callers get the link that is current now; null when there is no
// RNGManager1.
MasterLinkPtr CurrentLink()
{
    auto* registry = game::FindModuleAs<TRNGManager>("RNGManager1");
    return registry ? registry->GetCurrentLink() : nullptr;
}

} // namespace

TRaravizeClient::TRaravizeClient() = default;

TRaravizeClient::~TRaravizeClient()
{
    RemoveHandlers();
    RemoveTasks();
}

int32_t TRaravizeClient::Load(void* startData)
{
    // The base class loads first; its error code is passed on before anything here is touched.
    const int32_t base = TAnyGameClient::Load(startData);
    if (base != 0)
        return base;

    // Clears the pointer cached by an earlier Load; GetBoardGraphics looks the module up on first
    // use.
    mBoardGraphics = nullptr;
    mDBManager = game::FindModuleAs<TDBManager>("DBManager1");
    mBets = game::FindModuleAs<TBets>("Bets1");
    mGameSA = game::FindModule(IGameErrorTest::kModuleName);
    // A message source that is already set is kept.
    if (!langMessages)
        langMessages = game::FindModuleAs<ILangMessageSource>("LangMessages1");
    // This stops before any task or listener exists and before Enable, so a failed Load leaves no
    // callbacks of this class behind when none were there before.
    if (!mDBManager || !mBets || !langMessages || !mGameSA) {
        Logf(LOG_ERROR, 0, "GameClient: a module it needs is missing (DBManager1 %s, Bets1 %s, LangMessages1 %s, GameSA1 %s)",
             mDBManager ? "found" : "missing", mBets ? "found" : "missing", langMessages ? "found" : "missing",
             mGameSA ? "found" : "missing");
        return -1;
    }

    mIsDoubleZero = static_cast<int>(game::ParamInt("IS_DOUBLE_ZERO", game::kReadAll, 0));
    wsfwk_sdl2::TAppParam* kiosk =
        game::GetOrSet("KIOSK_MODE", "0", "Kiosk Mode",
                       "If is kiosk mode enabled, bets are allowed without credit and we play with tickets.",
                       game::kReadLocalStoreGroup);
    mKioskMode.store(kiosk && kiosk->AsInt(0) != 0);

    mBetsOpenBalance.store(-1);
    mBetsCloseBalance.store(-1);
    lastWin.store(0);
    lastGameBet.store(0);
    mCursorX.store(-1);
    mCursorY.store(-1);
    finalsPending.store(false);
    magicRingPending.store(false);
    snakePending.store(false);
    neighbourStep.store(1);

    const std::string station = StationId();
    // The stored id is either a positive game number or 0. A station in no game, a negative answer
    // and a failed database step all end up as 0, so 0 does not tell them apart.
    mRegisteredGameId.store(RunDB(
        [&](TRaravizeDBSrv* p) {
            const int64_t game = p->IsClientInGame(station, nullptr);
            return game > 0 ? game : 0;
        },
        int64_t{0}));

    CloseBetsUnlessKiosk();
    mChipValue.store(0);
    mLateralWidth.store(0);
    // A repeated Load replaces both histories and frees their snapshots, so snapshot pointers must
    // not be kept across it. Both need mBets, which was checked above.
    mUndoHistory = std::make_unique<TBoardSnapshotHistory>();
    mUndoHistory->Init(mBets, kUndoDepth);
    mGameHistory = std::make_unique<TBoardSnapshotHistory>();
    mGameHistory->Init(mBets, kGameHistoryDepth);
    game::PostAction("ForceHistoryImageInCurrentGame", 0);

    // The settings the client reads once (it does not follow later changes of them).
    const int mask = game::kReadAllStoreGroup;
    // The fallback parses the default text, so each def passed here has to be a number.
    auto setting = [mask](const char* key, const char* def, const char* caption, const char* description) {
        wsfwk_sdl2::TAppParam* p = game::GetOrSet(key, def, caption, description, mask);
        return p ? p->AsInt(0) : std::stoll(def);
    };
    mIgnoreMinimalBetIfNoBalance =
        setting("IGNORE_MINIMAL_BET_IF_NO_BALANCE", "0", "Ignore Minimal Bet If No Balance",
                "Do we allow a temporary violation of the minimum bets if the player does not have the credit to "
                "place the required amount.");
    mBetCloseCheckSeconds = setting("BET_CLOSE_CHECK_TIME_SECONDS", "5", "Bets close check time",
                                    "How long after bets closed on the master, we still allow to store the bets on "
                                    "the client. Time in seconds.");
    mAllowBoardTrackToggle = setting("ALLOW_ALLWAYS_BOARD_TRACK_TOGGLE", "1", "Always Allow Board/Track Change",
                                     "Do we allow table/track view switching when bets are not compatible.");
    mDisableClearAllAfterBlow = setting("DISABLE_CLEAR_ALL_AFTER_BLOW", "1", "Disable ClearAll after blow",
                                        "Turn off ClearAll when the ball is already blown.");
    const int64_t autoPlay = setting("AUTOPLAY_ENABLED", "0", "Auto play",
                                     "Should the client automatically place bets. Used only for testing DEFAULT = 0");
    mPlayboardLocked.store(false);
    mFirstRegistration = 1;

    // A repeated Load must drop the old tasks first, because the pointers to them are overwritten
    // below.
    RemoveTasks();
    if (gApplication) {
        // Created even when autoplay is off, only paused, so that the task exists in both cases.
        auto* autoPlayTask = new wsfwk_sdl2::TtthMember<TRaravizeClient>(
            this, &TRaravizeClient::AutoPlay, kAutoPlayMs, TTimedTaskHandler::MODE_FOREVER,
            "TRaravizeClient::AutoPlay, 1000");
        // Paused before it is added, so it cannot fire in between.
        if (autoPlay == 0)
            autoPlayTask->Pause();
        // Once AddTask accepts the task, the application runs it and RemoveTasks gives it back by
        // this pointer. A refused task still belongs to this method and is deleted, with the
        // member left null. The two tasks below follow the same rule.
        mAutoPlayTask = gApplication->AddTask(autoPlayTask, 0) ? autoPlayTask : nullptr;
        if (!mAutoPlayTask)
            delete autoPlayTask;

        auto* pending = new wsfwk_sdl2::TtthMember<TRaravizeClient>(
            this, &TRaravizeClient::OnFunctionPendingClear, kPendingClearMs, TTimedTaskHandler::MODE_FOREVER,
            "TRaravizeClient::OnFunctionPendingClear, 5000");
        mPendingClearTask = gApplication->AddTask(pending, 0) ? pending : nullptr;
        if (!mPendingClearTask)
            delete pending;

        auto* lateral = new wsfwk_sdl2::TtthMember<TRaravizeClient>(
            this, &TRaravizeClient::OnLateralWidthReset, kLateralResetMs, TTimedTaskHandler::MODE_FOREVER,
            "TRaravizeClient::OnLateralWidthReset, 1100");
        mLateralResetTask = gApplication->AddTask(lateral, 0) ? lateral : nullptr;
        if (!mLateralResetTask)
            delete lateral;
    }
    neighbourStep.store(1);

    // Listeners and Enable come last, when the modules, settings and histories that callbacks may
    // use are in place.
    RegisterHandlers();
    Enable();
    return 0;
}

int32_t TRaravizeClient::Unload()
{
    // Tasks and listeners go before the histories, so none of them can call in once those are
    // freed.
    RemoveTasks();
    RemoveHandlers();
    mUndoHistory.reset();
    mGameHistory.reset();
    return 0;
}

void TRaravizeClient::RegisterHandlers()
{
    // A filled list means the listeners are already registered; without this test a Load with no
    // Unload before it would run each action twice.
    if (!gApplication || !mHandlers.empty())
        return;
    auto add = [this](const char* name, void (TRaravizeClient::*method)()) {
        auto* handler = new wsfwk_sdl2::TahMember<TRaravizeClient>(this, method);
        gApplication->AddActionListener(name, handler, wsfwk_sdl2::AHT_MAIN);
        // Kept so that RemoveHandlers can name each listener when it removes it.
        mHandlers.push_back(handler);
    };
    // Every action whose name begins with these reaches them: the error states' entries and exits.
    add("SAEnterError", &TRaravizeClient::Disable);
    add("SAExitError", &TRaravizeClient::Enable);
    add("SABetsClosingEnter", &TRaravizeClient::SendPossibleWins);
}

void TRaravizeClient::RemoveHandlers()
{
    if (gApplication)
        for (wsfwk_sdl2::TActionHandler* handler : mHandlers)
            gApplication->RemoveActionListener(handler, true);
    // Emptied even without an application, since RegisterHandlers does nothing while the list has
    // entries.
    mHandlers.clear();
}

void TRaravizeClient::RemoveTasks()
{
    // Iterates over the addresses of the members so that each can be set to null. That makes a
    // second call, such as the destructor's after Unload, do nothing.
    for (TTimedTaskHandler** task : {&mAutoPlayTask, &mPendingClearTask, &mLateralResetTask}) {
        if (*task && gApplication)
            gApplication->RemoveTask(*task, true);
        *task = nullptr;
    }
}

void TRaravizeClient::OnEnable()
{
    Logf(LOG_PLAIN, GetLogCode(), "GameClient Enabled.");
}

void TRaravizeClient::OnDisable()
{
    Logf(LOG_PLAIN, GetLogCode(), "GameClient Disabled.");
}

// Judges the master's phase. When mGameSA offers its own test, that answer is final and the
// connection is not looked at; the checks further down are only the fallback.
bool TRaravizeClient::IsGameInError()
{
    MasterLinkPtr link = CurrentLink();
    const int phase = whclient_GetPhase(link.get());
    if (auto* test = dynamic_cast<IGameErrorTest*>(mGameSA))
        return test->IsErrorState(phase);
    // Without the automaton's own test: the master's pause and error codes, or no wheel to talk to.
    if (phase == MasterPhase::kPaused || (phase >= 51 && phase <= 99))
        return true;
    // A missing link counts as an error just like a disconnected one.
    return !link || !whclient_IsConnected(link.get());
}

bool TRaravizeClient::IsRoundInErrorState() const
{
    // Unlike IsGameInError, this asks for the state the automaton stands in, not for the master's
    // phase. With no such test the answer is false.
    const auto* test = dynamic_cast<const IGameErrorTest*>(mGameSA);
    return test && test->StandsInErrorState();
}

void TRaravizeClient::OnClientUnlock()
{
    const auto* test = dynamic_cast<IGameErrorTest*>(mGameSA);
    // The base class's unlock is skipped while the error state lasts; the SAExitError listener
    // enables the client when it ends. The action is still posted, so its listeners learn of the
    // unlock.
    if (test && test->StandsInErrorState()) {
        Logf(LOG_INFO, GetLogCode(), "=== CLIENT UNLOCKED! === (stays disabled while the round stands in its error state)");
        game::PostAction("OnClientUnlock", 0);
        return;
    }
    TAnyGameClient::OnClientUnlock();
}

int64_t TRaravizeClient::GetStraightUpWin()
{
    return mBets ? mBets->GetStraightUpWin() : 0;
}

// True when any one of three amounts is at least 1: the ledger's bets, the last game's bet or
// mGuiBetCredit. With no ledger and a last bet of 50 it is still true. Kiosk mode answers false
// before any of them is read.
bool TRaravizeClient::HasPlayerCredit()
{
    if (mKioskMode.load())
        return false;
    TBalanceManager* ledger = GetBalanceManager();
    const int64_t committed = ledger ? ledger->GetBets(false).Sum() : 0;
    return committed >= 1 || lastGameBet.load() >= 1 || mGuiBetCredit.load() >= 1;
}

bool TRaravizeClient::SetVirtualCreditCoefficient(int32_t coefficient)
{
    const bool accepted = TAnyGameClient::SetVirtualCreditCoefficient(coefficient);
    // A refused coefficient is not stored: the client and the ledger would convert differently.
    if (!accepted)
        return false;
    // Taken before the new coefficient is stored here and set again after it, so the order of
    // these three steps matters. A negative result becomes 0, the value the play board treats as
    // the eraser.
    const int64_t chip = ToVirtualCredits(mChipValue.load());
    virtualCreditCoefficient.store(coefficient);
    SetChipValue(chip < 0 ? 0 : chip);
    return true;
}

int64_t TRaravizeClient::GetMaxPossibleWin()
{
    return mBets ? mBets->GetMaxPossibleWin() : 0;
}

IBoardGraphics* TRaravizeClient::GetBoardGraphics()
{
    // A failed lookup is not remembered, so a board module that appears later is found by the next
    // call.
    if (!mBoardGraphics)
        mBoardGraphics = game::FindModuleAs<IBoardGraphics>(IBoardGraphics::kModuleName);
    return mBoardGraphics;
}

// Without a board or an application the call is dropped silently, so nothing may depend on it
// having run.
void TRaravizeClient::DeferToBoard(std::function<void(IBoardGraphics&)> call)
{
    IBoardGraphics* board = GetBoardGraphics();
    if (!board || !gApplication)
        return;
    // The call runs after this method has returned. It must not refer to the caller's locals, and
    // the board module has to outlive the queue entry.
    gApplication->DeferToDraw([board, call = std::move(call)]() { call(*board); });
}

std::string TRaravizeClient::StationId() const
{
    return gApplication ? gApplication->GetAppId() : std::string();
}

int TRaravizeClient::PlayClientSound(const std::string& name)
{
    return gApplication ? gApplication->PlaySound(name) : 0;
}

std::string TRaravizeClient::MoneyText(int64_t credits)
{
    wsfwk_sdl2::TAppParam* currency = gApplication ? gApplication->GetParam("BILL_CURRENCY", game::kReadAll) : nullptr;
    return MyUtils::FormatMoney(CreditsToMoney(credits)) + " " + (currency ? currency->GetValue() : std::string());
}

std::string TRaravizeClient::DateTimeText()
{
    const std::tm t = MyUtils::LocalTime(static_cast<std::time_t>(MyUtils::SystemMillis() / 1000));
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d %04d-%02d-%02d", t.tm_hour, t.tm_min, t.tm_sec,
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}

void TRaravizeClient::AddDeferredGameEvent(const std::string& text, int64_t kind, int32_t value)
{
    if (!gApplication) {
        AddGameEvent(text, kind, value);
        return;
    }
    // The text is captured by value because the caller's string may be gone when the event is
    // added; this object must still exist then. Without an application the event is added at once.
    gApplication->Defer([this, text, kind, value]() { AddGameEvent(text, kind, value); });
}

void TRaravizeClient::AddTimedOneShot(void (TAnyGameClient::*method)(), const char* label)
{
    if (!gApplication)
        return;
    auto* task = new wsfwk_sdl2::TtthLambda([this, method]() { (this->*method)(); }, kClearDisplayMs,
                                             TTimedTaskHandler::MODE_COUNTED, label);
    // A refused task was never handed over and has to be deleted here.
    if (!gApplication->AddTask(task, 0))
        delete task;
}

// Runs one database step and returns its value only if it was committed. Callers that must tell a
// failure from a real answer need a def the step itself cannot return.
int64_t TRaravizeClient::RunDB(const std::function<int64_t(TRaravizeDBSrv*)>& step, int64_t def)
{
    if (!mDBManager)
        return def;
    // The round's steps run on the main and draw threads, which wait within a bound (at once with
    // the link down): a step not answered gives def, as a failed one does, and the round's error
    // handling takes it from there.
    const bool bounded = gApplication && (gApplication->IsMainThread() || gApplication->IsDrawThread());
    // The main and draw threads pass the manager's bound as the wait; other threads pass 0 in its
    // place.
    const TaskResult<int64_t> r = mDBManager->ExecuteOnCallersData<TRaravizeDBSrv, int64_t>(
        [&step](TRaravizeDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) { return step(p); },
        def, bounded ? mDBManager->BoundedWaitMs() : 0);
    // A value the step computed is discarded when the work did not commit.
    return r.Committed() ? r.Value() : def;
}

void TRaravizeClient::RestartPendingClear()
{
    // The pointer is null before Load, after RemoveTasks, or when the application refused the
    // task; the call then does nothing.
    if (mPendingClearTask)
        mPendingClearTask->Restart();
}
