/*
 * Keeps the figures of a kiosk order and turns them into the texts a ticket needs. Add or
 * MakeCurrent picks a record, the caller fills in its spins and bets, and Recalculate then derives
 * skip spins, price and fee. The totals are stored, not computed on reading, so they are stale
 * until Recalculate runs after a change.
 */
#include "screen/panels/TKioskOrder.h"

#include "db/SqlDecimal.h"
#include "fwk/base/TextUtils.h"

#include <algorithm>

const std::array<TKioskOrder::OutsideField, TKioskOrder::kOutsideFields> TKioskOrder::kOutside = {{
    {5, 8, 50},    // 1st 12
    {13, 8, 51},   // 2nd 12
    {21, 8, 52},   // 3rd 12
    {3, 7, 48},    // 1-18
    {23, 7, 49},   // 19-36
    {7, 7, 47},    // even
    {19, 7, 46},   // odd
    {15, 7, 44},   // red
    {11, 7, 45},   // black
    {25, 5, 53},   // column 1, 4, ... 34
    {25, 3, 54},   // column 2, 5, ... 35
    {25, 1, 55},   // column 3, 6, ... 36
}};

void TKioskOrder::Reset()
{
    // The texts start as "0.000" rather than empty, so a record without captured bets still yields
    // numbers for the ticket.
    for (Combination& c : mCombinations) {
        c = Combination();
        c.numberWins.fill("0.000");
        c.outsideBets.fill("0.000");
    }
    mCount = mCurrent = mJackpotMask = 0;
    mPriceCents = mFeeCents = 0;
}

bool TKioskOrder::Add()
{
    if (mCount >= kMaxCombinations)
        return false;
    ++mCount;
    mCurrent = mCount - 1;
    return true;
}

void TKioskOrder::MakeCurrent(int index)
{
    // An index outside 0 to 3 is ignored; one at or beyond mCount is accepted.
    if (index >= 0 && index < kMaxCombinations)
        mCurrent = index;
}

int64_t TKioskOrder::LevelFeeCents(int64_t priceCents, const LevelFee& level, int tickets)
{
    if (level.feeCents <= 0)
        return 0;
    if (level.ceiling <= 0)
        return level.feeCents * std::max(0, tickets);
    if (priceCents <= 0)
        return 0;
    const int64_t step = level.ceiling * 100;
    // Rounds up: with a ceiling of 50 units the step is 5000 cents, and a price of 10001 cents
    // makes 3 fees.
    return (priceCents + step - 1) / step * level.feeCents;
}

void TKioskOrder::Recalculate(const std::vector<LevelFee>& levels, int chosenMask)
{
    int skip = 0;
    for (Combination& c : mCombinations) {
        // Spins of 5, 10 and 3 give skips of 0, 5 and 15.
        c.skipSpins = skip;
        skip += c.spins;
    }
    mPriceCents = 0;
    for (int i = 0; i < mCount; ++i)
        mPriceCents += At(i).PriceCents();
    mJackpotMask = 0;
    mFeeCents = 0;
    for (size_t l = 0; l < levels.size(); ++l) {
        if ((chosenMask & (1 << l)) == 0)
            continue;
        mJackpotMask |= 1 << l;
        // Uses the finished order price, so the price loop has to come first.
        mFeeCents += LevelFeeCents(mPriceCents, levels[l], mCount);
    }
}

std::string TKioskOrder::CentsText3(int64_t cents) { return SqlDecimal::CentsToText(cents) + "0"; }

std::string TKioskOrder::Decimal3(double value) { return MyUtils::FloatToStr(3, false, value); }

std::string TKioskOrder::FeeShareText() const
{
    if (mCount <= 0)
        return "0.000";
    // Thousandths of the currency, rounded half up (fees are never negative).
    const int64_t milli = (mFeeCents * 10 * 2 + mCount) / (2 * mCount);
    // A fee of 500 cents over 3 tickets gives 1667 thousandths, "1.667"; the padding below turns a
    // remainder of 5 into "005".
    std::string fraction = std::to_string(milli % 1000);
    fraction.insert(0, 3 - fraction.size(), '0');
    return std::to_string(milli / 1000) + "." + fraction;
}

TRaravizeDBSrv::KioskAmounts TKioskOrder::TicketAmounts(const Combination& combination)
{
    TRaravizeDBSrv::KioskAmounts amounts;
    constexpr int kFirstAmount = 6;   // the call position of the first number win
    for (int n = 0; n < kNumbers; ++n)
        amounts[static_cast<size_t>(n)] = combination.numberWins[static_cast<size_t>(n)];
    // Red has call position 44 and so lands at index 38, right behind the number wins at 0 to 37.
    for (int i = 0; i < kOutsideFields; ++i)
        amounts[static_cast<size_t>(kOutside[static_cast<size_t>(i)].callPosition - kFirstAmount)] =
            combination.outsideBets[static_cast<size_t>(i)];
    amounts[TRaravizeDBSrv::kKioskAmounts - 1] = CentsText3(combination.PossibleWinCents());
    return amounts;
}
