// The panel base's key navigation over its selectable elements, the shown-at-once panel being
// opaque, a fade table on the time seam, nested opacities, and the menu panel base's message box
// and closing.
#include "StyleFixture.h"

#include "fwk/core/TAppParam.h"
#include "gui/comp/TActionElement.h"
#include "gui/comp/TMenuPanelBase.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleLabel.h"
#include "support/fwk/FakePlatform.h"

#include <guichan/actionevent.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// An element whose state the case sets and which counts what it is asked to do.
class NavElement : public TActionElement {
public:
    // The panel tells sliders from buttons by this type text, so it decides whether the red and
    // black keys call Step.
    explicit NavElement(const char* kind) { mType = kind; }
    // Empty because the tests read the selection from the panel's index, not from the elements.
    void SetSelected(bool) override {}
    bool IsSelected() override { return false; }
    bool IsShown() override { return shown; }
    bool IsEnabled() override { return enabled; }
    bool IsLocked() override { return locked; }
    void Activate() override { ++activations; }
    // Records the direction and the number of steps, so a doubled step shows up as an extra entry.
    void Step(int direction) override { steps.push_back(direction); }
    // The defaults make an element selectable; a test changes just the flag it is about.
    bool shown = true, enabled = true, locked = false;
    int activations = 0;
    std::vector<int> steps;
};

class NavPanel : public TPanelBase {
public:
    using TPanelBase::TPanelBase;
    // The panel stores a plain pointer. The caller keeps ownership, and the element must live as
    // long as the panel uses it.
    void Append(TActionElement* element) { mActionElements.push_back(element); }
    // Hook names in the order they ran, so a missing, repeated or misplaced hook changes the list.
    std::vector<std::string> hooks;
    void OnShowBegin() override { hooks.push_back("showBegin"); }
    void OnShowEnd() override { hooks.push_back("showEnd"); }
    void OnHideBegin() override { hooks.push_back("hideBegin"); }
    void OnHideEnd() override { hooks.push_back("hideEnd"); }
};

using PanelNavigation = styletest::PanelTest;

struct NavCase {
    const char* name;
    int count;
    // Element indices. An element in one of these lists is passed over by the previous and next
    // keys.
    std::vector<int> hidden, locked, disabled;
    // The starting index; it may equal count, which stands for a selection past the end.
    int selected;
    const char* id;
    int layout;
    int expectedSelection;
    int activatedIndex;          // -1: none
    std::vector<int> expectedSteps;   // of the selected element
    // Makes the element at the selected index a slider; the others remain buttons.
    bool selectedIsSlider;
};

