/*
 * Holds the stakes and carries out every bet operation on the spots of the current one. Load
 * builds the stakes and picks the current one; after that, calls reach a record through RecordAt
 * and usually pass CheckSpot first. AddBet tests the limits, places the amount, recomputes the
 * possible wins and takes the amount back if the table-win limit is passed. When a round ends,
 * CalculateWins fills in the wins and MoveBetsToLastGame copies the bets and empties the table.
 * The win and possible-win fields live in the spot records, so each calculation overwrites what an
 * earlier one left there.
 */
#include "game/bets/TBets.h"

#include <algorithm>
#include <limits>

#include "db/TDBManager.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/TimeSource.h"
#include "game/GameServices.h"
#include "game/bets/IBetsGame.h"
#include "game/bets/TBetSpot.h"
#include "game/bets/TBetStake.h"

using bets::kCells;
using bets::kRows;

namespace {

// A bet cleared this shortly before the round's bets are kept still counts as the last game's.
constexpr uint32_t kClearGraceMs = 2000;
constexpr uint32_t kAllTypes = 0xFFE;                  // types 1..11
constexpr uint32_t kInsideTypes = 0x7E;                // types 1..6
constexpr uint32_t TypeBit(BetType t) { return 1u << t; }
enum Rows { ALL_ROWS = 0, BOARD_ROWS = 1, RACETRACK_ROWS = 2 };

// Cells are numbered column by column, x * kRows + y, so the remainder is the row. With 11 rows,
// index 25 is x 2, y 3.
bool InRows(int index, int rows)
{
    const int y = index % kRows;
    if (rows == BOARD_ROWS)
        return y < bets::kBoardRows;
    if (rows == RACETRACK_ROWS)
        return y >= bets::kBoardRows;
    return true;
}

} // namespace

TBets::TBets() = default;
TBets::~TBets() = default;

template <class F>
void TBets::ForEachStake(F f) const
{
    for (const auto& s : mStakes)
        if (s)
            f(*s);
}

TBetStake* TBets::GetStake(int number) const
{
    // Null also for a stake that is disabled, since Load leaves its slot empty.
    return number >= 0 && number < kStakes ? mStakes[number].get() : nullptr;
}

int32_t TBets::Load(void* /*startData*/)
{
    mClient = game::FindModuleAs<IBetsGame>(IBetsGame::ModuleName);
    mDBManager = game::FindModuleAs<TDBManager>("DBManager1");
    if (!mClient || !mDBManager)
        return 1;

    mIsDoubleZero = game::ParamInt("IS_DOUBLE_ZERO", game::kReadAll, 0) != 0;
    wsfwk_sdl2::TAppParam* tableMaxParam =
        game::GetOrSet("BET_MAX_PB", "0", "Playboard maximum bet",
                       "Maximum sum of all bets on the playing surface. 0=OFF", game::kReadAllStoreGlobal);
    // The unprefixed table maximum caps the maximum of each enabled stake below; 0 applies no cap.
    const int64_t tableMax = tableMaxParam ? tableMaxParam->AsInt(0) : 0;

    int enabled = 0;
    mCurrentStake = nullptr;
    for (int n = 0; n < kStakes; ++n) {
        const std::string key = "STAKE_" + std::to_string(n) + "_ENABLE";
        wsfwk_sdl2::TAppParam* enable =
            game::GetOrSet(key, "0", "Stake " + std::to_string(n + 1) + " Enable",
                           "Enable or disable current stake. If 0, the stake will not be loaded.",
                           game::kReadAllStoreGlobal);
        // Built even when disabled, so that every stake's parameters exist for the setup panels.
        auto stake = std::make_unique<TBetStake>(n, mIsDoubleZero);
        // Leaving the iteration destroys the disabled stake, and its destructor removes the
        // listener it had just registered. Its slot stays null.
        if (!enable || enable->AsInt(0) == 0)
            continue;
        ++enabled;
        // A table maximum of 1000 brings a stake's 1500 down to 1000, while a stake already at 800
        // keeps 800.
        if (tableMax != 0)
            stake->playboardMax = std::min(static_cast<uint64_t>(tableMax), stake->playboardMax);
        mStakes[n] = std::move(stake);
        // The enabled stake with the lowest number becomes the current one.
        if (!mCurrentStake)
            mCurrentStake = mStakes[n].get();
    }
    if (enabled == 0) {
        // With no stake enabled, the fallback takes slot 0, so lookups by slot or id find it like
        // an ordinary stake.
        mStakes[0] = std::make_unique<TBetStake>(-1, mIsDoubleZero);
        if (tableMax != 0)
            mStakes[0]->playboardMax = static_cast<uint64_t>(tableMax);
        mCurrentStake = mStakes[0].get();
    }

    EnableChecks();
    mLastAddedCell[0] = mLastAddedCell[1] = -1;
    mLastClearedCell[0] = mLastClearedCell[1] = -1;
    mLastClearTime = 0;
    mMaxPossibleWin = 0;
    mWheelOrder = bets::WheelOrder(mIsDoubleZero);
    MoveBetsToLastGame();
    return 0;
}

