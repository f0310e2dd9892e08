/*
 * Builds a screen that can be drawn either through a widget tree or as a plain list of texture
 * copies, and measures the two against each other. OpenWidgets has to succeed before a derived
 * scene adds content, because AddText and AddImage need the graphics and renderer it sets up.
 * Those two append to the copies list, which DrawBare replays in order, while DrawWidgets walks
 * the tree; both finish through EndFrame, so the frame's end costs the same. RunFrames times one
 * kind of frame, and PacedAgainstBare compares CPU use at a fixed frame rate with a separate bare
 * process. Close takes everything down, users before what they use.
 */
#include "WidgetScene.h"

#include "ChildProgram.h"
#include "ProcessClock.h"

#include "fwk/util/ImageCache.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"

#include <guichan/exception.hpp>
#include <guichan/widgets/container.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace benchgui {

using benchsupport::kHeight;
using benchsupport::kWidth;

// Constructor and destructor are defined here because the header only forward-declares the gcn
// types, and unique_ptr needs the complete type to delete its object.
WidgetScene::WidgetScene() = default;
WidgetScene::~WidgetScene() = default;

// A false return leaves behind whatever was already made; Close checks for the members that may
// still be null.
bool WidgetScene::OpenWidgets(const char* title, int fontSize)
{
    if (!OpenWindow(title))
        return false;
    const std::string res = STATION_RESOURCE_DIR;
    try {
        font = std::make_unique<gcn::SDLTrueTypeFont>(res + "/AppFont.ttf", fontSize);
    } catch (const gcn::Exception& e) {
        std::fprintf(stderr, "%s\n", e.getMessage().c_str());
        return false;
    }
    MyUtils::SetResourcePath(res + "/");
    mLoader = std::make_unique<gcn::SDLTextureLoader>();
    mLoader->SetRenderer(Renderer());
    // The loader is registered globally in gcn::Image while this scene owns it, so Close must
    // unregister it before destroying it.
    gcn::Image::setImageLoader(mLoader.get());
    graphics = std::make_unique<gcn::SDLTextureGraphics>();
    graphics->setTarget(Renderer(), kWidth, kHeight);
    graphics->setFont(font.get());
    graphics->setColor(gcn::Color(255, 255, 255));
    top = std::make_unique<gcn::Container>();
    top->setDimension(gcn::Rectangle(0, 0, kWidth, kHeight));
    // A transparent container paints no background, so the widget frame has no full-screen fill
    // that the copies list lacks.
    top->setOpaque(false);
    widgets = std::make_unique<gcn::TGui>();
    widgets->setGraphics(graphics.get());
    widgets->setTop(top.get());
    return true;
}

// The order matters: the tree lets go of its top container before that is destroyed, held images
// are released before the cache is cleared, and the cache is cleared while the loader still
// exists. The window goes last, because SDL textures belong to its renderer.
void WidgetScene::Close()
{
    if (widgets != nullptr)
        widgets->setTop(nullptr);
    widgets.reset();
    top.reset();
    for (gcn::TImage* image : mHeld)
        gcn::TImage::Release(image);
    mHeld.clear();
    mTexts.clear();
    copies.clear();
    if (mLoader != nullptr) {
        gcn::TImage::ClearCache();
        gcn::Image::setImageLoader(nullptr);
        mLoader.reset();
    }
    graphics.reset();
    font.reset();
    CloseWindow();
}

SDL_Texture* WidgetScene::AddText(const std::string& text, int x, int y, bool centred)
{
    SDL_Surface* s = graphics->drawText2(text, 0, 0, gcn::Graphics::LEFT);
    if (s == nullptr)
        return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(Renderer(), s);
    // Taken before the surface is freed, since it reads the size. Centring uses integer halves: a
    // text 101 wide centred on x = 960 starts at 960 - 50 = 910.
    const SDL_Rect to = centred ? SDL_Rect{x - s->w / 2, y - s->h / 2, s->w, s->h} : SDL_Rect{x, y, s->w, s->h};
    SDL_FreeSurface(s);
    if (t == nullptr)
        return nullptr;
    mTexts.push_back(std::make_unique<gcn::SDLTexture>(t, true));
    copies.push_back({t, to});
    return t;
}

