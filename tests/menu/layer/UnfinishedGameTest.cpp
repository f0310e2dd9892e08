// The unfinished game panel: the first touch arms, the second restarts (the record 100 ms after
// "ShutDown"); keys only do what a touch does; nothing while hidden; the void choice offered only
// while something carries it out; the shared message-box font left alone.
#include "ShellFixture.h"

#include "fwk/core/TActionHandler.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "menu/shell/TUnfinishedGamePanel.h"

#include <guichan/actionevent.hpp>

#include <memory>
#include <string>

namespace menutest {
namespace {

// Drives the panel without a mouse or an event loop: Touch and Key call the action methods
// directly, Step moves the clock and runs what was posted, and the outcome is read from the
// application's command list and from counting listeners. The panel sits on a shown parent menu
// but starts hidden, so a test shows it first. The fixture's own listener counts "ShutDown" on the
// main queue, which Step drains.
class UnfinishedGame : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (IsSkipped())
            return;
        parentMenu = std::make_unique<TMenuPanelBase>(&top, 0, 0, 1280, 900);
        parentMenu->SetVisible(true);
        panel = std::make_unique<TUnfinishedGamePanel>(parentMenu.get(), 0, 0, 1280, 800);
        app->AddActionListener("ShutDown", new wsfwk_sdl2::TahLambda([this](const std::string&, void*) {
                                   ++shutdowns;
                               }),
                               wsfwk_sdl2::AHT_MAIN);
    }
    void TearDown() override
    {
        // The panel goes before the parent it was built on, and both go before the base fixture
        // takes the application down.
        panel.reset();
        parentMenu.reset();
        ShellFixture::TearDown();
    }
    void Touch(TStyleConfirmButton2* button)
    {
        button->action(gcn::ActionEvent(button, button->getActionEventId()));
    }
    void Key(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    std::unique_ptr<TMenuPanelBase> parentMenu;
    std::unique_ptr<TUnfinishedGamePanel> panel;
    int shutdowns = 0;
};

TEST_F(UnfinishedGame, TheSecondTouchRestartsAHundredMillisecondsAfterShutDown)
{
    TStyleConfirmButton2* restart = panel->GetRestartButton();
    Touch(restart);
    EXPECT_TRUE(app->Commands().empty()) << "hidden: nothing";
    panel->SetVisible(true);
    Touch(restart);
    Step(1000);
    EXPECT_TRUE(app->Commands().empty()) << "the first touch only arms";
    EXPECT_EQ(shutdowns, 0);
    Touch(restart);
    // No time passes here: the posted "ShutDown" runs and the 100 ms start counting. Step(100)
    // then lands exactly on the limit with nothing recorded yet, and one more millisecond brings
    // the command.
    Step(0);
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(app->Count(" RESTART ***"), 1);
    Step(100);
    EXPECT_TRUE(app->Commands().empty());
    Step(1);
    EXPECT_EQ(app->Commands(), std::vector<std::string>{"RESTART"});
}

TEST_F(UnfinishedGame, KeysDoWhatATouchDoes)
{
    panel->SetVisible(true);
    size_t restarts = 0;
    for (const char* id : {"btn3", "btn1"}) {
        Key(id);
        Step(200);
        EXPECT_EQ(app->Commands().size(), restarts) << id << " only arms";
        Key(id);
        Step(101);
        EXPECT_EQ(app->Commands().size(), ++restarts) << id << " confirms";
        // One run more than the countdown has, each a millisecond over its interval. Were the
        // button still armed, the first press of the next id would already confirm.
        for (int i = 0; i <= TStyleConfirmButton2::kCountdownRuns; ++i)
            Step(TStyleConfirmButton2::kCountdownMs + 1);   // the button rests again
    }
}

TEST_F(UnfinishedGame, VoidIsOfferedOnlyWhileSomethingCarriesItOut)
{
    panel->SetVisible(true);
    panel->logic();
    EXPECT_FALSE(panel->GetVoidButton()->isVisible());
    Key("btn8");
    Key("btn8");
    Step(1);
    EXPECT_TRUE(panel->isVisible()) << "nothing voided, the panel stays";

    int voids = 0;
    // Adding the listener is what makes the void choice available; the panel notices it in its
    // next logic().
    app->AddActionListener("ResetGamesSaveData", new wsfwk_sdl2::TahLambda([&](const std::string&, void*) { ++voids; }),
                           wsfwk_sdl2::AHT_MAIN);
    panel->logic();
    ASSERT_TRUE(panel->GetVoidButton()->isVisible());
    Key("btn8");
    EXPECT_EQ(voids, 0);
    Key("btn8");
    Step(1);
    Frame();
    EXPECT_EQ(voids, 1);
    EXPECT_TRUE(panel->IsHiding());
}

TEST_F(UnfinishedGame, ItsFontIsItsOwn)
{
    const std::shared_ptr<gcn::Font> shared = TPanelBase::Common().messageBoxFont;
    ASSERT_TRUE(shared);
    // The first panel is still alive, so two of them have been built by the time the shared
    // pointer is compared again.
    auto other = std::make_unique<TUnfinishedGamePanel>(parentMenu.get(), 0, 0, 1280, 800);
    EXPECT_EQ(TPanelBase::Common().messageBoxFont, shared);
    EXPECT_EQ(panel->GetMessageBox(), parentMenu->GetMessageBox()) << "its messages go to its parent's box";
}

} // namespace
} // namespace menutest
