#pragma once
// Copies of the board behind undo and repeat. A snapshot holds every cell of one stake as it was
// (bets and the rest of each spot), the stake and the game it belongs to; the history keeps a
// bounded list of them with an undo point: the undo history is pushed before every change the
// player makes (depth 100), the game history once per round when betting closes (depth 30).
//
// Threads: main thread only (the client's operations); not locked.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "game/bets/BoardGrid.h"
#include "game/bets/TBetSpot.h"

class TBets;
class TBetStake;

class TBoardSnapshot {
public:
    // Copies every spot of the stake (when given) and sums its bets.
    TBoardSnapshot(TBets* bets, TBetStake* stake, int64_t gameId);

    // Every cell's bet equals the same cell's bet on the bets module's current stake.
    bool EqualsBoard() const;
    int64_t GetGameId() const { return mGameId; }
    TBetStake* GetStake() const { return mStake; }
    int64_t GetTotal() const { return mTotal; }
    // The copied spot of cell (x, y); null outside the grid.
    const TBetSpot* GetSpot(int x, int y) const;
    int32_t GetBet(int x, int y) const;

private:
    std::array<TBetSpot, bets::kCells> mSpots{};
    TBetStake* mStake = nullptr;
    int64_t mTotal = 0;
    int64_t mGameId = 0;
    TBets* mBets = nullptr;
};

class TBoardSnapshotHistory {
public:
    // Push mode that records the board even when it equals the newest entry.
    static constexpr int kPushAlways = 1;

    void Init(TBets* bets, int depth);
    // Drops the undone entries, then records the board unless (mode not kPushAlways) it equals
    // the newest entry; keeps at most depth entries. The undo point moves to the end.
    void Push(int64_t gameId, int mode);
    // The entry at the undo point after moving it one back (step); null when nothing is left.
    TBoardSnapshot* Back(bool step);
    // The newest entry below the undo point; null when none.
    TBoardSnapshot* Newest();
    // The entry at the undo point, moving it one on (step); null at the end.
    TBoardSnapshot* Forward(bool step);
    void DropNewest();
    // The oldest entry of that game, or null.
    TBoardSnapshot* FindByGameId(int64_t gameId);
    void Clear();
    size_t Size() const { return mList.size(); }
    int Position() const { return mPosition; }
    TBoardSnapshot* Current() const { return mCurrent; }

private:
    std::deque<std::unique_ptr<TBoardSnapshot>> mList;
    int mPosition = 0;
    int mDepth = 0;
    TBoardSnapshot* mCurrent = nullptr;
    TBets* mBets = nullptr;
};
