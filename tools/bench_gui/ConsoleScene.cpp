// The console library: one CON_Print of a 126-character line into a shown 1280 x 1024 console (its
// buffers recycled, its surface redrawn) against a bare snprintf of the same line into a ring of as
// many 128-byte lines; and a shown 1280 x 1024 console printing one line and drawing once per frame,
// its output surface copied to the window through the canvas, at 60 frames per second, its CPU per
// wall second against tools/baresdl at the same size and pace (counter "ratio").
//
// BENCH_CONSOLE_SECONDS: length of each frame measurement (default 5).
#include "WidgetScene.h"

#include "drv/console/DT_drawtext.h"
#include "drv/console/SDL_console.h"
#include "fwk/platform/TCanvas.h"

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

constexpr int kConsoleFps = 60;

struct ConsoleScene : benchsupport::GuiBenchWindow {
    SDL_Surface* output = nullptr;
    ConsoleInfo* console = nullptr;
    int printed = 0;

    bool Open()
    {
        if (!OpenWindow("bench_gui console", 1280, 1024))
            return false;
        output = SDL_CreateRGBSurfaceWithFormat(0, 1280, 1024, 32, SDL_PIXELFORMAT_ARGB8888);
        const std::string font = std::string(STATION_RESOURCE_DIR) + "/ConsoleFont.png";
        console = output != nullptr ? CON_Init(font.c_str(), output, 100, 0, 0, 0, 1024) : nullptr;
        if (console == nullptr)
            return false;
        CON_MakeCurrent(console);
        CON_Show(console);
        return true;
    }

    void Frame()
    {
        CON_Print(console, "frame line %d: %s", printed++, ConsoleLine().c_str() + 40);
        CON_Draw(console);
        SDL_Renderer* renderer = Renderer();
        SDL_Texture* texture = wsfwk_sdl2::TCanvas::CreateTextureFromSurface(renderer, output);
        wsfwk_sdl2::TCanvas::Copy(renderer, texture, nullptr, nullptr);
        EndFrame();
        wsfwk_sdl2::TCanvas::DestroyTexture(texture);
    }

    void Close()
    {
        CON_Destroy(console);
        console = nullptr;
        SDL_FreeSurface(output);
        output = nullptr;
        CloseWindow();
    }
};

void ConsoleFrames(benchmark::State& state)
{
    ConsoleScene* scene = benchsupport::OpenedOnce<ConsoleScene>(state, "cannot open the console scene (window, font)");
    if (scene == nullptr)
        return;
    benchgui::PacedAgainstBare(state, "BENCH_CONSOLE_SECONDS", "1280x1024", kConsoleFps, "console", [&] {
        scene->Frame();
    });
}

} // namespace

BENCHMARK(ConsoleFrames)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BarePrintRing);
BENCHMARK(ConsolePrint)->Unit(benchmark::kMicrosecond);
