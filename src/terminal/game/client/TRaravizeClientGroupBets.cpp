// One-touch group bets: the call bets of the racetrack in their board and racetrack forms, the red
// and black splits, the fixed groups of six numbers, the snakes and the prison bets, the hot and
// cold numbers, the neighbour bets around a number, the complete bet on a number, the finals and
// the magic ring. Every chip goes through AddBet with the selected chip, so every check applies to
// each chip; a refused chip does not stop the rest.
#include "game/client/TRaravizeClient.h"

#include <algorithm>
#include <cstdio>

#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/app/TApplication.h"
#include "game/GameServices.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBetSpot.h"
#include "game/bets/TBets.h"
#include "game/client/IBoardGraphics.h"
#include "game/master/RNGData.h"
#include "game/master/TRNGManager.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

// Layout variants with call bets of their own on the double-zero board.
constexpr int kMarlet = 6;
constexpr int kPalvin = 2;
// Only Highlight looks at this variant, to choose the buttons a finals bet lights up. It has no
// call bets of its own: on a double-zero board CallBet gives it the plain double-zero lists.
constexpr int kQuendo = 8;

// The call bets, cell by cell in placing order.
const Cells kBigSeriesSz = {{1, 2}, {1, 2}, {19, 4}, {19, 4}, {5, 5}, {9, 1}, {13, 1}, {15, 5}, {23, 3}};
const Cells kBigSeriesDzMarlet = {{1, 1}, {2, 5}, {5, 3}, {9, 1}, {9, 5}, {14, 5}, {17, 1}, {17, 5}, {20, 3}, {24, 1}, {24, 5}};
const Cells kBigSeriesDzPalvin = {{0, 1}, {2, 1}, {2, 5}, {6, 3}, {8, 1}, {8, 5}, {10, 1},
                                  {10, 5}, {16, 1}, {18, 1}, {18, 5}, {20, 3}, {24, 1}};
const Cells kBigSeriesDz = {{1, 1}, {2, 5}, {6, 3}, {9, 1}, {9, 5}, {17, 1}, {18, 5}, {20, 3}, {24, 1}};
// The racetrack and board forms are separate lists because CallBetTrack takes one whole list per
// call. Rows 9 and 10 turn up only in the racetrack forms.
const Cells kBigSeriesTrackSz = {{2, 10}, {4, 10}, {6, 10}, {8, 10}, {10, 10}, {0, 9}, {2, 9}, {4, 9}, {6, 9}};
const Cells kBigSeriesBoardSz = {{16, 5}, {12, 1}, {20, 3}, {6, 5},  {20, 5}, {8, 1},  {24, 3}, {2, 1}, {18, 3},
                                 {0, 3},  {22, 3}, {10, 1}, {14, 5}, {4, 5},  {14, 1}, {2, 3},  {18, 5}};
const Cells kBigSeriesTrackDz = {{6, 10}, {8, 10}, {10, 10}, {0, 5}, {1, 9}, {3, 9}, {5, 9}};
const Cells kBigSeriesBoardDz = {{12, 5}, {4, 5}, {16, 3}, {24, 3}, {10, 3}, {2, 3}, {0, 5},
                                 {20, 5}, {6, 1}, {18, 3}, {20, 1}, {8, 3},  {6, 5}};
const Cells kZeroGameSz = {{18, 3}, {1, 1}, {9, 1}, {23, 3}};
const Cells kZeroGameDz = {{0, 1}, {2, 5}, {9, 5}, {17, 1}, {24, 1}};
const Cells kZeroGameTrackSz = {{7, 10}, {9, 10}, {0, 3}, {1, 9}};
const Cells kZeroGameBoardSz = {{8, 1}, {24, 3}, {2, 1}, {18, 3}, {0, 3}, {22, 3}, {10, 1}};
const Cells kOrphansSz = {{2, 5}, {5, 1}, {11, 3}, {13, 3}, {23, 5}};
const Cells kOrphansDzMarlet = {{4, 1}, {6, 5}, {8, 3}, {13, 2}, {22, 4}};
const Cells kOrphansDzPalvin = {{4, 1}, {4, 3}, {12, 1}, {12, 3}, {14, 1}, {14, 3},
                                {14, 5}, {16, 5}, {22, 1}, {22, 3}, {22, 5}, {24, 5}};
