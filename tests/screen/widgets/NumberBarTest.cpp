// The last-numbers bar: pushes, capacity, colours, clearing and reversing, and where a row and a
// column put their balls (on a recording graphics object).
#include "screen/widgets/TStyleNumberBar.h"

#include "DrawRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using drawrec::Drawn;
using drawrec::FixedFont;
using drawrec::RecordingGraphics;
using drawrec::SizedImage;

TEST(NumberBarTest, PushesKeepTheNewestFiftyAndColourTheNumbers)
{
    TStyleNumberBar bar(nullptr, 0, 0, 400, 40, nullptr);
    for (int i = 0; i < 51; ++i)
        bar.PushNumber(i % 37, i);
    EXPECT_EQ(bar.GetCount(), 50);
    EXPECT_EQ(bar.GetEntry(0).value, 50);
    EXPECT_EQ(bar.GetEntry(49).value, 1) << "the first push fell off";
    struct {
        // The samples sit where the colours of odd and even change over: 10 and 11 are both black,
        // even 12 is red, odd 19 red again, odd 29 black and even 36 red. Outside 0 to 37 there is
        // no colour.
        int number, colour;
    } colours[] = {{0, TStyleNumberBar::GREEN},  {37, TStyleNumberBar::GREEN}, {10, TStyleNumberBar::BLACK},
                   {11, TStyleNumberBar::BLACK}, {12, TStyleNumberBar::RED},   {19, TStyleNumberBar::RED},
                   {29, TStyleNumberBar::BLACK}, {36, TStyleNumberBar::RED},   {1, TStyleNumberBar::RED},
                   {40, TStyleNumberBar::NONE},  {-1, TStyleNumberBar::NONE}};
    for (const auto& c : colours)
        EXPECT_EQ(TStyleNumberBar::ColourOf(c.number), c.colour) << c.number;
    bar.Clear();
    EXPECT_EQ(bar.GetCount(), 0);
    bar.AddNumber(40, 5);
    EXPECT_EQ(bar.GetCount(), 0) << "a number without colour does not count";
    EXPECT_EQ(bar.GetEntry(0).number, 40);
}

TEST(NumberBarTest, FewNumbersAreUpToFour)
{
    TStyleNumberBar bar(nullptr, 0, 0, 100, 20, nullptr);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_TRUE(bar.HasFewNumbers()) << n - 1 << " numbers";
        bar.PushNumber(n, 0);
    }
    EXPECT_FALSE(bar.HasFewNumbers()) << "5 numbers";
}

TEST(NumberBarTest, ReverseMovesAShortFillBehindTheEmptyEntries)
{
    TStyleNumberBar bar(nullptr, 0, 0, 400, 40, nullptr);
    bar.PushNumber(1, 0);
    bar.PushNumber(2, 0);
    bar.PushNumber(3, 0);
    bar.Reverse();
    // All 50 places turn round, not just the three filled ones: 3, 2, 1 and 47 empty places become
    // 47 empty places, then 1, 2, 3 from index 50 - 3 = 47 on.
    EXPECT_EQ(bar.GetEntry(0).number, -1);
    EXPECT_EQ(bar.GetEntry(46).number, -1);
    EXPECT_EQ(bar.GetEntry(47).number, 1);
    EXPECT_EQ(bar.GetEntry(49).number, 3);
}

class NumberBarDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar.SetImageRed(&red);
        bar.SetImageBlack(&black);
        bar.SetImageGreen(&green);
        bar.SetImageRedLarge(&redL);
        bar.SetImageBlackLarge(&blackL);
        bar.SetImageGreenLarge(&greenL);
        bar.SetGap(2);
        bar.SetGapAfterNewest(6);
        bar.SetShift(3);
        bar.setVisible(true);
    }
    SizedImage red{20, 20, "red"}, black{20, 20, "black"}, green{20, 20, "green"};
    SizedImage redL{30, 30, "RED"}, blackL{30, 30, "BLACK"}, greenL{30, 30, "GREEN"};
    FixedFont font;
    TStyleNumberBar bar{nullptr, 0, 0, 90, 40, &font};
    RecordingGraphics graphics;
};

TEST_F(NumberBarDrawTest, ARowStopsAtTheRightEdge)
{
    for (int n : {5, 37, 4, 12, 1})   // newest last: 1 red, then 12 red, 4 black, 00 green, 5 red
        bar.PushNumber(n, 0);
    bar.draw(&graphics);
    const std::vector<Drawn> images = graphics.Images();
    // Newest at x 0 (red: 3 up), then steps of 20 + 2 after 30 + 6; the ball that passes 90 is the last.
    const std::vector<Drawn> expected = {{"RED", 0, 2}, {"red", 36, 7}, {"black", 58, 13}, {"green", 80, 10}};
    // y is centred, then shifted by 3: large red (40 - 30) / 2 - 3 = 2, small red 10 - 3 = 7,
    // black 10 + 3 = 13, green 10. The ball at 80 ends at 100, past 90, so 5 is not drawn.
    EXPECT_EQ(images, expected);
    // Picture and number alternate in the record, so index 1 is the first number and index 7 the
    // fourth. The text is anchored at the picture's centre, less half of the font's height of 10.
    EXPECT_EQ(graphics.drawn[1], (Drawn{"text:1", 15, 2 + 15 - 5}));
    EXPECT_EQ(graphics.drawn[7], (Drawn{"text:00", 90, 10 + 10 - 5}));
}

TEST_F(NumberBarDrawTest, AColumnGrowsUpwardsFromTheBottom)
{
    bar.SetVertical(true);
    bar.setSize(40, 90);
    bar.PushNumber(2, 0);   // black
    bar.PushNumber(0, 0);   // green, newest
    bar.draw(&graphics);
    ASSERT_GE(graphics.drawn.size(), 3u);
    // The newest stands on the bottom edge, 90 - 30 = 60, centred at (40 - 30) / 2 = 5. In a
    // column the colour shift goes sideways: black lies at 10 + 3 = 13.
    EXPECT_EQ(graphics.drawn[0], (Drawn{"GREEN", 5, 60}));
    EXPECT_EQ(graphics.drawn[2], (Drawn{"black", 13, 60 - 6 - 30}));
}

// The numbers are written in the bar's text colour, and the graphics colour found is put back.
TEST_F(NumberBarDrawTest, NumbersAreWrittenInTheTextColour)
{
    class ColourGraphics : public RecordingGraphics {
    public:
        // Notes the colour in force at the moment of writing, which cannot be read off after draw
        // has restored it.
        void drawText(const std::string& text, int x, int y, Alignment a) override
        {
            RecordingGraphics::drawText(text, x, y, a);
            colours.push_back(getColor());
        }
        std::vector<gcn::Color> colours;
    } coloured;
    bar.PushNumber(7, 0);
    bar.PushNumber(8, 0);
    const gcn::Color before(1, 2, 3, 4);
    for (const gcn::Color& textColour : {gcn::Color(255, 255, 255, 255), gcn::Color(250, 200, 10, 255)}) {
        // The first pass sets no colour and so checks the default, white; the second sets its own.
        // Both use the same bar and graphics, hence the clear, and before differs from either text
        // colour.
        if (textColour.r != 255)
            bar.SetTextColour(textColour);
        coloured.colours.clear();
        coloured.setColor(before);
        bar.draw(&coloured);
        ASSERT_EQ(coloured.colours.size(), 2u);
        for (const gcn::Color& c : coloured.colours)
            EXPECT_EQ(c, textColour);
        EXPECT_EQ(coloured.getColor(), before);
    }
}

} // namespace
