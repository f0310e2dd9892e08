// The scroll area: where SetScroll puts the content in each mode, touch drags of the content and of
// the thumb (the dead zone, both ends, gestures that start elsewhere), focus bringing a child into
// view, and when the translucent bar is drawn.
#include "StyleFixture.h"

#include "support/gui/CountedGesture.h"

#include "gui/comp/TScrollArea.h"
#include "gui/gcn/TKeyEvent.h"

#include <guichan/key.hpp>
#include <guichan/keyinput.hpp>
#include <guichan/widgets/button.hpp>

namespace styletest {
namespace {

class ScrollAreaTest : public StyleTest {
protected:
    // One gesture step on the area; whether the area consumed it.
    bool Gesture(TScrollArea& area, int phase, int startX, int startY, int totalY)
    {
        auto* g = new guitest::CountedGesture(deletions);
        g->phase = phase;
        g->startX = startX;
        g->startY = startY;
        g->x = startX;
        g->y = startY + totalY;
        g->totalY = totalY;
        gcn::TKeyEvent event(&area, false, false, false, false, gcn::KeyInput::RELEASED, false, gcn::Key(10000), g);
        area.keyReleased(event);
        g->Release();
        return event.isConsumed();
    }
    // Press at (x, y), move by each total in turn, release.
    void Drag(TScrollArea& area, int x, int y, std::initializer_list<int> totals)
    {
        Gesture(area, TouchGesture::PRESSED, x, y, 0);
        for (int t : totals)
            Gesture(area, t < 0 ? TouchGesture::MOVING_UP : TouchGesture::MOVING_DOWN, x, y, t);
        Gesture(area, TouchGesture::RELEASED, x, y, totals.size() ? *(totals.end() - 1) : 0);
    }
    int deletions = 0;
};

TEST_F(ScrollAreaTest, SetScrollKeepsTheOffsetInRangeInEachMode)
{
    struct Case {
        int areaHeight, contentHeight, start, value, mode, offset;
    } cases[] = {
        {100, 400, 0, 50, TScrollArea::kModePercent, 200},
        {300, 400, 0, 50, TScrollArea::kModePercent, 100},
        {100, 400, 0, -20, TScrollArea::kModeOffset, 0},
        {100, 400, 0, 1000, TScrollArea::kModeOffset, 300},
        {100, 400, 0, 120, TScrollArea::kModeOffset, 120},
        {100, 80, 0, 50, TScrollArea::kModeOffset, 0},      // nothing to scroll
        {100, 400, 0, 49, TScrollArea::kModeThumb, 150},    // the middle of a 98-pixel track
        {100, 400, 0, 98, TScrollArea::kModeThumb, 300},
        {100, 400, 0, 500, TScrollArea::kModeThumb, 300},
        {100, 400, 0, -3, TScrollArea::kModeThumb, 0},
        {100, 400, 70, 10, 3, 70},                          // another mode changes nothing
    };
    for (const Case& c : cases) {
        TScrollArea area(&top, 0, 0, 200, c.areaHeight);
        area.SetContentHeight(c.contentHeight);
        area.SetScroll(c.start, TScrollArea::kModeOffset);
        area.SetScroll(c.value, c.mode);
        EXPECT_EQ(area.GetScroll(), c.offset) << "area " << c.areaHeight << " content " << c.contentHeight
                                              << " value " << c.value << " mode " << c.mode;
    }
}

TEST_F(ScrollAreaTest, AContentDragFollowsTheFingerPastTheDeadZone)
{
    TScrollArea area(&top, 20, 10, 200, 100);
    area.SetContentHeight(400);
    struct Case {
        const char* what;
        int start;
        std::initializer_list<int> moves;
        int offset;
    } cases[] = {
        {"nine pixels: nothing", 100, {-9}, 100},
        {"thirty up: twenty", 100, {-15, -30}, 120},
        {"thirty down: twenty back", 100, {30}, 80},
        {"past the top", 100, {400}, 0},
        {"past the bottom", 100, {-900}, 300},
    };
    for (const Case& c : cases) {
        area.SetScroll(c.start, TScrollArea::kModeOffset);
        Drag(area, 60, 50, c.moves);
        EXPECT_EQ(area.GetScroll(), c.offset) << c.what;
    }
    // The content moves with the offset at the next frame.
    area.drawLogic(&graphics);
    EXPECT_EQ(area.GetContent()->getY(), -300);

    // A gesture that starts outside is not the area's, even over it later.
    area.SetScroll(100, TScrollArea::kModeOffset);
    EXPECT_FALSE(Gesture(area, TouchGesture::PRESSED, 5, 50, 0));
    EXPECT_FALSE(Gesture(area, TouchGesture::MOVING_UP, 5, 50, -60));
    EXPECT_EQ(area.GetScroll(), 100);
    EXPECT_TRUE(Gesture(area, TouchGesture::PRESSED, 60, 50, 0));
    Gesture(area, TouchGesture::RELEASED, 60, 50, 0);

    // A content that fits starts no drag.
    area.SetContentHeight(90);
    area.drawLogic(&graphics);   // the frame's clamp
    EXPECT_EQ(area.GetScroll(), 0);
    Drag(area, 60, 50, {-60});
    EXPECT_EQ(area.GetScroll(), 0);
}

TEST_F(ScrollAreaTest, TheThumbFollowsTheFingerByItsGrabPoint)
{
    TScrollArea area(&top, 0, 0, 200, 102);   // a 100-pixel track
    area.SetContentHeight(408);               // thumb 25 high, 75 pixels of travel for 306 of offset
    const gcn::Rectangle thumb = area.GetThumb();
    ASSERT_EQ(thumb.height, 25);
    ASSERT_EQ(thumb.y, 1);
    const int x = thumb.x + 5;
    Gesture(area, TouchGesture::PRESSED, x, thumb.y + 20, 0);   // grabbed 20 below its top
    EXPECT_TRUE(area.IsThumbGrabbed());
    Gesture(area, TouchGesture::MOVING_DOWN, x, thumb.y + 20, 40);
    EXPECT_EQ(area.GetThumb().y, 1 + 30) << "the finger's travel less the dead zone";
    EXPECT_EQ(area.GetThumb().y + 20 - 1 + 10, thumb.y + 20 + 40 - 1) << "under the same point of the thumb";
    Gesture(area, TouchGesture::MOVING_DOWN, x, thumb.y + 20, 500);
    EXPECT_EQ(area.GetScroll(), 306);
    EXPECT_EQ(area.GetThumb().y + area.GetThumb().height, 101) << "at the bottom of the track";
    Gesture(area, TouchGesture::RELEASED, x, thumb.y + 20, 500);
    EXPECT_FALSE(area.IsThumbGrabbed());

    // A press on the track beside the thumb does nothing.
    Drag(area, x, 10, {-40});
    EXPECT_EQ(area.GetScroll(), 306);
}

TEST_F(ScrollAreaTest, FocusBringsAChildIntoView)
{
    TScrollArea area(&top, 0, 0, 200, 100);
    area.SetContentHeight(500);
    gcn::Button low("low"), high("high"), outside("outside");
    low.setSize(80, 30);
    high.setSize(80, 30);
    area.Add(&low, 10, 300);
    area.Add(&high, 10, 40);
    top.add(&outside, 250, 0);
    outside.addFocusListener(&area);

    area.focusGained(gcn::Event(&low));
    EXPECT_EQ(area.GetScroll(), 300 + 30 - 100) << "just far enough to show its bottom edge";
    area.focusGained(gcn::Event(&high));
    EXPECT_EQ(area.GetScroll(), 40) << "its top edge at the top";
    area.focusGained(gcn::Event(&outside));
    EXPECT_EQ(area.GetScroll(), 40) << "not a child of the area";
    area.Clear();
    area.focusGained(gcn::Event(&low));
    EXPECT_EQ(area.GetScroll(), 40) << "cleared children are not followed";
    top.remove(&outside);
}

TEST_F(ScrollAreaTest, TheBarIsDrawnOnlyWhenThereIsSomethingToScroll)
{
    TScrollArea area(&top, 0, 0, 200, 100);
    area.setOpaque(false);
    const SDL_Rect track{200 - 15 - 2, 2, 1, 90};   // the track's left column, beside the thumb
    area.SetContentHeight(80);
    EXPECT_TRUE(guitest::RegionIs(Draw(), track, kBlack, 0));

    area.SetContentHeight(400);
    area.SetScroll(300, TScrollArea::kModeOffset);
    area.drawLogic(&graphics);
    canvas->Clear({255, 0, 0, 255});
    gui.draw();
    const guitest::Shot shot = canvas->Capture();
    shot.Save("scroll_area_bar");
    const guitest::Colour onTrack = shot.At(track.x, 5);
    EXPECT_LT(onTrack.r, 100) << "a dark translucent track over the red";
    const gcn::Rectangle thumb = area.GetThumb();
    const guitest::Colour onThumb = shot.At(thumb.x + thumb.width / 2, thumb.y + thumb.height / 2);
    EXPECT_GT(onThumb.g, onTrack.g + 20) << "a lighter thumb";
    EXPECT_EQ(thumb.y + thumb.height, 99) << "at the bottom";

    area.SetContentHeight(80);
    area.SetAlwaysShowBar(true);
    area.drawLogic(&graphics);
    canvas->Clear({255, 0, 0, 255});
    gui.draw();
    EXPECT_LT(canvas->Capture().At(track.x, 5).r, 100) << "always shown";
    EXPECT_EQ(area.GetThumb().height, 98) << "the thumb fills the track";
}

} // namespace
} // namespace styletest
