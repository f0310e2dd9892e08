#pragma once
// The settings the SIVRO player screen registers, one row each (key, default, caption,
// description, domains, change log), the colours its widgets share, and the rules of its
// per-frame texts that need no widget: pure, tested row by row.
#include <guichan/color.hpp>

#include <cstdint>
#include <string>

namespace sivro {

// Read from cache, global, group and station; written to the group.
constexpr int kParamMask = 0x4F;

struct ParamRow {
    const char* key;
    const char* defaultValue;
    const char* caption;
    const char* description;
    // A change is logged for the settings that move money or let the player change the
    // denomination: a group-wide change of those leaves an audit line.
    bool logChanges;
};

extern const ParamRow kAllowDenominationWhilePlaying;
extern const ParamRow kFontChip;
extern const ParamRow kFontMsgBox;
extern const ParamRow kFontGameMessage;
extern const ParamRow kFontBalance;
extern const ParamRow kPotNumerator;
extern const ParamRow kPotDenominator;
extern const ParamRow kPotDecimalPlaces;
extern const ParamRow kQuestionMarkWhenHidden;
extern const ParamRow kPayoutButtonDisabled;
extern const ParamRow kLateralBetMaxWidth;
// All eleven, in the order the panel registers them.
extern const ParamRow* const kAllParams[11];

// The parameter of the row, created with its default, caption and description when missing; its
// value as an integer (the default without an application).
int64_t RegisterParam(const ParamRow& row);

const gcn::Color kCream(255, 255, 214, 255);
const gcn::Color kGreyGreen(138, 152, 143, 255);

// ---- per-frame rules ----------------------------------------------------------------------------------
// The lucky-number text: empty with level 0 in random mode; "00" for 37; "?" (or empty) for a hidden
// or missing number; else the number.
std::string LuckyNumberText(int mode, int lucky, bool questionMarkWhenHidden);

// The pot fraction as the displays apply it: a numerator or denominator of 0 or below counts as
// 1/1 (corrected set).
struct PotFraction {
    int64_t numerator = 1;
    int64_t denominator = 1;
    bool corrected = false;
};
PotFraction SanePotFraction(int64_t numerator, int64_t denominator);
// The pot shown: cut down to whole credits (centsPerCredit cents each; 0 or below: not cut), then
// scaled by the fraction, in cents throughout.
int64_t PotTarget(int64_t potCents, int64_t centsPerCredit, const PotFraction& fraction);
// How many credits (worth centsPerCredit each) the jackpot's minimum bet takes: at least 1; 0 when a
// credit is worth nothing and the minimum is above 0 (no count to show).
int64_t JackpotBetCredits(int64_t minBetCents, int64_t centsPerCredit);

} // namespace sivro
