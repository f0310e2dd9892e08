// Message boxes: the three lines and the confirm line, timed notices that touches do not close,
// untimed ones that a touch fades out, and the popup placed by the last touch point.
#include "support/gui/FakeHumanInputDevices.h"
#include "support/gui/comp/WidgetTest.h"

#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleGlyphLabel.h"

#include <guichan/mouseevent.hpp>

namespace {

// Shows messages, moves the clock frame by frame and checks what is visible, with touches sent
// straight to the box's mouse handlers. FrameAt runs the deferred calls before drawing, which is
// how showing and hiding reach the drawn state. The popup tests need no frames: its position can
// be read as soon as it is shown, from a point passed in or from the last touch held by the input
// module.
class MessageBoxTest : public displaytest::WidgetTest {
protected:
    // A touch is a press followed by a release at the same point. The press must be consumed,
    // whether or not the box then closes.
    static void Touch(TMessageBox& box)
    {
        gcn::MouseEvent press(&box, false, false, false, false, gcn::MouseEvent::PRESSED, gcn::MouseEvent::LEFT, 5, 5, 1);
        box.mousePressed(press);
        EXPECT_TRUE(press.isConsumed());
        gcn::MouseEvent release(&box, false, false, false, false, gcn::MouseEvent::RELEASED, gcn::MouseEvent::LEFT, 5, 5,
                                1);
        box.mouseReleased(release);
    }
    void FrameAt(uint32_t t)
    {
        clock.SetTicks(kStart + t);
        RunDeferred();
        DrawTree();
    }
    static constexpr uint32_t kStart = 70000;
};

TEST_F(MessageBoxTest, TimedNoticesAndMessagesTouchedAway)
{
    WithTree([&] {
        TMessageBox box(top.get(), 0, 0, 160, 100, 1, 5, nullptr, nullptr, 0, 5);
        clock.SetTicks(kStart);
        // The three texts go to rows 1 to 3 of the five, so the first and last rows stay free.
        box.ShowMessage("one", "two", "three", 4000);
        EXPECT_EQ(box.GetCellText(0, 1), "one");
        EXPECT_EQ(box.GetCellText(0, 3), "three");
        EXPECT_FALSE(box.GetConfirmLabel()->isVisible());
        FrameAt(0);
        FrameAt(300);
        Touch(box);
        FrameAt(1000);
        EXPECT_TRUE(box.isVisible()) << "a timed notice is not touched away";
        FrameAt(4300);
        FrameAt(4500);
        EXPECT_FALSE(box.isVisible());

        box.SetConfirmText("Touch to close!");
        // A time of -1 means no end: the box is still there 4 s later and holds the modal focus
        // until it is touched.
        box.ShowMessage("", "Door open", "", -1);
        EXPECT_TRUE(box.GetConfirmLabel()->isVisible());
        FrameAt(5000);
        FrameAt(9000);
        EXPECT_TRUE(box.isVisible());
        EXPECT_TRUE(box.isModalFocused());
        Touch(box);
        // A frame at the unchanged time lets the touch's fade-out begin. The frame 300 ms later is
        // past its end.
        FrameAt(9000);
        FrameAt(9300);
        EXPECT_FALSE(box.isVisible());
    });
}

// A box hidden and shown again off the draw thread (a panel's button: hide the old message, show
// the new one) keeps the new message: the hide that reaches the draw thread late takes nothing.
TEST_F(MessageBoxTest, HiddenThenShownAgainBeforeTheFrameKeepsTheNewMessage)
{
    WithTree([&] {
        TMessageBox box(top.get(), 0, 0, 160, 100, 1, 5, nullptr, nullptr, 0, 5);
        clock.SetTicks(kStart);
        box.ShowMessage("", "old", "", 4000);
        FrameAt(0);
        FrameAt(300);
        ASSERT_TRUE(box.isVisible());
        // No frame runs between the two calls, so the hide is still pending when the new text is
        // set. The frame at 400 carries out what was deferred.
        box.HideMessage();
        box.ShowMessage("", "new", "", 4000);
        FrameAt(400);
        FrameAt(1000);
        EXPECT_TRUE(box.isVisible()) << "the late hide took the new message";
        EXPECT_EQ(box.GetCellText(0, 2), "new");
        // The new message was shown with the clock at 300, so its 4000 ms and both fades count
        // from there, with 100 ms to spare.
        FrameAt(300 + 4000 + 2 * TMessageBox::kFadeMs + 100);
        EXPECT_FALSE(box.isVisible()) << "the new message keeps its own time";
    });
}

TEST_F(MessageBoxTest, BitmapFontLines)
{
    WithTree([&] {
        TMessageBox box(top.get(), 0, 0, 160, 90, 1, 3, 10, 10, 140, 60, nullptr, "Fonts/JackpotTitleSmall", 0, 5);
        box.ShowMessage("A", "B", "C", 1000);
        ASSERT_NE(box.GetGlyphLine(2), nullptr);
        EXPECT_EQ(box.GetGlyphLine(0)->GetText(), "A");
        EXPECT_EQ(box.GetGlyphLine(2)->GetText(), "C");
        box.SetLine(0, 7, "beyond", 0);   // no such line: nothing
        EXPECT_EQ(box.GetGlyphLine(1)->GetRect().y, 30);
    });
}

TEST_F(MessageBoxTest, PopupPlacedByTheLastTouch)
{
    // The right-hand limit for placing the popup. Centred on 1900, the 296 wide box would reach
    // 2048, past 1920.
    app->CreateParam("ScreenW", "1920", 1, "", "");
    auto* hid = new guitest::FakeHumanInputDevices();
    hid->Register(app.get(), "HID1", nullptr, -1);
    hid->Load(nullptr);
    struct Row {
        int x, y;
        int left, top;
    } rows[] = {{100, 500, 100, 430}, {1900, 20, 1604, 20}, {960, 300, 812, 230}, {-1, -1, 7, 9}};
    WithTree([&] {
        TPopupMessageBox popup(top.get(), 7, 9, 296, 40, 1, 5, nullptr, nullptr, 0, 5);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.x);
            // The box is centred on the touch where it fits: 960 - 148 = 812. Near the left edge
            // it starts at the touch, and near the right edge it ends there: 1900 - 296 = 1604. It
            // sits 70 above the touch, or level with it when that would be negative, as for y 20.
            // A point of -1, -1 means no touch and gives the constructor's position.
            popup.ShowPopupAt(row.x, row.y, "", "text", "", 3500);
            EXPECT_EQ(popup.getX(), row.left);
            EXPECT_EQ(popup.getY(), row.top);
        }
        hid->SetLastTouchX(960);
        hid->SetLastTouchY(300);
        popup.ShowPopup("", "from the touch", "", 3500);
        EXPECT_EQ(popup.getX(), 812);
        // Hiding also uses up the touch point by setting it to -1, so a later popup does not
        // appear at an old touch.
        popup.HidePopup();
        EXPECT_EQ(hid->GetLastTouchX(), -1);
        popup.ShowPopup("", "again", "", 3500);
        EXPECT_EQ(popup.getX(), 7) << "no new touch: home";
        // The box must be hidden already, or the check after the empty text would see the previous
        // message.
        popup.HideNow();
        popup.ShowPopupText("");
        EXPECT_FALSE(popup.isVisible()) << "an empty text shows nothing";
        popup.ShowPopupText("Saved");
        EXPECT_TRUE(popup.isVisible());
        EXPECT_EQ(popup.GetCellText(0, 2), "Saved");
    });
}

} // namespace
