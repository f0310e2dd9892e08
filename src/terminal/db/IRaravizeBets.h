#pragma once
// What the roulette database services need of the board's bets module ("Bets1"), which the game
// client subsystem provides. The database folder owns this interface so that it never includes
// game headers; the bets module implements it beside being a module.
#include <cstdint>

class IRaravizeBets {
public:
    virtual ~IRaravizeBets() = default;
    // Amount bet on cell (x, y) of the current stake's 26 x 11 grid; 0 outside the grid, for a
    // cell without a bet spot and for a spot that is switched off. No side effect.
    virtual int32_t GetBet(int32_t x, int32_t y) = 0;
};