const Cells kOrphansDz = {{4, 2}, {13, 2}, {15, 5}, {22, 2}, {23, 5}};
const Cells kOrphansTrackSz = {{0, 10}, {10, 3}, {23, 9}, {8, 9}, {9, 9}};
const Cells kOrphansBoardSz = {{6, 1}, {22, 5}, {10, 3}, {14, 3}, {2, 5}, {12, 3}, {24, 5}, {4, 1}};
const Cells kOrphansTrackDz = {{4, 10}, {2, 10}, {0, 10}, {7, 9}, {9, 9}, {11, 9}};
const Cells kOrphansBoardDz = {{22, 1}, {14, 1}, {4, 1}, {12, 1}, {22, 5}, {14, 5},
                               {14, 3}, {22, 3}, {12, 3}, {4, 3},  {16, 5}, {24, 5}};
const Cells kSeries58Sz = {{5, 3}, {8, 4}, {11, 5}, {16, 2}, {19, 1}, {23, 1}};
const Cells kSeries58DzMarlet = {{0, 5}, {2, 3}, {4, 5}, {6, 1}, {10, 3}, {12, 5}, {17, 3}, {21, 1}, {20, 5}, {24, 3}};
const Cells kSeries58DzPalvin = {{0, 5}, {2, 3}, {4, 5}, {6, 1}, {6, 5}, {8, 3}, {10, 3},
                                 {12, 5}, {16, 3}, {18, 3}, {20, 1}, {20, 5}, {24, 3}};
const Cells kSeries58Dz = {{0, 5}, {2, 3}, {5, 5}, {6, 1}, {9, 3}, {12, 5}, {17, 3}, {20, 1}, {20, 5}, {24, 3}};
const Cells kSeries58TrackSz = {{21, 9}, {19, 9}, {17, 9}, {15, 9}, {13, 9}, {11, 9}};
const Cells kSeries58BoardSz = {{22, 1}, {12, 5}, {16, 1}, {4, 3}, {8, 5}, {16, 3},
                                {6, 3},  {20, 1}, {8, 3},  {24, 1}, {10, 5}, {18, 1}};
const Cells kSeries58TrackDz = {{13, 9}, {15, 9}, {17, 9}, {0, 1}, {20, 9}, {22, 9}, {24, 9}};
const Cells kSeries58BoardDz = {{6, 3},  {8, 1}, {20, 3}, {18, 5}, {8, 5}, {18, 1}, {0, 1},
                                {2, 5},  {10, 5}, {24, 1}, {16, 1}, {2, 1}, {10, 1}};
// One list serves both wheels: the splits, the snakes and the prison bet do not look at
// mIsDoubleZero.
const Cells kRedSplits = {{7, 1}, {13, 1}, {13, 5}, {19, 1}};
const Cells kBlackSplits = {{7, 3}, {9, 5}, {13, 3}, {19, 3}, {21, 5}};

using Numbers = std::vector<int>;
// These lists hold wheel numbers, not cells; PlaceNumbers looks up each cell when the chip is
// placed.
const Numbers kAdditionalRedLeftSz = {12, 7, 18, 9, 14, 1};
const Numbers kAdditionalRedLeftDz = {23, 16, 21, 18, 19, 12};
const Numbers kAdditionalBlackLeftSz = {28, 29, 22, 31, 20, 33};
const Numbers kAdditionalBlackLeftDz = {4, 33, 6, 31, 8, 29};
const Numbers kAdditionalRedRightSz = {21, 25, 34, 27, 36, 30};
const Numbers kAdditionalRedRightDz = {30, 7, 32, 5, 34, 3};
const Numbers kAdditionalBlackRightSz = {4, 2, 17, 6, 13, 11};
const Numbers kAdditionalBlackRightDz = {11, 20, 17, 22, 15, 24};
const Numbers kRedSnake = {1, 5, 9, 12, 14, 16, 19, 23, 27, 30, 32, 34};
const Numbers kBlackSnake = {2, 6, 8, 10, 13, 17, 20, 24, 26, 28, 31, 35};
const Numbers kPrison = {1, 2, 3, 7, 8, 9, 13, 14, 15, 19, 20, 21, 25, 26, 27, 31, 32, 33};

// Number of hot and cold results looked at.
constexpr int kHotColdGames = 200;

} // namespace

// The undo snapshot is taken before the first chip, so it holds the table as it was before the
// group. Callers read mChipValue only after this returns, so they place whatever chip
// SelectSecondChipForEraser has left selected.
bool TRaravizeClient::OpenGroupBet()
{
    if (!CanPlaceBets()) {
        game::PostAction("ClientBetsDeniedNoneGiven", 0);
        return false;
    }
    SelectSecondChipForEraser();
    PushUndoSnapshot();
    return true;
}

