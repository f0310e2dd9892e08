// The texture graphics: failures, caption-image geometry, clipping of lines and fills, alpha, scale,
// rotation and the text operations, checked on screenshots of a real OpenGL render target.
#include "support/gui/Screenshot.h"

#include "FilledTexture.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TFont.h"

#include <guichan/exception.hpp>
#include <guichan/rectangle.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using gcn::Graphics;
using gcn::SDLTextureGraphics;
using guitest::Colour;
using guitest::operator<<;

namespace {

constexpr int kW = 600;
constexpr int kH = 200;
// The background of an empty canvas: InkBox and the outside checks count whatever differs from it
// as drawn.
const Colour kBlack{0, 0, 0, 255};
const Colour kWhite{255, 255, 255, 255};

// An image of the library that is not a texture.
class PlainImage : public gcn::Image {
public:
    void free() override {}
    // A valid size, so that drawing this image can fail only because it is not an SDLTexture.
    int getWidth() const override { return 4; }
    int getHeight() const override { return 4; }
    gcn::Color getPixel(int, int) override { return {}; }
    void putPixel(int, int, const gcn::Color&) override {}
    void convertToDisplayFormat() override {}
};

// A font of fixed metrics that records where it was asked to draw; drawString2 hands back a white
// surface of the text's size.
class RecordingFont : public gcn::TFont {
public:
    // Ten units per character make the expected positions easy to work out: "abcd" is 40 wide.
    int getWidth(const std::string& text) const override { return 10 * static_cast<int>(text.size()); }
    int getHeight() const override { return 20; }
    // Only notes the call and draws nothing, so text never adds ink to the canvas.
    void drawString(Graphics*, const std::string& text, int x, int y) override { calls.push_back({text, x, y}); }
    SDL_Surface* drawString2(Graphics*, const std::string& text, int x, int y) override
    {
        calls.push_back({text, x, y});
        // The surface passes to the caller, who must free it.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, getWidth(text), 20, 32, SDL_PIXELFORMAT_RGBA32);
        // With all bits set the fill is opaque white in whatever order the channels lie.
        SDL_FillRect(s, nullptr, 0xffffffff);
        return s;
    }
    int SetAngle(double degrees) override
    {
        angle = degrees;
        return 0;
    }
    struct Call {
        std::string text;
        int x, y;
    };
    std::vector<Call> calls;
    double angle = 0;
};

// Exact comparison of all four fields; SDL_Rect has no equality operator of its own.
bool SameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

class TextureGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        canvas = std::make_unique<guitest::Canvas>(kW, kH);
        ASSERT_TRUE(canvas->Ok()) << SDL_GetError();
        // The target gives the graphics its renderer and size, so it has to be set before the
        // first _beginDraw.
        graphics.setTarget(canvas->Renderer(), kW, kH);
        graphics.setColor(gcn::Color(255, 255, 255));
    }
    void TearDown() override
    {
        // The texture images go before the canvas whose renderer made them, since SDL destroys a
        // renderer's textures along with it.
        textures.clear();
        canvas.reset();
    }
    // A white texture image (opaque) of the size, owned by the fixture.
    gcn::SDLTexture* WhiteImage(int w, int h)
    {
        SDL_Texture* t = toolsupport::CreateFilledTexture(canvas->Renderer(), w, h, SDL_Color{255, 255, 255, 255});
        // Blending has to be on for the alpha test: there a half-transparent white image must
        // darken over black.
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        // Each image is held by its own pointer, so the raw pointer returned stays valid when the
        // vector grows. It lasts until TearDown.
        textures.push_back(std::make_unique<gcn::SDLTexture>(t, true));
        return textures.back().get();
    }
    // Takes a new screenshot on every call and returns the box around all that is not black, so it
    // belongs after _endDraw and needs a cleared canvas to show one drawing alone.
    SDL_Rect Ink() { return guitest::InkBox(canvas->Capture(), kBlack); }

    std::unique_ptr<guitest::Canvas> canvas;
    SDLTextureGraphics graphics;
    std::vector<std::unique_ptr<gcn::SDLTexture>> textures;
};

