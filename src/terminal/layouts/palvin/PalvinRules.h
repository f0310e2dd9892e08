#pragma once
// The PALVIN player screen's rules that need no widget: font sizes, chip captions, the pot
// displays' separator pictures, the win-number picture names and the special-bet row.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace palvin {

// A font size from a parameter, held to 5..100 (a bad value must not stop the player screen).
struct FontSize {
    int size;
    bool clamped;
};
FontSize ClampFontSize(int64_t value);

// A chip button's caption at construction: "$" for 33333, "X" for 0, else the value.
std::string ChipCaption(int64_t value);

// The pot displays' thousands-group and decimal-point pictures (file names after the resource
// directory) for the program's decimal separator: a comma puts the comma picture at the decimal
// point and the dot between the groups; any other separator the other way round.
struct SeparatorPictures {
    std::string group;
    std::string decimal;
};
SeparatorPictures PotSeparatorPictures(char decimalSeparator);

// The win-number pictures, index n for number n (37: double zero), after the resource directory.
std::vector<std::string> WinNumberPictureNames(bool doubleZero);

// One light's picture name: number light i (0..37) in kind 0 (b), 1 (r) or 2 (w).
std::string LightPictureName(int light, int kind);

// The special-bet row by wheel: the buttons from left to right in the order they are made, with
// their x (65 x 66 at y 686).
struct SpecialBet {
    const char* id;
    int x;
};
std::vector<SpecialBet> SpecialBetRow(bool doubleZero);

// The jackpot pot's display fraction: one of 0 or below counts as 1/1.
struct PotFraction {
    int64_t numerator;
    int64_t denominator;
    bool corrected;
};
PotFraction SanePotFraction(int64_t numerator, int64_t denominator);

// The pot as the display shows it, in cents: the money of its whole credits taken to the cent
// (2500.00 stays 2500.00 where floating point would give 2499.99), times the fraction.
int64_t WholeCreditCents(double money, const PotFraction& fraction);

// The jackpot's minimum bet in credits: the fewest credits (at least 1) whose money reaches the
// minimum, in cents; none when a credit is worth nothing.
std::optional<int64_t> MinBetCredits(int64_t minimumCents, int64_t centsPerCredit);

// The lucky-number text of the jackpot box: empty for a random level (mode 0); "00" for 37; "?" or
// nothing for a hidden number (-1, -3) by the setting; else the number.
std::string LuckyText(int mode, int32_t number, bool questionMarkWhenHidden);

} // namespace palvin