// Runs place between the common opening and the closing action and hands its result on; -1 means
// that nothing was tried. The cursor is cleared before place runs, so a bet that depends on the
// cursor cannot use this wrapper: Neighbours, MaxBet and Finals call OpenGroupBet directly and
// still find the cursor in place.
int TRaravizeClient::GroupBet(const std::function<int()>& place)
{
    if (!OpenGroupBet())
        return -1;
    PlayClientSound("bet_place_group.wav");
    SetCursor(-1, -1);
    const int result = place();
    game::PostAction("ToggleTrackMode", 0);
    return result;
}

// Puts one chip on each entry in list order, so a cell listed twice gets two. The nine entries of
// kBigSeriesSz cover seven cells, with {1, 2} and {19, 4} taking two chips each. The order matters
// when credit runs short, because the later entries are then the ones refused.
int TRaravizeClient::PlaceCells(const std::vector<std::pair<int, int>>& cells)
{
    // The codes from AddBet are OR-ed together: 0 means that each call returned 0, while another
    // value may mix several codes and need not be one of them.
    int result = 0;
    // Read once, so that the whole group is placed at one value even if the selected chip changes
    // meanwhile.
    const int64_t chip = mChipValue.load();
    for (const auto& [x, y] : cells)
        result |= AddBet(x, y, chip);
    return result;
}

int TRaravizeClient::PlaceNumbers(const std::vector<int>& numbers)
{
    int result = 0;
    const int64_t chip = mChipValue.load();
    for (const int n : numbers) {
        int x = -1, y = -1;
        // A number without a spot, or a missing bet table, is passed over and leaves no trace in
        // the result.
        if (mBets && mBets->GetNumberSpot(n, &x, &y) == 0)
            result |= AddBet(x, y, chip);
    }
    return result;
}

// The layout variant counts only on the double-zero board, and a variant without a list of its own
// falls through to the last one. The lambda may hold the lists by reference because GroupBet runs
// it before returning.
int TRaravizeClient::CallBet(const std::vector<std::pair<int, int>>& single,
                             const std::vector<std::pair<int, int>>& marlet,
                             const std::vector<std::pair<int, int>>& palvin,
                             const std::vector<std::pair<int, int>>& other)
{
    return GroupBet([&] {
        if (!mIsDoubleZero)
            return PlaceCells(single);
        if (LayoutVariant == kMarlet)
            return PlaceCells(marlet);
        if (LayoutVariant == kPalvin)
            return PlaceCells(palvin);
        return PlaceCells(other);
    });
}

// Here only the wheel and the requested form decide; LayoutVariant plays no part.
int TRaravizeClient::CallBetTrack(bool onTrack, const std::vector<std::pair<int, int>>& trackSz,
                                  const std::vector<std::pair<int, int>>& boardSz,
                                  const std::vector<std::pair<int, int>>& trackDz,
                                  const std::vector<std::pair<int, int>>& boardDz)
{
    return GroupBet([&] {
        if (mIsDoubleZero)
            return PlaceCells(onTrack ? trackDz : boardDz);
        return PlaceCells(onTrack ? trackSz : boardSz);
    });
}

int TRaravizeClient::BigSeries() { return CallBet(kBigSeriesSz, kBigSeriesDzMarlet, kBigSeriesDzPalvin, kBigSeriesDz); }
// The double-zero layouts share one zero game, so the same list fills all three places.
int TRaravizeClient::ZeroGame() { return CallBet(kZeroGameSz, kZeroGameDz, kZeroGameDz, kZeroGameDz); }
int TRaravizeClient::Orphans() { return CallBet(kOrphansSz, kOrphansDzMarlet, kOrphansDzPalvin, kOrphansDz); }
int TRaravizeClient::Series58() { return CallBet(kSeries58Sz, kSeries58DzMarlet, kSeries58DzPalvin, kSeries58Dz); }

// Only the value 1 selects the racetrack cells; any other value gives the board form. The three
// methods below read onTrack the same way.
int TRaravizeClient::BigSeriesTrack(int onTrack)
{
    return CallBetTrack(onTrack == 1, kBigSeriesTrackSz, kBigSeriesBoardSz, kBigSeriesTrackDz, kBigSeriesBoardDz);
}

int TRaravizeClient::ZeroGameTrack(int onTrack)
{
    // The double-zero racetrack has no zero game of its own: on that wheel it places nothing.
    static const Cells none;
    // Even with an empty list GroupBet takes its snapshot, clears the cursor, plays the sound and
    // posts ToggleTrackMode; the result is then 0.
    return CallBetTrack(onTrack == 1, kZeroGameTrackSz, kZeroGameBoardSz, none, none);
}

int TRaravizeClient::OrphansTrack(int onTrack)
{
    return CallBetTrack(onTrack == 1, kOrphansTrackSz, kOrphansBoardSz, kOrphansTrackDz, kOrphansBoardDz);
}

