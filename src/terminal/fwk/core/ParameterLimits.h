#pragma once
// The limits a parameter's value must keep, parsed from a text of pieces separated by "|":
// "=2|=5" (choices), ">=10|<=20" (a range), "=\"A\"|=\"B\"" (text choices). Numbers may carry
// a sign. Constrain gives the nearest allowed value; IsAllowed is Constrain(value) == value.
#include <cstdint>
#include <string>
#include <vector>

struct ParameterLimit {
    enum Type : int32_t { TYPE_STRING = 1, TYPE_INTEGER = 2, TYPE_FLOAT = 3 };
    enum Comparator : int32_t { CMP_EQUAL = 1, CMP_GREATER = 2, CMP_LESS = 4 };

    int32_t type = TYPE_STRING;
    std::string value;        // without its quotes when it was quoted
    int32_t comparator = CMP_EQUAL;

    ParameterLimit() = default;
    ParameterLimit(int32_t t, std::string v, int32_t c) : type(t), value(std::move(v)), comparator(c) {}
    ParameterLimit(const ParameterLimit&) = default;
    ParameterLimit& operator=(const ParameterLimit&) = default;
    bool operator==(const ParameterLimit&) const = default;
};

class ParameterLimits {
public:
    ParameterLimits() = default;
    // Parses the text; a bad piece is reported on standard output and skipped.
    explicit ParameterLimits(const std::string& text);
    ParameterLimits(const ParameterLimits&) = default;
    ParameterLimits& operator=(const ParameterLimits&) = default;

    const std::string& GetSource() const { return mSource; }
    bool HasEntries() const { return !mEntries.empty(); }
    const std::vector<ParameterLimit>& GetEntries() const { return mEntries; }
    bool IsChoicesOnly() const { return mChoicesOnly; }

    // The nearest allowed value as text.
    std::string Constrain(const std::string& value) const;
    bool IsAllowed(const std::string& value) const { return Constrain(value) == value; }

    // 0 not a number, 2 integer, 3 float: digits with an optional leading sign, at most one
    // decimal separator ("." or ",") after the first digit.
    static int NumberType(const std::string& text);

    // The failure text for one piece, empty when it parses; the entry is filled on success.
    static std::string ParsePiece(const std::string& piece, ParameterLimit& entry, bool& isEquality);

private:
    std::string mSource;
    std::vector<ParameterLimit> mEntries;
    bool mChoicesOnly = false;
};
