// Operations on the whole board: clearing the cell under the cursor or the table, undo, repeating
// the bets of the last or of a chosen past game, doubling, and the player's bet memory. Each puts
// bets back cell by cell through AddBet, so every limit and credit check applies again.
#include "game/client/TRaravizeClient.h"

#include "db/ILangMessageSource.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "game/GameServices.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBetSpot.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/IBoardGraphics.h"
#include "game/client/TBoardSnapshotHistory.h"
#include "game/client/TRaravizeClientPrivate.h"

using gameclient::IsKorvaLayout;

// Must run before the first cell changes, since it captures the board as it stands. The id is 0
// because undo steps back in order and looks nothing up by game.
void TRaravizeClient::PushUndoSnapshot()
{
    if (mUndoHistory)
        mUndoHistory->Push(0, 0);
}

// The id given here is the key by which RepeatGame and GetGameBetTotal find the round again;
// RepeatLastGame just takes the newest entry.
void TRaravizeClient::RecordGameHistory(int64_t gameId)
{
    if (mGameHistory)
        mGameHistory->Push(gameId, TBoardSnapshotHistory::kPushAlways);
}

void TRaravizeClient::ClearUndoHistory()
{
    if (mUndoHistory)
        mUndoHistory->Clear();
}

void TRaravizeClient::ShowPopup(int32_t messageId, const std::string& defaultText, const std::string& suffix)
{
    // The action carries only a pointer, so the text has to live in a member that outlasts this
    // call. The next popup overwrites it.
    mPopupText = (langMessages ? langMessages->GetMessage(messageId, defaultText) : defaultText) + suffix;
    game::PostAction("ShowPopupMessage", static_cast<int64_t>(reinterpret_cast<intptr_t>(&mPopupText)));
}

void TRaravizeClient::SelectSecondChipForEraser()
{
    if (mChipValue.load() != kEraserChip || !mBets || !mBets->GetCurrentStake())
        return;
    SetChipValue(static_cast<int64_t>(mBets->GetCurrentStake()->chipValues[1]));
}

// Null and closed bets are turned away before anything is cleared, so the table is then untouched.
// A -1 from a refused cell is different: the old bets are gone and the snapshot is only partly
// back.
int TRaravizeClient::ApplySnapshot(const TBoardSnapshot* snapshot)
{
    if (!snapshot)
        return -1;
    if (!mBetsOpen.load()) {
        game::PostAction("ClientBetsDeniedNoneGiven", 0);
        return -1;
    }
    game::PostAction("ClientClearBets", 0);
    if (mBets)
        mBets->ClearBets();
    DeferToBoard([](IBoardGraphics& board) { board.ClearAllChips(); });
    SetCursor(-1, -1);
    ClearBetCredit();
    // The stake is matched by pointer and selected before any cell is placed, so the amounts go
    // back under the stake they were recorded with. With no match the current stake stays.
    if (mBets && snapshot->GetStake())
        for (int32_t id = 0; id < TBets::kStakes; ++id)
            if (mBets->GetStake(id) == snapshot->GetStake()) {
                mBets->SelectStake(id);
                break;
            }
    // A refused cell does not stop the loop; the rest are still tried. Empty cells go through
    // AddBet too, so a result of 2 needs ADD_OK for them as well.
    bool all = true;
    for (int x = 0; x < bets::kColumns; ++x)
        for (int y = 0; y < bets::kRows; ++y)
            if (AddBet(x, y, snapshot->GetBet(x, y)) != ADD_OK)
                all = false;
    game::PostAction("ToggleTrackMode", 0);
    return all ? 2 : -1;
}

