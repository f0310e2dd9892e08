/*
 * Keeps the screen's settings as constant rows, turns a row into a number through the
 * application's parameter store, and computes the lucky-number text, the pot and the jackpot bet
 * as pure functions. RegisterParam is the one function here that touches the application. Its
 * values come back unchecked, so a range such as 5 to 100 stands only in the description and the
 * caller has to enforce it. A fraction goes through SanePotFraction before PotTarget, which
 * divides by the denominator without a test of its own.
 */
#include "layouts/sivro/SivroParams.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"

#include <cstdlib>

namespace sivro {

const ParamRow kAllowDenominationWhilePlaying{
    "ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "1", "AllowDenominationSelectWhilePlaying",
    "Can player change  denomination(vitual credit coefficient) in the game (0=false, 1=true).", true};
const ParamRow kFontChip{"FONT_SZ_CHIP", "13", "ChipSelect FontSize", "Velikost pisave [5..100]", false};
const ParamRow kFontMsgBox{"FONT_SZ_MSG_BOX", "22", "MessageBox FontSize", "Font size [5..100]", false};
const ParamRow kFontGameMessage{"FONT_SZ_GAME_MESSAGE", "25", "GameMessage FontSize", "Font size [5..100]", false};
// Captioned as the game message's size: the operator menu has always shown it so.
const ParamRow kFontBalance{"FONT_SZ_BALANCE", "27", "GameMessage FontSize", "Font size [5..100]", false};
const ParamRow kPotNumerator{"JACKPOT_POT_DENOMI_STEVEC", "1", "Denomi Stevec",
                             "Stevec ulomka s katerim mno\u017eimo vrednost na display-u.", false};
const ParamRow kPotDenominator{"JACKPOT_POT_DENOMI_IMENOVALEC", "1", "Denomi Imenovalec",
                               "Imenovalec ulomka s katerim mno\u017eimo vrednost na display-u.", false};
const ParamRow kPotDecimalPlaces{
    "JACKPOT_POT_VALUE_DECIMAL_PLACES", "2", "Pot value decimal plces",
    "Koliko decimalnih mest prikazujemo na display-u za POT Value. Podprte vrednosti so 0 in 2", false};
const ParamRow kQuestionMarkWhenHidden{
    "JACKPOT_QUESTIONMARK_WHEN_HIDEN", "0", "Show questionmark when Lucky hidden",
    "Ali prikazujemo ? ko je skrt Lucky number - npr. ce je J_GOLD_LUCKY_WHILE_BETS_OPEN=false", false};
const ParamRow kPayoutButtonDisabled{
    "PAYOUT_BUTTON_DISABLED", "0", "Is Payout(inPlayerGUI) Disabled",
    "Is the payout button disabled. 0-ON with confirmation, 1-OFF, 2-ON without confirmation.", true};
const ParamRow kLateralBetMaxWidth{"LATERAL_BET_MAX_WIDTH", "4", "LateralBetMaxWidth",
                                   "What is the maximum width allowed when pressing the Lateral key. Max = 10!", false};

const ParamRow* const kAllParams[11] = {&kAllowDenominationWhilePlaying, &kFontChip,          &kFontMsgBox,
                                        &kFontGameMessage,              &kFontBalance,       &kPotNumerator,
                                        &kPotDenominator,               &kPotDecimalPlaces,  &kQuestionMarkWhenHidden,
                                        &kPayoutButtonDisabled,         &kLateralBetMaxWidth};

int64_t RegisterParam(const ParamRow& row)
{
    // The default text as a number serves twice: as the result without a parameter and as the
    // fallback handed to AsInt.
    const long fallback = std::atol(row.defaultValue);
    // The last argument is the negated flag: a row with logChanges true passes false.
    wsfwk_sdl2::TAppParam* param =
        gApplication != nullptr
            ? gApplication->GetOrSet(row.key, row.defaultValue, row.caption, row.description, kParamMask, !row.logChanges)
            : nullptr;
    return param != nullptr ? param->AsInt(fallback) : fallback;
}

std::string LuckyNumberText(int mode, int lucky, bool questionMarkWhenHidden)
{
    // Tested first, so mode 0 gives an empty text even for 37 or a hidden number.
    if (mode == 0)
        return {};
    if (lucky == 37)
        return "00";
    if (lucky == -1 || lucky == -3)
        return questionMarkWhenHidden ? "?" : "";
    return std::to_string(lucky);
}

PotFraction SanePotFraction(int64_t numerator, int64_t denominator)
{
    // One bad half discards both: 3/0 becomes 1/1, not 3/1.
    if (numerator <= 0 || denominator <= 0)
        return PotFraction{1, 1, true};
    return PotFraction{numerator, denominator, false};
}

int64_t PotTarget(int64_t potCents, int64_t centsPerCredit, const PotFraction& fraction)
{
    int64_t whole = potCents;
    // Integer division drops the part credit: 1234 cents at 5 per credit give 246 * 5 = 1230. The
    // test also keeps a zero credit value out of the division.
    if (centsPerCredit > 0)
        whole = potCents / centsPerCredit * centsPerCredit;
    // Multiplying first rounds once: 1230 * 3 / 4 is 922, while dividing first would give 307 * 3
    // = 921.
    return whole * fraction.numerator / fraction.denominator;
}

int64_t JackpotBetCredits(int64_t minBetCents, int64_t centsPerCredit)
{
    if (centsPerCredit <= 0)
        return minBetCents > 0 ? 0 : 1;
    if (minBetCents <= centsPerCredit)
        return 1;
    // Rounds up: at 25 cents per credit, 100 cents take 124 / 25 = 4 credits and 101 cents take
    // 125 / 25 = 5.
    return (minBetCents + centsPerCredit - 1) / centsPerCredit;
}

} // namespace sivro
