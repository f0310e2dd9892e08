/*
 * Turns plain values into what a roulette panel shows: font sizes, captions, picture names, button
 * positions and credit amounts. The functions keep no state between calls and depend on their
 * arguments alone. Where an unusable value is replaced, the font size and pot fraction carry a
 * flag that tells the caller so.
 */
#include "layouts/palvin/PalvinRules.h"

#include <cmath>
#include <cstdio>

namespace palvin {

FontSize ClampFontSize(int64_t value)
{
    // The limits themselves are valid: 5 and 100 pass unflagged, while 4 becomes 5 and 101 becomes
    // 100, both flagged.
    if (value < 5)
        return {5, true};
    if (value > 100)
        return {100, true};
    return {static_cast<int>(value), false};
}

std::string ChipCaption(int64_t value)
{
    if (value == 33333)
        return "$";
    if (value == 0)
        return "X";
    return std::to_string(value);
}

SeparatorPictures PotSeparatorPictures(char decimalSeparator)
{
    // The first picture is the opposite sign of the second, which is the decimal one. Any
    // character other than a comma is treated as a dot.
    if (decimalSeparator == ',')
        return {"/JackpotCypherDot.gif", "/JackpotCypherComma.gif"};
    return {"/JackpotCypherComma.gif", "/JackpotCypherDot.gif"};
}

std::vector<std::string> WinNumberPictureNames(bool doubleZero)
{
    std::vector<std::string> names;
    const std::string folder = doubleZero ? "/00_WinNumbers/LastWin" : "/WinNumbers/LastWin";
    // The position in the list equals the number, so the order must stay; 00 follows 36 at index
    // 37, the value LuckyText also writes as "00".
    for (int n = 0; n <= 36; ++n)
        names.push_back(folder + std::to_string(n) + ".png");
    if (doubleZero)
        names.push_back(folder + "00.png");
    return names;
}

std::string LightPictureName(int light, int kind)
{
    static const char* const kEndings[] = {"b.png", "r.png", "w.png"};
    char number[16];
    std::snprintf(number, sizeof number, "%02d", light + 1);
    // Lights count from 0 but files from 01, so light 0 of kind 1 gives "00Elipsa/elipsa01r.png".
    // A kind outside 0 to 2 falls back to the "b" picture.
    return std::string("00Elipsa/elipsa") + number + kEndings[kind < 0 || kind > 2 ? 0 : kind];
}

std::vector<SpecialBet> SpecialBetRow(bool doubleZero)
{
    // A double-zero table has no "btnZerroGame", so "btnBigSeries" takes its place at 10 and the
    // buttons after it move up.
    if (doubleZero)
        return {{"btnMem", 292}, {"btnBigSeries", 10}, {"btnSeries58", 82}, {"btnOrphans", 151}, {"btnPay", 363},
                {"btnMax", 221}};
    return {{"btnMem", 363}, {"btnZerroGame", 10}, {"btnBigSeries", 82}, {"btnOrphans", 151}, {"btnSeries58", 221},
            {"btnPay", 435}, {"btnMax", 292}};
}

PotFraction SanePotFraction(int64_t numerator, int64_t denominator)
{
    // A numerator or denominator of 0 or less is replaced by 1/1, which leaves amounts unchanged
    // and keeps WholeCreditCents from dividing by 0.
    if (numerator <= 0 || denominator <= 0)
        return {1, 1, true};
    return {numerator, denominator, false};
}

int64_t WholeCreditCents(double money, const PotFraction& fraction)
{
    // Rounding is needed because 0.29 * 100.0 falls just below 29 and would be cut to 28. The
    // division afterwards does cut: 1235 cents at 1/2 give 617.
    const int64_t cents = std::llround(money * 100.0);
    return cents * fraction.numerator / fraction.denominator;
}

std::optional<int64_t> MinBetCredits(int64_t minimumCents, int64_t centsPerCredit)
{
    if (centsPerCredit <= 0)
        return std::nullopt;
    if (minimumCents <= centsPerCredit)
        return 1;
    // Rounds up so that the credits cover the minimum: 250 cents at 100 per credit give 349 / 100
    // = 3, and exactly 300 also gives 3.
    return (minimumCents + centsPerCredit - 1) / centsPerCredit;
}

std::string LuckyText(int mode, int32_t number, bool questionMarkWhenHidden)
{
    // Mode 0 is tested first, so it hides the number whatever its value.
    if (mode == 0)
        return "";
    if (number == 37)
        return "00";
    if (number == -1 || number == -3)
        return questionMarkWhenHidden ? "?" : "";
    return std::to_string(number);
}

} // namespace palvin
