// What one bet costs on the board. After every accepted bet the bets module recomputes the
// possible wins of every number over every cell (38 x 286), with no incremental bookkeeping.
//
//   BM_BetOnFullBoard    one more bet on a board where every cell already holds one
//   BM_RepeatFullBoard   a repeat that places every cell that takes a bet (221 of the 286 on the
//                        double-zero wheel) one by one; time per bet
//   BM_BareScan          38 passes of multiply-and-add over 286 plain array cells: what the
//                        recomputation costs done number by number at best
//
//   bench_wins [--benchmark_repetitions=3]
//
// The database is a fresh one made from db/schema (tests/support/db/TestDatabase.h), dropped at
// the end. Set SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy when no display is there.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/bets/BetTypes.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBetSpot.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "support/db/TestDatabase.h"
#include "support/game/FullBoard.h"

namespace {

using Board = stationtest::FullBoard;

Board& TheBoard()
{
    static Board board = stationtest::MakeFullBoard();
    return board;
}

void BM_BetOnFullBoard(benchmark::State& state)
{
    Board& b = TheBoard();
    stationtest::FillBoard(b);
    size_t i = 0;
    for (auto _ : state) {
        const auto& [x, y] = b.cells[i++ % b.cells.size()];
        benchmark::DoNotOptimize(b.bets->AddBet(x, y, 1));
    }
    state.counters["cells"] = static_cast<double>(b.cells.size());
    state.counters["maxPossibleWin"] = static_cast<double>(b.bets->GetMaxPossibleWin());
}
BENCHMARK(BM_BetOnFullBoard)->Unit(benchmark::kMicrosecond);

void BM_RepeatFullBoard(benchmark::State& state)
{
    Board& b = TheBoard();
    for (auto _ : state) {
        state.PauseTiming();
        b.bets->ClearBets();
        state.ResumeTiming();
        for (const auto& [x, y] : b.cells)
            benchmark::DoNotOptimize(b.bets->AddBet(x, y, 1));
    }
    // Time per bet of the repeat.
    state.counters["per_bet"] = benchmark::Counter(static_cast<double>(state.iterations() * b.cells.size()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RepeatFullBoard)->Unit(benchmark::kMillisecond);

void BM_BareScan(benchmark::State& state)
{
    Board& b = TheBoard();
    stationtest::FillBoard(b);
    std::array<uint64_t, bets::kCells> masks{};
    std::array<int64_t, bets::kCells> wins{};
    for (int i = 0; i < bets::kCells; ++i) {
        const TBetSpot* s = b.bets->GetSpot(i / bets::kRows, i % bets::kRows);
        masks[i] = s ? s->numberMask : 0;
        wins[i] = s ? int64_t{s->bet} * BetMultiplier(s->betType) : 0;
    }
    for (auto _ : state) {
        int64_t best = 0;
        for (int n = 0; n < bets::kWheelPockets; ++n) {
            int64_t sum = 0;
            for (int i = 0; i < bets::kCells; ++i)
                if (masks[i] >> n & 1u)
                    sum += wins[i];
            best = sum > best ? sum : best;
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_BareScan)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
