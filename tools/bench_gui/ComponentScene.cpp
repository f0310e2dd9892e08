// Frame time of a player screen's drawable components against bare SDL: a full-screen sprite
// animation (1920x1080 frames, which keep only their surface between draws), four small sprite
// animations from the demo artwork and two marquees of text labels, drawn through the components
// on the GUI module's 1920x1080 target and, with the same frame and label textures, by
// SDL_RenderCopy directly. Report the Components time as a ratio of the BareSdlComponents time.
//
// The scene opens a GUI module's window of its own the first time one of its benchmarks runs.
#include "GuiBenchWindow.h"

#include "fwk/platform/TimeSource.h"
#include "gui/label/Tlabel.h"
#include "gui/scroll/TScrollingComponent.h"
#include "gui/sprite/TSprite.h"
#include "gui/sprite/TSpriteAnimation.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchsupport::kHeight;
using benchsupport::kWidth;
constexpr int kFullScreenFrames = 3;

// Writes an atlas of full-screen frames, each a colour with a band across it.
std::string WriteFullScreenAtlas(const std::string& dir)
{
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, kWidth * kFullScreenFrames, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    std::string xml = "<TextureAtlas imagePath=\"fullscreen.png\">\n";
    for (int i = 0; i < kFullScreenFrames; ++i) {
        SDL_Rect frame{i * kWidth, 0, kWidth, kHeight};
        SDL_FillRect(image, &frame, SDL_MapRGBA(image->format, static_cast<Uint8>(40 + 60 * i), 30, 90, 255));
        SDL_Rect band{i * kWidth, 200 + 200 * i, kWidth, 120};
        SDL_FillRect(image, &band, SDL_MapRGBA(image->format, 230, 230, 230, 255));
        xml += "  <sprite n=\"f" + std::to_string(i) + "\" x=\"" + std::to_string(i * kWidth) + "\" y=\"0\" w=\"" +
               std::to_string(kWidth) + "\" h=\"" + std::to_string(kHeight) + "\"/>\n";
    }
    xml += "</TextureAtlas>\n";
    IMG_SavePNG(image, (dir + "/fullscreen.png").c_str());
    SDL_FreeSurface(image);
    FILE* f = std::fopen((dir + "/fullscreen.xml").c_str(), "w");
    if (f != nullptr) {
        std::fputs(xml.c_str(), f);
        std::fclose(f);
    }
    return dir + "/fullscreen";
}

struct ComponentScene : benchsupport::GuiBenchWindow {
    TTF_Font* font = nullptr;
    std::string dir;
    std::vector<std::unique_ptr<TGuiComponent>> components;   // drawn in this order
    TSpriteAnimation* full = nullptr;
    std::vector<TSpriteAnimation*> small;
    std::vector<TScrollingComponent*> marquees;
    std::vector<Tlabel*> labels;
    // The bare scene's textures: the full-screen frames made once, the small sprites' frames.
    std::vector<SDL_Texture*> fullTextures;

