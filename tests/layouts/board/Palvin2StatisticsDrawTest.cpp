// The PALVIN2 statistics window drawn with PALVIN2's generated artwork (written to the test's
// screenshots folder), in its normal and its kiosk composition: the wheel picture, the history's
// large newest number, the hot numbers where the composition puts them, the kiosk history in rows
// of ten. No database: the data is given as the bottom panel gives it.
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include "fwk/util/ImageCache.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TImage.h"
#include "gui/gcn/TGui.h"
#include "layouts/palvin2/TStatisticsFrame_PALVIN2.h"
#include "screen/widgets/TStyleNumberBlock.h"

#include <guichan/actionevent.hpp>
#include <guichan/widgets/container.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace palvin2_draw {

class Palvin2StatisticsDraw : public guitest::RenderThreadTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        RenderThreadTest::SetUp();
        if (IsSkipped())
            return;
        TPanelBase::ResetShared();
        app->CreateParam("ScreenW", "1280", 1, "", "");
        app->CreateParam("ScreenH", "1024", 1, "", "");
        app->CreateParam("IS_DOUBLE_ZERO", "0", 1, "", "");
        app->CreateParam("KIOSK_MODE", GetParam() ? "1" : "0", 1, "", "");
        ASSERT_TRUE(guitest::UseLayoutResources("PALVIN2"));
    }
    void TearDown() override
    {
        TPanelBase::ResetShared();
        RenderThreadTest::TearDown();
    }
};

TEST_P(Palvin2StatisticsDraw, TheLayoutIsDrawnWithItsNumbers)
{
    const bool kiosk = GetParam();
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
                TStatisticsFrame_PALVIN2 frame(&top, MyUtils::GetResourcePath(), 0, 0, 1280, 1024, 200);
                ASSERT_EQ(frame.IsKioskLayout(), kiosk);
                // What the bottom panel gives it: 300 results with their game ids, the hot and cold list.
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
                shot.Save(kiosk ? "PALVIN2_statistics_kiosk" : "PALVIN2_statistics");

                const guitest::Colour black{0, 0, 0, 255};
                // The hot block's first number, where the layout puts the block.
                const SDL_Rect hot = kiosk ? SDL_Rect{70, 84, 450, 42} : SDL_Rect{415, 740, 450, 54};
                EXPECT_GT(guitest::InkBox(shot, black, 8, &hot).w, 300) << "eight numbers in a row";
                if (!kiosk) {
                    // The wheel picture's centre and the history's large newest number.
                    const guitest::Colour wheel = shot.At(362 + 100, 84 + 30);
                    EXPECT_TRUE(guitest::Near(wheel, {0x1c, 0x3a, 0x2c, 255}, 24)) << wheel;
                    const SDL_Rect newest{71, 80, 218, 60};
                    EXPECT_GT(guitest::InkBox(shot, black, 8, &newest).h, 30);
                } else {
                    // Ten columns of history: ink reaches the right half of the block.
                    const SDL_Rect right{640, 260, 560, 300};
                    EXPECT_GT(guitest::InkBox(shot, black, 8, &right).w, 400);
                    // A press on a fade leaves the window open.
                    frame.action(gcn::ActionEvent(&frame, "buttonDISABLED"));
                    EXPECT_TRUE(frame.IsShown());
                }
            }
            gui.setTop(nullptr);
            // The panels' shared pictures go with the renderer that made them.
            TPanelBase::ResetShared();
            gcn::TImage::ClearCache();
            gcn::Image::setImageLoader(nullptr);
        },
        1280, 1024);
}

INSTANTIATE_TEST_SUITE_P(Layouts, Palvin2StatisticsDraw, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Kiosk" : "Normal"; });

} // namespace palvin2_draw
} // namespace
