// A bottom-panel strip in a running application (Xvfb), as a player layout builds it: credit, bet
// and win digit displays, a sprite and a marquee in one panel, drawn by the widget library in the
// panel's order through frames of the draw thread.
#include "support/gui/GuiApp.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"
#include "support/gui/WidgetGui.h"

#include "fwk/util/ImageCache.h"
#include "gui/comp/TStyleContainer.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleScrollingComponent.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/font/TGlyphLabel.h"

#include <memory>

using namespace guitest;

namespace {

using BottomPanelTest = GuiModuleTest;

// Checks that differently drawn components built into one panel all reach the screen in a running
// app. The callbacks carry the work: guiStarted builds the panel and its children, the script
// steps let the app run, capture the picture and take the widgets down, and the checks follow once
// Run has returned. Everything passes through locals captured by reference, which is why they are
// declared before the callbacks. The building has to happen in guiStarted, where the gui's top
// widget exists, and the teardown in the last script step, while that gui is still in use.
TEST_F(BottomPanelTest, CreditBetAndWinWithASpriteAndAMarquee)
{
    GuiApp app;
    WidgetGui* gui = nullptr;
    std::unique_ptr<TStyleContainer> panel;
    std::vector<std::unique_ptr<TStyleCyphers2>> values;
    std::unique_ptr<TStyleSprite> sprite;
    std::unique_ptr<TStyleScrollingComponent> marquee;
    Shot shot;
    // Starting at -1 makes a capture step that never ran fail the check against 0, just as a draw
    // failure would.
    int drawFailures = -1;
    int64_t shown[3] = {-1, -1, -1};
    app.makeGui = [&] { return gui = new WidgetGui(); };
    app.beforeLoad = [&](GuiApp&) { UseGeneratedResources(); };
    app.guiStarted = [&](TestGui&) {
        const std::string res = MyUtils::GetResourcePath();
        panel = std::make_unique<TStyleContainer>(gui->top.get(), 0, 20, kWidth, 100, nullptr);
        panel->setBackgroundColor(gcn::Color(0x20, 0x20, 0x40));
        panel->setOpaque(true);
        const int64_t amounts[3] = {123456, 500, 2500};
        for (int i = 0; i < 3; ++i) {
            // The displays start at x 5, 55 and 105 and are 48 wide, which leaves 2 pixels between
            // neighbours, so each can be looked at by itself.
            auto d = std::make_unique<TStyleCyphers2>(panel.get(), nullptr, 5 + i * 50, 22, 48, 20, 9,
                                                      res + "Fonts/GoldNumbersSmall.png", res + "Fonts/GoldDot.png",
                                                      res + "Fonts/GoldComma.png", "value" + std::to_string(i));
            d->SetFitWidth(true);
            d->SetDigitGaps(-10, -10);
            d->SetValue(amounts[i], true);
            values.push_back(std::move(d));
        }
        sprite = std::make_unique<TStyleSprite>(panel.get(), nullptr, 92, 52, 50, 50, res + "CurrentChips.png",
                                                TSpriteAnimation::MODE_LOOP, "sprite");
        sprite->SetFrameRate(50);
        marquee = std::make_unique<TStyleScrollingComponent>(panel.get(), nullptr, 0, 70, 88, 28, "marquee");
        auto* text = new TGlyphLabel(nullptr, 0, 0, 100, 24, "WIN 36", res + "Fonts/JackpotTitleSmall", "item");
        marquee->AddItem(text, -1, 0);
        marquee->SetSpeedPercent(-20);
    };
    // The two empty steps come before the capture, so the picture is not taken at the first step
    // after the panel was built.
    app.script = {
        [&](TestGui&) {},
        [&](TestGui&) {},
        [&](TestGui& g) {
            shot = Capture(g.GetRenderer());
            shot.Save("bottom_panel_strip");
            // Copied out here together with the shown values, so the checks after Run need neither
            // the gui nor the widgets, which the next step destroys.
            drawFailures = gui->drawFailures;
            for (int i = 0; i < 3; ++i)
                shown[i] = values[static_cast<size_t>(i)]->GetDisplayedValue();
        },
        [&](TestGui&) {
            // The panel leaves the tree first. Its children are destroyed before it because they
            // were built with it as their parent.
            gui->top->remove(panel.get());
            values.clear();
            sprite.reset();
            marquee.reset();
            panel.reset();
        },
    };
    ASSERT_EQ(app.Init(), 0);
    app.Run();
    ASSERT_EQ(drawFailures, 0);
    ASSERT_EQ(shot.Width(), kWidth);
    EXPECT_EQ(shown[0], 123456);
    EXPECT_EQ(shown[1], 500);
    EXPECT_EQ(shown[2], 2500);
    const Colour panelColour{0x20, 0x20, 0x40, 255};
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{0, 0, kWidth, 20}, Colour{0, 0, 0, 255})) << "nothing above the panel";
    for (int i = 0; i < 3; ++i) {
        // The area repeats the numbers given to the constructor, without adding the panel's own y
        // of 20.
        const SDL_Rect area{5 + i * 50, 22, 48, 20};
        const SDL_Rect ink = InkBox(shot, panelColour, 20, &area);
        EXPECT_GT(ink.w, 20) << "value " << i << " " << ink;
    }
    const SDL_Rect spriteArea{92, 52, 50, 50};
    // The chip cursor is a ring of 30 x 30 inside its 50 x 50 place.
    EXPECT_GT(InkBox(shot, panelColour, 20, &spriteArea).w, 24) << "the sprite";
    // The marquee ends at x 88 and the sprite starts at 92, so their areas stay apart although
    // their rows overlap. Some ink is enough, because the text moves and its place at the capture
    // is not fixed.
    const SDL_Rect marqueeArea{0, 70, 88, 28};
    EXPECT_GT(InkBox(shot, panelColour, 20, &marqueeArea).w, 0) << "the marquee's text";
}

} // namespace
