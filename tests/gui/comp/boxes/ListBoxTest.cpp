// The list box: the grid of cells, rows and columns closing up when one is hidden (and a box with
// every row or column hidden keeping its layout), and the fades of ShowFor, FadeOut and Hide on the
// draw thread.
#include "support/gui/comp/WidgetTest.h"

#include "gui/comp/TStyleListBox.h"

namespace {

using ListBoxTest = displaytest::WidgetTest;

// Builds list boxes inside WithTree and compares their geometry and alpha with worked numbers. The
// layout tests need no frames: a cell's rectangle can be read straight after construction or a
// visibility change. The fades depend on time, so those tests go through FrameAt, which moves the
// test clock, runs the deferred calls and draws. The times there are offsets from kStart, and they
// run forwards within a test.
TEST_F(ListBoxTest, CellsFillTheGridInsideTheMargin)
{
    WithTree([&] {
        TStyleListBox box(top.get(), 0, 0, 500, 100, 1, 5, 0, 5);
        // The margin of 5 leaves 490 by 90 of the 500 by 100 box, and 90 / 5 rows gives 18, so row
        // r starts at 5 + 18 * r.
        const int ys[] = {5, 23, 41, 59, 77};
        for (int r = 0; r < 5; ++r) {
            EXPECT_EQ(box.GetCellX(0, r), 5);
            EXPECT_EQ(box.GetCellY(0, r), ys[r]);
            EXPECT_EQ(box.GetCellWidth(0, r), 490);
            EXPECT_EQ(box.GetCellHeight(0, r), 18);
        }
        // Row 7 of five and column 3 of one lie outside the grid: the writes are dropped, and
        // reading such a cell gives an empty text.
        box.SetCellText(0, 7, "outside", 0);
        box.SetCellText(3, 0, "outside", 0);
        EXPECT_EQ(box.GetCellText(0, 7), "");
        box.SetCellText(0, 2, "Jackpot", 0);
        EXPECT_EQ(box.GetCellText(0, 2), "Jackpot");
        EXPECT_FALSE(box.isVisible()) << "hidden when built";
        // Two rows in 200 are 100 high, so row 1 starts at 10 + 100: the offset shifts the rows
        // without being taken out of their height.
        TStyleListBox grid(top.get(), 0, 0, 400, 200, 4, 2, 10, 0);
        EXPECT_EQ(grid.GetCellX(3, 1), 300);
        EXPECT_EQ(grid.GetCellY(3, 1), 110) << "the top offset moves the rows";
    });
}

TEST_F(ListBoxTest, HiddenRowsTakeNoSpace)
{
    WithTree([&] {
        TStyleListBox box(top.get(), 0, 0, 300, 210, 1, 4, 0, 5);
        const int y0 = box.GetCellY(0, 0);
        // Four rows share 200, so their tops are 50 apart. With row 2 hidden, row 3 moves up from
        // y0 + 150 to y0 + 100, while the height becomes 200 / 3 = 66, rounded down, for the
        // hidden row too.
        box.SetRowVisible(2, false);
        EXPECT_EQ(box.GetCellY(0, 0), y0);
        EXPECT_EQ(box.GetCellY(0, 1), y0 + 50);
        EXPECT_EQ(box.GetCellY(0, 3), y0 + 100);
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(box.GetCellHeight(0, r), 66) << r;
        // The last row left visible gets the whole 200. Hiding that one as well leaves no row to
        // divide by, so the 200 remains.
        for (int r = 0; r < 4; ++r)
            box.SetRowVisible(r, false);
        EXPECT_EQ(box.GetCellHeight(0, 0), 200) << "every row hidden: the last layout stays";
        box.SetRowVisible(2, true);
        EXPECT_EQ(box.GetCellHeight(0, 2), 200);
    });
}

TEST_F(ListBoxTest, HiddenColumnsCloseUpWithTheGap)
{
    WithTree([&] {
        TStyleListBox box(top.get(), 0, 0, 310, 100, 3, 2, 0, 5);   // columns 100 wide from x 5
        // The gap follows the column before it: 5 + 100 + 10 = 115. Hidden column 1 takes no
        // width, so column 2 lands on the same x.
        box.SetColumnVisible(1, false, 10);
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(box.GetCellX(0, r), 5);
            EXPECT_EQ(box.GetCellX(1, r), 115) << "a hidden column keeps its place, unseen";
            EXPECT_EQ(box.GetCellX(2, r), 115) << "the next visible one closes up";
            EXPECT_FALSE(box.GetCell(1, r)->isVisible());
            EXPECT_EQ(box.GetCellWidth(2, r), 100);
        }
        box.SetColumnVisible(0, false, 10);
        EXPECT_EQ(box.GetCellX(2, 0), 5) << "the one visible column first";
        box.SetColumnVisible(2, false, 10);
        EXPECT_EQ(box.GetCellX(2, 0), 5) << "every column hidden: the last layout stays";
        // Column 1 is now the one visible column, at x 5. Hidden column 2 gets the place after it,
        // 5 + 100 with a gap of 0.
        box.SetColumnVisible(1, true, 0);
        EXPECT_EQ(box.GetCellX(2, 1), 105);
    });
}

