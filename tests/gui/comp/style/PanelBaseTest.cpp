// The panel base: its fading show and hide on the time seam with the hooks in order, the fade
// turned round where it stands, instant showing, the panel's opacity over its children when drawn,
// the modal focus actions, the menu panels closing on "HideAdminMenu" and the shared currency text.
#include "StyleFixture.h"

#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "gui/comp/TMenuPanelBase.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "support/fwk/FakePlatform.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using styletest::StyleTest;

// Keeps the hook names in call order, so one vector comparison checks both which hooks ran and
// their sequence. The overrides do not call the base versions.
class HookPanel : public TPanelBase {
public:
    using TPanelBase::TPanelBase;
    std::vector<std::string> calls;
    void OnShowBegin() override { calls.push_back("showBegin"); }
    void OnShowEnd() override { calls.push_back("showEnd"); }
    void OnHideBegin() override { calls.push_back("hideBegin"); }
    void OnHideEnd() override { calls.push_back("hideEnd"); }
    void SetCaptions() override { calls.push_back("captions"); }
};

// Records the ids its action sees.
class ActionPanel : public TPanelBase {
public:
    using TPanelBase::TPanelBase;
    std::vector<std::string> ids;
    void action(const gcn::ActionEvent& event) override { ids.push_back(event.getId()); }
};

// TPanelBase keeps state shared by its panels, so it is reset before and after each test;
// otherwise a currency or panel count from one test would reach the next. Panels are locals of the
// test bodies and are gone before TearDown runs.
class PanelBaseTest : public StyleTest {
protected:
    void SetUp() override
    {
        StyleTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be checked here before
        // going on.
        if (IsSkipped())
            return;
        TPanelBase::ResetShared();
    }
    void TearDown() override
    {
        TPanelBase::ResetShared();
        StyleTest::TearDown();
    }
    // One drawn frame: the draw thread's deferred calls, then the widgets' logic and drawing.
    void Frame()
    {
        // Show and Hide only queue the start of their fade. Running the queue before drawing lets
        // the fade begin in this same frame, and time advanced afterwards counts towards it.
        app->ExecuteDeferredDrawMethods(nullptr);
        Draw();
    }
    // As a member it is installed before SetUp and stays until after TearDown. Fades progress only
    // when a test advances it.
    MyUtils::InstalledClock clock{5000};
};

TEST_F(PanelBaseTest, ShowAndHideFadeOverTheirTimeWithTheHooksInOrder)
{
    HookPanel panel(&top, 0, 0, 100, 100);
    EXPECT_FALSE(panel.isVisible()) << "built hidden";
    EXPECT_EQ(panel.GetAlpha(), 255);

    panel.Show();
    EXPECT_TRUE(panel.isVisible()) << "visible at once";
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"captions"})) << "the fade starts on the draw thread";
    Frame();
    EXPECT_TRUE(panel.IsShowing());
    clock.Advance(100);
    Frame();
    // The fade-in takes 200 ms: after 100 ms the opacity is 255 * 100 / 200, about 127. The next
    // 150 ms make 250 in total, which is past the end.
    EXPECT_NEAR(panel.GetAlpha(), 127, 2);
    clock.Advance(150);
    Frame();
    EXPECT_FALSE(panel.IsShowing());
    EXPECT_EQ(panel.GetAlpha(), 255);

    // A second captions entry in the final list would show that this call had not been refused.
    panel.Show();   // refused: already visible
    panel.Hide();
    Frame();
    EXPECT_TRUE(panel.isVisible()) << "visible until the fade-out ends";
    clock.Advance(250);
    Frame();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.GetAlpha(), 0);
    panel.Hide();   // refused: hidden
    Frame();
    EXPECT_EQ(panel.calls,
              (std::vector<std::string>{"captions", "showBegin", "showEnd", "hideBegin", "hideEnd"}));
}

TEST_F(PanelBaseTest, AHideDuringTheFadeInTurnsRoundWhereItStands)
{
    HookPanel panel(&top, 0, 0, 100, 100);
    panel.Show();
    Frame();
    clock.Advance(150);
    Frame();
    const int reached = panel.GetAlpha();
    // 150 of 200 ms gives 255 * 150 / 200, about 191.
    EXPECT_NEAR(reached, 191, 2);
    panel.Hide();
    Frame();
    clock.Advance(10);
    Frame();
    // Falling from 191 to 0 over 150 ms loses about 1.27 per ms, so 10 ms take off about 13.
    EXPECT_NEAR(panel.GetAlpha(), reached - 13, 3) << "no jump to 255 or 0";
    EXPECT_TRUE(panel.isVisible());
    // Together with the 10 ms before, this makes 155 ms, just past the 150 ms of the shortened
    // fade-out.
    clock.Advance(145);   // the fade-out lasts as long as the fade-in had run
    Frame();
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(PanelBaseTest, SetVisibleShowsAtOnceWithoutHooksOrFade)
{
    HookPanel panel(&top, 0, 0, 100, 100);
    panel.SetVisible(true);
    Frame();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.GetAlpha(), 255);
    // Not even SetCaptions runs on this path, unlike with Show.
    EXPECT_TRUE(panel.calls.empty());
    panel.SetVisible(false);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(panel.calls.empty());
}

