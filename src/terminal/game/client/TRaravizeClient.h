#pragma once
// The roulette game client: the game-client base extended by the board of bets, the chip and the
// board cursor, bet placement, and the station's side of a round, which the round automaton
// ("GameSA1") drives: registration in a round, the bookkeeping when betting opens, saving and
// committing the bets when betting closes, the win calculation with the pay-in of the win, and
// unregistration; after a restart the saved bets of the round are recovered (put back on the board
// as the round's committed bets, or given back to the player).
//
// Money rules this class keeps beyond the plain round steps:
//  - a bet the ledger refuses is taken off the board again, so the board never holds a bet whose
//    credit did not move to the table;
//  - the table minimum at the close of betting is compared in credits (the stake holds virtual
//    credits);
//  - a win the bets module cannot compute (a number it does not know) is an error that leaves the
//    round open for recovery, never a paid round;
//  - the possible wins sent to the master are exact cents;
//  - a virtual-credit coefficient is stored only when the base accepted it;
//  - recovery places the saved bets past the lock check without touching the lock table, gives
//    every credit kind back as it was staked, and debits bets that were saved but never committed
//    before any win is paid on them (or voids them when the credit no longer covers them).
//
// Threads: everything runs on the main thread (the automaton's poll, actions, GUI logic, timed
// tasks on queue 0); database steps run on the DB thread while the main thread waits, and the
// recovery's bets are placed from inside such a step (PlaceBetSetAmount, DB thread). The board
// graphics are only touched on the draw thread, through deferred calls.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/IRaravizeBetPlacer.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/CreditArray.h"

class IBoardGraphics;
class TBets;
class TBoardSnapshot;
class TBoardSnapshotHistory;
class TDBManager;
class TRaravizeDBSrv;
namespace wsfwk_sdl2 {
class TActionHandler;
class TTimedTaskHandler;
} // namespace wsfwk_sdl2

class TRaravizeClient : public TAnyGameClient, public IRaravizeBetPlacer {
public:
    // Reserved chip values (credits).
    static constexpr uint32_t kEraserChip = 0;
    static constexpr uint32_t kMaxChip = 33333;
    // What a touch with the maximum chip asks for; the limits cut it to what the cell allows.
    static constexpr int32_t kMaxChipRequest = 100000;
    // Results of AddBet.
    enum AddBetResult : int {
        ADD_OK = 0,
        ADD_REFUSED = -1,              // the bets module refused the amount (or the ledger did)
        ADD_BETS_CLOSED = -10,
        ADD_NO_CREDIT = -20,           // not enough credit, or not a whole number of virtual credits
        ADD_STATION_LOCKED = -40,
        ADD_PLAYBOARD_LOCKED = -41,
    };
    // Answers of the database steps that failed as a whole.
    static constexpr int kRegistrationStepFailed = -5678;
    // What the registration queries answer when they got no row or failed.
    static constexpr int kNoDatabaseAnswer = -4;
    static constexpr int kSaveStepFailed = -4;
    static constexpr int kDeleteStepFailed = -1;
    // CalculateWins' answer for a winning number the board cannot compute a win for.
    static constexpr int64_t kWinUnknownNumber = -5;
    // Temporary credit while saved bets are put back on the board.
    static constexpr int64_t kRecoverCredit = 1000000000;
    static constexpr int64_t kRestoreCredit = 1152921504606846975;   // 0x0FFFFFFFFFFFFFFF
    static constexpr uint32_t kClearDisplayMs = 4000;
    static constexpr uint32_t kPendingClearMs = 5000;
    static constexpr uint32_t kLateralResetMs = 1100;
    static constexpr uint32_t kAutoPlayMs = 1000;
    static constexpr int kUndoDepth = 100;
    static constexpr int kGameHistoryDepth = 30;
    // Code of the keyboard key-pressed device event AutoPlay pushes.
    static constexpr int32_t kKeyPressedEvent = 0x20001;

    TRaravizeClient();
    ~TRaravizeClient() override;

    // ---- module --------------------------------------------------------------------------------
    // 0 loaded; the base's non-zero answer; -1 when "DBManager1", "Bets1", "LangMessages1" or
    // "GameSA1" is missing.
    int32_t Load(void* startData) override;
    int32_t Unload() override;
    void OnEnable() override;
    void OnDisable() override;

