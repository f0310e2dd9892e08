// Frame time of the widget backend's drawing against bare SDL: 200 images and 200 filled rectangles
// in a 1920x1080 window, drawn through gcn::SDLTextureGraphics (clip area, alpha, colour save and
// restore per call) and, with the same textures and rectangles, by SDL_RenderCopy and
// SDL_RenderFillRect directly. Each frame ends the way the GUI module's does: drawn straight into
// the window and presented; one pixel is read back so that the renderer has finished the frame.
// The second screen is one of style widgets (StyleLabels.cpp): 200 labels and 50 pictures.
//
// Usage (needs an X display; scripts/xvfb.sh starts one): station_bench_gui [benchmark flags]
// Report the TextureGraphics time as a ratio of the BareSdl time, and the StyleWidgets time as a
// ratio of the StyleWidgetsBareSdl time.
#include "FilledTexture.h"
#include "StyleLabels.h"
#include "PresentFrame.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "fwk/platform/TCanvas.h"

#include <guichan/rectangle.hpp>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kItems = 200;
constexpr int kDistinctTextures = 20;

struct Item {
    int texture;
    SDL_Rect image;   // where the image goes
    SDL_Rect box;     // the rectangle drawn beside it
    SDL_Color colour;
};

struct TextureScene {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<std::unique_ptr<gcn::SDLTexture>> textures;
    std::vector<Item> items;
    gcn::SDLTextureGraphics graphics;

    bool Open()
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return false;
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        window = SDL_CreateWindow("bench_gui", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
        if (window == nullptr)
            return false;
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (renderer == nullptr)
            return false;
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        for (int i = 0; i < kDistinctTextures; ++i) {
            const int size = 48 + 8 * i;
            SDL_Color c{static_cast<Uint8>(40 + 10 * i), static_cast<Uint8>(200 - 8 * i), 120, 200};
            SDL_Texture* t = toolsupport::CreateFilledTexture(renderer, size, size, c);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            textures.push_back(std::make_unique<gcn::SDLTexture>(t, true));
        }
        // A fixed, spread-out layout (a linear congruential walk, the same every run).
        uint32_t seed = 12345;
        auto next = [&seed](int range) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
        };
        for (int i = 0; i < kItems; ++i) {
            const int t = i % kDistinctTextures;
            const int size = 48 + 8 * t;
            Item item{t, {next(kWidth - size), next(kHeight - size), size, size},
                      {next(kWidth - 120), next(kHeight - 40), 120, 40},
                      {static_cast<Uint8>(next(256)), static_cast<Uint8>(next(256)), static_cast<Uint8>(next(256)), 255}};
            items.push_back(item);
        }
        graphics.setTarget(renderer, kWidth, kHeight);
        return true;
    }

    void EndFrame() { benchmark::DoNotOptimize(toolsupport::PresentFrame(renderer)); }

    void Close()
    {
        textures.clear();
        if (renderer != nullptr)
            wsfwk_sdl2::TCanvas::DestroyRenderer(renderer);
        if (window != nullptr)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

TextureScene* gScene = nullptr;
benchgui::StyleScreen* gStyle = nullptr;

void BareSdl(benchmark::State& state)
{
    TextureScene& s = *gScene;
    for (auto _ : state) {
        for (const Item& item : s.items) {
            const gcn::SDLTexture& image = *s.textures[static_cast<size_t>(item.texture)];
            const SDL_Rect source{0, 0, item.image.w, item.image.h};
            SDL_RenderCopy(s.renderer, image.getTexture(), &source, &item.image);
            SDL_SetRenderDrawColor(s.renderer, item.colour.r, item.colour.g, item.colour.b, item.colour.a);
            SDL_RenderFillRect(s.renderer, &item.box);
        }
        s.EndFrame();
    }
}

void TextureGraphics(benchmark::State& state)
{
    TextureScene& s = *gScene;
    for (auto _ : state) {
        s.graphics._beginDraw();
        for (const Item& item : s.items) {
            s.graphics.drawImage(s.textures[static_cast<size_t>(item.texture)].get(), item.image.x, item.image.y);
            s.graphics.setColor(gcn::Color(item.colour.r, item.colour.g, item.colour.b));
            s.graphics.fillRectangle(gcn::Rectangle(item.box.x, item.box.y, item.box.w, item.box.h));
        }
        s.graphics._endDraw();
        s.EndFrame();
    }
}

void StyleWidgetsBareSdl(benchmark::State& state)
{
    for (auto _ : state) {
        gStyle->DrawBare();
        gScene->EndFrame();
    }
}

void StyleWidgets(benchmark::State& state)
{
    for (auto _ : state) {
        gStyle->DrawWidgets();
        gScene->EndFrame();
    }
}

void StyleWidgetsRenderingText(benchmark::State& state)
{
    for (auto _ : state) {
        gStyle->DrawWidgetsRenderingText();
        gScene->EndFrame();
    }
}

BENCHMARK(BareSdl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(TextureGraphics)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(StyleWidgetsBareSdl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(StyleWidgets)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(StyleWidgetsRenderingText)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "No X display: run under scripts/xvfb.sh (. scripts/xvfb.sh first).\n");
        return 1;
    }
    TextureScene scene;
    if (!scene.Open()) {
        std::fprintf(stderr, "Cannot open the window and renderer: %s\n", SDL_GetError());
        scene.Close();
        return 1;
    }
    gScene = &scene;
    benchgui::StyleScreen style;
    if (!style.Open(scene.renderer, kWidth, kHeight, std::string(STATION_RESOURCE_DIR) + "/AppFont.ttf")) {
        std::fprintf(stderr, "Cannot build the style-widget screen (the artwork is made by the build)\n");
        style.Close();
        scene.Close();
        return 1;
    }
    scene.EndFrame();
    std::printf("Style-widget screen: %zu texture copies per frame\n", style.Copies());
    gStyle = &style;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    style.Close();
    scene.Close();
    return 0;
}
