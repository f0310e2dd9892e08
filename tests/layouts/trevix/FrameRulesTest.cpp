// The TREVIX panel's per-frame rules on numbers alone: the wheel choice, the control buttons'
// states, the logo's changes to phase 22, the meters' cents, the chip shown chosen, and the jackpot
// box (pot form and values, lucky-number button, panels, minimum bet).
#include "layouts/trevix/TrevixFrameRules.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

namespace {

using namespace trevix;

// ---- round and wheel ---------------------------------------------------------------------------------

TEST(TrevixFrameRules, TheWheelChoiceNeedsNoLockNoBetsABettingPhaseAndAChoice)
{
    // The phase window is pinned from both sides: 20 and 29 show the choice, 19 and 30 do not. The
    // refused rows break one condition of an otherwise passing set, so a failing row points at the
    // condition that was lost. The two video flags count against the choice together; either one
    // alone leaves it shown.
    struct Row {
        int lock;
        int64_t bet;
        int phase;
        int wheels;
        bool videoShown;
        bool zoomed;
        bool shown;
    } rows[] = {
        {0, 0, 20, 2, false, false, true},   {0, 0, 29, 3, false, false, true},
        {1, 0, 25, 2, false, false, false},  // a station lock
        {0, 5, 25, 2, false, false, false},  // credit on the table
        {0, 0, 19, 2, false, false, false},  {0, 0, 30, 2, false, false, false},
        {0, 0, 25, 1, false, false, false},  // one wheel: nothing to choose
        {0, 0, 25, 0, false, false, false},  // no wheel at all
        {0, 0, 25, 2, true, true, false},    // the zoomed video covers it
        {0, 0, 25, 2, true, false, true},    // the video at home leaves it
        {0, 0, 25, 2, false, true, true},    // a hidden video zooms nothing
    };
    for (const Row& r : rows) {
        WheelChoiceFacts f;
        f.lockLevel = r.lock;
        f.betCredit = r.bet;
        f.phase = r.phase;
        f.wheels = r.wheels;
        f.videoShown = r.videoShown;
        f.videoZoomed = r.zoomed;
        // The facts are streamed into the message because the loop shares one expectation: without
        // them a failure would not tell which row it came from.
        EXPECT_EQ(WheelChoiceShown(f), r.shown)
            << r.lock << " " << r.bet << " " << r.phase << " " << r.wheels << " " << r.videoShown << r.zoomed;
    }
}

TEST(TrevixFrameRules, AVideoIsZoomedWhenAnyEdgeLeavesHome)
{
    const Rect home{463, 7, 327, 195};
    EXPECT_FALSE(IsAwayFromHome(home, home));
    // The four rectangles differ from home in one field apiece: x 463 to 0, y 7 to 0, width 327 to
    // 1280, height 195 to 1024. A comparison that forgot a field would pass three of them and fail
    // the fourth.
    for (const Rect& now : {Rect{0, 7, 327, 195}, Rect{463, 0, 327, 195}, Rect{463, 7, 1280, 195},
                            Rect{463, 7, 327, 1024}})
        EXPECT_TRUE(IsAwayFromHome(now, home)) << now.x << "," << now.y << " " << now.w << "x" << now.h;
}

TEST(TrevixFrameRules, TheLogoComesAtEachChangeToPhase22)
{
    // Of the six phases two are due: the first 22 (after 21) and the 22 that follows 23. The
    // repeated 22s are not, as the phase before them was already 22.
    int shows = 0;
    int last = 0;
    for (int phase : {21, 22, 22, 23, 22, 22}) {
        if (LogoDue(phase, last))
            ++shows;
        // This has to come after the check. Set before it, the phase would be compared with itself
        // and no change could be seen.
        last = phase;
    }
    EXPECT_EQ(shows, 2);
}

// ---- control buttons -----------------------------------------------------------------------------------

TEST(TrevixFrameRules, CashOutNeedsMoneyNoLockNoBetNoWinAPermittedPayoutAndTheSetting)
{
    // The refused rows spoil one fact of the passing first row. The row with -5 demands an amount
    // above zero, not merely one that differs from zero, and the settings 0 and 2 both pass, so
    // the value 1 is what blocks the button.
    struct Row {
        int64_t cashout;
        int lock;
        int64_t bet;
        int64_t won;
        bool allowed;
        int64_t setting;
        bool active;
    } rows[] = {
        {500, 0, 0, 0, true, 0, true},  {500, 0, 0, 0, true, 2, true},   // without confirmation
        {0, 0, 0, 0, true, 0, false},   {-5, 0, 0, 0, true, 0, false},   // nothing to pay
        {500, 1, 0, 0, true, 0, false},                                  // locked
        {500, 0, 10, 0, true, 0, false},                                 // bets on the table
        {500, 0, 0, 30, true, 0, false},                                 // a win not yet cleared
        {500, 0, 0, 0, false, 0, false},                                 // the ledger refuses now
        {500, 0, 0, 0, true, 1, false},                                  // "PAYOUT_BUTTON_DISABLED" 1
    };
    for (const Row& r : rows) {
        CashOutFacts f;
        f.cashoutAmount = r.cashout;
        f.lockLevel = r.lock;
        f.betCredit = r.bet;
        f.wonCredit = r.won;
        f.payoutAllowed = r.allowed;
        f.buttonSetting = r.setting;
        EXPECT_EQ(CashOutActive(f), r.active) << r.cashout << " " << r.lock << " " << r.bet << " " << r.won << " "
                                              << r.allowed << " " << r.setting;
    }
}

TEST(TrevixFrameRules, TheLockButtonIsHiddenAndDeadUnderALockOrTheSetting)
{
    // Credit decides the active state but not visibility: with nothing available and nothing bet
    // the button stays visible and inactive. A bet alone is enough, as in the row 0 and 20. The
    // setting or a lock takes away both states, and lock level 3 counts like level 1.
    struct Row {
        int64_t available;
        int64_t bet;
        int64_t disabled;
        int lock;
        bool active;
        bool visible;
    } rows[] = {
        {100, 0, 0, 0, true, true},   {0, 20, 0, 0, true, true},    {0, 0, 0, 0, false, true},
        {100, 0, 1, 0, false, false}, {100, 0, 0, 1, false, false}, {100, 20, 0, 3, false, false},
    };
    for (const Row& r : rows) {
        LockFacts f;
        f.availableCredit = r.available;
        f.betCredit = r.bet;
        f.buttonDisabled = r.disabled;
        f.lockLevel = r.lock;
        EXPECT_EQ(LockActive(f), r.active) << r.available << " " << r.bet << " " << r.disabled << " " << r.lock;
        EXPECT_EQ(LockVisible(f), r.visible) << r.available << " " << r.bet << " " << r.disabled << " " << r.lock;
    }
}

TEST(TrevixFrameRules, DenominationAndViewButtons)
{
    // The first argument has to be non-zero and the second zero; 1 with 5 is refused although the
    // first argument alone would pass.
    EXPECT_TRUE(DenominationActive(1, 0));
    EXPECT_FALSE(DenominationActive(0, 0));
    EXPECT_FALSE(DenominationActive(1, 5));
    // The value is a bit mask: bit 0 opens the way to the table, bit 1 the way to the racetrack. 3
    // sets both, and 7 shows that a further bit changes nothing.
    struct Row {
        int bits;
        bool toTable;
        bool toRacetrack;
    } rows[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {7, true, true}};
    for (const Row& r : rows) {
        const ViewButtons v = ViewButtonsActive(r.bits);
        EXPECT_EQ(v.toTable, r.toTable) << r.bits;
        EXPECT_EQ(v.toRacetrack, r.toRacetrack) << r.bits;
    }
}

// ---- meters and chips --------------------------------------------------------------------------------

TEST(TrevixFrameRules, MoneyGoesToTheNearestCent)
{
    // 0.29 * 100 is slightly below 29 in a double, and 0.57 * 100 slightly below 57, so plain
    // truncation would lose a cent in both. 0.125 is exact in binary and gives a true half, 12.5,
    // which must go up to 13.
    struct Row {
        double money;
        int64_t cents;
    } rows[] = {{0.125, 13}, {0.29, 29}, {0.57, 57}, {2500.0, 250000}, {0.0, 0}, {12.344, 1234}};
    for (const Row& r : rows)
        EXPECT_EQ(MoneyCents(r.money), r.cents) << r.money;
}

TEST(TrevixFrameRules, TheChipAtTheChipIndexWinsAndAnEmptySlotNeverStandsForTheEraser)
{
    // The eraser (0) in slot 0, an unused slot (also 0) in slot 5.
    const std::array<int64_t, 6> values{0, 1, 5, 25, 100, 0};
    // The index is trusted when its slot holds the chip in use; otherwise the values are searched
    // from slot 0. Chip 25 with index 1 finds a 1 there and falls back to slot 3, while chip 7 is
    // in no slot and gives -1.
    struct Row {
        int64_t chip;
        int index;
        int chosen;
    } rows[] = {
        {0, 0, 0},    // erasing: the eraser, not the empty slot after it
        {0, 5, 5},    // the empty slot pressed stays shown as pressed
        {0, 2, 0},    // the index points elsewhere: the first match
        {25, 3, 3},   {25, 1, 3}, {7, 1, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ChosenChip(values, r.chip, r.index), r.chosen) << r.chip << " at " << r.index;
    // Two chips of one value: the one in use keeps the look.
    const std::array<int64_t, 6> twins{0, 5, 5, 25, 100, 33333};
    // Slots 1 and 2 both hold 5. This call proves that the index is looked at first: a plain
    // search would stop at slot 1. The next call would pass either way.
    EXPECT_EQ(ChosenChip(twins, 5, 2), 2);
    EXPECT_EQ(ChosenChip(twins, 5, 1), 1);
    // A chip that was not made never matches.
    const std::array<int64_t, 6> missing{0, INT64_MIN, 5, 25, 100, 33333};
    // Index 1 points at the slot with INT64_MIN, which differs from 5, so the search goes on to
    // slot 2.
    EXPECT_EQ(ChosenChip(missing, 5, 1), 2);
}

// ---- jackpot -------------------------------------------------------------------------------------------

TEST(TrevixFrameRules, APotFractionOfZeroOrBelowCountsAsOne)
{
    // The two parts are corrected separately: 0/2 becomes 1/2, not 1/1. Two negatives do not
    // cancel out either, so -3/-4 becomes 1/1 and not 3/4.
    struct Row {
        int64_t numerator, denominator;
        int64_t n, d;
        bool corrected;
    } rows[] = {{1, 1, 1, 1, false}, {3, 4, 3, 4, false}, {1, 0, 1, 1, true},
                {1, -1, 1, 1, true}, {0, 2, 1, 2, true},  {-3, -4, 1, 1, true}};
    for (const Row& r : rows) {
        const PotFraction f = SanePotFraction(r.numerator, r.denominator);
        EXPECT_EQ(f.numerator, r.n) << r.numerator << "/" << r.denominator;
        EXPECT_EQ(f.denominator, r.d) << r.numerator << "/" << r.denominator;
        EXPECT_EQ(f.corrected, r.corrected) << r.numerator << "/" << r.denominator;
        // Whatever the setting, a value comes out (no division by zero on the draw thread).
        EXPECT_GE(PotValue(123456, f), 0);
        // In floating point a division by zero gives infinity or NaN and does not stop the
        // program, so the scale is checked for being finite.
        EXPECT_TRUE(std::isfinite(PotCreditScale(100, f)));
    }
}

TEST(TrevixFrameRules, PotValuesFormsAndSteps)
{
    // Truncated in integers after the fraction.
    EXPECT_EQ(PotValue(1000, {1, 3, false}), 333);
    // 1000 * 2 / 3 is 666.67; the rest is dropped, so rounding to 667 would fail here.
    EXPECT_EQ(PotValue(1000, {2, 3, false}), 666);
    // The pot times the numerator is about 1.2 * 10^12, far beyond 32 bits, before the division by
    // 4 brings it down again.
    EXPECT_EQ(PotValue(99999999999LL * 4, {3, 4, false}), 99999999999LL * 3) << "64-bit all the way";
    // The credit form: 100 money units of 10000 virtual credits at 1/1 show the cents as credits.
    EXPECT_DOUBLE_EQ(PotCreditScale(10000, {1, 1, false}), 1.0);
    // Both expectations fit the first argument over 10000, divided by the pot fraction: 100 /
    // 10000 is 0.01, and a fraction of 1/2 doubles it to 0.02.
    EXPECT_DOUBLE_EQ(PotCreditScale(100, {1, 2, false}), 0.02);
    // Credits by the meters or by the currency-sign setting 2.
    EXPECT_TRUE(PotsInCredits(true, 1));
    EXPECT_TRUE(PotsInCredits(false, 2));
    EXPECT_FALSE(PotsInCredits(false, 1));
    EXPECT_FALSE(PotsInCredits(false, 0));
    // The currency needs room.
    EXPECT_TRUE(PotCurrencyShown(99999999999LL));
    // The limit lies between the largest eleven-digit value and the smallest twelve-digit one.
    EXPECT_FALSE(PotCurrencyShown(100000000000LL));
    // A never-set display and a fallen pot jump; a growing one rolls.
    struct Row {
        // A display at 0 jumps just as one at -1 does. From 5000, a target of 100 jumps and 5200
        // rolls; an equal target is no fall and does not jump.
        int64_t display, unscaled, target;
        bool jumps;
    } rows[] = {{-1, 0, 5000, true}, {0, 0, 5000, true}, {5000, 5000, 100, true}, {5000, 5000, 5200, false},
                {5000, 5000, 5000, false}};
    for (const Row& r : rows)
        EXPECT_EQ(PotJumps(r.display, r.unscaled, r.target), r.jumps) << r.display << " " << r.target;
}

TEST(TrevixFrameRules, TheMinimumBetInWholeCredits)
{
    // The division rounds up, so that the credits cover the minimum: 101 at 100 a credit needs 2,
    // since 1 would fall short by one unit.
    struct Row {
        int64_t minimum, perCredit;
        // Empty means that no count exists, which differs from a count of zero; a caller has to
        // test it before using the value.
        std::optional<int64_t> count;
    } rows[] = {
        {150, 100, 2},         // 1.50 at 1.00 a credit
        {100, 100, 1},         {101, 100, 2}, {0, 100, 1}, {-5, 100, 1},   // at least one
        {1, 1, 1},             {1000000000000LL, 1, 1000000000000LL},      // no search to bound
        {150, 0, std::nullopt}, {150, -1, std::nullopt},                  // a credit worth nothing
    };
    for (const Row& r : rows)
        EXPECT_EQ(MinBetCredits(r.minimum, r.perCredit), r.count) << r.minimum << " at " << r.perCredit;
}

TEST(TrevixFrameRules, TheLuckyNumberButtonByCase)
{
    using L = LuckyLook;
    struct Row {
        const char* name;
        LuckyFacts facts;
        L::Font font;
        L::Image image;
        L::Caption caption;
        // This carries the words for Caption::Text, where an empty string clears the button. With
        // the other caption kinds it is expected to stay empty.
        const char* text;
    };
    // Starts from default facts and lets the row change what it names, so each row reads as its
    // difference from the defaults. The rows join their assignments with the comma operator.
    auto facts = [](auto change) {
        LuckyFacts f;
        change(f);
        return f;
    };
    // In the "random level 0" row the lucky number is 37, yet "?" is expected and not "00": that
    // mode is decided before the number is looked at.
    const Row rows[] = {
        {"37 shows 00 on the highlight", facts([](LuckyFacts& f) { f.hasLucky = true, f.lucky = 37; }),
         L::Font::Large, L::Image::Highlight, L::Caption::Text, "00"},
        {"-1 with the question mark", facts([](LuckyFacts& f) { f.hasLucky = true, f.lucky = -1, f.questionMarkWhenHidden = true; }),
         L::Font::Keep, L::Image::Keep, L::Caption::Text, "?"},
        {"-3 without it", facts([](LuckyFacts& f) { f.hasLucky = true, f.lucky = -3; }), L::Font::Keep,
         L::Image::None, L::Caption::Text, ""},
        {"-3 with it", facts([](LuckyFacts& f) { f.hasLucky = true, f.lucky = -3, f.questionMarkWhenHidden = true; }),
         L::Font::Keep, L::Image::Keep, L::Caption::Text, "?"},
        {"a number", facts([](LuckyFacts& f) { f.hasLucky = true, f.lucky = 17; }), L::Font::Large, L::Image::Keep,
         L::Caption::Number, ""},
        {"no lucky number: untouched", facts([](LuckyFacts& f) { f.lucky = 17; }), L::Font::Keep, L::Image::Keep,
         L::Caption::Keep, ""},
        {"random level 0", facts([](LuckyFacts& f) { f.modeLevel0 = 0, f.hasLucky = true, f.lucky = 37; }),
         L::Font::Keep, L::Image::Keep, L::Caption::Text, "?"},
        {"hint without a number", facts([](LuckyFacts& f) { f.hint = true, f.lucky = -1, f.captionEmpty = false; }),
         L::Font::Large, L::Image::None, L::Caption::Text, ""},
        {"hint on level 1: the field", facts([](LuckyFacts& f) {
             // The field name needs the announcement and the hint flag of the same level.
             f.hint = true, f.lucky = 8, f.level1Announced = true, f.hintLevel1 = true;
         }),
         L::Font::Small, L::Image::None, L::Caption::FieldName, ""},
        {"level 1 without its hint: the number", facts([](LuckyFacts& f) {
             // Level 1 is announced but the flag set is that of level 2, so the pair does not
             // match and the number is shown in the large font.
             f.hint = true, f.lucky = 8, f.level1Announced = true, f.hintLevel2 = true;
         }),
         L::Font::Large, L::Image::None, L::Caption::Number, ""},
        {"hint on level 2", facts([](LuckyFacts& f) {
             f.hint = true, f.lucky = 8, f.level2Announced = true, f.hintLevel2 = true;
         }),
         L::Font::Small, L::Image::None, L::Caption::FieldName, ""},
        {"hint written already: nothing again", facts([](LuckyFacts& f) {
             // The same facts as the first hint row for level 1, except that the caption is
             // already filled: every part is Keep, so repeated frames do not rewrite the button.
             // The hint without a number, by contrast, clears a filled caption.
             f.hint = true, f.lucky = 8, f.level1Announced = true, f.hintLevel1 = true, f.captionEmpty = false;
         }),
         L::Font::Keep, L::Image::Keep, L::Caption::Keep, ""},
    };
    for (const Row& r : rows) {
        // The rule returns instructions and touches no widget, which is why it can be checked here
        // without a screen.
        const LuckyLook look = LuckyButtonLook(r.facts);
        EXPECT_EQ(look.font, r.font) << r.name;
        EXPECT_EQ(look.disabledImage, r.image) << r.name;
        EXPECT_EQ(look.caption, r.caption) << r.name;
        EXPECT_EQ(look.text, r.text) << r.name;
    }
}

TEST(TrevixFrameRules, TheJackpotPanelsByAnnouncement)
{
    struct Row {
        const char* name;
        JackpotFacts facts;
        // Three states: true shows, false hides, and empty gives no order for that panel. An empty
        // optional never equals one holding false, so the comparison below tells "hide it" from
        // "leave it".
        std::optional<bool> back, disabled, gold, silver;
        // Counted from 0, while the announcement flags count from 1: level 1 gives 0, level 2
        // gives 1, and -1 stands for no level.
        int level;
    };
    auto facts = [](auto change) {
        JackpotFacts f;
        change(f);
        return f;
    };
    // The first three rows separate the two sources of the disabled panel: the available flag or a
    // non-zero level count is enough, and with neither of them no panel is shown.
    const Row rows[] = {
        {"nothing announced, available", facts([](JackpotFacts& f) { f.available = true; }), false, true, false,
         false, -1},
        {"nothing announced, levels only", facts([](JackpotFacts& f) { f.availableLevels = 2; }), false, true, false,
         false, -1},
        {"nothing at all", facts([](JackpotFacts&) {}), false, false, false, false, -1},
        {"level 1 announced", facts([](JackpotFacts& f) {
             f.hasLucky = f.showAnnounce = f.level1Announced = f.showAnnounceLevel1 = true;
         }),
         true, false, true, false, 0},
        {"level 2 announced", facts([](JackpotFacts& f) {
             // The gold selector is expected to be false, not empty, so a selector left over from
             // level 1 is switched off.
             f.hasLucky = f.showAnnounce = f.level2Announced = f.showAnnounceLevel2 = true;
         }),
         true, false, false, true, 1},
        {"announce without a level shown leaves the active panel", facts([](JackpotFacts& f) {
             // The announcement is on but neither level is, so the back panel and both selectors
             // get no order. The disabled panel is still hidden explicitly.
             f.hasLucky = f.showAnnounce = true;
         }),
         std::nullopt, false, std::nullopt, std::nullopt, -1},
        {"random level 0 always shows the active panel", facts([](JackpotFacts& f) { f.modeLevel0 = 0; }), true,
         false, false, false, -1},
        {"a single display: no silver selector", facts([](JackpotFacts& f) {
             f.hasLucky = f.showAnnounce = f.level1Announced = f.showAnnounceLevel1 = true;
             // The other facts are those of the level 1 row, where silver was false. Without a
             // silver selector the result must be empty, so that nobody tries to hide a widget
             // that does not exist.
             f.hasSilver = false;
         }),
         true, false, true, std::nullopt, 0},
    };
    for (const Row& r : rows) {
        const JackpotPanels p = JackpotPanelsShown(r.facts);
        EXPECT_EQ(p.back, r.back) << r.name;
        EXPECT_EQ(p.backDisabled, r.disabled) << r.name;
        EXPECT_EQ(p.goldSelector, r.gold) << r.name;
        EXPECT_EQ(p.silverSelector, r.silver) << r.name;
        EXPECT_EQ(p.level, r.level) << r.name;
    }
}

} // namespace