TEST_F(PanelNavigation, KeysWalkPressAndStepTheElements)
{
    // btnGameSelect moves forward and btnPayout back, both wrapping. With four elements and 3
    // hidden, going back from 0 wraps to 3, passes over it and stops at 2. If no other element is
    // selectable, the search ends where it began. Black steps a slider by 1 and red by -1, and
    // layout 5 swaps the signs.
    const NavCase cases[] = {
        {"next skips a hidden one", 4, {1}, {}, {}, 0, "btnGameSelect", 7, 2, -1, {}, false},
        {"previous skips a hidden one", 4, {3}, {}, {}, 0, "btnPayout", 7, 2, -1, {}, false},
        {"next wraps", 4, {}, {}, {}, 3, "btnGameSelect", 7, 0, -1, {}, false},
        {"previous wraps", 4, {}, {}, {}, 0, "btnPayout", 7, 3, -1, {}, false},
        {"locked and disabled are skipped", 4, {}, {1}, {2}, 0, "btnGameSelect", 7, 3, -1, {}, false},
        {"one element stays", 1, {}, {}, {}, 0, "btnGameSelect", 7, 0, -1, {}, false},
        {"none selectable stays", 3, {1, 2}, {}, {}, 0, "btnPayout", 7, 0, -1, {}, false},
        {"spin presses the selection", 3, {}, {}, {}, 1, "btnSpin", 7, 1, 1, {}, false},
        {"spin past the end does nothing", 3, {}, {}, {}, 3, "btnSpin", 7, 3, -1, {}, false},
        {"black steps a slider up", 3, {}, {}, {}, 2, "btnGambleBlack", 7, 2, -1, {1}, true},
        {"red steps a slider down", 3, {}, {}, {}, 2, "btnGambleRed", 7, 2, -1, {-1}, true},
        {"OSKEL turns black round", 3, {}, {}, {}, 2, "btnGambleBlack", 5, 2, -1, {-1}, true},
        {"OSKEL turns red round", 3, {}, {}, {}, 2, "btnGambleRed", 5, 2, -1, {1}, true},
        {"red on a button does nothing", 3, {}, {}, {}, 2, "btnGambleRed", 7, 2, -1, {}, false},
        {"other ids do nothing", 3, {}, {}, {}, 1, "btnHelp", 7, 1, -1, {}, false},
    };
    for (const NavCase& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutVariant = c.layout;
        NavPanel panel(&top, 0, 0, 100, 100);
        // The unique_ptrs delete the elements, so the panel must not. Declared after the panel,
        // the vector is destroyed first.
        std::vector<std::unique_ptr<NavElement>> elements;
        for (int i = 0; i < c.count; ++i) {
            const bool slider = c.selectedIsSlider && i == c.selected;
            elements.push_back(std::make_unique<NavElement>(slider ? "slider" : "button"));
            panel.Append(elements.back().get());
        }
        // The flags are set before the key arrives, since the panel asks the elements at the
        // moment it looks for the next one.
        for (int i : c.hidden)
            elements[static_cast<size_t>(i)]->shown = false;
        for (int i : c.locked)
            elements[static_cast<size_t>(i)]->locked = true;
        for (int i : c.disabled)
            elements[static_cast<size_t>(i)]->enabled = false;
        // An index past the end is accepted and kept: in that row the selection is still 3
        // afterwards and spin presses nothing.
        panel.SelectElement(c.selected);
        panel.action(gcn::ActionEvent(&panel, c.id));
        EXPECT_EQ(panel.GetSelectedElement(), c.expectedSelection);
        // Every element is checked, not only the selected one, so a key that acts on a neighbour
        // fails too.
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(elements[static_cast<size_t>(i)]->activations, i == c.activatedIndex ? 1 : 0) << i;
            EXPECT_EQ(elements[static_cast<size_t>(i)]->steps,
                      i == c.selected ? c.expectedSteps : std::vector<int>{})
                << i;
        }
    }
}

TEST_F(PanelNavigation, AutoSpinIsTheClearKeyOfThePanelsOwnAction)
{
    class ClearPanel : public TPanelBase {
    public:
        using TPanelBase::TPanelBase;
        std::vector<std::string> ids;
        void action(const gcn::ActionEvent& event) override
        {
            // Noted before the base class is called. The base turns btnAutoSpin into a second call
            // of the virtual action with btnClear, so the list shows the outer id first and the
            // translated one after it.
            ids.push_back(event.getId());
            TPanelBase::action(event);
        }
    };
    ClearPanel panel(&top, 0, 0, 100, 100);
    NavElement element("button");
    panel.AddButton("btnX", "X", 0, 0, 10, 10, nullptr, "", gcn::Color(1, 2, 3));
    panel.action(gcn::ActionEvent(&panel, "btnAutoSpin"));
    EXPECT_EQ(panel.ids, (std::vector<std::string>{"btnAutoSpin", "btnClear"}));
}