    // ---- the concrete client's part ------------------------------------------------------------
    // Counts an amount as won in the meters.
    virtual int CountWin(int64_t amount) = 0;
    // Counts the finished game as won or lost.
    virtual int CountGame() = 0;

    // ---- base overrides ------------------------------------------------------------------------
    bool IsGameInError() override;
    bool IsRoundInErrorState() const override;
    // The last lock gone: the client is enabled again, unless the round stands in an error state
    // (which disabled it, and whose exit enables it): money and bets stay refused meanwhile.
    void OnClientUnlock() override;
    int64_t GetStraightUpWin() override;
    bool HasPlayerCredit() override;
    // Clears every bet of the board and gives the table bets back. 0; -1 bets not open; -2 the
    // ball is blown and clearing all is switched off after the blow.
    void ClearAllBets() override { ClearAllBetsResult(); }
    int ClearAllBetsResult();
    // Runs the base operation; stores the coefficient only when the base accepted it, and keeps
    // the selected chip's virtual value. True when accepted.
    bool SetVirtualCreditCoefficient(int32_t coefficient) override;
    bool WereWinsHandled(uint64_t gameId) override;
    int64_t GetLogCode() override { return mRegisteredGameId.load(); }

    // ---- round operations (main thread, from the round automaton) -------------------------------
    // 0 registered; -3 the database refused (the registration stays as it was);
    // kRegistrationStepFailed the database gave no answer (nothing is known of the registration).
    int RegisterClient(int64_t gameId);
    // 0 unregistered (also when the database says the station was not registered); otherwise the
    // database's answer (kRegistrationStepFailed: none came), and the registration stays.
    int UnregisterClient(int64_t gameId);
    // 0 after moving the bets to the last game's; 1 when the board held none.
    int PrepareNewGame();
    void CloseBetsUnlessKiosk();
    void OnBetsOpen();
    // Saves and commits the round's bets; 0 committed or nothing to commit, otherwise the failure
    // (the table is cleared and its bets are back on the player's credit): 1 below the table
    // minimum, -2 the row was not written, -4 error, -5 too late, -6 the commit was refused.
    int SaveBets();
    // The won amount in virtual credits (0 in kiosk mode); a negative code when the pay-in failed
    // or no win can be computed for the number (kWinUnknownNumber; the round stays open). A pay-in
    // that failed for want of the database (IsRoundHeldForDatabase) leaves the round to its
    // recovery: the round in memory is closed, the database's rows decide once it answers.
    int64_t CalculateWins(int winNumber);
    // The database link is down (not closed on purpose for the master's repair), or a booking of the
    // ledger waits for the database to tell whether it committed.
    bool IsRoundHeldForDatabase();
    // Sends the 38 possible wins to the master (handler of "SABetsClosingEnter").
    void SendPossibleWins();

    // ---- recovery (main thread) ------------------------------------------------------------------
    // Puts the saved bets of the registered round back on the board as its committed bets. 0 bets
    // restored (0 in kiosk mode); 1 nothing saved (or bets that were never committed and that the
    // credit no longer covers: voided); negative when reading failed.
    int RecoverBets();
    // Gives the saved bets of the registered round back to the player's credit. 0 given back; 1
    // nothing saved or the ledger refused; negative when reading failed.
    int RestoreBetsCredit(bool keepOnBoard);

