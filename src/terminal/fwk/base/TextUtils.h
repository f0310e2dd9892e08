#pragma once
// Number formatting under the station's own number punctuation, text splitting and cleaning,
// hexadecimal conversion, amounts in English words for tickets and masking of ticket numbers.
#include <cstddef>
#include <cstdint>
#include <locale>
#include <string>
#include <vector>

namespace MyUtils {

// Number punctuation, process-wide. The terminal fills them once at start-up from its
// "SYSTEM_..." parameters and then calls SetLocale; afterwards they are only read.
extern char DecimalSeparator;           // ','
extern char ThousandSeparator;          // '.'
extern std::string ThousandGrouping;    // one byte: the size of every digit group, 0 = none
extern int32_t CurrencyDecimalPlaces;   // 2
extern std::string LocaleName;          // "C"
extern std::locale NumberLocale;        // classic until SetLocale

// Number punctuation facet that answers with the settings above.
class myseparators : public std::numpunct<char> {
protected:
    char do_decimal_point() const override;
    char do_thousands_sep() const override;
    std::string do_grouping() const override;
};

// Makes NumberLocale the system locale of that name with myseparators in it. An unknown name
// throws std::runtime_error and leaves NumberLocale as it was.
void SetLocale(const std::string& name);

std::string IntToStr(int64_t value);
// value in fixed notation with exactly precision decimals, in NumberLocale when useLocale.
std::string FloatToStr(int precision, bool useLocale, double value);
std::string FormatDouble(double value);
// An amount in currency units with CurrencyDecimalPlaces decimals.
std::string FormatCurrency(double value);
// A money value as every money text shows it: CurrencyDecimalPlaces decimals in NumberLocale
// (the caller adds a blank and the currency's text).
std::string FormatMoney(double value);
// A currency value as the jackpot panels show it: fixed notation with CurrencyDecimalPlaces
// decimals in NumberLocale.
std::string FormatCurrencyValue(double value);

// Digits "0123456789abcdef"; bases 2 to 16 (any other base gives an empty text).
std::string IntToStrBase(int64_t value, int base);
// The same into a caller's buffer of at least 32 bytes; returns buffer.
char* IntToStrBase(int64_t value, char* buffer, int base);

// Halves go upwards, also for negative values.
double RoundTo(double value, int decimals);
float Lerp(float a, float b, float t);

// Parts of text between occurrences of delimiter. The part after the last delimiter is always
// there (possibly empty); other empty parts are dropped only with skipEmpty.
std::vector<std::string> Split(const std::string& text, const std::string& delimiter, bool skipEmpty = false);
// Only the space character counts as a blank.
std::string TrimCopy(const std::string& text);
void Trim(std::string& text);
// Replaced text is not searched again.
void ReplaceAll(std::string& text, const std::string& needle, const std::string& replacement);
// Ticket numbers for logs: all but the last four digits become '*', dash groups stay.
std::string MaskString(const std::string& text);
void XmlUnescape(std::string& text);
// Copies the run of decimal digits at the start of text (at most 99) into out (100 bytes,
// zero-terminated); returns their number.
int LeadingDigits(const char* text, char* out);
bool IsValidEmail(const char* text);

// English words of a decimal number, every word followed by one space ("105" gives
// "ONE HUNDRED FIVE "; "0" gives "ZERO "). Non-digits add no word.
std::string NumberToWords(const std::string& digits);
// The same into a caller's buffer, cut to outSize - 1 characters; returns out.
char* NumberToWords(const char* digits, char* out, size_t outSize);
template <size_t N>
char* NumberToWords(const char* digits, char (&out)[N])
{
    return NumberToWords(digits, out, N);
}

// count: capacity of bytes on entry, bytes written on return. Null when an argument is null.
uint8_t* HexToBytes(const char* hex, uint8_t* bytes, size_t* count);
// count: bytes on entry, hex characters written on return (text needs 2 * count + 1 bytes).
// Upper-case digits. Null when an argument is null.
char* BytesToHex(const uint8_t* bytes, char* text, size_t* count);
// Two hexadecimal digits per byte, lower case unless upper.
std::string ToHex(const uint8_t* bytes, size_t count, bool upper = false);

// Dotted IPv4 text of length characters into out[4]. 0, or -1 part of 256 or more, -2 empty
// part before a full stop, -3 more than three full stops, -4 a character other than a digit or
// a full stop, -5 empty last part, -6 fewer than three full stops.
int ParseIPv4(const char* text, uint8_t length, uint8_t* out);

} // namespace MyUtils

// Callers write these without the namespace.
using MyUtils::FormatCurrency;
using MyUtils::FormatDouble;
using MyUtils::FormatMoney;
using MyUtils::FormatCurrencyValue;
