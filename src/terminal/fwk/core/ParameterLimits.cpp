/*
 * Turns a limit text into a list of entries, then uses the list to accept a value or replace it.
 * The constructor cuts the text at the bars and has ParsePiece judge each piece, with NumberType
 * telling integers, floats and other text apart. Constrain reads the value and the numeric entries
 * through ReadNumber, folds the entries' verdicts into one and, when the value is refused, looks
 * for a replacement among the choices and bounds.
 */
#include "fwk/core/ParameterLimits.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A number text as the limits read it: decimal separator "." or ",", optional sign.
double ToDouble(const std::string& text)
{
    std::string s = text;
    for (char& c : s) {
        if (c == ',')
            c = '.';
    }
    return std::strtod(s.c_str(), nullptr);
}

// A base-10 long; false when the text does not fit one.
bool ToLong(const std::string& text, long long& out)
{
    // strtoll does not reset errno on success, so an old error would count as a failure here.
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0' && !text.empty();
}

std::string BoundText(double bound)
{
    char buf[64];
    // The size test keeps the cast within long long, which ends near 9.22e18. A bound of 10.0 is
    // written "10", 2.5 as "2.500000".
    if (std::floor(bound) == bound && std::fabs(bound) < 9.2e18)
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(bound));
    else
        std::snprintf(buf, sizeof buf, "%f", bound);
    return buf;
}

// A number with its type: integers beyond the long range are read as floats.
struct Number {
    int type = 0;   // 0 none, 2 integer, 3 float
    long long i = 0;
    double d = 0;
};

Number ReadNumber(const std::string& text)
{
    Number n;
    n.type = ParameterLimits::NumberType(text);
    // 9223372036854775808 is one past the largest long long, so it is compared as a double.
    if (n.type == 2 && !ToLong(text, n.i))
        n.type = 3;
    if (n.type != 0)
        n.d = n.type == 2 ? static_cast<double>(n.i) : ToDouble(text);
    return n;
}

// -1, 0 or 1 as a compares to b, exact when both are integers.
int CompareNumbers(const Number& a, const Number& b)
{
    // As doubles, 9007199254740993 and 9007199254740992 would be equal.
    if (a.type == 2 && b.type == 2)
        return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    return a.d < b.d ? -1 : (a.d > b.d ? 1 : 0);
}

} // namespace

int ParameterLimits::NumberType(const std::string& text)
{
    size_t i = 0;
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        i = 1;
    if (i >= text.size())
        return 0;
    const size_t first = i;
    int separators = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            continue;
        // The counter rises only for a separator that is not in first place: "12,5" and "5." give
        // 3, ".5" and "1.2.3" give 0.
        if ((c == '.' || c == ',') && i != first && ++separators == 1)
            continue;
        return 0;
    }
    return separators ? 3 : 2;
}

std::string ParameterLimits::ParsePiece(const std::string& piece, ParameterLimit& entry, bool& isEquality)
{
    isEquality = false;
    size_t skip = 0;
    int comparator = 0;
    if (!piece.empty() && piece[0] == '=') {
        comparator = ParameterLimit::CMP_EQUAL;
        skip = 1;
        isEquality = true;   // counted before the argument is examined
    } else if (!piece.empty() && piece[0] == '<') {
        const bool orEqual = piece.size() > 1 && piece[1] == '=';
        // Comparators are sums of bits: 5 is CMP_LESS plus CMP_EQUAL, 3 below is CMP_GREATER plus
        // CMP_EQUAL. Constrain tests each bit.
        comparator = orEqual ? 5 : 4;
        skip = orEqual ? 2 : 1;
    } else if (!piece.empty() && piece[0] == '>') {
        const bool orEqual = piece.size() > 1 && piece[1] == '=';
        comparator = orEqual ? 3 : 2;
        skip = orEqual ? 2 : 1;
    } else {
        return "Unsupported comparator - ";
    }
    const std::string arg = piece.substr(skip);
    if (arg.empty())
        return "Argument after comparator cannot be empty";
    int type;
    std::string value;
    if (arg[0] == '"') {
        // The length test stops a lone quote mark from serving as its own closing one.
        if (arg.size() < 2 || arg.back() != '"')
            return "Missing closing quotes";
        type = ParameterLimit::TYPE_STRING;
        value = arg.substr(1, arg.size() - 2);
    } else {
        type = NumberType(arg);
        if (type == 0)
            return "Unsupported limit type - " + arg;
        value = arg;
    }
    // Because of this, the bound branches in Constrain meet numeric entries only.
    if (type == ParameterLimit::TYPE_STRING && comparator != ParameterLimit::CMP_EQUAL)
        return "Inappropriate comparator for string type - " + arg;
    entry = ParameterLimit(type, value, comparator);
    return {};
}