int TRaravizeClient::Series58Track(int onTrack)
{
    return CallBetTrack(onTrack == 1, kSeries58TrackSz, kSeries58BoardSz, kSeries58TrackDz, kSeries58BoardDz);
}

int TRaravizeClient::RedSplits() { return GroupBet([&] { return PlaceCells(kRedSplits); }); }
int TRaravizeClient::BlackSplits() { return GroupBet([&] { return PlaceCells(kBlackSplits); }); }

int TRaravizeClient::AdditionalRedLeft()
{
    return GroupBet([&] { return PlaceNumbers(mIsDoubleZero ? kAdditionalRedLeftDz : kAdditionalRedLeftSz); });
}
int TRaravizeClient::AdditionalBlackLeft()
{
    return GroupBet([&] { return PlaceNumbers(mIsDoubleZero ? kAdditionalBlackLeftDz : kAdditionalBlackLeftSz); });
}
int TRaravizeClient::AdditionalRedRight()
{
    return GroupBet([&] { return PlaceNumbers(mIsDoubleZero ? kAdditionalRedRightDz : kAdditionalRedRightSz); });
}
int TRaravizeClient::AdditionalBlackRight()
{
    return GroupBet([&] { return PlaceNumbers(mIsDoubleZero ? kAdditionalBlackRightDz : kAdditionalBlackRightSz); });
}
int TRaravizeClient::RedSnake() { return GroupBet([&] { return PlaceNumbers(kRedSnake); }); }
int TRaravizeClient::BlackSnake() { return GroupBet([&] { return PlaceNumbers(kBlackSnake); }); }
int TRaravizeClient::PrisonBets() { return GroupBet([&] { return PlaceNumbers(kPrison); }); }

// The list is read as running from cold to hot: hot bets take from its end, cold bets from its
// start. With {5, 17, 32, 8} and a count of 2, hot picks 8 then 32 and cold picks 5 then 17. A
// count above the list's size takes the whole list; 0 or less picks nothing.
int TRaravizeClient::HotColdBet(int count, bool hot)
{
    return GroupBet([&] {
        auto* registry = game::FindModuleAs<TRNGManager>("RNGManager1");
        RNGDataPtr wheel = registry ? registry->GetCurrentInstance() : nullptr;
        // Without a registry or a current wheel the query is made with an empty wheel id.
        const std::string wheelId = wheel ? wheel->GetId() : std::string();
        {
            // The query fills mHotColdNumbers directly, so the lock is held around it to keep
            // GetHotColdNumbers from copying a half-written list.
            std::lock_guard<std::mutex> lock(mHotColdMutex);
            RunDB(
                [&](TRaravizeDBSrv* p) -> int64_t {
                    return p->LoadHotCold(kHotColdGames, wheelId, mHotColdNumbers);
                },
                -4);
        }
        // Filled under the lock but used after its release, so that the checks, messages and
        // ledger work of AddBet do not run while other threads wait for the list.
        std::vector<int> chosen;
        {
            std::lock_guard<std::mutex> lock(mHotColdMutex);
            const int n = static_cast<int>(mHotColdNumbers.size());
            for (int i = 0; i < n && static_cast<int>(chosen.size()) < count; ++i)
                chosen.push_back(hot ? mHotColdNumbers[static_cast<size_t>(n - 1 - i)]
                                     : mHotColdNumbers[static_cast<size_t>(i)]);
        }
        return PlaceNumbers(chosen);
    });
}

int TRaravizeClient::HotNumbers(int count) { return HotColdBet(count, true); }
int TRaravizeClient::ColdNumbers(int count) { return HotColdBet(count, false); }

// Returns a copy made under the lock, so the caller can walk through it while a new query replaces
// the list.
std::vector<int> TRaravizeClient::GetHotColdNumbers()
{
    std::lock_guard<std::mutex> lock(mHotColdMutex);
    return mHotColdNumbers;
}

void TRaravizeClient::SetHotColdNumbers(std::vector<int> numbers)
{
    std::lock_guard<std::mutex> lock(mHotColdMutex);
    mHotColdNumbers = std::move(numbers);
}

// Packs the cursor into one action value, x in the low byte and y above it: cell (5, 3) gives 5 +
// 3 * 256 = 773. A cleared cursor gives -1.
int64_t TRaravizeClient::CursorValue() const
{
    return mCursorX.load() | (mCursorY.load() << 8);
}

