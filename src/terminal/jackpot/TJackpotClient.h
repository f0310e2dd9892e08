#pragma once
// The jackpot client "JackpotClient1": the station's part in a jackpot of up to four levels that
// several stations share. The jackpot itself (pots, who wins, the split) lives in a jackpot
// database, the station's own ("DBManager1") or a remote one reached through a database module of
// its own ("JackpotDBManager1", one connection per task); the master republishes each level's
// pot, hidden pot and status and the lucky number in its game state.
//
// The client creates and reads the jackpot parameters, hands each round's bet to every level in
// play, asks after the winning number whether this station won a level and pays the win into the
// player's credit, follows the levels' state once a second, and resets, sets, switches and reads
// the history of levels on request. Levels are counted from 0 here; the database and the
// parameters name them "LEVEL1" to "LEVEL4".
//
// Money: cents and credits are whole numbers throughout; one credit is worth CentsPerCredit()
// cents. A prize is paid in whole credits and what is left of it goes back to the reload pot.
//
// Threads: Load, Start, Stop, the round handlers, the refresh and the timed tasks run on the main
// thread; the database tasks on the jackpot database's thread(s). Bets, prize requests and
// add-to-pot work are never waited for: their outcomes come back as deferred calls on the main
// thread. The getters may be called from any thread (the draw thread's panels): the values sit
// behind one mutex. Operations the attendant asks for (reset, set, switch, history) wait at most
// the jackpot database's caller bound.
#include "fwk/app/TAppModule.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TDBManager;
class TGameDBSrv;
class TAnyGameClient;
class TBets;

namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

// What the client reads of the master's game state. The station's own reads the current wheel's
// link; tests put their own in.
class IJackpotMasterView {
public:
    virtual ~IJackpotMasterView() = default;
    // The level's pot and hidden pot in cents, -1 when not known (no link, no answer).
    virtual int64_t Pot(int level) = 0;
    virtual int64_t HiddenPot(int level) = 0;
    // The level's status text ("WIN" while a won level is not reset); "ERROR" without a link.
    virtual std::string Status(int level) = 0;
    // The lucky number 0..37 (37 the double zero), -1 none; the 1-based level whose lucky-number
    // game runs, 0 none.
    virtual int LuckyNumber() = 0;
    virtual int LuckyLevel() = 0;
    // The bonus spin flag and percentage (0 without a link).
    virtual int BonusFlag() = 0;
    virtual int BonusPercent() = 0;
};

class MasterLinkClient;

// The master view over the current wheel of "RNGManager1".
std::shared_ptr<IJackpotMasterView> MakeCurrentMasterView();
// The master view over one master link.
std::shared_ptr<IJackpotMasterView> MakeLinkMasterView(std::shared_ptr<MasterLinkClient> link);

class TJackpotClient : public wsfwk_sdl2::TAppModule {
public:
    static constexpr int kMaxLevels = 4;
    static constexpr int64_t kDefaultTicketFeeCents = 100;
    static constexpr int64_t kDefaultTicketFeeCeiling = 100;
    // After this many requests of one refused lucky-number prize the client gives up (stored line).
    static constexpr int kMaxCommitRequests = 101;

    // Asks the jackpot controller's "GetTimestamp" at address ("host:port") within timeoutMs: ""
    // when it answered, else why not.
    using Ping = std::function<std::string(const std::string& address, unsigned timeoutMs)>;

    TJackpotClient();
    ~TJackpotClient() override;

    // 0 loaded, -1 when "DBManager1", "GameClient1", "GameSA1" or "Bets1" is missing.
    int32_t Load(void* startData) override;
    int32_t Unload() override;
    // The connection watchdog: "JackpotConnectFAIL" once a connection whose start was noted in
    // mConnectStartTicks has not come up within 5 s. Start connects synchronously and posts the
    // failure itself, so it notes none.
    int32_t Poll() override;
    // Connects to the jackpot database and loads the parameters: 0 connected, -1 not (then
    // "JackpotConnectFAIL" is posted and no level is played).
    int32_t Start() override;
    int32_t Stop() override;

    // Runs an empty task on the jackpot database: true once it committed within the connect
    // time-out.
    bool SyncConnectionCheck() const;
    // Reads (and creates where missing) the jackpot parameters in the jackpot database without
    // waiting for them: the levels are taken over on the main thread when the answer comes, and a
    // read that failed is asked again every kParamsRetryMs until one succeeds.
    void LoadMainParams();
    // The parameters have been read (since the start).
    bool AreParamsLoaded() const;
    static constexpr unsigned kParamsRetryMs = 5000;

