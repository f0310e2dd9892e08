// The board button: the protected win state, the picture each state shows, the pictures cut
// through the outline, and the caption painted once per change.
#include "BoardFixture.h"

namespace boardtest {
namespace {

using B = TBoardButton;

// One row of the transition table: the button is brought into start, setter is called on it, and
// expected is the state it must have afterwards. The member pointer works because the setters
// share the signature int(bool); what only labels a failure.
struct StateCase {
    const char* what;
    int32_t start;
    int (B::*setter)(bool);
    int32_t expected;
};

class ButtonStateTest : public ::testing::TestWithParam<StateCase> {};

// Each row runs on a fresh button. For "special over win", SetWin brings it to WIN, SetSpecial is
// then called through the pointer, and SPECIAL must come out.
TEST_P(ButtonStateTest, OnlySetWinClearWinAndSetSpecialChangeAWinningButton)
{
    const StateCase& c = GetParam();
    B button(10, 10, 20, 10);
    // The start state is reached through the button's own setters. NORMAL has no case of its own:
    // such a row would fall to default and rely on a new button already being NORMAL, which the
    // ASSERT below would check.
    switch (c.start) {
    case B::LIT: button.SetLit(false); break;
    case B::WIN: button.SetWin(false); break;
    case B::SPECIAL: button.SetSpecial(false); break;
    case B::MARKED: button.SetMarked(false); break;
    default: break;
    }
    // Stops the row if the start was not reached, as the final state would then say nothing about
    // the setter under test.
    ASSERT_EQ(button.GetState(), c.start);
    // The setter returns 1 even in the rows where a winning button keeps its state, so the return
    // value does not tell a caller whether the state changed.
    EXPECT_EQ((button.*c.setter)(false), 1);
    EXPECT_EQ(button.GetState(), c.expected) << c.what;
}

// Five rows start and end at WIN: lighting, marking, their two clears and Reset all bounce off.
// ClearWin and SetSpecial do leave WIN. The protection is not shared by SPECIAL, which SetLit
// replaces with LIT.
INSTANTIATE_TEST_SUITE_P(
    States, ButtonStateTest,
    ::testing::Values(StateCase{"lit over win", B::WIN, &B::SetLit, B::WIN},
                      StateCase{"clear lit over win", B::WIN, &B::ClearLit, B::WIN},
                      StateCase{"marked over win", B::WIN, &B::SetMarked, B::WIN},
                      StateCase{"clear marked over win", B::WIN, &B::ClearMarked, B::WIN},
                      StateCase{"reset over win", B::WIN, &B::Reset, B::WIN},
                      StateCase{"clear win", B::WIN, &B::ClearWin, B::NORMAL},
                      StateCase{"special over win", B::WIN, &B::SetSpecial, B::SPECIAL},
                      StateCase{"lit over special", B::SPECIAL, &B::SetLit, B::LIT},
                      StateCase{"reset over marked", B::MARKED, &B::Reset, B::NORMAL},
                      StateCase{"win over lit", B::LIT, &B::SetWin, B::WIN},
                      StateCase{"clear lit", B::LIT, &B::ClearLit, B::NORMAL}));

TEST(ButtonGeometryTest, TheCaptionSitsTwentySevenPixelsBelowTheBoxCentre)
{
    B button(10, 10, 20, 10);
    const board::Point tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    // The rectangle arguments are all zero, so the box has to come from the three points. Their x
    // and y run from 0 to 10 and the size is the difference, 10, not a count of 11 pixels.
    B triangle(0, 0, 0, 0, tri, 3);
    EXPECT_EQ(triangle.GetBoundingBox().w, 10);
    EXPECT_EQ(triangle.GetBoundingBox().h, 10);
    // The point is fixed by Prepare; without a GUI Prepare refuses.
    EXPECT_EQ(button.Prepare(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0), -1);
}

class ButtonPictureTest : public BoardFixture {
protected:
    // A full-board surface with a pattern, so that a misplaced copy shows.
    SDL_Surface* Pattern(uint32_t base)
    {
        // The 32-bit ARGB format matters here, because the loop below writes whole uint32_t pixels
        // with alpha in the top byte.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 120, 80, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_LockSurface(s);
        // The pitch is in bytes, hence the division by 4 to index 32-bit pixels. Blue holds 2x (at
        // most 238) and green 2y (at most 158), so neither overflows its byte and no two pixels
        // are alike. With base 0x100000, pixel (3, 2) becomes 0x100406.
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x] = 0xff000000 | (base + static_cast<uint32_t>(x * 2 + y * 512));
        SDL_UnlockSurface(s);
        return s;
    }
};

// Cuts the same outline in both ways that the last argument of CutPicture selects and compares the
// results, with Polygon::Contains as a third, independent judge. It works on surfaces alone and so
// needs no render thread.
TEST_F(ButtonPictureTest, TheMaskCutGivesThePixelsOfThePixelByPixelCut)
{
    SDL_Surface* board = Pattern(0x100000);
    // The last outline has a notch in its top edge, so a row such as y = 10 falls into two
    // separate runs, about 20 to 26 and 54 to 59. A cut that filled from the first edge to the
    // last would fail there.
    const std::vector<std::vector<board::Point>> outlines = {
        {{5, 5}, {60, 5}, {60, 40}, {5, 40}},
        {{10, 10}, {100, 20}, {30, 70}},
        {{0, 0}, {50, 50}, {50, 0}, {0, 50}},   // crossing itself
        {{20, 0}, {40, 30}, {60, 0}, {60, 60}, {20, 60}},
    };
    for (const auto& o : outlines) {
        const board::Polygon p = board::Polygon::FromPoints(o.data(), static_cast<int>(o.size()));
        SDL_Rect box;
        // The box is in board coordinates while a cut picture starts at (0, 0), so the loops below
        // add box.x and box.y before asking the polygon.
        p.BoundingBox(&box.x, &box.y, &box.w, &box.h);
        // Each call hands back a new surface that belongs to the caller; both are freed at the end
        // of the round.
        SDL_Surface* mask = TBoardButton::CutPicture(board, p, box, false);
        SDL_Surface* pixel = TBoardButton::CutPicture(board, p, box, true);
        ASSERT_NE(mask, nullptr);
        ASSERT_NE(pixel, nullptr);
        int differing = 0, inside = 0;
        for (int y = 0; y < box.h; ++y) {
            for (int x = 0; x < box.w; ++x) {
                const Rgba a = SurfacePixel(mask, x, y);
                const Rgba b = SurfacePixel(pixel, x, y);
                // Compares the colour channels and leaves alpha out. Counting differences gives
                // one failure per outline instead of one per pixel.
                differing += (a.r != b.r || a.g != b.g || a.b != b.b) ? 1 : 0;
                const bool in = p.Contains(box.x + x, box.y + y);
                inside += in ? 1 : 0;
                // A pixel outside the outline must be magenta in both cuts: it is tested on the
                // mask cut, and the zero count below extends it to the other. The pattern cannot
                // imitate it, since its red is 0x10 and its blue stays below 255.
                if (!in) {
                    EXPECT_TRUE(a.r == 255 && a.g == 0 && a.b == 255) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(differing, 0);
        // Keeps the test from passing on nothing: if Contains rejected every pixel, two
        // all-magenta pictures would agree perfectly.
        EXPECT_GT(inside, 0);
        SDL_FreeSurface(mask);
        SDL_FreeSurface(pixel);
    }
    SDL_FreeSurface(board);
}

// Prepares a button, sets its state, paints it and reads one pixel back from the target to see
// which picture was chosen. It then reads the chosen picture itself for its transparency. Textures
// belong to the renderer, hence the render thread.
TEST_F(ButtonPictureTest, StatesShowTheirPicturesAndOutsideTheOutlineStaysTransparent)
{
    OnRenderThread([&] {
        // The order is that of Prepare's first four arguments: normal, lit, win, special. One flat
        // colour each makes a single pixel enough to name the picture.
        SDL_Surface* surfaces[4];
        const uint32_t colours[4] = {0x204080, 0x20a020, 0xc02020, 0x808080};
        for (int i = 0; i < 4; ++i) {
            surfaces[i] = SDL_CreateRGBSurfaceWithFormat(0, 120, 80, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_FillRect(surfaces[i], nullptr, 0xff000000 | colours[i]);
        }
        SDL_Texture* target = TAppGuiModule::CreateTargetTexture(nullptr, 120, 80, 0, 0, 0, 0, 0);
        // The slanted side is the line x + y = 60, which decides on which side the sample points
        // below lie.
        const board::Point tri[3] = {{10, 10}, {50, 10}, {10, 50}};
        // The special surface is part of the row because the last row passes none and expects the
        // lit colour in its place.
        struct Row {
            const char* what;
            std::function<void(B&)> set;
            SDL_Surface* special;
            uint32_t colour;
        } rows[] = {
            {"normal", [](B& b) { b.ClearWin(false); }, surfaces[3], colours[0]},
            {"lit", [](B& b) { b.SetLit(false); }, surfaces[3], colours[1]},
            {"win", [](B& b) { b.SetWin(false); }, surfaces[3], colours[2]},
            {"marked looks like win", [](B& b) { b.SetMarked(false); }, surfaces[3], colours[2]},
            {"special", [](B& b) { b.SetSpecial(false); }, surfaces[3], colours[3]},
            {"special without its picture looks lit", [](B& b) { b.SetSpecial(false); }, nullptr, colours[1]},
        };
        // A new button per row keeps a win from an earlier row from blocking the next setter. The
        // target is shared and not cleared between rows.
        for (const Row& r : rows) {
            B button(0, 0, 0, 0, tri, 3);
            ASSERT_EQ(button.Prepare(surfaces[0], surfaces[1], surfaces[2], r.special, target, nullptr, 0, nullptr, 1), 0);
            r.set(button);
            ASSERT_EQ(button.PaintState(), 0);
            // The point (15, 15) has the sum 30, well inside the slant at 60.
            const Rgba in = TexturePixel(Renderer(), target, 15, 15);
            // Packs the three channels back into 0xRRGGBB, the form of the colour table, leaving
            // alpha out.
            EXPECT_EQ((uint32_t(in.r) << 16) | (uint32_t(in.g) << 8) | uint32_t(in.b), r.colour) << r.what;
            // The picture itself: transparent outside the triangle.
            SDL_Texture* picture = button.GetStatePicture();
            ASSERT_NE(picture, nullptr);
            // These points are relative to the picture, whose corner is board point (10, 10). So
            // (35, 35) is board (45, 45) with the sum 90, beyond the slant, and (2, 2) is board
            // (12, 12) with the sum 24, inside it.
            EXPECT_EQ(TexturePixel(Renderer(), picture, 35, 35).a, 0) << r.what;
            EXPECT_EQ(TexturePixel(Renderer(), picture, 2, 2).a, 255) << r.what;
        }
        SDL_DestroyTexture(target);
        for (SDL_Surface* s : surfaces)
            SDL_FreeSurface(s);
    });
}

// A button's own pictures stand in for the cut ones state by state (a missing one leaves its state to
// the skin), also for the special state without a special skin.
TEST_F(ButtonPictureTest, OwnPicturesStandInForTheCutOnesStateByState)
{
    OnRenderThread([&] {
        SDL_Surface* surfaces[3];
        const uint32_t colours[3] = {0x204080, 0x20a020, 0xc02020};
        for (int i = 0; i < 3; ++i) {
            surfaces[i] = SDL_CreateRGBSurfaceWithFormat(0, 120, 80, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_FillRect(surfaces[i], nullptr, 0xff000000 | colours[i]);
        }
        SDL_Texture* target = TAppGuiModule::CreateTargetTexture(nullptr, 120, 80, 0, 0, 0, 0, 0);
        // Both differ from the three skin colours, so the pixel read back tells an own picture
        // from a cut one.
        const uint32_t ownLit = 0x10e0e0, ownSpecial = 0xe0e010;
        // Makes a 40 x 40 texture of one colour, the size of the button below. The surface can go
        // at once because the texture keeps its own copy of the pixels.
        auto own = [&](uint32_t colour) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_FillRect(s, nullptr, 0xff000000 | colour);
            SDL_Texture* t = SDL_CreateTextureFromSurface(Renderer(), s);
            SDL_FreeSurface(s);
            return t;
        };
        SDL_Texture* lit = own(ownLit);
        SDL_Texture* special = own(ownSpecial);
        {
            B button(10, 10, 40, 40);
            // The order is normal, lit, win, special, and null leaves a state to the skin. The
            // button takes the two textures over, so the test must not destroy them.
            button.SetStateImages(nullptr, lit, nullptr, special);
            // The special surface is null here. Without an own picture the special state would
            // show the lit one, as the test above expects.
            ASSERT_EQ(button.Prepare(surfaces[0], surfaces[1], surfaces[2], nullptr, target, nullptr, 0, nullptr, 1), 0);
            struct Row {
                const char* what;
                std::function<void(B&)> set;
                uint32_t colour;
            } rows[] = {
                {"normal, cut", [](B& b) { b.Reset(false); }, colours[0]},
                {"lit, its own", [](B& b) { b.SetLit(false); }, ownLit},
                {"win, cut", [](B& b) { b.SetWin(false); }, colours[2]},
                {"special, its own", [](B& b) { b.SetSpecial(false); }, ownSpecial},
            };
            // One button goes through the rows, so their order counts. SetSpecial can follow the
            // win row because it may replace WIN; a lit or reset row placed there would leave the
            // button winning and show the wrong colour.
            for (const Row& r : rows) {
                r.set(button);
                ASSERT_EQ(button.PaintState(), 0);
                const Rgba in = TexturePixel(Renderer(), target, 25, 25);
                EXPECT_EQ((uint32_t(in.r) << 16) | (uint32_t(in.g) << 8) | uint32_t(in.b), r.colour) << r.what;
            }
            // Index 1 is the second argument of SetStateImages. The button still holds the same
            // texture after painting the other states.
            EXPECT_EQ(button.GetStateImage(1), lit);
        }   // the button frees its own pictures
        SDL_DestroyTexture(target);
        for (SDL_Surface* s : surfaces)
            SDL_FreeSurface(s);
    });
}

class ButtonCaptionTest : public BoardFixture {};

TEST_F(ButtonCaptionTest, ACaptionIsPaintedOncePerChangeAndTheHighlightLastsOnePaint)
{
    OnRenderThread([&] {
        SDL_Texture* layer = TAppGuiModule::CreateTargetTexture(nullptr, 120, 120, 0, 0, 0, 0, 0);
        // Makes a 60 x 24 background filled with a 0xRRGGBB colour. The former render target is
        // put back, since later drawing would otherwise land in this texture.
        auto panel = [&](uint32_t c) {
            SDL_Texture* t = TAppGuiModule::CreateTargetTexture(nullptr, 60, 24, 0, 0, 0, 0, 0);
            SDL_Texture* previous = SDL_GetRenderTarget(Renderer());
            SDL_SetRenderTarget(Renderer(), t);
            SDL_SetRenderDrawColor(Renderer(), (c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff, 255);
            SDL_RenderClear(Renderer());
            SDL_SetRenderTarget(Renderer(), previous);
            return t;
        };
        // Index 0 is the plain background and index 1 the highlighted one. Their blue (0x60
        // against 0x20) and red (0x10 against 0xe0) differ, so one channel is enough to tell them
        // apart.
        SDL_Texture* backgrounds[2] = {panel(0x101060), panel(0xe0e020)};
        B button(10, 10, 20, 10);
        // Prepare accepts a button with neither pictures nor a picture target as long as it gets
        // backgrounds and a caption layer.
        ASSERT_EQ(button.Prepare(nullptr, nullptr, nullptr, nullptr, nullptr, backgrounds, 2, layer, 0), 0);
        // The box centre is (10 + 20/2, 10 + 10/2) = (20, 15), and the caption point lies 27
        // pixels below it: 15 + 27 = 42.
        EXPECT_EQ(button.GetCaptionPoint().x, 20);
        EXPECT_EQ(button.GetCaptionPoint().y, 42);
        // The right part of the background rectangle (60 x 24 around the point), away from the text.
        const int px = 20 + 25, py = 42;

        // The background covers x from -10 to 49, so its left end falls off the layer and the
        // sample at x = 45 is taken on the right. PaintCaption returns 0 when it has painted and
        // -1 when the same text is already drawn.
        button.SetCaption("12", false, 0);
        EXPECT_EQ(button.PaintCaption(), 0);
        EXPECT_EQ(TexturePixel(Renderer(), layer, px, py).b, 0x60);
        EXPECT_EQ(button.PaintCaption(), -1) << "the same caption is not painted again";

        // The highlight applies to the next caption paint and is used up by it: the flag is false
        // afterwards and "14" gets background 0 without any call to switch it off.
        button.SetCaptionHighlight();
        button.SetCaption("13", false, 0);
        EXPECT_EQ(button.PaintCaption(), 0);
        EXPECT_EQ(TexturePixel(Renderer(), layer, px, py).r, 0xe0) << "highlighted: background 1";
        EXPECT_FALSE(button.IsCaptionHighlighted());
        button.SetCaption("14", false, 0);
        EXPECT_EQ(button.PaintCaption(), 0);
        EXPECT_EQ(TexturePixel(Renderer(), layer, px, py).b, 0x60) << "plain again";

        // An empty caption counts as a change. Its paint removes the background along with the
        // text, leaving alpha 0 at the sample point.
        button.SetCaption("", false, 0);
        EXPECT_EQ(button.PaintCaption(), 0);
        EXPECT_EQ(TexturePixel(Renderer(), layer, px, py).a, 0) << "cleared";
        EXPECT_EQ(button.GetDrawnCaption(), "");
        // Painting an empty caption again returns 0, unlike the repeated "12" above, which
        // returned -1.
        EXPECT_EQ(button.PaintCaption(), 0);

        // The font is closed through the class, not through a button, so this comes after the last
        // caption has been painted.
        TBoardButton::CloseCaptionFont();
        for (SDL_Texture* t : backgrounds)
            SDL_DestroyTexture(t);
        SDL_DestroyTexture(layer);
    });
}

// The board leaves a view's caption layer out of the frame while no button may hold pixels in
// it: a caption erased by its eraser (the background's rectangle) leaves the layer transparent; a
// text wider than the background stays partly in the layer, and the button keeps saying so.
TEST_F(ButtonCaptionTest, AButtonHoldsCaptionPixelsUntilItsCaptionIsFullyErased)
{
    OnRenderThread([&] {
        SDL_Texture* background = TAppGuiModule::CreateTargetTexture(nullptr, 60, 24, 0, 0, 0, 0, 0);
        SDL_Texture* backgrounds[1] = {background};
        // The first text fits into the 60 pixel background, the second with its 21 characters does
        // not. leftOver says whether ink must remain after erasing.
        struct {
            const char* caption;
            bool leftOver;
        } rows[] = {{"12", false}, {"1234567890 1234567890", true}};
        for (const auto& r : rows) {
            // A new layer per row keeps the remains of one text out of the next count. The caption
            // point is at x = 80, so the background covers 50 to 109 and the 200 pixel layer
            // leaves room for a text to stick out on both sides.
            SDL_Texture* layer = TAppGuiModule::CreateTargetTexture(nullptr, 200, 120, 0, 0, 0, 0, 0);
            B button(70, 10, 20, 10);
            ASSERT_EQ(button.Prepare(nullptr, nullptr, nullptr, nullptr, nullptr, backgrounds, 1, layer, 0), 0);
            EXPECT_FALSE(button.HoldsCaptionPixels()) << r.caption;
            button.SetCaption(r.caption, false, 0);
            ASSERT_EQ(button.PaintCaption(), 0);
            EXPECT_TRUE(button.HoldsCaptionPixels()) << r.caption;
            // Counts the layer's pixels independently of the button's answer, so that both sources
            // have to agree before and after erasing.
            EXPECT_GT(InkedPixels(layer), 0) << r.caption;
            button.SetCaption("", false, 0);
            ASSERT_EQ(button.PaintCaption(), 0);
            EXPECT_EQ(button.HoldsCaptionPixels(), r.leftOver) << r.caption;
            EXPECT_EQ(InkedPixels(layer) > 0, r.leftOver) << r.caption;
            SDL_DestroyTexture(layer);
        }
        TBoardButton::CloseCaptionFont();
        SDL_DestroyTexture(background);
    });
}

} // namespace
} // namespace boardtest
