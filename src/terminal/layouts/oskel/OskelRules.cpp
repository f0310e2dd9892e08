/*
 * Stateless helpers, callable in any order, that turn plain numbers into the chip position, texts,
 * credit count and font size the panel works with.
 */
#include "layouts/oskel/OskelRules.h"

#include "fwk/base/TextUtils.h"

#include <cmath>

namespace oskel {

int NextChipIndex(const int64_t values[6], int index)
{
    // Adding 6 keeps a negative index in range: -1 gives 0, and 5 wraps to 0.
    int next = ((index % 6) + 6 + 1) % 6;
    for (int skips = 0; skips < 3 && values[next] == 0; ++skips)
        next = (next + 1) % 6;
    // After three skips the place is taken untested: from 0 with places 1 to 3 empty, this returns
    // 4 even if its value is 0.
    return next;
}

std::string LuckyNumberText(int jackpotMode, int luckyNumber, bool questionMarkWhenHidden)
{
    if (jackpotMode == 0)
        return {};
    if (luckyNumber == 37)
        return "00";
    if (luckyNumber == -1 || luckyNumber == -3)
        return questionMarkWhenHidden ? "?" : "";
    return MyUtils::IntToStrBase(luckyNumber, 10);
}

std::string PotMoneyText(int64_t potCents, int potDecimalPlaces, int moneyDecimals, const std::string& currency)
{
    const int64_t whole = potCents / 100;
    const std::string prefix = potCents <= 99999999999LL ? currency + " " : std::string();
    if (potDecimalPlaces == 0)
        return prefix + MyUtils::IntToStrBase(whole, 10);
    return prefix + MyUtils::FloatToStr(moneyDecimals, true, static_cast<double>(whole));
}

int64_t JackpotBetCredits(int64_t minBetCents, double moneyOfOneCredit)
{
    if (minBetCents <= 0)
        return 1;
    const double centsOfOne = moneyOfOneCredit * 100.0;
    // The negated test also turns away NaN, before the division.
    if (!(centsOfOne > 0.0))
        return 0;
    // A hair under the quotient: 150 / 50 must give 3, not 4 from a rounding above it.
    const double quotient = static_cast<double>(minBetCents) / centsOfOne;
    const auto n = static_cast<int64_t>(std::ceil(quotient - 1e-9));
    return n < 1 ? 1 : n;
}

int ClampFontSize(int64_t size, bool* clamped)
{
    // Clamped at 64 bits, so a huge value cannot wrap in the cast to int.
    const int64_t kept = size < 5 ? 5 : size > 100 ? 100 : size;
    if (clamped != nullptr)
        *clamped = kept != size;
    return static_cast<int>(kept);
}

} // namespace oskel
