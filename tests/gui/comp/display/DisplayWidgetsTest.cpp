// Drawable components as widgets: glyph labels with texts by message id, which widgets draw with
// hidden parents or hidden components, the marquee fading with its panel, and sprites and marquees
// that let touches through to the widget beneath.
#include "support/gui/comp/WidgetTest.h"

#include "support/fwk/TempDir.h"

#include "gui/comp/TStyleContainer.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleScrollingComponent.h"
#include "gui/comp/TStyleSprite.h"

using namespace displaytest;
using guitest::operator<<;

namespace {

// Checks the drawable components in their role as widgets: text lookup, visibility, alpha and hit
// testing. Most checks build a small panel under the fixture's top widget, draw the whole tree and
// look for ink in the area of one component. The alpha test instead calls the marquee's draw
// directly and has an item inside it report the alpha in force at that moment. Widgets live on the
// stack after their panel, so they are destroyed before it.
const char* const kFont = "Fonts/JackpotTitleSmall";

TEST_F(WidgetTest, GlyphLabelTextsComeByMessageId)
{
    lang->GetDescriptor(11)->SetMessage(700, 0, "Credit");
    lang->GetDescriptor(11)->SetMessage(701, 0, "");
    // An id of 0 or below keeps the given text, and a known id replaces it with the message.
    // Message 701 exists but is empty, so the given text is shown rather than a blank label.
    struct Row {
        const char* text;
        int32_t id;
        const char* shown;
    } rows[] = {
        {"Plain", 0, "Plain"},
        {"Plain", -3, "Plain"},
        {"Kredit", 700, "Credit"},
        {"Given", 701, "Given"},
    };
    WithTree([&] {
        TStyleContainer panel(top.get(), 0, 0, 160, 120, nullptr);
        TStyleGlyphLabel label(&panel, Renderer(), 0, 0, 160, 40, "", kFont, "label");
        // One label serves all the rows, so the last one also shows that "Credit" from the row
        // before does not linger.
        for (const Row& row : rows) {
            SCOPED_TRACE(row.shown);
            label.SetText(row.text, row.id);
            EXPECT_EQ(label.GetText(), row.shown);
        }
        EXPECT_FALSE(label.isFocusable());
    });
}

TEST_F(WidgetTest, DrawnOnlyWithEveryParentAndTheComponentShown)
{
    struct Row {
        const char* name;
        bool panelVisible, widgetVisible, componentShown;
        bool drawn;
        bool cyphersDrawn;   // the digit display leaves the component test to its component
    } rows[] = {
        {"all shown", true, true, true, true, true},
        {"panel hidden", false, true, true, false, false},
        {"widget hidden", true, false, true, false, false},
        {"component hidden", true, true, false, false, false},
    };
    const std::string strip = Picture("strip", 160, 40, SDL_Color{200, 200, 60, 255});   // two frames of 80 x 40
    WithTree([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // Built anew for each row, so no visibility flag carries over from the row before.
            TStyleContainer panel(top.get(), 0, 0, 160, 120, nullptr);
            TStyleGlyphLabel label(&panel, Renderer(), 0, 0, 80, 40, "AB", kFont, "label");
            TStyleSprite sprite(&panel, Renderer(), 80, 0, 80, 40, strip, TSpriteAnimation::MODE_LOOP, "sprite");
            TStyleCyphers2 digits(&panel, Renderer(), 0, 60, 160, 40, 9,
                                  MyUtils::GetResourcePath() + "Fonts/GoldNumbersSmall.png",
                                  MyUtils::GetResourcePath() + "Fonts/GoldDot.png",
                                  MyUtils::GetResourcePath() + "Fonts/GoldComma.png", "digits");
            digits.SetValue(1234, true);
            panel.setVisible(row.panelVisible);
            // The list type is spelled out because the pointers have different types, from which a
            // braced list could not deduce one. The digit display is reached through GetWidget().
            for (gcn::Widget* w : std::initializer_list<gcn::Widget*>{&label, &sprite, digits.GetWidget()})
                w->setVisible(row.widgetVisible);
            // SetVisible on the component and setVisible on the widget are separate switches that
            // differ in one capital letter. This row turns off the first and leaves the second on.
            if (!row.componentShown) {
                label.SetVisible(false);
                sprite.SetVisible(false);
                digits.SetVisible(false);
            }
            const guitest::Shot shot = DrawTree();
            // The three areas do not overlap, so ink in one cannot come from a neighbour.
            const SDL_Rect labelArea{0, 0, 80, 40}, spriteArea{80, 0, 80, 40}, digitArea{0, 60, 160, 40};
            EXPECT_EQ(guitest::InkBox(shot, kBlack, 8, &labelArea).w > 0, row.drawn) << "glyph label";
            EXPECT_EQ(guitest::InkBox(shot, kBlack, 8, &spriteArea).w > 0, row.drawn) << "sprite";
            EXPECT_EQ(guitest::InkBox(shot, kBlack, 8, &digitArea).w > 0, row.cyphersDrawn) << "digit display";
            // The displayed value is checked only where the display is drawn; what a hidden one
            // holds is left open.
            if (row.cyphersDrawn) {
                EXPECT_EQ(digits.GetDisplayedValue(), 1234) << "rolled by the drawLogic pass";
            }
            top->remove(&panel);
        }
    });
}

