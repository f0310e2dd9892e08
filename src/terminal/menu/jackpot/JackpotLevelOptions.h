#pragma once
// The option lists of the jackpot level settings and the small rules beside them, as plain
// functions of the denomination and the currency: no widget, no parameter, no thread.
//
// Money: a credit is worth money / credits currency units (the game client's money and credit
// coefficients). Every cent figure here comes from integer arithmetic on those coefficients, so a
// credit worth 0.30 is 30 cents, never the 29 a double product cut to an integer can give.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jackpotsetup {

struct Option {
    std::string value;     // stored in the parameter
    std::string caption;   // shown by the selector
    int id = 0;            // what a selector matching by id recognises
};
using Options = std::vector<Option>;

// The denomination: one credit is worth money / credits currency units (both at least 1).
struct Denomination {
    int64_t money = 1;
    int64_t credits = 1;
};

// The money value of a credit amount in whole cents (cut toward zero), exact; nullopt when it
// does not fit 64 bits.
std::optional<int64_t> CreditsToCents(int64_t credits, const Denomination& d);
// Whether a whole currency amount is a whole number of credits (it survives the conversion to
// credits and back unchanged).
bool IsWholeCredits(int64_t units, const Denomination& d);

// "1.000.000": dots between thousands, no decimals.
std::string GroupedUnits(int64_t units);
// "1.000,00": cents as currency units with dots between thousands and a decimal comma.
std::string GroupedCents(int64_t cents);
// "0,05%": hundredths of a percent with a decimal comma.
std::string PercentCaption(int hundredths);

// ---- the fifteen lists (suffix: the currency text with one leading blank, e.g. " EUR") --------
Options ModeOptions(bool kiosk);
Options PotIncrementOptions();
Options HiddenIncrementOptions();
// moneyText: the station's money text of an amount in currency units (decimal places, locale).
using MoneyText = std::string (*)(double units);
Options HiddenInitialOptions(const Denomination& d, const std::string& suffix, MoneyText moneyText);
Options OnBetsOpenOptions();
Options MinPotOptions(const Denomination& d, const std::string& suffix);
Options EveryOptions();
Options HoursToOptions();
Options HoursFromOptions();
Options MaxPotOptions(const Denomination& d, const std::string& suffix);
Options MinBetOptions(const Denomination& d, const std::string& suffix, MoneyText moneyText);
Options MinPlayersOptions();
Options TicketFeeOptions(const std::string& suffix);
Options TicketFeeCeilingOptions(const std::string& suffix);

// ---- rules -------------------------------------------------------------------------------------
enum class Colour { White, Yellow, Red };
// The total of both increments (hundredths of a percent): yellow above 1,20 % and red above
// 1,80 % on a single-zero wheel, above 2,40 % and 3,50 % on a double-zero one.
Colour TotalPercentColour(int hundredths, bool doubleZero);
// The example lines by the selected "TO": red up to 15, yellow up to 29, white (the example) above.
Colour ExampleColour(int to);

// The typed pot value (whole currency units) as cents: a whole number of at least 1 whose cents
// fit 64 bits; nullopt for anything else (empty, signs, blanks inside, letters, too large).
std::optional<int64_t> SetAmountCents(const std::string& text);

} // namespace jackpotsetup