int TRaravizeClient::ClearBetAt(int x, int y)
{
    // Read before anything is removed, because the snapshot and the sound both depend on the cell
    // as it was.
    const bool hasBet = GetBetAt(x, y) != 0;
    if (CanPlaceBets() && hasBet)
        PushUndoSnapshot();
    const int width = mLateralWidth.load();
    const int cx = mCursorX.load();
    const int cy = mCursorY.load();
    if (width > 0 && mBets && cx >= 0 && cy >= 0) {
        if (mBets->GetBetType(cx, cy) != BT_STRAIGHT_UP) {
            // The cell travels in one value, column in the low byte and row above it: column 5,
            // row 2 gives 5 + 512 = 517. One refusal is posted per step of width.
            for (int n = width; n >= 1; --n)
                game::PostAction("ClientWrongBetTypeNoneGiven", cx | (cy << 8));
        } else {
            const int p = mBets->GetWheelPosition(cx, cy);
            // Works from the outside in around the cursor's wheel position: with p = 10 and width
            // 2 it takes positions 8 and 12, then 9 and 11. TrackSplitCell turns away a negative
            // number.
            for (int n = width; n >= 1; --n)
                for (const int number : {mBets->GetWheelNumber(p - n), mBets->GetWheelNumber(p + n)}) {
                    int tx = -1, ty = -1;
                    if (TrackSplitCell(number, &tx, &ty))
                        ClearBet(tx, ty);
                }
        }
    }
    if (hasBet)
        PlayClientSound("bet_clear_current.wav");
    return ClearBet(x, y);
}

int TRaravizeClient::ClearBetAtCursor()
{
    return ClearBetAt(mCursorX.load(), mCursorY.load());
}

int TRaravizeClient::ClearBets(bool clearAll)
{
    const int r = ClearBetAtCursor();
    // A 1 from the cell means there was nothing to clear, and only then may the whole table go.
    // Both refusals of ClearAllBetsResult become -1 here.
    if (r == 1 && clearAll) {
        if (ClearAllBetsResult() != 0)
            return -1;
        if (IsKorvaLayout())
            ShowPopup(1570, "All bets cleared");
        return 1;
    }
    if (IsKorvaLayout())
        ShowPopup(1569, "Last bet cleared");
    return 0;
}

int TRaravizeClient::UndoBet()
{
    if (!mBetsOpen.load()) {
        game::PostAction("ClientBetsDeniedNoneGiven", 0);
        return -1;
    }
    SelectSecondChipForEraser();
    // The history keeps ownership of the snapshot. Unlike the repeats, no snapshot is pushed here,
    // as that would put the very board being undone on the undo history.
    TBoardSnapshot* s = mUndoHistory ? mUndoHistory->Back(true) : nullptr;
    if (!s)
        return -1;
    PlayClientSound("bet_clear_current.wav");
    return ApplySnapshot(s);
}

int TRaravizeClient::RepeatLastGame()
{
    if (!mBetsOpen.load()) {
        game::PostAction("ClientBetsDeniedNoneGiven", 0);
        return -1;
    }
    TBoardSnapshot* s = mGameHistory ? mGameHistory->Newest() : nullptr;
    if (!s)
        return -1;
    // The undo push goes to a different history, so the snapshot just fetched from the game
    // history stays valid.
    PushUndoSnapshot();
    PlayClientSound("bet_repeat.wav");
    return ApplySnapshot(s);
}

int TRaravizeClient::RepeatGame(int64_t gameId)
{
    if (!mBetsOpen.load()) {
        game::PostAction("ClientBetsDeniedNoneGiven", 0);
        return -1;
    }
    TBoardSnapshot* s = mGameHistory ? mGameHistory->FindByGameId(gameId) : nullptr;
    if (!s)
        return -1;
    PushUndoSnapshot();
    PlayClientSound("bet_repeat.wav");
    const int r = ApplySnapshot(s);
    if (r == 2)
        ShowPopup(768, "Game", ": " + std::to_string(gameId));
    return r;
}

// An unknown game answers 0, just like a recorded game without bets.
int64_t TRaravizeClient::GetGameBetTotal(int64_t gameId)
{
    const TBoardSnapshot* s = mGameHistory ? mGameHistory->FindByGameId(gameId) : nullptr;
    return s ? s->GetTotal() : 0;
}

