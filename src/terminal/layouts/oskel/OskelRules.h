#pragma once
// The OSKEL panel's rules that depend on numbers only: the chip key's step over empty chips, the
// lucky number's text, the jackpot pot's money text, the jackpot minimum bet in credits and the
// font sizes the panel accepts.
#include <cstdint>
#include <string>

namespace oskel {

// The chip key: the next of the six chips; a chip of value 0 is stepped over, at most three times
// in a row, so the eraser can still be reached after three empty places.
int NextChipIndex(const int64_t values[6], int index);

// The lucky number's text: empty for a random jackpot (mode 0); "00" for 37; "?" (or nothing) for
// the hidden numbers -1 and -3; else the number.
std::string LuckyNumberText(int jackpotMode, int luckyNumber, bool questionMarkWhenHidden);

// The pot of level 0 as money: whole currency units of the cents (the remainder dropped), after
// the currency and a blank while the pot is at most 99999999999 cents. With decimal places 0 the
// plain number, else the money text of that whole number with the station's decimals.
std::string PotMoneyText(int64_t potCents, int potDecimalPlaces, int moneyDecimals, const std::string& currency);

// The least whole number of credits whose money value reaches the minimum bet, by division:
// 1 for a minimum of 0 or less, 0 (no line) when a credit is worth nothing.
int64_t JackpotBetCredits(int64_t minBetCents, double moneyOfOneCredit);

// A font size from the parameters, kept within 5 to 100 (the clamped flag says it was outside).
int ClampFontSize(int64_t size, bool* clamped);

} // namespace oskel
