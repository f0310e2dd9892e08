/*
 * Defines the names and multipliers of the bet types, both in BetType order.
 */
#include "game/bets/BetTypes.h"

const char* const BetTypeNames[kBetTypeCount] = {
    "Unknown (void)", "Straight up", "Split",       "Trio",        "Corner",     "Five numbers",
    "Six numbers",    "Horizontal line", "Third",   "Red / Black", "Odd / Even", "Half",
};

// 36 over the numbers covered, rounded down: five numbers give 7.
const uint32_t BetTypeMultipliers[kBetTypeCount] = {0, 36, 18, 12, 9, 7, 6, 3, 3, 2, 2, 2};
