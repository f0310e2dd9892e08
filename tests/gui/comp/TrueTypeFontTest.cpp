// The TrueType font: measuring, the row-spacing shift, the one-shot rotation, rendering modes and
// its failures, drawn through the texture graphics on a real render target.
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/gcn/SDLTextureGraphics.h"

#include <guichan/color.hpp>
#include <guichan/exception.hpp>

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using gcn::SDLTrueTypeFont;
using guitest::Colour;
using guitest::operator<<;

namespace {

const Colour kBlack{0, 0, 0, 255};

// A graphics object of another kind than the texture graphics.
class OtherGraphics : public gcn::Graphics {
public:
    void drawImage(const gcn::Image*, int, int, int, int, int, int) override {}
    void drawPoint(int, int) override {}
    void drawLine(int, int, int, int) override {}
    void drawRectangle(const gcn::Rectangle&) override {}
    void fillRectangle(const gcn::Rectangle&) override {}
    void setColor(const gcn::Color& c) override { mColor = c; }
    const gcn::Color& getColor() const override { return mColor; }

private:
    // A member, because getColor hands out a reference that has to outlive the call.
    gcn::Color mColor;
};

std::string FontPath(const char* name) { return guitest::GeneratedResourceDir() + "/" + name; }

TEST(TrueTypeFontFailureTest, AMissingFileThrowsWithTheFontsMessage)
{
    try {
        SDLTrueTypeFont font(FontPath("NoSuchFont.ttf"), 18);
        ADD_FAILURE() << "no exception";
    } catch (const gcn::Exception& e) {
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix and leaves the reason after it free.
        EXPECT_EQ(e.getMessage().rfind("SDLTrueTypeFont::SDLTrueTypeFont. ", 0), 0u) << e.getMessage();
        EXPECT_GT(e.getMessage().size(), std::string("SDLTrueTypeFont::SDLTrueTypeFont. ").size())
            << "SDL's reason follows";
        EXPECT_EQ(e.getFunction(), "SDLTrueTypeFont");
        EXPECT_EQ(e.getFilename(), "src/terminal/gui/comp/SDLTrueTypeFont");
    }
}

TEST(TrueTypeFontFailureTest, OnlyTheTextureGraphicsCanDrawNonEmptyText)
{
    SDLTrueTypeFont font(FontPath("AppFont.ttf"), 18);
    OtherGraphics other;
    // Empty text returns before the kind of graphics is looked at: no exception here, and a null
    // surface from drawString2.
    EXPECT_NO_THROW(font.drawString(&other, "", 0, 0));
    EXPECT_EQ(font.drawString2(&other, "", 0, 0), nullptr);
    // Both drawing methods are tried. They throw the same message, which names drawString in
    // either case; only the exception's function tells them apart.
    for (bool second : {false, true}) {
        try {
            if (second)
                font.drawString2(&other, "x", 0, 0);
            else
                font.drawString(&other, "x", 0, 0);
            ADD_FAILURE() << "no exception";
        } catch (const gcn::Exception& e) {
            EXPECT_EQ(e.getMessage(), "SDLTrueTypeFont::drawString. Graphics object not an SDL graphics object!");
            EXPECT_EQ(e.getFunction(), second ? "drawString2" : "drawString");
        }
    }
}

TEST(TrueTypeFontStyleTest, TheBoldSwitchWidensTheTextUntilNormalAgain)
{
    SDLTrueTypeFont font(FontPath("AppFont.ttf"), 18);
    const std::string text = "Totals 1234";
    const int normal = font.getWidth(text);
    font.SetBold();
    font.SetBold();   // already bold: stays bold, not bolder
    const int bold = font.getWidth(text);
    EXPECT_GT(bold, normal);
    // Bold is a state and not a counter: after two SetBold calls, a single switch-off brings the
    // normal width back. The static call reaches the font through its base class.
    gcn::TFont::SetBoldOf(&font, false);
    EXPECT_EQ(font.getWidth(text), normal);
    font.SetNormal();
    EXPECT_EQ(font.getWidth(text), normal);
    gcn::TFont::SetBoldOf(&font, true);
    EXPECT_EQ(font.getWidth(text), bold);
}

class TrueTypeFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping leaves SetUp before the canvas and the font exist; the test bodies, which use
        // both unchecked, are then not run.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        canvas = std::make_unique<guitest::Canvas>(400, 100);
        ASSERT_TRUE(canvas->Ok()) << SDL_GetError();
        graphics.setTarget(canvas->Renderer(), 400, 100);
        graphics.setColor(gcn::Color(255, 0, 0));
        font = std::make_unique<SDLTrueTypeFont>(FontPath("AppFontBold.ttf"), 24);
        graphics.setFont(font.get());
    }
    // The ink of one text drawn at (20, 20).
    SDL_Rect DrawnInk(const std::string& text)
    {
        // Clearing first keeps the ink of an earlier text out of the box, since everything that is
        // not black counts as ink.
        canvas->Clear();
        graphics._beginDraw();
        graphics.drawText(text, 20, 20);
        graphics._endDraw();
        return guitest::InkBox(canvas->Capture(), kBlack);
    }

    // Declared first so that it is destroyed last: the renderer outlives the graphics that draws
    // on it and the font.
    std::unique_ptr<guitest::Canvas> canvas;
    gcn::SDLTextureGraphics graphics;
    std::unique_ptr<SDLTrueTypeFont> font;
};

