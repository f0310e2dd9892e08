/*
 * Decides what the panel's controls show and allows, and does its credit arithmetic, from plain
 * values passed in. Nothing is stored between calls, so each answer depends on the arguments
 * alone. The pot functions belong together: PotCreditScale divides by the numerator and PotValue
 * by the denominator, so a fraction should pass through SanePotFraction first.
 */
#include "layouts/trevix/TrevixFrameRules.h"

#include <cmath>

namespace trevix {

bool WheelChoiceShown(const WheelChoiceFacts& facts)
{
    if (facts.lockLevel != 0 || facts.betCredit != 0 || !IsBettingPhase(facts.phase) || facts.wheels <= 1)
        return false;
    // The video hides the choice only when it is both shown and zoomed.
    return !(facts.videoShown && facts.videoZoomed);
}

bool IsAwayFromHome(const Rect& now, const Rect& home)
{
    return now.x != home.x || now.y != home.y || now.w != home.w || now.h != home.h;
}

bool DenominationActive(int64_t allowSelect, int64_t betCredit) { return allowSelect != 0 && betCredit <= 0; }

// Either kind of credit is enough. Without any, the button can still be visible, since LockVisible
// ignores credit.
bool LockActive(const LockFacts& facts)
{
    return (facts.availableCredit > 0 || facts.betCredit > 0) && facts.buttonDisabled == 0 && facts.lockLevel == 0;
}

bool LockVisible(const LockFacts& facts) { return facts.lockLevel == 0 && facts.buttonDisabled == 0; }

bool CashOutActive(const CashOutFacts& facts)
{
    return facts.cashoutAmount > 0 && facts.lockLevel == 0 && facts.betCredit == 0 && facts.wonCredit == 0 &&
           facts.payoutAllowed && facts.buttonSetting != 1;
}

// Each of the two lowest bits switches one button: 2 gives only the second, 3 gives both.
ViewButtons ViewButtonsActive(int compatibility)
{
    return {(compatibility & 1) != 0, (compatibility & 2) != 0};
}

// Rounding matters because 0.29 * 100.0 comes out just below 29, and plain truncation would give
// 28.
int64_t MoneyCents(double money) { return std::llround(money * 100.0); }

int ChosenChip(const std::array<int64_t, 6>& values, int64_t chip, int chipIndex)
{
    // The index is believed only if its value matches. With 10 at places 1 and 2, index 2 stays 2,
    // whereas the search below would return 1.
    if (chipIndex >= 0 && chipIndex < static_cast<int>(values.size()) &&
        values[static_cast<size_t>(chipIndex)] == chip)
        return chipIndex;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == chip)
            return static_cast<int>(i);
    return -1;
}

// Each part is corrected on its own: 3/0 becomes 3/1, and 0/4 becomes 1/4.
PotFraction SanePotFraction(int64_t numerator, int64_t denominator)
{
    PotFraction fraction{numerator, denominator, false};
    if (fraction.numerator <= 0) {
        fraction.numerator = 1;
        fraction.corrected = true;
    }
    if (fraction.denominator <= 0) {
        fraction.denominator = 1;
        fraction.corrected = true;
    }
    return fraction;
}

// Applies the fraction upside down: 100 with 1/2 gives 100 / 10000 * 2 / 1 = 0.02.
double PotCreditScale(int64_t virtualCreditsPerHundred, const PotFraction& fraction)
{
    return static_cast<double>(virtualCreditsPerHundred) / 10000.0 * static_cast<double>(fraction.denominator) /
           static_cast<double>(fraction.numerator);
}

int64_t PotValue(int64_t wholeCreditCents, const PotFraction& fraction)
{
    // Multiplying first keeps precision: 5 * 2 / 3 gives 3, while dividing first would give 2. The
    // remainder is dropped.
    return wholeCreditCents * fraction.numerator / fraction.denominator;
}

std::optional<int64_t> MinBetCredits(int64_t minBetCents, int64_t centsPerVirtualCredit)
{
    if (centsPerVirtualCredit <= 0)
        return std::nullopt;
    if (minBetCents <= centsPerVirtualCredit)
        return 1;
    // Rounds up, so the credits cover the minimum: 250 cents at 100 per credit gives 349 / 100 =
    // 3.
    return (minBetCents + centsPerVirtualCredit - 1) / centsPerVirtualCredit;
}

// Starts from the default look and changes only what a case needs. The hint case is settled first
// and always returns, so the mode and the special numbers count only without a hint.
LuckyLook LuckyButtonLook(const LuckyFacts& facts)
{
    using Font = LuckyLook::Font;
    using Image = LuckyLook::Image;
    using Caption = LuckyLook::Caption;
    LuckyLook look;
    if (facts.hint) {
        if (facts.lucky < 0) {
            look.font = Font::Large;
            look.caption = Caption::Text;
            look.disabledImage = Image::None;
            return look;
        }
        if (!facts.captionEmpty)
            return look;   // written once per round; the field name is drawn by lot
        look.font = Font::Small;
        look.disabledImage = Image::None;
        auto byHint = [&look](bool hint) {
            if (hint) {
                look.caption = Caption::FieldName;
            } else {
                look.caption = Caption::Number;
                look.font = Font::Large;
            }
        };
        // Level 1 wins when both are announced. With neither, the caption keeps its default,
        // though the small font and the missing disabled image stay set.
        if (facts.level1Announced)
            byHint(facts.hintLevel1);
        else if (facts.level2Announced)
            byHint(facts.hintLevel2);
        return look;
    }
    if (facts.modeLevel0 == 0) {
        look.caption = Caption::Text;
        look.text = "?";
        return look;
    }
    if (!facts.hasLucky)
        return look;
    // 37 is shown as "00" and must be caught before the last branch, which would present it as an
    // ordinary number.
    if (facts.lucky == 37) {
        look.font = Font::Large;
        look.caption = Caption::Text;
        look.text = "00";
        look.disabledImage = Image::Highlight;
    } else if (facts.lucky == -3 || facts.lucky == -1) {
        look.caption = Caption::Text;
        if (facts.questionMarkWhenHidden)
            look.text = "?";
        else
            look.disabledImage = Image::None;
    } else {
        look.caption = Caption::Number;
        look.font = Font::Large;
    }
    return look;
}

JackpotPanels JackpotPanelsShown(const JackpotFacts& facts)
{
    JackpotPanels panels;
    if (facts.hasLucky && facts.showAnnounce) {
        panels.backDisabled = false;
        if (facts.level1Announced && facts.showAnnounceLevel1) {
            if (facts.hasGold) {
                panels.goldSelector = true;
                if (facts.hasSilver)
                    panels.silverSelector = false;
            }
            panels.back = true;
            panels.level = 0;
        }
        // Runs after level 1 and overrides it: with both announced and both selectors present,
        // silver ends on, gold off and the level is 1. Without a silver selector, gold stays on
        // from the step above.
        if (facts.level2Announced && facts.showAnnounceLevel2) {
            if (facts.hasSilver) {
                panels.silverSelector = true;
                if (facts.hasGold)
                    panels.goldSelector = false;
            }
            panels.back = true;
            panels.level = 1;
        }
    } else {
        if (facts.hasGold)
            panels.goldSelector = false;
        if (facts.hasSilver)
            panels.silverSelector = false;
        panels.back = false;
        panels.backDisabled = facts.available || facts.availableLevels != 0;
    }
    // Placed last so that it overrides the back panels chosen above; the selectors and the level
    // keep their values.
    if (facts.modeLevel0 == 0) {
        panels.back = true;
        panels.backDisabled = false;
    }
    return panels;
}

} // namespace trevix
