#pragma once
// The grid of 26 x 11 board cells in which every bet position of the betting board and of the
// racetrack has one fixed cell, and the rules that map numbers to cells. Rows 0 to 8 are the
// betting board, rows 9 and 10 the racetrack. Numbers are 0 to 36; 37 stands for 00 on a
// double-zero wheel.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct TBetSpot;

namespace bets {

constexpr int kColumns = 26;
constexpr int kRows = 11;
constexpr int kCells = kColumns * kRows;   // 286
constexpr int kBoardRows = 9;              // rows 0..8; rows 9 and 10 are the racetrack
constexpr int kDoubleZero = 37;
constexpr int kWheelPockets = 38;

inline int CellIndex(int x, int y) { return x * kRows + y; }
inline bool IsCell(int x, int y) { return x >= 0 && x < kColumns && y >= 0 && y < kRows; }

// The straight-up cell of n: 0 and sets x, y, or -1 (n outside 0..37, or 37 on a single-zero
// wheel; then x and y are -1, and for n outside 0..37 they stay untouched).
int GetNumberSpot(int n, bool doubleZero, int* x, int* y);
// The number of a straight-up cell (not checked to be one).
int GetSpotNumber(int x, int y);
// 1 red, 0 black, 3 green (0 and 00), -1 for anything else.
int GetNumberColor(int n);

// The wheel's pockets in order; the single-zero wheel has -1 in its last (38th) place.
const std::array<int, kWheelPockets>& WheelOrder(bool doubleZero);
// The racetrack sequence: the wheel order starting and ending at 0 (38 or 39 entries).
const std::vector<int>& RacetrackSequence(bool doubleZero);

// Fills the 286 records of a stake in cell index order, building every cell's type, name,
// numbers and text id for the wheel.
void BuildCells(std::array<std::unique_ptr<TBetSpot>, kCells>& cells, bool doubleZero);

} // namespace bets
