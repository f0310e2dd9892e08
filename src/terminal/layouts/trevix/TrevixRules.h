#pragma once
// The TREVIX panel's pure round rules: the lateral width the player keyboard may ask for and the
// eraser chip's caption after a clear. No widget, no SDL.
#include <cstdint>

namespace trevix {

// "LATERAL_BET_MAX_WIDTH" as the lateral key may use it: 0..10 (the parameter's own maximum);
// *clamped is set when the stored value lay outside.
int64_t LateralWidth(int64_t stored, bool* clamped);

// The eraser chip's caption after ClearBets answered result: 0 (only the cursor's cell was
// cleared) offers "Clear All" (1718); 1 (all cleared) reads message 695 ("Delete"); -1 while bet credit is
// on the table reads "Denied" (1719); anything else message 695. smallFont: the caption takes the
// small font whatever its length (the "Clear All" text only when it is longer than 10 characters).
struct EraserCaption {
    int32_t message;
    const char* text;
    bool smallFont;
};
EraserCaption EraserCaptionFor(int result, int64_t betCredit);

} // namespace trevix
