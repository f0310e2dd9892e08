// Radio buttons in a group: taps on unselected and selected buttons with select-on-press and
// deselect-on-click, inactive buttons that change nothing, the enlarged selected image, the sprite
// shown only while selected, the lamp values, and captions rendered once per text and colour.
#include "ButtonFixture.h"

#include "fwk/util/ImageCache.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/gcn/TImage.h"

#include <array>

using namespace buttontest;

namespace {

// Each test builds its own group of three buttons and compares the selection as a string of
// digits, together with the ids that the buttons' events carried.
class RadioButtonTest : public ButtonTest {
protected:
    // One recorder listens to all three buttons, so ids holds their events in the order they were
    // fired, across the group.
    struct Group {
        std::vector<std::unique_ptr<TStyleRadioButton>> buttons;
        Ids ids;
    };
    // Buttons are 48 wide and placed 50 apart, with the ids opt0 to opt2. Nothing is deselected
    // here: all three come out selected, and a test that needs a single selection has to make it
    // itself.
    void Build(Group& g, const std::string& name)
    {
        for (int i = 0; i < 3; ++i) {
            auto b = std::make_unique<TStyleRadioButton>("Opt" + std::to_string(i), gcn::Color(255, 255, 255));
            b->setFont(font.get());
            b->setDimension(gcn::Rectangle(i * 50, 0, 48, 40));
            b->setActionEventId("opt" + std::to_string(i));
            b->setGroup(name);
            b->addActionListener(&g.ids);
            top->add(b.get());
            g.buttons.push_back(std::move(b));
        }
    }
    // The click is an event of its own after the release. Selecting on press and deselecting on
    // click act at different events, so both have to be sent, in this order.
    void Tap(TStyleRadioButton& b)
    {
        Press(b, b);
        Release(b, b);
        Click(b, b);
    }
    // One digit per button from left to right: "010" means that only the middle one is selected.
    static std::string Selected(const Group& g)
    {
        std::string s;
        for (const auto& b : g.buttons)
            s += b->isSelected() ? '1' : '0';
        return s;
    }
    // A member would otherwise be destroyed only after TearDown has finished, so the font is let
    // go here, ahead of the base class.
    void TearDown() override
    {
        font.reset();
        ButtonTest::TearDown();
    }
    std::unique_ptr<gcn::SDLTrueTypeFont> font;
};

// Every row starts from "100" and taps one button. In the row with both switches on, the press on
// button 1 moves the selection to "010" and fires opt1, then the click deselects it, giving "000",
// and fires opt1 again. Without select on press the click alone selects and fires, hence a single
// event.
TEST_F(RadioButtonTest, GroupEvents)
{
    struct Row {
        const char* name;
        bool selectOnPress, deselectOnClick, active;
        int tapped;
        const char* selectedAfter;
        std::vector<std::string> events;
    } rows[] = {
        {"unselected, defaults: press and click", true, false, true, 2, "001", {"opt2", "opt2"}},
        {"unselected, no select on press", false, false, true, 2, "001", {"opt2"}},
        {"selected: once, stays", true, false, true, 0, "100", {"opt0"}},
        {"selected, deselect on click", true, true, true, 0, "000", {"opt0"}},
        {"unselected, deselect on click: selected at the click", false, true, true, 1, "010", {"opt1"}},
        {"both on: selected at the press, deselected at the click", true, true, true, 1, "000", {"opt1", "opt1"}},
        {"inactive, unselected: nothing", true, false, false, 2, "100", {}},
        {"inactive, selected, deselect on click: nothing", true, true, false, 0, "100", {}},
    };
    WithTree([&] {
        font = Font();
        int n = 0;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            Group g;
            // The counter gives each row a group name of its own, so a selection cannot reach the
            // buttons of another row.
            Build(g, "grpTest" + std::to_string(n++));
            EXPECT_EQ(Selected(g), "111") << "built selected";
            // Button 0 is already selected at this point, yet the call still has to clear the
            // other two.
            g.buttons[0]->SetSelected(true);
            EXPECT_EQ(Selected(g), "100");
            for (auto& b : g.buttons) {
                b->mSelectOnPress = row.selectOnPress;
                b->mDeselectOnClick = row.deselectOnClick;
            }
            TStyleRadioButton& tapped = *g.buttons[static_cast<size_t>(row.tapped)];
            // Switched off only after the selection is set up, so an inactive button can be tested
            // in either state.
            if (!row.active)
                tapped.SetActive(false);
            Tap(tapped);
            EXPECT_EQ(Selected(g), row.selectedAfter);
            // The inactive rows expect an empty list, which also shows that SetSelected above
            // fires no event.
            EXPECT_EQ(g.ids.ids, row.events);
            for (auto& b : g.buttons)
                top->remove(b.get());
        }
    });
}