// Also false when there is no bet table, so code that runs after a true answer can use mBets
// without a check of its own.
bool TRaravizeClient::CursorIsStraightUp() const
{
    return mBets && mBets->GetBetType(mCursorX.load(), mCursorY.load()) == BT_STRAIGHT_UP;
}

// Gives the wheel position from which the neighbour pairs are counted. A result also guarantees
// that mBets exists, which NeighbourPair and TrackSplitPair rely on.
std::optional<int> TRaravizeClient::PairCentre()
{
    const int cx = mCursorX.load(), cy = mCursorY.load();
    // Only a set cursor is refused for its bet type; a cleared one goes on to GetWheelPosition as
    // (-1, -1).
    if (cx >= 0 && cy >= 0 && !CursorIsStraightUp()) {
        game::PostAction("ClientWrongBetTypeNoneGiven", CursorValue());
        return std::nullopt;
    }
    if (!mBets)
        return std::nullopt;
    return mBets->GetWheelPosition(cx, cy);
}

// Bets the two numbers lying n pockets to either side of the cursor's number on the wheel, not on
// the board. The result is that of the last chip tried, not a mix of both. With n = 2 and the
// centre at position 10, the chips go to the numbers at positions 8 and 12.
int TRaravizeClient::NeighbourPair(int n, int64_t amount)
{
    const std::optional<int> centre = PairCentre();
    if (!centre)
        return -1;
    const int p = *centre;
    int result = 0;
    auto straight = [&](int number) {
        int x = -1, y = -1;
        if (mBets->GetNumberSpot(number, &x, &y) == 0 && mBets->GetBetType(x, y) == BT_STRAIGHT_UP)
            result = AddBet(x, y, amount);
    };
    // Positions are passed on as they come, below zero or past the last pocket included; wrapping
    // round the wheel is left to GetWheelNumber.
    straight(mBets->GetWheelNumber(p - n));
    // At distance 0 both sides are the same pocket, and going on would put a second chip on the
    // centre.
    if (n == 0)
        return result;
    straight(mBets->GetWheelNumber(p + n));
    // From 18 on the answer is 1 whatever AddBet said, which mode 3 of Neighbours takes as the end
    // of the walk. On a single-zero wheel, 18 pockets on each side and the centre make 37, the
    // whole wheel.
    return n > 17 ? 1 : result;
}

// Like NeighbourPair, but with the racetrack's split cells. The right-hand position is one lower,
// which leaves room for a split reaching outwards to p + n: for n = 2 the cells are looked up from
// the numbers at p - 2 and p + 1.
int TRaravizeClient::TrackSplitPair(int n, int64_t amount)
{
    const std::optional<int> centre = PairCentre();
    if (!centre)
        return -1;
    const int p = *centre;
    int result = 0;
    for (const int position : {p - n, p + n - 1}) {
        const int number = mBets->GetWheelNumber(position);
        // An unknown number ends the call at once, and a chip already placed on the first side
        // stays. A number that merely has no split cell is skipped instead.
        if (number < 0)
            return -1;
        int x = -1, y = -1;
        if (TrackSplitCell(number, &x, &y))
            result = AddBet(x, y, amount);
        if (n == 0)
            return result;
    }
    return n >= 18 ? 1 : result;
}

// Sets how long a run of neighbour presses may pause. The new interval is set before the restart,
// so that the restarted wait already uses it.
void TRaravizeClient::RetimeLateralReset(uint32_t ms)
{
    if (!mLateralResetTask)
        return;
    mLateralResetTask->SetInterval(ms);
    mLateralResetTask->Restart();
}

