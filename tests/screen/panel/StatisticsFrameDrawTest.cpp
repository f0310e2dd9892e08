// The statistics frame drawn for real: its histogram fades in with the frame, although the circle
// bar itself copies its picture without the graphics' opacity.
#include "screen/panel/TStatisticsFrame.h"

#include "gui/comp/TPanelBase.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TGui.h"
#include "screen/widgets/TStyleCircleBar.h"
#include "support/gui/RenderThread.h"

#include <guichan/widgets/container.hpp>

#include <memory>

namespace {

// Fills the whole 200 x 200 target with the circle bar, so a single pixel read back from the
// renderer tells how opaque the bar was drawn. The frame owns the bar through mpCircleBar; the
// test feeds and renders it through GetCircleBar.
class HistogramFrame : public TStatisticsFrame {
public:
    explicit HistogramFrame(gcn::Container* parent) : TStatisticsFrame(parent, "/", 0, 0, 200, 200, 200)
    {
        mpCircleBar = std::make_unique<TStyleCircleBar>(this, 0, 0, 200, 200, 0, nullptr);
    }
};

class StatisticsFrameDraw : public guitest::RenderThreadTest {
protected:
    void SetUp() override
    {
        RenderThreadTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        TPanelBase::ResetShared();
        app->CreateParam("ScreenW", "200", 1, "", "");
        app->CreateParam("ScreenH", "200", 1, "", "");
    }
    void TearDown() override
    {
        TPanelBase::ResetShared();
        RenderThreadTest::TearDown();
    }
};

TEST_F(StatisticsFrameDraw, TheHistogramFadesInWithTheFrame)
{
    OnRenderThread(
        [&] {
            gcn::SDLTextureGraphics graphics;
            graphics.setTarget(Renderer(), 200, 200);
            gcn::Container top;
            top.setDimension(gcn::Rectangle(0, 0, 200, 200));
            top.setOpaque(false);
            gcn::TGui gui;
            gui.setGraphics(&graphics);
            gui.setTop(&top);
            {
                // The inner block ends the frame while its parent, the gui and the graphics are
                // still alive.
                HistogramFrame frame(&top);
                frame.GetCircleBar()->AddNumber(0);
                frame.GetCircleBar()->Render();
                ASSERT_NE(frame.GetCircleBar()->GetTexture(), nullptr);
                // (100, 40) lies in the zero's wedge, painted green at half opacity.
                auto green = [&] {
                    // Without clearing, a reading would also hold what the draw before it left
                    // behind.
                    ClearFrame();
                    gui.draw();
                    return guitest::ReadPixel(Renderer(), 100, 40).g;
                };
                frame.Show();
                // Runs the deferred start of the fade, so that the clock steps below count from
                // there.
                RunDeferred();
                EXPECT_EQ(green(), 0) << "fully transparent when the fade starts";
                clock.Advance(100);
                const int half = green();
                clock.Advance(150);
                const int full = green();
                // Two layers at half opacity cover 1 - 0.5 * 0.5 = 75% of the black.
                EXPECT_GT(full, 120) << "drawn twice at half opacity over black";
                EXPECT_GT(half, 20);
                // With a full value of 180 the bound is 135, so a difference of a few steps is not
                // enough.
                EXPECT_LT(half, full * 3 / 4) << "half way through the fade the histogram is fainter";
                EXPECT_EQ(graphics.getAlpha(), 255) << "the graphics' opacity is given back";
                // Starts at 0 so that a failed query cannot pass for an opaque texture.
                Uint8 mod = 0;
                SDL_GetTextureAlphaMod(frame.GetCircleBar()->GetTexture(), &mod);
                EXPECT_EQ(mod, 255) << "the texture is left opaque";
            }
            gui.setTop(nullptr);
        },
        200, 200);
}

} // namespace
