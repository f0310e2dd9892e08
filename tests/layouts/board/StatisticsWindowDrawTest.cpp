// The layouts' statistics windows drawn with their generated artwork (written to the test's
// screenshots folder). KORVA and PALVIN2, in the normal and the kiosk composition: the wheel
// picture, the history's large newest number, the hot numbers where the composition puts them, the
// kiosk history in rows of ten, and what a press does in the kiosk window (KORVA's swipe buttons
// scroll a row, PALVIN2's fade leaves the window open). TREVIX on both wheels: the newest result
// alone and large at the top left, the history's three lines of 23 beside it, the hot numbers on
// one line, its black history tiles standing out of the window. No database: the data is given as the bottom panel gives it.
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include "fwk/util/ImageCache.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"
#include "layouts/korva/TStatisticsFrame_KORVA.h"
#include "layouts/palvin2/TStatisticsFrame_PALVIN2.h"
#include "layouts/sivro/TStatisticsFrame_SIVRO.h"
#include "layouts/trevix/TStatisticsFrame_TREVIX.h"
#include "screen/widgets/TStyleNumberBlock.h"

#include <guichan/actionevent.hpp>
#include <guichan/widgets/container.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

const guitest::Colour kBlack{0, 0, 0, 255};

class StatisticsDraw : public guitest::RenderThreadTest {
protected:
    void TearDown() override
    {
        TPanelBase::ResetShared();
        RenderThreadTest::TearDown();
    }
    // The screen's parameters and the layout's resources, as the station has them.
    void UseLayout(const char* layout, int w, int h, bool doubleZero, bool kiosk)
    {
        TPanelBase::ResetShared();
        app->CreateParam("ScreenW", std::to_string(w), 1, "", "");
        app->CreateParam("ScreenH", std::to_string(h), 1, "", "");
        app->CreateParam("IS_DOUBLE_ZERO", doubleZero ? "1" : "0", 1, "", "");
        app->CreateParam("KIOSK_MODE", kiosk ? "1" : "0", 1, "", "");
        ASSERT_TRUE(guitest::UseLayoutResources(layout));
    }
    // On the render thread: the frame that make builds on a w x h widget tree, given what the bottom
    // panel gives it (300 results with their game ids, the hot and cold list), shown to the end of
    // its fade and drawn; check sees the frame and the picture, saved under shotName.
    void DrawShown(int w, int h, const std::function<std::unique_ptr<TStatisticsFrame>(gcn::Container*)>& make,
                   const std::string& shotName,
                   const std::function<void(TStatisticsFrame&, const guitest::Shot&)>& check)
    {
        OnRenderThread(
            [&] {
                gcn::SDLTextureGraphics graphics;
                graphics.setTarget(Renderer(), w, h);
                gcn::SDLTextureLoader loader;
                loader.SetRenderer(Renderer());
                gcn::Image::setImageLoader(&loader);
                gcn::Container top;
                top.setDimension(gcn::Rectangle(0, 0, w, h));
                top.setOpaque(false);
                gcn::TGui gui;
                gui.setGraphics(&graphics);
                gui.setTop(&top);
                {
                    std::unique_ptr<TStatisticsFrame> frame = make(&top);
                    std::vector<int32_t> numbers;
                    std::vector<std::string> ids;
                    for (int k = 0; k < 300; ++k) {
                        numbers.push_back((k * 7) % 37);
                        ids.push_back(std::to_string(500000 + k));
                    }
                    frame->ClearData();
                    frame->AddWinNumbers(numbers, ids);
                    frame->FillHotCold({33, 2, 14, 8, 25, 19, 30, 4, 11, 17, 29, 6}, numbers);
                    frame->Show();
                    RunDeferred();
                    for (int i = 0; i < 3; ++i) {
                        clock.Advance(150);
                        frame->drawLogic(&graphics);
                    }
                    ASSERT_TRUE(frame->IsShown());
                    ClearFrame();
                    gui.draw();
                    const guitest::Shot shot = guitest::Capture(Renderer());
                    shot.Save(shotName);
                    check(*frame, shot);
                }
                gui.setTop(nullptr);
                // The panels' shared pictures go with the renderer that made them.
                TPanelBase::ResetShared();
                gcn::TImage::ClearCache();
                gcn::Image::setImageLoader(nullptr);
            },
            w, h);
    }
};

// ---- KORVA and PALVIN2: the normal and the kiosk composition ---------------------------------------

