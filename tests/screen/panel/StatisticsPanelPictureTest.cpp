// The setup menu's win-number statistics panel as the program builds it, with the screen's circle bar
// over the wheel picture: the shares of a seeded history on the Firebird test database, drawn at
// 1280 x 1024 and written as a picture for a person to look at.
#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/statistics/StatisticsBar.h"
#include "menu/statistics/TStatisticsPanel.h"
#include "screen/widgets/StatisticsBarWidget.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include <SDL.h>

#include <guichan/widgets/container.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A statistics panel whose wheel is named by the test instead of being looked up, so the picture
// needs no wheel registry. Its place, x 306 and 820 wide, is repeated in the rectangles measured
// at the end of the test; the two must change together.
class PanelOnWheel : public statistics::TStatisticsPanel {
public:
    PanelOnWheel(gcn::Container* parent, std::string wheel)
        : TStatisticsPanel(parent, 306, 0, 820, 1024), mWheel(std::move(wheel))
    {
    }

protected:
    std::string CurrentWheelId() const override { return mWheel; }

private:
    std::string mWheel;
};

// Results of the wheel with game ids from first on, oldest first.
void SeedWheelResults(const std::vector<int>& numbers, int64_t first, const std::string& wheel)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    // Rows of an earlier run would be counted in the panel's title, so they go first. The deletion
    // and the inserts share one transaction and become visible together at the commit.
    st->Prepare("delete from GAME_PHASE_DATA where RNG_ID = ?");
    st->Set(1, wheel);
    st->Execute();
    st->Prepare("insert into GAME_PHASE_DATA (GAME_ID, RNG_ID, GAME_WIN_NUM) values (?, ?, ?)");
    // The statement is prepared once and executed per row with new values; its parameters count
    // from 1. The game ids rise with the index, which keeps the results in the order given.
    for (size_t i = 0; i < numbers.size(); ++i) {
        st->Set(1, static_cast<int64_t>(first + static_cast<int64_t>(i)));
        st->Set(2, wheel);
        st->Set(3, static_cast<int16_t>(numbers[i]));
        st->Execute();
    }
    tr->Commit();
}

class StatisticsPanelPicture : public guitest::RenderThreadTest {
protected:
    void SetUp() override
    {
        RenderThreadTest::SetUp();
        if (IsSkipped())
            return;
        TPanelBase::ResetShared();
        app->CreateParam("ScreenW", "1280", 1, "", "");
        app->CreateParam("ScreenH", "1024", 1, "", "");
        app->CreateParam("FONT_SZ_MSG_BOX", "25", 1, "", "");
        app->CreateParam("IS_DOUBLE_ZERO", "0", 1, "", "");
        stationtest::ManagerOptions options;
        // MakeManager must not load yet: the provider factory and the wait bound are set first,
        // and Load is called by hand below.
        options.load = false;
        TDBManager* manager = stationtest::MakeManager(options).release();   // owned by the application
        manager->SetProviderFactory([] { return new TRaravizeDBSrv(); });
        manager->callerWaitMs = stationtest::BoundMs(30000);
        manager->Register(app.get(), "DBManager1", nullptr, 100);
        ASSERT_EQ(manager->Load(nullptr), 0);
        guitest::UseGeneratedResources();
        screenwidgets::InstallStatisticsBar();
    }
    void TearDown() override
    {
        // The factory is set through a free function and not held by the fixture, so it is emptied
        // here lest it reach the tests that follow.
        statistics::SetStatisticsBarFactory({});
        TPanelBase::ResetShared();
        RenderThreadTest::TearDown();
    }
};

TEST_F(StatisticsPanelPicture, TheCircleBarOverTheWheelPictureAndTheTable)
{
    // Every number a few times, 17 and 32 more often: their wedges stand out.
    std::vector<int> results;
    // Three rounds of 37 numbers make 111 results, and the 20 extra ones bring them to the 131
    // that the title must name. 17 and 32 end up with 3 + 10 = 13 each, against 3 for any other
    // number.
    for (int round = 0; round < 3; ++round)
        for (int n = 0; n <= 36; ++n)
            results.push_back(n);
    for (int extra = 0; extra < 20; ++extra)
        results.push_back(extra % 2 == 0 ? 17 : 32);
    SeedWheelResults(results, 880001, "STATS_PICTURE");

    OnRenderThread(
        [&] {
            gcn::SDLTextureGraphics graphics;
            graphics.setTarget(Renderer(), 1280, 1024);
            gcn::SDLTextureLoader loader;
            loader.SetRenderer(Renderer());
            // The loader is kept in static guichan state although it is a local of this lambda,
            // hence the reset to null at the end.
            gcn::Image::setImageLoader(&loader);
            gcn::Container top;
            top.setDimension(gcn::Rectangle(0, 0, 1280, 1024));
            gcn::TGui gui;
            gui.setGraphics(&graphics);
            gui.setTop(&top);
            std::unique_ptr<gcn::SDLTrueTypeFont> font = stylecomp::OpenFont("AppFont.ttf", 16);
            ASSERT_NE(font, nullptr);
            gcn::Widget::setGlobalFont(font.get());
            {
                // The block destroys the panel before the global font and the image loader are
                // withdrawn.
                auto panel = std::make_unique<PanelOnWheel>(&top, "STATS_PICTURE");
                panel->Show();
                app->ExecuteDeferredDrawMethods(Renderer());
                panel->drawLogic(&graphics);
                // The wait drives the panel itself: this thread is busy here, so no one else would
                // call drawLogic while the history is being read.
                EXPECT_TRUE(stationtest::WaitFor([&] {
                    panel->drawLogic(&graphics);
                    return !panel->IsRefreshing();
                })) << "the history was read";
                panel->drawLogic(&graphics);
                EXPECT_EQ(panel->GetTitleLabel()->getCaption(), "WIN NUMBER PERCENTAGE (Based on last 131 results.)");
                clock.Advance(2000);   // past the fade-in
                for (int frame = 0; frame < 3; ++frame) {
                    SDL_SetRenderDrawColor(Renderer(), 255, 0, 255, 255);
                    SDL_RenderClear(Renderer());
                    gui.draw();
                }
                const guitest::Shot shot = guitest::Capture(Renderer());
                // An empty result from Save means that no picture was written.
                EXPECT_FALSE(shot.Save("statistics_panel").empty());
                // The bar over the wheel picture (its centre where the picture's is: the panel's
                // place plus 110, 175, 356 x 356) and the table at the panel's right.
                const SDL_Rect bar{306 + 110, 175, 356, 356};
                // Runs from x 866 to 1106, inside the panel's right edge at 306 + 820 = 1126.
                const SDL_Rect table{306 + 820 - 260, 65, 240, 580};
                // The corner of the square serves as the background colour, since a round bar does
                // not reach it. What differs from it counts as ink, and more than 200 of the 356
                // pixels must be spanned both ways.
                const SDL_Rect barInk = guitest::InkBox(shot, shot.At(bar.x, bar.y), 24, &bar);
                EXPECT_GT(barInk.w, 200) << barInk;
                EXPECT_GT(barInk.h, 200) << barInk;
                EXPECT_GT(guitest::InkBox(shot, shot.At(table.x + 2, table.y + 2), 40, &table).h, 300);
            }
            // The font is a local too, so guichan's static pointer to it is cleared before the
            // font is destroyed.
            gcn::Widget::setGlobalFont(nullptr);
            TPanelBase::ResetShared();   // the panels' shared pictures go with this window
            gcn::TImage::ClearCache();
            gcn::Image::setImageLoader(nullptr);
        },
        1280, 1024);
}

} // namespace
