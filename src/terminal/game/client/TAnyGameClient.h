#pragma once
// Base of the station's game client module ("GameClient1"): what every game on the station
// shares. The station's lock table with the game client's locks and the listener that follows
// it; the conversions between credits, money and the virtual credits the player sees; the bet
// and win credit shown on the screens; the credit poll that keeps the player's credit in step
// with the database; the "MAX_CREDITS", "MAX_WIN_LIMIT" and "DEMO" settings; the credit types
// the ledger books into; the round values of the round's screenshot; and the game-event list,
// the lines the last-games module prints on each round's screenshot.
//
// Threads: the module runs on the main thread (Load, the credit poll, the round). The lock
// listener runs on whichever thread changes a lock. The settings follow their parameters on the
// thread that changes them, and the conversions may be asked from any thread, so those values
// are atomic. The game-event list is written on the main thread and from database steps the
// main thread waits for, and read by the last-games module; it has a lock of its own.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "fwk/app/TAppModule.h"
#include "fwk/locks/TLocks.h"
#include "game/bets/IBetsGame.h"
#include "game/credit/ILedgerGame.h"
#include "game/meters/ICounterContext.h"

class TBalanceManager;
class ILangMessageSource;
namespace wsfwk_sdl2 {
class TActionHandler;
class TAppParam;
class TTimedTaskHandler;
} // namespace wsfwk_sdl2

