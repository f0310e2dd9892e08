/*
 * Zeroes the per-type limits and the chips, and reports whether chips are set.
 */
#include "game/bets/TStakeLimits.h"

void TStakeLimits::Clear() {
    limits.fill(0);
    minimals.fill(0);
    chipValues.fill(0);
}

int TStakeLimits::HasChipValues() const {
    for (uint64_t v : chipValues)
        if (v != 0) return 1;
    return 0;
}
