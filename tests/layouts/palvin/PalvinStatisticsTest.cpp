// The PALVIN statistics window and its OSKEL class on the game core and the test database: the
// composition by "ScreenW" and the wheel (picture, circle bar, blocks, fonts, columns, the close
// area) with OSKEL's four differences; what an opening shows and posts; the close area and the
// bottom panel's buttons close it.
#include "PalvinStation.h"

#include "gui/comp/TStyleButton2.h"
#include "layouts/oskel/TStatisticsFrame_OSKEL.h"
#include "layouts/palvin/TBottomPanelPALVIN.h"
#include "layouts/palvin/TStatisticsFrame_PALVIN.h"
#include "screen/widgets/TStyleCircleBar.h"
#include "screen/widgets/TStyleNumberBlock.h"
#include "support/game/GameTestApp.h"

#include <guichan/actionevent.hpp>

namespace palvintest {
namespace {

// The order is x, y, width, height, the same as in the expected rows, so one comparison covers the
// whole placement and a failure prints all four values.
std::vector<int> RectOf(const gcn::Widget& w) { return {w.getX(), w.getY(), w.getWidth(), w.getHeight()}; }

class PalvinStatistics : public PalvinStation {
protected:
    // Carries a started opening or closing through to its end on the test clock. Each pass runs
    // the deferred draw methods before the frame's own logic, so whatever was deferred is done
    // when the frame looks at the time.
    void Fade(TStatisticsFrame& frame)
    {
        for (int i = 0; i < 2; ++i) {
            app->ExecuteDeferredDrawMethods(nullptr);
            frame.drawLogic(nullptr);
            clock.Advance(250);
        }
        // The loop ends by advancing the clock, so one more pass is needed for the frame to see
        // the last step: the passes run at 0, 250 and 500 from the start.
        app->ExecuteDeferredDrawMethods(nullptr);
        frame.drawLogic(nullptr);
    }
};

TEST_F(PalvinStatistics, TheCompositionFollowsTheScreenWidthTheWheelAndTheLayout)
{
    // Each layout appears once at each width, with the wheels crossed: PALVIN has the double zero
    // at 1024 and OSKEL at 1280. The circle rectangle is x, y, width, height like the others.
    struct Row {
        const char* name;
        bool oskel;
        int screenW;
        bool doubleZero;
        std::string picture;
        std::vector<int> circle;
        int segments;
        std::vector<int> history;
        int historyColumns;
        std::string historyFont;
        int historySize;
        std::vector<int> hot, cold;
        int hotColumns;
        std::string hotFont;
        int hotSize;
        std::string empty;
    } rows[] = {
        {"PALVIN 1024 00", false, 1024, true, "00_StatisticsWindow.png", {335, 212, 356, 356}, 38, {37, 36, 181, 490},
         5, "AppFontNoBld.ttf", 22, {788, 5, 198, 128}, {788, 409, 198, 128}, 5, "AppFontNoBld.ttf", 22, "EmptyNum.bmp"},
        {"PALVIN 1280 0", false, 1280, false, "StatisticsWindow.png", {391, 130, 400, 400}, 37, {57, 40, 127, 592}, 4,
         "AppFontNoBld.ttf", 27, {910, 112, 240, 44}, {910, 165, 240, 44}, 1, "AppFont.ttf", 27, "EmptyNum.bmp"},
        {"OSKEL 1024 0", true, 1024, false, "StatisticsWindow.png", {335, 106, 355, 355}, 37, {37, 36, 181, 490}, 5,
         "AppFont.ttf", 22, {788, 5, 198, 128}, {788, 409, 198, 128}, 5, "AppFontNoBld.ttf", 22, "EmptyNum.png"},
        {"OSKEL 1280 00", true, 1280, true, "00_StatisticsWindow.png", {391, 130, 400, 400}, 38, {57, 40, 127, 592}, 4,
         "AppFont.ttf", 27, {910, 112, 240, 44}, {910, 165, 240, 44}, 1, "AppFont.ttf", 27, "EmptyNum.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both parameters must be set before the frame is built, since its composition is checked
        // straight after construction. They are set anew in every round, so no row inherits the
        // wheel or width of the one before.
        app->SetParam("ScreenW", std::to_string(row.screenW));
        app->SetParam("IS_DOUBLE_ZERO", row.doubleZero ? "1" : "0");
        std::unique_ptr<TNumberStatisticsFrame> frame;
        if (row.oskel)
            frame = std::make_unique<TStatisticsFrame_OSKEL>(&top, MyUtils::GetResourcePath(), 0, 107, 1019, 572, 200);
        else
            frame = std::make_unique<TStatisticsFrame_PALVIN>(&top, MyUtils::GetResourcePath(), 0, 107, 1019, 572, 200);
        EXPECT_FALSE(frame->isVisible());
        // The home position is the y handed to the constructor, known already while the frame is
        // hidden.
        EXPECT_EQ(frame->GetHomeY(), 107);
        EXPECT_EQ(frame->GetWindowPicture(), row.picture);
        const TStyleCircleBar& circle = *frame->GetCircleBar();
        EXPECT_EQ(RectOf(circle), row.circle);
        EXPECT_EQ(circle.GetSegmentCount(), row.segments);
        const TStyleNumberBlock& history = *frame->GetHistoryBlock();
        EXPECT_EQ(RectOf(history), row.history);
        EXPECT_EQ(history.mColumns, row.historyColumns);
        EXPECT_EQ(frame->GetHistoryFont().file, row.historyFont);
        EXPECT_EQ(frame->GetHistoryFont().size, row.historySize);
        EXPECT_EQ(history.mCount, 76);
        // The tiles apart (overlapping, the rows read as one), the rows below the large newest one.
        EXPECT_GE(history.mGapAfterFirst, 10);
        EXPECT_EQ(history.mColumnGap, TNumberStatisticsFrame::kHistoryGap);
        EXPECT_EQ(history.mColumnMode, 1);
        EXPECT_EQ(history.mShowText, 0) << "the stored texts are not drawn";
        // The hot and cold blocks differ only in their place, so they are paired by index with the
        // expected rectangles and share the remaining checks.
        const TStyleNumberBlock* blocks[] = {frame->GetHotBlock(), frame->GetColdBlock()};
        const std::vector<int>* places[] = {&row.hot, &row.cold};
        for (int b = 0; b < 2; ++b) {
            ASSERT_NE(blocks[b], nullptr);
            EXPECT_EQ(RectOf(*blocks[b]), *places[b]);
            EXPECT_EQ(blocks[b]->mColumns, row.hotColumns);
            EXPECT_EQ(blocks[b]->mCount, 11);
            EXPECT_EQ(blocks[b]->mGapAfterFirst, 1);
            EXPECT_EQ(blocks[b]->mColumnGap, 2);
            EXPECT_EQ(blocks[b]->mColumnMode, 1);
        }
        EXPECT_EQ(frame->GetHotColdFont().file, row.hotFont);
        EXPECT_EQ(frame->GetHotColdFont().size, row.hotSize);
        EXPECT_EQ(frame->GetHotColdDefaultImage(), row.empty);
        TStyleButton2* close = frame->GetCloseArea();
        ASSERT_NE(close, nullptr);
        // The close area has the same place in all four rows, whatever the width. It carries no
        // pictures of its own, only an event id and a click sound.
        EXPECT_EQ(RectOf(*close), (std::vector<int>{813, 248, 154, 75}));
        EXPECT_EQ(close->getActionEventId(), "btnCloseStatistics");
        EXPECT_EQ(close->GetImageNormal(), nullptr);
        EXPECT_EQ(close->GetImagePressed(), nullptr);
        EXPECT_EQ(close->GetImageDisabled(), nullptr);
        EXPECT_EQ(close->mClickSound, "menu_select.wav");
    }
}

TEST_F(PalvinStatistics, AnOpeningShowsTheLastResultsAndTheCloseAreaClosesIt)
{
    LoadStation();
    std::vector<int> results;
    // 11 and 37 have no common factor, so each number from 0 to 36 turns up at least three times
    // in 120 results. The last one is 119 * 11 = 1309, which leaves 14, and that is what the first
    // history entry must show.
    for (int k = 0; k < 120; ++k)
        results.push_back((k * 11) % 37);
    Seed(results);
    // The log has to exist before the toggle to catch what the opening posts. Draining empties it,
    // so the second check sees only what the closing posted.
    stationtest::ActionLog posted(*app, {"HideLadyWindow", "ShowLadyWindow"});
    TStatisticsFrame_PALVIN frame(&top, MyUtils::GetResourcePath(), 0, 107, 1019, 572, 200);
    frame.Toggle();
    Fade(frame);
    ASSERT_TRUE(frame.IsShown());
    EXPECT_EQ(frame.getY(), 107);
    EXPECT_EQ(posted.DrainNames(), std::vector<std::string>{"HideLadyWindow"});
    // 120 is more than the 76 entries of the history block, so this tells the number of results
    // read from the number of tiles.
    EXPECT_EQ(frame.GetCircleBar()->GetMaximum(), 120) << "the full circle is the results read";
    EXPECT_EQ(frame.GetHistoryBlock()->GetEntry(0).number, results.back()) << "the newest first";
    // The event goes straight to the frame's handler with the close area as its source; no mouse
    // click is simulated.
    frame.action(gcn::ActionEvent(frame.GetCloseArea(), "btnCloseStatistics"));
    Fade(frame);
    EXPECT_FALSE(frame.IsShown());
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(posted.DrainNames(), std::vector<std::string>{"ShowLadyWindow"});
}

TEST_F(PalvinStatistics, TheBottomPanelsButtonsOpenAndCloseIt)
{
    LoadStation();
    auto panel = std::make_unique<TBottomPanelPALVIN>(&top, 0, 0, 1024, 768);
    // The board pointer is taken while the panel lives, because it is needed after the panel is
    // gone.
    wsfwk_sdl2::TAppModule* board = panel->GetBoardModule();
    TStatisticsFrame* frame = panel->GetStatistics();
    ASSERT_NE(frame, nullptr);
    // The first round closes the window with the button that opened it, the second with the close
    // area's id. Each round relies on the window being closed at its start, as btnStatistics
    // toggles it.
    for (const char* closer : {"btnStatistics", "btnCloseStatistics"}) {
        SCOPED_TRACE(closer);
        panel->action(gcn::ActionEvent(panel.get(), "btnStatistics"));
        Fade(*frame);
        EXPECT_TRUE(frame->IsShown());
        panel->action(gcn::ActionEvent(panel.get(), closer));
        Fade(*frame);
        EXPECT_FALSE(frame->IsShown());
    }
    panel.reset();
    // This fixture's teardown does not handle the board, so the test does it. A board still listed
    // in the application is left alone, and only an unlisted one is deleted here.
    if (board != nullptr && app->FindModule("BoardGraphics1") != board)
        delete board;
}

} // namespace
} // namespace palvintest
