/*
 * Converts numbers to and from text and cleans, splits, masks and checks strings. The punctuation
 * settings reach number formatting through the myseparators facet, which SetLocale installs in
 * NumberLocale; IntToStr and FloatToStr imbue a stream with that locale, and the money and double
 * formatters all go through FloatToStr. The settings and NumberLocale are process-wide and carry
 * no lock, so they must be filled before other threads start to format. The remaining functions
 * keep no state and work on their arguments alone.
 */
#include "fwk/base/TextUtils.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace MyUtils {

char DecimalSeparator = ',';
char ThousandSeparator = '.';
// One byte holding the number 3, not the digit '3': with the defaults installed by SetLocale,
// 1234567 reads "1.234.567".
std::string ThousandGrouping = std::string(1, '\3');
int32_t CurrencyDecimalPlaces = 2;
std::string LocaleName = "C";
std::locale NumberLocale = std::locale::classic();

char myseparators::do_decimal_point() const { return DecimalSeparator; }
char myseparators::do_thousands_sep() const { return ThousandSeparator; }
std::string myseparators::do_grouping() const { return ThousandGrouping; }

void SetLocale(const std::string& name)
{
    LocaleName = name;
    // The system locale first: an unknown name throws before anything changes (and before the
    // facet exists, which the combined locale would own).
    const std::locale base(name.c_str());
    // myseparators inherits the facet identity of std::numpunct<char>, so it replaces just the
    // punctuation of the named locale; the other facets stay those of the system locale. The
    // locale counts references to the facet and deletes it, so it must not be deleted here.
    NumberLocale = std::locale(base, new myseparators);
}

std::string IntToStr(int64_t value)
{
    std::ostringstream out;
    out.imbue(NumberLocale);
    out << value;
    return out.str();
}

std::string FloatToStr(int precision, bool useLocale, double value)
{
    std::ostringstream out;
    out.imbue(useLocale ? NumberLocale : std::locale::classic());
    // Without std::fixed the precision would count significant digits instead of decimals. A
    // negative precision is taken as 0.
    out << std::fixed << std::setprecision(precision < 0 ? 0 : precision) << value;
    return out.str();
}

std::string FormatDouble(double value) { return FloatToStr(6, true, value); }

std::string FormatCurrency(double value) { return FormatMoney(value); }

std::string FormatMoney(double value) { return FloatToStr(CurrencyDecimalPlaces, true, value); }

std::string FormatCurrencyValue(double value) { return FloatToStr(CurrencyDecimalPlaces, true, value); }

// Fills a work area from its end, because division yields the lowest digit first, then copies the
// used tail to the front of buffer. For -255 in base 16, 'f' lands at 30 and 29 and '-' at 28, so
// four bytes "-ff" plus terminator are copied.
char* IntToStrBase(int64_t value, char* buffer, int base)
{
    if (!buffer)
        return buffer;
    if (base < 2 || base > 16) {
        buffer[0] = '\0';
        return buffer;
    }
    static const char kDigits[] = "0123456789abcdef";
    // Zero needs its own branch, since the digit loop below would produce no digit for it.
    if (value == 0) {
        buffer[0] = '0';
        buffer[1] = '\0';
        return buffer;
    }
    const bool negative = value < 0;
    // Magnitude in unsigned arithmetic so that the most negative value has one too.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Index 31 is never written and stays the terminator. The loop stops before index 0 so that a
    // minus sign still has room.
    char work[32] = {};
    int pos = 30;
    while (magnitude != 0 && pos > 0) {
        work[pos--] = kDigits[magnitude % static_cast<uint64_t>(base)];
        magnitude /= static_cast<uint64_t>(base);
    }
    if (negative)
        work[pos--] = '-';
    std::memcpy(buffer, work + pos + 1, static_cast<size_t>(32 - (pos + 1)));
    return buffer;
}

std::string IntToStrBase(int64_t value, int base)
{
    char buffer[32];
    return IntToStrBase(value, buffer, base);
}

// Shifts the wanted decimals before the point, adds a half and floors: with 0 decimals 2.5 becomes
// 3 and -2.5 becomes -2. Negative decimals round to tens or hundreds, so 1270 with -2 gives 1300.
double RoundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::floor(0.5 + value * scale) / scale;
}

// t is not clamped: values outside 0 to 1 extrapolate, e.g. Lerp(10, 20, 1.5) is 25.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

std::vector<std::string> Split(const std::string& text, const std::string& delimiter, bool skipEmpty)
{
    std::vector<std::string> parts;
    // An empty delimiter would be found at start again and again without advancing, so the text is
    // returned whole.
    if (delimiter.empty()) {
        parts.push_back(text);
        return parts;
    }
    size_t start = 0;
    for (size_t hit = text.find(delimiter); hit != std::string::npos; hit = text.find(delimiter, start)) {
        if (hit > start || !skipEmpty)
            parts.emplace_back(text, start, hit - start);
        start = hit + delimiter.size();
    }
    // Added without looking at skipEmpty: "a,,b," split at "," gives "a", "", "b", "", and with
    // skipEmpty "a", "b", "".
    parts.emplace_back(text, start);
    return parts;
}

