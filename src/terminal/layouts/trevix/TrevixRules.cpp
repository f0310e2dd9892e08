/*
 * Turns a stored width and a clear's result into values the panel can show, keeping no state
 * between calls.
 */
#include "layouts/trevix/TrevixRules.h"

namespace trevix {

int64_t LateralWidth(int64_t stored, bool* clamped)
{
    // A stored 12 gives 10, a stored -3 gives 0.
    const int64_t width = stored < 0 ? 0 : stored > 10 ? 10 : stored;
    if (clamped != nullptr)
        *clamped = width != stored;
    return width;
}

EraserCaption EraserCaptionFor(int result, int64_t betCredit)
{
    if (result == 0)
        return {1718, "Clear All", false};
    if (result == -1 && betCredit != 0)
        return {1719, "Denied", true};
    return {695, "Delete", true};   // 695 has one default text across the panel
}

} // namespace trevix
