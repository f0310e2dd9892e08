/*
 * Copies the cells of the current stake into snapshots and keeps them in a list with one undo
 * position. mPosition counts the entries below the undo point, so those from that index on are the
 * undone ones: Back lowers it, Forward raises it, and Push cuts the undone entries off before it
 * appends. The list owns the snapshots, so a pointer handed out lasts only until its entry is
 * removed.
 */
#include "game/client/TBoardSnapshotHistory.h"

#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"

TBoardSnapshot::TBoardSnapshot(TBets* bets, TBetStake* stake, int64_t gameId)
    : mStake(stake), mGameId(gameId), mBets(bets)
{
    for (TBetSpot& s : mSpots)
        s.textId = -1;
    // A null argument or a stake that is not the current one copies no spot and leaves the total
    // at 0; the stake and game id are kept all the same.
    if (!stake || !bets || bets->GetCurrentStake() != stake)
        return;
    for (int x = 0; x < bets::kColumns; ++x)
        for (int y = 0; y < bets::kRows; ++y)
            if (const TBetSpot* spot = bets->GetSpot(x, y)) {
                mSpots[static_cast<size_t>(bets::CellIndex(x, y))] = *spot;
                mTotal += spot->bet;
            }
}

// Compares bet amounts only, against the live board and not the stake that was copied.
bool TBoardSnapshot::EqualsBoard() const
{
    if (!mBets)
        return false;
    for (int x = 0; x < bets::kColumns; ++x)
        for (int y = 0; y < bets::kRows; ++y)
            if (GetBet(x, y) != mBets->GetBet(x, y))
                return false;
    return true;
}

const TBetSpot* TBoardSnapshot::GetSpot(int x, int y) const
{
    return bets::IsCell(x, y) ? &mSpots[static_cast<size_t>(bets::CellIndex(x, y))] : nullptr;
}

int32_t TBoardSnapshot::GetBet(int x, int y) const
{
    const TBetSpot* s = GetSpot(x, y);
    return s ? s->bet : 0;
}

void TBoardSnapshotHistory::Init(TBets* bets, int depth)
{
    Clear();
    mBets = bets;
    mDepth = depth;
}

void TBoardSnapshotHistory::Push(int64_t gameId, int mode)
{
    // With 5 entries and position 3, entries 3 and 4 go and the new one takes index 3.
    while (static_cast<int>(mList.size()) > mPosition)
        mList.pop_back();
    if (mode != kPushAlways && !mList.empty() && mList.back()->EqualsBoard()) {
        mPosition = static_cast<int>(mList.size());
        return;
    }
    auto snapshot = std::make_unique<TBoardSnapshot>(mBets, mBets ? mBets->GetCurrentStake() : nullptr, gameId);
    mCurrent = snapshot.get();
    mList.push_back(std::move(snapshot));
    // A depth of 0 or less means no limit.
    while (mDepth > 0 && static_cast<int>(mList.size()) > mDepth)
        mList.pop_front();
    mPosition = static_cast<int>(mList.size());
}

TBoardSnapshot* TBoardSnapshotHistory::Back(bool step)
{
    if (mPosition <= 0) {
        mCurrent = nullptr;
        return nullptr;
    }
    if (step)
        --mPosition;
    // After three pushes the position is 3: Back(true) gives index 2, Back(false) gives null.
    mCurrent = mPosition < static_cast<int>(mList.size()) ? mList[static_cast<size_t>(mPosition)].get() : nullptr;
    return mCurrent;
}

TBoardSnapshot* TBoardSnapshotHistory::Newest()
{
    if (mPosition <= 0 || mPosition > static_cast<int>(mList.size())) {
        mCurrent = nullptr;
        return nullptr;
    }
    mCurrent = mList[static_cast<size_t>(mPosition - 1)].get();
    return mCurrent;
}

TBoardSnapshot* TBoardSnapshotHistory::Forward(bool step)
{
    if (mPosition < 0 || mPosition >= static_cast<int>(mList.size())) {
        mCurrent = nullptr;
        return nullptr;
    }
    // Taken before the step, so Forward(true) returns the same entry the last Back(true) gave.
    mCurrent = mList[static_cast<size_t>(mPosition)].get();
    if (step)
        ++mPosition;
    return mCurrent;
}

void TBoardSnapshotHistory::DropNewest()
{
    if (mList.empty())
        return;
    // Compared before the pop, which frees the entry.
    if (mCurrent == mList.back().get())
        mCurrent = nullptr;
    mList.pop_back();
    if (mPosition > static_cast<int>(mList.size()))
        mPosition = static_cast<int>(mList.size());
}

TBoardSnapshot* TBoardSnapshotHistory::FindByGameId(int64_t gameId)
{
    for (auto& s : mList)
        if (s->GetGameId() == gameId) {
            mCurrent = s.get();
            return mCurrent;
        }
    mCurrent = nullptr;
    return nullptr;
}

void TBoardSnapshotHistory::Clear()
{
    while (!mList.empty())
        mList.pop_back();
    mPosition = 0;
    mCurrent = nullptr;
}