ParameterLimits::ParameterLimits(const std::string& text) : mSource(text)
{
    if (text.empty())
        return;
    size_t equalities = 0;
    std::string rest = text;
    do {
        const size_t bar = rest.find('|');
        const std::string piece = rest.substr(0, bar);
        // A bar at the very end is dropped silently; an empty piece between two bars is reported
        // as an unsupported comparator.
        rest = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
        ParameterLimit entry;
        bool isEquality = false;
        const std::string error = ParsePiece(piece, entry, isEquality);
        if (isEquality)
            ++equalities;
        if (error.empty())
            mEntries.push_back(entry);
        else
            std::printf("Error parsing limit <%s>! Details: %s\n", text.c_str(), error.c_str());
    } while (!rest.empty());
    // "=2|=5" has two equalities in two entries and gives true; ">=10|=5" has one in two and gives
    // false.
    mChoicesOnly = equalities == mEntries.size();
}

std::string ParameterLimits::Constrain(const std::string& value) const
{
    const Number x = ReadNumber(value);
    const bool isNumber = x.type != 0;
    // With mChoicesOnly the verdict starts at false, since one matching choice must turn it true;
    // otherwise it starts at true, and a bound not met turns it false.
    bool allowed = !mChoicesOnly;
    const std::string* firstChoice = nullptr;
    bool hasLower = false, hasUpper = false;
    double lower = 0, upper = 0;
    // For a value that is not a number: what a numeric entry would put in its place.
    const std::string* firstNumericChoice = nullptr;
    bool anyNumericBound = false;
    double fallbackLower = 0, fallbackUpper = 0;
    bool fallbackHasLower = false;

    for (const ParameterLimit& e : mEntries) {
        const bool numericEntry = e.type != ParameterLimit::TYPE_STRING;
        bool ok = false;
        // ok stays false here, so a text that is no number fails each numeric bound; the values
        // gathered serve only for the replacement.
        if (numericEntry && !isNumber) {
            if (e.comparator == ParameterLimit::CMP_EQUAL && !firstNumericChoice)
                firstNumericChoice = &e.value;
            if (e.comparator & ParameterLimit::CMP_GREATER) {
                fallbackLower = ReadNumber(e.value).d;
                fallbackHasLower = anyNumericBound = true;
            }
            if (e.comparator & ParameterLimit::CMP_LESS) {
                fallbackUpper = ReadNumber(e.value).d;
                anyNumericBound = true;
            }
        } else {
            const Number bound = numericEntry ? ReadNumber(e.value) : Number();
            if (e.comparator & ParameterLimit::CMP_EQUAL) {
                // Only a plain "=" is a choice; ">=" and "<=" are bounds that admit equality.
                if (!firstChoice && e.comparator == ParameterLimit::CMP_EQUAL)
                    firstChoice = &e.value;
                // Numbers match by amount, not spelling: "+5" and "5,0" both fit "=5" and are
                // returned as written.
                if (numericEntry ? CompareNumbers(x, bound) == 0 : value == e.value)
                    ok = true;
            }
            if (e.comparator & ParameterLimit::CMP_GREATER) {
                lower = bound.d;
                hasLower = true;
                if (numericEntry && CompareNumbers(x, bound) > 0)
                    ok = true;
            }
            if (e.comparator & ParameterLimit::CMP_LESS) {
                upper = bound.d;
                hasUpper = true;
                if (numericEntry && CompareNumbers(x, bound) < 0)
                    ok = true;
            }
        }
        if (e.comparator == ParameterLimit::CMP_EQUAL)
            allowed = allowed || ok;
        else
            allowed = allowed && ok;
    }

    if (allowed)
        return value;
    // "=2|=5" turns 6 into "2": the first choice in the text wins, however near another is.
    if (firstChoice)
        return *firstChoice;
    if (isNumber) {
        const double d = x.d;
        // Under ">=10|<=20", 25 passes the first bound, fails the second and becomes "20"; 7
        // becomes "10".
        if (hasLower && d <= lower)
            return BoundText(lower);
        if (hasUpper && d >= upper)
            return BoundText(upper);
        return value;
    }
    // A text that is no number never passes a numeric limit: replace it by the first numeric
    // choice, else by the range's lower (or upper) bound.
    if (firstNumericChoice)
        return *firstNumericChoice;
    // "abc" becomes "10" under ">=10|<=20", and "20" under "<=20" alone.
    if (anyNumericBound)
        return BoundText(fallbackHasLower ? fallbackLower : fallbackUpper);
    return value;
}
