#pragma once
// The option lists of the gaming machine setup and how their captions are written. Every option
// stores the decimal text of an integer; amounts are captioned grouped by threes with a "." and
// followed by one blank and their unit (the currency text or the word for credits); the top win
// limit is a credit amount captioned as the money it is worth.
#include <cstdint>
#include <string>
#include <vector>

namespace machine {
namespace options {

// The device type code of the coin and hopper board (the "YES" of "Coins Enabled").
inline constexpr int kCoinBoardType = 528384;   // 0x81000
inline constexpr int kBscpType = 17039360;      // 0x1040000

struct Option {
    std::string caption;
    std::string value;
    int id = 0;
};

// "1.000", "10.000.000"; values below 1000 without a point; a minus sign kept in front.
std::string Grouped(int64_t value);
// Grouped value, one blank and the unit.
std::string AmountCaption(int64_t value, const std::string& unit);
// The text with the blanks (and tabs) at both ends removed.
std::string Trimmed(const std::string& text);

// The money of a credit amount, truncated toward zero to the cent in integer arithmetic
// (credits x money coefficient x 100 / credit coefficient), in the number locale with the decimal
// places given, then one blank and the currency. A credit coefficient of 0 or less counts as 1.
std::string MoneyCaption(int64_t credits, int64_t creditCoefficient, int64_t moneyCoefficient, int decimals,
                         const std::string& currency);

// The amounts of the lists, in their order.
const std::vector<int64_t>& AttendantPayInAmounts();   // list A (money), then "NO_LIMIT"
const std::vector<int64_t>& MaxCreditsAmounts();       // list B (credits), then "NO_LIMIT"
const std::vector<int64_t>& MaxWinCredits();           // list C (credits shown as money), then "NO_LIMIT"
const std::vector<int64_t>& AlarmAmounts();            // list D (credits), after "OFF"
const std::vector<int64_t>& KioskMinPrices();          // list E (credits)
const std::vector<int>& VolumeSteps();                 // list F, after "MUTE"
const std::vector<Option>& BillDeviceTypes();          // list G
const std::vector<int64_t>& BillValues();              // list H (money), after "REJECT"

} // namespace options
} // namespace machine
