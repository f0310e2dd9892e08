// The frame step as a player feels it, in a running application on the test's clock (which only
// the test moves): a press is answered by a frame at once, without the period having passed; an
// unchanged screen is composed but not drawn again, and each change is drawn once (counted where
// the frames reach the window); the main loop reads input while the draw thread composes under
// the GUI lock; a flipped screen is drawn turned. A screen composed on marked changes only is not
// composed at all while idle, once per marked change, in every step while an animation runs, and
// shows a change nobody marked within the quiet interval.
#include "support/fwk/WaitFor.h"
#include "support/gui/GuiApp.h"

#include "fwk/platform/ScreenChanges.h"
#include "fwk/platform/TCanvas.h"

#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace guitest;
using wsfwk_sdl2::TCanvas;

namespace {

constexpr uint32_t kStart = 70000;

// A GUI module that turns a marker on and off with each mouse press it is offered and notes the
// marker's pixel of every frame it presents.
class PressGui : public TestGui {
public:
    int32_t Ioctl(uint32_t code, uint64_t data) override
    {
        if (code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT || data == 0)
            return 0;
        const auto* event = reinterpret_cast<const SDL_Event*>(static_cast<uintptr_t>(data));
        if (event->type == SDL_MOUSEBUTTONDOWN && marker != nullptr)
            marker->SetVisible(!marker->IsShown());
        if (event->type == SDL_MOUSEBUTTONDOWN || event->type == SDL_KEYDOWN)
            ++handed;
        return 0;
    }
    void BeforePresent() override { markerPixel = Pixel(probeX, probeY).r; }
    // Main thread: the window was exposed or resized; its next frame is drawn whatever changed.
    void OnWindowSizeChanged() override
    {
        ++windowRedraws;
        TestGui::OnWindowSizeChanged();
    }

    Solid* marker = nullptr;
    int probeX = 25;
    int probeY = 25;
    std::atomic<int> markerPixel{-1};
    std::atomic<int> handed{0};
    std::atomic<uint64_t> windowRedraws{0};
};

// A component whose update can be held, so that the draw thread stays in its composing (and in
// the GUI lock) until the test lets it go.
class HeldUpdate : public TGuiComponent {
public:
    HeldUpdate() : TGuiComponent(nullptr, 0, 0, 1, 1, "held") {}
    void Update() override
    {
        std::unique_lock<std::mutex> lock(mutex);
        inUpdate = holding;
        changed.notify_all();
        changed.wait(lock, [this] { return !holding; });
        inUpdate = false;
    }
    void Hold()
    {
        std::lock_guard<std::mutex> lock(mutex);
        holding = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            holding = false;
        }
        changed.notify_all();
    }
    bool WaitInUpdate()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [this] { return inUpdate; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool inUpdate = false;
};

// A component that fills its box with a shade the test changes without marking anything, as a
// widget that keeps its own state would.
class UnmarkedShade : public TGuiComponent {
public:
    UnmarkedShade() : TGuiComponent(nullptr, 60, 60, 10, 10, "unmarked") {}
    void Draw() override
    {
        SDL_Renderer* renderer = GetGuiRenderer();
        SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(shade.load()), 0, 0, 255);
        TCanvas::FillRect(renderer, &mDstRect);
    }
    std::atomic<int> shade{40};
};

