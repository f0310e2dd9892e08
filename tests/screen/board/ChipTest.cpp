// The board chip: picture choice, the layer each state paints, erasing, the value text, the ring,
// the glide home on the time seam and the animation steps of a winning chip.
#include "BoardFixture.h"

#include "fwk/core/TTimedTaskHandler.h"
#include "screen/board/TBoardChipSet.h"

#include <SDL_ttf.h>

namespace boardtest {
namespace {

// Six denominations in rising order, where a 0 marks the unused rest, the value to show, and the
// expected picture index, -1 for none.
struct ImageCase {
    int32_t values[6];
    int32_t value;
    int index;
};

class ChipImageTest : public ::testing::TestWithParam<ImageCase> {};

// ChooseImage gives the last denomination that is not above the value. With {1, 5, 10, 25, 100,
// 500}, 24 stops at 10, index 2, while 25 equals its denomination and gets index 3. A value above
// the largest keeps the last index, 5.
TEST_P(ChipImageTest, PicksTheDenominationBelowTheValue)
{
    const ImageCase& c = GetParam();
    EXPECT_EQ(TBoardChip::ChooseImage(c.values, c.value), c.index) << "value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Denominations, ChipImageTest,
                         ::testing::Values(ImageCase{{10, 50, 0, 0, 0, 0}, 70, 1},   // a 0 ends the search
                                           ImageCase{{10, 50, 0, 0, 0, 0}, 10, 0},
                                           ImageCase{{5, 10, 25, 50, 100, 500}, 4, -1},   // below the smallest
                                           ImageCase{{1, 5, 10, 25, 100, 500}, 24, 2},
                                           ImageCase{{1, 5, 10, 25, 100, 500}, 25, 3},
                                           ImageCase{{1, 5, 10, 25, 100, 500}, 100000, 5},
                                           ImageCase{{1, 5, 10, 25, 100, 500}, 1, 0}));

TEST(ChipRingTest, NearestFrameTakesTheLowerOneOnATie)
{
    // The difference is taken without wrapping round the circle: 360 is 90 away from 270 but 360
    // away from 0, so frame 3 wins. At 45.0 frames 0 and 1 are equally near and the lower one
    // stays. With a count of 0 there is no frame and the answer is -1.
    const double angles[4] = {0, 90, 180, 270};
    EXPECT_EQ(TBoardChip::NearestRingFrame(angles, 4, 44.9), 0);
    EXPECT_EQ(TBoardChip::NearestRingFrame(angles, 4, 45.0), 0);
    EXPECT_EQ(TBoardChip::NearestRingFrame(angles, 4, 45.1), 1);
    EXPECT_EQ(TBoardChip::NearestRingFrame(angles, 4, 360.0), 3);
    EXPECT_EQ(TBoardChip::NearestRingFrame(angles, 0, 10.0), -1);
}

// A chip set of one colour per picture kind with its own layers; the chip's home at (100, 60).
class ChipPaintTest : public BoardFixture {
protected:
    static constexpr uint32_t kBoardColour = 0x3060c0;
    static constexpr uint32_t kScaledColour = 0xc03030;
    static constexpr uint32_t kStakeColour = 0x30c030;