// A lamp value is the key index, with bit 16 set when the button becomes active: 7 for off, 65536
// + 7 = 65543 for on. The repeated SetActive(false) changes nothing and adds no third value.
TEST_F(RadioButtonTest, ActiveSwitchAndLamps)
{
    WithTree([&] {
        font = Font();
        Group g;
        Build(g, "grpLamps");
        TStyleRadioButton& b = *g.buttons[0];
        b.mKeyIndex = 7;
        b.SetActive(false);
        EXPECT_EQ(b.getActionEventId(), "buttonDISABLED");
        b.SetActive(false);
        b.SetActive(true);
        EXPECT_EQ(b.getActionEventId(), "opt0");
        // The lamp messages are posted, so the list stays empty until the main queue runs.
        MainPass();
        EXPECT_EQ(lamps, (std::vector<int>{7, 65543}));
        for (auto& button : g.buttons)
            top->remove(button.get());
    });
}

TEST_F(RadioButtonTest, SelectedImageEnlargedAndTheSpriteOnlyWhileSelected)
{
    WithTree([&] {
        font = Font();
        gcn::TImage* normal = gcn::TImage::LoadCached("PlayerSelectButtonN.png");   // 148 x 80
        gcn::TImage* pressed = gcn::TImage::LoadCached("PlayerSelectButtonP.png");
        Group g;
        Build(g, "grpGrow");
        TStyleRadioButton& b = *g.buttons[0];
        b.setDimension(gcn::Rectangle(20, 20, 100, 80));
        b.SetImageNormal(normal);
        b.SetImagePressed(pressed);
        // The selected image is drawn at its own size plus 25 each way: 148 + 25 = 173 and 80 + 25
        // = 105. The offset is half the growth, 25 / 2 = 12, to the left and up, counted from the
        // button's corner and not from the window.
        b.mGrow = 25;
        auto sprite = std::make_unique<TStyleSprite>(top.get(), Renderer(), 20, 20, 100, 100,
                                                     MyUtils::GetResourcePath() + "glow.png", TSpriteAnimation::MODE_LOOP,
                                                     "glow");
        b.SetSprite(sprite.get());
        EXPECT_FALSE(sprite->isVisible()) << "drawn by the button";
        b.SetSelected(true);
        DrawTree();
        EXPECT_EQ(b.GetDrawnImage(), pressed) << "not focusable: the pressed image";
        const SDL_Rect r = b.GetDrawnImageRect();
        EXPECT_EQ(r.x, -12);
        EXPECT_EQ(r.y, -12);
        EXPECT_EQ(r.w, 173);
        EXPECT_EQ(r.h, 105);
        EXPECT_TRUE(sprite->IsShown());
        // Moves the animation past its first frame, so that the restart checked further down has
        // something to reset.
        clock.Advance(200);
        DrawTree();
        EXPECT_GT(sprite->GetCurrentFrame(), 0);
        // Selecting another member of the group is what deselects b here.
        g.buttons[1]->SetSelected(true);
        DrawTree();
        EXPECT_FALSE(sprite->IsShown()) << "hidden while unselected";
        EXPECT_EQ(b.GetDrawnImage(), normal);
        b.SetSelected(true);
        DrawTree();
        EXPECT_TRUE(sprite->IsShown());
        EXPECT_LE(sprite->GetCurrentFrame(), 1) << "restarted";
        // Inactive without a disabled image, selected: the pressed image; unselected: the normal one.
        b.SetActive(false);
        DrawTree();
        EXPECT_EQ(b.GetDrawnImage(), pressed);
        for (auto& button : g.buttons)
            top->remove(button.get());
        top->remove(sprite.get());
        gcn::TImage::Release(normal);
        gcn::TImage::Release(pressed);
    });
}

// The count must follow changes of text or colour, not the number of draws. Deselecting and
// reselecting b keeps it at 1, since both states use the same colour. The second line then adds
// one rendering, and the first line's is kept.
TEST_F(RadioButtonTest, CaptionsRenderedOncePerTextAndColour)
{
    WithTree([&] {
        font = Font();
        Group g;
        Build(g, "grpCaptions");
        TStyleRadioButton& b = *g.buttons[0];
        for (int i = 0; i < 5; ++i)
            DrawTree();
        EXPECT_EQ(b.GetCaptionRenderCount(), 1u);
        g.buttons[1]->SetSelected(true);
        for (int i = 0; i < 5; ++i)
            DrawTree();
        b.SetSelected(true);
        DrawTree();
        EXPECT_EQ(b.GetCaptionRenderCount(), 1u) << "selected and normal colours are the same here";
        b.SetActive(false);
        DrawTree();
        DrawTree();
        EXPECT_EQ(b.GetCaptionRenderCount(), 1u) << "no image: an inactive button draws nothing";
        b.SetActive(true);
        b.mCaptionLine2 = "bet";
        DrawTree();
        DrawTree();
        EXPECT_EQ(b.GetCaptionRenderCount(), 2u);
        for (auto& button : g.buttons)
            top->remove(button.get());
    });
}

} // namespace
