// Shared pieces of the window tests: a GUI module driven by a per-frame script, an application
// that runs like the station's (GUI loaded and drawn on the draw thread, events on the main
// thread) and components of one colour. Needs an X display (scripts/xvfb.sh).
#pragma once
#include "FilledTexture.h"
#include "support/fwk/FakePlatform.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/app/TApplication.h"
#include "gui/TAppGuiModule.h"
#include "gui/TGuiComponent.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <vector>

using wsfwk_sdl2::TAppGuiModule;
using wsfwk_sdl2::TApplication;
using AS = TApplication::ApplicationState;

namespace guitest {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

struct Rgba {
    int r, g, b, a;
};

inline Rgba ReadPixel(SDL_Renderer* renderer, int x, int y)
{
    uint8_t p[4] = {0, 0, 0, 0};
    SDL_Rect rect{x, y, 1, 1};
    // Mid-frame, the frame as composed so far is drawn into the window first.
    wsfwk_sdl2::TCanvas::ReadPixels(renderer, &rect, SDL_PIXELFORMAT_RGBA32, p, 4);
    return {p[0], p[1], p[2], p[3]};
}

// A component filled with one colour, its texture made on the draw thread when it is added.
class Solid : public TGuiComponent {
public:
    Solid(int x, int y, int w, int h, const std::string& name, SDL_Color colour = {255, 255, 255, 255})
        : TGuiComponent(nullptr, x, y, w, h, name), mColour(colour)
    {
    }
    ~Solid() override
    {
        if (mpTexture)
            SDL_DestroyTexture(mpTexture);
    }
    int Load() override
    {
        mpTexture = toolsupport::CreateFilledTexture(GetGuiRenderer(), mDstRect.w, mDstRect.h, mColour);
        if (mpTexture == nullptr)
            return -1;
        SDL_SetTextureBlendMode(mpTexture, SDL_BLENDMODE_BLEND);
        return 0;
    }

private:
    SDL_Color mColour;
};

// What a counting component saw; it outlives the component, which the GUI module deletes.
struct Counts {
    std::atomic<int> updates{0}, draws{0}, logics{0};
    std::atomic<int> firstUpdateState{-1};
};

// Counts its steps and notes the application state of its first update.
class Counter : public TGuiComponent {
public:
    Counter(const std::string& name, Counts& counts) : TGuiComponent(nullptr, 0, 0, 1, 1, name), mCounts(counts) {}
    void Update() override
    {
        if (mCounts.updates++ == 0)
            mCounts.firstUpdateState = gApplication->GetState();
    }
    void Draw() override { ++mCounts.draws; }
    void Logic() override { ++mCounts.logics; }

private:
    Counts& mCounts;
};

class TestGui : public TAppGuiModule {
public:
    int32_t Load(void* data) override
    {
        int32_t created = CreateWindow("gui test", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS, -1,
                                       SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (created != 0)
            return created;
        return placeOnDisplay ? TAppGuiModule::Load(data) : 0;
    }
    int32_t Unload() override
    {
        for (TGuiComponent* c : mComponents)
            delete c;
        mComponents.clear();
        delete mpLoadingComponent;
        mpLoadingComponent = nullptr;
        DestroyWindow();
        return 0;
    }
    // Each frame in state 6 runs the next step of the script; after the last the application
    // closes at once. While waitFor is set and answers false the script waits (at most
    // maxWaitFrames frames, then the step runs all the same and the test sees why).
    void AfterDrawComponents() override
    {
        ++framesRunning;
        if (waitFor && !waitFor() && waitedFrames++ < maxWaitFrames)
            return;
        waitFor = nullptr;
        waitedFrames = 0;
        if (step < script.size())
            script[step++](*this);
        else if (!quitting) {
            quitting = true;
            GetApplication()->BeginQuit(0, false);
        }
    }
    Rgba Pixel(int x, int y) { return ReadPixel(GetRenderer(), x, y); }

    std::vector<std::function<void(TestGui&)>> script;
    std::function<bool()> waitFor;
    int waitedFrames = 0;
    int maxWaitFrames = 300;
    size_t step = 0;
    bool quitting = false;
    bool placeOnDisplay = false;
    int framesRunning = 0;
};

class GuiApp : public TApplication {
public:
    int32_t Init() override
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            return -1;
        gui = makeGui ? makeGui() : new TestGui();
        gui->script = std::move(script);
        gui->placeOnDisplay = placeOnDisplay;
        gui->Register(this, "GUI1", nullptr, -1);
        SetGui(gui);
        // The GUI module sees the SDL events first, as the station's system GUI does.
        AddEventListener(gui);
        if (beforeLoad)
            beforeLoad(*this);
        NextState();
        return LoadGui(nullptr);
    }
    int32_t RunOnce() override
    {
        while (PollEvent() != 0) {
            const SDL_Event& e = GetLastEvent();
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) {
                BeginQuit(0, false);
                return 1;
            }
        }
        return 0;
    }
    int32_t DrawFrame() override { return GetGui()->DrawFrame(); }
    void OnRun() override
    {
        if (onRun)
            onRun();
    }
    bool OnGuiStarted() override
    {
        if (guiStarted)
            guiStarted(*gui);
        return true;
    }

    TestGui* gui = nullptr;   // made in Init, once SDL runs, as the station does
    std::function<TestGui*()> makeGui;   // a TestGui of another kind
    std::vector<std::function<void(TestGui&)>> script;
    bool placeOnDisplay = false;
    std::function<void(GuiApp&)> beforeLoad;
    std::function<void()> onRun;
    std::function<void(TestGui&)> guiStarted;
};

class GuiModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        MyUtils::SetCommandRunner(&commands);
        setenv("FPS", "120", 1);   // shorter frames, same pacing rules
    }
    void TearDown() override
    {
        MyUtils::SetTimeSource(nullptr);
        MyUtils::SetCommandRunner(nullptr);
        unsetenv("FPS");
    }
    MyUtils::RecordingCommandRunner commands;
};

} // namespace guitest