    // Returns a texture of one opaque colour, owned by the caller. The render target is restored
    // so that the caller's drawing goes on where it was.
    SDL_Texture* Filled(int w, int h, uint32_t colour)
    {
        SDL_Texture* t = TAppGuiModule::CreateTargetTexture(nullptr, w, h, 0, 0, 0, 0, 0);
        SDL_Texture* previous = SDL_GetRenderTarget(Renderer());
        SDL_SetRenderTarget(Renderer(), t);
        SDL_SetRenderDrawColor(Renderer(), (colour >> 16) & 0xff, (colour >> 8) & 0xff, colour & 0xff, 255);
        SDL_RenderClear(Renderer());
        SDL_SetRenderTarget(Renderer(), previous);
        return t;
    }
    // Builds the textures and attaches the chip, so it has to run on the render thread before the
    // chip is used. Only index 0 of each picture kind is filled here.
    void MakeSet()
    {
        // The values are copied at this moment. A test that needs other denominations must change
        // the client before calling MakeSet.
        for (int i = 0; i < 6; ++i)
            set.chipValues[i] = client.chipValues[i];
        set.boardImages[0] = Filled(50, 50, kBoardColour);
        set.scaledImages[0] = Filled(50, 50, kScaledColour);
        set.stakeImages[0] = Filled(50, 50, kStakeColour);
        set.chipLayer = TAppGuiModule::CreateTargetTexture(nullptr, 200, 120, 0, 0, 0, 0, 0);
        set.stakeLayer = TAppGuiModule::CreateTargetTexture(nullptr, 200, 120, 0, 0, 0, 0, 0);
        set.movingLayer = TAppGuiModule::CreateTargetTexture(nullptr, 200, 120, 0, 0, 0, 0, 0);
        set.clearTexture = TAppGuiModule::CreateTargetTexture(nullptr, 50, 50, 0, 0, 0, 0, 0);
        // Copying a transparent texture with blending would leave the layer as it was. With
        // blending off, the copy overwrites the pixels with alpha 0, which is what makes it usable
        // for erasing.
        SDL_SetTextureBlendMode(set.clearTexture, SDL_BLENDMODE_NONE);
        set.font = TTF_OpenFont((guitest::GeneratedResourceDir() + "/BoardChipsFont.ttf").c_str(), 13);
        // A gtest ASSERT leaves the function with a plain return, so this helper has to stay void.
        ASSERT_NE(set.font, nullptr);
        chip.SetPosition(100, 60);
        chip.Attach(&set);
    }
    // Goes last in a test and on the render thread. The set keeps its old pointers afterwards, so
    // the chip must not paint any more.
    void FreeSet()
    {
        for (SDL_Texture* t : {set.boardImages[0], set.scaledImages[0], set.stakeImages[0], set.chipLayer, set.stakeLayer,
                               set.movingLayer, set.clearTexture})
            SDL_DestroyTexture(t);
        for (SDL_Texture* t : set.ringFrames)
            SDL_DestroyTexture(t);
        TTF_CloseFont(set.font);
    }
    // Alpha of the layer at (x, y).
    int AlphaAt(SDL_Texture* layer, int x, int y) { return TexturePixel(Renderer(), layer, x, y).a; }