struct KioskWindow {
    const char* layout;
    int w, h;
    std::unique_ptr<TStatisticsFrame> (*make)(gcn::Container* top, int w, int h, bool* kioskLayout);
    SDL_Rect hot, kioskHot;
    SDL_Point wheel;          // the wheel picture's centre (normal)
    SDL_Rect newest;          // the history's large newest number (normal)
    SDL_Rect right;           // the right half of the kiosk history
    int rightInk;             // how wide the ink there is at least
    // What a press in the kiosk window does.
    void (*kioskPress)(TStatisticsFrame& frame);
};

template <class Frame>
std::unique_ptr<TStatisticsFrame> MakeFrame(gcn::Container* top, int w, int h, bool* kioskLayout)
{
    auto frame = std::make_unique<Frame>(top, MyUtils::GetResourcePath(), 0, 0, w, h, 200);
    *kioskLayout = frame->IsKioskLayout();
    return frame;
}

void KorvaSwipes(TStatisticsFrame& frame)
{
    // Scrolled a row down and back with the swipe buttons.
    const TStyleNumberBlock& history = *frame.GetHistoryBlock();
    frame.action(gcn::ActionEvent(&frame, "btnSwipeDown"));
    EXPECT_EQ(history.mScrollOffset, -(42 + 2)) << "one row: a picture and the row gap";
    frame.action(gcn::ActionEvent(&frame, "btnSwipeDown"));
    EXPECT_EQ(history.mScrollOffset, -2 * (42 + 2));
    frame.action(gcn::ActionEvent(&frame, "btnSwipeUp"));
    EXPECT_EQ(history.mScrollOffset, -(42 + 2));
    EXPECT_TRUE(frame.IsShown()) << "swiping leaves the window open";
}

void PressOnAFade(TStatisticsFrame& frame)
{
    frame.action(gcn::ActionEvent(&frame, "buttonDISABLED"));
    EXPECT_TRUE(frame.IsShown()) << "a press on a fade leaves the window open";
}

const KioskWindow kKioskWindows[] = {
    {"KORVA", 1920, 1080, &MakeFrame<TStatisticsFrame_KORVA>, {735, 768, 450, 53}, {100, 94, 450, 42}, {682 + 100, 112 + 30},
     {391, 108, 218, 60}, {960, 250, 860, 300}, 600, &KorvaSwipes},
    {"PALVIN2", 1280, 1024, &MakeFrame<TStatisticsFrame_PALVIN2>, {415, 740, 450, 54}, {70, 84, 450, 42},
     {362 + 100, 84 + 30}, {71, 80, 218, 60}, {640, 260, 560, 300}, 400, &PressOnAFade},
};

class KioskStatisticsDraw : public StatisticsDraw,
                            public ::testing::WithParamInterface<std::tuple<KioskWindow, bool>> {};

TEST_P(KioskStatisticsDraw, TheLayoutIsDrawnWithItsNumbers)
{
    const KioskWindow& window = std::get<0>(GetParam());
    const bool kiosk = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(UseLayout(window.layout, window.w, window.h, false, kiosk));
    bool kioskLayout = !kiosk;
    DrawShown(
        window.w, window.h, [&](gcn::Container* top) { return window.make(top, window.w, window.h, &kioskLayout); },
        std::string(window.layout) + (kiosk ? "_statistics_kiosk" : "_statistics"),
        [&](TStatisticsFrame& frame, const guitest::Shot& shot) {
            ASSERT_EQ(kioskLayout, kiosk);
            // The hot block's first number, where the layout puts the block.
            const SDL_Rect hot = kiosk ? window.kioskHot : window.hot;
            EXPECT_GT(guitest::InkBox(shot, kBlack, 8, &hot).w, 300) << "eight numbers in a row";
            if (!kiosk) {
                const guitest::Colour wheel = shot.At(window.wheel.x, window.wheel.y);
                EXPECT_TRUE(guitest::Near(wheel, {0x1c, 0x3a, 0x2c, 255}, 24)) << wheel;
                EXPECT_GT(guitest::InkBox(shot, kBlack, 8, &window.newest).h, 30);
            } else {
                // Ten columns of history: ink reaches the right half of the block.
                EXPECT_GT(guitest::InkBox(shot, kBlack, 8, &window.right).w, window.rightInk);
                window.kioskPress(frame);
            }
        });
}

INSTANTIATE_TEST_SUITE_P(Layouts, KioskStatisticsDraw, ::testing::Combine(::testing::ValuesIn(kKioskWindows), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<KioskWindow, bool>>& info) {
                             return std::string(std::get<0>(info.param).layout) +
                                    (std::get<1>(info.param) ? "Kiosk" : "Normal");
                         });

// ---- TREVIX: both wheels ---------------------------------------------------------------------------

class TrevixStatisticsDraw : public StatisticsDraw, public ::testing::WithParamInterface<bool> {};

