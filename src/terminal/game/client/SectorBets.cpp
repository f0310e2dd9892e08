/*
 * Maps a play board cell to its racetrack group bet by a fixed table for row 10: x 13 gives the
 * orphans with cheval -1, x 20 the big series straight-up, x 11 no group.
 */
#include "game/client/SectorBets.h"

namespace game {

SectorBet SectorBetAt(int x, int y)
{
    if (y != 10)
        return {};
    switch (x) {
    case 15:
    case 23: return {SectorGroup::ZERO_GAME, -1};
    case 12:
    case 16: return {SectorGroup::BIG_SERIES, -1};
    case 13:
    case 17: return {SectorGroup::ORPHANS, -1};
    case 14:
    case 18: return {SectorGroup::SERIES_58, -1};
    case 19: return {SectorGroup::ZERO_GAME, 0};
    case 20: return {SectorGroup::BIG_SERIES, 0};
    case 21: return {SectorGroup::ORPHANS, 0};
    case 22: return {SectorGroup::SERIES_58, 0};
    case 24: return {SectorGroup::BIG_SERIES, 1};
    case 25: return {SectorGroup::ORPHANS, 1};
    default: return {};
    }
}

} // namespace game