    // ---- bet placement ----------------------------------------------------------------------------
    // Bets open and no station lock.
    bool CanPlaceBets();
    // Selects the chip (virtual credits).
    void SetChipValue(int64_t virtualCredits);
    // The chip in virtual credits, never negative.
    int64_t GetChipValue() const;
    uint32_t GetChipCredits() const { return mChipValue.load(); }
    void SetLateralWidth(int32_t width);
    int32_t GetLateralWidth() const { return mLateralWidth.load(); }
    int32_t GetBetAt(int x, int y);
    int32_t GetCursorX() const { return mCursorX.load(); }
    int32_t GetCursorY() const { return mCursorY.load(); }
    void SetCursor(int x, int y);
    void MoveEraseCursor(int screenX, int screenY);
    int GetViewCompatibility();
    // A touch on cell (x, y).
    int PlaceBet(int x, int y);
    // The only way an amount is added to a cell (AddBetResult).
    virtual int AddBet(int x, int y, int64_t amount);
    int ClearBet(int x, int y);
    int MoveBet(int x1, int y1, int x2, int y2);
    // 0 clears the cell, a positive amount is added. Always 0. Also the database's restore of
    // saved bets (DB thread while the main thread waits).
    int32_t PlaceBetSetAmount(int32_t x, int32_t y, int32_t amount) override;
    void OnLateralWidthReset();
    void OnFunctionPendingClear();
    void AutoPlay();

    // ---- clear, undo, repeat, double and memory ---------------------------------------------------
    // Puts a snapshot back on the board cell by cell through AddBet: 2 every cell placed, -1 not.
    int ApplySnapshot(const TBoardSnapshot* snapshot);
    // Clears one cell (and, with a lateral width, the racetrack splits around the cursor number).
    int ClearBetAt(int x, int y);
    int ClearBetAtCursor();
    // The cell under the cursor, or with clearAll and nothing there the whole table: 0 a cell (or
    // nothing), 1 the table, -1 the table was refused.
    int ClearBets(bool clearAll);
    int UndoBet();
    virtual int RepeatLastGame();
    virtual int RepeatGame(int64_t gameId);
    virtual int64_t GetGameBetTotal(int64_t gameId);
    // Doubles the bets on the table, or repeats the last game's on an empty table: 1 all placed,
    // -2 a cell refused, -1 bets cannot be placed.
    virtual int RepeatOrDoubleAll() { return RepeatOrDoubleWith(false, true); }
    // The same, doubling only the last touched cell while the board shows the cursor.
    virtual int RepeatOrDouble() { return RepeatOrDoubleWith(true, false); }
    // Stores the table in the memory (1), or restores the memory on an empty table (2 all placed,
    // -1 a cell refused).
    int BetsMemory();
    TBoardSnapshotHistory* GetUndoHistory() const { return mUndoHistory.get(); }
    TBoardSnapshotHistory* GetGameHistory() const { return mGameHistory.get(); }

    // ---- special and track bets (OR of the AddBet results; -1 bets cannot be placed) --------------
    int BigSeries();
    int ZeroGame();
    int Orphans();
    int Series58();
    // onTrack 1: on the racetrack cells; 0: straight-ups on the board.
    int BigSeriesTrack(int onTrack);
    int ZeroGameTrack(int onTrack);
    int OrphansTrack(int onTrack);
    int Series58Track(int onTrack);
    int RedSplits();
    int BlackSplits();
    int AdditionalRedLeft();
    int AdditionalBlackLeft();
    int AdditionalRedRight();
    int AdditionalBlackRight();
    int RedSnake();
    int BlackSnake();
    int PrisonBets();
    // Chips on the count most (least) frequent numbers of the current wheel's last 200 results.
    int HotNumbers(int count);
    int ColdNumbers(int count);
    std::vector<int> GetHotColdNumbers();
    // Replaces the hot and cold numbers (rarest first) under their lock.
    void SetHotColdNumbers(std::vector<int> numbers);
    // Neighbour bets around the cursor number (modes 2 neighbour button, 4 lateral button, 5 wide
    // bet, 3 spread, 6 plain).
    int Neighbours(int count, int mode);
    int NeighbourPair(int n, int64_t amount);
    int TrackSplitPair(int n, int64_t amount);
    // The complete bet around the cursor cell: -2 the cursor is not on a number, split or corner.
    int MaxBet(bool withEdges);
    // Armed by a button without a usable cursor cell (-2), they take the next touch.
    int Finals();
    int Snake();
    int MagicRing();