TEST_F(PanelNavigation, AFadedOutPanelShownAtOnceIsOpaque)
{
    NavPanel panel(&top, 0, 0, 100, 100);
    panel.Show();
    // A frame at the unchanged time comes first, so the fade begins at the moment of the call; the
    // next frame sees 250 ms gone, which is enough to finish it.
    Frame();
    clock.Advance(250);
    Frame();
    panel.Hide();
    Frame();
    clock.Advance(250);
    Frame();
    // Confirms the starting point: the finished fade-out has left the panel hidden and at opacity
    // 0, which is what SetVisible then has to repair.
    ASSERT_FALSE(panel.isVisible());
    ASSERT_EQ(panel.GetAlpha(), 0);
    panel.SetVisible(true);
    EXPECT_EQ(panel.GetAlpha(), 255) << "never drawn transparent yet touchable";

    // A fade cut short by SetVisible (false) keeps its opacity and goes on when shown again.
    NavPanel cut(&top, 0, 0, 100, 100);
    cut.Show();
    Frame();
    // 100 ms leaves the fade about half done, so the opacity is still below 255 when the panel is
    // hidden.
    clock.Advance(100);
    Frame();
    cut.SetVisible(false);
    cut.SetVisible(true);
    EXPECT_TRUE(cut.IsShowing());
    EXPECT_LT(cut.GetAlpha(), 255);
    // Brings the total to 300 ms, past the end of the fade.
    clock.Advance(200);
    Frame();
    EXPECT_EQ(cut.GetAlpha(), 255);
    // Each hook appears once: hiding and showing with SetVisible neither starts a second fade nor
    // reports an end of its own.
    EXPECT_EQ(cut.hooks, (std::vector<std::string>{"showBegin", "showEnd"}));
}

// One step is a call, then a frame, then an optional wait with another frame. A call other than
// show or hide only lets time pass.
struct FadeStep {
    const char* call;   // "show", "hide", "wait"
    int ms;
};

