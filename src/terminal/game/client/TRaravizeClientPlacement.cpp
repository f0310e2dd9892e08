// Bet placement: the chip, the cursor, the touch entry point and the one chain of checks through
// which every amount reaches a board cell, with clearing and moving a cell's bet and the small
// timed tasks of placement.
#include "game/client/TRaravizeClient.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "db/ILangMessageSource.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/GameServices.h"
#include "game/bets/TBetSpot.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/IBoardGraphics.h"
#include "game/client/TRaravizeClientPrivate.h"
#include "game/credit/TBalanceManager.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"

using gameclient::IsKorvaLayout;

namespace {

// AddBet and ClearBet call this after the table has changed. Without a registry the link passed on
// is null.
void SetBetChangedFlag()
{
    auto* registry = game::FindModuleAs<TRNGManager>("RNGManager1");
    MasterLinkPtr link = registry ? registry->GetCurrentLink() : nullptr;
    whclient_SetBetChangedFlag(link.get());
}

// The keys AutoPlay presses, each when its condition on the random column a and row b holds.
struct AutoKey {
    int32_t key;
    bool (*when)(long a, long b);
};
// The conditions are independent, so one draw can press several keys: column 12 with row 3 matches
// 210, 212 and 217.
const AutoKey kAutoKeys[] = {
    {222, [](long a, long) { return a % 10 == 0; }},
    {118, [](long a, long) { return a % 14 == 0; }},
    {210, [](long a, long) { return a % 12 == 0; }},
    {212, [](long a, long) { return a % 6 == 0; }},
    {214, [](long a, long) { return a % 13 == 0; }},
    {217, [](long a, long b) { return a % 4 == 0 && b % 2 == 1; }},
    {218, [](long a, long b) { return a % 5 == 0 && b % 4 == 0; }},
    {230, [](long a, long b) { return a % 2 == 0 && a % 4 != 0 && b % 2 == 1; }},
    {220, [](long a, long b) { return a % 4 == 0 && b % 5 == 0; }},
};

} // namespace

// Any lock closes betting here. The play board lock is not part of it and is tested separately in
// AddBet.
bool TRaravizeClient::CanPlaceBets()
{
    return mBetsOpen.load() && GetLocks().GetLockLevel() == 0;
}

// Takes virtual credits but stores credits. Values outside the 32-bit unsigned range are ignored,
// and choosing the same chip again makes no sound and posts no action.
void TRaravizeClient::SetChipValue(int64_t virtualCredits)
{
    const int64_t credits = FromVirtualCredits(virtualCredits);
    if (credits < 0 || credits > std::numeric_limits<uint32_t>::max())
        return;
    if (mChipValue.load() == static_cast<uint32_t>(credits))
        return;
    PlayClientSound("chip_select.wav");
    mChipValue.store(static_cast<uint32_t>(credits));
    game::PostAction("ClientOnChipValueChange", ToVirtualCredits(mChipValue.load()));
}

int64_t TRaravizeClient::GetChipValue() const
{
    const int64_t v = ToVirtualCredits(mChipValue.load());
    return v < 0 ? 0 : v;
}

// The sound is played only on a change, so setting the same width again stays silent.
void TRaravizeClient::SetLateralWidth(int32_t width)
{
    if (width != mLateralWidth.load())
        PlayClientSound("radiobtn_press.wav");
    mLateralWidth.store(width);
}

// 0 stands for an empty cell as well as for a missing bet table.
int32_t TRaravizeClient::GetBetAt(int x, int y)
{
    return mBets ? mBets->GetBet(x, y) : 0;
}

// The position is stored at once while the drawing is deferred, so code later in the same call
// already reads the new cell.
void TRaravizeClient::SetCursor(int x, int y)
{
    mCursorX.store(x);
    mCursorY.store(y);
    DeferToBoard([x, y](IBoardGraphics& board) { board.MoveCursorToCell(x, y); });
}

void TRaravizeClient::MoveEraseCursor(int screenX, int screenY)
{
    DeferToBoard([screenX, screenY](IBoardGraphics& board) { board.MoveEraseCursor(screenX, screenY); });
}

int TRaravizeClient::GetViewCompatibility()
{
    if (mAllowBoardTrackToggle != 0)
        return 3;
    return mBets ? mBets->GetViewCompatibility() : 3;
}