int32_t TBets::Unload()
{
    // The stake object survives and mCurrentStake stays set. RecordAt then returns null for its
    // cells, so CheckSpot answers -1 and the other methods see an empty board.
    if (mCurrentStake)
        mCurrentStake->ReleaseSpots();
    return 0;
}

TBetSpot* TBets::RecordAt(int index) const
{
    // The index is not checked here: callers pass a loop index below kCells or one made from a
    // cell that IsCell accepted.
    return mCurrentStake ? mCurrentStake->spots[index].get() : nullptr;
}

int TBets::CheckSpot(int x, int y) const
{
    if (!bets::IsCell(x, y))
        return -1;
    const TBetSpot* s = RecordAt(bets::CellIndex(x, y));
    if (!s)
        return -1;
    // A cell that covers no number would take a bet it can never pay.
    if (s->betType == BT_VOID || !s->CoversNumbers())
        return -2;
    return 0;
}

TBetSpot* TBets::GetSpot(int x, int y) const
{
    // Lets a -2 record through, so a caller that will write a bet must test CheckSpot for 0
    // itself, as AddBet and ClearBet do.
    return CheckSpot(x, y) == -1 ? nullptr : RecordAt(bets::CellIndex(x, y));
}

int32_t TBets::GetBet(int32_t x, int32_t y)
{
    return CheckSpot(x, y) == 0 ? RecordAt(bets::CellIndex(x, y))->bet : 0;
}

int64_t TBets::GetWin(int x, int y) const
{
    return CheckSpot(x, y) == 0 ? RecordAt(bets::CellIndex(x, y))->win : 0;
}

BetType TBets::GetBetType(int x, int y) const
{
    // -1 means no usable spot and is not a bet type, so it must not be used as a bit number or
    // table index.
    return CheckSpot(x, y) == 0 ? RecordAt(bets::CellIndex(x, y))->betType : -1;
}

int64_t TBets::GetTotalBet() const
{
    int64_t total = 0;
    for (int i = 0; i < kCells; ++i)
        if (CheckSpot(i / kRows, i % kRows) == 0)
            total += RecordAt(i)->bet;
    return total;
}

int TBets::CountBetSpots() const
{
    int count = 0;
    // Counts records holding a positive bet, one per cell however large the amount. IsOverLimit
    // compares this with the stake's maxBetsCount.
    for (int i = 0; i < kCells; ++i)
        if (const TBetSpot* s = RecordAt(i); s && s->bet > 0)
            ++count;
    return count;
}

int64_t TBets::FromVirtual(int64_t v) const
{
    return mClient ? mClient->FromVirtualCredits(v) : v;
}

int64_t TBets::ToVirtual(int64_t v) const
{
    return mClient ? mClient->ToVirtualCredits(v) : 0;
}

double TBets::ToMoney(int64_t credits) const
{
    return mClient ? mClient->CreditsToMoney(credits) : static_cast<double>(credits);
}

