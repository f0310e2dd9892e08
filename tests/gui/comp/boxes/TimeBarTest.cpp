// The time bar: clamped percentages, the eased steps towards the target (half at frame 42, full
// at frame 412), and which part the cover image covers from either side.
#include "support/gui/comp/WidgetTest.h"

#include "FilledTexture.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/gcn/SDLTexture.h"

namespace {

using TimeBarTest = displaytest::WidgetTest;

// The first calls check the clamp at both ends: 150 becomes 100 and -5 becomes 0. The easing is
// then checked against its formula, where each Advance closes a sixtieth of the remaining gap, so
// after n frames from 0 the gap to 100 is 100 * (59/60)^n. That drops to 50 or less at n = 42 and
// below 0.1 at n = 412.
TEST_F(TimeBarTest, PercentagesAreClampedAndEased)
{
    TStyleTimeBar bar;
    bar.SetPercent(150, false);
    EXPECT_EQ(bar.GetTargetPercent(), 100);
    bar.SetPercent(-5, true);
    EXPECT_EQ(bar.GetTargetPercent(), 0);
    // With false the shown value jumps to 0 at once; the eased call before it moved only the
    // target. The first step below is 100/60 only when it starts from exactly 0.
    bar.SetPercent(0, false);
    bar.SetPercent(100, true);
    bar.Advance();
    EXPECT_NEAR(bar.GetCurrentPercent(), 100.0 / 60, 1e-9);
    int half = 0;
    int full = 0;
    // Starts at 2 because the Advance above was frame 1.
    for (int frame = 2; frame <= 500 && full == 0; ++frame) {
        bar.Advance();
        if (half == 0 && bar.GetCurrentPercent() >= 50.0)
            half = frame;
        if (bar.GetCurrentPercent() > 99.9)
            full = frame;
    }
    EXPECT_EQ(half, 42);
    EXPECT_EQ(full, 412);
    EXPECT_LE(bar.GetCurrentPercent(), 100.0) << "never past the target";
    bar.SetPercent(20, true);
    const double before = bar.GetCurrentPercent();
    bar.Advance();
    EXPECT_NEAR(bar.GetCurrentPercent(), before - (before - 20) / 60, 1e-9) << "down by a sixtieth";
}

TEST_F(TimeBarTest, TheCoverLiesOnTheUnfilledSide)
{
    struct Row {
        bool fromLeft;
        int percent;
        int coverFrom, coverTo;   // x range covered (to excluded); equal: none
    } rows[] = {{true, 50, 50, 100}, {false, 50, 0, 50}, {true, 0, 0, 100}, {true, 100, 0, 0}};
    WithTree([&] {
        // The filled image has no red and the cover has red 200, so red above 100 marks a covered
        // pixel.
        gcn::SDLTexture full(toolsupport::CreateFilledTexture(Renderer(), 200, 10, SDL_Color{0, 200, 0, 255}), true);
        gcn::SDLTexture empty(toolsupport::CreateFilledTexture(Renderer(), 200, 10, SDL_Color{200, 0, 0, 255}), true);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.percent);
            TStyleTimeBar bar;
            bar.setDimension(gcn::Rectangle(0, 0, 100, 10));
            bar.SetBackgroundImage(&full);
            bar.SetCoverImage(&empty);
            if (row.fromLeft)
                bar.SetFillFromLeft();
            else
                bar.SetFillFromRight();
            bar.SetPercent(row.percent, false);
            top->add(&bar);
            const guitest::Shot shot = DrawTree();
            // Samples columns 0, 7, ... 98; at 50 percent, columns 49 and 56 lie on either side of
            // the edge.
            for (int x = 0; x < 100; x += 7) {
                const bool covered = x >= row.coverFrom && x < row.coverTo;
                EXPECT_EQ(shot.At(x, 5).r > 100, covered) << x;
            }
            top->remove(&bar);
        }
        // The filled width follows the shown value of the frame.
        TStyleTimeBar bar;
        bar.setDimension(gcn::Rectangle(0, 0, 100, 10));
        bar.SetFillFromLeft();
        top->add(&bar);
        bar.SetPercent(100, false);
        bar.SetPercent(0, true);
        for (int i = 0; i < 1; ++i)
            DrawTree();
        // The expected width comes from the percent left after the draw: after one step from 100
        // towards 0 that is 98.33, truncated to 98.
        EXPECT_EQ(bar.GetFilledWidth(), static_cast<int>(100 * bar.GetCurrentPercent() / 100));
        top->remove(&bar);
    });
}

} // namespace
