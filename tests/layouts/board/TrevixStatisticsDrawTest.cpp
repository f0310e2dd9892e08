// The TREVIX statistics window drawn with TREVIX's generated artwork on both wheels (written to the
// test's screenshots folder): the newest result alone and large at the top left, the history's
// three lines of 23 beside it, the hot and the cold numbers on one line each. No database: the data
// is given as the bottom panel gives it.
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include "fwk/util/ImageCache.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"
#include "layouts/trevix/TStatisticsFrame_TREVIX.h"

#include <guichan/widgets/container.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace trevix_draw {

class TrevixStatisticsDraw : public guitest::RenderThreadTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        RenderThreadTest::SetUp();
        if (IsSkipped())
            return;
        TPanelBase::ResetShared();
        app->CreateParam("ScreenW", "1280", 1, "", "");
        app->CreateParam("ScreenH", "1024", 1, "", "");
        app->CreateParam("IS_DOUBLE_ZERO", GetParam() ? "1" : "0", 1, "", "");
        ASSERT_TRUE(guitest::UseLayoutResources("TREVIX"));
    }
    void TearDown() override
    {
        TPanelBase::ResetShared();
        RenderThreadTest::TearDown();
    }
};

TEST_P(TrevixStatisticsDraw, TheWindowIsDrawnWithItsNumbers)
{
    const bool dz = GetParam();
    OnRenderThread(
        [&] {
            gcn::SDLTextureGraphics graphics;
            graphics.setTarget(Renderer(), 1280, 1024);
            gcn::SDLTextureLoader loader;
            loader.SetRenderer(Renderer());
            gcn::Image::setImageLoader(&loader);
            gcn::Container top;
            top.setDimension(gcn::Rectangle(0, 0, 1280, 1024));
            top.setOpaque(false);
            gcn::TGui gui;
            gui.setGraphics(&graphics);
            gui.setTop(&top);
            {
                TStatisticsFrame_TREVIX frame(&top, MyUtils::GetResourcePath(), 0, 0, 1280, 1024, 200);
                std::vector<int32_t> numbers;
                std::vector<std::string> ids;
                for (int k = 0; k < 300; ++k) {
                    numbers.push_back((k * 7) % 37);
                    ids.push_back(std::to_string(500000 + k));
                }
                frame.ClearData();
                frame.AddWinNumbers(numbers, ids);
                frame.FillHotCold({33, 2, 14, 8, 25, 19, 30, 4, 11, 17, 29, 6}, numbers);
                frame.Show();
                RunDeferred();
                for (int i = 0; i < 3; ++i) {
                    clock.Advance(150);
                    frame.drawLogic(&graphics);
                }
                ASSERT_TRUE(frame.IsShown());
                ClearFrame();
                gui.draw();
                const guitest::Shot shot = guitest::Capture(Renderer());
                shot.Save(dz ? "TREVIX_statistics_double_zero" : "TREVIX_statistics_single_zero");

                // The backdrop where nothing stands over it.
                const guitest::Colour black = shot.At(5, 500);
                // The newest number: one large ball, its number in the middle.
                const SDL_Rect newest{157, 133, 112, 112};
                EXPECT_GT(guitest::InkBox(shot, black, 8, &newest).w, 80) << "the large ball";
                // The history's three lines reach across the block and down its height.
                const SDL_Rect history{282, 135, 846, 109};
                const SDL_Rect inked = guitest::InkBox(shot, black, 8, &history);
                EXPECT_GT(inked.w, 750) << "23 numbers a line";
                EXPECT_GT(inked.h, 90) << "three lines";
                // Ten hot numbers on one line.
                const SDL_Rect hot{160, 304, 368, 34};
                EXPECT_GT(guitest::InkBox(shot, black, 8, &hot).w, 320);
            }
            gui.setTop(nullptr);
            // The panels' shared pictures go with the renderer that made them.
            TPanelBase::ResetShared();
            gcn::TImage::ClearCache();
            gcn::Image::setImageLoader(nullptr);
        },
        1280, 1024);
}

INSTANTIATE_TEST_SUITE_P(Wheels, TrevixStatisticsDraw, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "DoubleZero" : "SingleZero"; });

} // namespace trevix_draw
} // namespace