    // ---- state for the screens and menus (any thread) ------------------------------------------
    int GetEnabledLevels() const;
    int GetAvailableLevels() const;
    std::string GetLevelStatusText(int level) const;
    int64_t GetLevelPot(int level) const;
    int64_t GetLevelHiddenPot(int level) const;
    // 0 random, 1 lucky number, 2 mystery; -1 for a level outside 0..3.
    int GetMode(int level) const;
    int64_t GetMinBetCents(int level) const;
    // The kiosk ticket fee of a level and its ceiling (see the parameters "_TICKET_FEE_CENTS" and
    // "_TICKET_FEE_CEILING"); before the first parameter load the station's own parameters of
    // those names. Negative values count as 0 (logged); 0 for a level outside 0..3.
    int64_t GetTicketFeeCents(int level) const;
    int64_t GetTicketFeeCeiling(int level) const;
    static std::string TicketFeeCentsName(int level);
    static std::string TicketFeeCeilingName(int level);
    // Levels are played and the jackpot database is connected.
    bool IsAvailable() const;
    // The jackpot database is the station's own.
    bool IsLocalJackpot() const;
    const std::string& GetClientName() const { return mClientName; }
    // The station's name in the jackpot database: the last 12 characters of raravizeName, "." and
    // the station's instance number.
    static std::string ClientNameOf(const std::string& raravizeName, int32_t instance);
    // The level's last bet result (-1 none since the last win check) and prize status.
    int64_t GetBetResult(int level) const;
    int GetWinStatus(int level) const;

    bool HasLuckyNumber() const;
    int32_t GetLuckyNumber() const;
    bool IsLevel1Announced() const { return LuckyLevelIs(1); }
    bool IsLevel2Announced() const { return LuckyLevelIs(2); }
    bool IsLevel3Announced() const { return LuckyLevelIs(3); }
    bool ShowAnnounceLevel1() const { return AnnounceFlag(0); }
    bool ShowAnnounceLevel2() const { return AnnounceFlag(1); }
    bool ShowAnnounceLevel3() const { return AnnounceFlag(2); }
    bool ShowAnnounce() const;
    bool ShowLuckyHintLevel1() const { return LuckyHint(0); }
    bool ShowLuckyHintLevel2() const { return LuckyHint(1); }
    bool ShowLuckyHintLevel3() const { return LuckyHint(2); }
    bool ShowLuckyHint() const;

    // ---- rounds --------------------------------------------------------------------------------
    int OnBetsOpen();
    int OnBetsClosed();
    int OnGameInitExit();
    void OnBetsLeft();
    // "ClientAfterBet": the bet goes to the levels 0 to 199 ms later.
    int OnPlayerBet();
    // 0 handed over (or nothing to hand over), -1 without a jackpot database.
    int OnPlayerBetDelayed(bool unused);
    // "SACalculateWinsCreate" with the winning number.
    void OnWinsCalculate(const std::string& name, void* hActionData, void* unused);
    // Requests a level's prize (winLoose 0 the controller decides, 1 the lucky number was hit, 2
    // it was not).
    void WaitingPrize(int16_t winLoose, int level);
    // Acts on a prize status (main thread).
    void CheckJackpotStatusAndHandleWins(int level, int64_t status, int64_t potCents, const std::string& caption,
                                         int16_t winLoose);

    // ---- state, resets, history ------------------------------------------------------------------
    int OnGetUpdateLuckyNumberTimer();
    int JackpotReset(int level);
    int jSetToValue(int64_t valueCents, int level);
    void jOnOff(bool on, int level);
    void JackpotAutomaticReset();
    void CheckIfAutoResetSuccessful();
    void getHistory(int level, std::vector<int>& pots, std::vector<std::string>& winners,
                    std::vector<std::string>& times);
    void getHistory2(std::map<std::string, std::vector<std::string>>& history);
    int GetAutoResetRetries() const { return mAutoResetRetries; }

