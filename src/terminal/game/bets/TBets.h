#pragma once
// The bets module "Bets1": the station's stakes (up to eight sets of table limits, each with the
// 26 x 11 bet spots of the board) and the one place where an amount is added to or cleared from
// a board cell under the table limits, where a finished round's bets are kept for repeat and
// memory, where the wins of a winning number are computed and classified, and where the possible
// wins behind the table-win limit and the board's win preview are held.
//
// Amounts in the spots are credits; the stake limits and the last-game and memory copies are
// virtual credits, converted with the game client's conversions. Wins are carried in 64 bits.
//
// Threads: no lock of its own. It runs on the main thread (actions, GUI logic, the round) and is
// read by the board while drawing, which the framework keeps from overlapping with GUI logic;
// the database services read the board (GetBet) on the DB thread while the main thread waits.
#include <array>
#include <cstdint>
#include <memory>

#include "db/IRaravizeBets.h"
#include "fwk/app/TAppModule.h"
#include "game/bets/BetTypes.h"
#include "game/bets/BoardGrid.h"

class IBetsGame;
class TBetStake;
class TDBManager;
struct TBetSpot;

class TBets : public wsfwk_sdl2::TAppModule, public IRaravizeBets {
public:
    static constexpr int kStakes = 8;
    // CalculateWins' answer for a number the wheel does not have: an error, never a win.
    static constexpr int64_t kNoSuchNumber = -1;
    // Bits of GetWinningBetKinds, by family.
    enum WinningKind : uint32_t {
        WK_STRAIGHT_UP = 0x2,
        WK_SPLIT = 0x4,
        WK_TRIO = 0x8,
        WK_CORNER = 0x10,
        WK_FIVE_NUMBERS = 0x20,
        WK_SIX_NUMBERS = 0x40,
        WK_COLUMN = 0x80,
        WK_DOZEN = 0x100,
        WK_RED_BLACK = 0x200,
        WK_ODD_EVEN = 0x400,
        WK_HALF = 0x800,
        WK_RACETRACK = 0x1000,
    };
    // Bits of GetViewCompatibility.
    enum ViewCompatibility : int {
        VIEW_NOTHING_ON_RACETRACK = 0x1,
        VIEW_ONLY_STRAIGHT_UP_ON_BOARD = 0x2,
    };

    TBets();
    ~TBets() override;

    // Builds the stakes and the wheel order. 1 without "GameClient1" or "DBManager1".
    int32_t Load(void* startData) override;
    // Destroys the current stake's spot records.
    int32_t Unload() override;

    TBetStake* GetCurrentStake() const { return mCurrentStake; }
    // The largest bet the game takes on one straight-up number now: the current stake's limit
    // (virtual credits; 0 when it has none or there is no stake). What the host reads as the
    // machine's maximum bet; a stake change ("OnBetsStakeChange") changes it at once.
    int64_t GetStraightUpMaxBet() const;
    TBetStake* GetStake(int number) const;
    // 0 a spot that takes bets; -1 outside the grid or no record; -2 a record that takes no bet
    // (bet type 0, or a cell that covers no number).
    int CheckSpot(int x, int y) const;
    // The record for CheckSpot 0 or -2, else null.
    TBetSpot* GetSpot(int x, int y) const;
    int32_t GetBet(int32_t x, int32_t y) override;
    int64_t GetWin(int x, int y) const;
    BetType GetBetType(int x, int y) const;
    int64_t GetTotalBet() const;
    int CountBetSpots() const;

    // 0 added; -1 no spot; 1 below the type's minimum; 2 over the bet count, the table maximum,
    // the type's maximum or the table-win limit (or beyond what a cell can hold). A failure
    // changes nothing.
    int AddBet(int x, int y, int32_t amount);
    // 0 cleared; -1 no spot; 1 nothing to clear.
    int ClearBet(int x, int y);
    // 0 cleared; 1 the table was empty.
    int ClearBets();
    // Keeps the bets as the last game's (a bet cleared at most 2 s ago still counts), then
    // clears them. 1 on an empty table, which keeps the previous copies.
    int MoveBetsToLastGame();
    int StoreToMemory();
    int ClearMemory();
    int ClearWins();

