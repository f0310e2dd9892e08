/*
 * Builds the value, caption and id triples that the jackpot level selectors offer, and holds the
 * conversions and limits behind them. Amounts in credits pass through CreditsToCents and
 * AddCreditOption, which drops an amount whose cents exceed an int. Amounts in currency units pass
 * through AddUnitOption, the smaller ones only after IsWholeCredits agrees. Captions come from the
 * grouping functions here or from the caller's moneyText. Nothing is kept between calls, so the
 * functions may be called in any order and each list is built anew.
 */
#include "menu/jackpot/JackpotLevelOptions.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace jackpotsetup {
namespace {

// Keeps the leading zero of decimals and clock hours: 5 gives "05".
std::string TwoDigits(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// A cent option of a credit amount; false when its cents do not fit a selector's id (such an
// amount could never be recognised again when stored, so it is not offered).
bool AddCreditOption(Options& out, int64_t credits, const Denomination& d, const std::string& suffix,
                     MoneyText moneyText)
{
    const std::optional<int64_t> cents = CreditsToCents(credits, d);
    // The id is an int, so the largest amount offered is 2147483647 cents, that is 21.474.836,47
    // currency units.
    if (!cents || *cents > INT_MAX)
        return false;
    // Value and id both carry the cents, only the caption is in currency units: 30 cents are
    // stored as "30" with id 30 and shown as moneyText(0.30) plus the suffix.
    out.push_back({std::to_string(*cents), moneyText(static_cast<double>(*cents) / 100.0) + suffix,
                   static_cast<int>(*cents)});
    return true;
}

// Value and id are whole currency units here, not cents; only the caption goes through cents: 50
// is stored as "50" and shown as "50,00" plus the suffix.
void AddUnitOption(Options& out, int64_t units, const std::string& suffix)
{
    out.push_back({std::to_string(units), GroupedCents(units * 100) + suffix, static_cast<int>(units)});
}

Options Numbers(std::initializer_list<int> values)
{
    Options out;
    for (int v : values)
        out.push_back({std::to_string(v), std::to_string(v), v});
    return out;
}

// The stored text is padded to three digits while the id is the plain number: 5 gives the value
// "005", the caption "0,05%" and the id 5.
Options PercentOptions(std::initializer_list<int> values)
{
    Options out;
    for (int v : values) {
        char text[8];
        std::snprintf(text, sizeof text, "%03d", v);
        out.push_back({text, PercentCaption(v), v});
    }
    return out;
}

} // namespace

// Multiplies in 128 bits before it divides, so the product cannot overflow and the cut happens
// once: one credit at money 3 and credits 10 is 1 * 3 * 100 / 10 = 30 cents. A coefficient below 1
// counts as 1, which also rules out a division by zero.
std::optional<int64_t> CreditsToCents(int64_t credits, const Denomination& d)
{
    const __int128 money = d.money < 1 ? 1 : d.money;
    const __int128 perCredit = d.credits < 1 ? 1 : d.credits;
    const __int128 cents = static_cast<__int128>(credits) * money * 100 / perCredit;
    if (cents > INT64_MAX || cents < INT64_MIN)
        return std::nullopt;
    return static_cast<int64_t>(cents);
}

// Converts the units to credits and looks for a remainder: at money 3 and credits 10, 300 units
// give 3000 % 3 = 0 and pass, 50 units give 500 % 3 = 2 and do not.
bool IsWholeCredits(int64_t units, const Denomination& d)
{
    const __int128 money = d.money < 1 ? 1 : d.money;
    const __int128 perCredit = d.credits < 1 ? 1 : d.credits;
    return static_cast<__int128>(units) * perCredit % money == 0;
}

// Puts a dot wherever the number of digits still to come is a multiple of three; the sign is set
// aside so that it does not count as a digit. "1000000" gets its dots before the digits at index 1
// and 4.
std::string GroupedUnits(int64_t units)
{
    const bool negative = units < 0;
    std::string digits = std::to_string(negative ? -units : units);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i != 0 && (n - i) % 3 == 0)
            out += '.';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

// The sign is taken off first and put back in front, because the whole part of a small amount is 0
// and would lose it: -5 gives "-0,05".
std::string GroupedCents(int64_t cents)
{
    const bool negative = cents < 0;
    const int64_t magnitude = negative ? -cents : cents;
    return (negative ? "-" : "") + GroupedUnits(magnitude / 100) + "," + TwoDigits(static_cast<int>(magnitude % 100));
}

std::string PercentCaption(int hundredths)
{
    return std::to_string(hundredths / 100) + "," + TwoDigits(hundredths % 100) + "%";
}

// The ids follow the stored value, not the position: without "Lucky Number" on a kiosk, "Daily
// Strike" is still 2.
Options ModeOptions(bool kiosk)
{
    Options out{{"0", "Frequency(Random)", 0}};
    if (!kiosk)
        out.push_back({"1", "Lucky Number", 1});
    out.push_back({"2", "Daily Strike", 2});
    return out;
}

Options PotIncrementOptions()
{
    return PercentOptions({0, 5, 10, 15, 18, 20, 23, 25, 30, 35, 38, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 91,
                           95, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190});
}

Options HiddenIncrementOptions()
{
    return PercentOptions({0, 1, 2, 4, 5, 6, 10, 12, 14, 15, 20, 22, 25, 30, 35, 37, 40, 45, 50, 55, 60, 65, 70, 75,
                           80, 85, 90, 95});
}

// The length depends on the denomination, since AddCreditOption drops what does not fit. With one
// credit worth one unit, 20000000 credits are 2000000000 cents and stay, while 25000000 and more
// are left out.
Options HiddenInitialOptions(const Denomination& d, const std::string& suffix, MoneyText moneyText)
{
    Options out{{"0", "OFF", 0}};
    for (int64_t credits = 1; credits <= 10; ++credits)
        AddCreditOption(out, credits, d, suffix, moneyText);
    for (int64_t credits : {50, 100, 500, 1000, 5000, 10000, 50000, 100000, 500000, 1000000, 2500000, 5000000,
                            7500000, 10000000})
        AddCreditOption(out, credits, d, suffix, moneyText);
    for (int64_t credits = 15000000; credits <= 50000000; credits += 5000000)
        AddCreditOption(out, credits, d, suffix, moneyText);
    return out;
}

Options OnBetsOpenOptions()
{
    return {{"0", "Do Not Announce Game", 0},
            {"3", "Announce Jackpot Game", 3},
            {"2", "Show Lucky Hint", 2},
            {"1", "Show Lucky Number", 1}};
}

// Amounts up to 5000 are offered only when they are whole credits; those from 10000 on are added
// without that test.
Options MinPotOptions(const Denomination& d, const std::string& suffix)
{
    Options out{{"0", "0", 0}};
    for (int64_t units : {10, 50, 100, 200, 300, 500, 1000, 2000, 3000, 5000})
        if (IsWholeCredits(units, d))
            AddUnitOption(out, units, suffix);
    for (int64_t units : {10000, 20000, 50000, 100000, 150000, 200000, 500000, 1000000})
        AddUnitOption(out, units, suffix);
    return out;
}

Options EveryOptions()
{
    Options out;
    auto add = [&out](int from, int to, int step) {
        for (int v = from; v <= to; v += step)
            out.push_back({std::to_string(v), std::to_string(v), v});
    };
    add(1, 20, 1);
    add(22, 40, 2);
    add(45, 100, 5);
    add(110, 250, 10);
    return out;
}

// The half hour is added only up to 23, so the list ends with 24:00.
Options HoursToOptions()
{
    Options out{{"0:30", "00:30", 0}};
    for (int h = 1; h <= 24; ++h) {
        out.push_back({std::to_string(h) + ":00", TwoDigits(h) + ":00", h});
        if (h <= 23)
            out.push_back({std::to_string(h) + ":30", TwoDigits(h) + ":30", h});
    }
    return out;
}

Options HoursFromOptions()
{
    Options out;
    for (int h = 0; h <= 23; ++h) {
        out.push_back({std::to_string(h) + ":00", TwoDigits(h) + ":00", h});
        out.push_back({std::to_string(h) + ":30", TwoDigits(h) + ":30", h});
    }
    return out;
}

// "NO LIMIT" is stored as 0 and stands last, after the largest amount.
Options MaxPotOptions(const Denomination& d, const std::string& suffix)
{
    Options out;
    for (int64_t units : {100, 150, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1500, 2000, 2500, 3000, 3500, 5000})
        if (IsWholeCredits(units, d))
            AddUnitOption(out, units, suffix);
    for (int64_t units : {10000, 20000, 50000, 100000, 150000, 200000, 500000, 1000000, 2000000, 5000000, 7500000,
                          10000000, 12500000, 15000000, 17500000, 20000000})
        AddUnitOption(out, units, suffix);
    out.push_back({"0", "NO LIMIT", 0});
    return out;
}

Options MinBetOptions(const Denomination& d, const std::string& suffix, MoneyText moneyText)
{
    Options out{{"0", "0,00", 0}};
    auto add = [&](int64_t from, int64_t to, int64_t step) {
        for (int64_t credits = from; credits <= to; credits += step)
            AddCreditOption(out, credits, d, suffix, moneyText);
    };
    add(1, 30, 1);
    add(40, 150, 10);
    add(200, 1000, 100);
    for (int64_t credits : {1200, 1500, 1700, 2000, 2200, 2500, 2700, 3000, 3200, 3500, 4000, 4500, 5000})
        AddCreditOption(out, credits, d, suffix, moneyText);
    return out;
}

Options MinPlayersOptions()
{
    return Numbers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20});
}