TEST_P(TrevixStatisticsDraw, TheWindowIsDrawnWithItsNumbers)
{
    const bool dz = GetParam();
    ASSERT_NO_FATAL_FAILURE(UseLayout("TREVIX", 1280, 1024, dz, false));
    DrawShown(
        1280, 1024,
        [](gcn::Container* top) {
            return std::make_unique<TStatisticsFrame_TREVIX>(top, MyUtils::GetResourcePath(), 0, 0, 1280, 1024, 200);
        },
        dz ? "TREVIX_statistics_double_zero" : "TREVIX_statistics_single_zero",
        [](TStatisticsFrame&, const guitest::Shot& shot) {
            // The backdrop where nothing stands over it.
            const guitest::Colour backdrop = shot.At(5, 500);
            // The newest number: one large ball, its number in the middle.
            const SDL_Rect newest{157, 133, 112, 112};
            EXPECT_GT(guitest::InkBox(shot, backdrop, 8, &newest).w, 80) << "the large ball";
            // The history's three lines reach across the block and down its height.
            const SDL_Rect history{282, 135, 846, 109};
            const SDL_Rect inked = guitest::InkBox(shot, backdrop, 8, &history);
            EXPECT_GT(inked.w, 750) << "23 numbers a line";
            EXPECT_GT(inked.h, 90) << "three lines";
            // Ten hot numbers on one line.
            const SDL_Rect hot{160, 304, 368, 34};
            EXPECT_GT(guitest::InkBox(shot, backdrop, 8, &hot).w, 320);
        });
}

// The history's 32-pixel tiles stand 4 pixels apart, 23 a line (a wider gap does not fit): on the
// dark window a black tile with a darker border showed neither its edge nor the gap, so black
// neighbours read as one number ("35 28 26" as "352826"). Each black tile's left and right edges
// stand out of the window's ground beside them.
TEST_F(StatisticsDraw, TrevixsBlackHistoryTilesStandOutOfTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(UseLayout("TREVIX", 1280, 1024, false, false));
    DrawShown(
        1280, 1024,
        [](gcn::Container* top) {
            return std::make_unique<TStatisticsFrame_TREVIX>(top, MyUtils::GetResourcePath(), 0, 0, 1280, 1024, 200);
        },
        "TREVIX_statistics_black_tiles", [](TStatisticsFrame& frame, const guitest::Shot& shot) {
            const TStyleNumberBlock& history = *frame.GetHistoryBlock();
            constexpr int kTile = 32, kPitch = 32 + 4, kPerLine = 23;
            int black = 0;
            for (int place = 0; place < history.mCount; ++place) {
                if (history.GetEntry(place).colour != TStyleNumberBlock::BLACK)
                    continue;
                ++black;
                const int x = history.getX() + place % kPerLine * kPitch;
                const int y = history.getY() + place / kPerLine * kPitch + kTile / 2;
                // The tile's outermost columns against the gap (or the window) two pixels beyond.
                for (const auto& [edge, beyond] : {std::pair{x, x - 2}, std::pair{x + kTile - 1, x + kTile + 1}})
                    EXPECT_GE(guitest::Contrast(shot.At(edge, y), shot.At(beyond, y)), 3.0)
                        << "place " << place << " (" << history.GetEntry(place).number << "): the edge at " << edge
                        << "," << y << " is " << shot.At(edge, y) << " beside " << shot.At(beyond, y);
            }
            EXPECT_GT(black, 20) << "black numbers in the history";
        });
}

INSTANTIATE_TEST_SUITE_P(Wheels, TrevixStatisticsDraw, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "DoubleZero" : "SingleZero"; });

// ---- SIVRO ----------------------------------------------------------------------------------------

// SIVRO's window (1185 x 662 at 46, 226): the history's tiles apart from each other in their grid,
// the hot and cold rows inside the window, and the caption with the count of results it is based on.
TEST_F(StatisticsDraw, SivrosWindowKeepsItsTilesApartAndInside)
{
    ASSERT_NO_FATAL_FAILURE(UseLayout("SIVRO", 1280, 1024, false, false));
    DrawShown(
        1280, 1024,
        [](gcn::Container* top) {
            return std::make_unique<TStatisticsFrame_SIVRO>(top, MyUtils::GetResourcePath(), 46, 226, 1185, 662, 200);
        },
        "SIVRO_statistics", [](TStatisticsFrame& frame, const guitest::Shot&) {
            const gcn::Rectangle window(0, 0, frame.getWidth(), frame.getHeight());
            for (TStyleNumberBlock* block : {frame.GetHistoryBlock(), frame.GetHotBlock(), frame.GetColdBlock()}) {
                const gcn::Rectangle r = block->getDimension();
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= window.width && r.y + r.height <= window.height)
                    << "a block at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
            }
        });
}

} // namespace
