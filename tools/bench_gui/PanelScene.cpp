// Frame time of an operator panel of list widgets against bare SDL: a list box of 4 x 12 text
// cells, a list select of 30 items and three odometer labels counting without end, drawn by the
// station's GUI object on the GUI module's 1920x1080 target; against it, the same cell, item and
// label textures copied by SDL_RenderCopy directly. Report the ListPanel time as a ratio of the
// BareSdlListPanel time.
//
// The scene opens a GUI module's window of its own the first time one of its benchmarks runs.
#include "PresentFrame.h"

#include "fwk/app/TApplication.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TListSelect.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TGui.h"

#include <guichan/exception.hpp>
#include <guichan/widgets/container.hpp>

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class BenchApp : public wsfwk_sdl2::TApplication {
public:
    int32_t Init() override { return 0; }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 0; }
};

struct Copy {
    SDL_Texture* texture;
    SDL_Rect to;
};

struct PanelScene {
    std::unique_ptr<BenchApp> app;
    wsfwk_sdl2::TAppGuiModule* gui = nullptr;
    std::unique_ptr<gcn::SDLTextureGraphics> graphics;
    std::unique_ptr<gcn::TGui> widgets;
    std::unique_ptr<gcn::Container> top;
    std::unique_ptr<gcn::SDLTrueTypeFont> font;
    TTF_Font* itemFont = nullptr;
    std::unique_ptr<TStyleListBox> box;
    std::unique_ptr<TListSelect> select;
    std::vector<std::unique_ptr<TStyleOdoValueLabel>> odometers;
    std::vector<std::unique_ptr<gcn::SDLTexture>> texts;   // the bare scene's
    std::vector<Copy> copies;

    SDL_Texture* Text(const std::string& text, int x, int y)
    {
        SDL_Surface* s = graphics->drawText2(text, 0, 0, gcn::Graphics::LEFT);
        if (s == nullptr)
            return nullptr;
        SDL_Texture* t = SDL_CreateTextureFromSurface(gui->GetRenderer(), s);
        copies.push_back({t, SDL_Rect{x, y, s->w, s->h}});
        SDL_FreeSurface(s);
        texts.push_back(std::make_unique<gcn::SDLTexture>(t, true));
        return t;
    }

    bool Open()
    {
        app = std::make_unique<BenchApp>();
        gui = new wsfwk_sdl2::TAppGuiModule();
        gui->Register(app.get(), "GUI1", nullptr, -1);
        app->SetGui(gui);
        if (gui->CreateWindow("bench_gui panel", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS, -1,
                              SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) != 0)
            return false;
        const std::string res = STATION_RESOURCE_DIR;
        try {
            font = std::make_unique<gcn::SDLTrueTypeFont>(res + "/AppFont.ttf", 22);
        } catch (const gcn::Exception& e) {
            std::fprintf(stderr, "%s\n", e.getMessage().c_str());
            return false;
        }
        if (TTF_WasInit() == 0 && TTF_Init() != 0)
            return false;
        itemFont = TTF_OpenFont((res + "/AppFont.ttf").c_str(), 24);
        graphics = std::make_unique<gcn::SDLTextureGraphics>();
        graphics->setTarget(gui->GetRenderer(), kWidth, kHeight);
        top = std::make_unique<gcn::Container>();
        top->setDimension(gcn::Rectangle(0, 0, kWidth, kHeight));
        top->setOpaque(false);
        widgets = std::make_unique<gcn::TGui>();
        widgets->setGraphics(graphics.get());
        widgets->setTop(top.get());
        box = std::make_unique<TStyleListBox>(top.get(), 40, 40, 1200, 600, 4, 12, 0, 10);
        graphics->setFont(font.get());
        graphics->setColor(gcn::Color(255, 255, 255));
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 12; ++r) {
                const std::string text = "Row " + std::to_string(r + 1) + " / " + std::to_string(c + 1);
                box->SetCellFont(c, r, font.get());
                box->SetCellText(c, r, text, 0);
                Text(text, 40 + 10 + c * 295 + 80, 40 + 10 + r * 48 + 12);
            }
        }
        box->Show();
        select = std::make_unique<TListSelect>(top.get(), 1300, 40, 300, 600, 60, "");
        select->SetTrueTypeFont(itemFont);
        for (int i = 0; i < 30; ++i)
            select->AddItem(std::to_string(i * 5) + " %", nullptr, gcn::Color(255, 255, 255));
        select->SetSelectedIndex(10);
        for (int i = 9; i <= 11; ++i) {
            const TListSelectItem* item = select->GetItem(i);
            copies.push_back({static_cast<const gcn::SDLTexture*>(item->mpImage)->getTexture(),
                              SDL_Rect{1300 + (300 - item->mWidth) / 2, 40 + 300 + (i - 10) * 60 - 20, item->mWidth,
                                       item->mHeight}});
        }
        for (int i = 0; i < 3; ++i) {
            auto o = std::make_unique<TStyleOdoValueLabel>("", 40 + i * 400, 700, 380, 40, gcn::Color(255, 255, 255));
            o->setFont(font.get());
            o->SetAnimation(1, 0, true, true);
            o->SetValue(100000 * (i + 1), 100, true);
            top->add(o.get());
            Text("1,234.56", 40 + i * 400 + 150, 708);
            odometers.push_back(std::move(o));
        }
        widgets->draw();
        return true;
    }

    // Keeps the odometers counting: a new amount once one has arrived; the task's tick by hand.
    void Step()
    {
        for (auto& o : odometers) {
            if (o->GetCurrent() == o->GetValue())
                o->SetValue(o->GetValue() + 12345, 100, true);
        }
        TStyleOdoValueLabel::AnimateTask();
    }

    void EndFrame() { benchmark::DoNotOptimize(toolsupport::PresentFrame(gui->GetRenderer(), gui->GetTargetTexture())); }
};

PanelScene* Scene(benchmark::State& state)
{
    static PanelScene* scene = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto* opened = new PanelScene();
        // Left open to the end of the program: the benchmark's own shutdown quits SDL.
        if (opened->Open())
            scene = opened;
    }
    if (scene == nullptr)
        state.SkipWithError("cannot open the panel scene");
    return scene;
}

void ListPanel(benchmark::State& state)
{
    PanelScene* s = Scene(state);
    if (s == nullptr)
        return;
    for (auto _ : state) {
        s->Step();
        s->widgets->draw();
        s->EndFrame();
    }
}

void BareSdlListPanel(benchmark::State& state)
{
    PanelScene* s = Scene(state);
    if (s == nullptr)
        return;
    SDL_Renderer* r = s->gui->GetRenderer();
    for (auto _ : state) {
        s->Step();
        for (const Copy& c : s->copies)
            SDL_RenderCopy(r, c.texture, nullptr, &c.to);
        s->EndFrame();
    }
}

BENCHMARK(BareSdlListPanel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(ListPanel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