// The factor is the outer loop, which keeps the fees ascending: 100 to 800 cents, then 1000 to
// 8000, up to 8000000, before the closing 100.000,00.
Options TicketFeeOptions(const std::string& suffix)
{
    Options out;
    auto add = [&](int cents) { out.push_back({std::to_string(cents), GroupedCents(cents) + suffix, cents}); };
    for (int cents : {0, 10, 15, 20, 25, 50, 80})
        add(cents);
    for (int factor : {1, 10, 100, 1000, 10000})
        for (int base : {100, 150, 200, 250, 500, 800})
            add(base * factor);
    add(10000000);
    return out;
}

// Unlike the fees, the ceilings are stored and shown in whole currency units, without decimals.
Options TicketFeeCeilingOptions(const std::string& suffix)
{
    Options out;
    auto add = [&](int units) { out.push_back({std::to_string(units), GroupedUnits(units) + suffix, units}); };
    for (int units : {5, 10, 20, 50, 80})
        add(units);
    for (int factor : {1, 10, 100, 1000})
        for (int base : {100, 200, 500, 800})
            add(base * factor);
    add(1000000);
    return out;
}

// Red is tested first because its range lies inside the yellow one. The limits themselves belong
// to the lower colour: on a single-zero wheel 120 is white, 180 yellow and 181 red.
Colour TotalPercentColour(int hundredths, bool doubleZero)
{
    if (hundredths > (doubleZero ? 350 : 180))
        return Colour::Red;
    if (hundredths > (doubleZero ? 240 : 120))
        return Colour::Yellow;
    return Colour::White;
}

Colour ExampleColour(int to)
{
    if (to <= 15)
        return Colour::Red;
    if (to < 30)
        return Colour::Yellow;
    return Colour::White;
}

// Blanks around the number are cut before the digit check, so " 12 " gives 1200 while "1 2", "+5"
// and a text of blanks alone give nullopt.
std::optional<int64_t> SetAmountCents(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    const std::string digits = text.substr(first, text.find_last_not_of(' ') - first + 1);
    for (char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    // strtoll reports an overflow through errno and does not reset it on success, so an older
    // ERANGE would reject a good number.
    errno = 0;
    const long long units = std::strtoll(digits.c_str(), nullptr, 10);
    // The upper bound is tested before the multiplication by 100, which could otherwise overflow.
    if (errno == ERANGE || units < 1 || units > INT64_MAX / 100)
        return std::nullopt;
    return static_cast<int64_t>(units) * 100;
}

} // namespace jackpotsetup