// Places neighbours of the number under the cursor in one of several modes. Modes 2 and 4 depend
// on neighbourStep, which counts the presses of a run and is put back to 1 by PlaceBet, MoveBet,
// PlaceBetSetAmount and OnLateralWidthReset. Returns -1 when betting is closed and -2 when the
// cursor is not on a single number.
int TRaravizeClient::Neighbours(int count, int mode)
{
    if (!OpenGroupBet())
        return -1;
    if (!CursorIsStraightUp()) {
        OnFunctionPendingClear();
        game::PostAction("ClientWrongBetTypeNoneGiven", CursorValue());
        return -2;
    }
    OnFunctionPendingClear();
    PlayClientSound("bet_place_group.wav");
    const int64_t chip = mChipValue.load();
    switch (mode) {
    case 2: {
        count = std::min(count, 10);
        RetimeLateralReset(20000);
        // The first press of a run leaves the centre out, later ones include it. With a count of
        // 3, the first press tries 3 * 2 = 6 chips and the next one 7. Rings are placed from the
        // outside in, so the inner ones miss out first when credit runs short.
        const int last = neighbourStep.load() > 1 ? 0 : 1;
        for (int k = count; k >= last; --k)
            NeighbourPair(k, chip);
        neighbourStep.fetch_add(1);
        return 0;
    }
    case 4: {
        // In this mode each press within the interval adds the next ring. With a count of 2, the
        // first press places ring 1, the second ring 2, and the third finds the step at 3 and puts
        // another chip on rings 2, 1 and 0.
        RetimeLateralReset(900);
        count = std::min(count, 10);
        const int step = neighbourStep.load();
        // The step is not raised here, so further presses keep adding to the same full set. A
        // count of 0 or less never gets here and sets no limit on the widening.
        if (count < step && count > 0) {
            for (int k = step - 1; k >= 0; --k)
                NeighbourPair(k, chip);
            return 0;
        }
        // The centre gets a chip only while it is empty, so a number already bet on is not raised
        // by each press.
        if (GetBetAt(mCursorX.load(), mCursorY.load()) == 0)
            AddBet(mCursorX.load(), mCursorY.load(), chip);
        neighbourStep.fetch_add(1);
        return NeighbourPair(step, chip);
    }
    case 5: {
        count = std::min(count, 10);
        // Splits move in by two pockets per round, and an odd count leaves ring 1 for straight
        // chips. A count of 5 looks up splits from p - 5, p + 4, p - 3 and p + 2, then puts single
        // chips on p - 1, p + 1 and the centre; a count of 4 needs no ring 1.
        int k = count;
        for (; k > 1; k -= 2)
            TrackSplitPair(k, chip);
        if (k == 1)
            NeighbourPair(1, chip);
        NeighbourPair(0, chip);
        return 0;
    }
    case 3: {
        // The bet on the centre is the measure here, not the selected chip: each ring further out
        // gets half as much. A centre bet of 80 gives 40 at distance 1, 20 at 2 and 10 at 3.
        const int64_t b = GetBetAt(mCursorX.load(), mCursorY.load());
        if (b < 1)
            return -1;
        // The limit keeps the shift within 64 bits; shares that far out would be 0 anyway.
        const int64_t share = count >= 62 ? 0 : b / (int64_t{1} << count);
        if (share < 1)
            return 1;
        const int r = NeighbourPair(count, share);
        // 1 tells the caller to stop, 0 that another ring can follow. A share of 1 already stops,
        // because the next halving would give 0.
        return (r != 0 || share == 1 || count > 17) ? 1 : 0;
    }
    case 6:
        // Places the rings from the outside in without the centre, whatever neighbourStep says.
        count = std::min(count, 10);
        for (int k = count; k >= 1; --k)
            NeighbourPair(k, chip);
        return 0;
    default:
        return NeighbourPair(count, chip);
    }
}

int TRaravizeClient::WideBet(int width)
{
    // The play board has moved the cursor to the touched number.
    SetCursor(lastTouchX.load(), lastTouchY.load());
    return Neighbours(width, 5);
}

