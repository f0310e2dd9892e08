// The state button: state images found up to the first missing number, clicks stepping through
// them, an inactive button, states outside the images, and the text when there is no image.
#include "ButtonFixture.h"

#include "gui/comp/TStyleStateButton.h"

using namespace buttontest;

namespace {

using StateButtonTest = ButtonTest;

// States count from 1 while GetStateImage counts from 0, so state 2 is image 1. A press with its
// release is enough for a step; no click event is sent.
TEST_F(StateButtonTest, StatesUpToTheFirstMissingNumber)
{
    WithTree([&] {
        // The artwork has TextImages/11/609_1.png and 609_2.png, no 609_3.png.
        TStyleStateButton button("OK", 609, "button_press.wav");
        button.setDimension(gcn::Rectangle(0, 0, 148, 80));
        top->add(&button);
        ASSERT_EQ(button.GetStateCount(), 2u);
        std::vector<int> states;
        // Each round records the state before its tap. The tap in state 2 wraps back to 1, so four
        // taps give 1, 2, 1, 2 and end in state 1.
        for (int i = 0; i < 4; ++i) {
            DrawTree();
            states.push_back(button.GetDrawnImage() == button.GetStateImage(0) ? 1 : 2);
            Press(button, button);
            Release(button, button);
        }
        EXPECT_EQ(states, (std::vector<int>{1, 2, 1, 2}));
        EXPECT_EQ(sounds.size(), 4u);
        // Values outside 1 to 2 are neither clamped nor wrapped: the button draws no image at all.
        for (int state : {0, 3, -1}) {
            button.SetState(state);
            DrawTree();
            EXPECT_EQ(button.GetDrawnImage(), nullptr) << state;
        }
        // The loop above left the state at -1, so a valid one is set before the inactive button is
        // tapped.
        button.SetState(1);
        button.SetInactive();
        Press(button, button);
        Release(button, button);
        EXPECT_EQ(button.GetState(), 1) << "inactive: no step";
        EXPECT_EQ(sounds.size(), 4u) << "and no sound";
        button.SetState(2);
        DrawTree();
        EXPECT_EQ(button.GetDrawnImage(), button.GetStateImage(1)) << "SetState still shows";
        top->remove(&button);
    });
}

TEST_F(StateButtonTest, WithoutImagesTheTextIsDrawn)
{
    // The message has to be there before the button is built, since the looked-up text replaces
    // the caption "Given".
    lang->GetDescriptor(11)->SetMessage(4321, 0, "Looked up");
    WithTree([&] {
        auto font = Font();
        TStyleStateButton button("Given", 4321, "");
        button.setFont(font.get());
        button.setForegroundColor(gcn::Color(255, 255, 255));
        button.setDimension(gcn::Rectangle(0, 0, 148, 60));
        top->add(&button);
        EXPECT_EQ(button.GetStateCount(), 0u);
        EXPECT_EQ(button.getCaption(), "Looked up");
        const SDL_Rect area{0, 0, 148, 60};
        EXPECT_GT(guitest::InkBox(DrawTree(), guitest::Colour{0, 0, 0, 255}, 40, &area).w, 10);
        Press(button, button);
        Release(button, button);
        // With no images there is nothing to step through, and a tap leaves the state at 1.
        EXPECT_EQ(button.GetState(), 1);
        top->remove(&button);
    });
}

} // namespace