// Entry point for a touched cell. A waiting function gets the touch before the chip is looked at,
// then the eraser and the maximum chip are handled, then a wide bet, and last a plain chip. The
// return value depends on the path: an AddBet code for a plain chip, 1 or 0 for the eraser and the
// maximum chip, and negative values for refusals at the start.
int TRaravizeClient::PlaceBet(int x, int y)
{
    if (!CanPlaceBets()) {
        game::PostAction(GetLocks().IsLocked(LOCK_GENERAL) ? "ClientLockOnNoneGiven" : "ClientBetsDeniedNoneGiven", 0);
        return -1;
    }
    const uint32_t chip = mChipValue.load();
    // Handled before the touch is stored and the snapshot is taken, since with no bets on the
    // table nothing is about to change.
    if (chip == kEraserChip && GetBetCredit() == 0) {
        // The eraser on an empty table brings back a real chip.
        DeferToBoard([](IBoardGraphics& board) { board.SetEraseMode(0); });
        const TBetStake* stake = mBets ? mBets->GetCurrentStake() : nullptr;
        if (stake)
            SetChipValue(static_cast<int64_t>(stake->chipValues[1]));
        return 0;
    }
    lastTouchX.store(x);
    lastTouchY.store(y);
    // A touch starts a new run of neighbour presses.
    neighbourStep.store(1);
    PushUndoSnapshot();

    if (finalsPending.load())
        return Finals();
    if (magicRingPending.load())
        return MagicRing();
    if (snakePending.load())
        return Snake();

    if (chip == kEraserChip) {
        if (ClearBet(x, y) != 0)
            return 0;
        return PlayClientSound("bet_clear_current.wav") == 1 ? 1 : 0;
    }
    if (chip == kMaxChip) {
        // Outside kiosk mode AddBet cuts this request down to the available credit and to what the
        // cell can still take.
        if (AddBet(x, y, kMaxChipRequest) != ADD_OK)
            return 0;
        return PlayClientSound("bet_place_normal.wav") == 1 ? 1 : 0;
    }
    // Zero and anything above 2147483647, which turns negative in the cast, cannot be placed as a
    // plain amount. The two special chips must therefore be dealt with before this test.
    if (static_cast<int32_t>(chip) <= 0)
        return -3;
    const int width = mLateralWidth.load();
    if (width > 0 && mBets && mBets->GetBetType(x, y) == BT_STRAIGHT_UP) {
        if (IsKorvaLayout()) {
            const std::string text =
                langMessages ? langMessages->GetMessage(1568, "Using wide bet") : std::string("Using wide bet");
            // Kept in a member because the action carries only its address; a local string could
            // be gone by the time the action is handled.
            mPopupText = text + " +" + std::to_string(width);
            game::PostAction("ShowPopupMessage", static_cast<int64_t>(reinterpret_cast<intptr_t>(&mPopupText)));
        }
        return WideBet(width);
    }
    const int r = AddBet(x, y, chip);
    // AddBet also answers ADD_OK when the cell takes no bets, so the spot is checked again before
    // the sound is played.
    if (r == ADD_OK && mBets && mBets->CheckSpot(x, y) == 0)
        PlayClientSound("bet_place_normal.wav");
    return r;
}

