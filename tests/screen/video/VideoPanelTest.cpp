// The video panel around a control on clips written at test time: the size toggle (the panel
// jumps between its home and zoom rectangles while the control glides in its 20 runs), a failed
// load that hides and disables everything, and a reload with no source that restarts the current
// film at its beginning without closing it. Pictures are taken on the manual clock, without a window.
#include "screen/panels/TVideoControl2.h"
#include "screen/panels/TVideoPanel.h"

#include "gui/comp/TStyleButton2.h"
#include "support/fwk/BareApp.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/screen/VideoClip.h"

#include <gtest/gtest.h>

#include <guichan/actionevent.hpp>
#include <guichan/widgets/container.hpp>

#include <string>
#include <vector>

namespace {

using stationtest::WaitFor;

// Members are built in the order they are declared and go in reverse, so the container goes first
// and the clock last. The panels are locals of the tests and are gone before any of them.
class VideoPanelTest : public ::testing::Test {
protected:
    void SetUp() override { top.setSize(800, 600); }

    std::string Clip(const std::string& name, int frames)
    {
        videotest::ClipFormat clipFormat;
        clipFormat.frames = frames;
        const std::string path = dir / name;
        EXPECT_EQ(videotest::WriteClip(path, clipFormat), "") << path;
        return path;
    }
    // Sends the size toggle's event straight to the panel, then runs the posted actions and after
    // them the queue of the main handler, so that what the touch set off has happened before the
    // test looks at the rectangles.
    void Touch(TVideoPanel& panel)
    {
        panel.action(gcn::ActionEvent(panel.GetToggleButton(), "btnToggleVideoSize"));
        app.ProcessPostedActions();
        app.ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    }
    static std::vector<int> Rect(const gcn::Widget& w) { return {w.getX(), w.getY(), w.getWidth(), w.getHeight()}; }
    static std::vector<int> Rect(const TVideoControl2& c)
    {
        return {c.GetX(), c.GetY(), c.GetWidth(), c.GetHeight()};
    }
    // Presents one picture (bounded wait for the decoder); the play clock of what was shown, or -1.
    int NextPicture(TVideoControl2& control)
    {
        // Present can answer false, so a try may pass without a picture and leave the clock 16
        // further for the next one. After 500 tries, 8000 on the clock, the answer is -1. A
        // decoder at its end stops the wait at once, so a finished film does not cost 2000 a try.
        for (int tries = 0; tries < 500; ++tries) {
            WaitFor([&] { return control.GetQueuedPictures() > 0 || control.IsDecoderAtEnd(); }, 2000);
            clock.Advance(16);
            if (control.Present())
                return control.GetPlayClock();
        }
        return -1;
    }

