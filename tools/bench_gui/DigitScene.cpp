// Frame time of a bottom-panel strip of digit displays against bare SDL: four digit displays (credit,
// bet, win and a jackpot pot, 9 positions each, with separators) that roll without end, composed and
// drawn by the displays on the GUI module's 1920x1080 target; against it, the same digit windows of
// the same strips and the same separators copied to the screen by SDL_RenderCopy directly, without
// composing. A third run shows the displays at rest (the composed picture reused). Report the
// RollingDigits time as a ratio of the BareSdlDigits time.
//
// The scene opens a GUI module's window of its own the first time one of its benchmarks runs.
#include "GuiBenchWindow.h"

#include "gui/digits/TControlCyphers2.h"
#include "gui/digits/TCypher.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kDisplays = 4;

struct DigitScene : benchsupport::GuiBenchWindow {
    std::vector<std::unique_ptr<TControlCyphers2>> displays;

    bool Open()
    {
        const std::string res = std::string(STATION_RESOURCE_DIR) + "/";
        if (!OpenWindow("bench_gui digits"))
            return false;
        for (int i = 0; i < kDisplays; ++i) {
            const bool jackpot = i == kDisplays - 1;
            auto d = std::make_unique<TControlCyphers2>(
                nullptr, 40 + 470 * i, 960, 440, 80, 9, res + (jackpot ? "JackpotCypherNumbers.png" : "Fonts/GoldNumbersSmall.png"),
                res + (jackpot ? "JackpotCypherDot.png" : "Fonts/GoldDot.png"),
                res + (jackpot ? "JackpotCypherComma.png" : "Fonts/GoldComma.png"), "value" + std::to_string(i));
            if (d->GetDigitCount() != 9)
                return false;
            d->SetDigitGaps(-10, -10);
            d->SetValue(1234500 + 1000 * i, true);
            d->Update();
            displays.push_back(std::move(d));
        }
        return true;
    }

    // Keeps every display rolling: a new amount 400 units on whenever one arrives.
    void Step()
    {
        for (auto& d : displays) {
            if (d->GetDisplayedValue() >= d->GetValue())
                d->RollToValue(d->GetValue() + 400);
            d->Update();
        }
    }

    void Close()
    {
        displays.clear();
        CloseWindow();
    }
};

DigitScene* TheDigitScene(benchmark::State& state)
{
    return benchsupport::OpenedOnce<DigitScene>(state, "cannot open the digit scene");
}

void RollingDigits(benchmark::State& state)
{
    DigitScene* s = TheDigitScene(state);
    if (s == nullptr)
        return;
    for (auto _ : state) {
        s->Step();
        for (auto& d : s->displays)
            d->Draw();
        s->EndFrame();
    }
}

void DigitsAtRest(benchmark::State& state)
{
    DigitScene* s = TheDigitScene(state);
    if (s == nullptr)
        return;
    for (auto _ : state) {
        for (auto& d : s->displays)
            d->Draw();
        s->EndFrame();
    }
}

// The same windows of the same strips, one copy per digit and two more standing for the separators,
// placed left to right at the display's drawn place.
void BareSdlDigits(benchmark::State& state)
{
    DigitScene* s = TheDigitScene(state);
    if (s == nullptr)
        return;
    SDL_Renderer* r = s->Renderer();
    for (auto _ : state) {
        s->Step();
        for (auto& d : s->displays) {
            const SDL_Rect at = d->GetDrawnRect();
            int x = at.x;
            for (int i = 0; i < d->GetDigitCount(); ++i) {
                TCypher* digit = d->GetDigit(i);
                const SDL_Rect source = digit->GetSrcRect();
                SDL_Rect to{x, at.y, source.w, source.h};
                SDL_RenderCopy(r, digit->GetTexture(), &source, &to);
                x += source.w - 5;
                if (i == 2 || i == 6) {
                    SDL_Rect sep{x, at.y, 10, source.h};
                    SDL_RenderCopy(r, digit->GetTexture(), &source, &sep);
                }
            }
        }
        s->EndFrame();
    }
}

BENCHMARK(BareSdlDigits)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(RollingDigits)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(DigitsAtRest)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
