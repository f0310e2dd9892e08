// The circle bar: segments in wheel order, results with their maximum, frequencies, and the picture
// of the top wedge.
#include "screen/widgets/TStyleCircleBar.h"

#include "fwk/core/TAppParam.h"
#include "support/gui/RenderThread.h"

#include <gtest/gtest.h>

#include <array>

#include <SDL.h>
#include <guichan/widgets/container.hpp>

namespace {

TEST(CircleBarTest, SegmentsFollowTheWheelClockwiseFromTheZero)
{
    TStyleCircleBar single(nullptr, 0, 0, 200, 200, 0, nullptr);
    // The sixth argument picks the wheel: 0 gives 37 segments, 1 gives 38, where 00 is kept as the
    // number 37.
    TStyleCircleBar dbl(nullptr, 0, 0, 200, 200, 1, nullptr);
    std::vector<int> s, d;
    for (int i = 0; i < 8; ++i) {
        s.push_back(single.SegmentNumber(i));
        d.push_back(dbl.SegmentNumber(i));
    }
    EXPECT_EQ(s, (std::vector<int>{0, 32, 15, 19, 4, 21, 2, 25}));
    EXPECT_EQ(d, (std::vector<int>{0, 28, 9, 26, 30, 11, 7, 20}));
    // 19 is half of 38, so this segment stands right opposite the zero at position 0.
    EXPECT_EQ(dbl.SegmentNumber(19), 37) << "00 at the bottom";
    EXPECT_EQ(single.GetSegmentCount(), 37);
    EXPECT_EQ(dbl.GetSegmentCount(), 38);
}

TEST(CircleBarTest, ResultsKeepTheirMaximumAndCountAsShares)
{
    TStyleCircleBar bar(nullptr, 0, 0, 200, 200, 0, nullptr);
    EXPECT_DOUBLE_EQ(bar.GetFrequency(5), 0.0) << "no results";
    bar.AddNumber(37);
    bar.AddNumber(-1);
    EXPECT_TRUE(bar.GetResults().empty()) << "37 has no pocket on a single-zero wheel";
    for (int n : {5, 5, 7, 5, 7, 9})
        bar.AddNumber(n);
    // The share is taken of the most frequent number, not of the number of results: 5 came three
    // times, 7 twice and 9 once, which gives 5 a 1.0 and 7 two thirds although six results are in
    // the list.
    EXPECT_DOUBLE_EQ(bar.GetFrequency(5), 1.0);
    EXPECT_DOUBLE_EQ(bar.GetFrequency(7), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(bar.GetFrequency(0), 0.0);
    bar.Clear();
    // The results start 0, 1, 2 and so on. The list holds 100 by default, so the 101st pushes out
    // the first 0 and leaves 1 at the front.
    for (int i = 0; i < 101; ++i)
        bar.AddNumber(i % 37);
    ASSERT_EQ(bar.GetResults().size(), 100u);
    EXPECT_EQ(bar.GetResults().front(), 1) << "the 101st result removed the oldest";
    // A maximum of 0 lifts the limit: 100 kept results and 50 new ones make 150.
    bar.SetMaximum(0);
    for (int i = 0; i < 50; ++i)
        bar.AddNumber(3);
    EXPECT_EQ(bar.GetResults().size(), 150u);
    TStyleCircleBar dbl(nullptr, 0, 0, 200, 200, 1, nullptr);
    dbl.AddNumber(37);
    EXPECT_EQ(dbl.GetResults().size(), 1u);
    EXPECT_DOUBLE_EQ(dbl.GetFrequency(37), 1.0);
}

TEST(CircleBarTest, NumberColours)
{
    // 3 is the green of the zeros, 1 is red and 0 black; 38, which is on neither wheel, answers
    // -1.
    struct {
        int number, colour;
    } rows[] = {{0, 3}, {37, 3}, {1, 1}, {2, 0}, {11, 0}, {12, 1}, {19, 1}, {28, 0}, {29, 0}, {36, 1}, {38, -1}};
    for (const auto& r : rows)
        EXPECT_EQ(TStyleCircleBar::GetNumberColour(r.number), r.colour) << r.number;
}

class CircleBarPictureTest : public guitest::RenderThreadTest {};

TEST_F(CircleBarPictureTest, TheTopWedgeReachesOutOnlyForTheMostFrequentNumber)
{
    app->CreateParam("ScreenW", "320", 1, "", "");
    app->CreateParam("ScreenH", "240", 1, "", "");
    // The bar is built, painted, read and destroyed on the render thread, since that is where the
    // renderer is used.
    OnRenderThread([&] {
        TStyleCircleBar bar(nullptr, 0, 0, 200, 200, 0, nullptr);
        bar.Render();
        EXPECT_EQ(bar.GetTexture(), nullptr) << "nothing painted without results";
        // SDL reads pixels from the current render target, so the bar's texture is bound for the
        // read and the former target put back. The bar must have a texture by then: a null target
        // means the renderer's default one. RGBA32 orders the bytes red, green, blue, alpha, so
        // index 3 is the alpha.
        auto pixel = [&](int x, int y) {
            uint8_t p[4] = {};
            SDL_Texture* previous = SDL_GetRenderTarget(Renderer());
            SDL_SetRenderTarget(Renderer(), bar.GetTexture());
            SDL_Rect r{x, y, 1, 1};
            SDL_RenderReadPixels(Renderer(), &r, SDL_PIXELFORMAT_RGBA32, p, 4);
            SDL_SetRenderTarget(Renderer(), previous);
            return std::array<int, 4>{p[0], p[1], p[2], p[3]};
        };
        bar.AddNumber(0);
        bar.Render();
        ASSERT_NE(bar.GetTexture(), nullptr);
        // Centre (100, 100), outer length 90, inner 20: (100, 40) lies in the zero's long wedge.
        const auto top = pixel(100, 40);
        EXPECT_GT(top[1], top[0]) << "green";
        EXPECT_NEAR(top[3], 127, 2);
        // (40, 40) is about 85 from the centre, still inside the outer length of 90, so it is
        // clear only because the wedge there is short.
        EXPECT_EQ(pixel(40, 40)[3], 0) << "the other wedges stay short";
        bar.Clear();
        bar.AddNumber(5);
        bar.Render();
        EXPECT_EQ(pixel(100, 40)[3], 0) << "the zero's wedge is short now";
        bar.Clear();
        bar.Render();
        EXPECT_EQ(pixel(100, 40)[3], 0) << "an empty list leaves the last picture";
    });
}

// The wedges stand at the bar's place in its parent, and a frame copies the picture to where that
// parent is on the screen (a window away from the screen's corner shows its circle in its place).
TEST_F(CircleBarPictureTest, TheBarIsDrawnAtItsPlaceInItsParentWhereverTheParentIs)
{
    app->CreateParam("ScreenW", "320", 1, "", "");
    app->CreateParam("ScreenH", "240", 1, "", "");
    OnRenderThread([&] {
        gcn::Container parent;
        parent.setPosition(100, 100);
        parent.setSize(320, 240);
        TStyleCircleBar bar(&parent, 60, 30, 100, 100, 1, nullptr);
        bar.AddNumber(37);   // 00: the wedge at the bottom
        bar.Render();
        ASSERT_NE(bar.GetTexture(), nullptr);
        // This texture takes the place of the screen so that the drawn frame can be read back; the
        // opaque black fill makes a spot that was not drawn on read exactly 0, 0, 0.
        SDL_Texture* screen = SDL_CreateTexture(Renderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 320, 240);
        ASSERT_NE(screen, nullptr);
        SDL_Texture* previous = SDL_GetRenderTarget(Renderer());
        SDL_SetRenderTarget(Renderer(), screen);
        SDL_SetRenderDrawColor(Renderer(), 0, 0, 0, 255);
        SDL_RenderClear(Renderer());
        // No graphics object is needed: the picture lands on the renderer's current target, which
        // is why the screen texture is bound first.
        bar.draw(nullptr);
        const auto pixel = [&](int x, int y) {
            uint8_t p[4] = {};
            SDL_Rect r{x, y, 1, 1};
            SDL_RenderReadPixels(Renderer(), &r, SDL_PIXELFORMAT_RGBA32, p, 4);
            return std::array<int, 4>{p[0], p[1], p[2], p[3]};
        };
        // Centre (100 + 110, 100 + 80), outer length 45: (210, 218) lies in the long wedge of 00.
        const auto onWedge = pixel(210, 218);
        EXPECT_GT(onWedge[1], onWedge[0] + 30) << "green over black";
        EXPECT_GT(onWedge[1], onWedge[2] + 30);
        const auto parentless = pixel(110, 118);   // the same place without the parent's offset
        EXPECT_EQ((std::array<int, 3>{parentless[0], parentless[1], parentless[2]}), (std::array<int, 3>{0, 0, 0}));
        // The former target is back in place before the texture goes, so the renderer is not left
        // pointing at a destroyed one.
        SDL_SetRenderTarget(Renderer(), previous);
        SDL_DestroyTexture(screen);
    });
}

} // namespace
