// Frame time of an operator panel of buttons against bare SDL: 20 style buttons and 20 radio
// buttons (two groups) with TrueType captions and state images on a 1920x1080 panel drawn by the
// station's GUI object on the GUI module's target; against it, the same state images and the same
// caption textures copied to the same places by SDL_RenderCopy directly. Report the Buttons time as
// a ratio of the BareSdlButtons time.
//
// The scene opens a GUI module's window of its own the first time one of its benchmarks runs.
#include "FilledTexture.h"
#include "WidgetScene.h"

#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"

#include <guichan/widgets/container.hpp>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kButtons = 20;
constexpr int kRadios = 20;

struct ButtonScene : benchgui::WidgetScene {
    std::vector<gcn::TImage*> images;   // normal, pressed; one reference each
    std::vector<std::unique_ptr<TStyleButton2>> buttons;
    std::vector<std::unique_ptr<TStyleRadioButton>> radios;

    bool Open()
    {
        if (!OpenWidgets("bench_gui buttons", 22))
            return false;
        SDL_Renderer* r = Renderer();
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
        auto add = [&](const gcn::Widget& w, const std::string& text, bool selected) {
            AddImage(images[selected ? 1 : 0], SDL_Rect{w.getX(), w.getY(), 200, 80});
            AddText(text, w.getX() + 100, w.getY() + 40, true);
        };
        for (auto& b : buttons)
            add(*b, b->GetCaption(), false);
        for (auto& b : radios)
            add(*b, b->getCaption(), b->isSelected());
        widgets->draw();
        return true;
    }

    void Close() override
    {
        buttons.clear();
        radios.clear();
        for (gcn::TImage* image : images)
            gcn::TImage::Release(image);
        images.clear();
        WidgetScene::Close();
    }
};

ButtonScene* TheButtonScene(benchmark::State& state)
{
    return benchsupport::OpenedOnce<ButtonScene>(state, "cannot open the button scene");
}

void Buttons(benchmark::State& state) { benchgui::RunFrames(state, TheButtonScene(state), false); }
void BareSdlButtons(benchmark::State& state) { benchgui::RunFrames(state, TheButtonScene(state), true); }

BENCHMARK(BareSdlButtons)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(Buttons)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