// Bets the spot under the cursor together with the cells that touch it. check lists the cells that
// decide whether the centre is raised, place those that get a chip; the two differ only in the
// outer edge cells that withEdges adds.
int TRaravizeClient::MaxBet(bool withEdges)
{
    if (!OpenGroupBet())
        return -1;
    PlayClientSound("bet_place_group.wav");
    const int x = mCursorX.load(), y = mCursorY.load();
    OnFunctionPendingClear();
    // A missing table counts as BT_VOID and is turned away below, so the lambdas further down can
    // use mBets freely.
    const BetType type = mBets ? mBets->GetBetType(x, y) : BT_VOID;
    if (type != BT_STRAIGHT_UP && type != BT_SPLIT && type != BT_CORNER) {
        game::PostAction("ClientWrongBetTypeNoneGiven", CursorValue());
        return -2;
    }
    // Column 24 has no cells to its right in this bet, so a spot there gets five surrounding cells
    // where an inner one gets eight.
    const bool lastColumn = x == 24;
    Cells check, place;
    auto right = [&](std::initializer_list<std::pair<int, int>> cells, Cells& into) {
        if (!lastColumn)
            into.insert(into.end(), cells.begin(), cells.end());
    };
    auto typed = [&](int cx, int cy) { return mBets->GetBetType(cx, cy) != BT_VOID; };
    if (x == 0 && y == 3) {
        check = {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}};
        place = check;
        if (withEdges)
            place.push_back({1, 6});
    } else if (y == 1) {
        // The edge row is kept out of check, so bets there have no say in raising the centre. For
        // (2, 1) with edges the order is (1, 1), (1, 2), (2, 2), then (1, 0), (2, 0) and (3, 0)
        // where they have a bet type, then (3, 1) and (3, 2).
        check = {{x - 1, 1}, {x - 1, 2}, {x, 2}};
        right({{x + 1, 1}, {x + 1, 2}}, check);
        place = {{x - 1, 1}, {x - 1, 2}, {x, 2}};
        if (withEdges)
            for (const auto& c : Cells{{x - 1, 0}, {x, 0}, {x + 1, 0}})
                if (!(lastColumn && c.first == x + 1) && typed(c.first, c.second))
                    place.push_back(c);
        right({{x + 1, 1}, {x + 1, 2}}, place);
    } else if (y == 5) {
        check = {{x - 1, 4}, {x, 4}, {x - 1, 5}};
        right({{x + 1, 4}, {x + 1, 5}}, check);
        place = {{x - 1, 4}, {x, 4}, {x - 1, 5}};
        if (withEdges)
            for (const auto& c : Cells{{x - 1, 6}, {x, 6}, {x + 1, 6}})
                if (!(lastColumn && c.first == x + 1) && typed(c.first, c.second))
                    place.push_back(c);
        right({{x + 1, 5}, {x + 1, 4}}, place);
    } else {
        check = {{x - 1, y - 1}, {x, y - 1}, {x - 1, y}, {x - 1, y + 1}, {x, y + 1}};
        right({{x + 1, y - 1}, {x + 1, y}, {x + 1, y + 1}}, check);
        place = check;
    }
    const int64_t chip = mChipValue.load();
    // Worked out before any chip goes down, as the new chips would change the answer. A centre
    // with a chip on it is left alone at first; once all the cells in check hold bets too, a
    // repeated call raises the centre with them.
    const bool everyCheckHasBet =
        std::all_of(check.begin(), check.end(), [&](const auto& c) { return GetBetAt(c.first, c.second) != 0; });
    int result = 0;
    if (GetBetAt(x, y) == 0 || everyCheckHasBet)
        result |= AddBet(x, y, chip);
    for (const auto& [cx, cy] : place)
        result |= AddBet(cx, cy, chip);
    game::PostAction("ToggleTrackMode", 0);
    return result;
}

// Shows which buttons the armed function accepts. kButtonMarked goes on buttons that count,
// kButtonSpecial on those that do not: finals either mark 0 to 9 or, in the kQuendo layout, set
// the others apart, and the snake leaves out only red and black.
void TRaravizeClient::Highlight(int function)
{
    // Copied into the lambda by value, so the drawing does not depend on these members when it
    // runs.
    const bool doubleZero = mIsDoubleZero != 0;
    const int layout = LayoutVariant;
    DeferToBoard([function, doubleZero, layout](IBoardGraphics& board) {
        if (function == kFinals) {
            if (layout == kQuendo) {
                for (int b = 10; b <= 36; ++b)
                    board.SetButtonState(b, IBoardGraphics::kButtonSpecial);
                for (int b = 38; b <= 49; ++b)
                    board.SetButtonState(b, IBoardGraphics::kButtonSpecial);
            } else {
                for (int b = 0; b <= 9; ++b)
                    board.SetButtonState(b, IBoardGraphics::kButtonMarked);
            }
        } else if (function == kSnake) {
            for (int b = 0; b <= (doubleZero ? 37 : 36); ++b)
                board.SetButtonState(b, IBoardGraphics::kButtonSpecial);
            for (int b = 38; b <= 49; ++b)
                if (b != IBoardGraphics::kButtonRed && b != IBoardGraphics::kButtonBlack)
                    board.SetButtonState(b, IBoardGraphics::kButtonSpecial);
        } else {
            for (int b = 0; b <= (doubleZero ? 37 : 36); ++b)
                board.SetButtonState(b, IBoardGraphics::kButtonMarked);
        }
        board.SetChipsTransparent(kPendingClearMs);
    });
}

// Makes one function wait for the next touch. The clearing must come first, as it resets all three
// flags and pauses the timer; done later it would disarm the function just armed. It also keeps
// more than one flag from being set through here.
void TRaravizeClient::Arm(int function)
{
    OnFunctionPendingClear();
    (function == kFinals ? finalsPending : function == kSnake ? snakePending : magicRingPending).store(true);
    Highlight(function);
    RestartPendingClear();
}

