#pragma once
// The TREVIX panel's per-frame rules that depend on numbers only: when the wheel choice shows,
// which control buttons are active, when the logo comes, the meters' amounts, the chip shown
// chosen, and the jackpot box (pot form and values, the lucky-number button, the panels and the
// minimum bet). No widget, no SDL: the panel's frame and draw steps apply what these return.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace trevix {

// ---- round and wheel ---------------------------------------------------------------------------------
// Bets can be placed on the wheels in phases 20 to 29.
constexpr bool IsBettingPhase(int phase) { return phase >= 20 && phase <= 29; }

struct WheelChoiceFacts {
    int lockLevel = 0;
    int64_t betCredit = 0;
    int phase = 0;
    int wheels = 0;
    bool videoShown = false;   // the live video and the wheel-choice button are both on screen
    bool videoZoomed = false;  // the video stands away from its home rectangle
};
// The wheel choice is offered only with nothing at stake, no lock, bets open and a choice to
// make; a zoomed video covers it.
bool WheelChoiceShown(const WheelChoiceFacts& facts);

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};
bool IsAwayFromHome(const Rect& now, const Rect& home);

// The logo comes at each change to phase 22, not on every frame of it.
constexpr bool LogoDue(int phase, int lastPhase) { return phase == 22 && phase != lastPhase; }

// ---- control buttons -----------------------------------------------------------------------------------
bool DenominationActive(int64_t allowSelect, int64_t betCredit);

struct LockFacts {
    int64_t availableCredit = 0;
    int64_t betCredit = 0;
    int64_t buttonDisabled = 0;   // "LOCK_BUTTON_DISABLED"
    int lockLevel = 0;
};
bool LockActive(const LockFacts& facts);
bool LockVisible(const LockFacts& facts);

struct CashOutFacts {
    int64_t cashoutAmount = 0;
    int lockLevel = 0;
    int64_t betCredit = 0;
    int64_t wonCredit = 0;
    bool payoutAllowed = false;
    int64_t buttonSetting = 0;   // "PAYOUT_BUTTON_DISABLED": 1 keeps the button dead
};
bool CashOutActive(const CashOutFacts& facts);

// The view buttons by the client's compatibility bits: back to the table needs no bets on racetrack
// cells (bit 0), on to the racetrack only straight-up bets on the board (bit 1).
struct ViewButtons {
    bool toTable = false;
    bool toRacetrack = false;
};
ViewButtons ViewButtonsActive(int compatibility);

// ---- meters --------------------------------------------------------------------------------------------
// Money to whole cents, to the nearest (0.125 is 13 cents; 0.29 is 29, not 28.999...).
int64_t MoneyCents(double money);

// ---- chips ---------------------------------------------------------------------------------------------
// The chip button shown chosen for the client's chip value: the one at the chip index when its
// value matches (the eraser and an empty slot share the value 0), else the first that matches;
// -1 when none does.
int ChosenChip(const std::array<int64_t, 6>& values, int64_t chip, int chipIndex);

// ---- jackpot -------------------------------------------------------------------------------------------
// The pot display fraction; a numerator or denominator of 0 or below counts as 1.
struct PotFraction {
    int64_t numerator = 1;
    int64_t denominator = 1;
    bool corrected = false;
};
PotFraction SanePotFraction(int64_t numerator, int64_t denominator);

// The pots show in credits while the meters do, or when the currency-sign setting says 2.
constexpr bool PotsInCredits(bool showInCredits, int32_t currencySign) { return showInCredits || currencySign == 2; }
// The currency follows a pot in money up to 99,999,999,999 cents; a bigger one needs the room.
constexpr bool PotCurrencyShown(int64_t potCents) { return potCents <= 99999999999LL; }
// The credit form's scale: the virtual credits of 100 money units over 10000, times the fraction
// turned round.
double PotCreditScale(int64_t virtualCreditsPerHundred, const PotFraction& fraction);
// The value a pot display is given: the cents of the pot's whole credits times the fraction,
// in integers (truncated).
int64_t PotValue(int64_t wholeCreditCents, const PotFraction& fraction);
// A display that was never set, or a pot that fell (it was won), takes the new value at once;
// otherwise it rolls there.
constexpr bool PotJumps(int64_t displayValue, int64_t unscaledValue, int64_t target)
{
    return displayValue <= 0 || target < unscaledValue;
}

// The fewest whole virtual credits, at least 1, whose money reaches the minimum bet; none while a
// credit is worth nothing.
std::optional<int64_t> MinBetCredits(int64_t minBetCents, int64_t centsPerVirtualCredit);

// What the lucky-number button gets this frame.
struct LuckyFacts {
    bool hint = false;              // the announced level shows a lucky hint
    int32_t lucky = -1;
    bool captionEmpty = true;       // the caption doubles as the "already written" flag
    bool level1Announced = false;
    bool hintLevel1 = false;
    bool level2Announced = false;
    bool hintLevel2 = false;
    int modeLevel0 = 1;             // 0: random
    bool hasLucky = false;
    bool questionMarkWhenHidden = false;
};
struct LuckyLook {
    enum class Font { Keep, Small, Large } font = Font::Keep;
    enum class Image { Keep, None, Highlight } disabledImage = Image::Keep;
    // Keep: nothing written; Text: the text below; FieldName: a bet field holding the number;
    // Number: the number with its colour picture.
    enum class Caption { Keep, Text, FieldName, Number } caption = Caption::Keep;
    std::string text;
};
LuckyLook LuckyButtonLook(const LuckyFacts& facts);

// The jackpot box: which panels and selectors show (unset: left as they are) and the announced
// level whose minimum bet is shown (-1: none).
struct JackpotFacts {
    bool hasLucky = false;
    bool showAnnounce = false;
    bool level1Announced = false;
    bool showAnnounceLevel1 = false;
    bool level2Announced = false;
    bool showAnnounceLevel2 = false;
    bool available = false;
    int availableLevels = 0;
    int modeLevel0 = 1;
    bool hasGold = true;     // the selectors that were made
    bool hasSilver = true;
};
struct JackpotPanels {
    std::optional<bool> back;
    std::optional<bool> backDisabled;
    std::optional<bool> goldSelector;
    std::optional<bool> silverSelector;
    int level = -1;
};
JackpotPanels JackpotPanelsShown(const JackpotFacts& facts);

} // namespace trevix
