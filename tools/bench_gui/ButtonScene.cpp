// Frame time of an operator panel of buttons against bare SDL: 20 style buttons and 20 radio
// buttons (two groups) with TrueType captions and state images on a 1920x1080 panel drawn by the
// station's GUI object on the GUI module's target; against it, the same state images and the same
// caption textures copied to the same places by SDL_RenderCopy directly. Report the Buttons time as
// a ratio of the BareSdlButtons time.
//
// The scene opens a GUI module's window of its own the first time one of its benchmarks runs.
#include "FilledTexture.h"
#include "SceneWindow.h"

#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"

#include <guichan/exception.hpp>
#include <guichan/widgets/container.hpp>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchgui::kHeight;
using benchgui::kWidth;
constexpr int kButtons = 20;
constexpr int kRadios = 20;

struct Copy {
    SDL_Texture* texture;
    SDL_Rect to;
};

struct ButtonScene : benchgui::SceneWindow {
    std::unique_ptr<gcn::SDLTextureGraphics> graphics;
    std::unique_ptr<gcn::TGui> widgets;
    std::unique_ptr<gcn::Container> top;
    std::unique_ptr<gcn::SDLTrueTypeFont> font;
    std::vector<gcn::TImage*> images;   // normal, pressed; one reference each
    std::vector<std::unique_ptr<TStyleButton2>> buttons;
    std::vector<std::unique_ptr<TStyleRadioButton>> radios;
    std::vector<std::unique_ptr<gcn::SDLTexture>> captions;   // the bare scene's
    std::vector<Copy> copies;

    bool Open()
    {
        if (!OpenWindow("bench_gui buttons"))
            return false;
        SDL_Renderer* r = gui->GetRenderer();
        try {
            font = std::make_unique<gcn::SDLTrueTypeFont>(std::string(STATION_RESOURCE_DIR) + "/AppFont.ttf", 22);
        } catch (const gcn::Exception& e) {
            std::fprintf(stderr, "%s\n", e.getMessage().c_str());
            return false;
        }
        graphics = std::make_unique<gcn::SDLTextureGraphics>();
        graphics->setTarget(r, kWidth, kHeight);
        top = std::make_unique<gcn::Container>();
        top->setDimension(gcn::Rectangle(0, 0, kWidth, kHeight));
        top->setOpaque(false);
        widgets = std::make_unique<gcn::TGui>();
        widgets->setGraphics(graphics.get());
        widgets->setTop(top.get());
        for (SDL_Color c : {SDL_Color{47, 111, 176, 255}, SDL_Color{29, 68, 112, 255}}) {
            auto* image = new gcn::SDLTexture(toolsupport::CreateFilledTexture(r, 200, 80, c), true);
            gcn::TImage::AddRef(image);
            images.push_back(image);
        }
        for (int i = 0; i < kButtons; ++i) {
            auto b = std::make_unique<TStyleButton2>("Button " + std::to_string(i + 1), gcn::Color(255, 255, 255), "");
            b->setFont(font.get());
            b->setDimension(gcn::Rectangle(40 + (i % 5) * 360, 40 + (i / 5) * 120, 200, 80));
            b->SetImageNormal(images[0]);
            b->SetImagePressed(images[1]);
            top->add(b.get());
            buttons.push_back(std::move(b));
        }
        for (int i = 0; i < kRadios; ++i) {
            auto b = std::make_unique<TStyleRadioButton>("Choice " + std::to_string(i + 1), gcn::Color(255, 255, 255));
            b->setFont(font.get());
            b->setDimension(gcn::Rectangle(40 + (i % 5) * 360, 560 + (i / 5) * 120, 200, 80));
            b->setGroup(i < kRadios / 2 ? "grpBenchA" : "grpBenchB");
            b->SetImageNormal(images[0]);
            b->SetImagePressed(images[1]);
            top->add(b.get());
            radios.push_back(std::move(b));
        }
        radios[3]->SetSelected(true);
        radios[15]->SetSelected(true);
        // The bare scene: every state image and a caption texture of the same text, centred.
        graphics->setFont(font.get());
        graphics->setColor(gcn::Color(255, 255, 255));
        auto add = [&](const gcn::Widget& w, const std::string& text, bool selected) {
            copies.push_back({static_cast<gcn::SDLTexture*>(images[selected ? 1 : 0])->getTexture(),
                              SDL_Rect{w.getX(), w.getY(), 200, 80}});
            SDL_Surface* s = graphics->drawText2(text, 0, 0, gcn::Graphics::LEFT);
            if (s == nullptr)
                return;
            SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
            const SDL_Rect to{w.getX() + 100 - s->w / 2, w.getY() + 40 - s->h / 2, s->w, s->h};
            SDL_FreeSurface(s);
            captions.push_back(std::make_unique<gcn::SDLTexture>(t, true));
            copies.push_back({t, to});
        };
        for (auto& b : buttons)
            add(*b, b->GetCaption(), false);
        for (auto& b : radios)
            add(*b, b->getCaption(), b->isSelected());
        widgets->draw();
        return true;
    }
};

ButtonScene* Scene(benchmark::State& state)
{
    static ButtonScene* scene = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto* opened = new ButtonScene();
        // Left open to the end of the program: the benchmark's own shutdown quits SDL.
        if (opened->Open())
            scene = opened;
    }
    if (scene == nullptr)
        state.SkipWithError("cannot open the button scene");
    return scene;
}

void Buttons(benchmark::State& state)
{
    ButtonScene* s = Scene(state);
    if (s == nullptr)
        return;
    for (auto _ : state) {
        s->widgets->draw();
        s->EndFrame();
    }
}

void BareSdlButtons(benchmark::State& state)
{
    ButtonScene* s = Scene(state);
    if (s == nullptr)
        return;
    SDL_Renderer* r = s->gui->GetRenderer();
    for (auto _ : state) {
        for (const Copy& c : s->copies)
            SDL_RenderCopy(r, c.texture, nullptr, &c.to);
        s->EndFrame();
    }
}

BENCHMARK(BareSdlButtons)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(Buttons)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