std::string TrimCopy(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

void Trim(std::string& text) { text = TrimCopy(text); }

void ReplaceAll(std::string& text, const std::string& needle, const std::string& replacement)
{
    // An empty needle matches at every position, so the loop would not end.
    if (needle.empty())
        return;
    for (size_t pos = text.find(needle); pos != std::string::npos;
         pos = text.find(needle, pos + replacement.size())) {
        text.replace(pos, needle.size(), replacement);
    }
}

// Works in two passes: the text without dashes is masked as one run, then cut up again by the
// lengths of the dash groups. "1234-5678-9012" becomes "********9012" and then "****-****-9012".
// Four characters or fewer stay readable.
std::string MaskString(const std::string& text)
{
    std::string masked;
    masked.reserve(text.size());
    for (char c : text)
        if (c != '-')
            masked += c;
    if (masked.size() > 4)
        masked.replace(0, masked.size() - 4, masked.size() - 4, '*');

    std::string result;
    size_t used = 0;
    const std::vector<std::string> parts = Split(text, "-", false);
    for (size_t i = 0; i < parts.size(); ++i) {
        // Empty groups are dropped along with their dash, so "12--34" comes out as "12-34" and a
        // trailing dash disappears, while a leading dash before a group is kept.
        if (parts[i].empty())
            continue;
        if (i != 0)
            result += '-';
        result.append(masked, used, parts[i].size());
        used += parts[i].size();
    }
    return result;
}

void XmlUnescape(std::string& text)
{
    ReplaceAll(text, "&quot;", "\"");
    ReplaceAll(text, "&apos;", "'");
    ReplaceAll(text, "&amp;", "&");
    ReplaceAll(text, "&lt;", "<");
    ReplaceAll(text, "&gt;", ">");
}

// Null text counts as no digits. out may be null when just the count is wanted; the limit of 99
// leaves the last of its 100 bytes for the terminator.
int LeadingDigits(const char* text, char* out)
{
    int n = 0;
    if (text)
        while (n < 99 && text[n] >= '0' && text[n] <= '9') {
            if (out)
                out[n] = text[n];
            ++n;
        }
    if (out)
        out[n] = '\0';
    return n;
}

namespace {

// Bytes from 0x7F up count as control characters too, so an address with UTF-8 letters is refused.
bool IsControl(unsigned char c) { return c < 0x20 || c >= 0x7F; }

// Zero is excluded first because strchr also finds the terminator of its search string.
bool IsSpecial(unsigned char c) { return c != 0 && std::strchr("()<>@,;:\\\"[]", c) != nullptr; }

// A character allowed unquoted in the local part and in the domain.
bool IsPlain(unsigned char c) { return c > 0x20 && !IsControl(c) && !IsSpecial(c); }

} // namespace

bool IsValidEmail(const char* text)
{
    if (!text)
        return false;
    const auto* const start = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* p = start;
    for (; *p && *p != '@'; ++p) {
        if (*p == '"' && (p == start || p[-1] == '.' || p[-1] == '"')) {
            for (++p; *p && *p != '"'; ++p) {
                if (*p == '\\') {
                    if (p[1] == ' ') {
                        ++p;
                        continue;
                    }
                    ++p;
                    if (!*p)
                        return false;
                }
                if (IsControl(*p))
                    return false;
            }
            if (*p != '"')
                return false;   // never closed
            // A closing quote must be followed by '@' or a full stop. Leaving the loop here with p
            // on the '@' meets the check after the loop.
            if (p[1] == '@') {
                ++p;
                break;
            }
            if (p[1] != '.')
                return false;
            continue;   // the full stop is taken as an ordinary character next
        }
        if (!IsPlain(*p))
            return false;
    }
    if (*p != '@' || p == start || p[-1] == '.')
        return false;

    const unsigned char* const domain = p + 1;
    if (!*domain)
        return false;
    bool dot = false;
    for (const unsigned char* d = domain; *d; ++d) {
        if (!IsPlain(*d))
            return false;
        if (*d == '.') {
            if (d == domain || d[-1] == '.')
                return false;
            dot = true;
        }
    }
    return dot;
}

// Walks the digits from the left; r gives the place within a group of three: 1 units, 2 tens, 0
// hundreds. "12005" gives TWELVE at the second digit, where four digits are left, hence THOUSAND,
// and then FIVE.
std::string NumberToWords(const std::string& digits)
{
    static const char* const kOnes[] = {"", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};
    static const char* const kTeens[] = {"TEN", "ELEVEN", "TWELVE", "THIRTEEN", "FOURTEEN",
                                         "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
    static const char* const kTens[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY",
                                        "NINETY"};
    static const char* const kScales[] = {
        "THOUSAND", "MILLION", "BILLION", "TRILLION", "QUADRILLION", "QUINTILLION", "SEXTILLION",
        "SEPTILLION", "OCTILLION", "NONILLION", "DECILLION", "UNDECILLION", "DUODECILLION",
        "TREDECILLION", "QUATTUORDECILLION", "QUINDECILLION", "SEXDECILLION", "SEPTENDECILLION",
        "OCTODECILLION", "NOVEMDECILLION", "VIGINTILLION"};
    constexpr size_t kScaleCount = sizeof kScales / sizeof kScales[0];

    if (digits == "0")
        return "ZERO ";
    auto digitAt = [&](size_t p) { return digits[p] >= '0' && digits[p] <= '9' ? digits[p] - '0' : 0; };

    std::string out;
    const size_t n = digits.size();
    // Set once the current group of three has produced a word. It keeps an all-zero group from
    // naming its scale: "1000005" is "ONE MILLION FIVE " without THOUSAND.
    bool group = false;
    for (size_t p = 0; p < n; ++p) {
        const size_t r = (n - p) % 3;
        if (r == 0)
            group = false;
        const int d = digitAt(p);
        if (d != 0) {
            if (r == 1) {
                out += kOnes[d];
            } else if (r == 2) {
                if (d == 1) {
                    ++p;   // a teen takes the units digit with it
                    out += kTeens[digitAt(p)];
                } else {
                    out += kTens[d];
                }
            } else {
                out += kOnes[d];
                out += " HUNDRED";
            }
            out += ' ';
            group = true;
        }
        // Taken after a teen has moved p on to the units digit, so the scale word follows "TWELVE"
        // as it follows a plain units digit.
        const size_t left = n - p;
        if (group && left >= 4 && (left - 4) % 3 == 0 && (left - 4) / 3 < kScaleCount) {
            out += kScales[(left - 4) / 3];
            out += ' ';
        }
    }
    return out;
}

char* NumberToWords(const char* digits, char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return out;
    const std::string words = NumberToWords(std::string(digits ? digits : ""));
    // One byte is kept for the terminator; the cut may fall inside a word.
    const size_t n = std::min(words.size(), outSize - 1);
    std::memcpy(out, words.data(), n);
    out[n] = '\0';
    return out;
}

namespace {

// Folds lower case to upper, then subtracts: 'a' (0x61) becomes 0x41 and gives 10, '7' gives 7.
// Nothing is rejected, so callers must pass hexadecimal digits only.
int NibbleOf(unsigned char c)
{
    if (c > 0x60)
        c = static_cast<unsigned char>(c - 0x20);
    return c > 0x40 ? c - 0x37 : c - 0x30;
}

} // namespace

uint8_t* HexToBytes(const char* hex, uint8_t* bytes, size_t* count)
{
    if (!hex || !bytes || !count)
        return nullptr;
    const size_t length = std::strlen(hex);
    const size_t wanted = (length + 1) / 2;
    // Text beyond the capacity is ignored without an error. "ABC" with room for two bytes gives
    // 0xAB and 0xC0.
    const size_t n = wanted < *count ? wanted : *count;
    for (size_t k = 0; k < n; ++k) {
        const int high = NibbleOf(static_cast<unsigned char>(hex[2 * k]));
        // An odd-length text: the last digit has no partner and reads as the high nibble.
        const int low = 2 * k + 1 < length ? NibbleOf(static_cast<unsigned char>(hex[2 * k + 1])) : 0;
        bytes[k] = static_cast<uint8_t>((high << 4) + low);
    }
    *count = n;
    return bytes;
}

char* BytesToHex(const uint8_t* bytes, char* text, size_t* count)
{
    if (!bytes || !text || !count)
        return nullptr;
    static const char kHex[] = "0123456789ABCDEF";
    const size_t n = *count;
    for (size_t i = 0; i < n; ++i) {
        text[2 * i] = kHex[bytes[i] >> 4];
        text[2 * i + 1] = kHex[bytes[i] & 0x0F];
    }
    // Written even when there are no bytes, so text is then an empty string.
    text[2 * n] = '\0';
    *count = 2 * n;
    return text;
}

std::string ToHex(const uint8_t* bytes, size_t count, bool upper)
{
    const char* const digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    if (!bytes)
        return out;
    out.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

int ParseIPv4(const char* text, uint8_t length, uint8_t* out)
{
    if (!text || !out)
        return -6;
    int part = 0;
    int value = 0;
    bool digits = false;
    for (uint8_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            // Checked after each digit, so value stays below 2560 and cannot overflow however many
            // digits follow.
            if (value >= 256)
                return -1;
            digits = true;
        } else if (c == '.') {
            // Tested before the store below, which keeps part within out and leaves the fourth
            // value to the end of the function.
            if (part == 3)
                return -3;
            if (!digits)
                return -2;
            out[part++] = static_cast<uint8_t>(value);
            value = 0;
            digits = false;
        } else {
            return -4;
        }
    }
    if (part != 3)
        return -6;
    if (!digits)
        return -5;
    out[3] = static_cast<uint8_t>(value);
    return 0;
}

} // namespace MyUtils
