// The number block: its 500 places (adds, texts, reversing, clearing), scrolling by the owner's
// buttons and by touch gestures with both clamps, where a row and a column set-up put their
// pictures, numbers and texts (on a recording graphics object), the scroll bar, and the label
// variant on a real window.
#include "screen/widgets/TStyleNumberBlock.h"

#include "DrawRecorder.h"
#include "gui/TouchGesture.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/gcn/TKeyEvent.h"
#include "support/gui/CountedGesture.h"
#include "support/gui/comp/WidgetTest.h"

#include <guichan/key.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using drawrec::Drawn;
using drawrec::FixedFont;
using drawrec::RecordingGraphics;
using drawrec::SizedImage;

namespace {

TEST(NumberBlockTest, FiveHundredPlacesNewestFirst)
{
    TStyleNumberBlock block(nullptr, 0, 0, 200, 100, 1, nullptr);
    EXPECT_EQ(block.GetEntry(0).number, -1);
    EXPECT_EQ(block.mCount, 500);
    // 501 adds into 500 places, with numbers 0 to 37 in turn: the last is 500 % 38 = 6, the one
    // before it 5, and place 499 now holds the second add, 1.
    for (int i = 0; i < 501; ++i)
        EXPECT_EQ(block.AddNumber(i % 38), 0);
    EXPECT_EQ(block.GetEntry(0).number, 500 % 38) << "place 0 is the latest";
    EXPECT_EQ(block.GetEntry(499).number, 1) << "the first add fell off";
    EXPECT_EQ(block.GetEntry(1).number, 499 % 38);

    struct {
        int number, colour;
    } colours[] = {{0, TStyleNumberBlock::GREEN}, {37, TStyleNumberBlock::GREEN}, {1, TStyleNumberBlock::RED},
                   {10, TStyleNumberBlock::BLACK}, {11, TStyleNumberBlock::BLACK}, {12, TStyleNumberBlock::RED},
                   {28, TStyleNumberBlock::BLACK}, {29, TStyleNumberBlock::BLACK}, {36, TStyleNumberBlock::RED},
                   {38, TStyleNumberBlock::NONE}, {-1, TStyleNumberBlock::NONE}};
    for (const auto& c : colours) {
        block.AddNumber(c.number);
        EXPECT_EQ(block.GetEntry(0).colour, c.colour) << c.number;
    }

    // Texts travel with their numbers; a number added without text has none.
    block.AddNumberWithText(17, "4x");
    block.AddNumber(18);
    EXPECT_EQ(block.GetEntry(1).text, "4x");
    EXPECT_EQ(block.GetEntry(0).text, "");

    block.Clear();
    for (int p : {0, 1, 250, 499}) {
        EXPECT_EQ(block.GetEntry(p).number, -1);
        EXPECT_EQ(block.GetEntry(p).colour, TStyleNumberBlock::NONE);
        EXPECT_EQ(block.GetEntry(p).text, "");
    }
}

TEST(NumberBlockTest, ReverseShortOfTheCountPutsTheEmptyPlacesFirst)
{
    TStyleNumberBlock block(nullptr, 0, 0, 200, 100, 1, nullptr);
    block.mCount = 8;
    block.AddNumber(33);   // ends in place 8, beyond the count
    for (int i = 0; i < 5; ++i)
        block.AddNumber(-1);
    for (int n : {7, 8, 9})
        block.AddNumberWithText(n, std::to_string(n) + "x");
    // Nine adds leave 9, 8, 7, five empty places and 33, newest first. Reverse turns only the
    // first mCount = 8 of them, so 33 keeps place 8, and text and colour move with their numbers.
    block.Reverse();
    std::vector<int> numbers;
    for (int p = 0; p < 9; ++p)
        numbers.push_back(block.GetEntry(p).number);
    EXPECT_EQ(numbers, (std::vector<int>{-1, -1, -1, -1, -1, 7, 8, 9, 33}));
    EXPECT_EQ(block.GetEntry(5).text, "7x");
    EXPECT_EQ(block.GetEntry(7).colour, TStyleNumberBlock::RED);
}

TEST(NumberBlockTest, ScrollingStopsAtTheTopAndAtTheLastRow)
{
    SizedImage red{20, 20, "red"};
    struct Row {
        const char* name;
        int count, columns, rowGap, columnGap;
        std::string steps;   // 'u' ScrollUp, 'd' ScrollDown
        std::vector<int> offsets;
    } rows[] = {
        // 10 rows of 25 in a block 100 high: the lowest offset is 100 - 250.
        {"up at the top keeps 0", 40, 4, 5, 0, "uu", {0, 0}},
        {"down to the last row", 40, 4, 5, 0, "dddddddu", {-25, -50, -75, -100, -125, -150, -150, -125}},
        {"a negative row gap stands for the column gap", 40, 4, -1, 5, "dddddddd", {-25, -50, -75, -100, -125, -150, -150, -150}},
        {"rows that fit never scroll", 8, 4, 5, 0, "ddu", {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TStyleNumberBlock block(nullptr, 0, 0, 100, 100, row.columns, nullptr);
        // The small picture's height of 20 is part of the scroll step: 20 + 5 = 25 in the table.
        // 40 / 4 = 10 rows give 250, and 8 / 4 = 2 rows give 50, less than the block's 100, so
        // there the offset stays 0.
        block.SetImageRed(&red);
        block.mCount = row.count;
        block.mRowGap = row.rowGap;
        block.mColumnGap = row.columnGap;
        std::vector<int> seen;
        for (char s : row.steps) {
            if (s == 'u')
                block.ScrollUp();
            else
                block.ScrollDown();
            seen.push_back(block.mScrollOffset);
        }
        EXPECT_EQ(seen, row.offsets);
    }
}

class NumberBlockGestureTest : public ::testing::Test {
protected:
    // Runs after the test body, when the gestures are done with; too few deletions would be a
    // leak, too many a double release.
    void TearDown() override { EXPECT_EQ(deletions, records) << "every gesture record released once"; }
    // A key release of the given value carrying a gesture of that phase and vertical movement.
    void Send(int phase, int moveY, int key = 10000)
    {
        // Send owns the reference that new gives it and drops it at the end, while the event,
        // which was handed the pointer, is still in scope. deletions belongs to the fixture and so
        // outlives the gesture.
        auto* gesture = new guitest::CountedGesture(deletions);
        ++records;
        gesture->phase = phase;
        gesture->moveY = moveY;
        // A sideways gesture gets three times as much horizontal as vertical movement, yet keeps
        // moveY, so the test shows that the phase decides and not moveY alone.
        gesture->moveX = phase == TouchGesture::MOVING_LEFT ? -3 * std::abs(moveY) : 0;
        gcn::TKeyEvent event(&block, false, false, false, false, gcn::KeyEvent::RELEASED, false, gcn::Key(key), gesture);
        block.keyReleased(event);
        gesture->Release();
    }
    SizedImage red{20, 20, "red"};
    TStyleNumberBlock block{nullptr, 0, 0, 100, 100, 4, nullptr};
    int deletions = 0;
    int records = 0;
};

TEST_F(NumberBlockGestureTest, VerticalMovesScrollWithinTheClampsAndOthersDoNothing)
{
    block.SetImageRed(&red);
    block.mCount = 40;   // 10 rows of 20 + 0: the lowest offset is 100 - 200
    block.mRowGap = 0;
    // The offset carries over from step to step, so the order matters: 0 - 30 = -30, then -30 + 50
    // = 20 is held at 0, 0 - 1000 at -100, and -100 + 15 = -85. The steps between leave it at -30:
    // other phases, or key 13 instead of 10000.
    struct Step {
        const char* name;
        int phase, moveY, key;
        int offset;
    } steps[] = {
        {"up by 30", TouchGesture::MOVING_UP, -30, 10000, -30},
        {"sideways with a vertical part", TouchGesture::MOVING_LEFT, -20, 10000, -30},
        {"press", TouchGesture::PRESSED, -20, 10000, -30},
        {"release", TouchGesture::RELEASED, -20, 10000, -30},
        {"another key", TouchGesture::MOVING_UP, -20, 13, -30},
        {"down past the top", TouchGesture::MOVING_DOWN, 50, 10000, 0},
        {"far up", TouchGesture::MOVING_UP, -1000, 10000, -100},
        {"down by 15", TouchGesture::MOVING_DOWN, 15, 10000, -85},
    };
    for (const Step& s : steps) {
        Send(s.phase, s.moveY, s.key);
        EXPECT_EQ(block.mScrollOffset, s.offset) << s.name;
    }
    // From -85 a move of -10 would land at -95, well inside the clamps, so an unchanged offset can
    // only mean that the gesture was ignored. The block is enabled again before it is hidden, so
    // the two conditions are tested apart.
    block.setEnabled(false);
    Send(TouchGesture::MOVING_UP, -10);
    EXPECT_EQ(block.mScrollOffset, -85) << "disabled";
    block.setEnabled(true);
    block.setVisible(false);
    Send(TouchGesture::MOVING_UP, -10);
    EXPECT_EQ(block.mScrollOffset, -85) << "hidden";
}

// Small pictures 20 x 20, large 30 x 30, numbers in a font 10 high.
class NumberBlockDrawTest : public ::testing::Test {
protected:
    void SetUpBlock(TStyleNumberBlock& b, bool large = true)
    {
        b.SetImageRed(&red);
        b.SetImageGreen(&green);
        b.SetImageBlack(&black);
        // The default picture is there to be noticed: no expected list names "none", so a drawing
        // of it for a number without colour or an empty place fails the comparison.
        b.SetImageDefault(&none);
        if (large) {
            b.SetImageRedLarge(&redL);
            b.SetImageGreenLarge(&greenL);
            b.SetImageBlackLarge(&blackL);
        }
    }
    SizedImage red{20, 20, "red"}, green{20, 20, "green"}, black{20, 20, "black"}, none{20, 20, "none"};
    SizedImage redL{30, 30, "RED"}, greenL{30, 30, "GREEN"}, blackL{30, 30, "BLACK"};
    FixedFont font;
    RecordingGraphics graphics;
};

TEST_F(NumberBlockDrawTest, ARowStartsLargeShiftsByColourAndStopsAtTheRightEdge)
{
    TStyleNumberBlock block(nullptr, 0, 0, 200, 60, 1, &font);
    SetUpBlock(block);
    block.mCount = 7;
    block.mColourShift = 4;
    block.mColumnGap = 2;
    block.mRowGap = 3;
    block.mGapAfterFirst = 6;
    block.mTextOffsetX = 1;
    block.mTextOffsetY = 2;
    for (int n : {38, 5, 37, 10, 3})   // newest last: 3 red, 10 black, 00 green, 5 red, 38 nothing
        block.AddNumber(n);
    graphics.setColor(gcn::Color(1, 2, 3, 4));
    block.draw(&graphics);
    // Large red 4 down; then 36 on: black in line, green 2 down, red 4 down; 38 is skipped.
    EXPECT_EQ(graphics.Images(), (std::vector<Drawn>{{"RED", 0, 4}, {"black", 36, 0}, {"green", 58, 2}, {"red", 80, 4}}));
    // Text is the picture's place plus half its size, less half the font height, plus the offsets
    // 1 and 2. For 3: x 0 + 15 + 1 = 16, y 4 + 15 - 5 + 2 = 16. For 10: 36 + 10 + 1 = 47 and 0 +
    // 10 - 5 + 2 = 7.
    EXPECT_EQ(graphics.Texts(), (std::vector<Drawn>{{"text:3", 16, 16}, {"text:10", 47, 7}, {"text:00", 69, 9},
                                                    {"text:5", 91, 11}}));
    EXPECT_EQ(graphics.getColor(), gcn::Color(1, 2, 3, 4)) << "the graphics colour is put back";

    // The scroll offset moves the others, not the first; a narrow block stops after the ball that
    // passes its right edge.
    graphics.drawn.clear();
    block.mScrollOffset = -10;
    block.setWidth(70);
    block.draw(&graphics);
    EXPECT_EQ(graphics.Images(), (std::vector<Drawn>{{"RED", 0, 4}, {"black", 36, -10}, {"green", 58, -8}}));
}

TEST_F(NumberBlockDrawTest, RowsWrapAfterCountOverColumnsEntries)
{
    TStyleNumberBlock block(nullptr, 0, 0, 200, 100, 2, &font);
    SetUpBlock(block, false);
    // 4 / 2 = 2 entries fill a row, and the step is 20 + 2 = 22 both ways. Five numbers are added,
    // so the oldest, 2, lies past mCount and is not drawn.
    block.mCount = 4;
    block.mColumnGap = 2;
    block.mRowGap = -1;   // the column gap
    for (int n : {2, 4, 6, 8, 10})
        block.AddNumber(n);
    block.draw(&graphics);
    EXPECT_EQ(graphics.Images(),
              (std::vector<Drawn>{{"black", 0, 0}, {"black", 22, 0}, {"black", 0, 22}, {"black", 22, 22}}));
}

TEST_F(NumberBlockDrawTest, ReversedHotNumbersKeepTheirPlacesBehindTheEmptyOnes)
{
    for (bool large : {true, false}) {
        SCOPED_TRACE(large ? "large pictures" : "small only");
        TStyleNumberBlock block(nullptr, 0, 0, 300, 40, 1, &font);
        SetUpBlock(block, large);
        block.mCount = 8;
        block.mColumnGap = 2;
        block.mRowGap = 3;
        for (int n : {7, 8, 9})
            block.AddNumber(n);
        block.Reverse();
        graphics.drawn.clear();
        block.draw(&graphics);
        // Every empty place handled in the loop moves on by the black width plus the row gap: four
        // with the large pictures (place 0 is the first entry), five without.
        const int x = (large ? 4 : 5) * 23;
        // The order is 7, 8, 9, oldest first, starting at 4 * 23 = 92 or 5 * 23 = 115. Between
        // drawn numbers the step is 20 plus the column gap, 22, and not the 23 of an empty place.
        EXPECT_EQ(graphics.Images(), (std::vector<Drawn>{{"red", x, 0}, {"black", x + 22, 0}, {"red", x + 44, 0}}));
    }
}

TEST_F(NumberBlockDrawTest, AMissingLargePictureMakesEveryEntrySmall)
{
    TStyleNumberBlock block(nullptr, 0, 0, 200, 40, 1, &font);
    SetUpBlock(block, false);
    // Red alone lacks its large picture. The block must then not mix sizes, so the first red
    // starts small and the next follows at 20 + 2 = 22 and not after a width of 30.
    block.SetImageGreenLarge(&greenL);
    block.SetImageBlackLarge(&blackL);
    block.mCount = 3;
    block.mColumnGap = 2;
    block.AddNumber(1);
    block.AddNumber(3);
    block.draw(&graphics);
    EXPECT_EQ(graphics.Images(), (std::vector<Drawn>{{"red", 0, 0}, {"red", 22, 0}}));
}

TEST_F(NumberBlockDrawTest, AColumnGridScrollsAndSkipsRowsOutOfSight)
{
    TStyleNumberBlock block(nullptr, 0, 0, 100, 200, 2, &font);
    SetUpBlock(block);
    block.SetColumnMode(true);
    block.mCount = 5;
    block.mColourShift = 4;
    block.mColumnGap = 2;
    block.mRowGap = 3;
    block.mGapAfterFirst = 40;
    for (int n : {3, 4, 1, 2, 0})   // newest last: 0 first, then 2 black, 1 red, 4 black, 3 red
        block.AddNumber(n);
    // Columns are 100 / 2 = 50 wide, so a small picture starts at (50 - 20) / 2 = 15, or 65 in the
    // second; black adds 4. Rows start at 63 and 86, and the scroll is added to them: 63 - 70 =
    // -7, 86 - 120 = -34. The centred first entry takes no scroll.
    struct Row {
        int scroll, height;
        std::vector<Drawn> images;
    } rows[] = {
        // First centred (35) and green 2 across; columns of 50, rows from 40 + 23 on, black 4 across.
        {0, 200, {{"GREEN", 37, 0}, {"black", 19, 63}, {"red", 65, 63}, {"black", 19, 86}, {"red", 65, 86}}},
        {-70, 200, {{"GREEN", 37, 0}, {"black", 19, -7}, {"red", 65, -7}, {"black", 19, 16}, {"red", 65, 16}}},
        {-120, 200, {{"GREEN", 37, 0}, {"black", 19, -34}, {"red", 65, -34}}},   // the first row is 57 above
        {0, 80, {{"GREEN", 37, 0}, {"black", 19, 63}, {"red", 65, 63}}},           // the second starts below
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scroll);
        block.mScrollOffset = row.scroll;
        block.setHeight(row.height);
        graphics.drawn.clear();
        block.draw(&graphics);
        EXPECT_EQ(graphics.Images(), row.images);
    }
    // Numbers are written over their pictures.
    graphics.drawn.clear();
    block.mScrollOffset = 0;
    block.setHeight(200);
    block.draw(&graphics);
    EXPECT_EQ(graphics.Texts()[0], (Drawn{"text:0", 37 + 15, 15 - 5}));
    EXPECT_EQ(graphics.Texts()[1], (Drawn{"text:2", 19 + 10, 63 + 10 - 5}));
}

TEST_F(NumberBlockDrawTest, EmptyPlacesInAColumnGridKeepTheirRows)
{
    TStyleNumberBlock block(nullptr, 0, 0, 100, 200, 2, &font);
    SetUpBlock(block, false);
    block.SetColumnMode(true);
    block.mCount = 6;
    block.mRowGap = 3;
    for (int n : {2, 4, 6})
        block.AddNumber(n);
    block.Reverse();   // three empty places, then 6, 4, 2
    block.draw(&graphics);
    // With two columns, places 0 and 1 are row 0, 2 and 3 row 1, 4 and 5 row 2. The filled places
    // 3, 4 and 5 therefore land at 65, 23 and 15, 46 and 65, 46, with a row step of 20 + 3.
    EXPECT_EQ(graphics.Images(), (std::vector<Drawn>{{"black", 65, 23}, {"black", 15, 46}, {"black", 65, 46}}));
}

TEST_F(NumberBlockDrawTest, EntryTextsUseTheTextFontAndTheirOffsets)
{
    FixedFont textFont(6);
    TStyleNumberBlock block(nullptr, 0, 0, 200, 60, 1, &font);
    SetUpBlock(block, false);
    block.mCount = 2;
    block.mColumnGap = 2;
    block.mTextOffsetX = 1;
    block.mTextOffsetY = 2;
    block.mText2OffsetX = 10;
    block.mText2OffsetY = 25;
    block.AddNumberWithText(12, "3x");
    block.AddNumberWithText(11, "5x");
    block.draw(&graphics);
    EXPECT_EQ(graphics.Texts().size(), 2u) << "no entry texts unless asked";
    EXPECT_EQ(block.GetTextFont(), &font) << "the number font until one is set";

    block.mShowText = 1;
    block.SetTextFont(&textFont);
    graphics.drawn.clear();
    graphics.fonts.clear();
    block.draw(&graphics);
    // The second pair of offsets adds to the first: 5x stands at x 0 + 1 + 10 = 11 and y 0 + 2 +
    // 25 = 27, and 3x one step of 22 to the right, at 33.
    EXPECT_EQ(graphics.Texts(), (std::vector<Drawn>{{"text:11", 11, 7}, {"text:5x", 11, 27},
                                                    {"text:12", 33, 7}, {"text:3x", 33, 27}}));
    ASSERT_EQ(graphics.fonts.size(), 4u);
    EXPECT_EQ(graphics.fonts[0], &font);
    EXPECT_EQ(graphics.fonts[1], &textFont);
    // After an entry text the number font has to be set again, or the next number would come out
    // in the text font.
    EXPECT_EQ(graphics.fonts[2], &font);
}

TEST_F(NumberBlockDrawTest, AFocusableBlockShowsWhereItIsScrolled)
{
    TStyleNumberBlock block(nullptr, 0, 0, 100, 100, 4, &font);
    SetUpBlock(block);
    block.mCount = 40;   // 10 rows of 20: offsets 0 to -100
    block.mRowGap = 0;
    block.draw(&graphics);
    EXPECT_TRUE(graphics.fills.empty()) << "no bar unless focusable";

    block.setFocusable(true);
    // The track runs from 10 to 90 and the thumb is 10 high, which leaves 70 to travel: -50 of
    // -100 gives 10 + 35 = 45, -100 gives 80. An offset of -400, written past the scroll clamp,
    // keeps the thumb at the track's end.
    struct Row {
        int offset, thumbY;
    } rows[] = {{0, 10}, {-50, 10 + 35}, {-100, 80}, {-400, 80}};
    for (const Row& row : rows) {
        block.mScrollOffset = row.offset;
        graphics.drawn.clear();
        graphics.fills.clear();
        block.draw(&graphics);
        ASSERT_EQ(graphics.fills.size(), 2u);
        EXPECT_EQ(graphics.fills[0], (drawrec::Fill{95, 10, 5, 80})) << "track";
        EXPECT_EQ(graphics.fills[1], (drawrec::Fill{95, row.thumbY, 5, 10})) << row.offset;
        const std::vector<Drawn>& d = graphics.drawn;
        EXPECT_EQ(d[d.size() - 2].what, "fill:129,129,129");
        EXPECT_EQ(d.back().what, "fill:255,255,255");
    }
}

class NumberBlockLabelTest : public displaytest::WidgetTest {};

TEST_F(NumberBlockLabelTest, LabelsFollowTheirPlacesAndAreDrawnWhereTheirNumbersAre)
{
    const std::string redPath = Picture("red", 20, 20, SDL_Color{200, 20, 20, 255});
    WithTree([&] {
        gcn::TImage* redImage = gcn::TImage::load(redPath, true, 1);
        ASSERT_NE(redImage, nullptr);
        gcn::TImage::AddRef(redImage);
        {
            TStyleNumberBlock block(top.get(), Renderer(), 10, 30, 140, 60, 1, "Fonts/JackpotTitleSmall");
            block.SetImageRed(redImage);
            // Neither 5 nor 21 is black; the picture is set for its width, by which a skipped
            // number moves the row on.
            block.SetImageBlack(redImage);
            block.mCount = 4;
            block.mColumnGap = 4;
            EXPECT_EQ(block.GetEntry(0).label->GetName(), "TStyleNumberBlock::Label");
            EXPECT_FALSE(block.GetEntry(0).label->isVisible()) << "the block draws it";
            std::set<TStyleGlyphLabel*> labels;
            for (int p = 0; p < TStyleNumberBlock::kPlaces; ++p)
                labels.insert(block.GetEntry(p).label);
            EXPECT_EQ(labels.size(), 500u);

            block.AddNumber(21);
            block.AddNumber(38);
            EXPECT_EQ(block.GetEntry(0).label->GetText(), "00") << "texted even when it is not drawn";
            block.AddNumber(5);
            // An add moves the entries on, labels included, but leaves place 0 with its label, so
            // places 0 and 1 now point to the same one. The text seen there is that of whichever
            // number was written last.
            EXPECT_EQ(block.GetEntry(0).label, block.GetEntry(1).label) << "place 0 keeps its label";
            EXPECT_EQ(block.GetEntry(0).label->GetText(), "5");

            // 5 at x 0, 38 skipped (its place kept), 21 at 24 + 23 (black width plus the column gap).
            block.mScrollOffset = -5;
            const guitest::Shot shot = DrawTree();
            TStyleGlyphLabel* shared = block.GetEntry(0).label;
            // The entry of 21, at place 2, writes through the shared label, and as it is drawn
            // last, its text and place remain.
            EXPECT_EQ(shared->GetText(), "21") << "placed and texted for the last number drawn";
            const SDL_Rect r = shared->GetRect();
            // In window coordinates: 5 takes 20 + 4 = 24, the skipped 38 keeps another 24, so 21
            // starts at 48 within the block, which lies at 10.
            EXPECT_EQ(r.x, 10 + 48);
            EXPECT_EQ(r.y, 30 - 5) << "the label scrolls with its picture";
            EXPECT_EQ(r.w, 20);
            EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{10 + 1, 30, 2, 10}, guitest::Colour{200, 20, 20, 255}, 8));
            const SDL_Rect ink = shared->GetDrawnRect();
            EXPECT_GT(ink.w, 0) << "the label was drawn";
            EXPECT_GE(ink.x, 10 + 48);
            top->remove(&block);
        }
        gcn::TImage::Release(redImage);
    });
}

} // namespace