// A marquee item noting the alpha its marquee draws with.
class NotingItem : public TGuiComponent {
public:
    // Keeps a reference to the marquee, not a copy, so Draw reads the alpha as it stands during
    // the marquee's own drawing. The marquee must be alive whenever the item is drawn.
    explicit NotingItem(const TGuiComponent& marquee) : TGuiComponent(nullptr, 0, 0, 40, 20, "item"), mMarquee(marquee) {}
    void Draw() override { drawnAlpha = mMarquee.GetAlpha(); }
    // -1 means not drawn, which keeps a missing draw apart from a draw at alpha 0.
    int drawnAlpha = -1;

private:
    const TGuiComponent& mMarquee;
};

TEST_F(WidgetTest, MarqueeFadesWithItsPanel)
{
    // The drawn alpha is the product of both over 255, rounded down: 128 * 100 / 255 = 50.2 gives
    // 50. With a panel alpha of 0 the item is still drawn, at 0, and not skipped.
    struct Row {
        int panelAlpha, ownAlpha, drawnAlpha;
    } rows[] = {{128, 255, 128}, {255, 100, 100}, {128, 100, 50}, {0, 255, 0}};
    WithTree([&] {
        TStyleContainer panel(top.get(), 0, 0, 160, 120, nullptr);
        TStyleScrollingComponent marquee(&panel, Renderer(), 0, 0, 160, 30, "marquee");
        auto* item = new NotingItem(marquee);
        ASSERT_EQ(marquee.AddItem(item, -1, 0), item);
        marquee.SetSpeedPercent(0);
        for (const Row& row : rows) {
            marquee.SetAlpha(row.ownAlpha);
            graphics->setAlpha(row.panelAlpha);
            // Reset for each row, so a value noted in an earlier row cannot pass for this one.
            item->drawnAlpha = -1;
            // Called directly and not through the tree, so the alpha just set on the graphics
            // object is the one the marquee meets.
            marquee.draw(graphics.get());
            EXPECT_EQ(item->drawnAlpha, row.drawnAlpha);
            EXPECT_EQ(marquee.GetAlpha(), row.ownAlpha) << "its own alpha is back";
        }
        // The last row left the graphics alpha at 0. Back at full, it cannot be the cause of the
        // missing draw checked next.
        graphics->setAlpha(255);
        marquee.SetVisible(false);
        item->drawnAlpha = -1;
        marquee.draw(graphics.get());
        EXPECT_EQ(item->drawnAlpha, -1) << "a hidden marquee does not draw";
    });
}

TEST_F(WidgetTest, SpritesAndMarqueesLetTouchesThrough)
{
    WithTree([&] {
        TStyleContainer panel(top.get(), 0, 0, 160, 120, nullptr);
        TStyleContainer button(&panel, 10, 10, 100, 60, nullptr);
        TStyleSprite sprite(&panel, Renderer(), 10, 10, 100, 60, MyUtils::GetResourcePath() + "glow.png", TSpriteAnimation::MODE_LOOP, "sprite");
        TStyleScrollingComponent marquee(&panel, Renderer(), 10, 70, 100, 30, "marquee");
        // (50, 40) lies in both the button and the sprite, which share one rectangle, and the
        // sprite was added later. (50, 80) is below the button, which ends at y 70, and inside the
        // marquee, so the panel behind it answers.
        EXPECT_EQ(gui->getMouseReceiverAt(50, 40), &button) << "the sprite lies above the button";
        EXPECT_EQ(gui->getMouseReceiverAt(50, 80), &panel) << "the marquee is not hit";
        // Without a parent the sprite is a component of its own.
        TStyleSprite alone(nullptr, Renderer(), 0, 0, 100, 100, MyUtils::GetResourcePath() + "glow.png", TSpriteAnimation::MODE_LOOP, "alone");
        EXPECT_EQ(alone.getParent(), nullptr);
        ClearFrame();
        // Drawn by a direct call, because without a parent it is not reached by drawing the tree.
        alone.Draw();
        const guitest::Shot shot = guitest::Capture(Renderer());
        const SDL_Rect area{0, 0, 100, 100};
        EXPECT_GT(guitest::InkBox(shot, kBlack, 8, &area).w, 0);
    });
}

} // namespace
