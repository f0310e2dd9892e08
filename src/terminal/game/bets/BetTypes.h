#pragma once
// The vocabulary every part of the station uses to speak about bets: the bet types with their
// names and multipliers. A winning spot returns its bet times the multiplier of its type (the
// stake included: a straight-up bet of 1 returns 36).
#include <cstdint>

using BetType = int32_t;

enum BetTypes : BetType {
    BT_VOID = 0,          // the cell takes no bet
    BT_STRAIGHT_UP = 1,
    BT_SPLIT = 2,
    BT_TRIO = 3,
    BT_CORNER = 4,
    BT_FIVE_NUMBERS = 5,  // double-zero wheel only
    BT_SIX_NUMBERS = 6,
    BT_COLUMN = 7,        // "Horizontal line": a row of the board
    BT_DOZEN = 8,         // "Third"
    BT_RED_BLACK = 9,
    BT_ODD_EVEN = 10,
    BT_HALF = 11,
};
constexpr int kBetTypeCount = 12;

// Indexed by the bet type.
extern const char* const BetTypeNames[kBetTypeCount];
extern const uint32_t BetTypeMultipliers[kBetTypeCount];

// The multiplier of a type, 0 for a type outside 0..11.
inline uint32_t BetMultiplier(BetType type)
{
    return type >= 0 && type < kBetTypeCount ? BetTypeMultipliers[type] : 0;
}