    // ---- queries -----------------------------------------------------------------------------------
    int64_t GetLastGameBet() const { return lastGameBet.load(); }
    int64_t GetLastWin() const { return lastWin.load(); }
    int64_t GetMaxPossibleWin();
    bool IsPlayboardLocked() const { return mPlayboardLocked.load(); }
    bool IsKioskMode() const override { return mKioskMode.load(); }
    bool IsBetsOpen() const { return mBetsOpen.load(); }
    int IsDoubleZero() const { return mIsDoubleZero; }
    int64_t GetRegisteredGameId() const { return mRegisteredGameId.load(); }
    int64_t GetBetsOpenBalance() const { return mBetsOpenBalance.load(); }
    int64_t GetBetsCloseBalance() const { return mBetsCloseBalance.load(); }
    int64_t GetFinishedBalance() const { return finishedBalance.load(); }
    int64_t GetTableBetValue() const { return tableBetValue.load(); }
    int64_t GetTableWinValue() const { return tableWinValue.load(); }
    // "BoardGraphics1", looked up while still unknown; null when it does not exist.
    IBoardGraphics* GetBoardGraphics();
    TBets* GetBetsModule() const { return mBets; }
    // The station's id in the database.
    std::string StationId() const;
    // The text of the last "ShowPopupMessage" (the action carries a pointer to it).
    const std::string& GetPopupText() const { return mPopupText; }
    // The recent winning numbers and their game ids, as the player screen fills them.
    struct WinNumberHistory {
        std::mutex mutex;
        std::vector<int32_t> numbers;
        std::vector<int32_t> gameIds;
    };
    WinNumberHistory& GetWinNumberHistory() { return mWinNumberHistory; }

protected:
    // Plays a sound effect; 1 when it was played. Tests see the sounds through it.
    virtual int PlayClientSound(const std::string& name);
    // Runs call on the draw thread with the board graphics; nothing without them.
    void DeferToBoard(std::function<void(IBoardGraphics&)> call);
    // The wide bet of a touch on a straight-up: the number and width wheel neighbours on each
    // side (the outer pairs as racetrack splits).
    int WideBet(int width);
    // The board on the undo history as it is before a change.
    void PushUndoSnapshot();
    // The round's bets in the game history at the close of betting.
    void RecordGameHistory(int64_t gameId);
    void ClearUndoHistory();
    // Arms pendingClearTask again (an armed function lapses after 5000 ms without a touch).
    void RestartPendingClear();

    // The money text of a credit amount: money value with the currency's decimal places, a blank
    // and "BILL_CURRENCY".
    std::string MoneyText(int64_t credits);
    // The table clearing after a refused save or commit: every bet and chip off, the table bets
    // back to the player's credit.
    void ClearTable();
    // Bets of a round that was not played went back to the credit: the round's win reads 0 and
    // "ClientBetsGivenBack" tells the player (and the screens) with the credits.
    void TellBetsGivenBack(int64_t credits);
    // Runs a database step on the roulette provider on the DB thread and waits (on the main and draw
    // threads within the DB manager's bound); def when the step failed or was not answered.
    int64_t RunDB(const std::function<int64_t(TRaravizeDBSrv*)>& step, int64_t def);