// Bets the numbers that share the last digit of the number under the cursor. If the cursor is on a
// usable number the bet is placed at once; otherwise the function is armed and PlaceBet passes the
// next touch back here.
int TRaravizeClient::Finals()
{
    if (!OpenGroupBet())
        return -1;
    PlayClientSound("bet_place_group.wav");
    const int x = mCursorX.load(), y = mCursorY.load();
    const int n = TBets::GetSpotNumber(x, y);
    const bool armed = finalsPending.load();
    // Once armed, only 0 to 9 are accepted, matching the buttons that Highlight offers. A wrong
    // touch then disarms the function instead of arming it again.
    if (!CursorIsStraightUp() || n == bets::kDoubleZero || (armed && n >= 10)) {
        if (armed) {
            OnFunctionPendingClear();
            game::PostAction("ClientWrongBetTypeNoneGiven", CursorValue());
        } else {
            Arm(kFinals);
        }
        return -2;
    }
    OnFunctionPendingClear();
    const int64_t chip = mChipValue.load();
    const int d = n % 10;
    // The number itself is skipped when it holds an amount other than one chip. With a chip of 10,
    // a bet of 10 there gets another 10, while a bet of 30 stays as it is.
    const bool skipOwn = GetBetAt(x, y) != 0 && GetBetAt(x, y) != chip;
    // A last digit of 3 gives 3, 13, 23 and 33; a 7 gives only 7, 17 and 27, since the numbers end
    // at 36.
    std::vector<int> candidates = {d, d + 10, d + 20};
    if (d <= 6)
        candidates.push_back(d + 30);
    int result = 0;
    for (const int candidate : candidates) {
        if (candidate == n && skipOwn)
            continue;
        int cx = -1, cy = -1;
        if (mBets->GetNumberSpot(candidate, &cx, &cy) == 0)
            result |= AddBet(cx, cy, chip);
    }
    game::PostAction("ToggleTrackMode", 0);
    return result;
}

// Needs two calls: the first clears the cursor and arms, the second reads the colour field under
// the cursor. Cell (15, 7) plays the red snake and (11, 7) the black one, the same two cells that
// MagicRing uses for colours.
int TRaravizeClient::Snake()
{
    if (!OpenGroupBet())
        return -1;
    PlayClientSound("bet_place_group.wav");
    if (!snakePending.load()) {
        SetCursor(-1, -1);
        Arm(kSnake);
        return -2;
    }
    OnFunctionPendingClear();
    const int x = mCursorX.load(), y = mCursorY.load();
    if (x == 15 && y == 7)
        return RedSnake();
    if (x == 11 && y == 7)
        return BlackSnake();
    game::PostAction("ClientWrongBetTypeNoneGiven", CursorValue());
    return -2;
}

// Adds to the complete bet the outside bets that contain the number. It checks for itself whether
// betting is open instead of calling OpenGroupBet, because MaxBet opens the group and takes the
// snapshot.
int TRaravizeClient::MagicRing()
{
    if (!CanPlaceBets()) {
        game::PostAction("ClientBetsDeniedNoneGiven", 0);
        return -1;
    }
    if (!CursorIsStraightUp()) {
        if (magicRingPending.load()) {
            OnFunctionPendingClear();
            game::PostAction("ClientWrongBetTypeNoneGiven", CursorValue());
        } else {
            Arm(kMagicRing);
        }
        return -2;
    }
    OnFunctionPendingClear();
    const int n = TBets::GetSpotNumber(mCursorX.load(), mCursorY.load());
    // Zero and double zero stop here, because the tests below would give them outside bets they do
    // not belong to: 0 would pass as even, low and first dozen.
    if (n == 0 || n == bets::kDoubleZero)
        return MaxBet(true);
    MaxBet(true);
    // Read after MaxBet, whose opening may have changed the selected chip. The outside chips
    // follow whatever MaxBet returned, and the result covers them alone.
    const int64_t chip = mChipValue.load();
    Cells outside;
    // One cell each for colour, parity, half, dozen and column. The number 17 takes (19, 7) as
    // odd, (3, 7) as not above 18, (13, 8) as between 13 and 24, and (25, 3) because 17 % 3 is 2.
    outside.push_back(TBets::GetNumberColor(n) == 0 ? std::make_pair(11, 7) : std::make_pair(15, 7));
    outside.push_back(n % 2 == 1 ? std::make_pair(19, 7) : std::make_pair(7, 7));
    outside.push_back(n > 18 ? std::make_pair(23, 7) : std::make_pair(3, 7));
    outside.push_back(n > 24 ? std::make_pair(21, 8) : n > 12 ? std::make_pair(13, 8) : std::make_pair(5, 8));
    outside.push_back(n % 3 == 2 ? std::make_pair(25, 3) : n % 3 == 0 ? std::make_pair(25, 1) : std::make_pair(25, 5));
    int result = 0;
    for (const auto& [x, y] : outside)
        result |= AddBet(x, y, chip);
    game::PostAction("ToggleTrackMode", 0);
    return result;
}
