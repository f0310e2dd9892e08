// The GUI module in a running application with a real window (Xvfb): frames, states, drawing
// order and pixels.
#include "support/fwk/WaitFor.h"
#include "support/gui/GuiApp.h"

using namespace guitest;

namespace {

TEST_F(GuiModuleTest, ChildAlphaIsTheProductAndPositionsAreRelative)
{
    GuiApp app;
    Solid* parent = nullptr;
    Solid* child = nullptr;
    Rgba parentPixel{}, childPixel{}, outside{}, movedChild{};
    int childAlphaAfter = -1;
    app.guiStarted = [&](TestGui& gui) {
        parent = new Solid(20, 10, 40, 40, "parent");
        child = new Solid(50, 30, 10, 10, "child");   // relative: drawn at (70, 40)
        gui.AddComponent(parent);
        parent->AddChild(child);
        parent->SetAlpha(128);
        child->SetAlpha(200);
    };
    app.script = {
        [&](TestGui& gui) {
            parentPixel = gui.Pixel(25, 15);
            childPixel = gui.Pixel(72, 42);
            outside = gui.Pixel(5, 5);
            childAlphaAfter = child->GetAlpha();
            parent->SetX(0);
        },
        [&](TestGui& gui) { movedChild = gui.Pixel(52, 42); },
    };
    ASSERT_EQ(app.Init(), 0);
    app.Run();
    EXPECT_NEAR(parentPixel.r, 128, 1);
    EXPECT_NEAR(childPixel.r, 100, 1);   // 200 x 128 / 255, truncated
    EXPECT_EQ(outside.r, 0);
    EXPECT_EQ(childAlphaAfter, 200);
    EXPECT_NEAR(movedChild.r, 100, 1);   // the child followed its parent
}

TEST_F(GuiModuleTest, NegativeAngleDrawsUnturnedPositiveTurns)
{
    GuiApp app;
    Solid* bar = nullptr;
    Rgba unturnedEnd{}, turnedEnd{}, turnedCentre{};
    app.guiStarted = [&](TestGui& gui) {
        bar = new Solid(40, 55, 80, 10, "bar");
        gui.AddComponent(bar);
        bar->SetAngle(-30);
    };
    app.script = {
        [&](TestGui& gui) {
            unturnedEnd = gui.Pixel(115, 60);
            bar->SetAngle(90);
        },
        [&](TestGui& gui) {
            turnedEnd = gui.Pixel(115, 60);
            turnedCentre = gui.Pixel(80, 90);   // a vertical bar through the centre (80, 60)
        },
    };
    ASSERT_EQ(app.Init(), 0);
    app.Run();
    EXPECT_EQ(unturnedEnd.r, 255);
    EXPECT_EQ(turnedEnd.r, 0);
    EXPECT_EQ(turnedCentre.r, 255);
}

TEST_F(GuiModuleTest, FadeTurnsAroundOnTheTimeSeam)
{
    MyUtils::ManualTimeSource clock(50000);
    MyUtils::SetTimeSource(&clock);
    GuiApp app;
    Solid* panel = nullptr;
    std::vector<int> seen;
    bool shownAtEnd = true;
    app.guiStarted = [&](TestGui& gui) {
        panel = new Solid(0, 0, 30, 30, "panel");
        gui.AddComponent(panel);
        panel->SetVisible(false);
    };
    auto sample = [&](TestGui& gui) { seen.push_back(gui.Pixel(10, 10).r); };
    // Frames follow the clock: a step that does not move it a whole period on asks for the next one.
    app.script = {
        [&](TestGui& gui) { panel->FadeIn(); gui.RequestFrame(); },
        [&](TestGui& gui) { sample(gui); clock.SetTicks(50200); },
        [&](TestGui& gui) { sample(gui); panel->FadeOut(); gui.RequestFrame(); },
        [&](TestGui& gui) { sample(gui); clock.SetTicks(50300); },
        [&](TestGui& gui) { sample(gui); clock.SetTicks(50400); },
        [&](TestGui& gui) { sample(gui); clock.SetTicks(50401); gui.RequestFrame(); },
        [&](TestGui& gui) { sample(gui); shownAtEnd = panel->IsShown(); gui.RequestFrame(); },
    };
    ASSERT_EQ(app.Init(), 0);
    app.Run();
    ASSERT_EQ(seen.size(), 6u);
    std::vector<int> expected{0, 102, 102, 51, 0, 0};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], 1) << "sample " << i;
    EXPECT_FALSE(shownAtEnd);
    EXPECT_EQ(panel == nullptr, false);
}