    bool Open()
    {
        const std::string resources = STATION_RESOURCE_DIR;
        char pattern[] = "/tmp/bench-gui-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return false;
        dir = pattern;
        if (TTF_WasInit() == 0 && TTF_Init() != 0)
            return false;
        font = TTF_OpenFont((resources + "/AppFont.ttf").c_str(), 28);
        if (font == nullptr)
            return false;
        if (!OpenWindow("bench_gui components"))
            return false;
        SDL_Renderer* r = Renderer();

        auto fullScreen = std::make_unique<TSpriteAnimation>(nullptr, 0, 0, kWidth, kHeight, WriteFullScreenAtlas(dir),
                                                             TSpriteAnimation::MODE_LOOP, "intro");
        full = fullScreen.get();
        full->SetFrameRate(50);
        components.push_back(std::move(fullScreen));
        for (int i = 0; i < 4; ++i) {
            auto chip = std::make_unique<TSpriteAnimation>(nullptr, 200 + 400 * i, 500, 96, 96,
                                                           resources + "/Chips/Animation/Chip01",
                                                           TSpriteAnimation::MODE_LOOP, "chip" + std::to_string(i));
            chip->SetFrameRate(50);
            small.push_back(chip.get());
            components.push_back(std::move(chip));
        }
        for (int m = 0; m < 2; ++m) {
            auto ticker = std::make_unique<TScrollingComponent>(nullptr, 0, 880 + 90 * m, kWidth, 60,
                                                                "ticker" + std::to_string(m));
            for (int n = 0; n < 6; ++n) {
                auto* label = new Tlabel(nullptr, 0, 0, 10, 10, "WIN " + std::to_string(n * 7 + m) + "  PAID 1,250.00",
                                         font, SDL_Color{255, 220, 80, 255}, "");
                label->Render();
                labels.push_back(label);
                ticker->AddItem(label, -1, 0);
            }
            ticker->SetGap(80);
            ticker->SetSpeedPercent(m == 0 ? -20 : 15);
            marquees.push_back(ticker.get());
            components.push_back(std::move(ticker));
        }
        // The bare scene copies the same pictures: the loaders' frames and the labels' textures.
        for (TSpriteAnimation* s : small)
            s->GetFrameTexture(-1);   // waits for the loader
        full->GetFrameTexture(-1);
        for (int i = 0; i < full->GetFrameCount(); ++i)
            fullTextures.push_back(SDL_CreateTextureFromSurface(r, full->GetFrame(i)->surface));
        for (TSpriteAnimation* s : small)
            for (int i = 0; i < s->GetFrameCount(); ++i)
                s->DrawFrame(i, 0, 0, 0, 0);   // makes each frame's texture
        SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
        SDL_RenderClear(r);
        return full->GetFrameCount() == kFullScreenFrames && fullTextures.back() != nullptr;
    }

    void Close()
    {
        for (SDL_Texture* t : fullTextures)
            if (t != nullptr)
                SDL_DestroyTexture(t);
        fullTextures.clear();
        components.clear();
        if (font != nullptr)
            TTF_CloseFont(font);
        CloseWindow();
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
};

ComponentScene* TheComponentScene(benchmark::State& state)
{
    return benchsupport::OpenedOnce<ComponentScene>(state, "cannot open the component scene");
}

// The frame a 50-per-second loop shows now, as the sprites pick it.
int FrameNow(uint32_t startTicks, int frames)
{
    return static_cast<int>((MyUtils::GetTicks() - startTicks) / 20 % static_cast<uint32_t>(frames));
}

void Components(benchmark::State& state)
{
    ComponentScene* s = TheComponentScene(state);
    if (s == nullptr)
        return;
    for (auto _ : state) {
        for (const auto& c : s->components)
            c->Draw();
        s->EndFrame();
    }
}

void BareSdlComponents(benchmark::State& state)
{
    ComponentScene* s = TheComponentScene(state);
    if (s == nullptr)
        return;
    SDL_Renderer* r = s->Renderer();
    const uint32_t start = MyUtils::GetTicks();
    for (auto _ : state) {
        SDL_RenderCopy(r, s->fullTextures[static_cast<size_t>(FrameNow(start, kFullScreenFrames))], nullptr, nullptr);
        for (TSpriteAnimation* sprite : s->small) {
            const auto frame = sprite->GetFrame(FrameNow(start, sprite->GetFrameCount()));
            SDL_Rect to{sprite->GetX(), sprite->GetY(), frame->w, frame->h};
            SDL_RenderCopy(r, frame->texture, nullptr, &to);
        }
        // The labels straight onto the target, moving left, without the marquees' own target.
        for (size_t m = 0; m < s->marquees.size(); ++m) {
            const TScrollingComponent& ticker = *s->marquees[m];
            int x = -static_cast<int>((MyUtils::GetTicks() - start) / 3 % 400);
            for (int i = 0; x < kWidth; i = (i + 1) % ticker.GetItemCount()) {
                TGuiComponent* label = ticker.GetItem(i);
                SDL_Rect to{x, ticker.GetY() + 10, label->GetWidth(), label->GetHeight()};
                SDL_RenderCopy(r, label->GetTexture(), nullptr, &to);
                x += label->GetWidth() + 80;
            }
        }
        s->EndFrame();
    }
}

BENCHMARK(BareSdlComponents)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(Components)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
