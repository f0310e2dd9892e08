// The TREVIX statistics window on the game core and the test database: the background and the ring
// of the wheel played, its widgets where the artwork has them (blocks, titles, twelve share labels
// on one font), "00,00%" until the first opening, what an opening reads and shows (the newest result
// alone in its bar, 69 in the history, the shares), the four invisible bands that close it, and no
// Exit caption anywhere.
#include "TrevixStation.h"

#include "fwk/util/ImageCache.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/TGui.h"
#include "layouts/common/BoardModules.h"
#include "layouts/trevix/TStatisticsFrame_TREVIX.h"
#include "screen/widgets/TStyleCircleBar.h"
#include "screen/widgets/TStyleNumberBar.h"
#include "screen/widgets/TStyleNumberBlock.h"
#include "support/game/GameTestApp.h"

#include <guichan/actionevent.hpp>

namespace trevixtest {
namespace {

class TrevixStatistics : public TrevixStation {
protected:
    std::unique_ptr<TStatisticsFrame_TREVIX> Make()
    {
        return std::make_unique<TStatisticsFrame_TREVIX>(&top, MyUtils::GetResourcePath(), 0, 0, 1280, 1024, 200);
    }
    void Frame(TStatisticsFrame& frame)
    {
        app->ExecuteDeferredDrawMethods(nullptr);
        frame.drawLogic(nullptr);
    }
    // Shown or hidden with the fade run to its end.
    void Fade(TStatisticsFrame& frame)
    {
        Frame(frame);
        clock.Advance(250);
        Frame(frame);
    }
    // The button a touch at the screen point reaches (the window open over the screen).
    TStyleButton2* TouchedButton(int x, int y)
    {
        gcn::TGui gui;
        gui.setTop(&top);
        auto* button = dynamic_cast<TStyleButton2*>(gui.getMouseReceiverAt(x, y));
        gui.setTop(nullptr);
        return button;
    }
};

TEST_F(TrevixStatistics, MadeForItsLayoutVariant)
{
    LoadStation();
    EXPECT_NE(dynamic_cast<TStatisticsFrame_TREVIX*>(layouts::MakeStatisticsFrame(1, &top, 1280, 1024).get()), nullptr);
}

class TrevixWheels : public TrevixStatistics, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(Wheels, TrevixWheels, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "DoubleZero" : "SingleZero"; });

TEST_P(TrevixWheels, TheWidgetsStandWhereTheArtworkHasThem)
{
    const bool dz = GetParam();
    app->SetParam("IS_DOUBLE_ZERO", dz ? "1" : "0");
    LoadStation();
    auto frame = Make();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame->getY(), 1024) << "parked below the screen";
    EXPECT_EQ(frame->GetBackgroundName(), dz ? "00_StatisticsWindow.png" : "StatisticsWindow.png");
    ASSERT_NE(frame->GetCircleBar(), nullptr);
    EXPECT_EQ(frame->GetCircleBar()->GetSegmentCount(), dz ? 38 : 37);
    EXPECT_EQ(frame->GetCircleBar()->getX(), 451);
    EXPECT_EQ(frame->GetCircleBar()->getWidth(), 384);
    EXPECT_EQ(frame->GetInfoLabel()->getX(), 121);
    EXPECT_EQ(frame->GetInfoLabel()->getY(), 930);
    EXPECT_EQ(frame->GetInfoLabel()->getWidth(), 1041);

    TStyleNumberBar* last = frame->GetLastNumbersBar();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetCapacity(), 1);
    EXPECT_EQ(last->getX(), 157);
    EXPECT_EQ(last->getY(), 133);
    // Blocks: place, lines and capacity.
    struct Block {
        TStyleNumberBlock* block;
        int x, y, w, h, lines, count, firstGap;
    } blocks[] = {
        {frame->GetHistoryBlock(), 282, 135, 846, 109, 3, 69, 4},
        {frame->GetHotBlock(), 160, 304, 368, 34, 1, 10, 5},
        {frame->GetColdBlock(), 757, 304, 368, 34, 1, 10, 5},
    };
    for (const Block& b : blocks) {
        ASSERT_NE(b.block, nullptr);
        EXPECT_EQ(b.block->getX(), b.x);
        EXPECT_EQ(b.block->getY(), b.y);
        EXPECT_EQ(b.block->getWidth(), b.w);
        EXPECT_EQ(b.block->getHeight(), b.h);
        EXPECT_EQ(b.block->mColumns, b.lines);
        EXPECT_EQ(b.block->mCount, b.count);
        EXPECT_EQ(b.block->mGapAfterFirst, b.firstGap);
        EXPECT_EQ(b.block->mColumnMode, 0);
    }
    const std::vector<TStyleLabel*> titles = frame->GetCaptionLabels();
    EXPECT_EQ(titles[0]->getCaption(), "HISTORY");
    EXPECT_EQ(titles[1]->getCaption(), "HOT NUMBERS");
    EXPECT_EQ(titles[2]->getCaption(), "COLD NUMBERS");
    EXPECT_NE(titles[0]->getFont(), titles[1]->getFont()) << "each title its own font";
    const std::vector<TStyleLabel*> shares = frame->GetShareLabels();
    const char* names[] = {"RED:", "GREEN:", "BLACK:", "ODD:", "ZERO:", "EVEN:"};
    const int xs[] = {141, 141, 141, 935, 935, 935}, ys[] = {750, 800, 850, 750, 800, 850};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(shares[i]->getCaption(), names[i]);
        EXPECT_EQ(shares[i]->getX(), xs[i]);
        EXPECT_EQ(shares[i]->getY(), ys[i]);
        EXPECT_EQ(shares[i + 6]->getCaption(), "00,00%") << "until the first opening";
        EXPECT_EQ(shares[i + 6]->getX(), xs[i] + 104);
        EXPECT_EQ(shares[i + 6]->getY(), ys[i]);
    }
    for (TStyleLabel* label : shares)
        EXPECT_EQ(label->getFont(), shares[0]->getFont()) << "twelve labels on one font";
}