    std::atomic<bool> finalsPending{false};
    std::atomic<bool> magicRingPending{false};
    std::atomic<bool> snakePending{false};
    std::atomic<int32_t> neighbourStep{1};
    std::atomic<int32_t> lastTouchX{-1};
    std::atomic<int32_t> lastTouchY{-1};
    std::string mPopupText;
    wsfwk_sdl2::TTimedTaskHandler* mLateralResetTask = nullptr;
    int64_t mDisableClearAllAfterBlow = 1;
    int64_t mAllowBoardTrackToggle = 1;

private:
    enum ArmedFunction { kFinals, kSnake, kMagicRing };
    void ShowPopup(int32_t messageId, const std::string& defaultText, const std::string& suffix = std::string());
    void SelectSecondChipForEraser();
    int RepeatOrDoubleWith(bool onlyLastTouched, bool postDenied);
    // The racetrack split that starts at the number (cell out), when the cell takes split bets.
    bool TrackSplitCell(int number, int* x, int* y) const;
    // The opening of every group bet: false (the refusal posted) while bets are not taken, else
    // the eraser's chip is settled and an undo snapshot taken.
    bool OpenGroupBet();
    // The common frame of a group bet around place().
    int GroupBet(const std::function<int()>& place);
    // The wheel position a pair of neighbour or split bets spreads from: the cursor's number.
    // Nothing when the cursor stands on a bet that is not a straight-up (the wrong type posted)
    // or when there is no board.
    std::optional<int> PairCentre();
    int PlaceCells(const std::vector<std::pair<int, int>>& cells);
    int PlaceNumbers(const std::vector<int>& numbers);
    int CallBet(const std::vector<std::pair<int, int>>& single, const std::vector<std::pair<int, int>>& marlet,
                const std::vector<std::pair<int, int>>& palvin, const std::vector<std::pair<int, int>>& other);
    int CallBetTrack(bool onTrack, const std::vector<std::pair<int, int>>& trackSz,
                     const std::vector<std::pair<int, int>>& boardSz, const std::vector<std::pair<int, int>>& trackDz,
                     const std::vector<std::pair<int, int>>& boardDz);
    int HotColdBet(int count, bool hot);
    int64_t CursorValue() const;
    bool CursorIsStraightUp() const;
    void RetimeLateralReset(uint32_t ms);
    void Highlight(int function);
    void Arm(int function);
    // The bets of the registered round as the database transfers show them, by credit kind: what
    // the station sent to the game account in that round. Empty when no bet was committed.
    bool ReadCommittedBets(int64_t gameId, credit::CreditArray* committed);
    // Runs the database restore of the saved bets with the checks off and the placement past the
    // lock check; the player's credits are replaced by temp meanwhile and written back after.
    int RestoreSavedBets(const credit::CreditArray& temp, int64_t* creditsOnTable, int64_t* total);
    // Saved bets that were never committed: debits them from the real credit now (commit), or
    // voids them (board cleared, saved row deleted, logged) when the credit does not cover them
    // or the commit is refused. True when committed.
    bool CommitRecoveredBets(int64_t gameId, int64_t amount);
    void VoidSavedBets(int64_t gameId, int64_t amount, const char* why);
    int DeleteSavedBets(int64_t gameId);
    void AddDeferredGameEvent(const std::string& text, int64_t kind, int32_t value);
    void AddTimedOneShot(void (TAnyGameClient::*method)(), const char* label);
    void RegisterHandlers();
    void RemoveHandlers();
    void RemoveTasks();
    static std::string DateTimeText();

    TDBManager* mDBManager = nullptr;
    TBets* mBets = nullptr;
    wsfwk_sdl2::TAppModule* mGameSA = nullptr;
    IBoardGraphics* mBoardGraphics = nullptr;

    std::atomic<int64_t> mRegisteredGameId{0};
    std::atomic<bool> mKioskMode{false};
    std::atomic<int64_t> mBetsOpenBalance{-1};
    std::atomic<int64_t> mBetsCloseBalance{-1};
    // Bets placed but never debited that the last preparation of a round took off the table back
    // into the credit: a round the recovery gives up tells the player of them (automaton thread).
    std::atomic<int64_t> mUndebitedBetsReturned{0};
    int mIsDoubleZero = 0;
    int mFirstRegistration = 1;
    std::atomic<bool> mPlayboardLocked{false};
    std::atomic<bool> mBetsOpen{false};
    std::atomic<int32_t> mCursorX{-1};
    std::atomic<int32_t> mCursorY{-1};
    std::atomic<uint32_t> mChipValue{0};
    std::atomic<int32_t> mLateralWidth{0};
    int64_t mIgnoreMinimalBetIfNoBalance = 0;
    int64_t mBetCloseCheckSeconds = 5;
    // Set while the recovery puts saved bets back: the placement passes the lock check (the lock
    // table is left as it is).
    std::atomic<bool> mRecoveryPlacement{false};
    WinNumberHistory mWinNumberHistory;

    wsfwk_sdl2::TTimedTaskHandler* mPendingClearTask = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mAutoPlayTask = nullptr;
    std::vector<wsfwk_sdl2::TActionHandler*> mHandlers;
    std::unique_ptr<TBoardSnapshotHistory> mUndoHistory;
    std::unique_ptr<TBoardSnapshotHistory> mGameHistory;
    std::mutex mHotColdMutex;
    std::vector<int> mHotColdNumbers;
};