int TBets::AddBet(int x, int y, int32_t amount)
{
    if (CheckSpot(x, y) != 0)
        return -1;
    // The minimum is tested before the maximums, so an amount that fails both reports 1. Nothing
    // has been written up to this point.
    if (IsBelowSpotMin(x, y, amount))
        return 1;
    if (IsOverLimit(x, y, amount))
        return 2;
    TBetSpot& spot = *GetSpot(x, y);
    // A cell holds a 32-bit amount (it is stored so); a sum beyond that is over every limit.
    const int64_t newBet = int64_t{spot.bet} + amount;
    if (newBet > std::numeric_limits<int32_t>::max() || newBet < std::numeric_limits<int32_t>::min())
        return 2;
    // Placing the bet overwrites previousBet, so its old value is saved for a rollback that
    // restores both fields.
    mSavedPreviousBet = spot.previousBet;
    spot.previousBet = spot.bet;
    spot.bet = static_cast<int32_t>(newBet);
    // The table-win limit depends on how bets on different cells add up for one number, so the bet
    // is placed on trial and the whole board recomputed.
    UpdatePossibleWins();
    const uint64_t maxWin = mCurrentStake->maxWin;
    if (maxWin != 0 && mMaxPossibleWin > FromVirtual(static_cast<int64_t>(maxWin))) {
        Logf(LOG_PLAIN, 0, "Max table win limit reached! Reverting to old bet");
        spot.bet = spot.previousBet;
        spot.previousBet = mSavedPreviousBet;
        // Recomputed with the old bet, otherwise mMaxPossibleWin and the spot marks would still
        // describe the refused one.
        UpdatePossibleWins();
        return 2;
    }
    // Recorded only on success, so a refused bet does not move the last added cell.
    mLastAddedCell[0] = x;
    mLastAddedCell[1] = y;
    return 0;
}

int TBets::IsBelowSpotMin(int x, int y, int32_t amount) const
{
    if (!mLimitChecks || !mMinimumChecks)
        return 0;
    const TBetSpot* spot = GetSpot(x, y);
    if (!spot)
        return 0;
    // A non-null spot implies a current stake, because RecordAt returns null without one.
    const int64_t minimal = FromVirtual(mCurrentStake->GetMinimalChecked(spot->betType));
    // Tests the resulting bet, not the increment: with a minimum of 5 credits, adding 1 to a bet
    // of 4 passes, while adding 4 to an empty cell does not.
    return int64_t{spot->bet} + amount < minimal ? 1 : 0;
}

int TBets::IsOverLimit(int x, int y, int32_t amount) const
{
    if (!mLimitChecks)
        return 0;
    const TBetSpot* spot = GetSpot(x, y);
    if (!spot)
        return 0;
    const TBetStake& stake = *mCurrentStake;
    // Only a bet on an empty cell raises the count. With a maximum of 70 and 70 cells in use,
    // adding to one of them passes (70 > 70 is false), but a new cell makes 71 and is refused.
    const int newSpot = spot->bet == 0 && amount > 0 ? 1 : 0;
    if (stake.maxBetsCount != 0 && CountBetSpots() + newSpot > stake.maxBetsCount)
        return 1;
    // The stake's maximum is in virtual credits and the bets are in credits, so it is converted
    // before the comparison. Reaching the maximum exactly is allowed.
    if (stake.playboardMax != 0 && FromVirtual(static_cast<int64_t>(stake.playboardMax)) < GetTotalBet() + amount)
        return 1;
    const int64_t limit = stake.GetLimitChecked(spot->betType);
    if (limit == 0)
        return 0;
    return FromVirtual(limit) < int64_t{spot->bet} + amount ? 1 : 0;
}

