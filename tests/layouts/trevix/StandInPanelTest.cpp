// The TREVIX panel until the layout's own panel replaces the stand-in: the statistics button lies
// over the hot and cold numbers at (90, 0), 372 x 69, where a touch reaches it before the numbers
// panel, and opens and closes the TREVIX statistics window, which the panel made over the screen.
#include "TrevixStation.h"

#include "gui/gcn/TGui.h"
#include "layouts/trevix/TBottomPanelTREVIX.h"
#include "layouts/trevix/TStatisticsFrame_TREVIX.h"
#include "screen/widgets/TStyleNumberBlock.h"

#include <guichan/actionevent.hpp>
#include <guichan/widgets/button.hpp>

namespace trevixtest {
namespace {

class TrevixPanel : public TrevixStation {
protected:
    void TearDown() override
    {
        wsfwk_sdl2::TAppModule* board = panel ? panel->BoardModule() : nullptr;
        panel.reset();
        // The results station has a board of its own under "BoardGraphics1": the panel's board
        // module, left unlisted, is freed here, after the panel.
        if (board != nullptr && app->FindModule("BoardGraphics1") != board)
            delete board;
        TrevixStation::TearDown();
    }
    void Fade(TStatisticsFrame& window)
    {
        for (int i = 0; i < 2; ++i) {
            app->ExecuteDeferredDrawMethods(nullptr);
            window.drawLogic(nullptr);
            clock.Advance(250);
        }
    }
    static std::string Box(const gcn::Widget& w)
    {
        return std::to_string(w.getX()) + "," + std::to_string(w.getY()) + " " + std::to_string(w.getWidth()) + "x" +
               std::to_string(w.getHeight());
    }
    struct Panel : public TBottomPanelTREVIX {
        using TBottomPanelTREVIX::TBottomPanelTREVIX;
        wsfwk_sdl2::TAppModule* BoardModule() const { return mpBoardModule; }
        gcn::Widget* StateLine() const { return mpStateLabel; }
        gcn::Widget* LastNumbers() const { return mpLastNumbers; }
    };
    std::unique_ptr<Panel> panel;
};

TEST_F(TrevixPanel, TheHotAndColdNumbersOpenTheStatisticsWindow)
{
    LoadStation();
    Seed({4, 19, 32});
    panel = std::make_unique<Panel>(&top, 0, 0, 1280, 1024);
    panel->SetPanelVisible(true);
    auto* window = dynamic_cast<TStatisticsFrame_TREVIX*>(panel->GetStatisticsFrame());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getWidth(), 1280);
    EXPECT_EQ(window->getHeight(), 1024);
    ASSERT_NE(panel->GetHotColdPanel(), nullptr);
    EXPECT_EQ(Box(*panel->GetHotColdPanel()), "90,0 372x69");
    auto* button = dynamic_cast<gcn::Button*>(panel->GetStatisticsButton());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Box(*button), "90,0 372x69");
    EXPECT_EQ(button->getCaption(), "");
    EXPECT_EQ(button->getBaseColor().a, 0) << "drawn clear over the numbers";
    // A touch anywhere on the numbers reaches the button.
    gcn::TGui gui;
    gui.setTop(&top);
    for (auto [x, y] : {std::pair{90, 0}, std::pair{461, 68}, std::pair{275, 34}})
        EXPECT_EQ(gui.getMouseReceiverAt(x, y), button) << x << ", " << y;
    EXPECT_NE(gui.getMouseReceiverAt(462, 34), button);
    // The state line and the last numbers above the board, clear of the chips under it.
    EXPECT_LT(panel->StateLine()->getY() + panel->StateLine()->getHeight(), 348);
    EXPECT_LT(panel->LastNumbers()->getY() + panel->LastNumbers()->getHeight(), 348);

    panel->action(gcn::ActionEvent(button, "btnStatistics"));
    Fade(*window);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetLastNumbersBar()->GetEntry(0).number, 32) << "the newest result";
    panel->action(gcn::ActionEvent(button, "btnStatistics"));
    Fade(*window);
    EXPECT_FALSE(window->IsShown());
    gui.setTop(nullptr);
}

} // namespace
} // namespace trevixtest
