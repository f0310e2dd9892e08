#pragma once
// The board tests' set-up: a GUI module as the application's GUI (its window made on a render
// thread of the test's own), stand-in modules under "Bets1" and "GameClient1", the test layout's
// skins and geometry, the generated artwork, and the time seam on a manual clock.
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"
#include "support/screen/TestBoard.h"

#include "fwk/app/TAppModule.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "screen/board/BoardGeometry.h"
#include "screen/board/TBoardButton.h"
#include "screen/board/THotSpot.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace boardtest {

class NamedModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

// The values of an action posted to every queue, as the main queue sees them.
class ActionRecord {
public:
    ActionRecord(wsfwk_sdl2::TApplication& app, const std::string& name) : mApp(app)
    {
        mHandler = new wsfwk_sdl2::TahLambda([this](const std::string&, void* data) {
            mSeen.emplace_back(mName, static_cast<int64_t>(reinterpret_cast<intptr_t>(data)));
        });
        mName = name;
        app.AddActionListener(name, mHandler, wsfwk_sdl2::AHT_MAIN);
    }
    ~ActionRecord() { mApp.RemoveActionListener(mHandler, true); }
    std::vector<std::pair<std::string, int64_t>> Drain()
    {
        mApp.ProcessPostedActions();
        mApp.ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        auto seen = std::move(mSeen);
        mSeen.clear();
        return seen;
    }

private:
    wsfwk_sdl2::TApplication& mApp;
    wsfwk_sdl2::TahLambda* mHandler = nullptr;
    std::string mName;
    std::vector<std::pair<std::string, int64_t>> mSeen;
};

// A render-target texture read back: its size and its pixels, RGBA row by row.
struct TexturePixels {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> rgba;
    uint8_t Alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
};

inline TexturePixels ReadTexture(SDL_Texture* texture)
{
    TexturePixels pixels;
    SDL_QueryTexture(texture, nullptr, nullptr, &pixels.w, &pixels.h);
    pixels.rgba.resize(static_cast<size_t>(pixels.w) * pixels.h * 4);
    SDL_Renderer* renderer = GetGuiRenderer();
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, texture);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.rgba.data(), pixels.w * 4);
    SDL_SetRenderTarget(renderer, previous);
    return pixels;
}

// Pixels of a render-target texture that are not fully transparent.
inline int InkedPixels(SDL_Texture* texture)
{
    const TexturePixels pixels = ReadTexture(texture);
    int inked = 0;
    for (size_t i = 3; i < pixels.rgba.size(); i += 4)
        inked += pixels.rgba[i] != 0 ? 1 : 0;
    return inked;
}

class BoardFixture : public guitest::RenderThreadTest {
protected:
    void SetUp() override
    {
        RenderThreadTest::SetUp();
        if (IsSkipped())
            return;
        guitest::UseGeneratedResources();
        UseTestGeometry();
        LayoutVariant = 7;
    }
    void TearDown() override
    {
        FreeSkins();
        LayoutVariant = 0;
        RenderThreadTest::TearDown();
    }
    void AddGameModules()
    {
        (new NamedModule())->Register(app.get(), "Bets1", nullptr);
        (new NamedModule())->Register(app.get(), "GameClient1", nullptr);
    }
    // A parameter's value as the station would read it.
    void SetStationParam(const std::string& key, const std::string& value)
    {
        wsfwk_sdl2::TAppParam* p = app->GetParam(key, 15);
        if (p != nullptr && p != &wsfwk_sdl2::TAppParam::NullParam)
            p->SetValue(value);
        else
            app->CreateParam(key, value, 1, "", "");
    }
    // A test board registered as "BoardGraphics1" with the fake client (not loaded).
    TestBoard* NewBoard()
    {
        auto* b = new TestBoard();
        b->SetClient(&client);
        b->Register(app.get(), "BoardGraphics1", nullptr);
        return b;
    }
    // Inside a render thread: skins, game modules and a loaded board.
    TestBoard* LoadedBoard(bool trackSkins = true)
    {
        MakeSkins(trackSkins);
        AddGameModules();
        TestBoard* b = NewBoard();
        EXPECT_EQ(b->Load(nullptr), 0);
        return b;
    }
    // Runs the timed tasks of a queue after the clock moved on by ms.
    void Tick(int queue, uint32_t ms)
    {
        clock.Advance(ms);
        app->ProcessTask(queue);
    }
    // The actions posted since the last call (posted names reach the queues through this).
    void Flush()
    {
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    }

    FakeClient client;
};

} // namespace boardtest