// The bands frame the content: a touch on any of them reaches "btnCloseStatistics" and closes the
// open window; the content between them takes no such touch.
TEST_F(TrevixStatistics, TheBandsAroundTheContentCloseTheWindow)
{
    LoadStation();
    auto frame = Make();
    for (TStyleButton2* band : frame->GetCloseBands()) {
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->getActionEventId(), "btnCloseStatistics");
        EXPECT_EQ(band->GetCaption(), "");
        EXPECT_EQ(band->getFrameSize(), 0u);
        EXPECT_EQ(band->mClickSound, "menu_back.wav");
    }
    frame->Toggle();
    Fade(*frame);
    ASSERT_TRUE(frame->IsShown());
    struct Point {
        int x, y;
        bool band;
    } points[] = {{60, 500, true},   {640, 1000, true}, {640, 40, true},   {1200, 500, true},
                  {120, 500, true},  {121, 500, false}, {640, 959, false}, {1161, 500, false}};
    for (const Point& p : points) {
        TStyleButton2* touched = TouchedButton(p.x, p.y);
        EXPECT_EQ(touched != nullptr && touched->getActionEventId() == "btnCloseStatistics", p.band)
            << p.x << ", " << p.y;
    }
    for (const Point& p : {points[0], points[1]}) {
        if (!frame->IsShown()) {
            frame->Toggle();
            Fade(*frame);
        }
        ASSERT_TRUE(frame->IsShown());
        TStyleButton2* band = TouchedButton(p.x, p.y);
        ASSERT_NE(band, nullptr);
        frame->action(gcn::ActionEvent(band, band->getActionEventId()));
        Fade(*frame);
        EXPECT_FALSE(frame->IsShown()) << p.x << ", " << p.y;
    }
}

// 250 results seeded: an opening shows the newest alone in its bar, the newest 69 in the history
// (newest first), the ring over the last 200 and the six shares; no Exit caption is written.
TEST_F(TrevixStatistics, AnOpeningShowsTheNewestResultsAndTheShares)
{
    LoadStation();
    texts->texts = {{608, "Exit"}};
    std::vector<int> results;
    for (int k = 0; k < 250; ++k)
        results.push_back((k * 7) % 37);
    Seed(results);
    auto frame = Make();
    frame->Toggle();
    Fade(*frame);
    ASSERT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->getY(), 0);
    const std::vector<int> last(results.end() - 200, results.end());
    EXPECT_EQ(frame->GetCircleBar()->GetResults(), last);
    TStyleNumberBar* newest = frame->GetLastNumbersBar();
    EXPECT_EQ(newest->GetCount(), 1);
    EXPECT_EQ(newest->GetEntry(0).number, results.back());
    const TStyleNumberBlock& history = *frame->GetHistoryBlock();
    for (int place = 0; place < 69; ++place)
        EXPECT_EQ(history.GetEntry(place).number, last[static_cast<size_t>(199 - place)]) << place;
    for (TStyleLabel* share : frame->GetShareLabels())
        EXPECT_NE(share->getCaption(), "00,00%");
    for (TStyleButton2* band : frame->GetCloseBands())
        EXPECT_NE(band->GetCaption(), "Exit");
    // A new result reaches the bar whether or not the window is open.
    frame->AddWinNumber(17, "");
    EXPECT_EQ(newest->GetEntry(0).number, 17);
    EXPECT_EQ(newest->GetCount(), 1);
}

} // namespace
} // namespace trevixtest