class FrameStepTest : public GuiModuleTest {
protected:
    void SetUp() override
    {
        GuiModuleTest::SetUp();
        if (IsSkipped())
            return;
        MyUtils::SetTimeSource(&clock);
        app.makeGui = [] { return new PressGui(); };
        app.guiStarted = [this](TestGui& gui) {
            gui.AddComponent(new Solid(0, 0, kWidth, kHeight, "background", SDL_Color{0, 0, 80, 255}));
            auto* press = static_cast<PressGui*>(&gui);
            press->marker = new Solid(20, 20, 10, 10, "marker", SDL_Color{255, 0, 0, 255});
            gui.AddComponent(press->marker);
            press->marker->SetVisible(false);
            held = new HeldUpdate();
            gui.AddComponent(held);
            unmarked = new UnmarkedShade();
            gui.AddComponent(unmarked);
        };
        // The script waits (frame after frame, however many) until the test is done.
        app.script = {[](TestGui&) {}};
        app.beforeLoad = [this](GuiApp& a) {
            a.gui->waitFor = [this] { return done.load(); };
            a.gui->maxWaitFrames = INT_MAX;
        };
    }
    // Runs the application with body on a thread of its own once it is running; the Escape key
    // ends it afterwards.
    void Run(const std::function<void(PressGui&)>& body)
    {
        std::thread runner([&] {
            if (app.WaitForStateFor(AS::AS_RUNNING, 30000))
                body(*static_cast<PressGui*>(app.gui));
            else
                ADD_FAILURE() << "the application never ran";
            done = true;
            app.Quit();
        });
        ASSERT_EQ(app.Init(), 0);
        app.Run();
        runner.join();
    }
    // Moves the clock on by a whole period and waits until a frame step ran on it (composed or not).
    bool Step(PressGui& gui)
    {
        const uint64_t steps = gui.GetFrameSteps();
        clock.Advance(1000 / gui.GetFrameRate() + 1);
        return stationtest::WaitFor([&] { return gui.GetFrameSteps() > steps; }, 5000);
    }
    // Frames composed and presented over a stretch of the test.
    struct Tally {
        uint64_t composed = 0;
        uint64_t presented = 0;
    };
    static Tally Since(PressGui& gui, const Tally& before)
    {
        return {gui.GetFramesComposed() - before.composed, gui.GetFramesPresented() - before.presented};
    }
    static Tally Now(PressGui& gui) { return {gui.GetFramesComposed(), gui.GetFramesPresented()}; }
    // Steps until a frame step draws nothing (on marks: composes nothing): the start's own frames
    // are over.
    bool Settle(PressGui& gui)
    {
        for (int i = 0; i < 100; ++i) {
            const uint64_t presented = gui.GetFramesPresented();
            const uint64_t composed = gui.GetFramesComposed();
            if (!Step(gui))
                return false;
            if (gui.GetFramesPresented() == presented &&
                (!gui.GetComposeOnMarks() || gui.GetFramesComposed() == composed))
                return true;
        }
        return false;
    }
    void Press()
    {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 25;
        e.button.y = 25;
        SDL_PushEvent(&e);
    }

    MyUtils::ManualTimeSource clock{kStart};
    GuiApp app;
    HeldUpdate* held = nullptr;
    UnmarkedShade* unmarked = nullptr;
    std::atomic<bool> done{false};
};

TEST_F(FrameStepTest, APressIsAnsweredByAFrameWithoutWaitingForThePeriod)
{
    Run([&](PressGui& gui) {
        ASSERT_TRUE(Settle(gui));
        const uint32_t ticks = clock.Ticks();
        const uint64_t presented = gui.GetFramesPresented();
        EXPECT_NE(gui.markerPixel.load(), 255);
        Press();
        ASSERT_TRUE(stationtest::WaitFor([&] { return gui.GetFramesPresented() > presented; }))
            << "no frame answered the press";
        EXPECT_EQ(clock.Ticks(), ticks) << "the frame came without the clock moving";
        EXPECT_TRUE(stationtest::WaitFor([&] { return gui.markerPixel.load() == 255; }))
            << "the frame after the press shows the marker";
    });
}

TEST_F(FrameStepTest, AnUnchangedScreenIsNotDrawnAgainAndEachChangeOnce)
{
    // The X server may ask for the window to be drawn again (exposed) at any time: such a frame is
    // allowed on top of what the test changes, nothing else is.
    Run([&](PressGui& gui) {
        ASSERT_TRUE(Settle(gui));
        const TCanvas::Counts before = TCanvas::GetCounts();
        const uint64_t presented = gui.GetFramesPresented();
        const uint64_t redraws = gui.windowRedraws.load();
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(Step(gui));
        EXPECT_LE(gui.GetFramesPresented() - presented, gui.windowRedraws.load() - redraws)
            << "nothing changed, nothing drawn";

        for (int change = 1; change <= 3; ++change) {
            // A frame of the last change (or an expose) still on its way is presented first, so
            // that it is not counted as this change's.
            ASSERT_TRUE(Settle(gui));
            const uint64_t presentedBefore = gui.GetFramesPresented();
            const uint64_t redrawsBefore = gui.windowRedraws.load();
            app.LockGui();
            gui.marker->SetVisible(change % 2 == 1);
            gui.marker->SetX(20 + change);
            app.UnlockGui();
            ASSERT_TRUE(Step(gui));
            ASSERT_TRUE(Step(gui));
            const uint64_t drawn = gui.GetFramesPresented() - presentedBefore;
            EXPECT_GE(drawn, 1u) << "change " << change;
            EXPECT_LE(drawn, 1u + (gui.windowRedraws.load() - redrawsBefore)) << "change " << change;
        }
        EXPECT_EQ(TCanvas::GetCounts().presents - before.presents, gui.GetFramesPresented() - presented)
            << "every present is one of the GUI module's frames";
        EXPECT_GT(TCanvas::GetCounts().replayedCommands, before.replayedCommands);
    });
}

