#pragma once
// The racetrack's sector areas: the play board's row-10 cells that place a whole group of bets
// instead of one (the zero game, the big series, the orphans and the series 5/8, as cheval or as
// straight-up bets). One rule for every layout with racetrack areas; the board's hit test lets a
// touch on such a cell through although the bet grid gives the cell no bet type.
namespace game {

enum class SectorGroup { NONE, ZERO_GAME, BIG_SERIES, ORPHANS, SERIES_58 };

struct SectorBet {
    SectorGroup group = SectorGroup::NONE;
    // 0 straight-up bets, 1 cheval bets, -1 the play board's "TRACK_GAMES_PLAIN_CHEVAL".
    int cheval = 0;
};

// The group bet the cell places; group NONE for every cell that places its own bet.
SectorBet SectorBetAt(int x, int y);
inline bool IsSectorCell(int x, int y) { return SectorBetAt(x, y).group != SectorGroup::NONE; }

} // namespace game
