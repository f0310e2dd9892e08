#pragma once
// What the roulette database services need of the game client ("GameClient1") to put stored bets
// back on the board. The game client implements it; the database folder owns it so that it never
// includes game headers. Called on the DB thread.
#include <cstdint>

class IRaravizeBetPlacer {
public:
    virtual ~IRaravizeBetPlacer() = default;
    // Sets cell (x, y) of the board to amount through the client's ordinary bet placing (0 clears
    // the cell, a negative amount does nothing); also resets the neighbour-bet step to 1. Always 0.
    virtual int32_t PlaceBetSetAmount(int32_t x, int32_t y, int32_t amount) = 0;
};
