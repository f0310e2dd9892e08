// Component tests without a running application loop: a GUI module registered as the application's
// GUI (so GetGuiRenderer answers), its window made on a thread of the test's own (as the draw
// thread does it; the driver keeps its GL state per thread), the time seam on a manual clock. Calls
// handed to the draw thread wait until the test runs them (RunDeferred); timed tasks run when the
// test processes their queue. The bitmap fonts a test loaded are released before the window goes.
// Needs an X display (scripts/xvfb.sh).
#pragma once
#include "support/gui/GuiApp.h"

#include "gui/font/BitmapFont.h"

#include <functional>
#include <memory>

namespace guitest {

class RenderThreadTest : public GuiModuleTest {
protected:
    class PlainApp : public TApplication {
    public:
        int32_t Init() override { return 0; }
        int32_t RunOnce() override { return 0; }
        int32_t DrawFrame() override { return 0; }
    };

    void SetUp() override
    {
        GuiModuleTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        MyUtils::SetTimeSource(&clock);
        app = std::make_unique<PlainApp>();
        gui = new TAppGuiModule();
        gui->Register(app.get(), "GUI1", nullptr, -1);
        app->SetGui(gui);
    }
    void TearDown() override
    {
        if (app) {
            app->SetGui(nullptr);
            app->CloseModules();
            app.reset();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        GuiModuleTest::TearDown();
    }
    // Makes a window of w x h, runs the body, releases the fonts and closes the window, all on one
    // thread of its own.
    void OnRenderThread(const std::function<void()>& body, int w = kWidth, int h = kHeight)
    {
        struct Job {
            const std::function<void()>* body;
            TAppGuiModule* gui;
            int w, h;
        } job{&body, gui, w, h};
        SDL_Thread* thread = SDL_CreateThread(
            [](void* data) {
                auto* j = static_cast<Job*>(data);
                const int32_t made = j->gui->CreateWindow("component test", 0, 0, j->w, j->h,
                                                          SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN,
                                                          -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
                EXPECT_EQ(made, 0) << SDL_GetError();
                if (made == 0)
                    (*j->body)();
                BitmapFont::DeleteAll();
                j->gui->DestroyWindow();
                return 0;
            },
            "render", &job);
        SDL_WaitThread(thread, nullptr);
    }
    SDL_Renderer* Renderer() const { return gui->GetRenderer(); }
    // Clears the frame to opaque black.
    void ClearFrame()
    {
        SDL_SetRenderDrawColor(Renderer(), 0, 0, 0, 255);
        SDL_RenderClear(Renderer());
        SDL_SetRenderDrawColor(Renderer(), 0, 0, 0, 0);
    }
    // Runs the calls handed to the draw thread.
    void RunDeferred() { app->ExecuteDeferredDrawMethods(Renderer()); }

    MyUtils::ManualTimeSource clock{1000};
    std::unique_ptr<PlainApp> app;
    TAppGuiModule* gui = nullptr;
};

} // namespace guitest