TEST_F(FrameStepTest, InputIsReadWhileTheDrawThreadComposes)
{
    Run([&](PressGui& gui) {
        ASSERT_TRUE(Settle(gui));
        held->Hold();
        clock.Advance(1000 / gui.GetFrameRate() + 1);
        ASSERT_TRUE(held->WaitInUpdate()) << "the frame step never composed";
        // The draw thread is in its composing and has the GUI lock.
        const bool lockFree = app.TryLockDraw(0);
        if (lockFree)
            app.UnlockGui();
        EXPECT_FALSE(lockFree);
        const uint64_t read = app.GetEventsRead();
        const int handed = gui.handed.load();
        app.PushKeyEvent(true, SDLK_a, 0);
        EXPECT_TRUE(stationtest::WaitFor([&] { return app.GetEventsRead() > read; }))
            << "the main loop did not read the key while the draw thread had the GUI lock";
        EXPECT_EQ(gui.handed.load(), handed) << "handed to the modules without the GUI lock";
        held->Release();
        EXPECT_TRUE(stationtest::WaitFor([&] { return gui.handed.load() > handed; }))
            << "the key never reached the modules";
    });
}

TEST_F(FrameStepTest, AFlippedScreenIsDrawnTurned)
{
    Run([&](PressGui& gui) {
        ASSERT_TRUE(Settle(gui));
        app.LockGui();
        gui.marker->SetVisible(true);
        // Where the marker's middle lands when the picture is turned by half a turn.
        gui.probeX = kWidth - 1 - 25;
        gui.probeY = kHeight - 1 - 25;
        gui.SetFlipped(true);
        app.UnlockGui();
        ASSERT_TRUE(Step(gui));
        // The step's frame is composed; it is presented right after.
        EXPECT_TRUE(stationtest::WaitFor([&] { return gui.markerPixel.load() == 255; }))
            << "the marker is drawn at the turned place";
    });
}

// ---- a screen composed on marked changes only ----------------------------------------------------

TEST_F(FrameStepTest, OnMarksAnIdleScreenIsNotComposedAndEachMarkedChangeOnce)
{
    Run([&](PressGui& gui) {
        gui.SetComposeOnMarks(true);
        ASSERT_TRUE(Settle(gui));
        Solid* marker = gui.marker;
        // Each change is set under the GUI lock, as the main loop's logic sets it; a setter that
        // keeps the value changes nothing.
        struct Change {
            const char* what;
            std::function<void()> apply;
            bool changes;
        };
        const std::vector<Change> changes = {
            {"shown", [&] { marker->SetVisible(true); }, true},
            {"shown again", [&] { marker->Show(); }, false},
            {"moved", [&] { marker->SetX(marker->GetX() + 3); }, true},
            {"moved to where it is", [&] { marker->SetX(marker->GetX()); }, false},
            {"alpha", [&] { marker->SetAlpha(128); }, true},
            {"same alpha", [&] { marker->SetAlpha(128); }, false},
            {"resized", [&] { marker->SetWidth(marker->GetWidth() + 4); }, true},
            {"brought to front", [&] { gui.BringToFront(marker); }, true},
            {"hidden", [&] { marker->Hide(); }, true},
        };
        for (const Change& change : changes) {
            const uint64_t redraws = gui.windowRedraws.load();
            const Tally before = Now(gui);
            app.LockGui();
            change.apply();
            app.UnlockGui();
            ASSERT_TRUE(Step(gui)) << change.what;
            const Tally changed = Since(gui, before);
            if (change.changes) {
                EXPECT_GE(changed.composed, 1u) << change.what;
                EXPECT_GE(changed.presented, 1u) << change.what;
            }

            // Idle steps (all of them well within the quiet interval) compose nothing. A window
            // exposure is drawn whatever changed; the X server may send one late (a loaded
            // machine), and the frame it asks for may come in the step after it was counted, so
            // exposures are counted over the change and its idle steps together.
            const Tally idleBefore = Now(gui);
            for (int i = 0; i < 4; ++i)
                ASSERT_TRUE(Step(gui));
            const Tally all = Since(gui, before);
            const Tally idle = Since(gui, idleBefore);
            const uint64_t exposed = gui.windowRedraws.load() - redraws;
            const uint64_t expected = change.changes ? 1u : 0u;
            EXPECT_LE(all.composed, expected + exposed) << change.what << ": composed once, idle steps nothing";
            EXPECT_LE(all.presented, expected + exposed) << change.what;
            EXPECT_EQ(idle.presented, idle.composed) << "after " << change.what;
        }
    });
}