TEST_F(TrueTypeFontTest, RowSpacingAddsToTheHeightAndShiftsTextByHalf)
{
    const int lineHeight = font->getHeight();
    const SDL_Rect plain = DrawnInk("Hg");
    canvas->Capture().Save("truetype_plain");
    ASSERT_GT(plain.h, 0) << "the text was drawn";
    // The shift is half the spacing rounded down, not towards zero: 3 gives 1, and -1 gives -1
    // where a plain integer division would give 0.
    const struct {
        int spacing;
        int shift;
    } rows[] = {{4, 2}, {3, 1}, {-1, -1}, {0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.spacing);
        font->setRowSpacing(row.spacing);
        // Each spacing replaces the one before and does not add to it, so the height is always
        // compared with the first one measured.
        EXPECT_EQ(font->getHeight(), lineHeight + row.spacing);
        const SDL_Rect ink = DrawnInk("Hg");
        EXPECT_EQ(ink.y - plain.y, row.shift) << ink;
        EXPECT_EQ(ink.x, plain.x);
    }
}

TEST_F(TrueTypeFontTest, GlyphSpacingIsKeptButChangesNothing)
{
    const int width = font->getWidth("Spacing");
    const SDL_Rect before = DrawnInk("Spacing");
    font->setGlyphSpacing(10);
    EXPECT_EQ(font->getGlyphSpacing(), 10);
    EXPECT_EQ(font->getWidth("Spacing"), width);
    const SDL_Rect after = DrawnInk("Spacing");
    EXPECT_EQ(after.w, before.w);
    int w = 0;
    // A second copy of the same file, opened directly with SDL_ttf, gives the width to expect. Its
    // size must stay the 24 that SetUp uses, or the two widths would differ.
    TTF_Font* raw = TTF_OpenFont(FontPath("AppFontBold.ttf").c_str(), 24);
    ASSERT_NE(raw, nullptr);
    TTF_SetFontKerning(raw, 1);
    TTF_SizeUTF8(raw, "Spacing", &w, nullptr);
    TTF_CloseFont(raw);
    EXPECT_EQ(width, w) << "the width is SDL_ttf's, with kerning";
}

TEST_F(TrueTypeFontTest, AnAngleTurnsTheNextTextOnly)
{
    graphics._beginDraw();
    // The reference is rendered before any angle has been set; every later surface is measured
    // against it.
    SDL_Surface* flat = font->drawString2(&graphics, "Turn", 0, 0);
    ASSERT_NE(flat, nullptr);
    // Only the positive angle turns the text. The negative one is accepted too, with SetAngle
    // returning 0, but the text comes out flat.
    const struct {
        double angle;
        bool turned;
    } rows[] = {{90, true}, {0, false}, {-30, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.angle);
        EXPECT_EQ(font->SetAngle(row.angle), 0);
        SDL_Surface* first = font->drawString2(&graphics, "Turn", 0, 0);
        // The same text again without a new SetAngle: had the angle stayed in force, this copy
        // would be turned like the first.
        SDL_Surface* second = font->drawString2(&graphics, "Turn", 0, 0);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        if (row.turned) {
            // The turned copy's box is the flat one's, turned (the rotation rounds up a pixel or two).
            EXPECT_NEAR(first->w, flat->h, 2);
            EXPECT_NEAR(first->h, flat->w, 2);
        } else {
            EXPECT_EQ(first->w, flat->w);
        }
        EXPECT_EQ(second->w, flat->w) << "the angle is used once";
        // The surfaces that drawString2 returns belong to the caller, so each pass frees its own
        // two.
        SDL_FreeSurface(first);
        SDL_FreeSurface(second);
    }
    graphics._endDraw();
    SDL_FreeSurface(flat);

    // Through the graphics' rotation.
    graphics.setRotation(90);
    const SDL_Rect turned = DrawnInk("Turn");
    // This word lies wider than high when flat, so ink that is higher than wide shows the turn.
    EXPECT_GT(turned.h, turned.w) << turned;
}

TEST_F(TrueTypeFontTest, TextTakesTheGraphicsColourAndTheRenderingMode)
{
    const SDL_Rect ink = DrawnInk("MMMM");
    const guitest::Shot shot = canvas->Capture();
    int red = 0;
    for (int y = ink.y; y < ink.y + ink.h; ++y)
        for (int x = ink.x; x < ink.x + ink.w; ++x) {
            const Colour c = shot.At(x, y);
            // Soft edges blend red into the black ground and give darker reds, so green must be 0
            // at every pixel, while only full red is counted as solid ink.
            EXPECT_EQ(c.g, 0);
            red += c.r == 255 ? 1 : 0;
        }
    EXPECT_GT(red, 0) << "the ink is the graphics' red";

    // Renders one text in the given mode and counts the pixels that are neither fully clear nor
    // fully opaque. The mode stays set on the font afterwards, which the last check of the test
    // relies on.
    auto partialAlpha = [&](bool antiAlias) {
        font->setAntiAlias(antiAlias);
        graphics._beginDraw();
        SDL_Surface* s = font->drawString2(&graphics, "Wavy text", 0, 0);
        graphics._endDraw();
        // Both modes are brought to one layout of four bytes a pixel, so that alpha can be read as
        // the fourth byte whatever format the font rendered in.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        int partial = 0;
        const auto* p = static_cast<const Uint8*>(rgba->pixels);
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x) {
                // Rows are stepped by the pitch, since a surface's rows may be longer than its
                // width times four.
                const Uint8 a = p[y * rgba->pitch + x * 4 + 3];
                partial += a != 0 && a != 255 ? 1 : 0;
            }
        SDL_FreeSurface(rgba);
        return partial;
    };
    EXPECT_GT(partialAlpha(true), 0) << "blended text has soft edges";
    EXPECT_EQ(partialAlpha(false), 0) << "solid text has none";
    EXPECT_FALSE(font->isAntiAlias());
}

} // namespace
