/*
 * Ties the round states to the master, the database and the application. Load finds the modules,
 * subscribes to the online-link and database events and pushes the start-up state; from then on
 * the states read the master's phase, game id and winning number through the current link.
 * EnterErrorState and EnterPowerState turn a phase code into a pushed state, and the database
 * questions keep "no answer" apart from "none", so that the recovery can wait instead of guessing.
 * Unload takes back the listeners and the poll task.
 */
#include "game/automaton/TGameSA.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TSAState.h"
#include "game/GameServices.h"
#include "game/automaton/IRoundClient.h"
#include "game/automaton/RoundStates.h"
#include "game/devices/CabinetLights.h"
#include "game/master/MasterAddress.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"

using wsfwk_sdl2::TahMember;

TGameSA::TGameSA() = default;

TGameSA::~TGameSA() = default;

void TGameSA::SetLinkSource(LinkSource source) { mLinkSource = std::move(source); }


int32_t TGameSA::Load(void* /*data*/)
{
    mpGameClient = game::FindModule("GameClient1");
    mpDBManager = dynamic_cast<TDBManager*>(game::FindModule("DBManager1"));
    mpLangMessages = dynamic_cast<ILangMessageSource*>(game::FindModule("LangMessages1"));
    // Only these two modules are required; mpLangMessages may stay null. The failing returns come
    // before any listener is added or state pushed, so a failed Load leaves nothing running.
    if (!mpGameClient || !mpDBManager)
        return -1;
    // A client that implements IRoundClient itself is used directly. Otherwise mOwnedRoundClient
    // owns the adapter and mpRoundClient merely points at it, so the two must change together.
    mpRoundClient = dynamic_cast<IRoundClient*>(mpGameClient);
    if (!mpRoundClient) {
        mOwnedRoundClient = RoundClientFor(*mpGameClient);
        mpRoundClient = mOwnedRoundClient.get();
    }
    if (!mpRoundClient) {
        // A game client without round operations cannot play a round: the automaton stays idle.
        Logf(LOG_ERROR, 0, "GameSA: the game client \"%s\" offers no round operations", mpGameClient->GetName().c_str());
        return -1;
    }

    // Read from the cache and global domains, created in the global one; a text that is not a
    // number reads as 0.
    constexpr int kMask = 1 | 2 | (2 << 4);
    // The parameter is in seconds, the member in milliseconds: "25" gives 25 * 1000 = 25000, the
    // same value that stands when no parameter is returned.
    mWaitForGuiTimeoutMs = 25000;
    if (wsfwk_sdl2::TAppParam* p = game::GetOrSet(
            "WAIT_FOR_GUI_TIMEOUT_2", "25", "Wait for GUI timeout",
            "How long do we wait for the GUI signal before despairing and logging out of the game. Value in seconds.",
            kMask, true))
        mWaitForGuiTimeoutMs = static_cast<int32_t>(p->AsInt(0) * 1000);

    mGameId.store(-1);
    whclient_SetPollInterval(Link().get(), 250);

    // The module's own application comes first, the global one second. Unload chooses in the same
    // order, so that it looks for the listeners where they were added.
    wsfwk_sdl2::TApplication* app = GetApplication() ? GetApplication() : gApplication;
    mGuiDone.store(false);
    mOnlineLinkDown.store(false);
    mDatabaseLost.store(false);
    if (wsfwk_sdl2::TAppParam* p = game::GetOrSet(
            "LOCK_IF_ONLINE_COMMUNICATION_ERROR", "0", "Lock If Online Communication Down",
            "Should the station be locked if communication with the online system is lost. 1-YES, 0-NO",
            kMask, true))
        mLockIfOnlineCommError = p->AsInt(0);
    // A second Load without an Unload in between must not subscribe again, or one event would run
    // its handler twice.
    if (app && !mHandlersRegistered) {
        app->AddActionListener("OnGUIAfterGameDone", new TahMember<TGameSA>(this, &TGameSA::OnGUIAfterGameDone),
                               wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("SAS_LinkDown", new TahMember<TGameSA>(this, &TGameSA::OnSASLinkDown),
                               wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("SAS_LinkUp", new TahMember<TGameSA>(this, &TGameSA::OnSASLinkUp), wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("OnDatabaseLost", new TahMember<TGameSA>(this, &TGameSA::OnDatabaseLost),
                               wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("OnDatabaseBack", new TahMember<TGameSA>(this, &TGameSA::OnDatabaseBack),
                               wsfwk_sdl2::AHT_MAIN);
        mHandlersRegistered = true;
    }
    mPowerCommands.Load();

    PushState(new TStateStartup(this));
    PushState(new TStateStartup(this));
    PushState(new TStateStartup(this));

    mpRoundClient->AddGameEvent("StationPowerUP:Time: " + MyUtils::GetDateTimeString(), 0, 0);
    mpRoundClient->AddGameEvent("", 0, 0);
    return 0;
}

int32_t TGameSA::Unload()
{
    wsfwk_sdl2::TApplication* app = GetApplication() ? GetApplication() : gApplication;
    if (app) {
        // Removal goes by owner, so it also reaches handlers the states added in the automaton's
        // name, such as the one that waits to repeat the bets.
        app->RemoveOwnerListeners(this, true);
        // The poll task the application registered must not outlive the automaton.
        auto* self = static_cast<wsfwk_sdl2::TAppModule*>(this);
        // The search is repeated after each removal until it finds nothing, so more than one task
        // for this module is removed as well.
        for (auto* task = app->FindTask(self); task != nullptr; task = app->FindTask(self))
            app->RemoveTask(task, true);
    }
    mHandlersRegistered = false;
    return 0;
}

// ---- master link ------------------------------------------------------------------------------

std::shared_ptr<MasterLinkClient> TGameSA::Link() const
{
    // A source set through SetLinkSource replaces the registry altogether: if it returns null, the
    // registry is not asked.
    if (mLinkSource)
        return mLinkSource();
    auto* registry = dynamic_cast<TRNGManager*>(game::FindModule("RNGManager1"));
    return registry ? registry->GetCurrentLink() : nullptr;
}

// The temporary shared_ptr lives until the end of the full expression, which keeps the link alive
// during the call. Each reader fetches the link afresh, so two reads in a row can come from
// different links when the current one changes.
bool TGameSA::IsLinkConnected() const { return whclient_IsConnected(Link().get()); }
int64_t TGameSA::MasterGameId() const { return whclient_GetGameId(Link().get()); }
int32_t TGameSA::MasterPhase() const { return whclient_GetPhase(Link().get()); }
int32_t TGameSA::MasterWinNumber() const { return whclient_GetWinNumber(Link().get()); }
int32_t TGameSA::MasterPhaseDetail() const { return whclient_GetPhaseDetail(Link().get()); }

std::string TGameSA::MasterAddress() const
{
    // One copy serves both calls, so host and port belong to the same link.
    auto link = Link();
    if (!link)
        return std::string();
    return whclient_GetHost(link.get()) + ":" + std::to_string(whclient_GetPort(link.get()));
}

// ---- error and power dispatch ----------------------------------------------------------------

bool TGameSA::IsErrorState(int code)
{
    // These ranges must match those in EnterErrorState, or a code reported here as an error would
    // find no state there. The tests below ignore the code: even a betting phase is an error while
    // the link is down or the database is held.
    if (code == 0 || (code >= 51 && code <= 99))
        return true;
    if (!IsLinkConnected() || IsDatabaseHeld())
        return true;
    return mOnlineLinkDown.load() && mLockIfOnlineCommError != 0;
}

bool TGameSA::StandsInErrorState() const
{
    // Reads the id published by AfterStateChange, an atomic, so the state object itself is not
    // touched.
    const int64_t id = mEnteredId.load();
    return id >= 200 && id <= 299;
}

void TGameSA::AfterStateChange()
{
    const wsfwk_sdl2::TSAState* state = GetLastEnteredState();
    // With no state entered the id is -1, which lies outside the error range.
    mEnteredId.store(state ? state->GetId() : -1);
}

bool TGameSA::IsDatabaseHeld() const
{
    // Either is enough: the lost flag, or the client itself holding the round.
    return mDatabaseLost.load() || (mpRoundClient && mpRoundClient->IsRoundHeldForDatabase());
}

int32_t TGameSA::EnterErrorState(int32_t code)
{
    // The order is the priority. The station's own troubles come before the master's code: with
    // the link down, code 60 leads to TStateRPCError and not to TStateGameError. The result is 0
    // when a state was pushed and -1 when nothing is wrong.
    wsfwk_sdl2::TSAState* state = nullptr;
    if (!IsLinkConnected())
        state = new TStateRPCError(this);
    else if (IsDatabaseHeld())
        state = new TStateDatabaseLost(this);
    else if (mOnlineLinkDown.load() && mLockIfOnlineCommError != 0)
        state = new TStateOnlineCommunicationError(this);
    else if (code == 0)
        state = new TStateGamePaused(this);
    else if (code >= 51 && code <= 53)
        state = new TStateErrorDbDisconnect(this);
    else if (code >= 54 && code <= 99)
        state = new TStateGameError(this);
    if (!state)
        return -1;
    PushState(state);
    return 0;
}

int32_t TGameSA::EnterPowerState(int32_t code)
{
    const bool powerCode = code == 100 || code == 101 || code == 102 || code == 103 || code == 106 || code == 110 ||
                           code == 120 || code == 121;
    // Any other phase breaks the row, so the two sightings of an order must be consecutive. The
    // result -1 tells the caller to go on with its normal step.
    if (!powerCode) {
        mPowerCodeSeen = -1;
        return -1;
    }
    // A power order must come from the configured master and stand for two polls in a row: a
    // single stray answer never powers the station off.
    const std::string from = MasterAddress();
    const std::string host = Link() ? whclient_GetHost(Link().get()) : std::string();
    if (!PowerOrderSourceAccepted(host)) {
        // The same refused code is logged once, although it is refused again at each poll; a
        // different refused code or an accepted source makes it loggable again.
        if (mPowerCodeRefused != code)
            RoundLog(kRoundLog | 5, mGameId.load(), "Power order %d from %s refused: not the configured master.", code,
                     from.c_str());
        mPowerCodeRefused = code;
        mPowerCodeSeen = -1;
        return -1;
    }
    mPowerCodeRefused = -1;
    // With code 106 from an accepted host, the first poll stores 106 and returns -1, and the
    // second finds it equal and pushes TStateShutdown. If the second poll brings 100 instead, the
    // count starts over with 100.
    if (mPowerCodeSeen != code) {
        mPowerCodeSeen = code;
        return -1;
    }
    // Forgotten once used, so an order still standing when the automaton asks again needs two
    // fresh polls.
    mPowerCodeSeen = -1;
    wsfwk_sdl2::TSAState* state = nullptr;
    switch (code) {
    case 100: state = new TStateRestart(this); break;
    case 101: state = new TStateRestartPlaystation(this); break;
    case 102: state = new TStatePowerSave1(this); break;
    case 103: state = new TStatePowerSave2(this); break;
    case 106: state = new TStateShutdown(this); break;
    case 110: state = new TStateRegularDBService(this); break;
    // Only 120 and 121 arrive here, since powerCode has filtered out the rest. A code added to
    // that list without its own case would end up in the money collection.
    default: state = new TStateMoneyCollect(this); break;
    }
    RoundLog(kRoundLog | 3, mGameId.load(), "Power order %d from master %s.", code, from.c_str());
    PushState(state);
    return 0;
}

int32_t TGameSA::OnRNGChange(void* /*instance*/)
{
    Post("SAOnRNGChange");
    // Without a round the station just waits for the next game; with one it must first be
    // unregistered from it.
    if (mGameId.load() <= 0)
        PushState(new TStateNewGameInit(this));
    else
        PushState(new TStateUnregisterFromGame(this));
    return 0;
}

bool TGameSA::PowerOrderSourceAccepted(const std::string& host)
{
    // No link gives an empty host, which is refused before any comparison.
    if (host.empty())
        return false;
    if (host == masterlink::DefaultMaster().host)
        return true;
    wsfwk_sdl2::TAppParam* p = game::GetOrSet(
        "POWER_ORDER_MASTERS", "", "Masters Giving Power Orders",
        "Further master addresses (besides the main master) whose power and service orders the station follows, "
        "separated by blanks or commas.",
        1 | 2 | (2 << 4), true);
    std::string list = p ? p->AsString() : std::string();
    // Commas become blanks so that Split meets a single separator: "hostA,hostB" is split as
    // "hostA hostB". The entries are then compared as exact text, without the port, so a name does
    // not match its numeric form.
    for (char& c : list)
        if (c == ',')
            c = ' ';
    for (const std::string& allowed : PowerCommands::Split(list))
        if (allowed == host)
            return true;
    return false;
}

// ---- database --------------------------------------------------------------------------------

std::optional<int64_t> TGameSA::AskRegisteredGame()
{
    // A database known to be away is not asked (the main loop would wait for nothing).
    if (!mpDBManager || !mpDBManager->IsConnected())
        return std::nullopt;
    wsfwk_sdl2::TApplication* app = GetApplication() ? GetApplication() : gApplication;
    const std::string station = app ? app->GetAppId() : std::string();
    // The station id is captured by copy, so the task holds no reference into this stack frame.
    const TaskResult<int64_t> r = mpDBManager->ExecuteChecked<TRaravizeDBSrv, int64_t>(
        [station](TRaravizeDBSrv* p, auto&, auto&) { return p->RegisteredGameOf(station, nullptr); }, int64_t{-1},
        mpDBManager->callerWaitMs.load());
    // Commitment is tested before the value is looked at, because an unanswered question must not
    // pass for "not registered". TStatePrepareClient asks again on nullopt, but goes on to a new
    // game on -1.
    if (!r.Committed())
        return std::nullopt;
    return r.Value() > 0 ? r.Value() : -1;
}

std::optional<int32_t> TGameSA::AskWinNumber(int64_t gameId)
{
    if (!mpDBManager || !mpDBManager->IsConnected())
        return std::nullopt;
    const TaskResult<int> r = mpDBManager->ExecuteChecked<TRaravizeDBSrv, int>(
        [gameId](TRaravizeDBSrv* p, auto&, auto&) { return p->WinNumberOf(static_cast<uint64_t>(gameId)); }, -1,
        mpDBManager->callerWaitMs.load());
    if (!r.Committed())
        return std::nullopt;
    // A negative answer means the round has no number and becomes -1, while 0 is a real number and
    // passes through. The recovery reads 37 as 00.
    return r.Value() < 0 ? -1 : static_cast<int16_t>(r.Value());
}

void TGameSA::DisconnectDatabase()
{
    auto* db = dynamic_cast<TDBManager*>(game::FindModule("DBManager1"));
    if (!db)
        return;
    // A failure is only logged; the caller is not told and carries on.
    if (!db->CloseDatabase(db->callerWaitMs.load()))
        RoundLog(kRoundLog | 4, mGameId.load(), "The database connection could not be closed in time.");
}

void TGameSA::ReconnectDatabase()
{
    auto* db = dynamic_cast<TDBManager*>(game::FindModule("DBManager1"));
    if (!db)
        return;
    if (!db->ReopenDatabase(db->callerWaitMs.load()))
        RoundLog(kRoundLog | 4, mGameId.load(), "The database is not open yet; it is reopened in the background.");
}

void TGameSA::StorePowerState(const std::string& value)
{
    wsfwk_sdl2::TAppParam* p =
        game::GetOrSet("POWER_STATE", "POWER_ON", "Power State", "Current power state of the machine", 137, true);
    if (!p)
        return;
    p->SetValue(value);
    // Stored now, not with the batched saves: the power command that follows may end the program.
    // The station's own record, kept out of the change log.
    p->Save(wsfwk_sdl2::TAppParam::SAVE_NOT_LOGGED | wsfwk_sdl2::TAppParam::SAVE_SYNC);
}

// ---- log, actions, lights ---------------------------------------------------------------------

void TGameSA::RoundLog(int32_t level, int64_t code, const char* format, ...)
{
    // Longer texts are cut to 2047 characters plus the terminator. The compiler may not check the
    // arguments against the format, so 64-bit ids need PRId64.
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    Log(level, code, buffer);
}

void TGameSA::Post(const std::string& name, int64_t value) { game::PostAction(name, value); }

void TGameSA::Illuminate(const devices::LightTable* table, const char* label) { SetRGBIllumination(table, label); }
