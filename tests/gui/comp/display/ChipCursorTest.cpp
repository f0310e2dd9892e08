// The chip cursor: frames cycling at their interval, hidden at a negative point while the frames
// still advance, nothing without frames, and the sprite form restarting its animation at each move.
#include "support/gui/comp/WidgetTest.h"

#include "FilledTexture.h"

#include "gui/comp/TCurrentChipSprite.h"
#include "gui/comp/TStyleSprite.h"

using namespace displaytest;
using guitest::operator<<;

namespace {

// Tests the chip cursor by reading back which frame it drew. The frames are plain fills of
// different colours, so FrameAt can turn one pixel of a capture into a frame number. Time comes
// from the fixture's clock, which the tests advance by hand between draws, so the frame sequence
// does not depend on real time. The last test uses the form built on a sprite and asks the sprite
// for its state instead of looking at pixels.
const SDL_Color kFrames[] = {{250, 0, 0, 255}, {0, 250, 0, 255}, {0, 0, 250, 255}};

// Gives the index of the frame whose colour lies within 4 of the pixel, or -1 for none. The
// cleared black background is 250 away from each frame in one channel, so it gives -1.
int FrameAt(const guitest::Shot& shot, int x, int y)
{
    const Colour c = shot.At(x, y);
    for (int i = 0; i < 3; ++i) {
        if (guitest::Near(c, Colour{kFrames[i].r, kFrames[i].g, kFrames[i].b, 255}, 4))
            return i;
    }
    return -1;
}

TEST_F(WidgetTest, CursorFramesCycleAtTheirInterval)
{
    WithTree([&] {
        TCurrentChipSprite cursor(40, 40, 100);
        for (const SDL_Color& c : kFrames)
            cursor.AddFrame(toolsupport::CreateFilledTexture(Renderer(), 40, 40, c));
        cursor.MoveTo(60, 50, 3, 4);
        EXPECT_EQ(cursor.GetCellColumn(), 3);
        std::vector<int> drawn;
        // The draws fall at 0, 60, 120 and so on up to 480 ms. The expected list fits a draw that
        // shows the current frame and then steps: 0 is shown at 0 ms, 1 at 60 and 120, 2 at 180
        // and 240.
        for (int step = 0; step < 9; ++step) {
            ClearFrame();
            cursor.Draw();
            const guitest::Shot shot = guitest::Capture(Renderer());
            drawn.push_back(FrameAt(shot, 60, 50));
            // A 40 x 40 frame centred on (60, 50) has its top left pixel at (40, 30), so (39, 29)
            // is just outside it.
            EXPECT_EQ(FrameAt(shot, 40, 30), drawn.back()) << "centred on the point";
            EXPECT_EQ(FrameAt(shot, 39, 29), -1);
            clock.Advance(60);
        }
        // The first draw advances at once; then each frame stays for two draws 60 ms apart (more
        // than 100 ms from one advance to the next).
        EXPECT_EQ(drawn, (std::vector<int>{0, 1, 1, 2, 2, 0, 0, 1, 1}));

        cursor.MoveTo(-100, -100, -1, -1);
        const int before = cursor.GetFrameIndex();
        ClearFrame();
        // 200 ms is more than the interval of 100, so this draw is due to step the frame even
        // though it shows nothing.
        clock.Advance(200);
        cursor.Draw();
        EXPECT_TRUE(guitest::RegionIs(guitest::Capture(Renderer()), SDL_Rect{0, 0, 160, 120}, kBlack));
        EXPECT_NE(cursor.GetFrameIndex(), before) << "hidden, still advancing";
    });
}

TEST_F(WidgetTest, CursorWithoutFramesDrawsNothing)
{
    WithTree([&] {
        TCurrentChipSprite cursor(40, 40, 100);
        // The point is a visible one, so the black picture comes from the missing frames and not
        // from hiding.
        cursor.MoveTo(60, 50, 0, 0);
        ClearFrame();
        cursor.Draw();
        EXPECT_TRUE(guitest::RegionIs(guitest::Capture(Renderer()), SDL_Rect{0, 0, 160, 120}, kBlack));
    });
}

TEST_F(WidgetTest, SpriteCursorRestartsAtEachMove)
{
    WithTree([&] {
        TCurrentChipSprite cursor(100, 100, MyUtils::GetResourcePath() + "glow.png");
        TStyleSprite* sprite = cursor.GetSprite();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->GetName(), "CurrentChipSprite");
        EXPECT_FALSE(sprite->isVisible()) << "the widget part starts hidden";
        EXPECT_EQ(cursor.GetFrameInterval(), 40);
        cursor.MoveTo(80, 60, 1, 1);
        EXPECT_TRUE(sprite->isVisible());
        // The sprite is 100 x 100, so centring it on (80, 60) puts its corner at 80 - 50 = 30 and
        // 60 - 50 = 10.
        EXPECT_EQ(sprite->GetX(), 30);
        EXPECT_EQ(sprite->GetY(), 10);
        for (int i = 0; i < 5; ++i) {
            cursor.Draw();
            clock.Advance(100);
        }
        // The loop ends by advancing the clock, so one more draw is needed for that last step to
        // count.
        cursor.Draw();
        EXPECT_GT(sprite->GetCurrentFrame(), 0);
        cursor.MoveTo(90, 60, 2, 1);
        EXPECT_EQ(sprite->GetCurrentFrame(), 0);
        cursor.MoveTo(-100, -100, -1, -1);
        EXPECT_FALSE(sprite->isVisible());
    });
}

} // namespace
