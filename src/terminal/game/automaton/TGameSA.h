#pragma once
// The round automaton, module "GameSA1": the station's game-round state machine. Its states
// follow the master's game state (phase code, game id, winning number) as the current wheel's
// link reports it, drive the game client through registration, betting, saving the bets, paying
// the wins and unregistration, and post the round's actions ("SA" + state + step) for the
// screens, the jackpot and bonus-spin clients, the system GUI and the SAS module. It sends no
// command to the master; everything that touches money is done by the client's operations.
//
// The automaton has no thread: the application's GUI-start step registers the timed task
// "TStateAutomat::Poll, 300" that calls Poll on the main thread every 300 ms. A push or a step
// back made by a state during a poll takes effect at the next poll.
//
// Threads: Load, Unload, Poll, the handlers (queue 0) and every state run on the main thread;
// GetStatusText and IsPreparingClient are read by the GUI logic (main thread as well);
// OnRNGChange may come from any thread (the history has its own recursive mutex).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fwk/locks/TStateAutomat.h"
#include "game/client/IGameErrorTest.h"
#include "game/automaton/PowerCommands.h"
#include "game/devices/CabinetLights.h"

class IRoundClient;
class ILangMessageSource;
class TDBManager;
class RNGData;
struct MasterLinkClient;

// The round client for the station's game client module: an adapter over the module's round
// operations, or null when the module has none. (A module that is an IRoundClient itself is used
// as it is and never comes here.)
std::unique_ptr<IRoundClient> RoundClientFor(wsfwk_sdl2::TAppModule& gameClient);

class TGameSA : public wsfwk_sdl2::TStateAutomat, public IGameErrorTest {
public:
    static constexpr const char* ModuleName = "GameSA1";
    // Log levels of the round: the framework's level with this flag, which the database log keeps.
    static constexpr int32_t kRoundLog = 2048;
    // Ids of the states the automaton looks at.
    static constexpr int64_t kStartupId = 1;
    static constexpr int64_t kPrepareClientId = 2;

    using LinkSource = std::function<std::shared_ptr<MasterLinkClient>()>;

    TGameSA();
    ~TGameSA() override;

    // 0 loaded; -1 when "GameClient1" or "DBManager1" is missing (nothing else happens then).
    int32_t Load(void* data) override;
    // Removes and deletes every handler the automaton owns; 0.
    int32_t Unload() override;

    // The status message for a master phase code, in the station's language.
    std::string GetStatusText(int32_t code);
    static bool IsBettingPhase(int32_t code) { return code >= 21 && code <= 24; }
    // Whether the round must stand still for this master code (pause, master error, link down,
    // online system down with the lock setting, the station's database away).
    bool IsErrorState(int code) override;
    // Whether the state the automaton last entered is one of its error states (ids 200 to 299).
    bool StandsInErrorState() const override;
    // Pushes the error state the link and the code call for: 0; -1 when none applies.
    int32_t EnterErrorState(int32_t code);
    // Pushes the power or service state for the code: 0; -1 for any other code.
    int32_t EnterPowerState(int32_t code);
    // The wheel-choice panel made another wheel current; 0.
    int32_t OnRNGChange(void* instance);
    bool IsPreparingClient() const { return mPreparingClient.load(); }
    bool IsGuiDone() const { return mGuiDone.load(); }
    void ClearGuiDone() { mGuiDone.store(false); }

    // Action handlers (queue 0).
    void OnGUIAfterGameDone() { mGuiDone.store(true); }
    void OnSASLinkDown() { mOnlineLinkDown.store(true); }
    void OnSASLinkUp() { mOnlineLinkDown.store(false); }
    void OnDatabaseLost() { mDatabaseLost.store(true); }
    void OnDatabaseBack() { mDatabaseLost.store(false); }

