/*
 * Turns integer amounts into caption text and supplies the fixed choices of the machine setup.
 * AmountCaption relies on Grouped for its digits, while MoneyCaption first converts credits to
 * cents and leaves the number format to MyUtils::FloatToStr. The list functions each return a
 * reference to a local static that is built at the first call and shared by later callers, so they
 * need no setup and no order of calls.
 */
#include "menu/machine/MachineOptions.h"

#include "fwk/base/TextUtils.h"

namespace machine {
namespace options {

// Digits are copied from left to right, with a point wherever the number of digits still to come
// is a multiple of three: for 10000 that is index 2, where 5 - 2 = 3, giving "10.000".
std::string Grouped(int64_t value)
{
    const bool negative = value < 0;
    // Negating in the unsigned type also covers the lowest int64_t, whose positive value does not
    // fit the signed type.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // Without the i > 0 test a value such as 100 would start with a point.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += '.';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string AmountCaption(int64_t value, const std::string& unit) { return Grouped(value) + " " + unit; }

std::string Trimmed(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return "";
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

std::string MoneyCaption(int64_t credits, int64_t creditCoefficient, int64_t moneyCoefficient, int decimals,
                         const std::string& currency)
{
    // Integer cents, cut toward zero: a double times 100 would turn 0.29 into 28.999... cents.
    const __int128 divisor = creditCoefficient > 0 ? creditCoefficient : 1;
    // Multiplying before dividing keeps the cents: 1250 credits with a credit coefficient of 100
    // and a money coefficient of 1 give 1250 * 1 * 100 / 100 = 1250 cents, or 12.50. The 128-bit
    // type holds products that go beyond 64 bits.
    const __int128 cents = static_cast<__int128>(credits) * moneyCoefficient * 100 / divisor;
    return MyUtils::FloatToStr(decimals, true, static_cast<double>(static_cast<int64_t>(cents)) / 100.0) + " " +
           currency;
}

const std::vector<int64_t>& AttendantPayInAmounts()
{
    static const std::vector<int64_t> list = {100,    150,    200,    250,    300,     350,     400,     450,
                                              500,    600,    700,    800,    900,     1000,    1250,    1500,
                                              1750,   2000,   2500,   5000,   7000,    10000,   15000,   20000,
                                              25000,  50000,  70000,  100000, 200000,  500000,  700000,  1000000,
                                              2000000, 5000000, 7000000, 10000000};
    return list;
}

const std::vector<int64_t>& MaxCreditsAmounts()
{
    static const std::vector<int64_t> list = {10,     50,     100,     250,     500,     1000,     1500,    2000,
                                              2500,   3000,   3500,    4000,    4500,    5000,     7000,    10000,
                                              25000,  50000,  75000,   100000,  250000,  500000,   750000,  1000000,
                                              2500000, 5000000, 10000000, 100000000, 999999999};
    return list;
}

// The entries are credits, so the money shown for them shifts with the coefficients given to
// MoneyCaption. They match MaxCreditsAmounts up to 5000000.
const std::vector<int64_t>& MaxWinCredits()
{
    static const std::vector<int64_t> list = {10,    50,    100,    250,    500,    1000,   1500,   2000,   2500,
                                              3000,  3500,  4000,   4500,   5000,   7000,   10000,  25000,  50000,
                                              75000, 100000, 250000, 500000, 750000, 1000000, 2500000, 5000000};
    return list;
}

const std::vector<int64_t>& AlarmAmounts()
{
    static const std::vector<int64_t> list = {100,  250,  500,  1000,  1500,  2000,  2500,   3000,   3500, 4000,
                                              4500, 5000, 7000, 10000, 25000, 50000, 75000, 100000, 500000};
    return list;
}

const std::vector<int64_t>& KioskMinPrices()
{
    static const std::vector<int64_t> list = {
        0,    1,    2,    3,    4,    5,     10,    15,    20,    25,    30,    35,     40,     45,
        50,   60,   70,   80,   90,   100,   150,   200,   250,   300,   350,   400,    450,    500,
        700,  1000, 1500, 2000, 2500, 3000,  3500,  4000,  4500,  5000,  7000,  10000,  15000,  20000,
        25000, 30000, 35000, 40000, 45000, 50000, 70000, 100000, 200000, 300000, 400000, 500000};
    return list;
}

const std::vector<int>& VolumeSteps()
{
    // Steps of 10 up to 50, then steps of 5 up to 100.
    static const std::vector<int> list = {10, 20, 30, 40, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100};
    return list;
}

const std::vector<Option>& BillDeviceTypes()
{
    // The value text repeats the id in decimal, so both must change together; the last entry takes
    // its id from kBscpType but spells out the text.
    static const std::vector<Option> list = {{"NONE", "0", 0},
                                             {"JCM ID0003", "266240", 266240},
                                             {"ICT Protocol", "294912", 294912},
                                             {"MEI Protocol", "278528", 278528},
                                             {"SSP Protocol", "270336", 270336},
                                             {"BSCP Protocol", "17039360", kBscpType}};
    return list;
}

const std::vector<int64_t>& BillValues()
{
    static const std::vector<int64_t> list = {1,     2,     5,      10,     20,     40,      50,      100,
                                              200,   400,   500,    1000,   2000,   5000,    10000,   20000,
                                              50000, 100000, 200000, 500000, 1000000, 2000000, 5000000, 10000000};
    return list;
}

} // namespace options
} // namespace machine