TEST_F(TextureGraphicsTest, FailuresNameTheOperation)
{
    PlainImage plain;
    gcn::SDLTexture* image = WhiteImage(4, 4);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    const SDL_Rect r{0, 0, 4, 4};
    // Compared as a whole, so it has to match the thrown text letter for letter.
    const std::string noClip =
        "Clip stack is empty, perhaps youcalled a draw funtion outside of _beginDraw() and _endDraw()?";
    const std::string unknown = "Trying to draw an image of unknown format, must be an SDLTexture.";
    RecordingFont font;
    // The outline row expects drawHLine as the function because drawRectangle draws its sides
    // through the line methods, and the first of them throws. The alignment rows set a font, since
    // the missing font would otherwise be reported instead.
    const struct {
        const char* what;
        bool clip;        // inside _beginDraw/_endDraw
        bool withFont;
        std::function<void()> call;
        std::string message;
        // Null where only the message is checked.
        const char* function;
    } rows[] = {
        {"image", false, false, [&] { graphics.drawImage2(image, r, r, 0); }, noClip, "drawImage2"},
        {"caption image", false, false, [&] { graphics.drawImageText(image, 0, 0, 4, 4, 1, true); }, noClip, "drawImageText"},
        {"point", false, false, [&] { graphics.drawPoint(1, 1); }, noClip, "drawPoint"},
        {"line", false, false, [&] { graphics.drawLine(0, 0, 5, 7); }, noClip, "drawLine"},
        {"fill", false, false, [&] { graphics.fillRectangle(gcn::Rectangle(0, 0, 4, 4)); }, noClip, "fillRectangle"},
        {"surface", false, false, [&] { graphics.drawSDLSurface(surface, r, r); }, noClip, "drawSDLSurface"},
        {"horizontal line", false, false, [&] { graphics.drawHLine(0, 0, 4); }, noClip, "drawHLine"},
        {"vertical line", false, false, [&] { graphics.drawVLine(0, 0, 4); }, noClip, "drawVLine"},
        {"outline", false, false, [&] { graphics.drawRectangle(gcn::Rectangle(0, 0, 4, 4)); }, noClip, "drawHLine"},
        {"not a texture", true, false, [&] { graphics.drawImage2(&plain, r, r, 0); }, unknown, "drawImage2"},
        {"caption not a texture", true, false, [&] { graphics.drawImageText(&plain, 0, 0, 4, 4, 0, false); }, unknown,
         "drawImageText"},
        {"text without font", true, false, [&] { graphics.drawText("x", 0, 0); }, "No font set.", "drawText"},
        {"text2 without font", true, false, [&] { graphics.drawText2("x", 0, 0); }, "No font set.", "drawText2"},
        {"rotation without font", true, false, [&] { graphics.setRotation(30); }, "No font set.", "setRotation"},
        {"alignment 3", true, true, [&] { graphics.drawText("x", 0, 0, static_cast<Graphics::Alignment>(3)); },
         "Unknown alignment.", "drawText"},
        {"alignment 3, second text", true, true,
         [&] { graphics.drawText2("x", 0, 0, static_cast<Graphics::Alignment>(3)); }, "Unknown alignment.", "drawText2"},
        {"pop from empty", false, false, [&] { graphics.popClipArea(); }, "Tried to pop clip area from empty stack.",
         nullptr},
        {"empty clip query", false, false, [&] { (void)graphics.getCurrentClipArea(); }, "The clip area stack is empty.",
         nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The graphics object is shared by all rows, so the font is set or removed each time.
        graphics.setFont(row.withFont ? &font : nullptr);
        // _beginDraw puts a clip area on the stack. Rows that expect an empty stack must run
        // outside it.
        if (row.clip)
            graphics._beginDraw();
        try {
            row.call();
            ADD_FAILURE() << "no exception";
        } catch (const gcn::Exception& e) {
            EXPECT_EQ(e.getMessage(), row.message);
            if (row.function != nullptr) {
                EXPECT_EQ(e.getFunction(), row.function);
            }
        }
        // Reached after an exception too, because it is caught above. Without this the clip area
        // would stay on the stack and the later rows for an empty stack would not throw.
        if (row.clip)
            graphics._endDraw();
    }
    // Between _endDraw and the next _beginDraw drawing fails too.
    graphics._beginDraw();
    // Takes away the clip area that _beginDraw pushed, so the stack is empty again and the next
    // draw must fail.
    graphics._endDraw();
    EXPECT_THROW(graphics.drawPoint(1, 1), gcn::Exception);
    SDL_FreeSurface(surface);
}

TEST_F(TextureGraphicsTest, CaptionImagesShrinkToFitAndAlign)
{
    // The middle of the canvas, which leaves room for a 300 wide image centred on it.
    const int x = 300;
    const int y = 20;
    // The margin is taken from both limits: 200 x 60 less 10 leaves 190 x 50. An image of 300 x 40
    // is scaled by 190 / 300 to 190 x 25 (25.3 rounded), and one of 100 x 80 by 50 / 80 to 63 x 50
    // (62.5 rounded). Centring moves x back by half the drawn width, 63 / 2 = 31, and right
    // alignment by all of it. y stays the same throughout.
    const struct {
        const char* what;
        int imageW, imageH, width, height, margin, alignment;
        bool shrink;
        SDL_Rect drawn;
    } rows[] = {
        {"wide, centred, shrunk by the width", 300, 40, 200, 60, 10, 1, true, {x - 95, y, 190, 25}},
        {"wide, centred, not shrunk", 300, 40, 200, 60, 10, 1, false, {x - 150, y, 300, 40}},
        {"tall, shrunk by the height", 100, 80, 200, 60, 10, 1, true, {x - 31, y, 63, 50}},
        {"fits: kept at its size", 100, 30, 200, 60, 10, 1, true, {x - 50, y, 100, 30}},
        {"left alignment keeps x", 300, 40, 200, 60, 10, 0, true, {x, y, 190, 25}},
        {"right alignment ends at x", 300, 40, 200, 60, 10, 2, true, {x - 190, y, 190, 25}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Ink of the previous row would widen the box measured below.
        canvas->Clear();
        gcn::SDLTexture* image = WhiteImage(row.imageW, row.imageH);
        graphics.setTextMargin(row.margin);
        graphics._beginDraw();
        graphics.drawImageText(image, x, y, row.width, row.height, row.alignment, row.shrink);
        graphics._endDraw();
        const SDL_Rect ink = Ink();
        EXPECT_TRUE(SameRect(ink, row.drawn)) << "drawn at " << ink << ", expected " << row.drawn;
    }
}

TEST_F(TextureGraphicsTest, LinesAndFillsStayInsideTheClipArea)
{
    // Clip area (20, 30, 100, 50): coordinates below are relative to its corner.
    const SDL_Rect clip{20, 30, 100, 50};
    // Line ends are inclusive and may come in either order: from 60 to -5 is cut to 0..60, which
    // is 61 pixels. Row 49 is the last of 50 and lands at 30 + 49 = 79, while row 50 and column
    // 100 are just outside. The fill at (90, 40) keeps 100 - 90 by 50 - 40 pixels, drawn at (110,
    // 70). The outline loses its left and bottom sides, and the box spans what is left of the
    // others.
    const struct {
        const char* what;
        std::function<void()> draw;
        SDL_Rect ink;   // w 0: nothing drawn
    } rows[] = {
        {"row below the area", [&] { graphics.drawHLine(-10, 50, 200); }, {0, 0, 0, 0}},
        {"last row, cut at both ends", [&] { graphics.drawHLine(-10, 49, 200); }, {20, 79, 100, 1}},
        {"ends given right to left", [&] { graphics.drawHLine(60, 0, -5); }, {20, 30, 61, 1}},
        {"wholly left of the area", [&] { graphics.drawHLine(-30, 5, -1); }, {0, 0, 0, 0}},
        {"column right of the area", [&] { graphics.drawVLine(100, 0, 40); }, {0, 0, 0, 0}},
        {"last column, cut at the bottom", [&] { graphics.drawVLine(99, 10, 80); }, {119, 40, 1, 40}},
        {"a vertical drawLine is clipped", [&] { graphics.drawLine(0, -20, 0, 500); }, {20, 30, 1, 50}},
        {"outline cut by the area", [&] { graphics.drawRectangle(gcn::Rectangle(-5, 10, 30, 60)); }, {20, 40, 25, 40}},
        {"fill cut by the area", [&] { graphics.fillRectangle(gcn::Rectangle(90, 40, 50, 50)); }, {110, 70, 10, 10}},
        {"fill outside the area", [&] { graphics.fillRectangle(gcn::Rectangle(100, 0, 10, 10)); }, {0, 0, 0, 0}},
        {"point outside the area", [&] { graphics.drawPoint(-1, 3); }, {0, 0, 0, 0}},
        {"point inside", [&] { graphics.drawPoint(3, 4); }, {23, 34, 1, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        canvas->Clear();
        graphics._beginDraw();
        // Pushed inside the pair of _beginDraw and _endDraw and popped before its end, so that
        // each row leaves the stack as it found it.
        graphics.pushClipArea(gcn::Rectangle(clip.x, clip.y, clip.w, clip.h));
        row.draw();
        graphics.popClipArea();
        graphics._endDraw();
        const guitest::Shot shot = canvas->Capture();
        const SDL_Rect ink = guitest::InkBox(shot, kBlack);
        EXPECT_TRUE(SameRect(ink, row.ink)) << "ink " << ink << ", expected " << row.ink;
        // Tested against the clip area itself, so a row with a wrongly written expected box still
        // cannot hide a pixel drawn outside.
        EXPECT_TRUE(guitest::NothingOutside(shot, clip, kBlack));
    }
}

TEST_F(TextureGraphicsTest, ImagesAreClippedAndTurned)
{
    gcn::SDLTexture* big = WhiteImage(300, 150);
    graphics._beginDraw();
    graphics.pushClipArea(gcn::Rectangle(50, 20, 120, 60));
    // Relative to the clip corner (50, 20), so the image covers x 10 to 310 and y -20 to 130 on
    // the canvas. That is more than the clip area on every side, which must therefore be white
    // throughout.
    graphics.drawImage(big, -40, -40);
    graphics.popClipArea();
    graphics._endDraw();
    guitest::Shot shot = canvas->Capture();
    shot.Save("graphics_image_clipped");
    EXPECT_TRUE(guitest::NothingOutside(shot, SDL_Rect{50, 20, 120, 60}, kBlack));
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{50, 20, 120, 60}, kWhite));

    canvas->Clear();
    gcn::SDLTexture* bar = WhiteImage(40, 10);
    graphics._beginDraw();
    // A 40 x 10 bar at (100, 100) has its centre at (120, 105). Turned by 90 degrees it is 10 x
    // 40, so its corner lies at (120 - 5, 105 - 20) = (115, 85).
    graphics.drawImage2(bar, SDL_Rect{0, 0, 40, 10}, SDL_Rect{100, 100, 40, 10}, 90.0);
    graphics._endDraw();
    const SDL_Rect turned = Ink();
    // One pixel of tolerance, because the edges of a rotated texture may be rasterised to either
    // side.
    EXPECT_NEAR(turned.x, 115, 1) << turned;   // turned about its centre (120, 105)
    EXPECT_NEAR(turned.y, 85, 1) << turned;
    EXPECT_NEAR(turned.w, 10, 1) << turned;
    EXPECT_NEAR(turned.h, 40, 1) << turned;

    // The whole-image flag scales the whole image into the destination.
    canvas->Clear();
    graphics._beginDraw();
    // The bar is 40 x 10, so filling 80 x 30 from (10, 10) stretches it by 2 across and by 3 down.
    graphics.drawImage(bar, 0, 0, 10, 10, 80, 30, 0.0, true);
    graphics._endDraw();
    EXPECT_TRUE(SameRect(Ink(), SDL_Rect{10, 10, 80, 30})) << Ink();
}

TEST_F(TextureGraphicsTest, AlphaAppliesToImagesAndPrimitivesAndColourIsPutBack)
{
    gcn::SDLTexture* image = WhiteImage(20, 20);
    // An unusual colour, so that its return after drawing cannot be mistaken for a default or for
    // the white of the graphics.
    SDL_SetRenderDrawColor(canvas->Renderer(), 1, 2, 3, 4);
    graphics.setAlpha(128);
    graphics._beginDraw();
    graphics.fillRectangle(gcn::Rectangle(0, 0, 20, 20));
    graphics.drawImage(image, 40, 0);
    // Lies beyond the 600 x 200 canvas in height, so the clipping leaves nothing to draw; this
    // path must keep the draw colour as well.
    graphics.fillRectangle(gcn::Rectangle(500, 500, 5, 5));   // outside: nothing, colour untouched
    graphics._endDraw();
    Uint8 c[4];
    SDL_GetRenderDrawColor(canvas->Renderer(), &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{1, 2, 3, 4}))
        << "the renderer's draw colour is put back";
    const guitest::Shot shot = canvas->Capture();
    // White at alpha 128 over black gives about 128. The first point lies in the filled square,
    // the second in the image that starts at x 40; the tolerance of 2 covers rounding in the
    // blend.
    EXPECT_NEAR(shot.At(10, 10).r, 128, 2);
    EXPECT_NEAR(shot.At(50, 10).r, 128, 2);
    SDL_SetRenderDrawColor(canvas->Renderer(), 0, 0, 0, 0);
}

TEST_F(TextureGraphicsTest, ScaledLinesKeepTheirPixels)
{
    graphics.setScale(2.0f, 2.0f);
    float sx = 0;
    float sy = 0;
    graphics.getScale(sx, sy);
    EXPECT_EQ(sx, 2.0f);
    graphics._beginDraw();
    // With a scale of 2 the end points must still land on canvas pixels 10 and 30. If they were
    // scaled as well, the ink would start at (20, 20) and reach down to about 60.
    graphics.drawLine(10, 10, 10, 30);
    graphics._endDraw();
    // Put back before the screenshot, so that the measuring runs at the normal scale.
    graphics.setScale(1.0f, 1.0f);
    const SDL_Rect ink = Ink();
    EXPECT_EQ(ink.x, 10) << ink;
    EXPECT_EQ(ink.y, 10) << ink;
    // An upper bound and not an exact height: the line ends at pixel 30, and a pixel drawn at
    // scale 2 may take up two rows.
    EXPECT_LE(ink.y + ink.h, 32) << ink;
}

TEST_F(TextureGraphicsTest, TextIsPlacedByAlignmentAndEmptyTextChangesNothing)
{
    RecordingFont font;
    graphics.setFont(&font);
    graphics._beginDraw();
    // The centre lies at 100, so the text starts at 100 - 40 / 2 = 80. With right alignment the 30
    // wide "abc" starts at 100 - 30 = 70.
    graphics.drawText("abcd", 100, 7, Graphics::CENTER);   // 40 wide
    graphics.drawText("abc", 100, 7, Graphics::RIGHT);
    graphics.drawText("", 100, 7, Graphics::LEFT);
    EXPECT_EQ(graphics.getAlignment(), Graphics::RIGHT) << "an empty text keeps the remembered alignment";
    graphics.drawText("ab", 100, 7, Graphics::LEFT);
    // An empty text gives no surface, and its RIGHT must not replace the LEFT remembered from the
    // call before.
    EXPECT_EQ(graphics.drawText2("", 0, 0, Graphics::RIGHT), nullptr);
    EXPECT_EQ(graphics.getAlignment(), Graphics::LEFT);
    SDL_Surface* rendered = graphics.drawText2("abcde", 100, 7, Graphics::CENTER);
    graphics._endDraw();
    // Fatal, because the following lines read and free the surface.
    ASSERT_NE(rendered, nullptr);
    EXPECT_EQ(rendered->w, 50);
    SDL_FreeSurface(rendered);
    EXPECT_EQ(graphics.getAlignment(), Graphics::CENTER);
    // Six texts were drawn, but the two empty ones never reached the font.
    ASSERT_EQ(font.calls.size(), 4u);
    EXPECT_EQ(font.calls[0].x, 80);
    EXPECT_EQ(font.calls[1].x, 70);
    EXPECT_EQ(font.calls[2].x, 100);
    EXPECT_EQ(font.calls[3].x, 75);   // 100 - 50 / 2
    // The rotation is handed on to the font, which is why setRotation fails when no font is set.
    graphics.setRotation(45);
    EXPECT_EQ(font.angle, 45);
}

TEST_F(TextureGraphicsTest, SurfacesShrinkIntoTheClipAreaByTheRememberedAlignment)
{
    RecordingFont font;
    graphics.setFont(&font);
    SDL_Surface* text = SDL_CreateRGBSurfaceWithFormat(0, 200, 40, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(text, nullptr, 0xffffffff);
    const SDL_Rect source{0, 0, 200, 40};
    // Clip area (100, 50, 110, 60) less margin 10: s = 100 / 200, so 100 x 20.
    const struct {
        const char* what;
        bool shrink;
        Graphics::Alignment alignment;
        SDL_Rect drawn;
    } rows[] = {
        {"left", true, Graphics::LEFT, {100, 50, 100, 20}},
        {"centre", true, Graphics::CENTER, {150, 60, 60, 20}},   // 50 and 10 in, cut by the area
        {"right", true, Graphics::RIGHT, {200, 60, 10, 20}},
        {"shrinking off", false, Graphics::LEFT, {100, 50, 110, 40}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        canvas->Clear();
        graphics.setShrinkToFit(row.shrink);
        graphics.setTextMargin(10);
        graphics._beginDraw();
        graphics.pushClipArea(gcn::Rectangle(100, 50, 110, 60));
        // drawSDLSurface takes no alignment and uses the one from the last text. The recording
        // font draws nothing, so this call adds no ink.
        graphics.drawText("x", 0, 0, row.alignment);   // remembers the alignment
        // The destination's size of 1 x 1 does not limit the result; the size comes from the
        // source and the clip area.
        graphics.drawSDLSurface(text, source, SDL_Rect{0, 0, 1, 1});
        graphics.popClipArea();
        graphics._endDraw();
        const SDL_Rect ink = Ink();
        EXPECT_TRUE(SameRect(ink, row.drawn)) << "drawn at " << ink << ", expected " << row.drawn;
    }
    graphics.setShrinkToFit(false);
    graphics.setTextMargin(0);
    SDL_FreeSurface(text);
}

TEST_F(TextureGraphicsTest, ANullTargetChangesNothing)
{
    // The size is ignored together with the null renderer: the width and height must stay at the
    // canvas's values and not become 10.
    graphics.setTarget(nullptr, 10, 10);
    EXPECT_EQ(graphics.getTarget(), canvas->Renderer());
    EXPECT_EQ(graphics.getWidth(), kW);
    EXPECT_EQ(graphics.getHeight(), kH);
}

} // namespace