    // ---- what the states use -------------------------------------------------------------------
    IRoundClient* Client() const { return mpRoundClient; }
    TDBManager* DBManager() const { return mpDBManager; }
    int64_t GetGameId() const { return mGameId.load(); }
    void SetGameId(int64_t id) { mGameId.store(id); }
    void SetPreparingClient(bool on) { mPreparingClient.store(on); }
    int32_t GetWaitForGuiTimeoutMs() const { return mWaitForGuiTimeoutMs; }
    bool IsOnlineLinkDown() const { return mOnlineLinkDown.load(); }
    bool IsDatabaseLost() const { return mDatabaseLost.load(); }
    // The round waits for the database: lost ("OnDatabaseLost" until "OnDatabaseBack"), or the round
    // client cannot settle the round without it (its link found down, a booking in doubt).
    bool IsDatabaseHeld() const;
    bool LocksOnOnlineError() const { return mLockIfOnlineCommError != 0; }
    const PowerCommands& GetPowerCommands() const { return mPowerCommands; }

    // The current wheel's link (null without a wheel) and its readings with their no-link answers.
    std::shared_ptr<MasterLinkClient> Link() const;
    bool IsLinkConnected() const;
    int64_t MasterGameId() const;
    int32_t MasterPhase() const;
    int32_t MasterWinNumber() const;
    int32_t MasterPhaseDetail() const;
    // The master's address as the link knows it ("" without a link), for the power orders' log.
    std::string MasterAddress() const;

    // Database questions, on the DB thread while the caller waits (within the manager's caller
    // bound). Empty when the database gave no answer (not connected, a time-out, a failed query):
    // that is never taken for one. The round the station is registered in (-1: none); the winning
    // number of a round (-1: none yet).
    std::optional<int64_t> AskRegisteredGame();
    std::optional<int32_t> AskWinNumber(int64_t gameId);
    // Closes / reopens the database connection (the master repairs the database meanwhile); the
    // reopen goes on in the background when it takes longer than the caller bound.
    void DisconnectDatabase();
    void ReconnectDatabase();
    // "POWER_STATE" set and stored at once (a power command may follow right after).
    void StorePowerState(const std::string& value);

    // Log line of the round: level with the round flag, the game id (or code) as the line's code.
    void RoundLog(int32_t level, int64_t code, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // Posts an action of the round to every queue.
    static void Post(const std::string& name, int64_t value = 0);
    // The round's illumination table.
    static void Illuminate(const devices::LightTable* table, const char* label);

    // ---- seams -----------------------------------------------------------------------------
    // Where the master link comes from (default: the current wheel of "RNGManager1").
    void SetLinkSource(LinkSource source);
    // Whether a power order from this master host is taken: the configured main master (see
    // MasterAddress.h) or a host listed in "POWER_ORDER_MASTERS".
    static bool PowerOrderSourceAccepted(const std::string& host);

protected:
    // Keeps the id of the state just entered for StandsInErrorState (asked from other threads).
    void AfterStateChange() override;

private:
    wsfwk_sdl2::TAppModule* mpGameClient = nullptr;
    IRoundClient* mpRoundClient = nullptr;
    std::unique_ptr<IRoundClient> mOwnedRoundClient;   // the adapter, when one was needed
    TDBManager* mpDBManager = nullptr;
    std::atomic<int64_t> mGameId{0};
    int32_t mWaitForGuiTimeoutMs = 0;
    std::atomic<bool> mPreparingClient{false};
    std::atomic<bool> mGuiDone{false};
    std::atomic<bool> mOnlineLinkDown{false};
    std::atomic<bool> mDatabaseLost{false};   // between "OnDatabaseLost" and "OnDatabaseBack"
    std::atomic<int64_t> mEnteredId{-1};      // id of the state last entered
    int64_t mLockIfOnlineCommError = 0;
    ILangMessageSource* mpLangMessages = nullptr;
    LinkSource mLinkSource;
    int32_t mPowerCodeSeen = -1;      // power code of the previous poll, not yet acted on
    int32_t mPowerCodeRefused = -1;   // last power code refused for its source (logged once)
    PowerCommands mPowerCommands;
    bool mHandlersRegistered = false;
};
