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

// ---- the jackpot's announcement on the panel, frame by frame ------------------------------------------

// Whether the announcement may show in this frame: the master's phases 22 to 49, or betting open
// (betsOpenTick not 0) for 2000 ms, 4000 ms when the terminal announces its numbers aloud.
bool AnnounceWindowOpen(int phase, uint32_t betsOpenTick, uint32_t now, bool announceOnTerminal);

// The four animations of the jackpot display, by index.
enum Animation { GoldGame = 0, GoldBet = 1, SilverGame = 2, SilverBet = 3 };
struct AnimationFacts {
    int goldMode = 1;              // level 1's mode; 0 is the random mode without a lucky number
    bool hasLucky = false;         // the jackpot client holds a lucky number
    bool window = false;           // AnnounceWindowOpen
    bool anyAnnounce = false;      // some level's announcement is switched on
    int announced = 0;             // the announced level: 1, 2, or 0 for none
    bool announceGold = false;     // level 1's announcement switched on
    bool announceSilver = false;   // level 2's
    bool exists[4] = {};
    bool visible[4] = {};
    bool betReaches = false;       // the player's bet reaches the announced level's minimum
};
// What a frame does with each animation: +1 show it from its first frame, -1 hide it, 0 leave it;
// and the announced level's index whose minimum the lucky-bet label shows (-1: the label hides).
struct AnimationPlan {
    int change[4] = {};
    int level = -1;
};
AnimationPlan PlanAnimations(const AnimationFacts& facts);

// The bet the announcement compares with the level's minimum (cents of money): the straight-up bet
// on the lucky number while its hint is off; else the first number 0 to 36 whose straight-up bet
// reaches the minimum, or the bet on 36 when none does. straightCents holds numbers 0 to 37.
int64_t AnnouncedBetCents(const std::vector<int64_t>& straightCents, int lucky, bool hintOn, int64_t minBetCents);

// The lucky number's button in a frame.
struct LuckyView {
    bool setCaption = false;       // the caption (and its pictures) change this frame
    std::string caption;
    enum Face { NoPicture, Green, Colour } face = NoPicture;   // the picture it shows the number on
    bool hideHint = false;         // the hint goes back to no state, hidden
    bool offerHint = false;        // the hint may take the number's kind now
};
LuckyView LuckyNumberView(bool hasLucky, bool window, int goldMode, bool hintOn, int number, bool questionMark);

// The hint kinds that apply to a number: its dozen (1 to 3), its half (4, 5), 6 for odd numbers 1
// to 35 and 7 for any other, 8 black and 9 red by its colour (0 black, 1 red, others none).
std::vector<int> LuckyHintKinds(int number, int colour);
// One of them, by a random value (the C library's generator in the panel).
int ChooseLuckyHint(int number, int colour, int randomValue);
// The hint button's state that shows a kind's picture: its pictures are made in the order
// dozens, halves, "even", "odd", black, red, so the parity kinds swap places.
int LuckyHintState(int kind);

// The smallest number of credits (1 or more) whose money reaches the minimum bet.
int64_t LuckyBetCredits(int64_t minBetCents, int64_t centsPerCredit);
// The lucky-bet label: the minimum in credits, or in money with the currency before (sign 0) or
// after (1) it; sign 2 in money keeps the label as it is (empty result).
std::string LuckyBetText(bool inCredits, int32_t currencySign, const std::string& minBetMessage,
                         const std::string& creditMessage, int64_t credits, const std::string& money,
                         const std::string& currency);

} // namespace quendo