TEST_F(GuiModuleTest, BeforeRunningOnlyTheLoadingComponentAndNoQueuedWork)
{
    GuiApp app;
    Counts loading, normal;
    int deferredState = -1;
    int actionState = -1;
    app.beforeLoad = [&](GuiApp& a) {
        a.gui->SetLoadingComponent(new Counter("loading", loading));
        a.gui->AddComponent(new Counter("normal", normal));
        a.DeferToDraw([&] { deferredState = gApplication->GetState(); });
        a.AddActionListener("DrawQueue",
                            new wsfwk_sdl2::TahLambda([&](const std::string&, void*) { actionState = gApplication->GetState(); }),
                            wsfwk_sdl2::AHT_DRAW);
        a.PostAction("DrawQueue", nullptr, wsfwk_sdl2::AHT_ANY);
    };
    // State 4 waits until the loading picture has been drawn at least once.
    app.onRun = [&] {
        EXPECT_TRUE(stationtest::WaitFor([&] { return loading.draws.load() > 0; }))
            << "waited for the loading picture to be drawn";
    };
    int loadingUpdatesWhileRunning = -1;
    int normalLogic = 0;
    app.script = {
        [&](TestGui& gui) {
            loadingUpdatesWhileRunning = loading.updates.load();
            // The main loop runs the GUI logic on its own thread: the next step waits for its pass.
            gui.waitFor = [&] { return normal.logics.load() > 0; };
        },
        [&](TestGui&) {
            EXPECT_EQ(loading.updates.load(), loadingUpdatesWhileRunning);   // not drawn once running
            normalLogic = normal.logics.load();
        },
    };
    ASSERT_EQ(app.Init(), 0);
    EXPECT_EQ(app.GetState(), AS::AS_GUI_LOADED);
    app.Run();
    EXPECT_GT(loadingUpdatesWhileRunning, 0);
    EXPECT_GT(loading.draws.load(), 0);
    EXPECT_EQ(normal.firstUpdateState.load(), AS::AS_RUNNING);
    EXPECT_EQ(deferredState, AS::AS_RUNNING);
    EXPECT_EQ(actionState, AS::AS_RUNNING);
    EXPECT_GE(normalLogic, 1);   // the main loop ran the GUI logic
}

TEST_F(GuiModuleTest, EscapeKeyEndsTheRunThroughRunOnce)
{
    GuiApp app;
    size_t escapeStep = 0;
    app.script = {[&](TestGui&) { gApplication->Quit(); }};
    // Long script tail: the Escape key, not the script's end, must close the application.
    for (int i = 0; i < 500; ++i)
        app.script.push_back([&](TestGui& gui) { escapeStep = gui.step; });
    ASSERT_EQ(app.Init(), 0);
    // RunOnce ended the loop with 1; a frame drawn after the close may add the draw thread's 1.
    int32_t result = app.Run();
    EXPECT_TRUE(result == 1 || result == -1) << result;
    EXPECT_LT(escapeStep, 500u);
    EXPECT_EQ(app.GetState(), AS::AS_FINISHED);
}

TEST_F(GuiModuleTest, LoadPlacesTheWindowOnTheClampedDisplay)
{
    GuiApp app;
    int screenIndex = 0;
    SDL_Rect dst{};
    app.placeOnDisplay = true;
    app.beforeLoad = [](GuiApp& a) {
        a.GetOrSet("SCREEN_INDEX", "7", "Screen index", "Index of screen on which the app will be shown.", 137, true);
    };
    app.script = {[&](TestGui& gui) {
        screenIndex = gui.GetScreenIndex();
        dst = gui.GetDstRect();
    }};
    ASSERT_EQ(app.Init(), 0);
    app.Run();
    ASSERT_FALSE(TAppGuiModule::Displays().empty());
    EXPECT_EQ(screenIndex, static_cast<int>(TAppGuiModule::Displays().size()));
    EXPECT_EQ(dst.w, TAppGuiModule::Displays().back().w);   // resized to the display
}

} // namespace