    // The total win of the number, or kNoSuchNumber for a number without straight-up cell
    // (nothing changes then). Posts "BetsBigWin", "BetsGoodWin" or "BetsPlainWin".
    int64_t CalculateWins(int number);
    int64_t GetStraightUpWin() const;
    // The largest possible win over all numbers (credits), recomputed in full.
    int64_t UpdatePossibleWins();
    // Marks what the number would pay on each spot (the board's preview); the sum.
    int64_t ShowPossibleWins(int number);
    // The money staked on the number by inside bets, in straight-up units.
    double GetPossibleWin(int number);
    int64_t GetMaxPossibleWin() const { return mMaxPossibleWin; }
    uint32_t GetWinningBetKinds(int number);

    // Room left on the cell under the type's and the table's maximum; -1 no limit.
    int32_t GetMaxAddableBet(int x, int y) const;
    int IsOverLimit(int x, int y, int32_t amount) const;
    int IsBelowSpotMin(int x, int y, int32_t amount) const;
    int32_t GetSpotMinBet(int x, int y) const;
    int32_t GetSpotMaxBet(int x, int y) const;

    int GetNumberSpot(int number, int* x, int* y) const { return bets::GetNumberSpot(number, mIsDoubleZero, x, y); }
    static int GetSpotNumber(int x, int y) { return bets::GetSpotNumber(x, y); }
    static int GetNumberColor(int number) { return bets::GetNumberColor(number); }
    int GetWheelPosition(int x, int y) const;
    // The number at the wheel position, wrapped once; -1 beyond that.
    int GetWheelNumber(int position) const;
    void SetSpotType(int x, int y, BetType type);
    bool IsDoubleZero() const { return mIsDoubleZero; }

    // 1 when selected (only while the table is empty), else 0. Posts "OnBetsStakeChange".
    int SelectStake(int32_t stakeId);
    int32_t GetNextStake(int32_t stakeId) const;
    int32_t GetPrevStake(int32_t stakeId) const;
    int32_t GetLowestStake() const;
    int32_t GetHighestStake() const;
    int HasStake(int32_t stakeId) const;
    void LimitPlayboardMax(int64_t amount);
    int GetViewCompatibility() const;

    void EnableChecks() { mLimitChecks = mMinimumChecks = true; }
    void DisableChecks() { mLimitChecks = mMinimumChecks = false; }
    void EnableMinimumChecks() { mMinimumChecks = true; }
    void DisableMinimumChecks() { mMinimumChecks = false; }

    void GetLastAddedCell(int* x, int* y) const;
    void GetLastClearedCell(int* x, int* y) const;

private:
    // Sets possibleWin and possibleStake on every record that pays n and whose type is in
    // typeMask (bit t for type t); racetrack: 0 both rows, 1 board rows only, 2 racetrack only.
    void MarkPossible(int n, uint32_t typeMask, int rows);
    void ZeroPossibleWins();
    int64_t SumPossibleWins() const;
    bool HasStraightUpCell(int n) const;
    void MarkStraightUpWin(int number);
    int64_t FromVirtual(int64_t v) const;
    int64_t ToVirtual(int64_t v) const;
    double ToMoney(int64_t credits) const;
    TBetSpot* RecordAt(int index) const;
    template <class F>
    void ForEachStake(F f) const;

    TBetStake* mCurrentStake = nullptr;
    std::unique_ptr<TBetStake> mStakes[kStakes];
    bool mIsDoubleZero = false;
    std::array<int, bets::kWheelPockets> mWheelOrder{};
    int mLastAddedCell[2] = {-1, -1};
    int mLastClearedCell[2] = {-1, -1};
    uint32_t mLastClearTime = 0;
    int64_t mMaxPossibleWin = 0;
    IBetsGame* mClient = nullptr;
    TDBManager* mDBManager = nullptr;
    bool mLimitChecks = false;
    bool mMinimumChecks = false;
    int32_t mSavedPreviousBet = 0;
};