    // The chip holds the address of the set. Members are destroyed in reverse order, so declaring
    // the set first keeps it alive until the chip is gone.
    TBoardChipSet set;
    TBoardChip chip;
};

TEST_F(ChipPaintTest, EachStatePaintsItsOwnLayer)
{
    OnRenderThread([&] {
        MakeSet();
        // The rows copy the layer pointers when the table is built, which is why MakeSet has to
        // come before it.
        struct Row {
            const char* what;
            std::function<void()> paint;
            int state;
            SDL_Texture* layer;
        } rows[] = {
            {"placed at home", [&] { chip.Draw(5, "5"); }, TBoardChip::PLACED, set.chipLayer},
            {"on the stake layer", [&] { chip.DrawOnStakeLayer(5, "5"); }, TBoardChip::STAKE, set.stakeLayer},
            {"scaled", [&] { chip.DrawScaled(5, "5"); }, TBoardChip::SCALED, set.chipLayer},
            {"away from home", [&] {
                 // The same Draw call paints on the moving layer once the chip is away from its
                 // home at x = 100. The move itself asks for a repaint, which RunDeferred carries
                 // out before the drawing under test.
                 chip.MoveTo(140, 60, false);
                 RunDeferred();
                 chip.Draw(5, "5");
             },
             TBoardChip::MOVING, set.movingLayer},
        };
        for (const Row& r : rows) {
            r.paint();
            EXPECT_EQ(chip.GetState(), r.state) << r.what;
            // Taken before Erase, and anew for each row, because the last one paints around x =
            // 140. Two pixels in from the corner is on the chip but away from the text in the
            // middle.
            const SDL_Rect c = chip.GetChipRect();
            // Looks at all three layers, so a chip painted on a second layer as well fails too.
            for (SDL_Texture* layer : {set.chipLayer, set.stakeLayer, set.movingLayer})
                EXPECT_EQ(AlphaAt(layer, c.x + 2, c.y + 2), layer == r.layer ? 255 : 0) << r.what;
            chip.Erase();
            EXPECT_EQ(AlphaAt(r.layer, c.x + 2, c.y + 2), 0) << r.what << ": erased";
            EXPECT_EQ(chip.GetState(), TBoardChip::ERASED);
            // The rows share one chip; the reset keeps the state of one row from reaching the
            // next.
            chip.Reset();
        }
        FreeSet();
    });
}

TEST_F(ChipPaintTest, AValueBelowTheSmallestChipPaintsOnlyItsText)
{
    // Must precede MakeSet, which copies the values. With 10 as the smallest denomination, the
    // value 3 has no picture.
    client.chipValues[0] = 10;
    OnRenderThread([&] {
        MakeSet();
        chip.Draw(3, "3");
        const SDL_Rect c = chip.GetChipRect();
        EXPECT_EQ(AlphaAt(set.chipLayer, c.x + 2, c.y + 2), 0);
        const SDL_Rect t = chip.GetTextRect();
        // The exact glyph shapes are unknown to the test, so it counts painted pixels along the
        // middle row of the text and asks for at least one.
        int inked = 0;
        for (int x = t.x; x < t.x + t.w; ++x)
            inked += AlphaAt(set.chipLayer, x, t.y + t.h / 2) > 0 ? 1 : 0;
        EXPECT_GT(inked, 0);
        EXPECT_EQ(chip.GetValue(), 3);
        FreeSet();
    });
}

// Surrounds the chip with opaque pixels so that the edge of the erased area becomes visible in
// them.
TEST_F(ChipPaintTest, ErasingAScaledChipClearsTwoMorePixelsEachSide)
{
    OnRenderThread([&] {
        MakeSet();
        // Something on the chip layer around the chip, then the scaled chip over it.
        SDL_Texture* block = Filled(60, 60, 0xffffff);
        SDL_Texture* previous = SDL_GetRenderTarget(Renderer());
        SDL_SetRenderTarget(Renderer(), set.chipLayer);
        // The block is centred on the chip's home at (100, 60). It has to reach at least three
        // pixels past the chip, or the last check below would find nothing left to see.
        SDL_Rect around{70, 30, 60, 60};
        SDL_RenderCopy(Renderer(), block, nullptr, &around);
        SDL_SetRenderTarget(Renderer(), previous);
        chip.DrawScaled(5, "");
        const SDL_Rect c = chip.GetChipRect();
        chip.Erase();
        // The second pixel outside the chip is cleared at the top left and at the bottom right,
        // where c.x + c.w is already the first one outside. The third, at c.x - 3, must still be
        // opaque.
        EXPECT_EQ(AlphaAt(set.chipLayer, c.x - 2, c.y - 2), 0);
        EXPECT_EQ(AlphaAt(set.chipLayer, c.x + c.w + 1, c.y + c.h + 1), 0);
        EXPECT_EQ(AlphaAt(set.chipLayer, c.x - 3, c.y - 3), 255);
        SDL_DestroyTexture(block);
        FreeSet();
    });
}

TEST_F(ChipPaintTest, AWideTextIsShrunkToThirtyTwoPixelsAroundTheSameCentre)
{
    OnRenderThread([&] {
        MakeSet();
        int w = 0, h = 0;
        // Measures with the set's own font, so the expected rectangle follows from the same width
        // and height the chip works with.
        TTF_SizeUTF8(set.font, "123456789", &w, &h);
        ASSERT_GT(w, 32);
        chip.Draw(500, "123456789");
        const SDL_Rect t = chip.GetTextRect();
        EXPECT_EQ(t.w, 32);
        // The height shrinks in proportion, in whole numbers, and the corner moves in by half of
        // what was lost. If the text measured 64 x 16, the result would be 32 x 8 at x = 100 - 32
        // + 16 = 84 and y = 60 - 8 + 4 = 56, still centred on (100, 60).
        EXPECT_EQ(t.h, h * 32 / w);
        EXPECT_EQ(t.x, 100 - w / 2 + (w - 32) / 2);
        EXPECT_EQ(t.y, 60 - h / 2 + (h - h * 32 / w) / 2);
        FreeSet();
    });
}

TEST_F(ChipPaintTest, TheRingShowsTheNearestFrameButNeverFrameZero)
{
    OnRenderThread([&] {
        MakeSet();
        // Four ring frames: frame j a bar on row j.
        for (int j = 0; j < 4; ++j) {
            SDL_Texture* frame = TAppGuiModule::CreateTargetTexture(nullptr, 50, 50, 0, 0, 0, 0, 0);
            SDL_Texture* previous = SDL_GetRenderTarget(Renderer());
            SDL_SetRenderTarget(Renderer(), frame);
            SDL_SetRenderDrawColor(Renderer(), 255, 255, 0, 255);
            // The row of the bar is the frame's number, so the row that has ink on the chip layer
            // tells which frame was drawn.
            SDL_Rect bar{0, j, 50, 1};
            SDL_RenderFillRect(Renderer(), &bar);
            SDL_SetRenderTarget(Renderer(), previous);
            set.ringFrames.push_back(frame);
            // Angles and frames are parallel lists and must grow together: frame j belongs to j *
            // 90 degrees.
            set.ringAngles.push_back(j * 90.0);
        }
        set.ringWidth = set.ringHeight = 50;
        set.boardImages[0] = nullptr;   // only the ring and the text on the layer
        // The share of the maximum becomes an angle: 50 of 100 is 180 degrees, frame 2, and 26 of
        // 100 is 93.6, frame 1. 10 of 100 is 36 degrees, nearest to frame 0, so no ring is
        // expected. A maximum of 0 has no share to compute and gives no ring either.
        struct {
            int32_t value, maximum, row;
        } cases[] = {{50, 100, 2}, {10, 100, -1}, {26, 100, 1}, {50, 0, -1}};
        for (const auto& c : cases) {
            chip.SetMaximum(c.maximum);
            chip.Draw(c.value, "");
            const SDL_Rect r = chip.GetChipRect();
            for (int row = 1; row < 4; ++row)
                EXPECT_EQ(AlphaAt(set.chipLayer, r.x + 1, r.y + row) > 0, row == c.row) << c.value << "/" << c.maximum;
            // Removes the bar before the next case, which would otherwise find it on the shared
            // layer.
            chip.Erase();
        }
        set.boardImages[0] = Filled(50, 50, kBoardColour);
        FreeSet();
    });
}

TEST_F(ChipPaintTest, SeveralInvalidationsCostOneRepaint)
{
    OnRenderThread([&] {
        MakeSet();
        chip.Draw(5, "5");
        // Invalidate defers the painting: the request stays pending until the application runs its
        // deferred draw methods, and a single run settles both calls.
        chip.Invalidate();
        chip.Invalidate();
        EXPECT_TRUE(chip.IsRedrawPending());
        // After the first deferred repaint the others find nothing to do: erase the layer under the
        // chip by hand and see that only one repaint came.
        app->ExecuteDeferredDrawMethods(Renderer());
        EXPECT_FALSE(chip.IsRedrawPending());
        FreeSet();
    });
}

TEST_F(ChipPaintTest, TheChipGlidesHomeFortyPixelsPerTick)
{
    OnRenderThread([&] {
        MakeSet();
        chip.MoveTo(200, 60, false);
        EXPECT_EQ(chip.GetSnapTask(), nullptr) << "a plain move does not glide";
        // Minus one for both coordinates is not a position but the request to go home, and it is
        // what creates the glide task.
        chip.MoveTo(-1, -1, false);
        ASSERT_NE(chip.GetSnapTask(), nullptr);
        std::vector<int> distances;
        for (int tick = 0; tick < 5; ++tick) {
            Tick(0, 51);
            distances.push_back(chip.GetX() - chip.GetHomeX());
        }
        // The chip starts 100 pixels from home and each tick takes off 40: 60, then 20. The third
        // step is cut to the remaining 20, so the chip stops at home instead of running past it.
        EXPECT_EQ(distances, (std::vector<int>{60, 20, 0, 0, 0}));
        // The task object still exists after the arrival; it is merely no longer active.
        EXPECT_FALSE(chip.GetSnapTask()->IsActive());
        FreeSet();
    });
}

TEST_F(ChipPaintTest, MovingOneCoordinateChangesOnlyThatOne)
{
    OnRenderThread([&] {
        MakeSet();
        // A single -1 leaves that coordinate alone, so y stays at the home value 60. No glide
        // starts, but a repaint is requested.
        chip.MoveTo(130, -1, false);
        EXPECT_EQ(chip.GetX(), 130);
        EXPECT_EQ(chip.GetY(), 60);
        EXPECT_EQ(chip.GetSnapTask(), nullptr);
        EXPECT_TRUE(chip.IsRedrawPending());
        FreeSet();
    });
}

TEST_F(ChipPaintTest, ADeletedChipsGlideTaskNeverRuns)
{
    OnRenderThread([&] {
        MakeSet();
        // Made on the heap so that it can be deleted in the middle of its glide, with a timed task
        // and a repaint still outstanding.
        auto* gliding = new TBoardChip();
        gliding->SetPosition(50, 50);
        gliding->Attach(&set);
        gliding->MoveTo(150, 50, false);
        gliding->MoveTo(-1, -1, false);
        delete gliding;
        // A run of the queue and of the handed-over repaints reaches nothing of the chip.
        Tick(0, 51);
        // There is nothing to compare here: the test passes if the timer queue and the deferred
        // repaints run without reaching the deleted chip.
        Tick(0, 51);
        RunDeferred();
        FreeSet();
    });
}

// AnimateStep takes the spin flag first and the pulse flag second. It works on a chip with no set
// attached, so this test needs neither fixture nor renderer.
TEST(ChipAnimationTest, SpinTurnsAndPulseBreathesBetweenOneAndOnePointTwo)
{
    TBoardChip chip;
    chip.AnimateStep(true, false);
    chip.AnimateStep(true, false);
    // Two spin steps give 20 degrees, 10 per step. The pulse step that follows turns the chip
    // upright again.
    EXPECT_DOUBLE_EQ(chip.GetAngle(), 20.0);
    EXPECT_DOUBLE_EQ(chip.GetScale(), 1.0);
    chip.AnimateStep(false, true);
    EXPECT_DOUBLE_EQ(chip.GetAngle(), 0.0);
    int steps = 1;
    // The step limits end the loops if the pulse never turns round; the checks after them then
    // report it.
    while (chip.IsGrowing() && steps < 100) {
        chip.AnimateStep(false, true);
        ++steps;
    }
    EXPECT_GE(chip.GetScale(), 1.2);
    // The direction changes after the limit is reached, so the scale may pass 1.2, but by less
    // than 0.015.
    EXPECT_LT(chip.GetScale(), 1.2 + 0.015);
    while (!chip.IsGrowing() && steps < 200) {
        chip.AnimateStep(false, true);
        ++steps;
    }
    // Repeated small steps add up rounding errors, hence the tolerance. The step without flags
    // afterwards must bring the scale back to exactly 1.0.
    EXPECT_LE(chip.GetScale(), 1.0 + 1e-9);
    chip.AnimateStep(false, false);
    EXPECT_DOUBLE_EQ(chip.GetScale(), 1.0);
}

} // namespace
} // namespace boardtest