TEST_F(PanelBaseTest, ThePanelsOpacityDimsWhatIsDrawnInside)
{
    HookPanel panel(&top, 0, 0, 100, 100);
    TStyleContainer inside(&panel, 0, 0, 100, 100, nullptr);
    inside.setOpaque(true);
    inside.setBackgroundColor(gcn::Color(255, 255, 255, 255));
    panel.Show();
    Frame();
    clock.Advance(100);
    // The comma expression runs the queued calls first and keeps the shot of that one drawing,
    // which Frame would discard. White at opacity 127 comes out near 127.
    guitest::Shot half = (app->ExecuteDeferredDrawMethods(nullptr), Draw());
    EXPECT_NEAR(half.At(50, 50).r, 127, 4);
    clock.Advance(200);
    Frame();
    guitest::Shot full = Draw();
    EXPECT_EQ(full.At(50, 50).r, 255);
}

TEST_F(PanelBaseTest, LabelsAreShownChildrenOneLineTaller)
{
    HookPanel panel(&top, 0, 0, 100, 100);
    panel.SetVisible(true);
    TStyleLabel* label = panel.AddLabel("Total", 5, 6, 80, 20, gcn::Color(10, 20, 30));
    EXPECT_EQ(label->getParent(), &panel);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getX(), 5);
    EXPECT_EQ(label->getY(), 6);
    EXPECT_EQ(label->getWidth(), 80);
    EXPECT_EQ(label->getHeight(), 21);
    EXPECT_EQ(label->getCaption(), "Total");
    EXPECT_EQ(label->getForegroundColor(), gcn::Color(10, 20, 30));
}

TEST_F(PanelBaseTest, ButtonsReportTheirIdToThePanel)
{
    ActionPanel panel(&top, 0, 0, 200, 100);
    panel.SetVisible(true);
    const gcn::Color white(255, 255, 255, 255);
    TStyleButton2* ok = panel.AddButton("btnRepeat", "OK", 10, 20, 140, 54, nullptr, "[ RPT ]", white);
    EXPECT_EQ(ok->getParent(), &panel);
    EXPECT_EQ(ok->getX(), 10);
    EXPECT_EQ(ok->getY(), 20);
    EXPECT_EQ(ok->getWidth(), 140);
    EXPECT_EQ(ok->getHeight(), 54);
    EXPECT_EQ(ok->mClickSound, "button_press.wav");
    EXPECT_FALSE(ok->mTwoLines) << "no player keyboard";
    ok->Activate();
    EXPECT_EQ(panel.ids, (std::vector<std::string>{"btnRepeat"}));
}

TEST_F(PanelBaseTest, AModalPanelAsksForTheFocusWhenShownAndGivesItBackWhenHidden)
{
    std::vector<std::string> seen;
    app->AddActionListener("requestGUICHAN_MODAL_FOCUS",
                           new wsfwk_sdl2::TahLambda([&](const std::string& name, void*) { seen.push_back(name); }),
                           wsfwk_sdl2::AHT_MAIN);
    app->AddActionListener("releaseGUICHAN_MODAL_FOCUS",
                           new wsfwk_sdl2::TahLambda([&](const std::string& name, void*) { seen.push_back(name); }),
                           wsfwk_sdl2::AHT_MAIN);
    // Both panels go through the same steps, so the single request and release expected below also
    // prove that the plain one sends neither.
    HookPanel plain(&top, 0, 0, 50, 50);
    HookPanel modal(&top, 50, 0, 50, 50);
    modal.SetModal(true);
    for (HookPanel* panel : {&plain, &modal}) {
        panel->Show();
        Frame();
        clock.Advance(250);
        Frame();
        panel->Hide();
        // No time passes after Hide, so the release is expected when the fade-out starts, not when
        // it ends.
        Frame();
    }
    // The listeners are registered for AHT_MAIN, so that queue is run by hand once the posted
    // actions are processed; the result is checked only after both.
    app->ProcessPostedActions();
    app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    EXPECT_EQ(seen, (std::vector<std::string>{"requestGUICHAN_MODAL_FOCUS", "releaseGUICHAN_MODAL_FOCUS"}));
}

TEST_F(PanelBaseTest, MenuPanelsFadeOutWhenTheMenuCloses)
{
    TMenuPanelBase first(&top, 0, 0, 50, 50);
    TMenuPanelBase second(&top, 50, 0, 50, 50);
    first.SetVisible(true);
    // Called on the panel that was never shown: the first one can close only through the posted
    // action, not through a direct call.
    second.CloseMenu();
    app->ProcessPostedActions();
    app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    // This frame starts the fade-out that the action asked for; the 250 ms after it outlast the
    // fade.
    Frame();
    clock.Advance(250);
    Frame();
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
}

TEST_F(PanelBaseTest, TheFirstPanelReadsTheCurrencyForAll)
{
    app->CreateParam("BILL_CURRENCY", "EUR", 1, "", "");
    HookPanel first(&top, 0, 0, 10, 10);
    // Changed between the two constructions: reading EUR afterwards shows that the second panel
    // did not read the parameter again.
    app->GetParam("BILL_CURRENCY", 15)->SetValue("USD");
    HookPanel second(&top, 0, 0, 10, 10);
    EXPECT_EQ(TPanelBase::GetCurrency(), "EUR");
    EXPECT_EQ(TPanelBase::Common().panelCount, 2);
}

TEST_F(PanelBaseTest, AFadeStartQueuedForAPanelThatIsGoneRunsNothing)
{
    auto panel = std::make_unique<HookPanel>(&top, 0, 0, 10, 10);
    panel->Show();
    // Destroyed between queuing and running, so the deferred call outlives its panel and must not
    // touch it.
    panel.reset();
    Frame();   // the queued fade start finds no panel (the address sanitizer build would see it)
    SUCCEED();
}

} // namespace