// A null image, or one that is not an SDLTexture, adds nothing. The entry holds a bare pointer, so
// the image must outlive the copies list.
void WidgetScene::AddImage(gcn::Image* image, const SDL_Rect& to)
{
    if (auto* texture = dynamic_cast<gcn::SDLTexture*>(image))
        copies.push_back({texture->getTexture(), to});
}

// Each successful call adds one entry to mHeld, so a name asked for twice is also released twice
// in Close. A failed load returns null and is not recorded.
gcn::TImage* WidgetScene::Cached(const std::string& name)
{
    gcn::TImage* image = gcn::TImage::LoadCached(name, true, 1);
    if (image != nullptr)
        mHeld.push_back(image);
    return image;
}

void WidgetScene::DrawWidgets()
{
    widgets->draw();
    EndFrame();
}

void WidgetScene::DrawBare()
{
    SDL_Renderer* r = Renderer();
    // List order is paint order, so later entries cover earlier ones. The null source takes the
    // whole texture, scaled to the target rectangle.
    for (const Copy& c : copies)
        SDL_RenderCopy(r, c.texture, nullptr, &c.to);
    EndFrame();
}

void RunFrames(benchmark::State& state, WidgetScene* scene, bool bare)
{
    if (scene == nullptr)
        return;
    for (auto _ : state) {
        // Step runs inside the timed loop for both kinds of frame, so its cost is in both results.
        scene->Step();
        if (bare)
            scene->DrawBare();
        else
            scene->DrawWidgets();
    }
}

double BareCpuPerSecond(int seconds, const char* size, int fps)
{
    toolsupport::ChildRun run = toolsupport::RunChild(
        STATION_BARESDL_PATH,
        [&] {
            setenv("TESTAPP_SIZE", size, 1);
            setenv("TESTAPP_SECONDS", std::to_string(seconds).c_str(), 1);
            setenv("FPS", std::to_string(fps).c_str(), 1);
        },
        false);
    double passes = 0, frames = 0, cpu = 0;
    if (!run.started || !toolsupport::ParseFrameResult(run.output, passes, frames, cpu)) {
        std::fprintf(stderr, "the bare program gave no result (status %d):\n%s\n", run.status, run.output.c_str());
        return 0;
    }
    return cpu;
}

void PacedAgainstBare(benchmark::State& state, const char* secondsVariable, const char* size, int fps,
                      const char* name, const std::function<void()>& frame)
{
    const char* text = std::getenv(secondsVariable);
    // An unset, non-numeric, zero or negative value falls back to 5 seconds.
    const int seconds = text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 5;
    // Whole microseconds: 60 fps gives 16666. fps must not be zero.
    const auto period = std::chrono::microseconds(1000000 / fps);
    double sceneSum = 0, bareSum = 0, framesSum = 0;
    int rounds = 0;
    for (auto _ : state) {
        const double bare = BareCpuPerSecond(seconds, size, fps);
        const double cpu0 = toolsupport::CpuSeconds();
        const double wall0 = toolsupport::WallSeconds();
        auto next = std::chrono::steady_clock::now();
        int frames = 0;
        while (toolsupport::WallSeconds() - wall0 < seconds) {
            frame();
            ++frames;
            // The deadline moves by a fixed period instead of restarting from the current time, so
            // a late frame is followed by shorter sleeps and the average rate holds.
            next += period;
            std::this_thread::sleep_until(next);
        }
        // Measured again because the last frame and its sleep can run past the requested seconds.
        const double wall = toolsupport::WallSeconds() - wall0;
        sceneSum += (toolsupport::CpuSeconds() - cpu0) / wall;
        bareSum += bare;
        framesSum += frames / wall;
        ++rounds;
    }
    if (rounds == 0)
        return;
    const std::string prefix(name);
    state.counters[prefix + "_cpu_per_s"] = sceneSum / rounds;
    state.counters["bare_cpu_per_s"] = bareSum / rounds;
    // Both sums cover the same rounds, so their quotient equals the ratio of the averages: (0.30 +
    // 0.34) / (0.20 + 0.20) = 1.6. Without any bare result it is 0 instead of a division by zero.
    state.counters["ratio"] = bareSum > 0 ? sceneSum / bareSum : 0;
    state.counters[prefix + "_fps"] = framesSum / rounds;
}

} // namespace benchgui