// Adjusts the amount in a fixed order, up to the cell's minimum, then down to the available
// credit, then down to the maximum, and books it on the table before the ledger. The amount placed
// can therefore differ from the one asked for.
int TRaravizeClient::AddBet(int x, int y, int64_t amount)
{
    // The recovery puts a round's saved bets back past the lock checks: they were accepted when
    // they were placed, and the lock table stays exactly as it is meanwhile.
    const bool recovery = mRecoveryPlacement.load();
    if (!recovery && mPlayboardLocked.load()) {
        game::PostAction("PlayboardLockOnNoneGiven", 0);
        return ADD_PLAYBOARD_LOCKED;
    }
    if (!recovery && GetLocks().GetLockLevel() > 0) {
        game::PostAction("ClientLockOnNoneGiven", 0);
        return ADD_STATION_LOCKED;
    }
    // During recovery open betting is enough; otherwise CanPlaceBets looks at the locks again.
    if (recovery ? !mBetsOpen.load() : !CanPlaceBets()) {
        game::PostAction("ClientBetsDeniedNoneGiven", 0);
        return ADD_BETS_CLOSED;
    }
    TBalanceManager* ledger = GetBalanceManager();
    if (!ledger || !mBets)
        return ADD_REFUSED;
    const bool kiosk = mKioskMode.load();
    const int64_t available = ledger->GetAvailableCredits().Sum();
    if (!kiosk && available < 1) {
        game::PostAction("ClientNotEnoughCreditNoneGiven", 0);
        return ADD_NO_CREDIT;
    }
    if (amount < 1)
        return ADD_OK;
    // A cell that takes no bets counts as success without a message, so group bets can include
    // such cells without spoiling their result.
    if (mBets->CheckSpot(x, y) != 0)
        return ADD_OK;

    const int64_t cellBet = mBets->GetBet(x, y);
    const int64_t min = mBets->GetSpotMinBet(x, y);
    const int64_t asked = amount;
    // An empty cell with a minimum of 50 turns a chip of 10 into a request for 50.
    if (min >= 1 && cellBet + amount < min)
        amount = min;

    if (!kiosk && available < amount) {
        amount = available;
        if (amount == 0) {
            game::PostAction("ClientNotEnoughCreditNoneGiven", 0);
        } else {
            // The credit does not reach the minimum. If the setting allows it and the table is
            // still empty, the minimum checks are switched off for this one bet; each way out from
            // here on switches them back on.
            if (min >= 1 && cellBet + amount < min) {
                if (mIgnoreMinimalBetIfNoBalance != 0 && GetBetCredit() == 0)
                    mBets->DisableMinimumChecks();
                else
                    game::PostAction("ClientBetsLimitedMIN", 0);
            }
            if (ToVirtualCredits(amount) == -1) {
                game::PostAction("ClientNotEnoughCreditNoneGiven", 0);
                mBets->EnableMinimumChecks();
                return ADD_NO_CREDIT;
            }
        }
    }
    // The new total must convert to virtual credits and back without loss; an amount that cannot
    // be shown exactly is refused.
    if (FromVirtualCredits(ToVirtualCredits(cellBet + amount)) != cellBet + amount) {
        game::PostAction("ClientNotEnoughCreditNoneGiven", 0);
        mBets->EnableMinimumChecks();
        return ADD_NO_CREDIT;
    }
    if (!kiosk) {
        // A negative value means no limit. With 40 still allowed, a request for 100 becomes 40;
        // with 0 left, the request drops to 0 and ends in the refusal at the bottom.
        const int64_t max = mBets->GetMaxAddableBet(x, y);
        if (max >= 0 && amount > max) {
            amount = max;
            if (amount == 0)
                game::PostAction("ClientBetsLimitedMAX", 0);
            if (min >= 1 && cellBet + amount < min)
                game::PostAction("ClientBetsLimitedMIN", 0);
        }
    }

    // The table works with 32-bit amounts, and in kiosk mode neither credit nor maximum has cut
    // the request before this point.
    const int32_t cellAmount = static_cast<int32_t>(std::min<int64_t>(amount, std::numeric_limits<int32_t>::max()));
    const int r = mBets->AddBet(x, y, cellAmount);
    if (r == 0 && cellAmount > 0) {
        mBets->EnableMinimumChecks();
        const int64_t uncovered = ledger->AddBet(cellAmount, kiosk);
        if (uncovered != 0) {
            // The ledger did not take the credit: the chip comes off the board again, so that no
            // win is ever paid on a bet that was not paid for.
            if (TBetSpot* spot = mBets->GetSpot(x, y)) {
                // Puts back the amount read before the chip was added, then has the possible wins
                // recomputed, since they already included the refused bet.
                spot->bet = static_cast<int32_t>(cellBet);
                mBets->UpdatePossibleWins();
            }
            Logf(LOG_WARN, GetLogCode(), "AddBet: the ledger refused %ld credits on cell (%d, %d) (%ld not covered); bet taken back",
                 static_cast<long>(cellAmount), x, y, static_cast<long>(uncovered));
            game::PostAction("ClientNotEnoughCreditNoneGiven", 0);
            return ADD_NO_CREDIT;
        }
        const int64_t newBet = mBets->GetBet(x, y);
        if (GetBoardGraphics()) {
            if (newBet != cellBet)
                DeferToBoard([x, y, newBet](IBoardGraphics& board) { board.SetChipValue(x, y, newBet); });
        } else {
            Logf(LOG_DEBINFO, GetLogCode(), "CRITICAL: Unable to set bet on NULL=BoardGraphics!!!!!!!!!!!!!!!!!!!!!!!!!!");
        }
        SetBetChangedFlag();
        // True only if the raise to the minimum made the difference: asked 10 on an empty cell
        // with a minimum of 50, and 50 were placed.
        if (min >= 1 && cellAmount > asked && cellBet + asked < min && cellBet + cellAmount >= min)
            // More was taken than the chip shows: the player is told, with the bet type's minimum.
            game::PostAction("ClientBetRaisedToMinimum", min);
        return ADD_OK;
    }
    game::PostAction("ClientBetsLimited", 0);
    mBets->EnableMinimumChecks();
    return ADD_REFUSED;
}