int32_t TBets::GetMaxAddableBet(int x, int y) const
{
    if (!mLimitChecks || !mCurrentStake)
        return -1;
    const TBetStake& stake = *mCurrentStake;
    const TBetSpot* spot = GetSpot(x, y);
    const int64_t limit = spot ? stake.GetLimitChecked(spot->betType) : 0;
    const bool tableLimited = stake.playboardMax != 0;
    if (!tableLimited && limit == 0)
        return -1;
    const int64_t tableRoom = FromVirtual(static_cast<int64_t>(stake.playboardMax)) - GetTotalBet();
    // The CheckSpot test also protects the dereference: spot can be null, but not when CheckSpot
    // is 0.
    const int64_t spotRoom = FromVirtual(limit) - (CheckSpot(x, y) == 0 ? spot->bet : 0);
    // A limit of 0 means none and must stay out of the minimum, where it would leave no room. With
    // 1480 credits placed under a table maximum of 1500 and 5 on a cell limited to 30, the rooms
    // are 20 and 25, so 20 is returned.
    int64_t room = !tableLimited ? spotRoom : limit == 0 ? tableRoom : std::min(tableRoom, spotRoom);
    // The room is negative when more is already placed than a maximum allows; that becomes 0,
    // because -1 is the answer for no limit.
    room = std::clamp<int64_t>(room, 0, std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(room);
}

int32_t TBets::GetSpotMinBet(int x, int y) const
{
    if (!mLimitChecks || !mMinimumChecks)
        return 0;
    const TBetSpot* spot = GetSpot(x, y);
    const int64_t minimal = spot ? mCurrentStake->GetMinimalChecked(spot->betType) : 0;
    return minimal == 0 ? 0 : static_cast<int32_t>(FromVirtual(minimal));
}

int64_t TBets::GetStraightUpMaxBet() const
{
    return mCurrentStake ? mCurrentStake->GetLimit(BT_STRAIGHT_UP) : 0;
}

int32_t TBets::GetSpotMaxBet(int x, int y) const
{
    const TBetSpot* spot = GetSpot(x, y);
    // 0 stands both for a type without a maximum and for a cell without a record.
    return spot ? static_cast<int32_t>(FromVirtual(mCurrentStake->GetLimitChecked(spot->betType))) : 0;
}

int TBets::ClearBet(int x, int y)
{
    if (CheckSpot(x, y) != 0)
        return -1;
    TBetSpot& spot = *GetSpot(x, y);
    if (spot.bet == 0)
        return 1;
    mLastClearedCell[0] = x;
    mLastClearedCell[1] = y;
    mLastClearTime = MyUtils::GetTicks();
    // Keeps the amount for MoveBetsToLastGame, which can still count it for a short while; it must
    // be copied before bet is zeroed.
    spot.previousBet = spot.bet;
    spot.bet = 0;
    UpdatePossibleWins();
    return 0;
}

int TBets::ClearBets()
{
    if (GetTotalBet() == 0)
        return 1;
    for (int i = 0; i < kCells; ++i)
        if (CheckSpot(i / kRows, i % kRows) == 0) {
            TBetSpot& s = *RecordAt(i);
            s.bet = 0;
            // Unlike ClearBet, this drops previousBet too and does not touch the last cleared cell
            // or its time.
            s.previousBet = 0;
        }
    mMaxPossibleWin = 0;
    return 0;
}

int TBets::MoveBetsToLastGame()
{
    if (GetTotalBet() == 0)
        return 1;
    uint32_t clearTime = mLastClearTime;
    // A clear time of 0 means nothing has been cleared since Load.
    const bool recentClear = clearTime != 0 && !MyUtils::TimeElapsed(clearTime, kClearGraceMs, false);
    for (int i = 0; i < kCells; ++i) {
        const int x = i / kRows;
        const int y = i % kRows;
        if (CheckSpot(x, y) != 0)
            continue;
        TBetSpot& s = *RecordAt(i);
        const bool justCleared = recentClear && x == mLastClearedCell[0] && y == mLastClearedCell[1];
        // A cell holding 25 that was cleared 1.5 seconds ago has bet 0 and previousBet 25, so 25
        // is kept. This applies to the most recently cleared cell only; the others keep their
        // current bet.
        s.lastGameBet = static_cast<int32_t>(ToVirtual(justCleared ? s.previousBet : s.bet));
        s.bet = 0;
        s.previousBet = 0;
    }
    mMaxPossibleWin = 0;
    return 0;
}

int TBets::StoreToMemory()
{
    // Copies the bets in virtual credits and leaves them on the table. Empty cells are written
    // too, so the previous memory is replaced as a whole.
    for (int i = 0; i < kCells; ++i)
        if (CheckSpot(i / kRows, i % kRows) == 0)
            RecordAt(i)->memoryBet = static_cast<int32_t>(ToVirtual(RecordAt(i)->bet));
    return 0;
}

int TBets::ClearMemory()
{
    for (int i = 0; i < kCells; ++i)
        if (CheckSpot(i / kRows, i % kRows) == 0)
            RecordAt(i)->memoryBet = 0;
    return 0;
}

int TBets::ClearWins()
{
    for (int i = 0; i < kCells; ++i)
        if (TBetSpot* s = RecordAt(i))
            s->win = 0;
    return 0;
}

bool TBets::HasStraightUpCell(int n) const
{
    int x = 0, y = 0;
    // The coordinates are discarded; only whether this wheel has a cell for the number matters.
    return bets::GetNumberSpot(n, mIsDoubleZero, &x, &y) == 0;
}

int64_t TBets::CalculateWins(int number)
{
    int sx = -1, sy = -1;
    if (bets::GetNumberSpot(number, mIsDoubleZero, &sx, &sy) != 0 || !mCurrentStake)
        return kNoSuchNumber;
    // Wins of an earlier number must go first, because the loop writes only the cells that pay and
    // the sums below read the whole board.
    ClearWins();
    const int straight = bets::CellIndex(sx, sy);
    for (int i = 0; i < kCells; ++i) {
        // The number's own cell is left out here and handled by MarkStraightUpWin, which needs the
        // total of the other wins before adding it.
        TBetSpot* s = RecordAt(i);
        if (s && i != straight && s->Pays(number))
            s->win = int64_t{s->bet} * BetMultiplier(s->betType);
    }
    MarkStraightUpWin(number);
    int64_t total = 0;
    for (int i = 0; i < kCells; ++i)
        total += GetWin(i / kRows, i % kRows);
    return total;
}

void TBets::MarkStraightUpWin(int number)
{
    int sx = -1, sy = -1;
    bets::GetNumberSpot(number, mIsDoubleZero, &sx, &sy);
    // Summed before the straight-up win is written, while that cell still holds the 0 from
    // ClearWins; otherwise the win would be counted twice in total.
    int64_t earlier = 0;
    for (int i = 0; i < kCells; ++i)
        earlier += GetWin(i / kRows, i % kRows);
    if (TBetSpot* s = GetSpot(sx, sy); s && s->Pays(number))
        s->win = int64_t{s->bet} * BetMultiplier(s->betType);
    const int64_t total = earlier + GetWin(sx, sy);
    const int64_t totalBet = GetTotalBet();
    // The thresholds are strict. With 10 credits on the table, a total of 80 posts "BetsBigWin"
    // and 50 posts "BetsGoodWin", while exactly 70 is still a good win.
    if (total > 7 * totalBet)
        game::PostAction("BetsBigWin", total);
    else if (total > 4 * totalBet)
        game::PostAction("BetsGoodWin", total);
    else if (total > earlier)
        game::PostAction("BetsPlainWin", total);
}

int64_t TBets::GetStraightUpWin() const
{
    for (int i = 0; i < kCells; ++i) {
        const TBetSpot* s = RecordAt(i);
        if (s && s->betType == BT_STRAIGHT_UP && s->win > 0)
            return s->win;
    }
    return 0;
}

void TBets::ZeroPossibleWins()
{
    for (int i = 0; i < kCells; ++i)
        if (TBetSpot* s = RecordAt(i))
            s->possibleWin = 0;
}

int64_t TBets::SumPossibleWins() const
{
    int64_t sum = 0;
    for (int i = 0; i < kCells; ++i)
        if (const TBetSpot* s = RecordAt(i))
            sum += s->possibleWin;
    return sum;
}

void TBets::MarkPossible(int n, uint32_t typeMask, int rows)
{
    // Existing marks are not cleared, so successive calls accumulate; callers that want a fresh
    // picture reset the field they sum beforehand.
    for (int i = 0; i < kCells; ++i) {
        TBetSpot* s = RecordAt(i);
        if (!s || !s->Pays(n) || !(typeMask & TypeBit(s->betType)) || !InRows(i, rows))
            continue;
        const uint32_t multiplier = BetMultiplier(s->betType);
        s->possibleWin = int64_t{s->bet} * multiplier;
        // Spreads the bet over the numbers it covers: 10 in money on a cell with multiplier 18 is
        // 10 / (36 / 18) = 5 on each number.
        s->possibleStake = ToMoney(s->bet) / (36.0 / multiplier);
    }
}

int64_t TBets::UpdatePossibleWins()
{
    mMaxPossibleWin = 0;
    if (!mCurrentStake)
        return 0;
    // Every number's possible win from scratch, cell by cell over the numbers each cell covers
    // (a bet costs about 1000 additions instead of 38 passes over the board). The records are
    // left as marking the numbers one after the other leaves them: the stake of every cell that
    // covers a number, and the possible wins of the last number.
    uint64_t numbers = 0;   // the numbers of this wheel
    int last = -1;
    for (int n = 0; n <= bets::kDoubleZero; ++n)
        if (HasStraightUpCell(n)) {
            numbers |= uint64_t{1} << n;
            last = n;
        }
    // Indexed by the number itself, which is also its bit in numberMask, not by its position on
    // the wheel.
    std::array<int64_t, bets::kWheelPockets> sums{};
    for (int i = 0; i < kCells; ++i) {
        TBetSpot* s = RecordAt(i);
        if (!s)
            continue;
        // Numbers this wheel does not have are masked out, so they add to no sum.
        const uint64_t paid = s->betType == BT_VOID ? 0 : s->numberMask & numbers;
        if (paid == 0) {
            s->possibleWin = 0;
            continue;
        }
        const uint32_t multiplier = BetMultiplier(s->betType);
        const int64_t win = int64_t{s->bet} * multiplier;
        // Each step takes the lowest set bit and then removes it: 10100 in binary adds to number
        // 2, then 10000 adds to number 4, then the loop ends. The loop condition also keeps zero
        // away from __builtin_ctzll, whose result for it is undefined.
        for (uint64_t rest = paid; rest; rest &= rest - 1)
            sums[__builtin_ctzll(rest)] += win;
        s->possibleStake = ToMoney(s->bet) / (36.0 / multiplier);
        // The shift is valid because a non-zero paid means at least one number was found, so last
        // is not -1.
        s->possibleWin = (paid >> last & 1u) ? win : 0;
    }
    for (int64_t sum : sums)
        mMaxPossibleWin = std::max(mMaxPossibleWin, sum);
    return mMaxPossibleWin;
}

int64_t TBets::ShowPossibleWins(int number)
{
    // An unknown number returns before the reset, so the marks of the previous preview stay.
    if (!HasStraightUpCell(number))
        return 0;
    ZeroPossibleWins();
    MarkPossible(number, kAllTypes, ALL_ROWS);
    return SumPossibleWins();
}

double TBets::GetPossibleWin(int number)
{
    if (!HasStraightUpCell(number))
        return 0.0;
    // The sum below runs over all records, so the stakes that UpdatePossibleWins left for other
    // numbers must be reset first. MarkPossible also overwrites possibleWin on the inside cells it
    // marks.
    for (int i = 0; i < kCells; ++i)
        if (TBetSpot* s = RecordAt(i))
            s->possibleStake = 0.0;
    MarkPossible(number, kInsideTypes, ALL_ROWS);
    double sum = 0.0;
    for (int i = 0; i < kCells; ++i)
        if (const TBetSpot* s = RecordAt(i))
            sum += s->possibleStake;
    return sum;
}

uint32_t TBets::GetWinningBetKinds(int number)
{
    ZeroPossibleWins();
    if (!HasStraightUpCell(number))
        return 0;
    struct Family {
        uint32_t bit;
        BetType type;
        int rows;
    };
    static const Family kFamilies[] = {
        {WK_STRAIGHT_UP, BT_STRAIGHT_UP, ALL_ROWS}, {WK_SPLIT, BT_SPLIT, BOARD_ROWS},
        {WK_TRIO, BT_TRIO, ALL_ROWS},               {WK_CORNER, BT_CORNER, ALL_ROWS},
        {WK_FIVE_NUMBERS, BT_FIVE_NUMBERS, ALL_ROWS}, {WK_SIX_NUMBERS, BT_SIX_NUMBERS, ALL_ROWS},
        {WK_COLUMN, BT_COLUMN, ALL_ROWS},           {WK_DOZEN, BT_DOZEN, ALL_ROWS},
        {WK_RED_BLACK, BT_RED_BLACK, ALL_ROWS},     {WK_ODD_EVEN, BT_ODD_EVEN, ALL_ROWS},
        {WK_HALF, BT_HALF, ALL_ROWS},               {WK_RACETRACK, BT_SPLIT, RACETRACK_ROWS},
    };
    uint32_t kinds = 0;
    int64_t sum = 0;
    // Families are marked one after another without clearing, so the sum only grows when the
    // newest one pays. If straight-up brings it to 360 and splits raise it to 540, both bits are
    // set; a family without bets leaves it at 540 and sets none. Splits appear twice, to tell
    // board rows from racetrack rows.
    for (const Family& f : kFamilies) {
        MarkPossible(number, TypeBit(f.type), f.rows);
        const int64_t now = SumPossibleWins();
        if (now > sum)
            kinds |= f.bit;
        sum = now;
    }
    return kinds;
}

int TBets::GetWheelPosition(int x, int y) const
{
    const int n = bets::GetSpotNumber(x, y);
    // The spot number is range-checked first, so a cell without a single number gets no position.
    if (n < 0 || n > bets::kDoubleZero)
        return -1;
    for (int p = 0; p < bets::kWheelPockets; ++p)
        if (mWheelOrder[p] == n)
            return p;
    return -1;
}

int TBets::GetWheelNumber(int position) const
{
    const int pockets = mIsDoubleZero ? 38 : 37;
    // On a 37-pocket wheel, -1 becomes 36 and 37 becomes 0, while 80 becomes 43 and is rejected
    // below.
    if (position < 0)
        position += pockets;
    else if (position >= pockets)
        position -= pockets;
    // One wrap only; anything further out is not a position of this wheel.
    if (position < 0 || position >= pockets)
        return -1;
    return mWheelOrder[position];
}

void TBets::SetSpotType(int x, int y, BetType type)
{
    if (!bets::IsCell(x, y))
        return;
    // Applied to each loaded stake, so that the board keeps the same types after a stake change.
    ForEachStake([&](TBetStake& stake) {
        if (TBetSpot* s = stake.Spot(x, y))
            s->betType = type;
    });
}

int TBets::SelectStake(int32_t stakeId)
{
    // Bets are stored in the stake's own spots, so switching with bets placed would leave them
    // behind on the old stake.
    if (GetTotalBet() != 0)
        return 0;
    for (auto& s : mStakes) {
        // Ids come from the straight-up minimum and may repeat; the lowest slot with a matching id
        // is taken.
        if (s && s->stakeId == stakeId) {
            mCurrentStake = s.get();
            // The action carries the stake's address as an integer. The stake remains owned by
            // mStakes, so a receiver must not delete it.
            game::PostAction("OnBetsStakeChange", static_cast<int64_t>(reinterpret_cast<intptr_t>(mCurrentStake)));
            return 1;
        }
    }
    return 0;
}

int32_t TBets::GetNextStake(int32_t stakeId) const
{
    for (int n = 0; n < kStakes; ++n) {
        if (!mStakes[n] || mStakes[n]->stakeId != stakeId)
            continue;
        // Goes round the slots and skips empty ones: with stakes in slots 1, 4 and 6, the search
        // from 6 passes 7 and 0 and stops at 1. It ends before returning to the start, so a lone
        // stake falls through to the current stake's id.
        for (int k = 1; k < kStakes; ++k)
            if (const TBetStake* s = mStakes[(n + k) % kStakes].get())
                return s->stakeId;
        break;
    }
    return mCurrentStake ? mCurrentStake->stakeId : 0;
}

int32_t TBets::GetPrevStake(int32_t stakeId) const
{
    for (int n = 0; n < kStakes; ++n) {
        if (!mStakes[n] || mStakes[n]->stakeId != stakeId)
            continue;
        // Adding kStakes keeps the index from going negative: from slot 0, the first step gives (0
        // - 1 + 8) % 8 = 7.
        for (int k = 1; k < kStakes; ++k)
            if (const TBetStake* s = mStakes[(n - k + kStakes) % kStakes].get())
                return s->stakeId;
        break;
    }
    return mCurrentStake ? mCurrentStake->stakeId : 0;
}

int32_t TBets::GetLowestStake() const
{
    int32_t lowest = 0;
    ForEachStake([&](const TBetStake& s) {
        // 0 marks that no stake has been seen yet, and it is also the answer when there are no
        // stakes.
        if (lowest == 0 || s.stakeId < lowest)
            lowest = s.stakeId;
    });
    return lowest;
}

int32_t TBets::GetHighestStake() const
{
    int32_t highest = 0;
    ForEachStake([&](const TBetStake& s) {
        if (highest == 0 || s.stakeId > highest)
            highest = s.stakeId;
    });
    return highest;
}

int TBets::HasStake(int32_t stakeId) const
{
    int found = 0;
    ForEachStake([&](const TBetStake& s) {
        if (s.stakeId == stakeId)
            found = 1;
    });
    return found;
}

void TBets::LimitPlayboardMax(int64_t amount)
{
    if (amount == 0)
        return;
    const uint64_t cap = static_cast<uint64_t>(ToVirtual(amount));
    // The cap can lower a maximum but not raise it, so a later call with a larger amount has no
    // effect. The amount arrives in credits and is converted because stake limits are virtual
    // credits.
    ForEachStake([&](TBetStake& s) { s.playboardMax = std::min(cap, s.playboardMax); });
}

int TBets::GetViewCompatibility() const
{
    bool trackEmpty = true;
    bool onlyStraight = true;
    for (int i = 0; i < kCells; ++i) {
        const TBetSpot* s = RecordAt(i);
        if (!s)
            continue;
        // Rows from kBoardRows on belong to the racetrack, where a bet of any type counts; on the
        // board rows only types other than straight-up do. An empty table sets both bits and
        // returns 3.
        if (i % kRows >= bets::kBoardRows) {
            if (s->bet >= 1)
                trackEmpty = false;
        } else if (s->bet > 0 && s->betType != BT_STRAIGHT_UP) {
            onlyStraight = false;
        }
    }
    return (trackEmpty ? VIEW_NOTHING_ON_RACETRACK : 0) | (onlyStraight ? VIEW_ONLY_STRAIGHT_UP_ON_BOARD : 0);
}

// Both coordinates are -1 until a bet has been added after Load. Clearing bets does not reset
// them, so the cell may be empty by now.
void TBets::GetLastAddedCell(int* x, int* y) const
{
    *x = mLastAddedCell[0];
    *y = mLastAddedCell[1];
}

// Follows ClearBet only; ClearBets and MoveBetsToLastGame leave it unchanged.
void TBets::GetLastClearedCell(int* x, int* y) const
{
    *x = mLastClearedCell[0];
    *y = mLastClearedCell[1];
}