TEST_F(PanelNavigation, FadeTable)
{
    struct {
        const char* name;
        std::vector<FadeStep> steps;
        std::vector<std::string> hooks;
        bool visible;
    } cases[] = {
        {"show", {{"show", 0}, {"wait", 210}}, {"showBegin", "showEnd"}, true},
        {"hide at 120 ms turns round and lasts 120 ms",
         {{"show", 0}, {"wait", 120}, {"hide", 0}, {"wait", 110}},
         {"showBegin", "hideBegin"},
         true},
        {"... and ends by 120 ms",
         {{"show", 0}, {"wait", 120}, {"hide", 0}, {"wait", 125}},
         {"showBegin", "hideBegin", "hideEnd"},
         false},
        {"show while fading out is refused",
         {{"show", 0}, {"wait", 250}, {"hide", 0}, {"wait", 50}, {"show", 0}, {"wait", 210}},
         {"showBegin", "showEnd", "hideBegin", "hideEnd"},
         false},
        {"hide while hidden runs no hook", {{"hide", 0}, {"wait", 250}}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new panel for each row, so no hook or opacity carries over, while the clock simply
        // runs on.
        NavPanel panel(&top, 0, 0, 100, 100);
        for (const FadeStep& step : c.steps) {
            if (std::string(step.call) == "show")
                panel.Show();
            else if (std::string(step.call) == "hide")
                panel.Hide();
            // Drawn before the clock moves, so the time of the step is counted from its call.
            Frame();
            if (step.ms > 0) {
                clock.Advance(step.ms);
                Frame();
            }
        }
        EXPECT_EQ(panel.hooks, c.hooks);
        EXPECT_EQ(panel.isVisible(), c.visible);
    }
}

TEST_F(PanelNavigation, NestedPanelsAtHalfOpacityDrawAtTheProduct)
{
    NavPanel outer(&top, 0, 0, 100, 100);
    NavPanel inner(&outer, 0, 0, 100, 100);
    // Fills the inner panel with white, so the brightness read from the shot directly shows the
    // combined opacity. It must be opaque, as a container draws its background only then.
    TStyleContainer fill(&inner, 0, 0, 100, 100, nullptr);
    fill.setOpaque(true);
    fill.setBackgroundColor(gcn::Color(255, 255, 255, 255));
    outer.Show();
    inner.Show();
    Frame();
    // Half of the fade for both panels at once: 255 x 0.5 x 0.5 is about 64. If only one opacity
    // counted, the pixel would be near 128.
    clock.Advance(100);
    Frame();
    const guitest::Shot shot = Draw();
    EXPECT_NEAR(shot.At(50, 50).r, 64, 5) << "a half of a half";
}

// ---- menu panel base -------------------------------------------------------------------------

class CountingMenuPanel : public TMenuPanelBase {
public:
    using TMenuPanelBase::TMenuPanelBase;
    // Counts and then passes on to the real Hide, so the panel still closes and the count shows
    // that the virtual method was used.
    int Hide() override
    {
        ++hides;
        return TMenuPanelBase::Hide();
    }
    int hides = 0;
};

TEST(MenuPanelGeometry, TheBoxByScreenWidthAndLayout)
{
    // The expected box is centred in a container of cw x ch: (1280 - 724) / 2 = 278 and (1024 -
    // 98) / 2 = 463. Halves land on the even neighbour: (1920 - 1021) / 2 = 449.5 gives 450, while
    // (1000 - 499) / 2 = 250.5 gives 250. A screen width of 0 with layout 9 gets the same box as
    // 1920 with layout 7.
    struct {
        int screenW, layout, cw, ch;
        TMenuPanelBase::BoxGeometry expected;
    } cases[] = {
        {1280, 3, 1280, 1024, {278, 463, 724, 98}},
        {1280, 1, 1280, 1024, {278, 463, 724, 98}},
        {1280, 2, 1280, 1024, {211, 418, 858, 189}},
        {1920, 7, 1920, 1080, {450, 484, 1021, 112}},
        {0, 9, 1920, 1080, {450, 484, 1021, 112}},
        {1920, 2, 1000, 601, {250, 250, 499, 100}},
    };
    for (const auto& c : cases) {
        const TMenuPanelBase::BoxGeometry g = TMenuPanelBase::MessageBoxGeometry(c.screenW, c.layout, c.cw, c.ch);
        // Compared as vectors, so a failure prints all four numbers together.
        EXPECT_EQ((std::vector<int>{g.x, g.y, g.width, g.height}),
                  (std::vector<int>{c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
            << c.screenW << " " << c.layout;
    }
}

TEST_F(PanelNavigation, AMenuPanelsBoxSitsInTheParentByTheTable)
{
    // The layout and the screen width are in place before the panel is built, since its
    // constructor creates and places the box.
    LayoutVariant = 3;
    app->CreateParam("ScreenW", "1280", 1, "", "");
    gcn::Container screen;
    screen.setDimension(gcn::Rectangle(0, 0, 1280, 1024));
    TMenuPanelBase panel(&screen, 100, 100, 300, 200);
    TMessageBox* box = panel.GetMessageBox();
    ASSERT_NE(box, nullptr);
    // The box is a child of the panel's parent, so the panel's own (100, 100) does not shift it
    // and it can be larger than the panel.
    EXPECT_EQ(box->getParent(), &screen);
    EXPECT_EQ(box->getX(), 278);
    EXPECT_EQ(box->getY(), 463);
    EXPECT_EQ(box->getWidth(), 724);
    EXPECT_EQ(box->getHeight(), 98);
    EXPECT_FALSE(box->isVisible());
}

TEST(MenuPanelFont, AnUnusableSizeFallsBackWithAWarning)
{
    // 5 is the smallest size accepted, so 4, 0 and -3 all become 20. The whole text has to be a
    // number: 12px falls back too, not to 12.
    struct {
        const char* text;
        int expected;
    } cases[] = {{"24", 24}, {"5", 5}, {"", 20}, {"big", 20}, {"4", 20}, {"0", 20}, {"-3", 20}, {"12px", 20}};
    for (const auto& c : cases)
        EXPECT_EQ(TMenuPanelBase::MessageFontSize(c.text), c.expected) << c.text;
}

TEST_F(PanelNavigation, AMissingMessageFontSizeStillBuildsMenuPanels)
{
    TMenuPanelBase panel(&top, 0, 0, 300, 200);   // no "FONT_SZ_MSG_BOX" at all
    // The shared font must exist even so, because the box of each menu panel needs one.
    EXPECT_NE(TPanelBase::Common().messageBoxFont, nullptr);
}

TEST_F(PanelNavigation, MessagesStayUntilTouchedOrCloseAfterTheirTime)
{
    // Installed only for language 41, so the caption shows which language the box used for its
    // closing hint.
    lang->SetLanguageMessage(41, 1858, 0, "Zum Schliessen tippen");
    TMenuPanelBase panel(&top, 0, 0, 320, 240);
    panel.SetVisible(true);
    TMessageBox* box = panel.GetMessageBox();

    // A time of -1 means no limit and shows the closing hint; a positive time closes the box by
    // itself and hides the hint.
    panel.ShowMessage("TITLE", "line one", "line two", -1);
    Frame();
    EXPECT_TRUE(box->isVisible());
    // The cells are addressed as column and row: the title is in row 1 and the second line in row
    // 3.
    EXPECT_EQ(box->GetCellText(0, 1), "TITLE");
    EXPECT_EQ(box->GetCellText(0, 3), "line two");
    EXPECT_TRUE(box->GetConfirmLabel()->isVisible());
    EXPECT_EQ(box->GetConfirmLabel()->getCaption(), "Touch to close!");
    clock.Advance(10000);
    Frame();
    EXPECT_TRUE(box->isVisible()) << "kept until touched";
    // Takes effect at once, with no frame in between.
    panel.HideMessage(true);
    EXPECT_FALSE(box->isVisible());

    // Changed between two messages; the next ShowMessage gives the hint its text in the new
    // language, even though a timed message does not display it.
    TPanelBase::SetMenuLanguage(41);
    panel.ShowMessage("T", "a", "b", 3500);
    Frame();
    EXPECT_FALSE(box->GetConfirmLabel()->isVisible());
    EXPECT_EQ(box->GetConfirmLabel()->getCaption(), "Zum Schliessen tippen") << "the menu language";
    // 100 ms short of the limit, so the box must still be there.
    clock.Advance(3400);
    Frame();
    EXPECT_TRUE(box->isVisible());
    // The first step reaches 3600 ms and passes the limit of 3500; the others give the box time
    // and frames to finish closing.
    for (int i = 0; i < 4; ++i) {
        clock.Advance(200);
        Frame();
    }
    EXPECT_FALSE(box->isVisible()) << "closed after 3.5 s";

    // A message without a time limit, so only the panel's Hide can be what closes it.
    panel.ShowMessage("T", "a", "b", -1);
    Frame();
    panel.Hide();   // the box closes with the panel
    // 600 ms in four steps, more than the panel's fade needs.
    for (int i = 0; i < 4; ++i) {
        clock.Advance(150);
        Frame();
    }
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(PanelNavigation, CloseMenuHidesEveryMenuPanelOnceThroughItsOwnHide)
{
    CountingMenuPanel shown(&top, 0, 0, 50, 50);
    CountingMenuPanel hidden(&top, 50, 0, 50, 50);
    // Just one panel is visible. The other shows that CloseMenu calls Hide on hidden menu panels
    // as well.
    shown.SetVisible(true);
    shown.CloseMenu();
    // CloseMenu is checked only after the posted actions and then the main queue have been run;
    // the frames that follow let the fade start and, after 250 ms, finish.
    app->ProcessPostedActions();
    app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    Frame();
    clock.Advance(250);
    Frame();
    // Exactly one call each: closing goes through the overridden Hide and does not repeat it, not
    // even for the panel that made the request.
    EXPECT_EQ(shown.hides, 1);
    EXPECT_EQ(hidden.hides, 1);
    EXPECT_FALSE(shown.isVisible());
    EXPECT_FALSE(hidden.isVisible());
}

} // namespace