// Returns 0 when the cell was cleared, 1 when there was nothing the table could clear and -1 when
// betting is closed.
int TRaravizeClient::ClearBet(int x, int y)
{
    if (!mRecoveryPlacement.load() && !CanPlaceBets()) {
        game::PostAction("ClientBetsDeniedNoneGiven", 0);
        return -1;
    }
    game::PostAction("ClientClearBet", 0);
    // Read before clearing, because the ledger needs the amount after the cell has been emptied.
    const int64_t old = GetBetAt(x, y);
    if (old == 0)
        game::PostAction("ClientClearEmptyBet", 0);
    SetCursor(-1, -1);
    if (!mBets || mBets->ClearBet(x, y) != 0)
        return 1;
    if (TBalanceManager* ledger = GetBalanceManager()) {
        const int64_t left = ledger->RemoveBet(old);
        if (left != 0)
            Logf(LOG_WARN, GetLogCode(), "ClearBet: the table held %ld credits less than cell (%d, %d) gave back",
                 static_cast<long>(left), x, y);
    }
    DeferToBoard([x, y](IBoardGraphics& board) { board.ClearChip(x, y); });
    SetBetChangedFlag();
    return 0;
}

// Asks only for open betting, not for the lock level. Outside kiosk mode a setting can limit it
// further to phases 21 to 23; in other phases it returns -2 and changes nothing.
int TRaravizeClient::ClearAllBetsResult()
{
    if (!mBetsOpen.load()) {
        game::PostAction("ClientBetsDeniedNoneGiven", 0);
        return -1;
    }
    const bool kiosk = mKioskMode.load();
    if (!kiosk && mDisableClearAllAfterBlow != 0) {
        auto* registry = game::FindModuleAs<TRNGManager>("RNGManager1");
        MasterLinkPtr link = registry ? registry->GetCurrentLink() : nullptr;
        const int phase = whclient_GetPhase(link.get());
        if (phase < 21 || phase > 23)
            return -2;
    }
    // An empty table makes no sound and takes no snapshot, so undo gains no step without effect.
    if (mBets && mBets->GetTotalBet() != 0) {
        PlayClientSound("bet_clear_all.wav");
        PushUndoSnapshot();
    }
    game::PostAction("ClientClearBets", 0);
    if (mBets) {
        // In kiosk mode the bets are kept as those of the last game instead of being dropped.
        if (kiosk)
            mBets->MoveBetsToLastGame();
        else
            mBets->ClearBets();
    }
    DeferToBoard([](IBoardGraphics& board) { board.ClearAllChips(); });
    SetCursor(-1, -1);
    ClearBetCredit();
    return 0;
}

int TRaravizeClient::MoveBet(int x1, int y1, int x2, int y2)
{
    if (!CanPlaceBets()) {
        game::PostAction("ClientBetsDeniedNoneGiven", 0);
        return -1;
    }
    PushUndoSnapshot();
    neighbourStep.store(1);
    const int32_t bet = GetBetAt(x1, y1);
    if (bet <= 0)
        return -1;
    // Cleared before the new bet is added, so that the ledger has taken the amount back before
    // AddBet looks at the available credit.
    ClearBet(x1, y1);
    AddBet(x2, y2, bet);
    return 0;
}

// A positive amount is added to what the cell already holds: 20 on a cell with 30 asks for 50 in
// all. 0 clears the cell, a negative amount does nothing, and the return value is 0 in each case.
int32_t TRaravizeClient::PlaceBetSetAmount(int32_t x, int32_t y, int32_t amount)
{
    neighbourStep.store(1);
    if (amount == 0)
        ClearBet(x, y);
    else if (amount > 0)
        AddBet(x, y, amount);
    return 0;
}

// Ends a run of neighbour presses, so the next press in mode 4 starts again at ring 1.
void TRaravizeClient::OnLateralWidthReset()
{
    if (mLateralResetTask)
        mLateralResetTask->Pause();
    neighbourStep.store(1);
}

void TRaravizeClient::OnFunctionPendingClear()
{
    if (mPendingClearTask)
        mPendingClearTask->Pause();
    // Worked out before the flags are reset, so that the board is redrawn only if a function was
    // waiting.
    const bool any = finalsPending.load() || magicRingPending.load() || snakePending.load();
    if (any && GetBoardGraphics()) {
        DeferToBoard([](IBoardGraphics& board) {
            board.ClearButtonHighlights();
            board.setChipsOpaque();
        });
    }
    finalsPending.store(false);
    magicRingPending.store(false);
    snakePending.store(false);
}

// Draws a column from 0 to 25 and a row from 0 to 8, presses the keys whose conditions match, and
// then pushes one more event carrying the column and row themselves.
void TRaravizeClient::AutoPlay()
{
    if (!CanPlaceBets() || !gApplication)
        return;
    const long a = random() % 26;
    const long b = random() % 9;
    for (const AutoKey& k : kAutoKeys)
        if (k.when(a, b))
            gApplication->PushUserEvent(kKeyPressedEvent, k.key, reinterpret_cast<void*>(static_cast<intptr_t>(k.key)));
    gApplication->PushUserEvent(kKeyPressedEvent, a, reinterpret_cast<void*>(static_cast<intptr_t>(b)));
}
