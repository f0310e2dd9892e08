// The console library's printing: one CON_Print of a 126-character line into a shown 1280 x 1024
// console (its buffers recycled, its surface redrawn) against a bare snprintf of the same line into
// a ring of as many 128-byte lines.
#include "drv/console/DT_drawtext.h"
#include "drv/console/SDL_console.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string& ConsoleLine()
{
    static const std::string line(126, 'x');
    return line;
}

void BarePrintRing(benchmark::State& state)
{
    std::vector<std::array<char, 128>> ring(100);
    size_t next = 0;
    for (auto _ : state) {
        std::snprintf(ring[next].data(), ring[next].size(), "%s", ConsoleLine().c_str());
        benchmark::DoNotOptimize(ring[next].data());
        next = (next + 1) % ring.size();
    }
}

void ConsolePrint(benchmark::State& state)
{
    SDL_Surface* output = SDL_CreateRGBSurfaceWithFormat(0, 1280, 1024, 32, SDL_PIXELFORMAT_ARGB8888);
    const std::string font = std::string(STATION_RESOURCE_DIR) + "/ConsoleFont.png";
    ConsoleInfo* console = CON_Init(font.c_str(), output, 100, 0, 0, 0, 1024);
    if (console == nullptr) {
        state.SkipWithError("no console font");
        SDL_FreeSurface(output);
        return;
    }
    CON_Show(console);
    for (auto _ : state)
        CON_Print(console, "%s", ConsoleLine().c_str());
    CON_Destroy(console);
    SDL_FreeSurface(output);
}

} // namespace

BENCHMARK(BarePrintRing);
BENCHMARK(ConsolePrint)->Unit(benchmark::kMicrosecond);
