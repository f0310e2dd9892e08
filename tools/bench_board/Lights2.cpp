// What the freely placed number lights cost per drawn frame. Each light is lit while a bet of the
// families it watches covers its number, and finding those families takes twelve passes over the
// 286 cells of the board per number. The lights keep the families per number and ask again only
// after the board changed.
//
//   BM_Lights2Frame/0        38 lights over a board with a bet on every cell that takes one; the
//                            board does not change between frames (betting closed, or no touch)
//   BM_Lights2Frame/1        the same, but one cell changes before every frame: the families of
//                            every number are asked again, the most a frame can cost
//   BM_WinningKindsPerFrame  the 38 questions alone, as every frame asked them before
//
//   station_bench_lights [--benchmark_repetitions=3]
//
// Runs against the local Firebird server on a fresh database made from db/schema, dropped at the
// end. Set SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy when no display is there. Report
// Lights2Frame/0 as a ratio of WinningKindsPerFrame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/bets/BoardGrid.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "screen/widgets/TStyleLights2.h"
#include "support/game/FullBoard.h"

namespace {

using Table = stationtest::FullBoard;

Table& TheTable()
{
    static Table table = [] {
        Table t = stationtest::MakeFullBoard();
        t.bets->DisableChecks();
        stationtest::FillBoard(t);
        return t;
    }();
    return table;
}

void BM_Lights2Frame(benchmark::State& state)
{
    Table& t = TheTable();
    const bool changing = state.range(0) != 0;
    TStyleLights2 lights(nullptr, nullptr, 0, 0, 800, 100);
    // Every light watches the inside bets only, as the layouts' number lights do.
    const uint32_t outside = TBets::WK_COLUMN | TBets::WK_DOZEN | TBets::WK_RED_BLACK | TBets::WK_ODD_EVEN |
                             TBets::WK_HALF;
    for (int n = 0; n < TStyleLights2::kSlots; ++n)
        lights.SetLight(n * 20, 0, n, nullptr, nullptr, nullptr, nullptr, outside);
    gcn::SDLTextureGraphics graphics;
    const auto [cx, cy] = t.cells.front();
    int32_t amount = 1;
    lights.draw(&graphics);
    const uint64_t asked = lights.GetKindsComputations();
    for (auto _ : state) {
        if (changing) {
            amount = amount == 1 ? 2 : 1;
            t.bets->GetSpot(cx, cy)->bet = amount;
        }
        lights.draw(&graphics);
    }
    t.bets->GetSpot(cx, cy)->bet = 1;
    state.counters["asked_per_frame"] =
        static_cast<double>(lights.GetKindsComputations() - asked) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Lights2Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WinningKindsPerFrame(benchmark::State& state)
{
    Table& t = TheTable();
    for (auto _ : state)
        for (int n = 0; n < TStyleLights2::kSlots; ++n)
            benchmark::DoNotOptimize(t.bets->GetWinningBetKinds(n));
}
BENCHMARK(BM_WinningKindsPerFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
