#pragma once
// The KORVA panel's rules that depend on numbers only: which presses the button handler lets
// through, what the eraser's double press writes, the marquee's line gap, when the lucky number may
// show, the jackpot pot value a display shows, the jackpot minimum bet in credits and the ticket
// button's two lines.
#include <cstdint>
#include <string>
#include <utility>

namespace korva {

// ---- the button handler's gate ---------------------------------------------------------------------
enum class Gate {
    Ignored,        // a lock, an empty or disabled id, the jackpot film
    ToPayout,       // handed to the payout panel
    ToChooser,      // handed to the denomination chooser
    ToStatistics,   // handed to the statistics window
    Handled,        // the panel's own
};
struct GateFacts {
    int lockLevel = 0;
    std::string id;
    bool payoutVisible = false;
    bool chooserVisible = false;
    bool statisticsVisible = false;
    bool jackpotFilmVisible = false;
    bool lockKeepsCashOut = false;   // the lock set is one the cash-out may go on despite
};
// The six rules in order; the first that applies decides.
Gate PassGate(const GateFacts& facts);

// ---- the eraser's double press ----------------------------------------------------------------------
struct EraserCaption {
    int message;      // 1718 "Clear All", 695 "Clear" or 1719 "Denied"
    int font;         // 7 or 8; 0 leaves the font as it is
};
// What ClearBets' result writes on the eraser: 0 "Clear All" (font 7 for a text above 10 bytes),
// 1 "Clear", -1 with bets still on the table "Denied", anything else "Clear".
EraserCaption EraserCaptionFor(int clearResult, int64_t betsOnTable, size_t clearAllBytes);

// ---- the win marquee ---------------------------------------------------------------------------------
// The gap between the lines for that many winning cells: 200 - 15 per cell, at least 20.
int MarqueeGap(int lines);

// ---- jackpot -----------------------------------------------------------------------------------------
// The lucky number may show in phases 22 to 49, or once bets have been open more than 2000 ms.
bool LuckyWindowOpen(int phase, uint32_t betsOpenStamp, uint32_t elapsedSinceOpen);
// The picture a lucky number shows: none (-1) for mode 0 (random), for -1 and -3, or while the
// window is closed; else the number.
int LuckyPicture(int modeLevel0, bool hasLucky, int lucky, bool windowOpen);

// A pot fraction: numerator and denominator of the share shown; one of 0 or below counts as 1/1.
struct PotFraction {
    int64_t numerator = 1;
    int64_t denominator = 1;
    bool corrected = false;   // the configured one was refused
};
PotFraction SanePotFraction(int32_t numerator, int32_t denominator);
// The display's value in cents for the money value of the pot's whole credits: rounded to the
// nearest cent (12.34 shows 1234), times the fraction.
int64_t PotDisplayCents(double moneyOfWholeCredits, const PotFraction& fraction);

// The smallest whole number of virtual credits whose value reaches the minimum bet: at least 1.
int64_t MinBetCredits(int64_t minBetCents, int64_t centsPerVirtualCredit);

// ---- kiosk ticket button -----------------------------------------------------------------------------
// The text cut at the blank in the middle: with w words line 1 ends before blank w / 2; line 2 is
// the rest, trimmed, with one blank appended (empty for one word).
std::pair<std::string, std::string> SplitInTheMiddle(const std::string& text);

} // namespace korva
