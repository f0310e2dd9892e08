#pragma once
// The QUENDO panel's pure rules: captions cut to their first word, the denomination and limit
// texts, the message-box font size, the pot displays' separators and currency place, the jackpot
// display's shape by "JACKPOT_ENABLE", the mini racetrack's picture names and the racetrack special
// bets by wheel. No widgets, no SDL: the panel's construction uses them and the tests check them
// case by case.
#include <cstdint>
#include <string>
#include <vector>

namespace quendo {

// The fallback caption of a text-image button: the whole text lower- or upper-cased, then cut
// before its first blank ("Repeat Add" -> "repeat").
std::string FirstWord(const std::string& text, bool upper);

// "1 credit = <money>" lower-cased, then " <currency> " as the currency is written.
std::string DenominationText(const std::string& money, const std::string& currency);
// "<message>: " upper-cased, then "<money> <currency>".
std::string LimitText(const std::string& message, const std::string& money, const std::string& currency);

// The message box's font size from its stored text: a whole number in 5..100, else the default
// (the caller writes one warning when usedDefault is set).
int MessageBoxFontSize(const std::string& stored, int fallback, bool* usedDefault);

// The pot displays' separator pictures: with a comma as decimal separator the comma marks the
// decimals and dots part the groups; otherwise the other way round.
struct Separators {
    std::string group;
    std::string decimal;
};
Separators PotSeparators(const std::string& decimalSeparator, const std::string& dotImage,
                         const std::string& commaImage);

// Where the currency goes beside a pot ("J_DISPLAY_SHOW_CURRENCY_SIGN"): 0 before, 1 after, any
// other value nowhere.
enum class CurrencyPlace { Prefix, Suffix, None };
CurrencyPlace CurrencyPlaceOf(int32_t sign);

// What "JACKPOT_ENABLE" builds: nothing (0), one gold level with heading and one pot (1), two
// levels with two pots (2), or two levels' background and animations without heading and pots
// (any other value).
struct JackpotShape {
    bool display = false;
    bool silver = false;        // the two silver animations
    bool heading = false;       // the heading is shown
    int pots = 0;               // digit displays
    std::string background;     // "" without a display
    std::string goldGameAtlas, goldBetAtlas, silverGameAtlas, silverBetAtlas;
};
JackpotShape JackpotShapeOf(int64_t enable);

// The mini racetrack: its folder by wheel ("/MiniTrack/00/" or "/MiniTrack/0/"), the lights' names
// ("00" to "36", and "37" for the double zero) and a light's picture of a state folder ("Normal",
// "Win"), joined as they are (the state part begins with its own slash).
std::string MiniTrackFolder(bool doubleZero);
std::string MiniTrackName(int number);
std::string MiniTrackPicture(bool doubleZero, const std::string& state, int number);

// The racetrack special bets along the bottom edge, in the order they are made, for the wheel.
struct SpecialBet {
    const char* id;
    int x, y;
    int32_t message;
    const char* text;
    bool upper;
};
std::vector<SpecialBet> SpecialBets(bool doubleZero);

// The chip buttons: 33333 is the "max" chip; a chip of value 0 shows nothing on the eraser (index
// 0) and "X" on the others; any other value its number.
constexpr int64_t kMaxChip = 33333;
std::string ChipCaption(int64_t value, int index);

// The meter block's split layout (no jackpot display): where each caption or value goes (row 0
// credit, 1 bet, 2 win, 3 max win, 4 last bet, 5 last win); width 0 keeps the width.
struct MeterPlace {
    int row;
    bool value;
    int x;
    int width;
};
std::vector<MeterPlace> SplitMeterPlaces();

// The meters' decimals from the money of one credit in whole cents: 2 when a credit is worth at
// most a cent, else 1.
int OdometerDecimals(int64_t centsOfOneCredit);

// "LATERAL_BET_MAX_WIDTH" within 0..10 (clamped is set when it was outside).
int64_t LateralWidth(int64_t stored, bool* clamped);

// The eraser chip's caption after a clear of bets (result of the client's clear): 0 one cell
// cleared -> "Clear All" next; 1 all cleared -> "Clear", and the first value chip is taken; -1 while
// bets remain -> "Denied"; anything else -> "Clear".
struct EraserCaption {
    int32_t message;
    const char* text;
    bool pressSecondChip;
};
EraserCaption EraserCaptionFor(int result, int64_t betCredit);

// Whether the player may cash out now: a cash-out amount of at least 1, no lock, no bet and no won
// credit on the table, a payout the ledger can make, and the button not switched off (mode 1).
struct CashOutFacts {
    int64_t cashOut = 0;
    int lockLevel = 0;
    int64_t betCredit = 0;
    int64_t wonCredit = 0;
    bool payoutPossible = false;
    int64_t mode = 0;
};
bool CashOutAllowed(const CashOutFacts& facts);

// What a pot display shows (cents): the pot cut to whole credits in integer cents (a credit worth
// creditCents), times numerator, divided by denominator (a fraction of 0 or below counts as 1/1).
int64_t PotTarget(int64_t potCents, int64_t creditCents, int64_t numerator, int64_t denominator);

} // namespace quendo