    // ---- seams ---------------------------------------------------------------------------------
    void SetMasterView(std::shared_ptr<IJackpotMasterView> view);
    void SetPing(Ping ping);
    // Pause before the controller ping of a remote connection (2000 ms).
    void SetPingPauseMs(unsigned ms) { mPingPauseMs = ms; }
    TDBManager* GetJackpotDBManager() const { return mpJackpotDBManager.load(); }
    // Levels as a parameter load would leave them (screens' tests and benchmarks without a
    // jackpot database): available 0..4, enabled at most available.
    void SetLevels(int available, int enabled);
    // The lucky number and its level as a refresh would leave them (level 1-based, 0 none).
    void SetLuckyNumber(int32_t number, int level = 1);
    // Cents of one credit of the game client (at least 1).
    int64_t CentsPerCredit() const;

private:
    struct Level {
        int64_t pot = 0;
        int64_t hiddenPot = 0;
        std::string status = "DISABLED";
        int64_t betResult = -1;
        std::string betCaption;
        int16_t winStatus = 0;
        int64_t luckyWhileBetsOpen = 0;
        int64_t minBetCents = 0;
        int64_t mode = 0;
        int64_t ticketFeeCents = kDefaultTicketFeeCents;
        int64_t ticketFeeCeiling = kDefaultTicketFeeCeiling;
        bool showLuckyHint = false;
        bool showAnnounce = false;
    };
    struct Prize;   // a prize request's answer

    bool LuckyLevelIs(int level) const;
    bool AnnounceFlag(int level) const;
    bool LuckyHint(int level) const;
    static bool ValidLevel(int level) { return level >= 0 && level < kMaxLevels; }
    int64_t StationFee(const std::string& name, int64_t def) const;
    int64_t TicketFee(int level, bool ceiling) const;
    void PostConnectFail();
    bool IsOwnServer(const std::string& server) const;
    // The remote jackpot database at the server and path.
    int StartRemote(const std::string& server, const std::string& path);
    void RegisterRoundHandlers();
    // The jackpot database's bound for the main thread's waits.
    unsigned CallerWaitMs() const;
    // Runs task on the jackpot database and waits at most the caller bound; def when it did not
    // commit in that time.
    template <class R, class F>
    R RunAndWait(F&& task, const R& def) const;
    // A change of one level in the jackpot database (reset, set to a value): its result (0 done)
    // and caption.
    using LevelChange = std::function<int(TGameDBSrv*, const std::string& level, std::string& caption)>;
    // One credit's bet, then the change, waited for; 0 and a refresh when it was done, else -1.
    int ChangeLevel(int level, const LevelChange& change);
    void RetryRefusedCommit(int level);
    void PayWin(int level, int64_t potCents, const std::string& caption);
    void AddWinEvents(int64_t shareCents, const std::string& caption);
    // Moves cents between a level's pot and its reload pot, not awaited.
    void AddToPot(int level, int64_t potDelta, int64_t reloadDelta);
    // A one-shot task on the main queue; its call is dropped when the client has gone, and, unless
    // anyEpoch, when it stopped since.
    void AddOneShot(const std::string& label, unsigned ms, std::function<void()> call, bool anyEpoch = true);
    struct LoadedParams;
    // Main thread: the parameters read take over the levels (and the round handlers follow them).
    void TakeParams(const LoadedParams& loaded);

    std::string mClientName;
    TDBManager* mpDBManager = nullptr;
    std::atomic<TDBManager*> mpJackpotDBManager{nullptr};
    TDBManager* mpRemoteDBManager = nullptr;   // registered as "JackpotDBManager1" once made
    wsfwk_sdl2::TTimedTaskHandler* mpUpdateTask = nullptr;
    TBets* mpBets = nullptr;
    TAnyGameClient* mpGameClient = nullptr;
    wsfwk_sdl2::TAppModule* mpGameSA = nullptr;

    mutable std::mutex mMutex;   // the levels and the lucky-number state
    std::array<Level, kMaxLevels> mLevels{};
    int32_t mLuckyNumber = -1;
    int32_t mLuckyLevel = 0;
    bool mBetsOpen = false;
    int64_t mAvailableLevels = 0;
    int32_t mEnabledLevels = 0;
    bool mParamsLoaded = false;
    bool mParamsPending = false;   // a read of the parameters is under way (or asked again)
    bool mLoaded = false;          // Load has run (main thread)

    uint32_t mConnectStartTicks = 0;
    std::atomic<int> mCommitRefusals{0};
    int64_t mConnectTimeoutMs = 2000;
    bool mAutoReset = true;
    int mAutoResetRetries = 0;
    int64_t mGameId = 0;
    bool mHandlersRegistered = false;
    // Bumped by Stop: answers of tasks of an earlier connection are dropped. Deferred answers hold
    // it weakly, so none reaches a client that has gone.
    std::shared_ptr<std::atomic<uint64_t>> mEpoch = std::make_shared<std::atomic<uint64_t>>(0);

    std::shared_ptr<IJackpotMasterView> mMaster;
    Ping mPing;
    unsigned mPingPauseMs = 2000;
};
