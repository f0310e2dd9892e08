// The help overlay "Help1" as a player meets it, at 1920x1080 and 60 frames per second:
//
//   HelpFlick        the overlay flicking from page to page and back without pause (each flick a
//                    quarter-page drag and a release at 2000 pixels per second), drawn by the
//                    overlay each frame; against it, in the same window and the same run, two
//                    full-screen textures copied per frame by SDL_RenderCopy, as a bare program
//                    would show two neighbouring pages. Counters: CPU per wall second of each,
//                    their ratio (report this one), frames per second of the overlay.
//   HelpLanguage     a change of language as an opening after the player chose another one: the
//                    three-page picture loaded and cut into page textures, against a bare IMG_Load
//                    of the same file. Counter: the ratio of their times.
//
// The two kinds alternate, one round after another. BENCH_HELP_SECONDS: length of each CPU
// measurement (default 5).
#include "GuiBenchWindow.h"
#include "ProcessClock.h"

#include "fwk/app/TApplication.h"
#include "fwk/util/ImageCache.h"
#include "gui/TouchGesture.h"
#include "lang/TLangMessages.h"
#include "menu/overlays/THelpSystem2.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kHelpFps = 60;

// A gesture record the scene hands over and takes back at once.
class SceneGesture : public TouchGesture {
public:
    ~SceneGesture() override = default;
};

struct HelpScene : benchsupport::GuiBenchWindow {
    THelpSystem2* help = nullptr;   // owned by the application
    TLangMessages* lang = nullptr;  // owned by the application
    SDL_Texture* bare[2] = {nullptr, nullptr};
    std::string resources;

    bool Open()
    {
        if (!OpenWindow("bench_gui help"))
            return false;
        resources = std::string(STATION_RESOURCE_DIR) + "/";
        MyUtils::SetResourcePath(resources);
        app->CreateParam("ScreenW", std::to_string(benchsupport::kWidth), 1, "", "");
        app->CreateParam("ScreenH", std::to_string(benchsupport::kHeight), 1, "", "");
        app->CreateParam("IS_DOUBLE_ZERO", "0", 1, "", "");
        lang = new TLangMessages();
        lang->Register(app.get(), "LangMessages1", nullptr);
        lang->SetCurrentLanguage(11);
        help = new THelpSystem2(Renderer(), 0, 0, benchsupport::kWidth, benchsupport::kHeight, "Help1");
        int loadNow = 1;
        if (help->Register(app.get(), "Help1", &loadNow) != 0 || help->GetPageCount() < 2)
            return false;
        help->ShowHelp();
        for (int i = 0; i < 2; ++i)
            bare[i] = help->MakePageTexture(i);
        return bare[0] != nullptr && bare[1] != nullptr;
    }

    void Close()
    {
        for (SDL_Texture*& t : bare)
            if (t != nullptr)
                SDL_DestroyTexture(t);
        CloseWindow();
    }

    void Gesture(int phase, int totalX, double speedX)
    {
        auto* g = new SceneGesture();
        g->phase = phase;
        g->totalX = totalX;
        g->speedX = speedX;
        g->ticks = SDL_GetTicks();
        g->startTicks = g->ticks - 200;
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        e.user.code = kTouchGestureEventBits;
        e.user.data1 = g;
        help->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uint64_t>(&e));
        g->Release();
    }

    // A flick to the next page, or back to the first from the last.
    void Flick()
    {
        const bool back = help->GetOffset() >= (help->GetPageCount() - 1) * benchsupport::kWidth;
        const int dx = back ? benchsupport::kWidth / 4 : -benchsupport::kWidth / 4;
        Gesture(TouchGesture::PRESSED, 0, 0);
        Gesture(back ? TouchGesture::MOVING_RIGHT : TouchGesture::MOVING_LEFT, dx, back ? 2000 : -2000);
        Gesture(TouchGesture::RELEASED, dx, back ? 2000 : -2000);
    }

    // CPU seconds per wall second over the seconds at the pace; frames per second in fps.
    template <class Frame>
    double Paced(int seconds, double& fps, Frame frame)
    {
        const auto period = std::chrono::microseconds(1000000 / kHelpFps);
        const double cpu0 = toolsupport::CpuSeconds();
        const double wall0 = toolsupport::WallSeconds();
        auto next = std::chrono::steady_clock::now();
        int frames = 0;
        while (toolsupport::WallSeconds() - wall0 < seconds) {
            frame(frames);
            EndFrame();
            ++frames;
            next += period;
            std::this_thread::sleep_until(next);
        }
        const double wall = toolsupport::WallSeconds() - wall0;
        fps = frames / wall;
        return (toolsupport::CpuSeconds() - cpu0) / wall;
    }
};

HelpScene* TheHelpScene(benchmark::State& state)
{
    return benchsupport::OpenedOnce<HelpScene>(state, "cannot open the help scene (window, generated help pictures)");
}

void HelpFlick(benchmark::State& state)
{
    HelpScene* scene = TheHelpScene(state);
    if (scene == nullptr)
        return;
    const char* text = std::getenv("BENCH_HELP_SECONDS");
    const int seconds = text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 5;
    double helpSum = 0, bareSum = 0, fpsSum = 0;
    int rounds = 0;
    for (auto _ : state) {
        double fps = 0, bareFps = 0;
        const double bare = scene->Paced(seconds, bareFps, [&](int frame) {
            // Two neighbouring pages, the seam moving across the screen.
            const int left = -((frame * 32) % benchsupport::kWidth);
            const SDL_Rect a{left, 0, benchsupport::kWidth, benchsupport::kHeight};
            const SDL_Rect b{left + benchsupport::kWidth, 0, benchsupport::kWidth, benchsupport::kHeight};
            SDL_RenderCopy(scene->Renderer(), scene->bare[0], nullptr, &a);
            SDL_RenderCopy(scene->Renderer(), scene->bare[1], nullptr, &b);
        });
        const double help = scene->Paced(seconds, fps, [&](int) {
            if (!scene->help->IsAnimating())
                scene->Flick();
            scene->help->Draw();
        });
        helpSum += help;
        bareSum += bare;
        fpsSum += fps;
        ++rounds;
    }
    if (rounds == 0)
        return;
    state.counters["help_cpu_per_s"] = helpSum / rounds;
    state.counters["bare_cpu_per_s"] = bareSum / rounds;
    state.counters["ratio"] = bareSum > 0 ? helpSum / bareSum : 0;
    state.counters["help_fps"] = fpsSum / rounds;
}

void HelpLanguage(benchmark::State& state)
{
    HelpScene* scene = TheHelpScene(state);
    if (scene == nullptr)
        return;
    const std::string file = scene->resources + "Help_22.png";
    double helpSum = 0, bareSum = 0;
    int rounds = 0;
    for (auto _ : state) {
        double t0 = toolsupport::WallSeconds();
        SDL_Surface* s = IMG_Load(file.c_str());
        SDL_FreeSurface(s);
        const double bare = toolsupport::WallSeconds() - t0;
        // From English to language 22: load, cut and make the three pages.
        scene->help->SelectLanguage(11);
        t0 = toolsupport::WallSeconds();
        scene->help->SelectLanguage(22);
        SDL_RenderFlush(scene->Renderer());
        const double help = toolsupport::WallSeconds() - t0;
        scene->help->SelectLanguage(11);
        helpSum += help;
        bareSum += bare;
        ++rounds;
    }
    if (rounds > 0 && bareSum > 0)
        state.counters["ratio"] = helpSum / bareSum;
}

} // namespace

BENCHMARK(HelpFlick)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(HelpLanguage)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
