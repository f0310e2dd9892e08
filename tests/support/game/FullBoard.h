#pragma once
// A double-zero board on the real bets module (over the test database) with the table limits
// off, so that every cell takes its bet: for the benchmarks that work on a full board.
//
//   static stationtest::FullBoard board = stationtest::MakeFullBoard();
//   stationtest::FillBoard(board);   // 1 on every cell
#include <utility>
#include <vector>

class TBets;

namespace stationtest {

class GameTestApp;

struct FullBoard {
    GameTestApp* app = nullptr;
    TBets* bets = nullptr;
    std::vector<std::pair<int, int>> cells;   // every cell that takes a bet
};

// The application (with its database manager and a test game client) and its bets module, made
// once and kept to the end of the program.
FullBoard MakeFullBoard();

// Clears the bets and bets 1 on every cell.
void FillBoard(FullBoard& board);

} // namespace stationtest
