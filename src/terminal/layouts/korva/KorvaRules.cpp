/*
 * Answers the panel's questions that need numbers and flags but no widgets. The functions keep no
 * state: the caller gathers the facts, asks, and applies the result itself. Amounts stay in whole
 * cents or credits, with floating point used just for the pot's money value.
 */
#include "layouts/korva/KorvaRules.h"

#include "fwk/base/TextUtils.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace korva {

// The order is the rule: a lock outranks the open windows, and among those the payout panel comes
// before the chooser and the statistics window.
Gate PassGate(const GateFacts& facts)
{
    if (facts.lockLevel > 0) {
        // CASH OUT and its payout panel stay in reach under a money-in device's fault.
        if (!facts.lockKeepsCashOut)
            return Gate::Ignored;
        if (facts.payoutVisible)
            return Gate::ToPayout;
        return facts.id == "btnPay" ? Gate::Handled : Gate::Ignored;
    }
    if (facts.id.empty() || facts.id == "buttonDISABLED")
        return Gate::Ignored;
    if (facts.payoutVisible)
        return Gate::ToPayout;
    if (facts.chooserVisible)
        return Gate::ToChooser;
    if (facts.statisticsVisible && facts.id != "btnStatistics")
        return Gate::ToStatistics;
    if (facts.jackpotFilmVisible)
        return Gate::Ignored;
    return Gate::Handled;
}

EraserCaption EraserCaptionFor(int clearResult, int64_t betsOnTable, size_t clearAllBytes)
{
    if (clearResult == 0)
        return {1718, clearAllBytes > 10 ? 7 : 0};
    if (clearResult == -1 && betsOnTable != 0)
        return {1719, 8};
    return {695, 8};
}

// The floor of 20 is reached at 12 lines; 4 lines give 140.
int MarqueeGap(int lines) { return std::max(20, 200 - 15 * lines); }

bool LuckyWindowOpen(int phase, uint32_t betsOpenStamp, uint32_t elapsedSinceOpen)
{
    return (phase >= 22 && phase <= 49) || (betsOpenStamp != 0 && elapsedSinceOpen > 2000);
}

int LuckyPicture(int modeLevel0, bool hasLucky, int lucky, bool windowOpen)
{
    if (modeLevel0 == 0 || !hasLucky || !windowOpen || lucky == -1 || lucky == -3)
        return -1;
    return lucky;
}

PotFraction SanePotFraction(int32_t numerator, int32_t denominator)
{
    if (numerator <= 0 || denominator <= 0)
        return {1, 1, true};
    return {numerator, denominator, false};
}

int64_t PotDisplayCents(double moneyOfWholeCredits, const PotFraction& fraction)
{
    // Rounding comes before the fraction, whose division then drops the rest: 12.34 at 1/3 gives
    // 1234 / 3 = 411.
    const int64_t cents = std::llround(moneyOfWholeCredits * 100.0);
    return cents * fraction.numerator / fraction.denominator;
}

int64_t MinBetCredits(int64_t minBetCents, int64_t centsPerVirtualCredit)
{
    if (minBetCents <= 0 || centsPerVirtualCredit <= 0)
        return 1;
    // Rounds up: 100 cents at 30 cents a credit need (100 + 29) / 30 = 4 credits.
    return std::max<int64_t>(1, (minBetCents + centsPerVirtualCredit - 1) / centsPerVirtualCredit);
}

std::pair<std::string, std::string> SplitInTheMiddle(const std::string& text)
{
    std::vector<size_t> blanks;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == ' ')
            blanks.push_back(i);
    const size_t words = blanks.size() + 1;
    if (words == 1)
        return {text, std::string()};
    // Three words give blank 0, five give blank 1: "Put bets" and "to create ticket ".
    const size_t at = blanks[words / 2 - 1];
    return {text.substr(0, at), MyUtils::TrimCopy(text.substr(at + 1)) + " "};
}

} // namespace korva