class FadeTest : public ListBoxTest {
protected:
    // A frame at the given time after the start: deferred calls, then the tree's drawing.
    void FrameAt(uint32_t t)
    {
        // The clock moves first, so that deferred calls and the drawing both see the new time.
        clock.SetTicks(kStart + t);
        RunDeferred();
        DrawTree();
    }
    static constexpr uint32_t kStart = 50000;
};

TEST_F(FadeTest, ShowForFadesInStaysAndFadesOut)
{
    WithTree([&] {
        TStyleListBox box(top.get(), 0, 0, 100, 50, 1, 1, 0, 0);
        clock.SetTicks(kStart);
        // The fade-in takes 200 ms, so 100 ms gives about half of 255. The 3000 ms follow it, and
        // the fade-out runs from 3200 to 3400.
        box.ShowFor(3000);
        EXPECT_TRUE(box.isVisible());
        FrameAt(0);
        EXPECT_EQ(box.GetAlpha(), 0);
        FrameAt(100);
        EXPECT_NEAR(box.GetAlpha(), 127, 2);
        FrameAt(250);
        EXPECT_EQ(box.GetAlpha(), 255);
        FrameAt(3199);
        EXPECT_EQ(box.GetAlpha(), 255);
        FrameAt(3300);
        EXPECT_NEAR(box.GetAlpha(), 127, 2) << "the fade-out starts 3200 ms after the call";
        EXPECT_TRUE(box.isVisible());
        FrameAt(3401);
        EXPECT_FALSE(box.isVisible());

        // ShowFor(0) stays until FadeOut.
        clock.SetTicks(kStart + 10000);
        box.ShowFor(0);
        FrameAt(10300);
        FrameAt(20000);
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(box.GetAlpha(), 255);
        // A fade-out 100 ms into a fade-in turns round from where it stands.
        box.Hide();
        clock.SetTicks(kStart + 30000);
        box.ShowFor(0);
        FrameAt(30000);
        FrameAt(30100);
        // From about 127 the way down takes the remaining 100 ms at the same rate: about 64 after
        // 50 ms, hidden just after 100 ms.
        box.FadeOut();
        FrameAt(30100);
        EXPECT_NEAR(box.GetAlpha(), 127, 3);
        FrameAt(30150);
        EXPECT_NEAR(box.GetAlpha(), 64, 3);
        FrameAt(30201);
        EXPECT_FALSE(box.isVisible());
    });
}

TEST_F(FadeTest, ANewShowingDuringTheFadeOutIsShown)
{
    WithTree([&] {
        TStyleListBox box(top.get(), 0, 0, 100, 50, 1, 1, 0, 0);
        clock.SetTicks(kStart);
        box.ShowFor(1000);
        FrameAt(0);
        FrameAt(1300);   // fading out
        ASSERT_TRUE(box.IsFadingOut());
        // At 1300 the first fade-out (1200 to 1400) is halfway. The new showing climbs from there
        // and has ended by 3750.
        box.ShowFor(2000);
        FrameAt(1300);
        FrameAt(1400);
        FrameAt(2000);
        EXPECT_TRUE(box.isVisible()) << "turned round";
        EXPECT_EQ(box.GetAlpha(), 255);
        FrameAt(3600);
        FrameAt(3750);
        EXPECT_FALSE(box.isVisible()) << "and hidden after its own time";
        // Hide during a fade-out hides at once; Show is at full alpha.
        box.ShowFor(100);
        // From 3750 the fade-in lasts to 3950 and the stay to 4050, so the frame at 4100 falls
        // inside the fade-out.
        FrameAt(3750);
        FrameAt(4100);
        box.Hide();
        EXPECT_FALSE(box.isVisible());
        box.Show();
        EXPECT_EQ(box.GetAlpha(), 255);
    });
}

} // namespace