    MyUtils::InstalledClock clock;
    stationtest::CapturedLog log;
    stationtest::BareApp app;
    stationtest::TempDir dir;
    gcn::Container top;
};

TEST_F(VideoPanelTest, SizeToggleJumpsThePanelWhileTheControlGlides)
{
    TVideoPanel panel(&top, 0, 0, 800, 600);
    EXPECT_TRUE(panel.IsLoadFailed()) << "before any load";
    // Before the first LoadVideo the panel has no control: a reload with an empty name answers 0,
    // and a touch passes without creating one.
    EXPECT_EQ(panel.ReloadVideo(""), 0) << "no control: a restart only answers";
    Touch(panel);
    EXPECT_EQ(panel.GetVideoControl(), nullptr);

    ASSERT_EQ(panel.LoadVideo(Clip("cam.mp4", 10), 100, 50, 400, 300), 0);
    EXPECT_FALSE(panel.IsLoadFailed());
    EXPECT_EQ(Rect(panel), (std::vector<int>{100, 50, 400, 300}));
    EXPECT_EQ(Rect(*panel.GetToggleButton()), (std::vector<int>{0, 0, 400, 300}));
    panel.SetBlackBackground();
    panel.SetZoomRect(0, 0, 800, 600);
    EXPECT_FALSE(panel.IsBlackBackground()) << "a zoom rectangle clears the black background";
    TVideoControl2& control = *panel.GetVideoControl();

    Touch(panel);
    EXPECT_EQ(Rect(panel), (std::vector<int>{0, 0, 800, 600})) << "the panel jumps to the zoom rectangle";
    EXPECT_EQ(panel.GetToggleButton()->getWidth(), 800);
    EXPECT_EQ(panel.GetToggleButton()->getHeight(), 600);
    EXPECT_TRUE(control.IsZoomed());
    EXPECT_EQ(Rect(control), (std::vector<int>{100, 50, 400, 300})) << "the control moves in runs, not at once";
    // Each Resize is one run of the glide; after kZoomSteps of them the control must stand exactly
    // on the target, with no rounding left over.
    for (int i = 0; i < TVideoControl2::kZoomSteps; ++i)
        control.Resize();
    EXPECT_EQ(Rect(control), (std::vector<int>{0, 0, 800, 600}));

    Touch(panel);
    EXPECT_EQ(Rect(panel), (std::vector<int>{100, 50, 400, 300})) << "the second touch: home at once";
    EXPECT_FALSE(control.IsZoomed());
    control.Resize();
    EXPECT_NE(Rect(control), (std::vector<int>{100, 50, 400, 300}));
    // Counts from 1 because one run was already made above; a full kZoomSteps here would hide a
    // glide that ends one run late.
    for (int i = 1; i < TVideoControl2::kZoomSteps; ++i)
        control.Resize();
    EXPECT_EQ(Rect(control), (std::vector<int>{100, 50, 400, 300}));

    panel.DisableSizeToggle();
    Touch(panel);
    EXPECT_EQ(Rect(panel), (std::vector<int>{100, 50, 400, 300})) << "the toggle is off";
    EXPECT_FALSE(control.IsZoomed());
    panel.action(gcn::ActionEvent(panel.GetToggleButton(), "btnOther"));
    EXPECT_FALSE(control.IsZoomed());
}

TEST_F(VideoPanelTest, AFailedLoadHidesAndDisablesThePanelAndItsToggle)
{
    TVideoPanel panel(&top, 0, 0, 800, 600);
    ASSERT_EQ(panel.LoadVideo(Clip("film.mp4", 10), 10, 20, 320, 240), 0);
    // Gives the later touch a place to zoom to, so that the panel staying at its home rectangle
    // shows that the toggle is off.
    panel.SetZoomRect(0, 0, 800, 600);
    // Shown before the failing load, so that the hidden control afterwards is a change the failure
    // made; a good load alone leaves the control hidden too, as the end of the test shows.
    panel.Show();
    EXPECT_TRUE(panel.GetVideoControl()->GetVisible());

    // The second load (a missing file) goes to the same control, at its own rectangle.
    EXPECT_EQ(panel.ReloadVideo(dir / "missing.mp4"), -1);
    EXPECT_TRUE(panel.IsLoadFailed());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(panel.isEnabled());
    EXPECT_FALSE(panel.GetToggleButton()->isVisible());
    EXPECT_FALSE(panel.IsSizeToggleEnabled());
    EXPECT_FALSE(panel.GetVideoControl()->GetVisible());
    EXPECT_FALSE(panel.GetVideoControl()->IsLoaded());
    Touch(panel);
    EXPECT_FALSE(panel.GetVideoControl()->IsZoomed()) << "a touch after a failed load";
    EXPECT_EQ(Rect(panel), (std::vector<int>{10, 20, 320, 240}));

    // A good load afterwards shows the panel and its toggle again.
    EXPECT_EQ(panel.ReloadVideo(dir / "film.mp4"), 0);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_TRUE(panel.IsSizeToggleEnabled());
    EXPECT_FALSE(panel.GetVideoControl()->GetVisible()) << "a load leaves the control hidden until shown";
}

TEST_F(VideoPanelTest, AReloadWithoutSourceRestartsTheLoopingFilmAtItsBeginning)
{
    TVideoPanel panel(&top, 0, 0, 800, 600);
    const std::string film = Clip("JackpotWin.mp4", 50);
    // Muted while there is no control yet; the panel has to keep the setting and hand it to the
    // control that LoadVideo makes.
    panel.Mute();
    ASSERT_EQ(panel.LoadVideo(film, 0, 0, 800, 600), 0);
    panel.SetLooping();
    TVideoControl2& control = *panel.GetVideoControl();
    EXPECT_TRUE(control.IsMuted());
    panel.Show();
    int shown = -1;
    // Twenty pictures 40 apart carry the play clocks 0, 40 and so on up to 760, so the last is 19
    // * 40; a skipped picture would give a higher value.
    for (int i = 0; i < 20; ++i)
        shown = NextPicture(control);
    EXPECT_EQ(shown, 19 * 40) << "one picture per drawn frame";

    EXPECT_EQ(panel.ReloadVideo(""), 0);
    EXPECT_EQ(panel.GetVideoControl(), &control);
    EXPECT_TRUE(control.IsLoaded()) << "a restart does not close the film";
    EXPECT_EQ(control.GetSource(), film);
    // Going on without a restart would show 800 next; 0 and then 40 prove that pictures decoded
    // ahead before the restart are not shown.
    EXPECT_EQ(NextPicture(control), 0) << "the film starts again at its beginning";
    EXPECT_EQ(NextPicture(control), 40);
    // One line for the first start and one for the restart. The film has 50 pictures and at most
    // 20 were shown in a row, so looping adds no start of its own.
    EXPECT_EQ(log.Count("[AVI] Start playing video JackpotWin.mp4"), 2);
}

} // namespace