TEST_F(FrameStepTest, OnMarksAFadeKeepsTheScreenLiveUntilItsEnd)
{
    Run([&](PressGui& gui) {
        gui.SetComposeOnMarks(true);
        ASSERT_TRUE(Settle(gui));
        const uint32_t period = 1000 / gui.GetFrameRate() + 1;
        app.LockGui();
        gui.marker->FadeIn();
        app.UnlockGui();
        const uint32_t fadeEnd = clock.Ticks() + static_cast<uint32_t>(TGuiComponent::kFadeMs);
        const uint64_t stepsBefore = gui.GetFrameSteps();
        const Tally before = Now(gui);
        // Every step of the fade is composed and shows another alpha.
        while (static_cast<int32_t>(clock.Ticks() + period - fadeEnd) < 0)
            ASSERT_TRUE(Step(gui));
        const uint64_t steps = gui.GetFrameSteps() - stepsBefore;
        const Tally fading = Since(gui, before);
        EXPECT_GE(steps, static_cast<uint64_t>(TGuiComponent::kFadeMs / period) - 1);
        EXPECT_EQ(fading.composed, steps) << "a step of the fade was not composed";
        EXPECT_GE(fading.presented + 1, steps) << "a step of the fade was not drawn";

        // Past the end, the last alpha is drawn and then nothing is composed.
        ASSERT_TRUE(Step(gui));
        ASSERT_TRUE(Step(gui));
        EXPECT_FALSE(gui.marker->IsFadingIn());
        const Tally after = Now(gui);
        const uint64_t redraws = gui.windowRedraws.load();
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(Step(gui));
        EXPECT_LE(Since(gui, after).composed, gui.windowRedraws.load() - redraws) << "the fade is over";
    });
}

TEST_F(FrameStepTest, OnMarksAChangeNobodyMarkedIsShownLateNotNever)
{
    Run([&](PressGui& gui) {
        gui.SetComposeOnMarks(true);
        const uint32_t period = 1000 / gui.GetFrameRate() + 1;
        const int bound = static_cast<int>(TAppGuiModule::kQuietComposeMs / period) + 2;
        // A window exposure (which the X server of a loaded machine may send late) is composed at
        // once and may show the change before the quiet compose finds it; an attempt during which
        // one came proves nothing and is made again with new shades.
        for (int attempt = 0; attempt < 5; ++attempt) {
            ASSERT_TRUE(Settle(gui));
            const uint64_t redraws = gui.windowRedraws.load();
            const uint64_t unmarkedBefore = gui.GetUnmarkedChanges();
            const Tally before = Now(gui);
            unmarked->shade = 200 - attempt;
            int steps = 0;
            while (Since(gui, before).presented == 0 && steps < bound) {
                ASSERT_TRUE(Step(gui));
                ++steps;
            }
            const Tally shown = Since(gui, before);
            const uint64_t unmarkedFound = gui.GetUnmarkedChanges() - unmarkedBefore;

            // A frame of that change still on its way is let through first (a step that shows
            // nothing new; a few steps at most, well inside the live moment).
            for (int i = 0; i < 5; ++i) {
                const uint64_t presented = gui.GetFramesPresented();
                ASSERT_TRUE(Step(gui));
                if (gui.GetFramesPresented() == presented)
                    break;
            }

            // Such a change keeps the screen live for a moment: the next one is shown in the next step.
            const Tally live = Now(gui);
            unmarked->shade = 120 - attempt;
            ASSERT_TRUE(Step(gui));
            const Tally next = Since(gui, live);
            if (gui.windowRedraws.load() != redraws)
                continue;
            EXPECT_GT(shown.presented, 0u) << "the change was never shown";
            EXPECT_EQ(unmarkedFound, 1u);
            EXPECT_EQ(next.presented, 1u) << "the screen was not kept live";
            return;
        }
        ADD_FAILURE() << "a window exposure came during every attempt";
    });
}

TEST_F(FrameStepTest, OnMarksAPressIsAnsweredByAFrameWithoutWaitingForThePeriod)
{
    Run([&](PressGui& gui) {
        gui.SetComposeOnMarks(true);
        ASSERT_TRUE(Settle(gui));
        const uint32_t ticks = clock.Ticks();
        const uint64_t presented = gui.GetFramesPresented();
        Press();
        ASSERT_TRUE(stationtest::WaitFor([&] { return gui.GetFramesPresented() > presented; }))
            << "no frame answered the press";
        EXPECT_EQ(clock.Ticks(), ticks) << "the frame came without the clock moving";
        EXPECT_TRUE(stationtest::WaitFor([&] { return gui.markerPixel.load() == 255; }));
    });
}

} // namespace
