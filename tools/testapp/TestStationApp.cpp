/*
 * Runs a small SDL application through a timed session and measures how fast its loops go. Init
 * opens the log, starts SDL, registers the GUI module and asks for it to be loaded; its Load makes
 * the window, and OnGuiStarted then adds a fading block unless an empty screen was requested.
 * Entering AS_RUNNING records baselines, RunOnce samples the loop frequency until the run time is
 * up, and the closing states turn the differences into rates. The frame counter is atomic, so it
 * can be read while another thread draws.
 */
#include "TestStationApp.h"

#include "FilledTexture.h"
#include "ProcessClock.h"

#include "fwk/platform/TimeSource.h"
#include "gui/TAppGuiModule.h"
#include "gui/TGuiComponent.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>

using wsfwk_sdl2::TApplication;

namespace {

using toolsupport::CpuSeconds;
using toolsupport::WallSeconds;

// A block that fades in and out, to show that the frame runs.
class Pulse : public TGuiComponent {
public:
    Pulse(int x, int y, int w, int h) : TGuiComponent(nullptr, x, y, w, h, "pulse") {}
    ~Pulse() override
    {
        if (mpTexture)
            SDL_DestroyTexture(mpTexture);
    }
    int Load() override
    {
        mpTexture = toolsupport::CreateFilledTexture(GetGuiRenderer(), mDstRect.w, mDstRect.h, {200, 40, 40, 255});
        return mpTexture != nullptr ? 0 : -1;
    }
    void Update() override
    {
        // With no fade in progress one is started; a fade-in that has reached full alpha, 255, is
        // turned round.
        if (!IsFadingIn() && !IsFadingOut())
            FadeIn();
        else if (IsFadingIn() && GetAlpha() == 255)
            FadeOut();
        TGuiComponent::Update();
        // Checked after the base update, so a block that is hidden by then starts its next fade-in
        // at once.
        if (!IsShown())
            FadeIn();
    }
};

} // namespace

// The test application's GUI module: its Load creates the window as the station's system GUI does.
class TestStationGui : public wsfwk_sdl2::TAppGuiModule {
public:
    TestStationGui(int w, int h, bool place) : mWidth(w), mHeight(h), mPlace(place) {}
    int32_t Load(void* data) override
    {
        int32_t result = CreateWindow("station test", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, mWidth, mHeight,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS, -1,
                                      SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (result != 0) {
            std::printf("Window could not be created (%d): %s\n", result, SDL_GetError());
            return result;
        }
        // The base Load runs only when placement was requested; otherwise a created window is
        // already a successful load.
        return mPlace ? TAppGuiModule::Load(data) : 0;
    }
    int32_t Unload() override
    {
        // Components go before the window: Pulse destroys its own texture, and SDL frees a
        // renderer's textures together with the renderer.
        for (TGuiComponent* component : mComponents)
            delete component;
        mComponents.clear();
        DestroyWindow();
        return 0;
    }
    void AfterDrawComponents() override { mFrames.fetch_add(1); }
    uint64_t Frames() const { return mFrames.load(); }

private:
    int mWidth;
    int mHeight;
    bool mPlace;
    std::atomic<uint64_t> mFrames{0};
};

TestStationApp::TestStationApp(const Options& options) : mOptions(options) {}

// Joins while this part of the object still exists, so the draw thread cannot reach overrides or
// members already destroyed.
TestStationApp::~TestStationApp() { JoinDrawThread(); }

int32_t TestStationApp::Init()
{
    Open(GetLogFileName(), nullptr, nullptr, false);
    SetEcho(true);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::printf("SDL could not start: %s\n", SDL_GetError());
        return -1;
    }
    // The commands the draw thread runs at the end; harmless unless the environment names others.
    const char* restart = std::getenv("SHELL_CMD_RESTART");
    const char* shutdown = std::getenv("SHELL_CMD_SHUTDOWN");
    GetOrSet("SHELL_CMD_RESTART", restart ? restart : "true", "Restart Shell Command", "System restart command.", 17);
    GetOrSet("SHELL_CMD_SHUTDOWN", shutdown ? shutdown : "true", "ShutDown Shell Command", "System shutdown command.", 17);
    SelectLayoutVariant("KORVA");

    mpGui = new TestStationGui(mOptions.width, mOptions.height, mOptions.placeOnDisplay);
    if (mpGui->Register(this, "GUI1", nullptr, -1) != 0)
        return -1;
    SetGui(mpGui);
    NextState();
    return LoadGui(nullptr);
}

bool TestStationApp::OnGuiStarted()
{
    // At 640x480 the block is 320x240 at (160, 120), which centres it.
    if (!mOptions.emptyScreen)
        mpGui->AddComponent(new Pulse(mOptions.width / 4, mOptions.height / 4, mOptions.width / 2, mOptions.height / 2));
    return true;
}

void TestStationApp::OnStateChange(ApplicationState state)
{
    std::printf("STATE %d\n", static_cast<int>(state));
    // Flushed so that each state line appears at once, even when stdout is a pipe.
    std::fflush(stdout);
    if (state == AS_RUNNING)
        StartMeasuring();
    else if (state == AS_CLOSING || state == AS_CLOSED)
        StopMeasuring();
}

void TestStationApp::StartMeasuring()
{
    mRunStart = MyUtils::GetTicks();
    mLastSample = mRunStart;
    mFrequencySum = 0;
    mFrequencySamples = 0;
    mFramesAtStart = mpGui ? mpGui->Frames() : 0;
    mCpuAtStart = CpuSeconds();
    mWallAtStart = WallSeconds();
}

void TestStationApp::StopMeasuring()
{
    // A zero start time means the running state was never entered. Closing and closed both lead
    // here, and a stored non-zero pass rate keeps the second call from changing the results.
    if (mWallAtStart == 0 || mPassesPerSecond != 0)
        return;
    double wall = WallSeconds() - mWallAtStart;
    if (wall <= 0)
        return;
    // The loop measures its own passes per second; the samples cost the loop nothing.
    mPassesPerSecond = mFrequencySamples > 0 ? mFrequencySum / mFrequencySamples : 0;
    // Only frames since the baseline count: 120 more frames over 2 seconds give 60.
    mFramesPerSecond = static_cast<double>((mpGui ? mpGui->Frames() : 0) - mFramesAtStart) / wall;
    mCpuPerSecond = (CpuSeconds() - mCpuAtStart) / wall;
}

int32_t TestStationApp::RunOnce()
{
    while (PollEvent() != 0) {
        const SDL_Event& event = GetLastEvent();
        if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) {
            BeginQuit(SHELL_NONE, false);
            return 1;
        }
    }
    uint32_t now = MyUtils::GetTicks();
    // Samples at most once per 1000 ms. The unsigned difference survives tick wraparound: from
    // 4294967000 to 704 is still 1000. A zero frequency leaves mLastSample alone, so the next pass
    // tries again.
    if (!mClosing && GetState() == AS_RUNNING && now - mLastSample >= 1000 && GetLoopFrequency() > 0) {
        mLastSample = now;
        mFrequencySum += GetLoopFrequency();
        ++mFrequencySamples;
    }
    // mClosing makes the timed quit start only once; the default of 2 seconds triggers it at 2000
    // ms.
    if (!mClosing && GetState() == AS_RUNNING && now - mRunStart >= mOptions.runSeconds * 1000) {
        mClosing = true;
        BeginQuit(SHELL_NONE, true);
    }
    return 0;
}

int32_t TestStationApp::DrawFrame() { return GetGui() != nullptr ? GetGui()->DrawFrame() : 1; }