// The game client is what the ledger (ILedgerGame), the counter system (ICounterContext) and the
// bets module (IBetsGame) know of the game; GameEvent comes with the ledger's interface.
class TAnyGameClient : public wsfwk_sdl2::TAppModule,
                       public TLockListener,
                       public ILedgerGame,
                       public ICounterContext,
                       public IBetsGame {
public:
    // Ids of the game client's station locks.
    enum LockId : uint32_t {
        LOCK_USER = 15,
        LOCK_GENERAL = 1,
        LOCK_OUT_OF_ORDER = 4,
        LOCK_UNFINISHED_GAME = 22,
        LOCK_RESTART_REQUIRED = 30,
        LOCK_GAME_CONFIG_MISSING = 31,
        LOCK_DATABASE_LOST = 23,
    };
    // The level of the database lock: above the out-of-order and unfinished-game locks (their boxes
    // show again once the database is back), below the tilt and the restart locks, which its return
    // does not end and whose boxes it must not hide.
    static constexpr int kDatabaseLostLevel = 16;
    static constexpr uint32_t kCreditPollMs = 5000;
    // The message id of the word for credit (used in lower case in log texts).
    static constexpr int32_t kCreditMessageId = 709;

    TAnyGameClient();
    ~TAnyGameClient() override;

    // ---- module --------------------------------------------------------------------------------
    int32_t Load(void* startData) override;
    // The credit poll: a queued reload of the player credits.
    int32_t Poll() override;

    // ---- the concrete client's part ------------------------------------------------------------
    virtual bool IsGameInError() = 0;
    // Whether the round stands in one of its error states (any thread): money in stays refused
    // then, whatever else enabled the client meanwhile. None without a round automaton.
    virtual bool IsRoundInErrorState() const { return false; }
    virtual int64_t GetStraightUpWin() = 0;
    virtual bool HasPlayerCredit();
    void ClearAllBets() override = 0;
    // Posts "OnSetVirtualCreditCoefficient" (and "OnVirtualCreditCoefficientChanged" when it
    // differs) unless the coefficient is below 1 or bets are on the table. Does not store it: the
    // concrete client stores it, and only when this answers true (accepted).
    virtual bool SetVirtualCreditCoefficient(int32_t coefficient);
    virtual void StopCreditPoll();
    virtual void TriggerCreditPoll();
    virtual void DisableCreditPoll();
    virtual void EnableCreditPoll();
    bool IsCreditPollEnabled() override { return mCreditPollEnabled.load(); }
    virtual bool IsHandpayRequested() { return false; }
    virtual TBalanceManager* GetBalanceManager() = 0;
    virtual bool WereWinsHandled(uint64_t gameId);
    virtual void OnClientUnlock();
    virtual void OnClientLock(uint8_t level);
    virtual void OnClientAdditionallyLocked(uint8_t level, bool locked);
    // Handlers of "OnDatabaseLost" and "OnDatabaseBack" (main thread): the station is locked with
    // the database lock while the database is away, so no bet and no money it cannot record is
    // taken, and the lock's box tells the player why.
    void OnDatabaseLost();
    void OnDatabaseBack();
    // The game id given with the client's lock log lines.
    int64_t GetLogCode() override { return 0; }

    // ---- lock listener -------------------------------------------------------------------------
    void OnUnlocked() override { OnClientUnlock(); }
    void OnLocked(uint8_t level) override { OnClientLock(level); }
    void OnAdditionallyLocked(uint8_t level, bool locked) override { OnClientAdditionallyLocked(level, locked); }

    // The kiosk flag ("KIOSK_MODE" not 0 when the client loaded); the plain client has none.
    virtual bool IsKioskMode() const { return false; }

    // ---- conversions ---------------------------------------------------------------------------
    // credits x money coefficient in integers, then divided by the credit coefficient.
    double CreditsToMoney(int64_t credits) const override;
    // credit coefficient x money, cut toward zero (a product within a hair of a whole number is
    // that number: 0.29 in money at 100 credits per unit are 29 credits, not 28), then divided by
    // the money coefficient; never below 0.
    int64_t MoneyToCredits(double money) const override;
    // Credits in virtual credits: a positive remainder is dropped; -1 for a negative amount that
    // is not a whole number of virtual credits.
    int64_t ToVirtualCredits(int64_t credits) const override;
    int64_t FromVirtualCredits(int64_t virtualCredits) const override;
    // Credits per virtual credit; 1 when none is set.
    int32_t GetVirtualCreditCoefficient() const;
    void SetCoefficients(int64_t creditCoefficient, int64_t moneyCoefficient) override;
    void GetCoefficients(int64_t* creditCoefficient, int64_t* moneyCoefficient) const override;

    // ---- credit display and polling ------------------------------------------------------------
    // The bets on the table while there are any, else the bet credit held for display.
    int64_t GetBetCredit() override;
    void HoldGuiBetCredit() override;
    void ClearGuiBetCredit() { mGuiBetCredit.store(0); }
    void ClearBetCredit() override;
    int64_t GetWonCredit() const { return mWonCredit.load(); }
    void ClearWonCredit() { mWonCredit.store(0); }
    // Asks the ledger to reload the player credits; on success restarts a running poll's period.
    int RefreshCredits(bool sync) override;
    bool IsDemo() const override { return mDemo.load() != 0; }
    int64_t GetMaxCredits() const override { return mMaxCredits.load(); }
    int64_t GetMaxWinLimit() const override { return mMaxWinLimit.load(); }
    int32_t GetPlayMode() const { return mPlayMode.load(); }
    void SetPlayMode(int32_t mode) { mPlayMode.store(mode); }
    int32_t GetCounterGameId() const override { return mCounterGameId.load(); }
    TLocks& GetLocks() override { return mLocks; }
    void DisableGame() override { Disable(); }
    // The word for credit in the current language (message 709 of "LangMessages1", "Credit"
    // without it); log texts use it in lower case.
    std::string GetCreditName(bool lowerCase = false) override;

    // ---- game-event list -----------------------------------------------------------------------
    void AddGameEvent(const std::string& text, int64_t kind, int32_t value) override;
    bool GetGameEvent(size_t index, std::string* text, int64_t* kind, int32_t* value) const;
    bool GetFirstGameEvent(std::string* text, int64_t* kind, int32_t* value) const
    {
        return GetGameEvent(0, text, kind, value);
    }
    size_t GetGameEventCount() const;
    bool PopGameEvent();

    // ---- credit types the ledger books into ----------------------------------------------------
    int32_t GetRestrictedCreditType() const override { return mRestrictedCreditType; }
    int32_t GetNonRestrictedCreditType() const override { return mNonRestrictedCreditType; }
    int32_t GetCashableCreditType() const override { return mCashableCreditType; }
    int32_t GetWinCreditType() const override { return mWinCreditType.load(); }
    // The host link may switch wins to 10, 11 or 12.
    void SetWinCreditType(int32_t creditType) { mWinCreditType.store(creditType); }

protected:
    wsfwk_sdl2::TTimedTaskHandler* GetCreditPollTask() const { return mCreditPollTask; }
    // The game the meters are booked under besides game 0 (0 unless a concrete client keeps
    // meters per game).
    void SetCounterGameId(int32_t game) { mCounterGameId.store(game); }

    // Round values of the round's screenshot.
    std::atomic<int64_t> finishedBalance{0};
    std::atomic<int64_t> tableBetValue{0};
    std::atomic<int64_t> tableWinValue{0};
    // "LangMessages1": looked up by Load (the concrete client may set it first).
    ILangMessageSource* langMessages = nullptr;
    std::atomic<int64_t> mWonCredit{0};
    std::atomic<int64_t> mGuiBetCredit{0};
    std::atomic<int64_t> lastGameBet{0};
    std::atomic<int64_t> lastWin{0};
    std::atomic<int32_t> virtualCreditCoefficient{0};

private:
    struct ParamWatch {
        wsfwk_sdl2::TAppParam* param = nullptr;
        int listenerId = 0;
    };
    void RegisterLocks();
    // Registers the parameter and a listener that keeps field (and, with action, posts it) in
    // step; the listener runs once at once.
    void WatchParam(ParamWatch& watch, const char* key, const char* def, const char* caption, const char* description,
                    int mask, std::atomic<int64_t>& field, const char* action);
    void ForgetParams();

    int32_t mRestrictedCreditType = 0;
    int32_t mNonRestrictedCreditType = 0;
    int32_t mCashableCreditType = 0;
    std::atomic<int32_t> mWinCreditType{0};
    TLocks mLocks{"", 0};
    std::atomic<int32_t> mCounterGameId{0};
    std::atomic<int64_t> mMaxCredits{0};
    std::atomic<int64_t> mMaxWinLimit{0};
    std::atomic<int64_t> mMoneyCoefficient{1};
    std::atomic<int64_t> mCreditCoefficient{1};
    std::atomic<bool> mCreditPollEnabled{true};
    wsfwk_sdl2::TTimedTaskHandler* mCreditPollTask = nullptr;   // owned by the task manager once added
    // "OnDatabaseLost" and "OnDatabaseBack" (owned by the action bus once added).
    wsfwk_sdl2::TActionHandler* mDatabaseHandlers[2] = {nullptr, nullptr};
    mutable std::mutex mGameEventsMutex;
    std::deque<GameEvent> mGameEvents;
    std::atomic<int64_t> mDemo{0};
    std::atomic<int32_t> mPlayMode{0};
    ParamWatch mMaxCreditsParam;
    ParamWatch mMaxWinLimitParam;
    ParamWatch mDemoParam;
};