int TRaravizeClient::RepeatOrDoubleWith(bool onlyLastTouched, bool postDenied)
{
    if (!CanPlaceBets()) {
        if (postDenied)
            game::PostAction("ClientBetsDeniedNoneGiven", 0);
        return -1;
    }
    if (!mBets)
        return -1;
    SelectSecondChipForEraser();
    PushUndoSnapshot();
    PlayClientSound("bet_repeat.wav");
    bool refused = false;
    if (GetBetCredit() != 0) {
        IBoardGraphics* board = GetBoardGraphics();
        // Asks the cursor the board displays, not the stored one. Without board graphics, or with
        // no cursor shown, the whole table is doubled.
        const bool cursorShown = board && board->GetCursorCellX() >= 0 && board->GetCursorCellY() >= 0;
        if (onlyLastTouched && cursorShown) {
            const int x = lastTouchX.load(), y = lastTouchY.load();
            refused = AddBet(x, y, GetBetAt(x, y)) != ADD_OK;
        } else {
            // Adding a cell's own amount doubles it: 20 becomes 40. Each cell is read right before
            // its single AddBet, so none is doubled twice.
            for (int x = 0; x < bets::kColumns; ++x)
                for (int y = 0; y < bets::kRows; ++y)
                    if (AddBet(x, y, GetBetAt(x, y)) != ADD_OK)
                        refused = true;
        }
    } else {
        for (int x = 0; x < bets::kColumns; ++x)
            for (int y = 0; y < bets::kRows; ++y) {
                const TBetSpot* spot = mBets->GetSpot(x, y);
                // The spot keeps virtual credits while AddBet takes credits, hence the conversion.
                const int64_t last = spot ? FromVirtualCredits(spot->lastGameBet) : 0;
                if (AddBet(x, y, last) != ADD_OK)
                    refused = true;
            }
    }
    game::PostAction("ToggleTrackMode", 0);
    return refused ? -2 : 1;
}

// The table decides the direction: any bet on it means store, an empty one means restore. Betting
// being open is not checked here; storing leaves the table alone, and restoring relies on AddBet's
// answers.
int TRaravizeClient::BetsMemory()
{
    if (!mBets)
        return -1;
    if (mBets->GetTotalBet() > 0) {
        PlayClientSound("bet_store_to_memory.wav");
        mBets->ClearMemory();
        mBets->StoreToMemory();
        return 1;
    }
    PlayClientSound("bet_restore_from_memory.wav");
    PushUndoSnapshot();
    bool all = true;
    for (int x = 0; x < bets::kColumns; ++x)
        for (int y = 0; y < bets::kRows; ++y) {
            const TBetSpot* spot = mBets->GetSpot(x, y);
            const int64_t memory = spot ? FromVirtualCredits(spot->memoryBet) : 0;
            if (AddBet(x, y, memory) != ADD_OK)
                all = false;
        }
    game::PostAction("ToggleTrackMode", 0);
    return all ? 2 : -1;
}

bool TRaravizeClient::TrackSplitCell(int number, int* x, int* y) const
{
    if (number < 0 || !mBets)
        return false;
    // A split is found by its first number, so the search stops one short of the end: the last
    // number has no successor. The index fills the rows below the board, so k = kColumns + 3 is
    // column 3 of the second racetrack row.
    const std::vector<int>& track = bets::RacetrackSequence(mBets->IsDoubleZero());
    for (int k = 0; k + 1 < static_cast<int>(track.size()); ++k)
        if (track[k] == number) {
            *x = k % bets::kColumns;
            *y = bets::kBoardRows + k / bets::kColumns;
            // x and y are already written even when the cell turns out not to be a split, so
            // callers may use them only after true.
            return mBets->GetBetType(*x, *y) == BT_SPLIT;
        }
    return false;
}
